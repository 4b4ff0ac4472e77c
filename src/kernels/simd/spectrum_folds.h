// Folds of a Walsh spectrum run by run, as a transform's last pass hands the
// runs over (see sink.h): the exact sum of W^4 with the largest and the
// least nonzero |W|, and the scan behind the linear structures, which finds
// a nonzero coefficient off a given affine subspace of indices. Compiled
// once per instruction set (see vector.h); the accumulator type, which both
// sets share, is in spectrum_moments.h.

namespace vantrix {
namespace VX_NS {

// Lanes of 64 bits: half as many as of 32.
constexpr int wide_lanes = static_cast<int>(sizeof(vq) / sizeof(uint64_t));

// The squares of the magnitudes of lanes even (0, 2, ...) and odd (1, 3,
// ...) of m, each below 2^60, as 64-bit lanes.
VX_ATTR inline void squares_of_pairs(vu m, vq& even, vq& odd) {
#if VX_AVX2
  __m256i x;
  std::memcpy(&x, &m, sizeof x);
  const __m256i y = _mm256_srli_epi64(x, 32);
  const __m256i e = _mm256_mul_epu32(x, x), o = _mm256_mul_epu32(y, y);
  std::memcpy(&even, &e, sizeof even);
  std::memcpy(&odd, &o, sizeof odd);
#else
  const vq q = (vq)m;
  const vq lo = q & 0xffffffffull, hi = q >> 32;
  even = lo * lo;
  odd = hi * hi;
#endif
}

// The products of 32-bit halves of a square s <= 2^60: s = h 2^30 + l with
// h <= 2^30 and l < 2^30, so that s^2 = h^2 2^60 + 2 h l 2^30 + l^2, each
// product at most 2^60; they are added to hh, hl and ll.
VX_ATTR inline void add_square_parts(vq s, vq& hh, vq& hl, vq& ll) {
  const vq h = s >> 30, l = s & ((1ull << 30) - 1);
#if VX_AVX2
  __m256i hv, lv;
  std::memcpy(&hv, &h, sizeof hv);
  std::memcpy(&lv, &l, sizeof lv);
  const __m256i a = _mm256_mul_epu32(hv, hv), b = _mm256_mul_epu32(hv, lv), c = _mm256_mul_epu32(lv, lv);
  vq av, bv, cv;
  std::memcpy(&av, &a, sizeof av);
  std::memcpy(&bv, &b, sizeof bv);
  std::memcpy(&cv, &c, sizeof cv);
  hh += av;
  hl += bv;
  ll += cv;
#else
  hh += h * h;
  hl += h * l;
  ll += l * l;
#endif
}

// The magnitudes of one vector of coefficients, taken into the largest
// magnitude and the least magnitude less one (0 wraps to the top).
VX_ATTR inline vu magnitudes(const int32_t* w, vu& largest, vu& least) {
  const vi x = load<vi>(w);
  const vu m = (vu)(x < 0 ? -x : x);
  largest = m > largest ? m : largest;
  const vu below = m - 1u;
  least = below < least ? below : least;
  return m;
}

// One vector of coefficients into the parts of the fourth powers and the
// magnitudes' range.
VX_ATTR inline void add_moments(const int32_t* w, vq& hh, vq& hl, vq& ll, vu& largest, vu& least) {
  const vu m = magnitudes(w, largest, least);
  vq even, odd;
  squares_of_pairs(m, even, odd);
  add_square_parts(even, hh, hl, ll);
  add_square_parts(odd, hh, hl, ll);
}

// The low halves of the 64-bit lanes of a times those of b.
VX_ATTR inline vq mul_low(vq a, vq b) {
#if VX_AVX2
  __m256i x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  const __m256i p = _mm256_mul_epu32(x, y);
  vq v;
  std::memcpy(&v, &p, sizeof v);
  return v;
#else
  return (a & 0xffffffffull) * (b & 0xffffffffull);
#endif
}

// The largest and the least nonzero magnitude alone, into acc's lanes (its
// fourth powers untouched): all the shape of a spectrum asks for. count is
// a multiple of one vector of 32-bit lanes.
VX_ATTR inline void magnitude_range(const int32_t* w, std::size_t count, SpectrumMoments& acc) noexcept {
  vu largest = load<vu>(acc.largest), least = load<vu>(acc.least_below);
  for (std::size_t j = 0; j < count; j += lanes) magnitudes(w + j, largest, least);
  store(acc.largest, largest);
  store(acc.least_below, least);
}

// Adds the fold of count entries (a multiple of one vector of 32-bit lanes)
// to acc; every |w| <= 2^30. A vector adds two products to each lane, so
// seven vectors leave a lane below 14 2^60 < 2^64 before its halves of 32
// bits go into the sums of acc; a spectrum of 2^30 entries adds no more
// than 2^28 times to them.
//
// A run whose magnitudes all stay below 2^16 (every run up to n = 16, and
// nearly every one of a random function's up to n = 28, whose |W| are near
// 2^(n/2)) has squares below 2^32, taken in 32-bit lanes, and fourth powers
// below 2^64, one product each, whose halves of 32 bits go straight into
// the sums: it is tried that way first, and its sums kept only if it was
// such a run. (Below 2^15 the products could be summed before they are
// split, but at n = 28 nearly every run of a random function would then
// take both ways.)
VX_ATTR inline void spectrum_moments(const int32_t* w, std::size_t count, SpectrumMoments& acc) noexcept {
  constexpr std::size_t flush_every = 7 * lanes;
  vu largest = load<vu>(acc.largest), least = load<vu>(acc.least_below);
  vq ll_low = load<vq>(acc.parts[4]), ll_high = load<vq>(acc.parts[5]);
  const vq low_half = vq{} + 0xffffffffull;
  {
    vu small_largest = largest, small_least = least;
    vq small_low = ll_low, small_high = ll_high;
    vu wide = vu{};
    for (std::size_t j = 0; j < count; j += lanes) {
      const vu m = magnitudes(w + j, small_largest, small_least);
      wide |= m;
      const vq sq = (vq)(m * m);
      const vq even = mul_low(sq, sq), odd = mul_low(sq >> 32, sq >> 32);
      small_low += (even & low_half) + (odd & low_half);
      small_high += (even >> 32) + (odd >> 32);
    }
    if (!any_lane(wide >> 16)) {
      store(acc.largest, small_largest);
      store(acc.least_below, small_least);
      store(acc.parts[4], small_low);
      store(acc.parts[5], small_high);
      return;
    }
  }
  vq hh_low = load<vq>(acc.parts[0]), hh_high = load<vq>(acc.parts[1]);
  vq hl_low = load<vq>(acc.parts[2]), hl_high = load<vq>(acc.parts[3]);
  for (std::size_t j = 0; j < count;) {
    const std::size_t end = count - j > flush_every ? j + flush_every : count;
    vq hh = vq{}, hl = vq{}, ll = vq{};
    for (; j < end; j += lanes) add_moments(w + j, hh, hl, ll, largest, least);
    hh_low += hh & low_half;
    hh_high += hh >> 32;
    hl_low += hl & low_half;
    hl_high += hl >> 32;
    ll_low += ll & low_half;
    ll_high += ll >> 32;
  }
  store(acc.largest, largest);
  store(acc.least_below, least);
  store(acc.parts[0], hh_low);
  store(acc.parts[1], hh_high);
  store(acc.parts[2], hl_low);
  store(acc.parts[3], hl_high);
  store(acc.parts[4], ll_low);
  store(acc.parts[5], ll_high);
}

// The syndrome of an index: bit i is the parity of its AND with the i-th of
// some vectors, so columns[b] (b < 32) being that of the index 2^b, the
// syndrome of x is the XOR of columns[b] over the bits b of x. w[j] is the
// coefficient at index first + j and start the syndrome of first; first and
// count are multiples of 64. Returns the least j < count with w[j] != 0 and
// a nonzero syndrome, or count when there is none.
VX_ATTR inline std::size_t off_syndrome(const int32_t* w, std::size_t count, std::size_t first,
                                        uint32_t start, const uint32_t* columns) noexcept {
  // Syndromes of the lanes of a vector and of the vectors of a group of 64
  // entries; those of the groups are stepped as a counter: from group g to
  // g + 1 the bits 6 .. 6 + ctz(g + 1) of the index flip.
  vu lane_syndrome;
  for (int k = 0; k < lanes; ++k) {
    uint32_t s = 0;
    for (int b = 0; (1 << b) < lanes; ++b)
      if ((k >> b) & 1) s ^= columns[b];
    lane_syndrome[k] = s;
  }
  constexpr int per_group = 64 / lanes;
  constexpr int lane_log = __builtin_ctz(lanes);
  uint32_t vector_syndrome[per_group];
  for (int v = 0; v < per_group; ++v) {
    uint32_t s = 0;
    for (int b = 0; (lanes << b) < 64; ++b)
      if ((v >> b) & 1) s ^= columns[lane_log + b];
    vector_syndrome[v] = s;
  }
  uint32_t flip[26];
  uint32_t s = 0;
  for (int t = 0; t < 26; ++t) {
    s ^= columns[6 + t];
    flip[t] = s;
  }
  uint32_t group = start;
  for (std::size_t g = 0; g < count; g += 64) {
    vu hit = {};
#pragma GCC unroll 16
    for (int v = 0; v < per_group; ++v) {
      const vi x = load<vi>(w + g + v * lanes);
      hit |= (vu)(x != 0) & (lane_syndrome ^ (group ^ vector_syndrome[v]));
    }
    if (any_lane(hit))
      for (unsigned j = 0; j < 64; ++j) {
        if (w[g + j] == 0) continue;
        uint32_t t = group;
        for (unsigned q = j; q != 0; q &= q - 1) t ^= columns[__builtin_ctz(q)];
        if (t != 0) return g + j;
      }
    group ^= flip[__builtin_ctzll((first + g) / 64 + 1)];
  }
  return count;
}

}  // namespace VX_NS
}  // namespace vantrix
