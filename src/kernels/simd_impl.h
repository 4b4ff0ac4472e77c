// The bodies of the fast kernels, written once for both instruction sets.
// No include guard on purpose: simd.h includes this file twice, each time with
// VX_NS (namespace), VX_ATTR (function attribute) and VX_AVX2 (0 or 1) set,
// so every function below exists as portable::f and avx2::f.
//
// Shape of every transform here: a first pass reads the input once and runs
// all levels whose butterflies stay inside a cache-sized block; the remaining
// high levels run in as few passes as possible, each gathering a strided set
// of rows into a small contiguous scratch (power-of-two strides would
// otherwise map every row onto the same cache sets), finishing its levels
// there and writing the rows back. The order of the butterflies changes but
// each one still sees exactly the operands of the level-by-level order, so
// results are identical, also for the non-linear whole-value comparison.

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

// Tables up to 2^17 entries (512 KiB) stay in L2 and run in place; larger
// ones in first-pass blocks of 2^16 entries. A high pass takes at most 2^10
// rows, so each row of its 512 KiB scratch spans eight or more cache lines:
// with fewer, the rows (all 2^16 entries apart) crowd into a few cache sets
// and every access misses.
constexpr int kWholeLog = 17;
constexpr int kBlockLog = 16;
constexpr int kMaxHigh = 10;
constexpr std::size_t kScratchInts = std::size_t{1} << 17;
// Packed words: first-pass blocks of 2^15 words (256 KiB, 2^21 entries).
constexpr int kWordBlockLog = 15;
constexpr int kMaxHighWords = 9;
constexpr std::size_t kScratchWords = std::size_t{1} << 15;
// Tables from 2^22 entries (16 MiB) on are written back past the caches:
// they would leave the caches before being read again anyway, and a store
// that bypasses them skips reading each line before overwriting it.
constexpr int kStreamLog = 22;
// Sub-blocks of 16 KiB run their low levels inside L1.
constexpr int kL1Bytes = 16384;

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

VX_ATTR inline void store_fence() {
#if VX_AVX2
  _mm_sfence();
#endif
}

// Butterflies on a pair (a below, c above in the level's bit). Walsh:
// sum and difference (unsigned lanes: magnitudes stay within 2^30, and
// unsigned arithmetic has no undefined overflow anyway).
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

// Starting values: Walsh signs (1 for a zero entry, -1 for any other) or the
// entries as they are.
struct SignPrep {
  VX_ATTR static inline vu apply(vi x) {
    const vi zero = x == 0;
    return (vu)~(zero + zero);
  }
};
struct CopyPrep {
  VX_ATTR static inline vu apply(vi x) { return (vu)x; }
};

// Levels 0..5 of 64 entries, read from the input, all in registers.
template <class Op, class Prep>
VX_ATTR inline void leaf64(const int32_t* in, uint32_t* out) {
  constexpr int count = 64 / lanes;
  vu r[count];
#pragma GCC unroll 16
  for (int k = 0; k < count; ++k) r[k] = intra<Op>(Prep::apply(load<vi>(in + k * lanes)));
#pragma GCC unroll 4
  for (int s = 1; s < count; s <<= 1)
#pragma GCC unroll 16
    for (int k = 0; k < count; ++k)
      if ((k & s) == 0) Op::bf(r[k], r[k + s]);
#pragma GCC unroll 16
  for (int k = 0; k < count; ++k) store(out + k * lanes, r[k]);
}

#if VX_AVX2
// Walsh levels 0..5 of 64 entries: signs and levels 0..2 by lookup.
VX_ATTR inline void leaf64_signs(const int32_t* in, uint32_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  vu r[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const __m256i z = _mm256_cmpeq_epi32(load<__m256i>(in + 8 * k), zero);
    const int m = _mm256_movemask_ps(_mm256_castsi256_ps(z));
    r[k] = load<vu>(kSignSpectra.row[m]);
  }
#pragma GCC unroll 3
  for (int s = 1; s < 8; s <<= 1)
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k)
      if ((k & s) == 0) WalshOp::bf(r[k], r[k + s]);
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) store(out + 8 * k, r[k]);
}
#endif

