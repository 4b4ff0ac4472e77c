// Tables and measures of vectorial Boolean functions (S-boxes) from n to m
// bits, over a lookup table of 2^n values in 0 .. 2^m - 1. No R headers.
//
// Tables are written column-major, as R stores a matrix: entry (a, b) of a
// table with 2^n rows sits at a + (b << n). The measures never hold a table:
// they make one row or one column at a time and fold it, so that they run
// for n = m = 16, where a table would need 16 GiB.
//
// Preconditions throughout: 1 <= n, m <= 16, every value in 0 .. 2^m - 1,
// and, where an inverse is passed, that it is the inverse permutation.
#ifndef VANTRIX_KERNELS_SBOX_H
#define VANTRIX_KERNELS_SBOX_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bits.h"
#include "stop.h"
#include "transforms.h"

namespace vantrix {

inline uint32_t dot(uint32_t a, uint32_t b) noexcept {
  return static_cast<uint32_t>(__builtin_parity(a & b));
}

// DDT: out[a + (b << n)] = #{x : S(x) ^ S(x ^ a) = b}; out has 2^(n+m) entries.
inline void sbox_ddt(const int32_t* s, int n, int m, int32_t* out, const StopCheck& stop) {
  const std::size_t rows = table_size(n);
  std::fill(out, out + (rows << m), 0);
  StopPoller meter(stop);
  for (std::size_t a = 0; a < rows; ++a) {
    int32_t* row = out + a;
    for (std::size_t x = 0; x < rows; ++x)
      ++row[static_cast<std::size_t>(s[x] ^ s[x ^ a]) << n];
    meter.done(rows);
  }
}

// Gray-code walk over the output masks b = 1 .. 2^m - 1, keeping the 0/1
// table of the component b.S: each step flips one bit of b, so the table
// changes by one coordinate, which is cheaper than a parity per entry.
// visit(b, component) is called once for every nonzero b.
template <typename Visit>
inline void for_each_component(const int32_t* s, int n, int m, const StopCheck& stop,
                               Visit&& visit) {
  const std::size_t size = table_size(n), masks = table_size(m);
  std::vector<int32_t> component(size, 0);
  StopPoller meter(stop);
  std::size_t b = 0;
  for (std::size_t k = 1; k < masks; ++k) {
    const int bit = __builtin_ctzll(k);
    b ^= std::size_t{1} << bit;
    for (std::size_t x = 0; x < size; ++x) component[x] ^= (s[x] >> bit) & 1;
    visit(b, component.data());
    meter.done(size * static_cast<std::size_t>(n + 1));
  }
}

// LAT: out[a + (b << n)] = sum over x of (-1)^(b.S(x) + a.x); column b is the
// Walsh spectrum of the component b.S, and column 0 is 2^n at a = 0.
inline void sbox_lat(const int32_t* s, int n, int m, int32_t* out, const StopCheck& stop) {
  const std::size_t rows = table_size(n);
  std::fill(out, out + rows, 0);
  out[0] = static_cast<int32_t>(rows);
  for_each_component(s, n, m, stop, [&](std::size_t b, const int32_t* component) {
    walsh_transform(component, n, out + (b << n), stop);
  });
}

// max |LAT[a, b]| over b != 0 and all a; when histogram is given (2^n + 1
// entries, zeroed by the caller) it also counts each |LAT| over those entries.
inline int32_t sbox_linearity(const int32_t* s, int n, int m, uint64_t* histogram,
                              const StopCheck& stop) {
  const std::size_t size = table_size(n);
  std::vector<int32_t> spectrum(size);
  int32_t best = 0;
  for_each_component(s, n, m, stop, [&](std::size_t, const int32_t* component) {
    walsh_transform(component, n, spectrum.data(), stop);
    for (std::size_t a = 0; a < size; ++a) {
      const int32_t v = std::abs(spectrum[a]);
      best = std::max(best, v);
      if (histogram != nullptr) ++histogram[v];
    }
  });
  return best;
}

// For a != 0, calls count_row(a, counts) with counts[d] = the number of
// unordered pairs {x, x ^ a} with S(x) ^ S(x ^ a) = d, that is DDT[a, d] / 2.
// The x with the top bit of a clear are exactly one of each pair, so the
// row costs 2^(n-1) steps. count_row must leave counts zero again.
// on_pair(value) sees every updated counter, for folds that need no scan.
template <typename Pair, typename Row>
inline void for_each_difference(const int32_t* s, int n, int m, const StopCheck& stop,
                                Pair&& on_pair, Row&& count_row) {
  const std::size_t size = table_size(n);
  std::vector<uint32_t> counts(table_size(m), 0);
  StopPoller meter(stop);
  for (std::size_t a = 1; a < size; ++a) {
    const std::size_t high = std::size_t{1} << (63 - __builtin_clzll(a));
    for (std::size_t base = 0; base < size; base += 2 * high)
      for (std::size_t x = base; x < base + high; ++x)
        on_pair(++counts[static_cast<std::size_t>(s[x] ^ s[x ^ a])]);
    count_row(a, counts.data());
    meter.done(size / 2);
  }
}

// max over a != 0 and all b of DDT[a, b].
inline int32_t sbox_differential_uniformity(const int32_t* s, int n, int m,
                                            const StopCheck& stop) {
  uint32_t best = 0;
  // Each row's counters are cleared by walking the row again: that touches
  // only the entries the row set, where zeroing all 2^m would cost as much
  // again for 16-bit outputs.
  for_each_difference(
      s, n, m, stop, [&](uint32_t v) { best = v > best ? v : best; },
      [&](std::size_t a, uint32_t* counts) {
        const std::size_t size = table_size(n);
        const std::size_t high = std::size_t{1} << (63 - __builtin_clzll(a));
        for (std::size_t base = 0; base < size; base += 2 * high)
          for (std::size_t x = base; x < base + high; ++x)
            counts[static_cast<std::size_t>(s[x] ^ s[x ^ a])] = 0;
      });
  return static_cast<int32_t>(2 * best);
}

// histogram[v] = #{(a, b) : a != 0, DDT[a, b] = v}, 2^n + 1 entries zeroed
// by the caller.
inline void sbox_differential_spectrum(const int32_t* s, int n, int m, uint64_t* histogram,
                                       const StopCheck& stop) {
  const std::size_t masks = table_size(m);
  for_each_difference(
      s, n, m, stop, [](uint32_t) {},
      [&](std::size_t, uint32_t* counts) {
        for (std::size_t d = 0; d < masks; ++d) {
          ++histogram[2 * static_cast<std::size_t>(counts[d])];
          counts[d] = 0;
        }
      });
}

// Column b of the BCT of a permutation, for every b: visit(b, column) with
// column[a] = #{x : S^-1(S(x) ^ b) ^ S^-1(S(x ^ a) ^ b) = a}.
//
// With d(x) = x ^ S^-1(S(x) ^ b) the condition reads d(x) = d(x ^ a), so
// column b counts, for each a, the ordered pairs of inputs that share a value
// of d and differ by a. Sorting the inputs by d and walking the pairs inside
// each class costs the sum of the squared class sizes: about 2^(n+1) for a
// strong permutation, never more than the 2^(2n) of the literal count.
template <typename Visit>
inline void for_each_bct_column(const int32_t* s, const int32_t* inverse, int n,
                                const StopCheck& stop, Visit&& visit) {
  const std::size_t size = table_size(n);
  std::vector<uint32_t> d(size), start(size + 1), order(size);
  std::vector<int32_t> column(size);
  StopPoller meter(stop);
  for (std::size_t b = 0; b < size; ++b) {
    std::fill(start.begin(), start.end(), 0);
    for (std::size_t x = 0; x < size; ++x) {
      d[x] = static_cast<uint32_t>(x ^ static_cast<std::size_t>(inverse[s[x] ^ b]));
      ++start[d[x] + 1];
    }
    for (std::size_t v = 0; v < size; ++v) start[v + 1] += start[v];
    for (std::size_t x = 0; x < size; ++x) order[start[d[x]]++] = static_cast<uint32_t>(x);
    // start[v] now ends class v, which begins where class v - 1 ended.
    std::fill(column.begin(), column.end(), 0);
    std::size_t work = 3 * size, begin = 0;
    for (std::size_t v = 0; v < size; ++v) {
      const std::size_t end = start[v];
      for (std::size_t i = begin; i < end; ++i) {
        column[0] += 1;
        for (std::size_t j = i + 1; j < end; ++j) column[order[i] ^ order[j]] += 2;
      }
      work += (end - begin) * (end - begin);
      begin = end;
    }
    visit(b, column.data());
    meter.done(work);
  }
}

inline void sbox_bct(const int32_t* s, const int32_t* inverse, int n, int32_t* out,
                     const StopCheck& stop) {
  const std::size_t size = table_size(n);
  for_each_bct_column(s, inverse, n, stop, [&](std::size_t b, const int32_t* column) {
    std::copy(column, column + size, out + (b << n));
  });
}

// max over a != 0 and b != 0 of BCT[a, b].
inline int32_t sbox_boomerang_uniformity(const int32_t* s, const int32_t* inverse, int n,
                                         const StopCheck& stop) {
  const std::size_t size = table_size(n);
  int32_t best = 0;
  for_each_bct_column(s, inverse, n, stop, [&](std::size_t b, const int32_t* column) {
    if (b == 0) return;
    for (std::size_t a = 1; a < size; ++a) best = std::max(best, column[a]);
  });
  return best;
}

// The truth table of b.S packed as R's raw vectors hold Boolean functions:
// entry x is bit x % 8 of byte x / 8; bytes holds max(8, 2^n / 8) entries.
inline void sbox_component_bits(const int32_t* s, int n, uint32_t b, uint8_t* bytes) {
  const std::size_t size = table_size(n);
  std::fill(bytes, bytes + std::max<std::size_t>(8, size / 8), 0);
  for (std::size_t x = 0; x < size; ++x)
    bytes[x >> 3] |= static_cast<uint8_t>(dot(static_cast<uint32_t>(s[x]), b) << (x & 7));
}

// Degree of a packed ANF (monomial u is bit u % 64 of word u / 64): the
// weight of a monomial is that of its word index plus that of its bit.
inline int anf_words_degree(const std::vector<uint64_t>& anf) noexcept {
  static const struct LowWeights {
    uint64_t mask[7] = {};
    LowWeights() {
      for (int j = 0; j < 64; ++j) mask[__builtin_popcount(j)] |= uint64_t{1} << j;
    }
  } low;
  int best = 0;
  for (std::size_t k = 0; k < anf.size(); ++k) {
    const uint64_t w = anf[k];
    if (w == 0) continue;
    const int high = __builtin_popcountll(k);
    if (high + 6 <= best) continue;
    for (int j = 6; j >= 0; --j)
      if (w & low.mask[j]) {
        best = std::max(best, high + j);
        break;
      }
  }
  return best;
}

// The largest algebraic degree of a coordinate (minimum = false), which is
// also the largest of any component, or the smallest degree of a component
// b.S over b != 0 (minimum = true). The Moebius transform is linear over
// GF(2), so the ANF of b.S is the XOR of its coordinates' ANFs: each
// coordinate is transformed once, and the components follow in a Gray-code
// walk at one packed XOR each.
inline int32_t sbox_degree(const int32_t* s, int n, int m, bool minimum, const StopCheck& stop) {
  const std::size_t size = table_size(n);
  const std::size_t words = std::max<std::size_t>(1, size / 64);
  std::vector<std::vector<uint64_t>> anf(static_cast<std::size_t>(m),
                                         std::vector<uint64_t>(words, 0));
  StopPoller meter(stop);
  for (int i = 0; i < m; ++i) {
    std::vector<uint64_t>& w = anf[static_cast<std::size_t>(i)];
    for (std::size_t x = 0; x < size; ++x)
      w[x >> 6] |= static_cast<uint64_t>((s[x] >> i) & 1) << (x & 63);
    // Pass k adds the entry without bit k of the index into the one with it.
    for (int k = 0; k < 6 && k < n; ++k)
      for (std::size_t j = 0; j < words; ++j) w[j] ^= (w[j] & kVariableClear[k]) << (1 << k);
    for (std::size_t half = 1; half < words; half <<= 1)
      for (std::size_t block = 0; block < words; block += 2 * half)
        for (std::size_t j = block; j < block + half; ++j) w[j + half] ^= w[j];
    meter.done(size * static_cast<std::size_t>(n));
  }
  if (!minimum) {
    int best = 0;
    for (const std::vector<uint64_t>& w : anf) best = std::max(best, anf_words_degree(w));
    return best;
  }
  std::vector<uint64_t> current(words, 0);
  int best = n;
  for (std::size_t k = 1; k < table_size(m); ++k) {
    const std::vector<uint64_t>& flip = anf[static_cast<std::size_t>(__builtin_ctzll(k))];
    for (std::size_t j = 0; j < words; ++j) current[j] ^= flip[j];
    best = std::min(best, anf_words_degree(current));
    meter.done(2 * words);
  }
  return best;
}

}  // namespace vantrix

#endif
