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
// over u != 0 (the latter decides affine annihilators), W(0), and, when
// asked, the lightest u != 0 with W(u) != 0 (n + 1 when there is none).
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

// Always inlined, like spectrum_of(): called on its own, its result goes
// through memory and the call costs as much as the transform of 5 variables.
template <int N>
VX_ATTR __attribute__((always_inline)) inline SmallSpectrum spectrum_lanes(const uint64_t* words,
                                                                          bool lightest) noexcept {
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
  vs top = zero;
#pragma GCC unroll 64
  for (std::size_t k = 0; k < count; ++k) {
    vs a = w[k] > -w[k] ? w[k] : -w[k];
    if (k == 0) a &= not_first;
    top = a > top ? a : top;
  }
  SmallSpectrum s;
  s.at_zero = w[0][0];
  s.max_nonzero = lanes_max(top);
  const int32_t first = s.at_zero < 0 ? -s.at_zero : s.at_zero;
  s.max_all = first > s.max_nonzero ? first : s.max_nonzero;
  if (!lightest) return s;
  vs light = none;
#pragma GCC unroll 64
  for (std::size_t k = 0; k < count; ++k) {
    vs candidate = w[k] != zero ? lane_weight + static_cast<int16_t>(ones(k)) : none;
    if (k == 0) candidate = not_first != zero ? candidate : none;
    light = candidate < light ? candidate : light;
  }
  const int32_t low = lanes_min(light);
  s.lightest = low < N + 1 ? low : N + 1;
  return s;
}

template <int N>
VX_ATTR __attribute__((always_inline)) inline SmallSpectrum spectrum_of(const uint64_t* words, bool lightest) noexcept {
  if constexpr ((1 << N) >= kShortLanes) return spectrum_lanes<N>(words, lightest);
  else return spectrum_word(words[0], N);
}

// A bit set over the inputs of W words, in one vector (one word up to 6
// variables); word() and clear() read and change one of its words.
template <int W> struct ColumnVector;
template <> struct ColumnVector<1> { typedef uint64_t type; };
template <> struct ColumnVector<2> { typedef uint64_t type __attribute__((vector_size(16))); };
template <> struct ColumnVector<4> { typedef uint64_t type __attribute__((vector_size(32))); };
template <> struct ColumnVector<8> { typedef uint64_t type __attribute__((vector_size(64))); };
template <> struct ColumnVector<16> { typedef uint64_t type __attribute__((vector_size(128))); };

VX_ATTR inline uint64_t word(uint64_t v, int) noexcept { return v; }
template <class V>
VX_ATTR inline uint64_t word(const V& v, int w) noexcept { return v[w]; }
VX_ATTR inline void clear(uint64_t& v, int, uint64_t bits) noexcept { v &= ~bits; }
template <class V>
VX_ATTR inline void clear(V& v, int w, uint64_t bits) noexcept { v[w] &= ~bits; }

// Whether the unknown columns of the system (the low points of `unknown`),
// restricted to the equations of `rows`, are independent: then only zero
// solves it. Each column is a bit set over the inputs; column by column,
// the first row left with a 1 there becomes its pivot and is added to the
// other rows with a 1 there, which in columns is one masked XOR of each
// later column. A column left without a row depends on the earlier ones.
// The sets are copied with memcpy rather than load(): vectors wider than
// the instruction set never cross a function boundary.
template <int W>
VX_ATTR inline bool columns_independent(const small_tables::Degree& d, const uint64_t* rows,
                                        const uint64_t* unknown) {
  typedef typename ColumnVector<W>::type vc;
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
    while (w < W && word(others, w) == 0) ++w;
    if (w == W) return false;
    const uint64_t lowest = word(others, w) & (uint64_t{0} - word(others, w));
    const int bit = __builtin_ctzll(lowest);
    clear(others, w, lowest);
    clear(left, w, lowest);
    for (int k = c + 1; k < count; ++k) {
      const uint64_t take = uint64_t{0} - ((word(column[k], w) >> bit) & 1u);
      column[k] ^= others & take;
    }
  }
  return true;
}

