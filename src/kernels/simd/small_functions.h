// The properties of one small function (at most 10 variables, packed words)
// for the batch routines, where a vector holds millions of them: weight,
// degree, Walsh summary and algebraic immunity in registers and small stack
// arrays, allocating nothing. Compiled once per instruction set like every
// file here (no include guard); the AVX2 set also counts bits with one
// instruction, which matters more here than the vector width.

namespace vantrix {
namespace VX_NS {

VX_ATTR inline int ones(uint64_t x) noexcept {
#if VX_AVX2
  return __builtin_popcountll(x);
#else
  return bit_count(x);
#endif
}

// What the batch routines read from a spectrum: max |W(u)| over all u and
// over u != 0 (the latter decides affine annihilators), W(0), and the
// lightest u != 0 with W(u) != 0 (n + 1 when there is none).
struct SmallSpectrum {
  int32_t max_all = 0;
  int32_t max_nonzero = 0;
  int32_t at_zero = 0;
  int32_t lightest = 0;
};

// Up to 3 variables, one W(u) = 2^n - 2 wt(f + u.x) at a time.
VX_ATTR inline SmallSpectrum spectrum_word(uint64_t f, int n) noexcept {
  const uint32_t size = uint32_t{1} << n;
  const uint64_t mask = (uint64_t{1} << size) - 1;
  SmallSpectrum s;
  s.lightest = n + 1;
  for (uint32_t u = 0; u < size; ++u) {
    const int32_t w = static_cast<int32_t>(size) - 2 * ones((f ^ small_tables::kLinear.table[u]) & mask);
    const int32_t a = w < 0 ? -w : w;
    s.max_all = a > s.max_all ? a : s.max_all;
    if (u == 0) {
      s.at_zero = w;
      continue;
    }
    s.max_nonzero = a > s.max_nonzero ? a : s.max_nonzero;
    if (w != 0 && ones(u) < s.lightest) s.lightest = ones(u);
  }
  return s;
}

// From 3 (portable) or 4 (AVX2) variables on, in 16-bit lanes (|W| <= 1024
// up to 10 variables): the three lowest levels come whole from the table
// of byte spectra, the AVX2 set joins two bytes for the fourth, and the
// levels above run between vectors. N is fixed so that the spectrum stays
// in registers and every loop unrolls.
#if VX_AVX2
constexpr int kShortLanes = 16;
#else
constexpr int kShortLanes = 8;
#endif
typedef int16_t vs __attribute__((vector_size(2 * kShortLanes)));
typedef int16_t vs8 __attribute__((vector_size(16)));

VX_ATTR inline vs byte_spectrum(const unsigned char* bytes, std::size_t k) noexcept {
  const vs8 a = load<vs8>(small_tables::kByteWalsh.row[bytes[kShortLanes / 8 * k]]);
#if VX_AVX2
  const vs8 c = load<vs8>(small_tables::kByteWalsh.row[bytes[2 * k + 1]]);
  return __builtin_shufflevector(a + c, a - c, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#else
  return a;
#endif
}

// The largest lane, by halving.
VX_ATTR inline int32_t lanes_max(vs v) noexcept {
#if VX_AVX2
  vs s = __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
  v = v > s ? v : s;
  s = __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11);
  v = v > s ? v : s;
  s = __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  v = v > s ? v : s;
#else
  vs s = __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
  v = v > s ? v : s;
  s = __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5);
  v = v > s ? v : s;
#endif
  return v[0] > v[1] ? v[0] : v[1];
}

VX_ATTR inline int32_t lanes_min(vs v) noexcept { return -lanes_max(-v); }

template <int N>
VX_ATTR inline SmallSpectrum spectrum_lanes(const uint64_t* words) noexcept {
  constexpr std::size_t count = (std::size_t{1} << N) / kShortLanes;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(words);
  vs w[count];
#pragma GCC unroll 64
  for (std::size_t k = 0; k < count; ++k) w[k] = byte_spectrum(bytes, k);
#pragma GCC unroll 8
  for (std::size_t half = 1; half < count; half <<= 1)
#pragma GCC unroll 64
    for (std::size_t block = 0; block < count; block += 2 * half)
#pragma GCC unroll 64
      for (std::size_t j = block; j < block + half; ++j) {
        const vs a = w[j], c = w[j + half];
        w[j] = a + c;
        w[j + half] = a - c;
      }
  // u = k * lanes + b weighs ones(k) + ones(b); lane 0 of vector 0 is u = 0,
  // left out of the maximum over u != 0 and of the lightest u.
#if VX_AVX2
  const vs lane_weight = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  const vs not_first = {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
#else
  const vs lane_weight = {0, 1, 1, 2, 1, 2, 2, 3};
  const vs not_first = {0, -1, -1, -1, -1, -1, -1, -1};
#endif
  const vs zero = lane_weight - lane_weight;
  const vs none = zero + 127;
  vs top = zero, light = none;
#pragma GCC unroll 64
  for (std::size_t k = 0; k < count; ++k) {
    vs a = w[k] < zero ? -w[k] : w[k];
    vs candidate = w[k] != zero ? lane_weight + static_cast<int16_t>(ones(k)) : none;
    if (k == 0) {
      a &= not_first;
      candidate = not_first != zero ? candidate : none;
    }
    top = a > top ? a : top;
    light = candidate < light ? candidate : light;
  }
  SmallSpectrum s;
  s.at_zero = w[0][0];
  s.max_nonzero = lanes_max(top);
  const int32_t first = s.at_zero < 0 ? -s.at_zero : s.at_zero;
  s.max_all = first > s.max_nonzero ? first : s.max_nonzero;
  const int32_t lightest = lanes_min(light);
  s.lightest = lightest < N + 1 ? lightest : N + 1;
  return s;
}

template <int N>
VX_ATTR inline SmallSpectrum spectrum_of(const uint64_t* words) noexcept {
  if constexpr ((1 << N) >= kShortLanes) return spectrum_lanes<N>(words);
  else return spectrum_word(words[0], N);
}

VX_ATTR inline SmallSpectrum small_spectrum(const uint64_t* words, int n) noexcept {
  switch (n) {
    case 0: return spectrum_of<0>(words);
    case 1: return spectrum_of<1>(words);
    case 2: return spectrum_of<2>(words);
    case 3: return spectrum_of<3>(words);
    case 4: return spectrum_of<4>(words);
    case 5: return spectrum_of<5>(words);
    case 6: return spectrum_of<6>(words);
    case 7: return spectrum_of<7>(words);
    case 8: return spectrum_of<8>(words);
    case 9: return spectrum_of<9>(words);
    default: return spectrum_of<10>(words);
  }
}

// Whether the unknown columns of the system, restricted to the equations of
// `rows` (a bit set over the inputs), are independent: then only zero
// solves it. Each column is a bit set of W words over the inputs, held in
// one vector; column by column, the first row left with a 1 there becomes
// its pivot and is added to the other rows with a 1 there, which in columns
// is one masked XOR of each later column. A column left without a row
// depends on the earlier ones.
template <int W> struct ColumnVector;
template <> struct ColumnVector<2> { typedef uint64_t type __attribute__((vector_size(16))); };
template <> struct ColumnVector<4> { typedef uint64_t type __attribute__((vector_size(32))); };
template <> struct ColumnVector<8> { typedef uint64_t type __attribute__((vector_size(64))); };
template <> struct ColumnVector<16> { typedef uint64_t type __attribute__((vector_size(128))); };

template <int W>
VX_ATTR inline bool columns_independent(const small_tables::Degree& d, const uint64_t* rows,
                                        const uint64_t* unknown) {
  typedef typename ColumnVector<W>::type vc;
  // Copied in with memcpy rather than load(): vectors wider than the
  // instruction set never cross a function boundary.
  vc column[kSmallMaxLow];
  vc on;
  std::memcpy(&on, rows, sizeof on);
  int count = 0;
  for (int w = 0; w < W; ++w)
    for (uint64_t set = unknown[w]; set != 0; set &= set - 1) {
      const uint32_t y = 64 * static_cast<uint32_t>(w) + static_cast<uint32_t>(__builtin_ctzll(set));
      std::memcpy(&column[count], &d.column[static_cast<std::size_t>(d.index[y]) * W], sizeof on);
      column[count++] &= on;
    }
  vc left = on;
  for (int c = 0; c < count; ++c) {
    vc others = column[c] & left;
    int w = 0;
    while (w < W && others[w] == 0) ++w;
    if (w == W) return false;
    const int bit = __builtin_ctzll(others[w]);
    others[w] &= others[w] - 1;
    left[w] &= ~(uint64_t{1} << bit);
    for (int k = c + 1; k < count; ++k) {
      const uint64_t take = uint64_t{0} - ((column[k][w] >> bit) & 1u);
      column[k] ^= others & take;
    }
  }
  return true;
}

// Whether a nonzero polynomial of degree <= e (e >= 2) vanishes on every
// input of side, a bit set over the 2^n inputs holding `points` of them.
// With fewer points than such polynomials have coefficients one always
// does. Otherwise the side is read through the translate x -> x XOR t,
// t = 0 or all ones (the table reversed), that holds more of the low
// points, which leaves fewer unknowns: the low points off the side.
VX_ATTR inline bool has_annihilator(const uint64_t* side, uint32_t points, int n, int e) {
  const small_tables::Degree& d = small_tables::degree_table(n, e);
  if (points < d.low.size()) return true;
  const int words = d.words;
  uint64_t plain[16] = {0}, flipped[16] = {0};
  if (n <= 6) {
    plain[0] = side[0];
    flipped[0] = small_tables::reverse_bits(side[0]) >> (64 - (1u << n));
  } else {
    for (int w = 0; w < words; ++w) {
      plain[w] = side[w];
      flipped[w] = small_tables::reverse_bits(side[words - 1 - w]);
    }
  }
  int on_plain = 0, on_flipped = 0;
  for (int w = 0; w < words; ++w) {
    on_plain += ones(plain[w] & d.low_set[w]);
    on_flipped += ones(flipped[w] & d.low_set[w]);
  }
  const uint64_t* rows = on_flipped > on_plain ? flipped : plain;
  uint64_t unknown[16];
  uint64_t any = 0;
  for (int w = 0; w < words; ++w) {
    unknown[w] = d.low_set[w] & ~rows[w];
    any |= unknown[w];
  }
  if (any == 0) return false;
  switch (words) {
    case 2: return !columns_independent<2>(d, rows, unknown);
    case 4: return !columns_independent<4>(d, rows, unknown);
    case 8: return !columns_independent<8>(d, rows, unknown);
    default: return !columns_independent<16>(d, rows, unknown);
  }
}

// Algebraic immunity of n <= 10 variables, of algebraic degree `degree`,
// `weight` ones and spectrum `s`. Annihilators of f vanish on its support,
// those of f + 1 on its zeros. The immunity is at most the degree and at
// most ceil(n / 2); the highest candidate goes first, since for most
// functions neither side has an annihilator there and that settles it.
// Degree 1 comes from the spectrum: an affine u.x + c (u != 0) vanishes on
// the support exactly when u.x is constant there, that is when
// |W(u)| = 2 weight (W(u) is -2 times the sum of (-1)^(u.x) over the
// support), and on the zeros when |W(u)| = 2 (2^n - weight); no |W(u)|,
// u != 0, exceeds the smaller of the two.
VX_ATTR inline int32_t small_immunity(const uint64_t* words, int n, int degree, uint32_t weight,
                                      const SmallSpectrum& s) {
  const uint32_t size = uint32_t{1} << n;
  if (weight == 0 || weight == size) return 0;
  const int d = (n + 1) / 2;
  const int bound = degree < d ? degree : d;
  if (bound <= 1) return bound;
  const uint32_t top = static_cast<uint32_t>(s.max_nonzero);
  if (top == 2 * weight || top == 2 * (size - weight)) return 1;
  const std::size_t count = n >= 6 ? size / 64 : 1;
  uint64_t support[16], zeros[16];
  for (std::size_t i = 0; i < count; ++i) {
    support[i] = words[i];
    zeros[i] = ~words[i];
  }
  if (n < 6) zeros[0] &= (uint64_t{1} << size) - 1;
  // For odd n the codes of degree (n - 1) / 2 are self-dual, so for a
  // balanced function the support is an information set exactly when the
  // zeros are: one side answers for both at that degree.
  auto either = [&](int e) {
    if (has_annihilator(support, weight, n, e)) return true;
    if ((n & 1) && e == d - 1 && 2 * weight == size) return false;
    return has_annihilator(zeros, size - weight, n, e);
  };
  if (bound == 2 || !either(bound - 1)) return bound;
  for (int e = 2; e < bound - 1; ++e)
    if (either(e)) return e;
  return bound - 1;
}

// The items asked for of one function of n <= 10 variables.
VX_ATTR inline void small_profile(const uint64_t* words, int n, unsigned items, FunctionProfile& p) {
  const std::size_t count = n >= 6 ? std::size_t{1} << (n - 6) : 1;
  const bool immunity = (items & kProfileImmunity) != 0;
  if (items & (kProfileWeight | kProfileImmunity)) {
    int weight = 0;
    for (std::size_t i = 0; i < count; ++i) weight += ones(words[i]);
    p.weight = weight;
  }
  if (items & (kProfileDegree | kProfileImmunity)) {
    uint64_t anf[16];
    for (std::size_t i = 0; i < count; ++i) anf[i] = words[i];
    mobius_packed(anf, n);
    p.degree = n == 0 ? 0 : small_tables::packed_max_weight(anf, count);
  }
  if (items & (kProfileWalsh | kProfileImmunity)) {
    const SmallSpectrum s = small_spectrum(words, n);
    p.max_walsh = s.max_all;
    p.walsh_zero = s.at_zero;
    p.correlation_order = s.lightest - 1;
    if (immunity) p.immunity = small_immunity(words, n, p.degree, static_cast<uint32_t>(p.weight), s);
  }
}

}  // namespace VX_NS
}  // namespace vantrix