template <class Op, class Prep>
VX_ATTR inline void leaf(const int32_t* in, uint32_t* out) {
#if VX_AVX2
  if (std::is_same<Prep, SignPrep>::value) return leaf64_signs(in, out);
#endif
  leaf64<Op, Prep>(in, out);
}

// Levels from..from+L-1 of a region of size entries, 2^L vectors at a time.
template <class Op, class V, class T, int L>
VX_ATTR void cross(T* p, std::size_t size, std::size_t h) {
  constexpr std::size_t step = sizeof(V) / sizeof(T);
  constexpr int count = 1 << L;
  for (std::size_t g = 0; g < size; g += h << L)
    for (std::size_t o = g; o < g + h; o += step) {
      V r[count];
#pragma GCC unroll 8
      for (int k = 0; k < count; ++k) r[k] = load<V>(p + o + k * h);
#pragma GCC unroll 3
      for (int s = 1; s < count; s <<= 1)
#pragma GCC unroll 8
        for (int k = 0; k < count; ++k)
          if ((k & s) == 0) Op::bf(r[k], r[k + s]);
#pragma GCC unroll 8
      for (int k = 0; k < count; ++k) store(p + o + k * h, r[k]);
    }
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

// As levels() over a region of 2^to entries, with the levels below the L1
// sub-block size finished one sub-block at a time.
template <class Op, class V, class T>
VX_ATTR void levels_blocked(T* p, int from, int to) {
  constexpr int l1 = sizeof(T) == 4 ? 12 : 11;
  static_assert((std::size_t{1} << l1) * sizeof(T) == kL1Bytes, "L1 sub-block");
  if (from < l1 && to > l1) {
    for (std::size_t s = 0; s < (std::size_t{1} << to); s += std::size_t{1} << l1)
      levels<Op, V, T>(p + s, std::size_t{1} << l1, from, l1);
    from = l1;
  }
  levels<Op, V, T>(p, std::size_t{1} << to, from, to);
}

// Butterflies between 2^L vectors in registers, all L levels.
template <class Op, int L, class V>
VX_ATTR inline void radix(V* r) {
  constexpr int count = 1 << L;
#pragma GCC unroll 3
  for (int s = 1; s < count; s <<= 1)
#pragma GCC unroll 8
    for (int k = 0; k < count; ++k)
      if ((k & s) == 0) Op::bf(r[k], r[k + s]);
}

// Copies count elements (a multiple of one vector); with stream set and dst
// aligned the stores bypass the caches, which for a table far larger than
// them saves reading each line before it is overwritten.
template <class V, class T>
VX_ATTR inline void put_row(T* dst, const T* src, std::size_t count, bool stream) {
  constexpr std::size_t step = sizeof(V) / sizeof(T);
#if VX_AVX2
  if (stream && (reinterpret_cast<std::uintptr_t>(dst) & 31) == 0) {
    for (std::size_t i = 0; i < count; i += step)
      _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i), load<__m256i>(src + i));
    return;
  }
#else
  (void)stream;
#endif
  for (std::size_t i = 0; i < count; i += step) store(dst + i, load<V>(src + i));
}

// Where a high pass puts its finished vectors: back into the table, either
// vector by vector as the last levels finish (tables that stay cached) or
// row by row from the scratch, streamed (larger ones).
template <class V, class T>
struct WriteBack {
  T* table;
  bool stream;
  VX_ATTR void put(std::size_t index, V v) { store(table + index, v); }
  VX_ATTR void put_rows(std::size_t first, std::size_t stride, std::size_t rows, std::size_t cols,
                        const T* scratch) {
    for (std::size_t r = 0; r < rows; ++r)
      put_row<V>(table + first + r * stride, scratch + r * cols, cols, stream);
  }
};

