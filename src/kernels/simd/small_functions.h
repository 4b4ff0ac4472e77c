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

// Walsh summary of n <= 6 variables in one word: W(u) = 2^n - 2 wt(f + u.x).
VX_ATTR inline void walsh_word(uint64_t f, int n, FunctionProfile& p) noexcept {
  const uint32_t size = uint32_t{1} << n;
  const uint64_t mask = n == 6 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
  int32_t best = 0, lightest = n + 1;
  for (uint32_t u = 0; u < size; ++u) {
    const int32_t w = static_cast<int32_t>(size) - 2 * ones((f ^ small_tables::kLinear.table[u]) & mask);
    const int32_t a = w < 0 ? -w : w;
    best = a > best ? a : best;
    if (u == 0) p.walsh_zero = w;
    else if (w != 0 && ones(u) < lightest) lightest = ones(u);
  }
  p.max_walsh = best;
  p.correlation_order = lightest - 1;
}

// Walsh summary of 7..10 variables in 16-bit lanes (|W| <= 1024): the levels
// inside a vector by shuffles, the others between vectors, one fold.
#if VX_AVX2
constexpr int kShortLanes = 16;
#else
constexpr int kShortLanes = 8;
#endif
typedef int16_t vs __attribute__((vector_size(2 * kShortLanes)));

VX_ATTR inline vs short_levels(vs v) noexcept {
#if VX_AVX2
  vs s = __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  v = __builtin_shufflevector(v + s, s - v, 0, 17, 2, 19, 4, 21, 6, 23, 8, 25, 10, 27, 12, 29, 14, 31);
  s = __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  v = __builtin_shufflevector(v + s, s - v, 0, 1, 18, 19, 4, 5, 22, 23, 8, 9, 26, 27, 12, 13, 30, 31);
  s = __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11);
  v = __builtin_shufflevector(v + s, s - v, 0, 1, 2, 3, 20, 21, 22, 23, 8, 9, 10, 11, 28, 29, 30, 31);
  s = __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
  return __builtin_shufflevector(v + s, s - v, 0, 1, 2, 3, 4, 5, 6, 7, 24, 25, 26, 27, 28, 29, 30, 31);
#else
  vs s = __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
  v = __builtin_shufflevector(v + s, s - v, 0, 9, 2, 11, 4, 13, 6, 15);
  s = __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5);
  v = __builtin_shufflevector(v + s, s - v, 0, 1, 10, 11, 4, 5, 14, 15);
  s = __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
  return __builtin_shufflevector(v + s, s - v, 0, 1, 2, 3, 12, 13, 14, 15);
#endif
}

VX_ATTR inline void walsh_short(const uint64_t* words, int n, FunctionProfile& p) noexcept {
  const std::size_t count = (std::size_t{1} << n) / kShortLanes;
  vs w[1024 / kShortLanes];
  vs bit;
  for (int b = 0; b < kShortLanes; ++b) bit[b] = static_cast<int16_t>(1 << b);
  const vs zero = bit - bit;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t first = k * kShortLanes;
    const int16_t chunk = static_cast<int16_t>((words[first >> 6] >> (first & 63)) & ((1u << kShortLanes) - 1));
    const vs set = ((zero + chunk) & bit) != zero;  // -1 where the entry is 1
    w[k] = short_levels(zero + 1 + set + set);
  }
  for (std::size_t half = 1; half < count; half <<= 1)
    for (std::size_t block = 0; block < count; block += 2 * half)
      for (std::size_t j = block; j < block + half; ++j) {
        const vs a = w[j], c = w[j + half];
        w[j] = a + c;
        w[j + half] = a - c;
      }
  vs best = zero;
  for (std::size_t k = 0; k < count; ++k) {
    const vs a = w[k] < zero ? -w[k] : w[k];
    best = a > best ? a : best;
  }
  int32_t top = 0;
  for (int b = 0; b < kShortLanes; ++b) top = best[b] > top ? best[b] : top;
  // The lightest u != 0 with W(u) != 0; u = k * lanes + b weighs
  // ones(k) + ones(b).
  int32_t lightest = n + 1;
  for (std::size_t k = 0; k < count; ++k) {
    const int high = ones(k);
    if (high >= lightest) continue;
    const vs nonzero = w[k] != zero;
    for (int b = k == 0 ? 1 : 0; b < kShortLanes; ++b) {
      const int weight = high + ones(static_cast<uint64_t>(b));
      if (nonzero[b] && weight < lightest) lightest = weight;
    }
  }
  p.max_walsh = top;
  p.walsh_zero = w[0][0];
  p.correlation_order = lightest - 1;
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

