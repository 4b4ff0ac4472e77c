// The Walsh-Hadamard transform, in 64-bit lanes, of the squares of a 32-bit
// Walsh spectrum, divided by 2^n as its last pass hands it on: the
// autocorrelation. Every partial sum is a signed sum of squares of total
// 4^n <= 2^60, so the lanes never overflow; they are unsigned only so that
// the arithmetic is defined either way. Compiled once per instruction set
// (see vector.h), with the butterflies and high passes of the 32-bit
// transforms.

namespace vantrix {
namespace VX_NS {

// First-pass blocks of 2^18 entries (2 MiB, in L3), each run in L2
// sub-blocks of 2^15 (256 KiB). A high pass takes at most 2^9 rows of a
// 128 KiB tile, so that a row spans four or more cache lines: up to n = 27
// one high pass is all, and at n = 28 two passes of five levels beat one of
// ten, whose rows of two lines keep closing each other's memory pages
// (squares 0.88x of the one pass there; smaller blocks, which need a tenth
// level in the tile from n = 25 on, take 1.2x to 1.6x at n = 24 .. 27).
constexpr int kSquaresBlockLog = 18;
constexpr int kSquaresSubLog = 15;
constexpr int kSquaresMaxHigh = 9;
constexpr std::size_t kSquaresScratch = std::size_t{1} << 16;

typedef uint32_t vh __attribute__((vector_size(sizeof(vq) / 2)));

// The levels whose partners share one vector of 64-bit lanes.
VX_ATTR inline vq intra_wide(vq v) {
#if VX_AVX2
  vq s = __builtin_shufflevector(v, v, 1, 0, 3, 2);
  v = __builtin_shufflevector(v + s, s - v, 0, 5, 2, 7);
  s = __builtin_shufflevector(v, v, 2, 3, 0, 1);
  v = __builtin_shufflevector(v + s, s - v, 0, 1, 6, 7);
#else
  const vq s = __builtin_shufflevector(v, v, 1, 0);
  v = __builtin_shufflevector(v + s, s - v, 0, 3);
#endif
  return v;
}

// The squares of one vector's worth of 32-bit entries read from bytes.
VX_ATTR inline vq squares_at(const unsigned char* w) {
#if VX_AVX2
  __m128i x;
  std::memcpy(&x, w, sizeof x);
  const __m256i y = _mm256_cvtepi32_epi64(x);
  const __m256i s = _mm256_mul_epi32(y, y);
  vq v;
  std::memcpy(&v, &s, sizeof v);
  return v;
#else
  vq v;
  for (int k = 0; k < wide_lanes; ++k) {
    int32_t x;
    std::memcpy(&x, w + 4 * k, sizeof x);
    v[k] = static_cast<uint64_t>(static_cast<int64_t>(x) * x);
  }
  return v;
#endif
}

// Entries of the transform (multiples of 2^n) as the 32-bit values they
// are once divided: a logical shift keeps the low 32 bits of the quotient
// right for negative entries too, as 2^(64 - n) is a multiple of 2^32.
VX_ATTR inline void divided(const uint64_t* src, std::size_t count, int n, int32_t* dst, bool stream = false) {
  for (std::size_t i = 0; i < count; i += 2 * wide_lanes) {
    const vh low = __builtin_convertvector(load<vq>(src + i) >> n, vh);
    const vh high = __builtin_convertvector(load<vq>(src + i + wide_lanes) >> n, vh);
#if VX_AVX2
    const vu v = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
#else
    const vu v = __builtin_shufflevector(low, high, 0, 1, 2, 3);
#endif
    put(dst + i, v, stream);
  }
}

// The L levels above the sub-blocks of a block (2^L sub-blocks of h
// entries in src), on the way out: the lower half of the block's rows to
// low, the upper half to high. The block is read once more from L3 and
// written once, past the caches with stream set. It has left L2, so each
// of its 2^L rows is asked for a few lines ahead; the results go out
// through an L1 stage a run of each row at a time, so that memory sees
// 2 KiB sequential runs and not 2^L interleaved streams (together about
// 0.93x the squares' time with a plain loop, n = 26 .. 28).
constexpr std::size_t kSquaresOutRun = 256;
constexpr std::size_t kSquaresOutAhead = 64;

template <int L>
VX_ATTR void levels_out(const uint64_t* src, uint64_t* low, uint64_t* high, std::size_t h, bool stream) {
  constexpr int count = 1 << L;
  constexpr std::size_t run = kSquaresOutRun, per_line = kLineBytes / sizeof(uint64_t);
  static_assert(L >= 1 && run % per_line == 0 && run % wide_lanes == 0, "two halves, whole lines a run");
  alignas(32) uint64_t staged[count * run];
  for (std::size_t c = 0; c < h; c += run) {
    radix_columns<WalshOp, vq, uint64_t, L>(src, c, h, run, staged, kSquaresOutAhead);
    for (int k = 0; k < count / 2; ++k) put_row<vq>(low + c + k * h, staged + k * run, run, stream);
    for (int k = 0; k < count / 2; ++k)
      put_row<vq>(high + c + k * h, staged + (count / 2 + k) * run, run, stream);
  }
}

// Where Delta goes: stored at its index in out (2^n entries, past the
// caches with stream set), or else handed to fold.
struct DeltaTarget {
  int32_t* out;
  const CoefficientSink* fold;
  bool stream;
};

// Hands the finished rows of the last high pass, divided by 2^n, to the
// target; rows hold at least one vector of 32-bit lanes.
struct DividingSink {
  DeltaTarget to;
  int n;
  std::vector<int32_t> row;
  VX_ATTR void put_rows(std::size_t first, std::size_t stride, std::size_t rows, std::size_t cols,
                        const uint64_t* scratch) {
    for (std::size_t r = 0; r < rows; ++r) {
      if (to.out != nullptr) {
        divided(scratch + r * cols, cols, n, to.out + first + r * stride, to.stream);
        continue;
      }
      divided(scratch + r * cols, cols, n, row.data());
      (*to.fold)(first + r * stride, row.data(), cols);
    }
  }
};

// The rows of one half of the table (entries whose bit b - 1 is half),
// handed on at their place in the whole table: half-table entry
// row * 2^(b - 1) + col is entry row * 2^b + half * 2^(b - 1) + col.
struct HalfSink {
  DividingSink& whole;
  int b;
  std::size_t half;
  VX_ATTR void put_rows(std::size_t first, std::size_t stride, std::size_t rows, std::size_t cols,
                        const uint64_t* scratch) {
    const std::size_t col_mask = (std::size_t{1} << (b - 1)) - 1;
    const std::size_t at = ((first & ~col_mask) << 1) + (half << (b - 1)) + (first & col_mask);
    whole.put_rows(at, 2 * stride, rows, cols, scratch);
  }
};

// The transform of W^2, n >= 6, W(u) as the 32-bit entry u of w_table
// (4 * 2^n bytes; then also the upper half of the 64-bit partial sums). fold
// receives Delta(a) = (the transform of W^2)(a) / 2^n for every a, in runs
// as sink.h describes. Past one block, the partial sums are two half
// tables of 2^(n - 1) 64-bit entries, one for each value of bit b - 1 of
// the index: the lower in low_table (4 * 2^n bytes, which may be the out of
// the target), the upper over w_table, so that the table takes 4 * 2^n
// bytes fewer than in one piece. The first pass reads block after block
// upwards and writes block k's upper rows over the W of block k itself,
// all read by then. Each half then runs its high levels on its own, the
// lower first: as its tiles go by column, the Delta a tile stores into out
// covers only columns of tiles already read, and the upper half's Delta
// only the lower half. Both tables are left holding partial sums. Throws
// std::bad_alloc (2.8 MiB of scratch) or Interrupted.
VX_ATTR inline void squares_transform(int64_t* w_table, uint64_t* low_table, int n, const DeltaTarget& to,
                                      StopPoller& poller) {
  const std::size_t size = std::size_t{1} << n;
  uint64_t* high_table = reinterpret_cast<uint64_t*>(w_table);
  const unsigned char* w = reinterpret_cast<const unsigned char*>(w_table);
  const int b = n < kSquaresBlockLog ? n : kSquaresBlockLog;
  const int sub = b < kSquaresSubLog ? b : kSquaresSubLog;
  const std::size_t block = std::size_t{1} << b, sub_size = std::size_t{1} << sub;
  constexpr int lane_log = __builtin_ctz(wide_lanes);
  // Each block runs in a local block that stays cached and then goes out
  // past the caches.
  std::unique_ptr<uint64_t[]> held(new uint64_t[block]);
  uint64_t* local = held.get();
  const bool stream = n + 1 >= kStreamLog;
  for (std::size_t start = 0; start < size; start += block) {
    for (std::size_t s = 0; s < block; s += sub_size) {
      // Eight vectors at a time take their first levels in registers.
      for (std::size_t j = s; j < s + sub_size; j += 8 * wide_lanes) {
        vq r[8];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) r[k] = intra_wide(squares_at(w + 4 * (start + j + k * wide_lanes)));
        radix<WalshOp, 3>(r);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) store(local + j + k * wide_lanes, r[k]);
      }
      levels_blocked<WalshOp, vq, uint64_t>(local + s, lane_log + 3, sub);
    }
    if (b == n) {
      // One block was the whole transform: hand it over from the cache.
      levels<WalshOp, vq, uint64_t>(local, block, sub, b);
      if (to.out != nullptr) {
        divided(local, size, n, to.out);
        return;
      }
      const std::size_t run = size < 256 ? size : 256;
      alignas(32) int32_t values[256];
      for (std::size_t j = 0; j < size; j += run) {
        divided(local + j, run, n, values);
        (*to.fold)(j, values, run);
      }
      return;
    }
    // Every W of this block is read; its upper rows go over them.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    static_assert(kSquaresBlockLog - kSquaresSubLog >= 1, "a block of two halves");
    const std::size_t row = (start >> 1);
    levels_out<kSquaresBlockLog - kSquaresSubLog>(local, low_table + row, high_table + row, sub_size, stream);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    poller.done(block);
  }
  store_fence();
  DividingSink last{to, n, std::vector<int32_t>(kSquaresScratch)};
  HalfSink lower{last, b, 0}, upper{last, b, 1};
  high_levels<WalshOp, vq, uint64_t>(low_table, n - 1, b - 1, kSquaresMaxHigh, kSquaresScratch, lower, poller,
                                    /*stream_near=*/false);
  high_levels<WalshOp, vq, uint64_t>(high_table, n - 1, b - 1, kSquaresMaxHigh, kSquaresScratch, upper, poller,
                                    /*stream_near=*/false);
}

