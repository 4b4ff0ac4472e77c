// Truth tables and ANF vectors packed one entry a bit: entry x is bit (x % 64)
// of word x / 64. Bits past the table's end, in the last word of a table with
// fewer than 64 entries, are kept zero by every function here.
#ifndef VANTRIX_KERNELS_PACKED_H
#define VANTRIX_KERNELS_PACKED_H

#include <cstddef>
#include <cstdint>

#include "bits.h"
#include "stop.h"

namespace vantrix {

inline std::size_t packed_words(int n) noexcept {
  return n >= 6 ? table_size(n - 6) : 1;
}

// Words of a table taken between two counts of work on a poller: a run of
// a few microseconds, so that the count stays out of the inner loops.
constexpr std::size_t kWordsBetweenCounts = 1024;

// Bit x of words becomes 1 exactly when entries[x] is nonzero.
inline void pack_nonzero(const int32_t* entries, int n, uint64_t* words) noexcept {
  const std::size_t size = table_size(n);
  if (n < 6) {
    uint64_t w = 0;
    for (std::size_t x = 0; x < size; ++x) w |= uint64_t{entries[x] != 0} << x;
    words[0] = w;
    return;
  }
  for (std::size_t i = 0; i < size / 64; ++i) {
    const int32_t* e = entries + 64 * i;
    uint64_t w = 0;
    for (int b = 0; b < 64; ++b) w |= uint64_t{e[b] != 0} << b;
    words[i] = w;
  }
}

// The 2^n entries of the table, one an int; the poller counts an entry a
// unit and may throw Interrupted between runs of words.
inline void unpack_bits(const uint64_t* words, int n, int32_t* entries, StopPoller& poller) {
  const std::size_t size = table_size(n);
  for (std::size_t begin = 0; begin < size; begin += 64 * kWordsBetweenCounts) {
    const std::size_t end = size - begin < 64 * kWordsBetweenCounts ? size : begin + 64 * kWordsBetweenCounts;
    for (std::size_t x = begin; x < end; ++x) entries[x] = static_cast<int32_t>((words[x >> 6] >> (x & 63)) & 1u);
    poller.done(end - begin);
  }
}

inline void unpack_bits(const uint64_t* words, int n, int32_t* entries) noexcept {
  const StopCheck never;
  StopPoller unpolled(never);
  unpack_bits(words, n, entries, unpolled);
}

// Binary Moebius transform in place: afterwards bit u is the XOR of the bits x
// with x AND NOT u == 0. Levels below 6 run inside each word by mask and
// shift; higher levels XOR whole words. The poller counts an entry of a
// level a unit.
inline void mobius_packed(uint64_t* words, int n, StopPoller& poller) {
  const std::size_t count = packed_words(n);
  const int in_word = n < 6 ? n : 6;
  for (std::size_t begin = 0; begin < count; begin += kWordsBetweenCounts) {
    const std::size_t end = count - begin < kWordsBetweenCounts ? count : begin + kWordsBetweenCounts;
    for (std::size_t i = begin; i < end; ++i) {
      uint64_t w = words[i];
      for (int k = 0; k < in_word; ++k) w ^= (w & kVariableClear[k]) << (1u << k);
      words[i] = w;
    }
    poller.done(64 * (end - begin));
  }
  for (std::size_t half = 1; half < count; half <<= 1) {
    for (std::size_t block = 0; block < count; block += 2 * half)
      for (std::size_t j = block; j < block + half; ++j) words[j + half] ^= words[j];
    poller.done(64 * count);
  }
}

inline void mobius_packed(uint64_t* words, int n) noexcept {
  const StopCheck never;
  StopPoller unpolled(never);
  mobius_packed(words, n, unpolled);
}

}  // namespace vantrix

#endif