// Copies rows of cols entries, 2^from apart in the table, into the scratch,
// running on the way the L levels between neighbouring rows (those of the
// lowest L row bits). Rows of the next group are prefetched one column line
// at a time, so that few lines of one cache set are in flight at once.
template <class Op, int L, class V, class T>
VX_ATTR void gather_rows(const T* col, std::size_t stride, std::size_t rows, std::size_t cols,
                         T* scratch) {
  constexpr std::size_t step = sizeof(V) / sizeof(T), line = 64 / sizeof(T);
  constexpr int count = 1 << L;
  for (std::size_t g = 0; g < rows; g += count) {
    const bool more = g + count < rows;
    for (std::size_t o = 0; o < cols; o += step) {
      if (more && o % line == 0)
        for (int k = 0; k < count; ++k) __builtin_prefetch(col + (g + count + k) * stride + o, 0, 2);
      V r[count];
#pragma GCC unroll 8
      for (int k = 0; k < count; ++k) r[k] = load<V>(col + (g + k) * stride + o);
      radix<Op, L>(r);
#pragma GCC unroll 8
      for (int k = 0; k < count; ++k) store(scratch + (g + k) * cols + o, r[k]);
    }
  }
}

// The last L levels (the highest L row bits) from the scratch to the sink.
template <class Op, int L, class V, class T, class Sink>
VX_ATTR void scatter_rows(const T* scratch, std::size_t rows, std::size_t cols, Sink& sink,
                          std::size_t first, std::size_t stride) {
  constexpr std::size_t step = sizeof(V) / sizeof(T);
  constexpr int count = 1 << L;
  const std::size_t span = rows >> L;
  for (std::size_t r = 0; r < span; ++r)
    for (std::size_t o = 0; o < cols; o += step) {
      V v[count];
#pragma GCC unroll 8
      for (int k = 0; k < count; ++k) v[k] = load<V>(scratch + (r + k * span) * cols + o);
      radix<Op, L>(v);
#pragma GCC unroll 8
      for (int k = 0; k < count; ++k) sink.put(first + (r + k * span) * stride + o, v[k]);
    }
}

template <class Op, class V, class T>
VX_ATTR void gather_levels(int L, const T* col, std::size_t stride, std::size_t rows,
                           std::size_t cols, T* scratch) {
  if (L == 3) gather_rows<Op, 3, V>(col, stride, rows, cols, scratch);
  else if (L == 2) gather_rows<Op, 2, V>(col, stride, rows, cols, scratch);
  else gather_rows<Op, 1, V>(col, stride, rows, cols, scratch);
}

template <class Op, class V, class T, class Sink>
VX_ATTR void scatter_levels(int L, const T* scratch, std::size_t rows, std::size_t cols,
                            Sink& sink, std::size_t first, std::size_t stride) {
  if (L == 3) scatter_rows<Op, 3, V>(scratch, rows, cols, sink, first, stride);
  else if (L == 2) scatter_rows<Op, 2, V>(scratch, rows, cols, sink, first, stride);
  else if (L == 1) scatter_rows<Op, 1, V>(scratch, rows, cols, sink, first, stride);
  else scatter_rows<Op, 0, V>(scratch, rows, cols, sink, first, stride);
}

// Levels from..from+K-1 of a table of 2^log_size entries: rows 2^from apart,
// up to max_cols columns of them at a time through the scratch. The lowest
// levels run while gathering, the highest while handing rows to the sink,
// the ones between (if any) inside the scratch.
template <class Op, class V, class T, class Sink>
VX_ATTR void high_pass(T* p, int log_size, int from, int K, std::size_t max_cols, T* scratch,
                       Sink& sink, bool by_rows, StopPoller& poller) {
  const std::size_t stride = std::size_t{1} << from, rows = std::size_t{1} << K;
  const std::size_t size = std::size_t{1} << log_size;
  const std::size_t cols = stride < max_cols ? stride : max_cols;
  const int cols_log = __builtin_ctzll(cols);
  const int first_levels = K < 3 ? K : 3;
  const int last_levels = by_rows ? 0 : (K - first_levels < 3 ? K - first_levels : 3);
  const int middle = K - first_levels - last_levels;
  for (std::size_t base = 0; base < size; base += stride << K)
    for (std::size_t t = 0; t < stride; t += cols) {
      gather_levels<Op, V>(first_levels, p + base + t, stride, rows, cols, scratch);
      if (middle > 0)
        levels_blocked<Op, V, T>(scratch, cols_log + first_levels, cols_log + first_levels + middle);
      if (by_rows) sink.put_rows(base + t, stride, rows, cols, scratch);
      else scatter_levels<Op, V>(last_levels, scratch, rows, cols, sink, base + t, stride);
      poller.done(rows * cols);
    }
}

