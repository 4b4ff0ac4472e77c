// Algebraic immunity of a function of at most 10 variables held as packed
// words, for batches of many small functions: the same reduced systems as
// the large solver (a polynomial of degree <= e is fixed by its values on
// the inputs of weight <= e, and each other input x of a side gives one
// equation whose odd coefficients are those y <= x with
// binom(|x| - |y| - 1, e - |y|) odd), but with every table of coefficients
// made once per (n, e) and the rows kept in at most eight words, so that one
// function costs microseconds and allocates nothing.
#ifndef VANTRIX_KERNELS_SMALL_IMMUNITY_H
#define VANTRIX_KERNELS_SMALL_IMMUNITY_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "bits.h"

namespace vantrix {

constexpr int kSmallImmunityMaxVars = 10;
// Low points of 10 variables up to weight 4: 386, so seven words a row.
constexpr int kSmallRowWords = 8;

namespace small_immunity {

using Row = std::array<uint64_t, kSmallRowWords>;

// For one (n, e): the inputs of weight <= e ("low points") in index order,
// and for every input x above weight e the low points whose coefficient in
// x's equation is odd, as a row over low-point indices.
struct Degree {
  int n = 0, e = 0, words = 0;
  std::vector<uint32_t> low;   // low point of each index
  std::vector<Row> equation;   // by input x; zero rows for low x
};

inline Degree make_degree(int n, int e) {
  Degree d;
  d.n = n;
  d.e = e;
  const uint32_t size = uint32_t{1} << n;
  std::vector<int> index(size, -1);
  for (uint32_t y = 0; y < size; ++y)
    if (bit_count(y) <= e) {
      index[y] = static_cast<int>(d.low.size());
      d.low.push_back(y);
    }
  d.words = static_cast<int>((d.low.size() + 63) / 64);
  d.equation.assign(size, Row{});
  for (uint32_t x = 0; x < size; ++x) {
    const int wx = bit_count(x);
    if (wx <= e) continue;
    // Every low y below x: the submasks of x of weight <= e.
    for (uint32_t y = x;; y = (y - 1) & x) {
      const int wy = bit_count(y);
      if (wy <= e && ((e - wy) & ~(wx - wy - 1)) == 0) {
        const int j = index[y];
        d.equation[x][j >> 6] |= uint64_t{1} << (j & 63);
      }
      if (y == 0) break;
    }
  }
  return d;
}

// The tables of every (n, e) with e < ceil(n/2), made on first use and
// kept: they depend on nothing but n and e, so they never change a result.
inline const Degree& degree_table(int n, int e) {
  static std::unique_ptr<Degree> tables[kSmallImmunityMaxVars + 1][kSmallImmunityMaxVars / 2 + 1];
  static std::once_flag once[kSmallImmunityMaxVars + 1][kSmallImmunityMaxVars / 2 + 1];
  std::call_once(once[n][e], [&] { tables[n][e].reset(new Degree(make_degree(n, e))); });
  return *tables[n][e];
}

inline bool member(const uint64_t* side, uint32_t x) noexcept { return (side[x >> 6] >> (x & 63)) & 1u; }

// Whether the equations of the side, restricted to the unknown columns,
// reach full rank. Gaussian elimination by columns: each unknown column
// takes a pivot among the rows not yet used and is cleared from every row
// below it by a masked XOR, which has no branch to mispredict and no chain
// of dependent loads; the first column that finds no pivot settles it. W
// words a row, known at compile time so that the loops unroll.
template <int W>
inline bool full_rank_short(const Degree& d, const uint64_t* side, uint32_t t, const Row& unknown,
                            int unknowns) {
  const uint32_t size = uint32_t{1} << d.n;
  uint64_t rows[1024][W];
  int count = 0;
  for (uint32_t x = 0; x < size; ++x) {
    if (!member(side, x ^ t) || bit_count(x) <= d.e) continue;
    for (int w = 0; w < W; ++w) rows[count][w] = d.equation[x][w] & unknown[w];
    ++count;
  }
  if (count < unknowns) return false;
  int rank = 0;
  for (int w = 0; w < W; ++w)
    for (uint64_t columns = unknown[w]; columns != 0; columns &= columns - 1) {
      const int bit = __builtin_ctzll(columns);
      int pivot = rank;
      while (pivot < count && ((rows[pivot][w] >> bit) & 1u) == 0) ++pivot;
      if (pivot == count) return false;
      if (pivot != rank)
        for (int k = 0; k < W; ++k) {
          const uint64_t swap = rows[pivot][k];
          rows[pivot][k] = rows[rank][k];
          rows[rank][k] = swap;
        }
      const uint64_t* p = rows[rank];
      for (int i = rank + 1; i < count; ++i) {
        const uint64_t take = uint64_t{0} - ((rows[i][w] >> bit) & 1u);
        for (int k = w; k < W; ++k) rows[i][k] ^= p[k] & take;
      }
      ++rank;
    }
  return true;
}

// Whether a nonzero polynomial of degree <= e vanishes on every input of
// side (a bit set over the 2^n inputs). The side is read through the
// translate x -> x XOR t, t = 0 or all ones, that holds more of its low
// points, which leaves fewer unknowns.
inline bool has_annihilator(const uint64_t* side, int n, int e) {
  const Degree& d = degree_table(n, e);
  const uint32_t size = uint32_t{1} << n, all = size - 1;
  int on_plain = 0, on_flipped = 0;
  for (uint32_t y : d.low) {
    on_plain += member(side, y);
    on_flipped += member(side, y ^ all);
  }
  const uint32_t t = on_flipped > on_plain ? all : 0;
  Row unknown{};
  int unknowns = 0;
  for (std::size_t j = 0; j < d.low.size(); ++j)
    if (!member(side, d.low[j] ^ t)) {
      unknown[j >> 6] |= uint64_t{1} << (j & 63);
      ++unknowns;
    }
  if (unknowns == 0) return false;
  switch (d.words) {
    case 1: return full_rank_short<1>(d, side, t, unknown, unknowns) == false;
    case 2: return full_rank_short<2>(d, side, t, unknown, unknowns) == false;
    case 3: case 4: return full_rank_short<4>(d, side, t, unknown, unknowns) == false;
    default: return full_rank_short<8>(d, side, t, unknown, unknowns) == false;
  }
}

}  // namespace small_immunity

// Algebraic immunity of a function of n <= 10 variables whose truth table is
// the packed words (entry x is bit x % 64 of word x / 64; bits past 2^n are
// zero), of algebraic degree `degree`. Annihilators of f vanish on its
// support; those of f + 1 on its zeros. The immunity is at most the degree
// and at most ceil(n / 2); the highest candidate goes first, since for most
// functions neither side has an annihilator there and that settles it.
inline int32_t small_algebraic_immunity(const uint64_t* words, int n, int degree) {
  const uint32_t size = uint32_t{1} << n;
  const std::size_t count = n >= 6 ? size / 64 : 1;
  uint64_t support[16], zeros[16];
  uint64_t weight = 0;
  for (std::size_t i = 0; i < count; ++i) {
    support[i] = words[i];
    zeros[i] = ~words[i];
    weight += static_cast<uint64_t>(bit_count(words[i]));
  }
  if (n < 6) zeros[0] &= (uint64_t{1} << size) - 1;
  if (weight == 0 || weight == size) return 0;
  const int d = (n + 1) / 2;
  const int bound = degree < d ? degree : d;
  // For odd n the codes of degree (n - 1) / 2 are self-dual, so for a
  // balanced function the support is an information set exactly when the
  // zeros are: one side answers for both at that degree.
  auto either = [&](int e) {
    if (small_immunity::has_annihilator(support, n, e)) return true;
    if ((n & 1) && e == d - 1 && 2 * weight == size) return false;
    return small_immunity::has_annihilator(zeros, n, e);
  };
  if (bound <= 1) return bound;
  if (!either(bound - 1)) return bound;
  for (int e = 1; e < bound - 1; ++e)
    if (either(e)) return e;
  return bound - 1;
}

}  // namespace vantrix

#endif
