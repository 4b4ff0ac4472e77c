// What the kernels for small functions (at most 10 variables, held as
// packed words: entry x is bit x % 64 of word x / 64, bits past 2^n zero)
// share across instruction sets: the profile they fill, and the tables of
// the reduced immunity systems, which depend on nothing but n and e.
//
// The reduced system of one side at degree e: a polynomial of degree <= e
// is fixed by its values on the inputs of weight <= e ("low points"); each
// other input x of the side gives one equation, whose odd coefficients are
// the low y <= x with binom(|x| - |y| - 1, e - |y|) odd, which by Lucas's
// theorem means (e - |y|) AND NOT (|x| - |y| - 1) is 0.
#ifndef VANTRIX_KERNELS_SMALL_TABLES_H
#define VANTRIX_KERNELS_SMALL_TABLES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "bits.h"

namespace vantrix {

constexpr int kSmallMaxVars = 10;
// Low points of 10 variables up to weight 4: 386, so seven words a row.
constexpr int kSmallRowWords = 8;

enum ProfileItem : unsigned {
  kProfileWeight = 1,
  kProfileDegree = 2,
  kProfileWalsh = 4,
  kProfileImmunity = 8,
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

using Row = std::array<uint64_t, kSmallRowWords>;

// For one (n, e): the low points in index order; for every input x above
// weight e the low points with an odd coefficient in x's equation, as a row
// over low-point indices; and those inputs in a scrambled order, so that the
// first equations a side offers are unlike each other and usually reach
// full rank soon.
struct Degree {
  int n = 0, e = 0, words = 0;
  std::vector<uint32_t> low;
  std::vector<Row> equation;   // by input x; zero rows for low x
  std::vector<uint32_t> order; // the inputs above weight e, scrambled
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
    d.order.push_back(x);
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
  // A fixed shuffle (a linear congruential walk), the same on every run.
  uint64_t state = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(n) << 8) ^ static_cast<uint64_t>(e);
  for (std::size_t i = d.order.size(); i > 1; --i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const std::size_t j = static_cast<std::size_t>((state >> 33) % i);
    const uint32_t t = d.order[i - 1];
    d.order[i - 1] = d.order[j];
    d.order[j] = t;
  }
  return d;
}

// Made on first use and kept; call_once keeps that safe should a caller
// ever run it from several threads of its own.
inline const Degree& degree_table(int n, int e) {
  static std::unique_ptr<Degree> tables[kSmallMaxVars + 1][kSmallMaxVars / 2 + 1];
  static std::once_flag once[kSmallMaxVars + 1][kSmallMaxVars / 2 + 1];
  std::call_once(once[n][e], [&] { tables[n][e].reset(new Degree(make_degree(n, e))); });
  return *tables[n][e];
}

inline bool member(const uint64_t* side, uint32_t x) noexcept { return (side[x >> 6] >> (x & 63)) & 1u; }

// Truth table of x(i+1) on 64 inputs.
constexpr uint64_t kVariable[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull,
                                   0xF0F0F0F0F0F0F0F0ull, 0xFF00FF00FF00FF00ull,
                                   0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};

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
    int top = 6;
    while ((w & kByWeight[top]) == 0) --top;
    if (high + top > best) best = high + top;
  }
  return best;
}

}  // namespace small_tables
}  // namespace vantrix

#endif
