// What the libFuzzer harnesses share: reading tables out of the fuzz bytes
// and asking a kernel to stop part-way.
#ifndef VANTRIX_FUZZ_INPUT_H
#define VANTRIX_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernels/stop.h"

namespace fuzz {

inline void require(bool ok) {
  if (!ok) __builtin_trap();
}

// Reads the fuzz bytes in order; once they run out it goes on with a
// generator seeded from them, so short inputs still make large tables.
struct Source {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  uint64_t state = 0x9E3779B97F4A7C15ull;

  Source(const uint8_t* d, std::size_t s) : data(d), size(s) {
    for (std::size_t i = 0; i < s; ++i) state = (state ^ d[i]) * 0x100000001B3ull;
  }
  uint8_t byte() {
    if (at < size) return data[at++];
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint8_t>(state >> 24);
  }
  int32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | byte();
    return static_cast<int32_t>(w);
  }
};

// Two header bytes: whether odd values are mixed in and how dense the ones
// are. Then one byte per entry (plus four for a raw 32-bit value).
inline std::vector<int32_t> decode_table(Source& in, int n) {
  const uint8_t mode = in.byte();
  const bool odd_values = mode & 1;
  const uint8_t density = in.byte();
  std::vector<int32_t> table(std::size_t{1} << n);
  static constexpr int32_t odd[] = {2, 3, -1, -2, INT32_MIN, INT32_MAX, INT32_MIN + 1, 7, -7, 1 << 30};
  for (auto& entry : table) {
    const uint8_t b = in.byte();
    if (odd_values && b >= 224) {
      entry = b >= 250 ? in.word() : odd[b % (sizeof odd / sizeof odd[0])];
    } else {
      entry = b < density ? 1 : 0;
    }
  }
  return table;
}

// A stop request that arrives once the kernel has polled `polls` times.
struct StopAfter {
  int polls;
  vantrix::StopCheck check() {
    vantrix::StopCheck c;
    c.requested = [](void* self) { return static_cast<StopAfter*>(self)->polls-- <= 0; };
    c.context = this;
    return c;
  }
};

// Runs KERNEL(args..., stop) when the kernel takes a stop check; false when
// it takes none, so the harness builds against either form.
#define STOPPABLE(name, kernel)                                                  \
  template <typename... Args>                                                    \
  auto name(int, const vantrix::StopCheck& stop, Args... args)                   \
      ->decltype(kernel(args..., stop), bool()) {                                \
    kernel(args..., stop);                                                       \
    return true;                                                                 \
  }                                                                              \
  template <typename... Args>                                                    \
  bool name(long, const vantrix::StopCheck&, Args...) {                          \
    return false;                                                                \
  }
}  // namespace fuzz

#endif