// Whether eight rows of 32 bits are dependent over GF(2). Row k in turn,
// reduced by the rows before it, gives up its lowest bit as pivot and is
// added to every later row with a 1 there, so that no later row keeps that
// bit. A row that is zero at its turn depends on the earlier ones. In
// general registers each step is a few instructions long, where a vector
// form pays a lane shuffle and its latency for every pivot.
VX_ATTR inline bool rows_dependent(const uint32_t* rows) noexcept {
  uint32_t r[8];
  std::memcpy(r, rows, sizeof r);
  bool zero = false;
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const uint32_t pivot = r[k];
    zero |= pivot == 0;
    const uint32_t low = pivot & (0u - pivot);
#pragma GCC unroll 8
    for (int j = k + 1; j < 8; ++j) r[j] ^= (r[j] & low) != 0 ? pivot : 0u;
  }
  return zero;
}

// Whether a nonzero polynomial of degree <= 2 of 5 variables vanishes on
// the sixteen inputs of side: whether the reduced system of the better
// translate, the equations of its high points over its unknown low points,
// has a nonzero solution. Its at most eight rows go in with the stand-ins
// for the missing ones, always eight, so that the loop never branches.
VX_ATTR inline bool annihilated_sixteen(uint64_t side) noexcept {
  const small_tables::Equations5& t = small_tables::kEquations5;
  const uint64_t flipped = reverse_word(side) >> 32;
  const uint64_t rows_side = ones(flipped & t.low) > ones(side & t.low) ? flipped : side;
  const uint32_t keep = ~(t.low & static_cast<uint32_t>(rows_side));
  uint64_t high = (rows_side & ~uint64_t{t.low}) | (uint64_t{0xFF} << 32);
  uint32_t rows[8];
  for (int i = 0; i < 8; ++i) {
    rows[i] = t.row[__builtin_ctzll(high)] & keep;
    high &= high - 1;
  }
  return rows_dependent(rows);
}

// Whether a nonzero polynomial of degree <= e (e >= 2) of n variables
// vanishes on every input of side, W words over the inputs. The side is
// read through the translate x -> x XOR t, t = 0 or all ones (the table
// reversed), that holds more of the low points, which leaves fewer
// unknowns: the low points off the side.
template <int W>
VX_ATTR inline bool annihilated(const uint64_t* side, int n, int e) {
  const small_tables::Degree& d = small_tables::degree_table(n, e);
  uint64_t flipped[W];
  if (W == 1) {
    flipped[0] = reverse_word(side[0]) >> (64 - (1u << n));
  } else {
    for (int w = 0; w < W; ++w) flipped[w] = reverse_word(side[W - 1 - w]);
  }
  int on_plain = 0, on_flipped = 0;
  for (int w = 0; w < W; ++w) {
    on_plain += ones(side[w] & d.low_set[w]);
    on_flipped += ones(flipped[w] & d.low_set[w]);
  }
  const uint64_t* rows = on_flipped > on_plain ? flipped : side;
  uint64_t unknown[W];
  uint64_t any = 0;
  for (int w = 0; w < W; ++w) {
    unknown[w] = d.low_set[w] & ~rows[w];
    any |= unknown[w];
  }
  return any != 0 && !columns_independent<W>(d, rows, unknown);
}

// The same for a side holding `points` inputs, no fewer than such
// polynomials have coefficients (with fewer, one always vanishes there).
VX_ATTR inline bool has_annihilator(const uint64_t* side, uint32_t points, int n, int e) {
  if (n == 5 && points == 16) return annihilated_sixteen(side[0]);
  switch (n) {
    case 7: return annihilated<2>(side, n, e);
    case 8: return annihilated<4>(side, n, e);
    case 9: return annihilated<8>(side, n, e);
    case 10: return annihilated<16>(side, n, e);
    default: return annihilated<1>(side, n, e);
  }
}

