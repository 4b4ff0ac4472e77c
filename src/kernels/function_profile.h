// The properties of one Boolean function held as packed words (entry x is
// bit x % 64 of word x / 64, bits past 2^n zero), as the batch routines ask
// for them: weight, degree, the Walsh summary (max |W|, W(0), correlation-
// immunity order) and the algebraic immunity. Functions of up to 10
// variables are worked in registers and small stack arrays; larger ones go
// through the table kernels, with one 2^n scratch at most.
#ifndef VANTRIX_KERNELS_FUNCTION_PROFILE_H
#define VANTRIX_KERNELS_FUNCTION_PROFILE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bits.h"
#include "immunity.h"
#include "packed.h"
#include "properties.h"
#include "small_immunity.h"
#include "stop.h"
#include "transforms.h"

namespace vantrix {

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
  ImmunityResult immunity_detail; // over_budget and the sizes when it is
};

namespace profile_detail {

// Bit u of by_weight[k] is set when u (0..63) has weight k.
constexpr uint64_t weight_mask(int k) {
  uint64_t m = 0;
  for (int u = 0; u < 64; ++u)
    if (bit_count(static_cast<unsigned>(u)) == k) m |= uint64_t{1} << u;
  return m;
}

// Largest weight of an index whose bit is set, the constant term (index 0)
// left out: the degree of an ANF held in packed words.
inline int32_t packed_max_weight(const uint64_t* anf, std::size_t count) noexcept {
  static constexpr uint64_t by_weight[7] = {weight_mask(0), weight_mask(1), weight_mask(2),
                                            weight_mask(3), weight_mask(4), weight_mask(5),
                                            weight_mask(6)};
  int best = 0;
  for (std::size_t i = 0; i < count; ++i) {
    uint64_t w = anf[i];
    if (i == 0) w &= ~uint64_t{1};
    if (w == 0) continue;
    const int high = bit_count(i);
    if (high + 6 <= best) continue;
    int top = 6;
    while ((w & by_weight[top]) == 0) --top;
    if (high + top > best) best = high + top;
  }
  return best;
}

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

// Walsh summary of n <= 6 variables in one word: W(u) = 2^n - 2 wt(f + u.x).
inline void walsh_word(uint64_t f, int n, FunctionProfile& p) noexcept {
  const uint32_t size = uint32_t{1} << n;
  const uint64_t mask = n == 6 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
  int32_t best = 0, lightest = n + 1;
  for (uint32_t u = 0; u < size; ++u) {
    const uint64_t linear = kLinear.table[u];
    const int32_t w = static_cast<int32_t>(size) - 2 * bit_count((f ^ linear) & mask);
    const int32_t a = w < 0 ? -w : w;
    if (a > best) best = a;
    if (u == 0) p.walsh_zero = w;
    else if (w != 0 && bit_count(u) < lightest) lightest = bit_count(u);
  }
  p.max_walsh = best;
  p.correlation_order = lightest - 1;
}

// Walsh summary of 7..10 variables: signs into 16-bit lanes (|W| <= 1024),
// butterflies in place, one fold. Eight lanes a vector, the baseline
// width: levels 0..2 within a vector by shuffles, the others between
// vectors.
typedef int16_t v8i16 __attribute__((vector_size(16)));

inline v8i16 low_levels(v8i16 v) noexcept {
  v8i16 s = __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
  v = __builtin_shufflevector(v + s, s - v, 0, 9, 2, 11, 4, 13, 6, 15);
  s = __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5);
  v = __builtin_shufflevector(v + s, s - v, 0, 1, 10, 11, 4, 5, 14, 15);
  s = __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
  return __builtin_shufflevector(v + s, s - v, 0, 1, 2, 3, 12, 13, 14, 15);
}

