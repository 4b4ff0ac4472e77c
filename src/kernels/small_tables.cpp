// The degree tables of the small-function kernels (small_tables.h),
// compiled once for both kernel sets.
#include "small_tables.h"

namespace vantrix {
namespace small_tables {
namespace {

Degree make_degree(int n, int e) {
  Degree d;
  d.n = n;
  d.e = e;
  const uint32_t size = uint32_t{1} << n;
  d.words = n >= 6 ? static_cast<int>(size / 64) : 1;
  d.index.assign(size, -1);
  d.low_set.assign(static_cast<std::size_t>(d.words), 0);
  for (uint32_t y = 0; y < size; ++y)
    if (bit_count(y) <= e) {
      d.index[y] = static_cast<int16_t>(d.low.size());
      d.low.push_back(y);
      d.low_set[y >> 6] |= uint64_t{1} << (y & 63);
    }
  d.column.assign(d.low.size() * static_cast<std::size_t>(d.words), 0);
  for (uint32_t x = 0; x < size; ++x) {
    const int wx = bit_count(x);
    if (wx <= e) continue;
    // Every low y below x: the submasks of x of weight <= e.
    for (uint32_t y = x;; y = (y - 1) & x) {
      const int wy = bit_count(y);
      if (wy <= e && ((e - wy) & ~(wx - wy - 1)) == 0)
        d.column[static_cast<std::size_t>(d.index[y]) * d.words + (x >> 6)] |= uint64_t{1} << (x & 63);
      if (y == 0) break;
    }
  }
  return d;
}

// The tables of n variables for every degree e up to ceil(n / 2) <= 5.
struct Tables {
  Degree by_degree[6];
};

Tables tables_of(int n) {
  Tables t;
  for (int e = 0; e <= (n + 1) / 2; ++e) t.by_degree[e] = make_degree(n, e);
  return t;
}

}  // namespace

// Each n's tables are made on first use and kept. A function-local static
// is made once even should a caller run this from several threads of its
// own, and finding it made costs one load, not the thread-local state of
// call_once.
const Degree& degree_table(int n, int e) {
  switch (n) {
    case 0: { static const Tables t = tables_of(0); return t.by_degree[e]; }
    case 1: { static const Tables t = tables_of(1); return t.by_degree[e]; }
    case 2: { static const Tables t = tables_of(2); return t.by_degree[e]; }
    case 3: { static const Tables t = tables_of(3); return t.by_degree[e]; }
    case 4: { static const Tables t = tables_of(4); return t.by_degree[e]; }
    case 5: { static const Tables t = tables_of(5); return t.by_degree[e]; }
    case 6: { static const Tables t = tables_of(6); return t.by_degree[e]; }
    case 7: { static const Tables t = tables_of(7); return t.by_degree[e]; }
    case 8: { static const Tables t = tables_of(8); return t.by_degree[e]; }
    case 9: { static const Tables t = tables_of(9); return t.by_degree[e]; }
    default: { static const Tables t = tables_of(10); return t.by_degree[e]; }
  }
}

}  // namespace small_tables
}  // namespace vantrix