// Whether a nonzero polynomial of degree <= e vanishes on every input of
// side (a bit set over the 2^n inputs). The side is read through the
// translate x -> x XOR t, t = 0 or all ones, that holds more of its low
// points, which leaves fewer unknowns.
// Degree 1 for n <= 8, directly: a nonzero affine g = u.x + c (u != 0)
// vanishes on the side exactly when u.x is constant there.
VX_ATTR inline bool has_affine_annihilator(const uint64_t* side, int n) {
  const uint32_t size = uint32_t{1} << n;
  const std::size_t count = n >= 6 ? size / 64 : 1;
  const uint64_t used = n >= 6 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
  for (uint32_t u = 1; u < size; ++u) {
    uint64_t on_one = 0, on_zero = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const uint64_t flip = (ones((u >> 6) & k) & 1) ? ~uint64_t{0} : 0;
      const uint64_t linear = (small_tables::kLinear.table[u & 63] ^ flip) & used;
      on_one |= side[k] & linear;
      on_zero |= side[k] & ~linear & used;
    }
    if (on_one == 0 || on_zero == 0) return true;
  }
  return false;
}

VX_ATTR inline bool has_annihilator(const uint64_t* side, int n, int e) {
  if (e == 1 && n <= 8) return has_affine_annihilator(side, n);
  const small_tables::Degree& d = small_tables::degree_table(n, e);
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

// Algebraic immunity of n <= 10 variables, of algebraic degree `degree`.
// Annihilators of f vanish on its support, those of f + 1 on its zeros.
// The immunity is at most the degree and at most ceil(n / 2); the highest
// candidate goes first, since for most functions neither side has an
// annihilator there and that settles it.
VX_ATTR inline int32_t small_immunity(const uint64_t* words, int n, int degree) {
  const uint32_t size = uint32_t{1} << n;
  const std::size_t count = n >= 6 ? size / 64 : 1;
  uint64_t support[16], zeros[16];
  uint64_t weight = 0;
  for (std::size_t i = 0; i < count; ++i) {
    support[i] = words[i];
    zeros[i] = ~words[i];
    weight += static_cast<uint64_t>(ones(words[i]));
  }
  if (n < 6) zeros[0] &= (uint64_t{1} << size) - 1;
  if (weight == 0 || weight == size) return 0;
  const int d = (n + 1) / 2;
  const int bound = degree < d ? degree : d;
  // For odd n the codes of degree (n - 1) / 2 are self-dual, so for a
  // balanced function the support is an information set exactly when the
  // zeros are: one side answers for both at that degree.
  auto either = [&](int e) {
    if (has_annihilator(support, n, e)) return true;
    if ((n & 1) && e == d - 1 && 2 * weight == size) return false;
    return has_annihilator(zeros, n, e);
  };
  if (bound <= 1) return bound;
  if (!either(bound - 1)) return bound;
  for (int e = 1; e < bound - 1; ++e)
    if (either(e)) return e;
  return bound - 1;
}

// The items asked for of one function of n <= 10 variables.
VX_ATTR inline void small_profile(const uint64_t* words, int n, unsigned items, FunctionProfile& p) {
  const std::size_t count = n >= 6 ? std::size_t{1} << (n - 6) : 1;
  if (items & kProfileWeight) {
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
  if (items & kProfileWalsh) {
    if (n <= 6) walsh_word(words[0], n, p);
    else walsh_short(words, n, p);
  }
  if (items & kProfileImmunity) p.immunity = small_immunity(words, n, p.degree);
}

}  // namespace VX_NS
}  // namespace vantrix