// Stores the runs of a spectrum at their place in a table of 32-bit
// entries, past the caches when the table is large.
struct SpectrumStore {
  unsigned char* table;
  bool stream;
  VX_ATTR static void take(void* self, std::size_t first, const int32_t* values, std::size_t count) noexcept {
    const SpectrumStore& s = *static_cast<const SpectrumStore*>(self);
    // A run of fewer than a vector is the whole of a small spectrum.
    if (count % lanes != 0 || !s.stream) {
      std::memcpy(s.table + 4 * first, values, 4 * count);
      return;
    }
    put_row<vu>(reinterpret_cast<uint32_t*>(s.table) + first, reinterpret_cast<const uint32_t*>(values),
                count, true);
  }
};

// The autocorrelation of the function in packed words (n >= 6): Delta(a)
// stored as out[a] when out is given (2^n entries), else handed to fold once
// (sink.h). buffer, aligned to 32 bytes, holds 2^(n - 1) 64-bit entries of
// scratch with out given, else 2^n: the Walsh transform works in out (or the
// upper half of buffer) and hands the spectrum to the start of buffer, where
// the squares' transform picks it up (squares_transform() keeps its partial
// sums there and in the transform's work). Throws std::bad_alloc or
// Interrupted.
VX_ATTR inline void autocorrelation(const uint64_t* words, int n, int64_t* buffer, int32_t* out,
                                    const CoefficientSink* fold, const StopCheck& stop) {
  const std::size_t size = std::size_t{1} << n;
  int32_t* work = out != nullptr ? out : reinterpret_cast<int32_t*>(buffer + size / 2);
  SpectrumStore spectrum{reinterpret_cast<unsigned char*>(buffer), n >= kStreamLog};
  walsh_fold_words(words, n, work, CoefficientSink{&SpectrumStore::take, &spectrum}, stop);
  store_fence();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  StopPoller poller(stop);
  const DeltaTarget to{out, fold, out != nullptr && n >= kStreamLog && (reinterpret_cast<std::uintptr_t>(out) & 31) == 0};
  squares_transform(buffer, reinterpret_cast<uint64_t*>(work), n, to, poller);
  store_fence();
}

}  // namespace VX_NS
}  // namespace vantrix