// Algebraic immunity of n <= 10 variables, of algebraic degree `degree`,
// `weight` ones and largest |W(u)| over u != 0 `max_walsh_nonzero`.
// Annihilators of f vanish on its support, those of f + 1 on its zeros.
// The immunity is at most the degree and at most ceil(n / 2); the highest
// candidate goes first, since for most functions neither side has an
// annihilator there and that settles it.
// Degree 1 comes from the spectrum: an affine u.x + c (u != 0) vanishes on
// the support exactly when u.x is constant there, that is when
// |W(u)| = 2 weight (W(u) is -2 times the sum of (-1)^(u.x) over the
// support), and on the zeros when |W(u)| = 2 (2^n - weight); no |W(u)|,
// u != 0, exceeds the smaller of the two.
VX_ATTR inline int32_t small_immunity(const uint64_t* words, int n, int degree, uint32_t weight,
                                      int32_t max_walsh_nonzero) {
  const uint32_t size = uint32_t{1} << n;
  if (weight == 0 || weight == size) return 0;
  const int d = (n + 1) / 2;
  const int bound = degree < d ? degree : d;
  if (bound <= 1) return bound;
  const uint32_t top = static_cast<uint32_t>(max_walsh_nonzero);
  if (top == 2 * weight || top == 2 * (size - weight)) return 1;
  const std::size_t count = n >= 6 ? size / 64 : 1;
  uint64_t support[16], zeros[16];
  for (std::size_t i = 0; i < count; ++i) {
    support[i] = words[i];
    zeros[i] = ~words[i];
  }
  if (n < 6) zeros[0] &= (uint64_t{1} << size) - 1;
  // A side with fewer points than the polynomials of degree <= e have
  // coefficients always has one, so both counts go before any elimination.
  // For odd n the codes of degree (n - 1) / 2 are self-dual, so for a
  // balanced function the support is an information set exactly when the
  // zeros are: one side answers for both at that degree.
  auto either = [&](int e) {
    const uint32_t coefficients = small_tables::kLowCounts.count[n][e];
    if (weight < coefficients || size - weight < coefficients) return true;
    if (has_annihilator(support, weight, n, e)) return true;
    if ((n & 1) && e == d - 1 && 2 * weight == size) return false;
    return has_annihilator(zeros, size - weight, n, e);
  };
  if (bound == 2 || !either(bound - 1)) return bound;
  for (int e = 2; e < bound - 1; ++e)
    if (either(e)) return e;
  return bound - 1;
}

