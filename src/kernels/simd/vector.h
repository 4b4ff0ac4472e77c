// What every kernel of one instruction set builds on: the vector types,
// unaligned loads and stores, and stores that bypass the caches.
//
// No include guard on purpose, like every file in this directory: simd.h
// includes them twice, each time with VX_NS (namespace), VX_ATTR (function
// attribute) and VX_AVX2 (0 or 1) set, so every function exists as
// portable::f and avx2::f. The portable set is written with the compiler's
// generic vector types, which lower to whatever the baseline target offers
// (SSE2 on x86-64) or to scalar code; no compiler flag is needed for either.

namespace vantrix {
namespace VX_NS {

#if VX_AVX2
constexpr int lanes = 8;
#else
constexpr int lanes = 4;
#endif
typedef uint32_t vu __attribute__((vector_size(4 * lanes)));
typedef int32_t vi __attribute__((vector_size(4 * lanes)));
typedef uint64_t vq __attribute__((vector_size(4 * lanes)));

// Tables from 2^22 entries (16 MiB) on are written back past the caches:
// they would leave the caches before being read again anyway, and a store
// that bypasses them skips reading each line before overwriting it.
constexpr int kStreamLog = 22;

template <class V, class T>
VX_ATTR inline V load(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V, class T>
VX_ATTR inline void store(T* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// A store that bypasses the caches where the set has one; p must then be
// aligned to a whole vector. A plain store in the portable set.
template <class V, class T>
VX_ATTR inline void stream_store(T* p, V v) {
#if VX_AVX2
  static_assert(sizeof(V) == 32, "one AVX2 register");
  __m256i x;
  std::memcpy(&x, &v, sizeof x);
  _mm256_stream_si256(reinterpret_cast<__m256i*>(p), x);
#else
  store(p, v);
#endif
}

// stream_store() when stream is set (p aligned), store() otherwise.
template <class V, class T>
VX_ATTR inline void put(T* p, V v, bool stream) {
  if (stream) stream_store(p, v);
  else store(p, v);
}

// Orders the streamed stores before anything that follows.
VX_ATTR inline void store_fence() {
#if VX_AVX2
  _mm_sfence();
#endif
}

// Bit k set where lane k of v has its top bit set.
VX_ATTR inline uint32_t sign_mask(vi v) {
#if VX_AVX2
  __m256i x;
  std::memcpy(&x, &v, sizeof x);
  return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(x)));
#elif defined(__SSE2__)
  __m128i x;
  std::memcpy(&x, &v, sizeof x);
  return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(x)));
#else
  uint32_t m = 0;
  for (int k = 0; k < lanes; ++k) m |= (static_cast<uint32_t>(v[k]) >> 31) << k;
  return m;
#endif
}

template <class V>
VX_ATTR inline bool any_lane(V v) {
  for (int k = 0; k < static_cast<int>(sizeof(V) / sizeof(v[0])); ++k)
    if (v[k] != 0) return true;
  return false;
}

}  // namespace VX_NS
}  // namespace vantrix