// The high levels from..log_size-1, in as few passes of at most max_high
// levels as possible; the last pass hands its vectors to last_sink. Tables
// from 2^kStreamLog entries on go back row by row, streamed.
template <class Op, class V, class T, class Sink>
VX_ATTR void high_levels(T* p, int log_size, int from, int max_high, std::size_t scratch_size,
                         Sink& last_sink, StopPoller& poller) {
  int left = log_size - from;
  if (left <= 0) return;
  const bool large = log_size + static_cast<int>(__builtin_ctzll(sizeof(T) / 4)) >= kStreamLog;
  std::vector<T> scratch(scratch_size);
  int passes = (left + max_high - 1) / max_high;
  while (passes > 0) {
    const int K = (left + passes - 1) / passes;
    const std::size_t max_cols = scratch_size >> K;
    if (passes == 1) {
      high_pass<Op, V, T>(p, log_size, from, K, max_cols, scratch.data(), last_sink, large, poller);
    } else {
      WriteBack<V, T> back{p, large};
      high_pass<Op, V, T>(p, log_size, from, K, max_cols, scratch.data(), back, large, poller);
    }
    from += K;
    left -= K;
    --passes;
  }
  store_fence();
}

// A whole table of 32-bit values, n >= 6: Walsh or whole-value Moebius.
template <class Op, class Prep>
VX_ATTR void int_transform(const int32_t* in, int n, int32_t* result, const StopCheck& stop) {
  uint32_t* out = reinterpret_cast<uint32_t*>(result);
  StopPoller poller(stop);
  const int b = n <= kWholeLog ? n : kBlockLog;
  const int l1 = b < 12 ? b : 12;
  const std::size_t size = std::size_t{1} << n, block = std::size_t{1} << b;
  const std::size_t sub = std::size_t{1} << l1;
  for (std::size_t blk = 0; blk < size; blk += block) {
    for (std::size_t s = blk; s < blk + block; s += sub) {
      // The input two sub-blocks ahead, and the result lines it will go to,
      // are requested now, so that memory works while the levels below run
      // in cache.
      const bool ahead = s + 2 * sub < size;
      for (std::size_t x = s; x < s + sub; x += 64) {
        if (ahead)
          for (std::size_t l = 0; l < 64; l += 16) {
            __builtin_prefetch(in + x + 2 * sub + l, 0, 3);
            __builtin_prefetch(out + x + 2 * sub + l, 1, 3);
          }
        leaf<Op, Prep>(in + x, out + x);
      }
      levels<Op, vu, uint32_t>(out + s, sub, 6, l1);
    }
    levels<Op, vu, uint32_t>(out + blk, block, l1, b);
    poller.done(block);
  }
  WriteBack<vu, uint32_t> last{out, n >= kStreamLog};
  high_levels<Op, vu, uint32_t>(out, n, b, kMaxHigh, kScratchInts, last, poller);
}

// ---- bit-packed tables: entry x is bit x % 64 of word x / 64 ----

