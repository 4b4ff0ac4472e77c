// The butterflies: one pair of entries (a below, c above in a level's bit)
// per operation, and the loops that run whole levels of them over vectors in
// registers or over a region of memory. Compiled once per instruction set
// (see vector.h).

namespace vantrix {
namespace VX_NS {

// Sub-blocks of 16 KiB run their low levels inside L1.
constexpr int kL1Bytes = 16384;

// Walsh: sum and difference (unsigned lanes: magnitudes stay within 2^30,
// and unsigned arithmetic has no undefined overflow anyway).
struct WalshOp {
  template <class V>
  VX_ATTR static inline V lo(V a, V c) { return a + c; }
  template <class V>
  VX_ATTR static inline V hi(V a, V c) { return a - c; }
  template <class V>
  VX_ATTR static inline void bf(V& a, V& c) {
    const V s = a + c;
    c = a - c;
    a = s;
  }
};

// Whole-value comparison: the upper entry becomes 1 when it differs from the
// lower one, else 0; the lower entry stays as it is.
struct CompareOp {
  template <class V>
  VX_ATTR static inline V lo(V a, V) { return a; }
  template <class V>
  VX_ATTR static inline V hi(V a, V c) { return (V)(a == c) + 1; }
  template <class V>
  VX_ATTR static inline void bf(V& a, V& c) { c = (V)(a == c) + 1; }
};

struct XorOp {
  template <class V>
  VX_ATTR static inline void bf(V& a, V& c) { c ^= a; }
};

// Butterflies between 2^L vectors in registers, all L levels; every loop
// over registers below goes through here.
template <class Op, int L, class V>
VX_ATTR inline void radix(V* r) {
  constexpr int count = 1 << L;
#pragma GCC unroll 16
  for (int s = 1; s < count; s <<= 1)
#pragma GCC unroll 16
    for (int k = 0; k < count; ++k)
      if ((k & s) == 0) Op::bf(r[k], r[k + s]);
}

// Levels whose partners share one vector: swap partners by shuffle, apply
// both sides, keep each lane's own side by blend.
template <class Op>
VX_ATTR inline vu intra(vu v) {
#if VX_AVX2
  vu s = __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
  v = __builtin_shufflevector(Op::lo(v, s), Op::hi(s, v), 0, 9, 2, 11, 4, 13, 6, 15);
  s = __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5);
  v = __builtin_shufflevector(Op::lo(v, s), Op::hi(s, v), 0, 1, 10, 11, 4, 5, 14, 15);
  s = __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
  v = __builtin_shufflevector(Op::lo(v, s), Op::hi(s, v), 0, 1, 2, 3, 12, 13, 14, 15);
#else
  vu s = __builtin_shufflevector(v, v, 1, 0, 3, 2);
  v = __builtin_shufflevector(Op::lo(v, s), Op::hi(s, v), 0, 5, 2, 7);
  s = __builtin_shufflevector(v, v, 2, 3, 0, 1);
  v = __builtin_shufflevector(Op::lo(v, s), Op::hi(s, v), 0, 1, 6, 7);
#endif
  return v;
}

// Levels from..from+L-1 of a region of size entries, 2^L vectors at a time,
// read from src and stored to dst (the same region, or one of its size);
// with cols < h only the first cols columns of each group.
template <class Op, class V, class T, int L>
VX_ATTR void cross_to(const T* src, T* dst, std::size_t size, std::size_t h, std::size_t cols) {
  constexpr std::size_t step = sizeof(V) / sizeof(T);
  constexpr int count = 1 << L;
  for (std::size_t g = 0; g < size; g += h << L)
    for (std::size_t o = g; o < g + cols; o += step) {
      V r[count];
#pragma GCC unroll 8
      for (int k = 0; k < count; ++k) r[k] = load<V>(src + o + k * h);
      radix<Op, L>(r);
#pragma GCC unroll 8
      for (int k = 0; k < count; ++k) store(dst + o + k * h, r[k]);
    }
}

template <class Op, class V, class T, int L>
VX_ATTR void cross(T* p, std::size_t size, std::size_t h) {
  cross_to<Op, V, T, L>(p, p, size, h, h);
}

// Levels from..to-1 over a region of size entries; 2^from is at least one
// vector. Groups of up to three levels, balanced so no pass is wasted.
template <class Op, class V, class T>
VX_ATTR void levels(T* p, std::size_t size, int from, int to) {
  while (from < to) {
    const int left = to - from;
    const int passes = (left + 2) / 3;
    const int k = (left + passes - 1) / passes;
    const std::size_t h = std::size_t{1} << from;
    if (k == 3) cross<Op, V, T, 3>(p, size, h);
    else if (k == 2) cross<Op, V, T, 2>(p, size, h);
    else cross<Op, V, T, 1>(p, size, h);
    from += k;
  }
}

}  // namespace VX_NS
}  // namespace vantrix
