// The word-wise transforms of the iterative immunity solver
// (immunity_iterative.h): an array of 64-bit words, each entry of the
// transform a word, so that one pass moves 64 vectors of GF(2)^(2^n) at
// once. Subset sums (up) add the entry below into the one above in each
// level; superset sums (down) go the other way. Compiled once per
// instruction set (see vector.h); every caller goes through the kernel table.

namespace vantrix {
namespace VX_NS {

constexpr int kWordsPerVector = static_cast<int>(sizeof(vq) / sizeof(uint64_t));
constexpr int kWordsPerVectorLog = kWordsPerVector == 4 ? 2 : 1;

// Levels below kWordsPerVectorLog, inside each vector: partners are swapped
// into place by a shuffle, masked to the lanes that take them, and added.
template <bool kUp>
VX_ATTR inline vq inner_word_levels(vq x, int lo, int hi) {
#if VX_AVX2
  if (lo <= 0 && hi > 0) {
    const vq mask = kUp ? vq{0, ~0ull, 0, ~0ull} : vq{~0ull, 0, ~0ull, 0};
    x ^= (kUp ? __builtin_shufflevector(x, x, 0, 0, 2, 2) : __builtin_shufflevector(x, x, 1, 1, 3, 3)) & mask;
  }
  if (lo <= 1 && hi > 1) {
    const vq mask = kUp ? vq{0, 0, ~0ull, ~0ull} : vq{~0ull, ~0ull, 0, 0};
    x ^= (kUp ? __builtin_shufflevector(x, x, 0, 1, 0, 1) : __builtin_shufflevector(x, x, 2, 3, 2, 3)) & mask;
  }
#else
  if (lo <= 0 && hi > 0) {
    const vq mask = kUp ? vq{0, ~0ull} : vq{~0ull, 0};
    x ^= (kUp ? __builtin_shufflevector(x, x, 0, 0) : __builtin_shufflevector(x, x, 1, 1)) & mask;
  }
#endif
  return x;
}

// The superset-sum butterfly, beside butterfly.h's XorOp for subset sums:
// the lower entry takes the upper one.
struct XorDownOp {
  template <class V>
  VX_ATTR static inline void bf(V& a, V& c) { a ^= c; }
};

// L levels across 2^L vectors in registers.
template <bool kUp, int L>
VX_ATTR inline void word_radix(vq* r) {
  if (kUp)
    radix<XorOp, L, vq>(r);
  else
    radix<XorDownOp, L, vq>(r);
}

// L levels of vectors at stride h (in vectors) over nv vectors, 2^L of them
// in registers at a time; with inner set, the levels inside each vector
// too, in the same pass.
template <bool kUp, int L>
VX_ATTR inline void word_cross(uint64_t* a, std::size_t nv, std::size_t h, int inner_hi) {
  constexpr int count = 1 << L;
  for (std::size_t g = 0; g < nv; g += h << L)
    for (std::size_t j = g; j < g + h; ++j) {
      vq r[count];
#pragma GCC unroll 16
      for (int k = 0; k < count; ++k) {
        r[k] = load<vq>(a + kWordsPerVector * (j + k * h));
        if (inner_hi > 0) r[k] = inner_word_levels<kUp>(r[k], 0, inner_hi);
      }
      word_radix<kUp, L>(r);
#pragma GCC unroll 16
      for (int k = 0; k < count; ++k) store(a + kWordsPerVector * (j + k * h), r[k]);
    }
}

// One level at stride h words, word by word: arrays too small for a vector.
template <bool kUp>
VX_ATTR inline void word_level_scalar(uint64_t* a, std::size_t words, std::size_t h) {
  for (std::size_t g = 0; g < words; g += 2 * h)
    for (std::size_t j = g; j < g + h; ++j) {
      if (kUp)
        a[j + h] ^= a[j];
      else
        a[j] ^= a[j + h];
    }
}

template <bool kUp>
VX_ATTR inline void word_levels_dir(uint64_t* a, std::size_t words, int lo, int hi) {
  if (lo >= hi) return;
  if (words < static_cast<std::size_t>(kWordsPerVector) << 1) {
    for (int k = lo; k < hi; ++k) word_level_scalar<kUp>(a, words, std::size_t{1} << k);
    return;
  }
  const std::size_t nv = words / kWordsPerVector;
  int k = lo;
  int inner_hi = 0;
  if (k < kWordsPerVectorLog) {
    inner_hi = hi < kWordsPerVectorLog ? hi : kWordsPerVectorLog;
    if (k > 0) {
      // A level inside the vectors that does not start at 0: rare, alone.
      for (std::size_t j = 0; j < nv; ++j)
        store(a + kWordsPerVector * j, inner_word_levels<kUp>(load<vq>(a + kWordsPerVector * j), k, inner_hi));
      inner_hi = 0;
    }
    k = kWordsPerVectorLog;
  }
  // Vector levels k .. hi - 1 in passes of three levels (eight vectors in
  // registers; sixteen would not leave the compiler room), fewer for the
  // remainder, the levels inside the vectors folded into the first.
  while (k < hi || inner_hi > 0) {
    const int left = hi - k;
    const std::size_t h = std::size_t{1} << (k - kWordsPerVectorLog);
    const int step = left >= 3 ? 3 : left > 0 ? left : 0;
    if (step == 3)
      word_cross<kUp, 3>(a, nv, h, inner_hi);
    else if (step == 2)
      word_cross<kUp, 2>(a, nv, h, inner_hi);
    else if (step == 1)
      word_cross<kUp, 1>(a, nv, h, inner_hi);
    else
      word_cross<kUp, 0>(a, nv, h, inner_hi);
    inner_hi = 0;
    k += step;
  }
}

// Levels lo .. hi - 1 of the transform of the words a[0 .. words), words a
// multiple of 2^hi: up the subset sums, otherwise the superset sums.
VX_ATTR inline void word_levels(uint64_t* a, std::size_t words, int lo, int hi, bool up) {
  if (up)
    word_levels_dir<true>(a, words, lo, hi);
  else
    word_levels_dir<false>(a, words, lo, hi);
}

// The levels of a column of rows: 2^levels rows of width words (a multiple
// of the vector's words), row r at a + r * stride, the transform running
// over the row index. With keep set, the transform runs, then each row r
// keeps word j only where keep[(t + 1) * 2^8 + j] is all ones for
// t = threshold - |r| clamped to -1 .. 8, then the same transform runs
// again. The passes move the rows between the array and buf (2^levels *
// width words), so that the array is read once and written once.
template <bool kUp, int L>
VX_ATTR inline void column_cross(const uint64_t* src, std::size_t src_stride, uint64_t* dst, std::size_t dst_stride,
                                 std::size_t rows, std::size_t width, int k, const uint64_t* keep, int threshold) {
  constexpr int count = 1 << L;
  const std::size_t h = std::size_t{1} << k;
  for (std::size_t g = 0; g < rows; g += h << L)
    for (std::size_t base = g; base < g + h; ++base) {
      const uint64_t* in = src + base * src_stride;
      uint64_t* out = dst + base * dst_stride;
      const uint64_t* row_keep[count];
      if (keep != nullptr)
        for (int m = 0; m < count; ++m) {
          int t = threshold - bit_count(base + m * h);
          t = t < -1 ? -1 : t > 8 ? 8 : t;
          row_keep[m] = keep + (static_cast<std::size_t>(t + 1) << 8);
        }
      for (std::size_t j = 0; j < width; j += kWordsPerVector) {
        vq r[count];
#pragma GCC unroll 8
        for (int m = 0; m < count; ++m) r[m] = load<vq>(in + m * h * src_stride + j);
        word_radix<kUp, L>(r);
        if (keep != nullptr) {
#pragma GCC unroll 8
          for (int m = 0; m < count; ++m) r[m] &= load<vq>(row_keep[m] + j);
          word_radix<kUp, L>(r);
        }
#pragma GCC unroll 8
        for (int m = 0; m < count; ++m) store(out + m * h * dst_stride + j, r[m]);
      }
    }
}

template <bool kUp>
VX_ATTR inline void column_pass_dir(const uint64_t* src, std::size_t src_stride, uint64_t* dst, std::size_t dst_stride,
                                    std::size_t rows, std::size_t width, int k, int step, const uint64_t* keep,
                                    int threshold) {
  if (step == 3)
    column_cross<kUp, 3>(src, src_stride, dst, dst_stride, rows, width, k, keep, threshold);
  else if (step == 2)
    column_cross<kUp, 2>(src, src_stride, dst, dst_stride, rows, width, k, keep, threshold);
  else
    column_cross<kUp, 1>(src, src_stride, dst, dst_stride, rows, width, k, keep, threshold);
}

VX_ATTR inline void word_columns(uint64_t* a, std::size_t stride, std::size_t width, int levels, uint64_t* buf,
                                 bool up, const uint64_t* keep, int threshold) {
  if (levels <= 0) return;
  const std::size_t rows = std::size_t{1} << levels;
  // The levels in passes of three, the remainder first; with keep, the
  // last pass of the first transform, the clearing and the first of the
  // second are one pass.
  int starts[8], steps[8], parts = 0;
  for (int k = 0; k < levels;) {
    const int step = k == 0 && levels % 3 != 0 ? levels % 3 : 3;
    starts[parts] = k;
    steps[parts++] = step;
    k += step;
  }
  int order[16], total = 0;
  for (int p = 0; p < parts; ++p) order[total++] = p;
  if (keep != nullptr)
    for (int p = parts - 2; p >= 0; --p) order[total++] = p;
  for (int q = 0; q < total; ++q) {
    const int p = order[q];
    const bool first = q == 0, last = q == total - 1;
    const uint64_t* src = first ? a : buf;
    const std::size_t src_stride = first ? stride : width;
    uint64_t* dst = last ? a : buf;
    const std::size_t dst_stride = last ? stride : width;
    const bool clearing = keep != nullptr && q == parts - 1;
    if (up)
      column_pass_dir<true>(src, src_stride, dst, dst_stride, rows, width, starts[p], steps[p],
                            clearing ? keep : nullptr, threshold);
    else
      column_pass_dir<false>(src, src_stride, dst, dst_stride, rows, width, starts[p], steps[p],
                             clearing ? keep : nullptr, threshold);
  }
}

// a[j] keeps its word where bit j of bits (bit j % 64 of word j / 64) is
// set and becomes 0 elsewhere; words a multiple of 64.
VX_ATTR inline void and_bits(uint64_t* a, const uint64_t* bits, std::size_t words) {
  // The lanes of one vector for each pattern of its bits.
  constexpr int patterns = 1 << kWordsPerVector;
  vq expand[patterns];
  for (int p = 0; p < patterns; ++p)
    for (int k = 0; k < kWordsPerVector; ++k) expand[p][k] = ((p >> k) & 1) ? ~uint64_t{0} : 0;
  for (std::size_t g = 0; g < words; g += 64) {
    const uint64_t m = bits[g >> 6];
    if (m == ~uint64_t{0}) continue;
    if (m == 0) {
      std::memset(a + g, 0, 64 * sizeof(uint64_t));
      continue;
    }
#pragma GCC unroll 16
    for (int j = 0; j < 64; j += kWordsPerVector)
      store(a + g + j, load<vq>(a + g + j) & expand[(m >> j) & (patterns - 1)]);
  }
}

}  // namespace VX_NS
}  // namespace vantrix