// 64 entries known to be 0 or 1 (checked through acc) into one word.
#if VX_AVX2
struct ZeroOneAcc {
  __m256i bits = _mm256_setzero_si256();
  VX_ATTR bool ok() const {
    return _mm256_testz_si256(bits, _mm256_set1_epi32(~1)) != 0;
  }
};
VX_ATTR inline uint64_t pack64_01(const int32_t* e, ZeroOneAcc& acc) {
  uint64_t w = 0;
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const __m256i v = load<__m256i>(e + 8 * k);
    acc.bits = _mm256_or_si256(acc.bits, v);
    const uint32_t m = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(v, 31))));
    w |= uint64_t{m} << (8 * k);
  }
  return w;
}
VX_ATTR inline uint64_t pack64_nonzero(const int32_t* e) {
  uint64_t w = 0;
  const __m256i zero = _mm256_setzero_si256();
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const __m256i v = load<__m256i>(e + 8 * k);
    const uint32_t m = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, zero))));
    w |= uint64_t{~m & 0xFFu} << (8 * k);
  }
  return w;
}
VX_ATTR inline void unpack64(uint64_t w, int32_t* out, bool stream) {
  const __m256i shifts = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i one = _mm256_set1_epi32(1);
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const __m256i b = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(w >> (8 * k))));
    const __m256i v = _mm256_and_si256(_mm256_srlv_epi32(b, shifts), one);
    if (stream) _mm256_stream_si256(reinterpret_cast<__m256i*>(out + 8 * k), v);
    else store(out + 8 * k, v);
  }
}
#else
struct ZeroOneAcc {
  uint32_t bits = 0;
  bool ok() const { return (bits & ~1u) == 0; }
};
inline uint64_t pack64_01(const int32_t* e, ZeroOneAcc& acc) {
  uint64_t w = 0;
  uint32_t any = 0;
  for (int b = 0; b < 64; ++b) {
    const uint32_t v = static_cast<uint32_t>(e[b]);
    any |= v;
    w |= uint64_t{v & 1u} << b;
  }
  acc.bits |= any;
  return w;
}
inline uint64_t pack64_nonzero(const int32_t* e) {
  uint64_t w = 0;
  for (int b = 0; b < 64; ++b) w |= uint64_t{e[b] != 0} << b;
  return w;
}
inline void unpack64(uint64_t w, int32_t* out, bool) {
  for (int b = 0; b < 64; ++b) out[b] = static_cast<int32_t>((w >> b) & 1u);
}
#endif

// Unpacks count words; streaming needs out 32-byte aligned, which every
// call here keeps when the result itself is.
VX_ATTR inline void unpack_words(const uint64_t* words, std::size_t count, int32_t* out, bool stream) {
  for (std::size_t i = 0; i < count; ++i) unpack64(words[i], out + 64 * i, stream);
}

// Levels 0..5 inside each of four words, then word levels 0 and 1.
VX_ATTR inline void low_levels4(uint64_t* w) {
  static constexpr uint64_t low_half[6] = {
      0x5555555555555555ull, 0x3333333333333333ull, 0x0F0F0F0F0F0F0F0Full,
      0x00FF00FF00FF00FFull, 0x0000FFFF0000FFFFull, 0x00000000FFFFFFFFull};
  uint64_t a = w[0], b = w[1], c = w[2], d = w[3];
#pragma GCC unroll 6
  for (int k = 0; k < 6; ++k) {
    const unsigned shift = 1u << k;
    a ^= (a & low_half[k]) << shift;
    b ^= (b & low_half[k]) << shift;
    c ^= (c & low_half[k]) << shift;
    d ^= (d & low_half[k]) << shift;
  }
  b ^= a;
  d ^= c;
  c ^= a;
  d ^= b;
  w[0] = a;
  w[1] = b;
  w[2] = c;
  w[3] = d;
}

// Where the first pass takes its words from.
struct ZeroOneSource {
  const int32_t* in;
  ZeroOneAcc acc;
  VX_ATTR void fill4(std::size_t g, uint64_t* dst) {
    for (int i = 0; i < 4; ++i) dst[i] = pack64_01(in + 64 * (g + i), acc);
  }
  VX_ATTR bool ok() const { return acc.ok(); }
};
struct NonzeroSource {
  const int32_t* in;
  VX_ATTR void fill4(std::size_t g, uint64_t* dst) {
    for (int i = 0; i < 4; ++i) dst[i] = pack64_nonzero(in + 64 * (g + i));
  }
  VX_ATTR bool ok() const { return true; }
};
struct AndSource {
  const uint64_t* a;
  const uint64_t* b;
  VX_ATTR void fill4(std::size_t g, uint64_t* dst) {
    for (int i = 0; i < 4; ++i) dst[i] = a[g + i] & b[g + i];
  }
  VX_ATTR bool ok() const { return true; }
};

