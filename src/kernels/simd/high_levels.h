// The levels of a transform above the cache-sized first pass. Each pass
// gathers a strided set of rows into a small contiguous scratch (power-of-two
// strides would otherwise map every row onto the same cache sets), finishes
// its levels there and writes the rows back. The order of the butterflies
// changes but each one still sees exactly the operands of the level-by-level
// order, so results are identical, also for the non-linear whole-value
// comparison. Compiled once per instruction set (see vector.h).

namespace vantrix {
namespace VX_NS {

// Copies count elements (a multiple of one vector); with stream set and dst
// aligned the stores bypass the caches, which for a table far larger than
// them saves reading each line before it is overwritten.
template <class V, class T>
VX_ATTR inline void put_row(T* dst, const T* src, std::size_t count, bool stream) {
  constexpr std::size_t step = sizeof(V) / sizeof(T);
  const bool aligned = (reinterpret_cast<std::uintptr_t>(dst) & (sizeof(V) - 1)) == 0;
  if (stream && aligned) {
    for (std::size_t i = 0; i < count; i += step) stream_store(dst + i, load<V>(src + i));
    return;
  }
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
// from 2^kStreamLog entries on go back row by row, streamed; with
// last_by_rows the last pass hands whole rows to last_sink at every size
// (a sink that folds rather than stores wants long runs).
template <class Op, class V, class T, class Sink>
VX_ATTR void high_levels(T* p, int log_size, int from, int max_high, std::size_t scratch_size,
                         Sink& last_sink, StopPoller& poller, bool last_by_rows = false) {
  int left = log_size - from;
  if (left <= 0) return;
  const bool large = log_size + static_cast<int>(__builtin_ctzll(sizeof(T) / 4)) >= kStreamLog;
  std::vector<T> scratch(scratch_size);
  int passes = (left + max_high - 1) / max_high;
  while (passes > 0) {
    const int K = (left + passes - 1) / passes;
    const std::size_t max_cols = scratch_size >> K;
    if (passes == 1) {
      high_pass<Op, V, T>(p, log_size, from, K, max_cols, scratch.data(), last_sink,
                          large || last_by_rows, poller);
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

}  // namespace VX_NS
}  // namespace vantrix
