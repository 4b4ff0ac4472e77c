// What the kernels for small functions (at most 10 variables, held as
// packed words: entry x is bit x % 64 of word x / 64, bits past 2^n zero)
// share across instruction sets: the profile they fill, and the tables of
// the reduced immunity systems, which depend on nothing but n and e.
//
// The reduced system of one side at degree e: a polynomial of degree <= e
// is fixed by its values on the inputs of weight <= e ("low points"); each
// other input x of the side gives one equation, whose odd coefficients are
// the low y <= x with binom(|x| - |y| - 1, e - |y|) odd, which by Lucas's
// theorem means (e - |y|) AND NOT (|x| - |y| - 1) is 0. The tables hold
// the system by columns: for each low point, the set of inputs whose
// equation has it, so that restricting the system to a side is one AND.
#ifndef VANTRIX_KERNELS_SMALL_TABLES_H
#define VANTRIX_KERNELS_SMALL_TABLES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bits.h"

namespace vantrix {

constexpr int kSmallMaxVars = 10;
// Low points of 10 variables up to weight 4, the most a system has.
constexpr int kSmallMaxLow = 386;

enum ProfileItem : unsigned {
  kProfileWeight = 1,
  kProfileDegree = 2,
  kProfileWalsh = 4,
  kProfileImmunity = 8,
  // With kProfileWalsh: the correlation-immunity order too, which the small
  // kernels otherwise leave out.
  kProfileCorrelation = 16,
};

struct FunctionProfile {
  int32_t weight = 0;
  int32_t degree = 0;
  int32_t max_walsh = 0;          // max |W(u)|
  int32_t walsh_zero = 0;         // W(0)
  int32_t correlation_order = 0;  // largest t with W(u) = 0 for all u of weight 1..t
  int32_t immunity = 0;
};

namespace small_tables {

// For one (n, e), bit sets over the 2^n inputs being `words` words (one up
// to 6 variables): the low points in index order, their index by input (-1 above
// weight e) and their set, and for low point j, words [j * words, (j + 1)
// words) of `column`, the inputs above weight e whose equations have an odd
// coefficient at j.
struct Degree {
  int n = 0, e = 0, words = 0;
  std::vector<uint32_t> low;
  std::vector<int16_t> index;
  std::vector<uint64_t> low_set;
  std::vector<uint64_t> column;
};

// The tables of low points of n variables at degree e (0 <= n <= 10, e up
// to ceil(n / 2)), made on first use and kept (small_tables.cpp).
const Degree& degree_table(int n, int e);

// The number of low points of (n, e): sum of binom(n, i) for i <= e.
struct LowCounts {
  uint16_t count[kSmallMaxVars + 1][kSmallMaxVars + 1];
};

constexpr LowCounts make_low_counts() {
  LowCounts t{};
  for (int n = 0; n <= kSmallMaxVars; ++n)
    for (uint32_t y = 0; y < (uint32_t{1} << n); ++y)
      for (int e = bit_count(y); e <= kSmallMaxVars; ++e) ++t.count[n][e];
  return t;
}

inline constexpr LowCounts kLowCounts = make_low_counts();

// Truth table of the linear function u.x on 64 inputs; its low 2^n bits are
// the same function of n <= 6 variables for every u below 2^n.
struct LinearTables {
  uint64_t table[64];
};

constexpr LinearTables make_linear_tables() {
  LinearTables t{};
  for (int u = 0; u < 64; ++u) {
    uint64_t linear = 0;
    for (int i = 0; i < 6; ++i)
      if ((u >> i) & 1) linear ^= kVariable[i];
    t.table[u] = linear;
  }
  return t;
}

inline constexpr LinearTables kLinear = make_linear_tables();

// The Walsh transform of every 8-entry table, the entries being the bits of
// the index: row b, lane u is the sum over x < 8 of (-1)^(b_x + u.x). The
// small-function kernels start their spectra from these rows, which stands
// for the three lowest butterfly levels.
struct ByteWalsh {
  int16_t row[256][8];
};

constexpr ByteWalsh make_byte_walsh() {
  ByteWalsh t{};
  for (int b = 0; b < 256; ++b)
    for (int u = 0; u < 8; ++u) {
      int sum = 0;
      for (int x = 0; x < 8; ++x) sum += (((b >> x) ^ bit_count(static_cast<uint64_t>(u & x))) & 1) ? -1 : 1;
      t.row[b][u] = static_cast<int16_t>(sum);
    }
  return t;
}

inline constexpr ByteWalsh kByteWalsh = make_byte_walsh();

// Bit u of the mask is set when u (0..63) has weight k.
constexpr uint64_t weight_mask(int k) {
  uint64_t m = 0;
  for (int u = 0; u < 64; ++u)
    if (bit_count(static_cast<uint64_t>(u)) == k) m |= uint64_t{1} << u;
  return m;
}

inline constexpr uint64_t kByWeight[7] = {weight_mask(0), weight_mask(1), weight_mask(2),
                                          weight_mask(3), weight_mask(4), weight_mask(5),
                                          weight_mask(6)};

// Largest weight of an index set in one word, 0 for none: one test a
// weight class, taken as conditional moves, since on random functions a
// loop that stops at the first class hit mispredicts its exit.
inline int word_max_weight(uint64_t w) noexcept {
  int top = 0;
#pragma GCC unroll 6
  for (int k = 1; k <= 6; ++k) top = (w & kByWeight[k]) != 0 ? k : top;
  return top;
}

// Largest weight of an index whose bit is set, the constant term (index 0)
// left out: the degree of an ANF held in packed words.
inline int32_t packed_max_weight(const uint64_t* anf, std::size_t count) noexcept {
  int best = 0;
  for (std::size_t i = 0; i < count; ++i) {
    uint64_t w = anf[i];
    if (i == 0) w &= ~uint64_t{1};
    if (w == 0) continue;
    const int high = bit_count(i);
    if (high + 6 <= best) continue;
    const int top = high + word_max_weight(w);
    if (top > best) best = top;
  }
  return best;
}

// The reduced system of 5 variables at degree 2 (as make_degree() in
// small_tables.cpp builds it for every n and e), by equation and over
// 32-bit input sets:
// the sixteen inputs of weight <= 2 are `low`, and row x, for x of weight
// >= 3, the low points its equation has. A side of sixteen points holds k
// low points and the translate x -> x XOR 11111 holds 16 - k, so the
// better of the two leaves at most eight equations. Rows 32 to 39 stand in
// for missing ones: each one input of weight >= 3 of its own, which no
// equation has, so that they never change whether the others depend.
struct Equations5 {
  uint32_t low = 0;
  uint32_t row[40] = {};
};

constexpr Equations5 make_equations5() {
  Equations5 t{};
  for (uint32_t y = 0; y < 32; ++y)
    if (bit_count(static_cast<uint64_t>(y)) <= 2) t.low |= uint32_t{1} << y;
  int filler = 32;
  for (uint32_t x = 0; x < 32; ++x) {
    const int wx = bit_count(static_cast<uint64_t>(x));
    if (wx <= 2) continue;
    if (filler < 40) t.row[filler++] = uint32_t{1} << x;
    for (uint32_t y = 0; y < 32; ++y) {
      const int wy = bit_count(static_cast<uint64_t>(y));
      if ((y & ~x) == 0 && wy <= 2 && ((2 - wy) & ~(wx - wy - 1)) == 0) t.row[x] |= uint32_t{1} << y;
    }
  }
  return t;
}

inline constexpr Equations5 kEquations5 = make_equations5();

}  // namespace small_tables
}  // namespace vantrix

#endif