struct UnpackSink {
  int32_t* out;
  bool stream;
  VX_ATTR void put(std::size_t index, vq v) {
    uint64_t w[sizeof(vq) / 8];
    store(w, v);
    unpack_words(w, sizeof(vq) / 8, out + 64 * index, stream);
  }
  VX_ATTR void put_rows(std::size_t first, std::size_t stride, std::size_t rows, std::size_t cols,
                        const uint64_t* scratch) {
    for (std::size_t r = 0; r < rows; ++r)
      unpack_words(scratch + r * cols, cols, out + 64 * (first + r * stride), stream);
  }
};

// Binary Moebius transform of a table of n >= 8 entries into words (2^(n-6)
// of them), taking its words from source. With out set, the last pass
// unpacks the transformed words there instead of storing them. Returns false,
// as soon as it knows, when the source rejects its input.
template <class Source>
VX_ATTR bool packed_transform(Source& source, int n, uint64_t* words, int32_t* out,
                              StopPoller& poller) {
  const int wn = n - 6;
  const int b = wn < kWordBlockLog ? wn : kWordBlockLog;
  const int l1 = b < 11 ? b : 11;
  const std::size_t count = std::size_t{1} << wn, block = std::size_t{1} << b;
  const std::size_t sub = std::size_t{1} << l1;
  const bool stream = out != nullptr && n >= kStreamLog &&
                      (reinterpret_cast<std::uintptr_t>(out) & 31) == 0;
  for (std::size_t blk = 0; blk < count; blk += block) {
    for (std::size_t s = blk; s < blk + block; s += sub) {
      for (std::size_t g = s; g < s + sub; g += 4) {
        source.fill4(g, words + g);
        low_levels4(words + g);
      }
      if (!source.ok()) return false;
      levels<XorOp, vq, uint64_t>(words + s, sub, 2, l1);
    }
    levels<XorOp, vq, uint64_t>(words + blk, block, l1, b);
    if (out != nullptr && b == wn) unpack_words(words + blk, block, out + 64 * blk, stream);
    poller.done(block * 64);
  }
  if (out != nullptr) {
    UnpackSink last{out, stream};
    high_levels<XorOp, vq, uint64_t>(words, wn, b, kMaxHighWords, kScratchWords, last, poller);
  } else {
    WriteBack<vq, uint64_t> last{words, n >= kStreamLog};
    high_levels<XorOp, vq, uint64_t>(words, wn, b, kMaxHighWords, kScratchWords, last, poller);
  }
  store_fence();
  return true;
}

// ---- entry points of this instruction set ----

VX_ATTR inline void walsh(const int32_t* table, int n, int32_t* spectrum, const StopCheck& stop) {
  int_transform<WalshOp, SignPrep>(table, n, spectrum, stop);
}

VX_ATTR inline void mobius_values(const int32_t* input, int n, int32_t* result, const StopCheck& stop) {
  int_transform<CompareOp, CopyPrep>(input, n, result, stop);
}

// n >= 8; words holds 2^(n-6). False (result unspecified) when an entry is
// neither 0 nor 1.
VX_ATTR inline bool mobius_bits(const int32_t* input, int n, int32_t* result, uint64_t* words,
                                const StopCheck& stop) {
  StopPoller poller(stop);
  ZeroOneSource source{input, {}};
  return packed_transform(source, n, words, result, poller);
}

