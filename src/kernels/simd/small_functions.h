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

// Whether the side's equations, restricted to the unknown columns, reach
// full rank. Column by column: each unknown takes a pivot among the rows
// not used yet and is cleared from the rows below by a masked XOR, with no
// branch to mispredict and no chain of dependent loads; a column without a
// pivot settles it. The first equations, in the table's scrambled order,
// usually suffice: the elimination runs on unknowns + kSpareRows of them,
// and only when a column finds no pivot there on all of them. W words a
// row, known at compile time so that the loops unroll.
constexpr int kSpareRows = 16;

template <int W>
VX_ATTR inline bool eliminate(uint64_t (*rows)[W], int count, const small_tables::Row& unknown) {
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

template <int W>
VX_ATTR inline bool full_rank(const small_tables::Degree& d, const uint64_t* side, uint32_t t,
                              const small_tables::Row& unknown, int unknowns) {
  uint64_t rows[512][W];
  const int limit = unknowns + kSpareRows;
  int count = 0;
  std::size_t next = 0;
  const std::size_t total = d.order.size();
  for (; next < total && count < limit; ++next) {
    const uint32_t x = d.order[next];
    if (!small_tables::member(side, x ^ t)) continue;
    for (int w = 0; w < W; ++w) rows[count][w] = d.equation[x][w] & unknown[w];
    ++count;
  }
  if (count < unknowns) return false;
  if (next == total) return eliminate<W>(rows, count, unknown);
  // Kept aside so that a second attempt starts from the rows as built.
  uint64_t first[512][W];
  for (int i = 0; i < count; ++i)
    for (int w = 0; w < W; ++w) first[i][w] = rows[i][w];
  if (eliminate<W>(rows, count, unknown)) return true;
  for (int i = 0; i < count; ++i)
    for (int w = 0; w < W; ++w) rows[i][w] = first[i][w];
  for (; next < total; ++next) {
    const uint32_t x = d.order[next];
    if (!small_tables::member(side, x ^ t)) continue;
    for (int w = 0; w < W; ++w) rows[count][w] = d.equation[x][w] & unknown[w];
    ++count;
  }
  return eliminate<W>(rows, count, unknown);
}

// Whether a nonzero polynomial of degree <= e (e >= 2) vanishes on every
// input of side, a bit set over the 2^n inputs holding `points` of them.
// With fewer points than such polynomials have coefficients one always
// does. Otherwise the side is read through the translate x -> x XOR t,
// t = 0 or all ones, that holds more of its low points, which leaves fewer
// unknowns.
VX_ATTR inline bool has_annihilator(const uint64_t* side, uint32_t points, int n, int e) {
  const small_tables::Degree& d = small_tables::degree_table(n, e);
  if (points < d.low.size()) return true;
  const uint32_t all = (uint32_t{1} << n) - 1;
  int on_plain = 0, on_flipped = 0;
  for (uint32_t y : d.low) {
    on_plain += small_tables::member(side, y);
    on_flipped += small_tables::member(side, y ^ all);
  }
  const uint32_t t = on_flipped > on_plain ? all : 0;
  small_tables::Row unknown{};
  int unknowns = 0;
  for (std::size_t j = 0; j < d.low.size(); ++j)
    if (!small_tables::member(side, d.low[j] ^ t)) {
      unknown[j >> 6] |= uint64_t{1} << (j & 63);
      ++unknowns;
    }
  if (unknowns == 0) return false;
  switch (d.words) {
    case 1: return !full_rank<1>(d, side, t, unknown, unknowns);
    case 2: return !full_rank<2>(d, side, t, unknown, unknowns);
    case 3: case 4: return !full_rank<4>(d, side, t, unknown, unknowns);
    default: return !full_rank<8>(d, side, t, unknown, unknowns);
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
