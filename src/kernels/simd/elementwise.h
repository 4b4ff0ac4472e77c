// Kernels that walk their operands once, entry by entry or word by word:
// the sum of two tables, the largest weight among present monomials, and
// the row XOR of the immunity solver's elimination. Compiled once per
// instruction set (see vector.h).

namespace vantrix {
namespace VX_NS {

// sum[i] = (f[i] + g[i]) % 2 with the sum wrapping around in 32 bits and the
// remainder taking the sum's sign: the low bit, negated where the sum is
// negative. Unsigned lanes, so the wrap-around is defined.
VX_ATTR inline void add(const int32_t* f, const int32_t* g, int n, int32_t* sum, const StopCheck& stop) {
  StopPoller poller(stop);
  const std::size_t size = std::size_t{1} << n;
  const bool stream = n >= kStreamLog;
  auto one = [&](std::size_t k) {
    const uint32_t s = static_cast<uint32_t>(f[k]) + static_cast<uint32_t>(g[k]);
    const uint32_t negative = 0u - (s >> 31);
    sum[k] = static_cast<int32_t>(((s & 1u) ^ negative) - negative);
  };
  std::size_t i = 0;
  if (stream)
    while (i < size && (reinterpret_cast<std::uintptr_t>(sum + i) & (sizeof(vu) - 1)) != 0) one(i++);
  const std::size_t vector_end = i + ((size - i) & ~std::size_t{lanes - 1});
  while (i < vector_end) {
    const std::size_t end = vector_end - i > kPollInterval ? i + kPollInterval : vector_end;
    for (; i < end; i += lanes) {
      const vu s = load<vu>(f + i) + load<vu>(g + i);
      const vu negative = (vu)((vi)s >> 31);
      put(sum + i, ((s & 1u) ^ negative) - negative, stream);
    }
    poller.done(kPollInterval);
  }
  while (i < size) one(i++);
  store_fence();
}

// Bit j of reach[t - 1] is set when j (0..63) has at least t bits set: the
// largest weight among the set bits of a mask is how many of these it meets.
constexpr uint64_t weight_at_least(int t) {
  uint64_t m = 0;
  for (int j = 0; j < 64; ++j)
    if (__builtin_popcount(static_cast<unsigned>(j)) >= t) m |= uint64_t{1} << j;
  return m;
}

VX_ATTR inline int max_low_weight(uint64_t mask) {
  constexpr uint64_t reach[6] = {weight_at_least(1), weight_at_least(2), weight_at_least(3),
                                 weight_at_least(4), weight_at_least(5), weight_at_least(6)};
  int w = 0;
  for (int t = 0; t < 6; ++t) w += (mask & reach[t]) != 0;
  return w;
}

// Largest weight of an index 1 .. 2^n - 1 holding a nonzero entry, n >= 6,
// or limit once that is reached. A group of 64 entries whose common high bits
// cannot beat the best so far is not read at all.
VX_ATTR inline int32_t max_weight(const int32_t* anf, int n, int limit, const StopCheck& stop) {
  constexpr std::size_t groups_per_poll = kPollInterval / 64;
  StopPoller poller(stop);
  const std::size_t groups = std::size_t{1} << (n - 6);
  int best = 0;
  for (std::size_t k = 0; k < groups; ++k) {
    const int high = __builtin_popcountll(k);
    if (high + 6 > best) {
      uint64_t mask = pack64_nonzero(anf + 64 * k);
      if (k == 0) mask &= ~uint64_t{1};
      if (mask != 0) {
        const int w = high + max_low_weight(mask);
        if (w > best) {
          best = w;
          if (best >= limit) return best;
        }
      }
    }
    if ((k + 1) % groups_per_poll == 0) poller.done(kPollInterval);
  }
  return best;
}

// dst ^= src[0] ^ ... ^ src[K-1] over len words. The sources are copied to
// locals and folded over at compile time, so the loop keeps them in
// registers instead of reloading them after every store.
template <int K, std::size_t... J>
VX_ATTR inline void xor_fold(uint64_t* dst, const uint64_t* const* src, std::size_t len,
                             std::index_sequence<J...>) noexcept {
  constexpr std::size_t step = sizeof(vq) / sizeof(uint64_t);
  const uint64_t* p[K] = {src[J]...};
  std::size_t k = 0;
  for (; k + step <= len; k += step) {
    vq v = load<vq>(dst + k);
    ((v ^= load<vq>(p[J] + k)), ...);
    store(dst + k, v);
  }
  for (; k < len; ++k) {
    uint64_t v = dst[k];
    ((v ^= p[J][k]), ...);
    dst[k] = v;
  }
}

// dst ^= the XOR of count rows (count 0 .. 8) of len words each.
VX_ATTR inline void xor_rows(uint64_t* dst, const uint64_t* const* src, int count, std::size_t len) noexcept {
  switch (count) {
    case 0: return;
    case 1: xor_fold<1>(dst, src, len, std::make_index_sequence<1>{}); return;
    case 2: xor_fold<2>(dst, src, len, std::make_index_sequence<2>{}); return;
    case 3: xor_fold<3>(dst, src, len, std::make_index_sequence<3>{}); return;
    case 4: xor_fold<4>(dst, src, len, std::make_index_sequence<4>{}); return;
    case 5: xor_fold<5>(dst, src, len, std::make_index_sequence<5>{}); return;
    case 6: xor_fold<6>(dst, src, len, std::make_index_sequence<6>{}); return;
    case 7: xor_fold<7>(dst, src, len, std::make_index_sequence<7>{}); return;
    default: xor_fold<8>(dst, src, len, std::make_index_sequence<8>{}); return;
  }
}

// Weights of 0..255 as 32-bit lanes, with index 0 (the u = 0 that the
// correlation-immunity order leaves out) weighing more than any n.
struct LowWeightLanes {
  alignas(32) int32_t w[256];
};
constexpr LowWeightLanes make_low_weight_lanes() {
  LowWeightLanes t{};
  for (int j = 0; j < 256; ++j) t.w[j] = j == 0 ? 64 : bit_count(static_cast<unsigned>(j));
  return t;
}
inline constexpr LowWeightLanes kLowWeightLanes = make_low_weight_lanes();

// The largest |w[j]| and m, over count entries (a multiple of one vector);
// every |w| <= 2^30.
VX_ATTR inline uint32_t max_magnitude(const int32_t* w, std::size_t count, uint32_t m) noexcept {
  vu best = vu{} + m;
  for (std::size_t j = 0; j < count; j += lanes) {
    const vi x = load<vi>(w + j);
    const vu a = (vu)(x < 0 ? -x : x);
    best = a > best ? a : best;
  }
  for (int k = 0; k < lanes; ++k) m = best[k] > m ? best[k] : m;
  return m;
}

// The least weight of an index first + j, j < count, other than 0, with
// w[j] != 0, or bound if that is less; first and count multiples of 256.
VX_ATTR inline int lightest_nonzero(const int32_t* w, std::size_t first, std::size_t count, int bound) noexcept {
  for (std::size_t c = 0; c < count && bound > 1; c += 256) {
    const int high = bit_count(static_cast<uint64_t>(first + c));
    // Index 0 weighs 64 in the table, so only the chunk at 0 needs it gone;
    // elsewhere its low bits are zero and its weight is high + 0.
    const vi none = vi{} + 64;
    vi light = none;
    for (std::size_t j = 0; j < 256; j += lanes) {
      const vi nonzero = load<vi>(w + c + j) != 0;
      const vi k = (nonzero & load<vi>(kLowWeightLanes.w + j)) | (~nonzero & none);
      light = k < light ? k : light;
    }
    int low = 64;
    for (int k = 0; k < lanes; ++k) low = light[k] < low ? light[k] : low;
    if (first + c != 0 && w[c] != 0) low = 0;
    if (low < 64 && high + low < bound) bound = high + low;
  }
  return bound;
}

}  // namespace VX_NS
}  // namespace vantrix