// n >= 8; words holds 2^(n-6). The second operand's words live in the
// result's own memory until the last pass overwrites them with the product.
VX_ATTR inline void multiply(const int32_t* f, const int32_t* g, int n, int32_t* result,
                             uint64_t* words, const StopCheck& stop) {
  StopPoller poller(stop);
  uint64_t* other = reinterpret_cast<uint64_t*>(result);
  NonzeroSource first{f};
  packed_transform(first, n, words, nullptr, poller);
  NonzeroSource second{g};
  packed_transform(second, n, other, nullptr, poller);
  // The words in result are read for the last time below; keep the compiler
  // from moving the int32 stores of the unpacking ahead of those reads.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  AndSource both{words, other};
  packed_transform(both, n, words, result, poller);
}

#if VX_AVX2
VX_ATTR inline void add(const int32_t* f, const int32_t* g, int n, int32_t* sum, const StopCheck& stop) {
  StopPoller poller(stop);
  const std::size_t size = std::size_t{1} << n;
  const bool stream = n >= kStreamLog;
  std::size_t i = 0;
  auto scalar = [&](std::size_t k) {
    const int32_t s = static_cast<int32_t>(static_cast<uint32_t>(f[k]) + static_cast<uint32_t>(g[k]));
    sum[k] = s % 2;
  };
  if (stream)
    while (i < size && (reinterpret_cast<std::uintptr_t>(sum + i) & 31) != 0) scalar(i++);
  const __m256i one = _mm256_set1_epi32(1);
  while (i + 8 <= size) {
    const std::size_t end = i + ((size - i) & ~std::size_t{7});
    const std::size_t stop_at = end - i > (std::size_t{1} << 22) ? i + (std::size_t{1} << 22) : end;
    for (; i < stop_at; i += 8) {
      const __m256i s = _mm256_add_epi32(load<__m256i>(f + i), load<__m256i>(g + i));
      // s % 2 with the sign of s: the low bit, negated where s is negative.
      const __m256i r = _mm256_sign_epi32(_mm256_and_si256(s, one), s);
      if (stream) _mm256_stream_si256(reinterpret_cast<__m256i*>(sum + i), r);
      else store(sum + i, r);
    }
    poller.done(std::size_t{1} << 22);
  }
  while (i < size) scalar(i++);
  store_fence();
}
#else
inline void add(const int32_t* f, const int32_t* g, int n, int32_t* sum, const StopCheck& stop) {
  StopPoller poller(stop);
  const std::size_t size = std::size_t{1} << n;
  for (std::size_t i = 0; i < size;) {
    const std::size_t end = size - i > (std::size_t{1} << 22) ? i + (std::size_t{1} << 22) : size;
    for (; i < end; ++i) {
      const int32_t s = static_cast<int32_t>(static_cast<uint32_t>(f[i]) + static_cast<uint32_t>(g[i]));
      sum[i] = s % 2;
    }
    poller.done(std::size_t{1} << 22);
  }
}
#endif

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

VX_ATTR inline uint64_t nonzero_mask64(const int32_t* e) {
#if VX_AVX2
  return pack64_nonzero(e);
#else
  uint32_t any = 0;
  for (int b = 0; b < 64; ++b) any |= static_cast<uint32_t>(e[b]);
  return any == 0 ? 0 : pack64_nonzero(e);
#endif
}

// Largest weight of an index 1 .. 2^n - 1 holding a nonzero entry, n >= 6,
// or limit once that is reached. A group of 64 entries whose common high bits
// cannot beat the best so far is not read at all.
VX_ATTR inline int32_t max_weight(const int32_t* anf, int n, int limit, const StopCheck& stop) {
  StopPoller poller(stop);
  const std::size_t groups = std::size_t{1} << (n - 6);
  int best = 0;
  for (std::size_t k = 0; k < groups; ++k) {
    const int high = __builtin_popcountll(k);
    if (high + 6 > best) {
      uint64_t mask = nonzero_mask64(anf + 64 * k);
      if (k == 0) mask &= ~uint64_t{1};
      if (mask != 0) {
        const int w = high + max_low_weight(mask);
        if (w > best) {
          best = w;
          if (best >= limit) return best;
        }
      }
    }
    if ((k & 0xFFFF) == 0xFFFF) poller.done(std::size_t{1} << 22);
  }
  return best;
}

}  // namespace VX_NS
}  // namespace vantrix
