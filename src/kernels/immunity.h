// Algebraic immunity of a truth table over plain int32_t entries. No R
// headers: this builds alone for tests, benchmarks and fuzzers.
//
// The two sides. For v = 0 and v = 1 the points of side v are the inputs x
// whose entry differs from v (plain integer inequality, so an entry that is
// neither 0 nor 1 belongs to both sides). A side has an annihilator of degree
// at most e when some nonzero polynomial of degree <= e vanishes on all of its
// points, which is to say the monomials of weight <= e, evaluated on those
// points, are linearly dependent. The answer is
//   0                          when side 0 is empty or holds every input,
//   min over the sides of the lowest such e, capped at d = ceil(n/2),
// where side 1 takes part only when it does not hold every input (a table
// with no entry equal to 1 leaves only side 0). Whether a side has an
// annihilator of degree <= e only grows with e, and a side always has one
// of degree <= deg of the indicator of its complement (that indicator
// vanishes on the side), so degrees are tried in increasing order, never
// reaching d itself: when nothing is found below d, the answer is d.
#ifndef VANTRIX_KERNELS_IMMUNITY_H
#define VANTRIX_KERNELS_IMMUNITY_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bits.h"
#include "packed.h"
#include "stop.h"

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

// The solver's matrix record: n_rows rows of n_cols bits over GF(2), each row
// `words` 64-bit words long, column c being bit c % 64 of word c / 64. Bits
// past n_cols in a row's last word are kept zero, so whole-word XOR and
// zero tests never see garbage. All rows live in one zeroed block.
struct MAT {
  std::size_t n_rows = 0;
  std::size_t n_cols = 0;
  std::size_t words = 0;
  std::vector<uint64_t> bits;

  MAT() = default;
  MAT(std::size_t rows, std::size_t cols)  // throws std::bad_alloc
      : n_rows(rows), n_cols(cols), words((cols + 63) / 64), bits(rows * ((cols + 63) / 64), 0) {}

  uint64_t* row(std::size_t r) noexcept { return bits.data() + r * words; }
  const uint64_t* row(std::size_t r) const noexcept { return bits.data() + r * words; }
  bool get(std::size_t r, std::size_t c) const noexcept { return (row(r)[c >> 6] >> (c & 63)) & 1u; }
  void set(std::size_t r, std::size_t c) noexcept { row(r)[c >> 6] |= uint64_t{1} << (c & 63); }
};

struct ImmunityOptions {
  // Largest working set, in bytes, that one degree's system may take.
  uint64_t memory_budget = uint64_t{4} << 30;
};

struct ImmunityResult {
  int32_t value = 0;
  // When the next degree's system would not fit the budget: value is then
  // not an answer; no annihilator of degree <= reached exists, and degree
  // reached + 1 would need `needed` bytes.
  bool over_budget = false;
  int reached = 0;
  uint64_t needed = 0;
};

namespace immunity_detail {

// Membership of one side, one bit an input (bit x % 64 of word x / 64).
struct Side {
  std::vector<uint64_t> in;
  uint64_t count = 0;
  bool contains(uint64_t x) const noexcept { return (in[x >> 6] >> (x & 63)) & 1u; }
};

inline Side side_of(const int32_t* table, int n, int32_t value) {
  Side s;
  const std::size_t size = table_size(n);
  s.in.assign(packed_words(n), 0);
  for (std::size_t x = 0; x < size; ++x)
    if (table[x] != value) {
      s.in[x >> 6] |= uint64_t{1} << (x & 63);
      ++s.count;
    }
  return s;
}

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

// Side with the monomials as rows, evaluated on the side's points, added one
// degree at a time and reduced against the rows before them: the first row
// that reduces to zero is a dependency. Plain, and quadratic in the number of
// monomials; it backs the fast solver in tests.
class DirectSide {
 public:
  DirectSide(const Side& side, int n) : n_(n) {
    const std::size_t size = table_size(n);
    points_.reserve(side.count);
    for (std::size_t x = 0; x < size; ++x)
      if (side.contains(x)) points_.push_back(static_cast<uint32_t>(x));
    words_ = (points_.size() + 63) / 64;
  }

  // Adds the monomials of weight w; true when they make the rows dependent.
  bool add_weight(int w, const StopCheck& stop) {
    std::vector<uint64_t> r(words_);
    bool dependent = false;
    std::size_t done = 0;
    for_each_mask_of_weight(n_, w, [&](uint64_t u) {
      if (dependent) return;
      if ((++done & 255) == 0) stop.poll();
      std::fill(r.begin(), r.end(), 0);
      for (std::size_t j = 0; j < points_.size(); ++j)
        if ((u & ~uint64_t{points_[j]}) == 0) r[j >> 6] |= uint64_t{1} << (j & 63);
      for (std::size_t b = 0; b < lead_.size(); ++b)
        if ((r[lead_[b] >> 6] >> (lead_[b] & 63)) & 1u) {
          const uint64_t* src = basis_.data() + b * words_;
          for (std::size_t k = 0; k < words_; ++k) r[k] ^= src[k];
        }
      std::size_t k = 0;
      while (k < words_ && r[k] == 0) ++k;
      if (k == words_) {
        dependent = true;
        return;
      }
      lead_.push_back(64 * k + static_cast<std::size_t>(__builtin_ctzll(r[k])));
      basis_.insert(basis_.end(), r.begin(), r.end());
    });
    return dependent;
  }

 private:
  int n_;
  std::vector<uint32_t> points_;
  std::size_t words_ = 0;
  std::vector<uint64_t> basis_;
  std::vector<std::size_t> lead_;
};

}  // namespace immunity_detail

// Algebraic immunity of the 2^n entries of table, 0 <= n <= 30 (see the top
// of this file). Polls stop between blocks of work; throws Interrupted or
// std::bad_alloc.
inline ImmunityResult algebraic_immunity_direct(const int32_t* table, int n, const StopCheck& stop) {
  using namespace immunity_detail;
  ImmunityResult out;
  const uint64_t size = table_size(n);
  const int d = (n >> 1) + (n & 1);
  Side zero = side_of(table, n, 0);
  if (zero.count == 0 || zero.count == size) return out;
  Side one = side_of(table, n, 1);
  const bool one_active = one.count != size;
  DirectSide s0(zero, n);
  DirectSide s1(one_active ? one : zero, n);
  s0.add_weight(0, stop);
  if (one_active) s1.add_weight(0, stop);
  for (int w = 1; w < d; ++w) {
    const bool found0 = s0.add_weight(w, stop);
    const bool found1 = one_active && s1.add_weight(w, stop);
    if (found0 || found1) {
      out.value = w;
      return out;
    }
  }
  out.value = d;
  return out;
}

}  // namespace vantrix

#endif