inline void walsh_small(const uint64_t* words, int n, FunctionProfile& p) noexcept {
  const std::size_t vectors = (std::size_t{1} << n) / 8;
  v8i16 w[128];
  for (std::size_t k = 0; k < vectors; ++k) {
    const unsigned byte = static_cast<unsigned>(words[k >> 3] >> (8 * (k & 7))) & 255u;
    v8i16 v;
    for (int b = 0; b < 8; ++b) v[b] = static_cast<int16_t>(1 - 2 * static_cast<int>((byte >> b) & 1u));
    w[k] = low_levels(v);
  }
  for (std::size_t half = 1; half < vectors; half <<= 1)
    for (std::size_t block = 0; block < vectors; block += 2 * half)
      for (std::size_t j = block; j < block + half; ++j) {
        const v8i16 a = w[j], c = w[j + half];
        w[j] = a + c;
        w[j + half] = a - c;
      }
  v8i16 best = {0, 0, 0, 0, 0, 0, 0, 0};
  for (std::size_t k = 0; k < vectors; ++k) {
    const v8i16 a = w[k] < 0 ? -w[k] : w[k];
    best = a > best ? a : best;
  }
  int32_t top = 0;
  for (int b = 0; b < 8; ++b) top = best[b] > top ? best[b] : top;
  // The lightest u != 0 with W(u) != 0: lanes compared at once, and the
  // weight of u = 8k + b is that of k plus that of b.
  int32_t lightest = n + 1;
  const v8i16 zero = {0, 0, 0, 0, 0, 0, 0, 0};
  for (std::size_t k = 0; k < vectors; ++k) {
    const v8i16 nonzero = w[k] != zero;
    const int high = bit_count(k);
    if (high >= lightest) continue;
    for (int b = k == 0 ? 1 : 0; b < 8; ++b)
      if (nonzero[b] && high + bit_count(static_cast<uint64_t>(b)) < lightest)
        lightest = high + bit_count(static_cast<uint64_t>(b));
  }
  p.max_walsh = top;
  p.walsh_zero = w[0][0];
  p.correlation_order = lightest - 1;
}

inline void unpack_to_ints(const uint64_t* words, int n, int32_t* out) noexcept {
  unpack_bits(words, n, out);
}

}  // namespace profile_detail

// The items of `items` for the function in words (packed_words(n) of them).
// Throws std::bad_alloc (scratch above 10 variables) or Interrupted.
inline FunctionProfile profile_function(const uint64_t* words, int n, unsigned items,
                                        const ImmunityOptions& options, const StopCheck& stop) {
  using namespace profile_detail;
  FunctionProfile p;
  const std::size_t count = packed_words(n);
  if (items & kProfileWeight) {
    uint64_t weight = 0;
    for (std::size_t i = 0; i < count; ++i) weight += static_cast<uint64_t>(bit_count(words[i]));
    p.weight = static_cast<int32_t>(weight);
  }
  if (items & (kProfileDegree | kProfileImmunity)) {
    if (n <= 10) {
      uint64_t anf[16];
      std::memcpy(anf, words, count * sizeof(uint64_t));
      mobius_packed(anf, n);
      p.degree = n == 0 ? 0 : packed_max_weight(anf, count);
    } else {
      std::unique_ptr<uint64_t[]> anf(new uint64_t[count]);
      std::memcpy(anf.get(), words, count * sizeof(uint64_t));
      mobius_packed(anf.get(), n);
      p.degree = packed_max_weight(anf.get(), count);
    }
  }
  if (items & kProfileWalsh) {
    if (n <= 6) {
      walsh_word(words[0], n, p);
    } else if (n <= 10) {
      walsh_small(words, n, p);
    } else {
      // Straight from the words, with one 2^n scratch for the passes.
      const SpectrumSummary s = walsh_summary_words(words, n, stop);
      p.max_walsh = s.max_magnitude;
      p.walsh_zero = s.at_zero;
      p.correlation_order = s.immunity_order;
    }
  }
  if (items & kProfileImmunity) {
    if (n <= kSmallImmunityMaxVars) {
      p.immunity = small_algebraic_immunity(words, n, p.degree);
    } else {
      std::unique_ptr<int32_t[]> table(new int32_t[table_size(n)]);
      unpack_to_ints(words, n, table.get());
      p.immunity_detail = algebraic_immunity(table.get(), n, options, stop);
      p.immunity = p.immunity_detail.value;
    }
  }
  return p;
}

}  // namespace vantrix

#endif
