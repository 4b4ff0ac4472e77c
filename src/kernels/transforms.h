// Walsh-Hadamard and Moebius transforms and the algebraic degree over plain
// int32_t tables. No R headers: these build alone for tests and fuzzers.
#ifndef VANTRIX_KERNELS_TRANSFORMS_H
#define VANTRIX_KERNELS_TRANSFORMS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bits.h"
#include "packed.h"
#include "stop.h"

namespace vantrix {

// spectrum[u] = sum over x of (-1)^(f(x) + u.x), any nonzero table entry
// counting as f(x) = 1. Needs 2^n entries in both arrays; 0 <= n <= 30.
// Magnitudes stay within 2^n, so no butterfly overflows. Polls stop every few
// million entries and throws Interrupted when asked to stop.
inline void walsh_transform(const int32_t* table, int n, int32_t* spectrum,
                            const StopCheck& stop = StopCheck{}) {
  constexpr std::size_t poll_every = std::size_t{1} << 22;
  const std::size_t size = table_size(n);
  for (std::size_t start = 0; start < size; start += poll_every) {
    const std::size_t end = start + poll_every < size ? start + poll_every : size;
    for (std::size_t x = start; x < end; ++x) spectrum[x] = table[x] == 0 ? 1 : -1;
    stop.poll();
  }
  std::size_t since_poll = 0;
  for (std::size_t half = 1; half < size; half <<= 1)
    for (std::size_t block = 0; block < size; block += 2 * half) {
      for (std::size_t j = block; j < block + half; ++j) {
        const int32_t a = spectrum[j], c = spectrum[j + half];
        spectrum[j] = a + c;
        spectrum[j + half] = a - c;
      }
      since_poll += 2 * half;
      if (since_poll >= poll_every) {
        since_poll = 0;
        stop.poll();
      }
    }
}

inline bool all_zero_or_one(const int32_t* v, std::size_t size) noexcept {
  uint32_t high = 0;
  for (std::size_t i = 0; i < size; ++i) high |= static_cast<uint32_t>(v[i]) & ~1u;
  return high == 0;
}

// Moebius transform with whole-value comparison: pass k replaces every entry
// whose index has bit k set by whether it differs from the entry with bit k
// clear, passes in increasing k. On 0/1 vectors this is the XOR transform and
// runs bit-packed; other values take the literal int path, because there the
// comparison with an unreduced partner is what defines the result.
// Needs 2^n entries in both arrays; 0 <= n <= 30. Throws std::bad_alloc.
inline void mobius_transform(const int32_t* input, int n, int32_t* result) {
  const std::size_t size = table_size(n);
  if (all_zero_or_one(input, size)) {
    std::vector<uint64_t> words(packed_words(n));
    pack_nonzero(input, n, words.data());
    mobius_packed(words.data(), n);
    unpack_bits(words.data(), n, result);
    return;
  }
  for (std::size_t x = 0; x < size; ++x) result[x] = input[x];
  for (std::size_t half = 1; half < size; half <<= 1)
    for (std::size_t block = 0; block < size; block += 2 * half)
      for (std::size_t j = block; j < block + half; ++j)
        result[j + half] = result[j + half] != result[j];
}

// Largest weight of a monomial with a nonzero coefficient, the constant term
// excluded. Needs 2^n entries; 0 <= n <= 30.
inline int32_t anf_degree(const int32_t* anf, int n) noexcept {
  const std::size_t size = table_size(n);
  if (anf[size - 1] != 0) return n;
  int32_t best = 0;
  // The top monomial is absent, so n - 1 is the most any other can reach.
  for (std::size_t u = 1; u + 1 < size && best < n - 1; ++u)
    if (anf[u] != 0) {
      const int32_t w = weight(static_cast<int32_t>(u));
      if (w > best) best = w;
    }
  return best;
}

}  // namespace vantrix

#endif
