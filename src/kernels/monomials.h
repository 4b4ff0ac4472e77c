// Monomials of n variables as masks of their variables, bit i for x_{i+1}:
// how many there are up to a weight, and every one of a weight in turn.
// No R headers.
#ifndef VANTRIX_KERNELS_MONOMIALS_H
#define VANTRIX_KERNELS_MONOMIALS_H

#include <cstddef>
#include <cstdint>

namespace vantrix {

// binom(n, k) in 64 bits, exact for 0 <= n <= 62; 0 when k < 0 or k > n.
// Each partial product r * (n - i) / (i + 1) is itself a binomial times
// (i + 1), so nothing overflows in that range.
inline uint64_t choose(int n, int k) noexcept {
  if (k < 0 || k > n) return 0;
  if (k > n - k) k = n - k;
  uint64_t r = 1;
  for (int i = 0; i < k; ++i) r = r * static_cast<uint64_t>(n - i) / static_cast<uint64_t>(i + 1);
  return r;
}

// Number of monomials of n variables of weight at most e.
inline uint64_t monomial_count(int n, int e) noexcept {
  uint64_t total = 0;
  for (int i = 0; i <= e && i <= n; ++i) total += choose(n, i);
  return total;
}

namespace immunity_detail {

// Next integer above v with as many set bits (v > 0).
inline uint64_t next_same_weight(uint64_t v) noexcept {
  const uint64_t t = v | (v - 1);
  return (t + 1) | (((~t & -~t) - 1) >> (__builtin_ctzll(v) + 1));
}

// Calls f(mask) for every mask of exactly w of the n variables, in increasing order.
template <typename F>
inline void for_each_mask_of_weight(int n, int w, F&& f) {
  if (w > n) return;
  if (w == 0) {
    f(uint64_t{0});
    return;
  }
  const uint64_t end = uint64_t{1} << n;
  for (uint64_t m = (uint64_t{1} << w) - 1; m < end; m = next_same_weight(m)) f(m);
}

// binom(a, b) for 0 <= a, b <= 31: the colex rank of a mask of weight w
// with bits p_0 < p_1 < ... is the sum of binom(p_j, j + 1).
struct BinomialTable {
  uint64_t c[32][33];
  BinomialTable() noexcept {
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b <= 32; ++b) c[a][b] = choose(a, b);
  }
};

inline const BinomialTable& binomials() noexcept {
  static const BinomialTable table;
  return table;
}

}  // namespace immunity_detail
}  // namespace vantrix

#endif
