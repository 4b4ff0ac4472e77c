// The levels of a transform above the cache-sized first pass. Levels whose
// partners are near enough stream through the table in place, up to three a
// pass (direct_levels); the others go through tiles: a pass takes K levels
// at once, gathering 2^K rows (2^from entries apart, a level's partners) of
// a few cache lines each into a small contiguous scratch (power-of-two
// strides would otherwise map every row onto the same cache sets), finishing
// its levels there and handing the rows on whole (high_pass). The order of
// the butterflies changes but each one still sees exactly the operands of
// the level-by-level order, so results are identical, also for the
// non-linear whole-value comparison. Compiled once per instruction set (see
// vector.h).

namespace vantrix {
namespace VX_NS {

// A high pass's tile: 128 KiB, which leaves most of L2 to the lines in
// flight and to the rows on their way back.
constexpr std::size_t kTileBytes = std::size_t{1} << 17;
constexpr std::size_t kLineBytes = 64;

// Copies count elements (a multiple of one vector); with stream set and dst
// aligned the stores bypass the caches.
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

// Where a high pass puts its finished rows: back into the table, a whole row
// at a time, so that memory sees one sequential run a row (rows of one tile
// are a power of two apart and share their memory banks: written a vector
// of each in turn, they would keep closing each other's open pages).
template <class V, class T>
struct WriteBack {
  T* table;
  bool stream;
  VX_ATTR void put_rows(std::size_t first, std::size_t stride, std::size_t rows, std::size_t cols,
                        const T* scratch) {
    for (std::size_t r = 0; r < rows; ++r)
      put_row<V>(table + first + r * stride, scratch + r * cols, cols, stream);
  }
};

// The shape of one high pass: tiles of 2^K rows, stride apart, of cols
// entries; the gather reads a tile a group of rows at a time, a line of each
// row of the group at a time. Positions count (tile, group, line) in that
// order over the whole pass.
template <class T>
struct TileShape {
  std::size_t stride, cols;
  int rows_log, group_log, lines_log, tiles_per_base_log;
  std::size_t positions;

  TileShape(int log_size, int from, int K, int group_levels, std::size_t max_cols) {
    stride = std::size_t{1} << from;
    cols = stride < max_cols ? stride : max_cols;
    rows_log = K;
    group_log = group_levels;
    lines_log = __builtin_ctzll(cols * sizeof(T) / kLineBytes);
    tiles_per_base_log = from - __builtin_ctzll(cols);
    positions = std::size_t{1} << (log_size - __builtin_ctzll(kLineBytes / sizeof(T)) - group_levels);
  }
  // The first entry of tile i.
  std::size_t origin(std::size_t tile) const {
    const std::size_t base = (tile >> tiles_per_base_log) << (tiles_per_base_log + rows_log);
    return (base + (tile & ((std::size_t{1} << tiles_per_base_log) - 1))) * cols;
  }
};

// Asks for the lines the gather reads a few positions ahead of it, on into
// the next group and the next tile. Few positions: the rows share their
// cache sets, so a deeper queue would evict lines before they are read.
template <class T>
struct GatherPrefetch {
  static constexpr std::size_t ahead = 4;
  const T* table;
  const TileShape<T>& shape;
  std::size_t next = 0;