// Algebraic immunity of 5 variables from the table alone, neither degree nor
// spectrum: a non-constant function has immunity 1 exactly when its support
// or its zeros lie in an affine hyperplane, that is when the table misses a
// hyperplane or covers one; otherwise it is 2 when unbalanced (one side has
// fewer than the 16 points that the polynomials of degree <= 2 have
// coefficients), and for a balanced one 3 unless its support carries such
// a polynomial (which by self-duality answers for the zeros too).
VX_ATTR inline int32_t immunity_five(uint32_t table) noexcept {
  if (table == 0 || table == ~uint32_t{0}) return 0;
  typedef uint32_t v8 __attribute__((vector_size(32)));
  // Lane u of vector k: the table of (u + 8k).x, so the 32 vectors' lanes
  // run over every u; u = 0, no hyperplane, is left out below.
  const v8 low = {0, 0xAAAAAAAAu, 0xCCCCCCCCu, 0x66666666u, 0xF0F0F0F0u, 0x5A5A5A5Au, 0x3C3C3C3Cu, 0x96969696u};
  const v8 t = low - low + table;
  const v8 first = {0, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
  v8 hit = low - low;
  for (uint32_t k = 0; k < 4; ++k) {
    const v8 linear = low ^ ((k & 1) ? 0xFF00FF00u : 0u) ^ ((k & 2) ? 0xFFFF0000u : 0u);
    // On u.x = 1 the table holds a; on u.x = 0 it holds t ^ a.
    const v8 a = t & linear;
    v8 found = reinterpret_cast<v8>(a == 0) | reinterpret_cast<v8>(a == linear) |
               reinterpret_cast<v8>(a == t) | reinterpret_cast<v8>(a == (t ^ ~linear));
    if (k == 0) found &= first;
    hit |= found;
  }
  uint32_t any = 0;
  for (int lane = 0; lane < 8; ++lane) any |= hit[lane];
  if (any != 0) return 1;
  if (ones(table) != 16) return 2;
  return annihilated_sixteen(table) ? 2 : 3;
}

// The items asked for of one function of N <= 10 variables; N fixed, so
// that every loop over its words unrolls. The profile is written in place:
// the items not asked for keep whatever they held.
template <int N>
VX_ATTR __attribute__((always_inline)) inline void profile_of(const uint64_t* words, unsigned items,
                                                              FunctionProfile& p) {
  constexpr std::size_t count = N >= 6 ? std::size_t{1} << (N - 6) : 1;
  // Five variables have an immunity of their own, which needs neither the
  // weight, the degree nor the spectrum.
  constexpr unsigned immunity_needs = N == 5 ? 0u : unsigned{kProfileImmunity};
  if (items & (kProfileWeight | immunity_needs)) {
    int weight = 0;
    for (std::size_t i = 0; i < count; ++i) weight += ones(words[i]);
    p.weight = weight;
  }
  if (items & (kProfileDegree | immunity_needs)) {
    uint64_t anf[count];
    for (std::size_t i = 0; i < count; ++i) anf[i] = words[i];
    mobius_packed(anf, N);
    if constexpr (N <= 6) p.degree = small_tables::word_max_weight(anf[0] & ~uint64_t{1});
    else p.degree = small_tables::packed_max_weight(anf, count);
  }
  if (items & (kProfileWalsh | immunity_needs)) {
    const SmallSpectrum s = spectrum_of<N>(words, (items & kProfileCorrelation) != 0);
    p.max_walsh = s.max_all;
    p.walsh_zero = s.at_zero;
    p.correlation_order = s.lightest - 1;
    if (items & immunity_needs)
      p.immunity = small_immunity(words, N, p.degree, static_cast<uint32_t>(p.weight), s.max_nonzero);
  }
  if constexpr (N == 5)
    if (items & kProfileImmunity) p.immunity = immunity_five(static_cast<uint32_t>(words[0]));
}

// Past 6 variables a function is worth a call: held inline in the loop over
// a run, its larger body makes every unit that compiles it several times
// slower to build, and runs no faster.
template <int N>
VX_ATTR __attribute__((noinline)) void profile_called(const uint64_t* words, unsigned items, FunctionProfile& p) {
  profile_of<N>(words, items, p);
}

// A run of functions of N variables, in one loop with N fixed, so that a
// vector of millions pays no dispatch a function, and up to 6 variables no
// call either.
template <int N>
VX_ATTR inline void profiles_of(const uint64_t* const* words, std::size_t count, unsigned items,
                                FunctionProfile* profiles) {
  for (std::size_t i = 0; i < count; ++i) {
    if constexpr (N >= 7) profile_called<N>(words[i], items, profiles[i]);
    else profile_of<N>(words[i], items, profiles[i]);
  }
}

// The items of `count` functions of n <= 10 variables, function i in
// words[i], into profiles[i] (its other items left as they were).
VX_ATTR inline void small_profiles(const uint64_t* const* words, std::size_t count, int n, unsigned items,
                                   FunctionProfile* profiles) {
  switch (n) {
    case 0: return profiles_of<0>(words, count, items, profiles);
    case 1: return profiles_of<1>(words, count, items, profiles);
    case 2: return profiles_of<2>(words, count, items, profiles);
    case 3: return profiles_of<3>(words, count, items, profiles);
    case 4: return profiles_of<4>(words, count, items, profiles);
    case 5: return profiles_of<5>(words, count, items, profiles);
    case 6: return profiles_of<6>(words, count, items, profiles);
    case 7: return profiles_of<7>(words, count, items, profiles);
    case 8: return profiles_of<8>(words, count, items, profiles);
    case 9: return profiles_of<9>(words, count, items, profiles);
    default: return profiles_of<10>(words, count, items, profiles);
  }
}

}  // namespace VX_NS
}  // namespace vantrix