  VX_ATTR void until(std::size_t position) {
    if (position > shape.positions) position = shape.positions;
    constexpr std::size_t line = kLineBytes / sizeof(T);
    const int groups_log = shape.rows_log - shape.group_log;
    for (; next < position; ++next) {
      const std::size_t l = next & ((std::size_t{1} << shape.lines_log) - 1);
      const std::size_t rest = next >> shape.lines_log;
      const std::size_t g = rest & ((std::size_t{1} << groups_log) - 1);
      const T* at = table + shape.origin(rest >> groups_log) + (g << shape.group_log) * shape.stride +
                    l * line;
      for (std::size_t k = 0; k < (std::size_t{1} << shape.group_log); ++k)
        __builtin_prefetch(at + k * shape.stride, 0, 1);
    }
  }
};

// Copies a tile of the table into the scratch, running on the way the L
// levels between neighbouring rows (those of the lowest L row bits). Each
// line of a group's rows is read whole before the next.
template <class Op, int L, class V, class T>
VX_ATTR void gather_rows(const T* table, const TileShape<T>& shape, std::size_t tile, T* scratch,
                         GatherPrefetch<T>& prefetch) {
  constexpr std::size_t step = sizeof(V) / sizeof(T), line = kLineBytes / sizeof(T);
  constexpr int count = 1 << L;
  const std::size_t stride = shape.stride, cols = shape.cols;
  const std::size_t rows = std::size_t{1} << shape.rows_log;
  const T* col = table + shape.origin(tile);
  std::size_t position = tile << (shape.rows_log - L + shape.lines_log);
  for (std::size_t g = 0; g < rows; g += count)
    for (std::size_t o = 0; o < cols; o += line) {
      prefetch.until(position + GatherPrefetch<T>::ahead);
      ++position;
      for (std::size_t h = o; h < o + line; h += step) {
        V r[count];
#pragma GCC unroll 8
        for (int k = 0; k < count; ++k) r[k] = load<V>(col + (g + k) * stride + h);
        radix<Op, L>(r);
#pragma GCC unroll 8
        for (int k = 0; k < count; ++k) store(scratch + (g + k) * cols + h, r[k]);
      }
    }
}

template <class Op, class V, class T>
VX_ATTR void gather_levels(int L, const T* table, const TileShape<T>& shape, std::size_t tile,
                           T* scratch, GatherPrefetch<T>& prefetch) {
  if (L == 3) gather_rows<Op, 3, V>(table, shape, tile, scratch, prefetch);
  else if (L == 2) gather_rows<Op, 2, V>(table, shape, tile, scratch, prefetch);
  else gather_rows<Op, 1, V>(table, shape, tile, scratch, prefetch);
}

// Levels from..from+K-1 of a table of 2^log_size entries, a tile at a time
// through the scratch: the lowest three while gathering, the rest inside the
// scratch, and then the tile's rows go to the sink.
template <class Op, class V, class T, class Sink>
VX_ATTR void high_pass(T* p, int log_size, int from, int K, std::size_t max_cols, T* scratch,
                       Sink& sink, StopPoller& poller) {
  const int first_levels = K < 3 ? K : 3;
  const TileShape<T> shape(log_size, from, K, first_levels, max_cols);
  const std::size_t rows = std::size_t{1} << K, cols = shape.cols;
  const int cols_log = __builtin_ctzll(cols);
  const std::size_t tiles = (std::size_t{1} << log_size) >> (K + cols_log);
  GatherPrefetch<T> prefetch{p, shape};
  for (std::size_t tile = 0; tile < tiles; ++tile) {
    gather_levels<Op, V>(first_levels, p, shape, tile, scratch, prefetch);
    levels<Op, V, T>(scratch, rows * cols, cols_log + first_levels, cols_log + K);
    sink.put_rows(shape.origin(tile), shape.stride, rows, cols, scratch);
    poller.done(rows * cols);
  }
}

// Partners less than direct_bytes() apart are streamed in place, up to three
// levels a pass with eight rows in registers: eight sequential streams are
// what the hardware prefetcher follows best, and a region of 2^to entries,
// all that the levels below to mix, is small enough to stay in L3 from one
// pass to the next. Farther apart, the rows of a butterfly share their
// memory banks and keep closing each other's open pages, so those levels go
// through tiles, which read and write each row in one run. A sink that does
// not write back in place gets its last (up to) three levels from a tile
// pass, as whole rows from cache.
// 32-bit tables arrive here with their levels below 2^21 (at n = 25, 2^22)
// done region by region; their next three levels, partners up to 64 MiB
// apart, stream in one pass in half the time of a streamed level and a pass
// of the last two (n = 24) or of the last one (n = 25), so their limit is
// higher; but only one pass of them: a second streamed pass over memory
// costs more than the passes it would replace (n = 26: 1.45x the high
// levels).
template <class T>
constexpr std::size_t direct_bytes() {
  return sizeof(T) == 4 ? std::size_t{1} << 27 : std::size_t{1} << 24;
}

// Whether a sink puts rows back where the pass read them, so that the last
// levels may stream in place too.
template <class V, class T>
constexpr bool in_place(const WriteBack<V, T>&) { return true; }
template <class Sink>
constexpr bool in_place(const Sink&) { return false; }

// Where the streamed levels from `from` on end.
template <class T>
inline int direct_end(int log_size, int from, bool keep_last) {
  const int stream_log = static_cast<int>(__builtin_ctzll(direct_bytes<T>() / sizeof(T)));
  const int left = log_size - from;
  int end = keep_last ? log_size - (left < 3 ? left : 3) : log_size;
  if (end > stream_log) end = stream_log;
  // 32-bit tables stream a single pass at most (see direct_bytes()).
  if (sizeof(T) == 4 && end > from + 3) end = from + 3;
  return end > from ? end : from;
}

// Levels from..to-1 in place, one region of 2^to entries at a time.
template <class Op, class V, class T>
VX_ATTR void direct_levels(T* p, int log_size, int from, int to, StopPoller& poller) {
  const std::size_t region = std::size_t{1} << to;
  const std::size_t passes = static_cast<std::size_t>((to - from + 2) / 3);
  for (std::size_t r = 0; r < (std::size_t{1} << log_size); r += region) {
    levels<Op, V, T>(p + r, region, from, to);
    poller.done(region * passes);
  }
}

// The last one or two levels of a table written back in place: a tile pass
// would cost a whole pass over memory for them too, and two or four streams
// still suit the prefetcher and the banks. A slab of columns at a time, so
// that the stop check is polled as often as elsewhere.
template <class Op, class V, class T>
VX_ATTR void top_levels(T* p, int log_size, int from, StopPoller& poller) {
  const int L = log_size - from;
  const std::size_t h = std::size_t{1} << from, size = std::size_t{1} << log_size;
  const std::size_t slab = (kPollInterval >> L) < h ? (kPollInterval >> L) : h;
  for (std::size_t o = 0; o < h; o += slab) {
    if (L == 2) cross_to<Op, V, T, 2>(p + o, p + o, size, h, slab);
    else cross_to<Op, V, T, 1>(p + o, p + o, size, h, slab);
    poller.done(slab << L);
  }
}

// The high levels from..log_size-1: the near ones streamed, the rest in as
// few tile passes of at most max_high levels as possible, through scratch
// (scratch_size entries, a tile of kTileBytes at most), each row of a tile at
// least a cache line (2^max_high lines fit in kTileBytes). The last pass
// hands its rows to last_sink; the others write them back in place. With
// stream_near false every level goes through tiles: six or seven levels go
// faster in one tile pass than in a streamed pass and a tile pass (see
// stream_near_levels in int_transform.h).
template <class Op, class V, class T, class Sink>
VX_ATTR void high_levels(T* p, int log_size, int from, int max_high, T* scratch,
                         std::size_t scratch_size, Sink& last_sink, StopPoller& poller,
                         bool stream_near = true) {
  const int direct = stream_near ? direct_end<T>(log_size, from, !in_place(last_sink)) : from;
  if (direct > from) direct_levels<Op, V, T>(p, log_size, from, direct, poller);
  from = direct;
  int left = log_size - from;
  if (left <= 0) return;
  if (left <= 2 && in_place(last_sink)) {
    top_levels<Op, V, T>(p, log_size, from, poller);
    return;
  }
  const std::size_t tile = kTileBytes / sizeof(T) < scratch_size ? kTileBytes / sizeof(T) : scratch_size;
  int passes = (left + max_high - 1) / max_high;
  while (passes > 0) {
    const int K = (left + passes - 1) / passes;
    const std::size_t max_cols = tile >> K;
    if (passes == 1) {
      high_pass<Op, V, T>(p, log_size, from, K, max_cols, scratch, last_sink, poller);
    } else {
      WriteBack<V, T> back{p, false};
      high_pass<Op, V, T>(p, log_size, from, K, max_cols, scratch, back, poller);
    }
    from += K;
    left -= K;
    --passes;
  }
  // A sink may have streamed its rows.
  store_fence();
}

// As above with a scratch of its own.
template <class Op, class V, class T, class Sink>
VX_ATTR void high_levels(T* p, int log_size, int from, int max_high, std::size_t scratch_size,
                         Sink& last_sink, StopPoller& poller, bool stream_near = true) {
  if (log_size <= from) return;
  std::vector<T> scratch(scratch_size);
  high_levels<Op, V, T>(p, log_size, from, max_high, scratch.data(), scratch_size, last_sink, poller,
                        stream_near);
}

}  // namespace VX_NS
}  // namespace vantrix
