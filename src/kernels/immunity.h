// Algebraic immunity of a truth table over plain int32_t entries. No R
// headers: this builds alone for tests, benchmarks and fuzzers.
//
// The two sides. For v = 0 and v = 1 the points of side v are the inputs x
// whose entry differs from v (plain integer inequality, so an entry that is
// neither 0 nor 1 belongs to both sides). A side has an annihilator of degree
// at most e when some nonzero polynomial of degree <= e vanishes on all of its
// points, which is to say the monomials of weight <= e, evaluated on those
// points, are linearly dependent. The answer is
//   0                          when side 0 is empty or holds every input,
//   min over the sides of the lowest such e, capped at d = ceil(n/2),
// where side 1 takes part only when it does not hold every input (a table
// with no entry equal to 1 leaves only side 0). Whether a side has an
// annihilator of degree <= e only grows with e, and a side always has one
// of degree <= deg of the indicator of its complement (that indicator
// vanishes on the side). So the answer is the first degree e below the
// bound b = min(d, those degrees) at which either side has an annihilator,
// or b when there is none, and no system at degree b itself is solved;
// algebraic_immunity() below says in which order the degrees are tried.
#ifndef VANTRIX_KERNELS_IMMUNITY_H
#define VANTRIX_KERNELS_IMMUNITY_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "bits.h"
#include "packed.h"
#include "stop.h"

namespace vantrix {

// binom(n, k) in 64 bits, exact for 0 <= n <= 62; 0 when k < 0 or k > n.
// Each partial product r * (n - i) / (i + 1) is itself a binomial times
// (i + 1), so nothing overflows in that range.
inline uint64_t choose(int n, int k) noexcept {
  if (k < 0 || k > n) return 0;
  if (k > n - k) k = n - k;
  uint64_t r = 1;
  for (int i = 0; i < k; ++i) r = r * static_cast<uint64_t>(n - i) / static_cast<uint64_t>(i + 1);
  return r;
}

// Number of monomials of n variables of weight at most e.
inline uint64_t monomial_count(int n, int e) noexcept {
  uint64_t total = 0;
  for (int i = 0; i <= e && i <= n; ++i) total += choose(n, i);
  return total;
}

// The solver's matrix record: n_rows rows of n_cols bits over GF(2), each row
// `words` 64-bit words long, column c being bit c % 64 of word c / 64. Bits
// past n_cols in a row's last word are kept zero, so whole-word XOR and
// zero tests never see garbage. All rows live in one zeroed block.
struct MAT {
  std::size_t n_rows = 0;
  std::size_t n_cols = 0;
  std::size_t words = 0;
  std::vector<uint64_t> bits;

  MAT() = default;
  MAT(std::size_t rows, std::size_t cols)  // throws std::bad_alloc
      : n_rows(rows), n_cols(cols), words((cols + 63) / 64), bits(rows * ((cols + 63) / 64), 0) {}

  uint64_t* row(std::size_t r) noexcept { return bits.data() + r * words; }
  const uint64_t* row(std::size_t r) const noexcept { return bits.data() + r * words; }
};

inline bool simd_available() noexcept {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

struct ImmunityOptions {
  // Largest working set, in bytes, that one degree's system may take.
  uint64_t memory_budget = uint64_t{4} << 30;
  // Equations beyond the unknowns in the first rank test of a system.
  std::size_t slack = 64;
  // Use the AVX2 row kernels where the processor has them.
  bool simd = simd_available();
};

struct ImmunityResult {
  int32_t value = 0;
  // When the next degree's system would not fit the budget: value is then
  // not an answer; no annihilator of degree <= reached exists, and degree
  // reached + 1 would need `needed` bytes.
  bool over_budget = false;
  int reached = 0;
  uint64_t needed = 0;
};

namespace immunity_detail {

// Membership of one side, one bit an input (bit x % 64 of word x / 64).
struct Side {
  std::vector<uint64_t> in;
  uint64_t count = 0;
  bool contains(uint64_t x) const noexcept { return (in[x >> 6] >> (x & 63)) & 1u; }
};

inline Side side_of(const int32_t* table, int n, int32_t value, const StopCheck& stop) {
  Side s;
  const std::size_t size = table_size(n);
  s.in.assign(packed_words(n), 0);
  for (std::size_t x = 0; x < size; ++x) {
    if (table[x] != value) {
      s.in[x >> 6] |= uint64_t{1} << (x & 63);
      ++s.count;
    }
    if ((x & 0x3FFFFF) == 0x3FFFFF) stop.poll();
  }
  return s;
}

// The table read as its two sides: the points where it differs from 0 and
// those where it differs from 1. A table with no side 0, or one holding every
// input, is constant (immunity 0) and side 1 is never read; a side 1 holding
// every input (no entry equals 1) has nothing to annihilate, so only side 0
// takes part.
struct Sides {
  Side zero, one;
  bool constant = false;
  bool one_active = false;
};

inline Sides sides_of(const int32_t* table, int n, const StopCheck& stop) {
  Sides s;
  const uint64_t size = table_size(n);
  s.zero = side_of(table, n, 0, stop);
  s.constant = s.zero.count == 0 || s.zero.count == size;
  if (s.constant) return s;
  s.one = side_of(table, n, 1, stop);
  s.one_active = s.one.count != size;
  return s;
}

// Next integer above v with as many set bits (v > 0).
inline uint64_t next_same_weight(uint64_t v) noexcept {
  const uint64_t t = v | (v - 1);
  return (t + 1) | (((~t & -~t) - 1) >> (__builtin_ctzll(v) + 1));
}

// Calls f(mask) for every mask of exactly w of the n variables, in increasing order.
template <typename F>
inline void for_each_mask_of_weight(int n, int w, F&& f) {
  if (w > n) return;
  if (w == 0) {
    f(uint64_t{0});
    return;
  }
  const uint64_t end = uint64_t{1} << n;
  for (uint64_t m = (uint64_t{1} << w) - 1; m < end; m = next_same_weight(m)) f(m);
}

// Side with the monomials as rows, evaluated on the side's points, added one
// degree at a time and reduced against the rows before them: the first row
// that reduces to zero is a dependency. Plain, and quadratic in the number of
// monomials; it backs the fast solver in tests.
class DirectSide {
 public:
  DirectSide(const Side& side, int n) : n_(n) {
    const std::size_t size = table_size(n);
    points_.reserve(side.count);
    for (std::size_t x = 0; x < size; ++x)
      if (side.contains(x)) points_.push_back(static_cast<uint32_t>(x));
    words_ = (points_.size() + 63) / 64;
  }

  // Adds the monomials of weight w; true when they make the rows dependent.
  bool add_weight(int w, const StopCheck& stop) {
    std::vector<uint64_t> r(words_);
    bool dependent = false;
    std::size_t done = 0;
    for_each_mask_of_weight(n_, w, [&](uint64_t u) {
      if (dependent) return;
      if ((++done & 255) == 0) stop.poll();
      std::fill(r.begin(), r.end(), 0);
      for (std::size_t j = 0; j < points_.size(); ++j)
        if ((u & ~uint64_t{points_[j]}) == 0) r[j >> 6] |= uint64_t{1} << (j & 63);
      for (std::size_t b = 0; b < lead_.size(); ++b)
        if ((r[lead_[b] >> 6] >> (lead_[b] & 63)) & 1u) {
          const uint64_t* src = basis_.data() + b * words_;
          for (std::size_t k = 0; k < words_; ++k) r[k] ^= src[k];
        }
      std::size_t k = 0;
      while (k < words_ && r[k] == 0) ++k;
      if (k == words_) {
        dependent = true;
        return;
      }
      lead_.push_back(64 * k + static_cast<std::size_t>(__builtin_ctzll(r[k])));
      basis_.insert(basis_.end(), r.begin(), r.end());
    });
    return dependent;
  }

 private:
  int n_;
  std::vector<uint32_t> points_;
  std::size_t words_ = 0;
  std::vector<uint64_t> basis_;
  std::vector<std::size_t> lead_;
};


// ---------------------------------------------------------------------------
// The reduced system. A polynomial g of degree <= e is fixed by its values on
// the low points, the inputs of weight <= e: its coefficient at a monomial u
// of weight <= e is the XOR of g over the points below u, all of them low.
// Conversely its value at any x is
//   g(x) = XOR over low y <= x of g(y) * #{u : y <= u <= x, |u| <= e},
// and that count is odd exactly when binom(|x| - |y| - 1, e - |y|) is
// (sum_{i <= b} binom(a, i) = binom(a - 1, b) mod 2 for a > b), which by
// Lucas's theorem means (e - |y|) AND NOT (|x| - |y| - 1) is 0. For g to
// vanish on the side, its values at the side's low points are 0; the
// unknowns are its values at the low points off the side, and each side
// point x above weight e gives one equation g(x) = 0. A nonzero g exists
// exactly when this system has a nonzero solution, that is when its matrix
// (equations as rows, unknowns as columns) has rank below the number of
// unknowns. For a balanced table that is about half the monomials as
// unknowns, against all of them in the plain system.

// binom(a, b) for 0 <= a, b <= 31: the colex rank of a mask of weight w
// with bits p_0 < p_1 < ... is the sum of binom(p_j, j + 1).
struct BinomialTable {
  uint64_t c[32][33];
  BinomialTable() noexcept {
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b <= 32; ++b) c[a][b] = choose(a, b);
  }
};

inline const BinomialTable& binomials() noexcept {
  static const BinomialTable table;
  return table;
}

// A fixed bijection of 0 .. 2^n - 1 that scatters the equations, so that a
// structured table's first rows are not all alike.
struct Scramble {
  uint64_t mask;
  int shift;
  explicit Scramble(int n) noexcept : mask((uint64_t{1} << n) - 1), shift((n + 1) / 2) {}
  uint64_t operator()(uint64_t i) const noexcept {
    uint64_t x = (i * 0x9E3779B97F4A7C15ull) & mask;
    x ^= x >> shift;
    x = (x * 0xBF58476D1CE4E5B9ull) & mask;
    x ^= x >> shift;
    return x;
  }
};

// One side's system at one degree: which low point is which unknown. The
// side is read through x -> x XOR flip: translating the inputs keeps every
// degree, so any translate of the low points determines a polynomial as
// well, and the one holding more of the side leaves fewer unknowns.
class ReducedSystem {
 public:
  ReducedSystem(const Side& side, int n, int e, uint64_t flip, const StopCheck& stop)
      : side_(side), flip_(flip), e_(e) {
    offset_[0] = 0;
    for (int w = 0; w <= e; ++w) offset_[w + 1] = offset_[w] + choose(n, w);
    column_.assign(offset_[e + 1], -1);
    std::size_t index = 0;
    for (int w = 0; w <= e; ++w)
      for_each_mask_of_weight(n, w, [&](uint64_t y) {
        if (!side.contains(y ^ flip)) column_[index] = static_cast<int32_t>(unknowns_++);
        if ((++index & 0xFFFFF) == 0) stop.poll();
      });
    equations_ = side.count - (offset_[e + 1] - unknowns_);
  }

  std::size_t unknowns() const noexcept { return unknowns_; }
  uint64_t equations() const noexcept { return equations_; }
  bool is_equation(uint64_t x) const noexcept {
    return side_.contains(x ^ flip_) && __builtin_popcountll(x) > e_;
  }

  // Calls f(column) for every unknown with an odd coefficient in x's equation.
  template <typename F>
  void for_each_term(uint64_t x, F&& f) const {
    Walk<F> walk{this, f, {}, {}, 0};
    for (uint64_t b = x; b != 0; b &= b - 1) walk.pos[walk.count++] = __builtin_ctzll(b);
    const int wx = walk.count;
    for (int j = 0; j <= e_; ++j) walk.odd[j] = ((e_ - j) & ~(wx - j - 1)) == 0;
    walk.visit(0, 0, 0);
  }

 private:
  template <typename F>
  struct Walk {
    const ReducedSystem* sys;
    F& f;
    int pos[32];
    bool odd[33];
    int count;
    void visit(int start, int depth, uint64_t rank) {
      if (odd[depth]) {
        const int32_t c = sys->column_[sys->offset_[depth] + rank];
        if (c >= 0) f(static_cast<std::size_t>(c));
      }
      if (depth == sys->e_) return;
      const uint64_t* next = binomials().c[0] + (depth + 1);
      if (depth + 1 == sys->e_) {
        // The leaves, most of the walk: their coefficient, binom(|x| - e - 1, 0), is 1.
        const int32_t* column = sys->column_.data() + sys->offset_[depth + 1] + rank;
        for (int i = start; i < count; ++i) {
          const int32_t c = column[next[33 * pos[i]]];
          if (c >= 0) f(static_cast<std::size_t>(c));
        }
        return;
      }
      for (int i = start; i < count; ++i) visit(i + 1, depth + 1, rank + next[33 * pos[i]]);
    }
  };

  const Side& side_;
  uint64_t flip_;
  int e_;
  uint64_t offset_[34];
  std::vector<int32_t> column_;
  std::size_t unknowns_ = 0;
  uint64_t equations_ = 0;
};

// Row XOR kernels: dst ^= src[0] ^ ... ^ src[K-1] over len words. The AVX2
// versions run when ImmunityOptions::simd says so (by default when the
// processor has AVX2), the plain ones
// otherwise; both are tested against each other.
template <int K, std::size_t... J>
inline void xor_rows_plain_fold(uint64_t* dst, const uint64_t* const* src, std::size_t len,
                                std::index_sequence<J...>) noexcept {
  const uint64_t* p[K] = {src[J]...};
  for (std::size_t k = 0; k < len; ++k) {
    uint64_t v = dst[k];
    ((v ^= p[J][k]), ...);
    dst[k] = v;
  }
}

template <int K>
inline void xor_rows_plain(uint64_t* dst, const uint64_t* const* src, std::size_t len) noexcept {
  xor_rows_plain_fold<K>(dst, src, len, std::make_index_sequence<K>{});
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VANTRIX_IMMUNITY_AVX2 1
// The sources are copied to locals and folded over at compile time, so the
// loop keeps them in registers instead of reloading them after every store.
template <int K, std::size_t... J>
__attribute__((target("avx2"))) inline void xor_rows_avx2_fold(uint64_t* dst, const uint64_t* const* src,
                                                               std::size_t len,
                                                               std::index_sequence<J...>) noexcept {
  const uint64_t* p[K] = {src[J]...};
  std::size_t k = 0;
  for (; k + 4 <= len; k += 4) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + k));
    ((v = _mm256_xor_si256(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p[J] + k)))), ...);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), v);
  }
  for (; k < len; ++k) {
    uint64_t v = dst[k];
    ((v ^= p[J][k]), ...);
    dst[k] = v;
  }
}

template <int K>
__attribute__((target("avx2"))) inline void xor_rows_avx2(uint64_t* dst, const uint64_t* const* src,
                                                          std::size_t len) noexcept {
  xor_rows_avx2_fold<K>(dst, src, len, std::make_index_sequence<K>{});
}
#endif

template <int K>
inline void xor_rows(uint64_t* dst, const uint64_t* const* src, std::size_t len, bool simd) noexcept {
#ifdef VANTRIX_IMMUNITY_AVX2
  if (simd) {
    xor_rows_avx2<K>(dst, src, len);
    return;
  }
#endif
  (void)simd;
  xor_rows_plain<K>(dst, src, len);
}

inline void xor_many(uint64_t* dst, const uint64_t* const* src, int count, std::size_t len,
                     bool simd) noexcept {
  switch (count) {
    case 0: return;
    case 1: xor_rows<1>(dst, src, len, simd); return;
    case 2: xor_rows<2>(dst, src, len, simd); return;
    case 3: xor_rows<3>(dst, src, len, simd); return;
    case 4: xor_rows<4>(dst, src, len, simd); return;
    case 5: xor_rows<5>(dst, src, len, simd); return;
    case 6: xor_rows<6>(dst, src, len, simd); return;
    case 7: xor_rows<7>(dst, src, len, simd); return;
    default: xor_rows<8>(dst, src, len, simd); return;
  }
}

inline void xor_row(uint64_t* dst, const uint64_t* src, std::size_t len, bool simd) noexcept {
  xor_rows<1>(dst, &src, len, simd);
}

// Row echelon form of m by row operations, 64 columns a pass: the pivots
// within one word are found and made the only rows with a 1 at each other's
// pivot columns; every row below then clears that word at once, XOR-ing one
// precomputed sum of pivot rows per byte of the word (the method of the four
// Russians, eight tables of 256 sums). Rows above the pivots never change
// again. Returns the rank; lead[a] is the pivot column of row a.
inline std::size_t echelon(MAT& m, std::vector<std::size_t>& lead, bool simd, const StopCheck& stop) {
  const std::size_t rows = m.n_rows, words = m.words;
  lead.clear();
  std::vector<uint64_t> tables(8 * 256 * words);
  std::size_t r = 0;
  for (std::size_t w = 0; w < words && r < rows; ++w) {
    stop.poll();
    const std::size_t width = words - w;
    const std::size_t valid = (w + 1 == words && (m.n_cols & 63)) ? (m.n_cols & 63) : 64;
    uint64_t strip[64];
    int pivot_bit[64];
    std::size_t found = 0;
    for (std::size_t i = r; i < rows && found < valid; ++i) {
      uint64_t* ri = m.row(i) + w;
      uint64_t s = ri[0];
      if (s == 0) continue;
      uint64_t used = 0;
      for (std::size_t a = 0; a < found; ++a)
        if ((s >> pivot_bit[a]) & 1u) {
          s ^= strip[a];
          used |= uint64_t{1} << a;
        }
      if (s == 0) continue;
      for (; used != 0; used &= used - 1) xor_row(ri, m.row(r + __builtin_ctzll(used)) + w, width, simd);
      const int bit = __builtin_ctzll(s);
      for (std::size_t a = 0; a < found; ++a)
        if ((strip[a] >> bit) & 1u) {
          xor_row(m.row(r + a) + w, ri, width, simd);
          strip[a] ^= s;
        }
      if (i != r + found) std::swap_ranges(ri, ri + width, m.row(r + found) + w);
      strip[found] = s;
      pivot_bit[found] = bit;
      ++found;
    }
    if (found == 0) continue;

    int pivot_at[64];
    for (int b = 0; b < 64; ++b) pivot_at[b] = -1;
    for (std::size_t a = 0; a < found; ++a) pivot_at[pivot_bit[a]] = static_cast<int>(a);
    int groups[8];
    int group_count = 0;
    for (int g = 0; g < 8; ++g) {
      bool any = false;
      for (int b = 0; b < 8; ++b) any = any || pivot_at[8 * g + b] >= 0;
      if (!any) continue;
      groups[group_count++] = g;
      uint64_t* t = tables.data() + static_cast<std::size_t>(g) * 256 * width;
      std::fill(t, t + width, 0);
      for (int idx = 1; idx < 256; ++idx) {
        uint64_t* entry = t + idx * width;
        const uint64_t* prev = t + (idx & (idx - 1)) * width;
        const int a = pivot_at[8 * g + __builtin_ctz(idx)];
        std::copy(prev, prev + width, entry);
        if (a >= 0) xor_row(entry, m.row(r + a) + w, width, simd);
      }
    }
    const uint64_t* src[8];
    for (std::size_t q = r + found; q < rows; ++q) {
      uint64_t* rq = m.row(q) + w;
      const uint64_t s = rq[0];
      if (s == 0) continue;
      int count = 0;
      for (int j = 0; j < group_count; ++j) {
        const int g = groups[j];
        const unsigned byte = static_cast<unsigned>(s >> (8 * g)) & 255u;
        if (byte != 0) src[count++] = tables.data() + (static_cast<std::size_t>(g) * 256 + byte) * width;
      }
      xor_many(rq, src, count, width, simd);
    }
    for (std::size_t a = 0; a < found; ++a) lead.push_back(64 * w + static_cast<std::size_t>(pivot_bit[a]));
    r += found;
  }
  return r;
}

// The translate of the low points, by 0 or by all ones (the inputs of
// weight >= n - e), that holds more points of the side; a threshold
// function's side lies almost wholly in one of them.
struct Translate {
  uint64_t flip = 0;
  uint64_t low_on_side = 0;
};

inline Translate best_translate(const Side& side, int n, int e, const StopCheck& stop) {
  const uint64_t all = (uint64_t{1} << n) - 1;
  uint64_t plain = 0, flipped = 0, seen = 0;
  for (int w = 0; w <= e; ++w)
    for_each_mask_of_weight(n, w, [&](uint64_t y) {
      plain += side.contains(y);
      flipped += side.contains(y ^ all);
      if ((++seen & 0xFFFFF) == 0) stop.poll();
    });
  Translate t;
  if (flipped > plain) {
    t.flip = all;
    t.low_on_side = flipped;
  } else {
    t.low_on_side = plain;
  }
  return t;
}

// What testing one side at degree e takes at most: bytes for the column
// map, the equations kept as rows, the sum tables and a kernel basis; and
// work, in row-word operations of the elimination.
struct Plan {
  uint64_t bytes = 0;
  double work = 0;
};

inline Plan plan_side(const Side& side, int n, int e, std::size_t slack, const StopCheck& stop) {
  Plan p;
  const uint64_t low = monomial_count(n, e);
  if (side.count < low) return p;
  const Translate t = best_translate(side, n, e, stop);
  const uint64_t unknowns = low - t.low_on_side;
  const uint64_t equations = side.count - t.low_on_side;
  const uint64_t kept = std::min<uint64_t>(equations, unknowns + slack);
  const uint64_t words = (unknowns + 63) / 64;
  p.bytes = 4 * low + 8 * words * (kept + 8 * 256 + unknowns);
  p.work = static_cast<double>(kept) * static_cast<double>(words) * static_cast<double>(words);
  return p;
}

// Whether some nonzero polynomial of degree <= e vanishes on the side.
// The rank is first taken over unknowns + slack equations in scrambled
// order; full rank there settles it. Otherwise the kernel of that subset is
// kept as a basis and cut down by every remaining equation in turn (each
// equation that some basis vector violates removes one dimension); a
// nonzero polynomial exists when a dimension survives them all.
inline bool has_annihilator(const Side& side, int n, int e, const ImmunityOptions& options,
                            const StopCheck& stop) {
  const std::size_t slack = options.slack;
  if (side.count < monomial_count(n, e)) return true;  // more unknowns than points
  const ReducedSystem sys(side, n, e, best_translate(side, n, e, stop).flip, stop);
  const std::size_t unknowns = sys.unknowns();
  if (unknowns == 0) return false;
  const uint64_t equations = sys.equations();
  const std::size_t kept = static_cast<std::size_t>(std::min<uint64_t>(equations, unknowns + slack));
  const Scramble order(n);
  const uint64_t size = table_size(n);

  MAT m(kept, unknowns);
  uint64_t i = 0;
  for (std::size_t r = 0; r < kept; ++i) {
    const uint64_t x = order(i);
    if (!sys.is_equation(x)) continue;
    uint64_t* row = m.row(r);
    sys.for_each_term(x, [row](std::size_t c) { row[c >> 6] ^= uint64_t{1} << (c & 63); });
    if ((++r & 1023) == 0) stop.poll();
  }
  std::vector<std::size_t> lead;
  const std::size_t rank = echelon(m, lead, options.simd, stop);
  if (rank == unknowns) return false;
  if (kept == equations) return true;

  // basis[u * zw ...]: bit j is coordinate u of kernel vector j.
  const std::size_t dim = unknowns - rank;
  const std::size_t zw = (dim + 63) / 64;
  std::vector<uint64_t> basis(unknowns * zw, 0);
  {
    std::vector<char> is_lead(unknowns, 0);
    for (std::size_t a = 0; a < rank; ++a) is_lead[lead[a]] = 1;
    std::size_t j = 0;
    for (std::size_t c = 0; c < unknowns; ++c)
      if (!is_lead[c]) {
        basis[c * zw + (j >> 6)] |= uint64_t{1} << (j & 63);
        ++j;
      }
  }
  for (std::size_t a = rank; a-- > 0;) {
    const uint64_t* p = m.row(a);
    uint64_t* target = basis.data() + lead[a] * zw;
    for (std::size_t k = lead[a] >> 6; k < m.words; ++k)
      for (uint64_t b = p[k]; b != 0; b &= b - 1) {
        const std::size_t c = 64 * k + static_cast<std::size_t>(__builtin_ctzll(b));
        if (c == lead[a]) continue;
        const uint64_t* z = basis.data() + c * zw;
        for (std::size_t t = 0; t < zw; ++t) target[t] ^= z[t];
      }
    if ((a & 255) == 0) stop.poll();
  }
  m = MAT();

  std::size_t alive = dim;
  std::vector<uint64_t> dots(zw);
  std::size_t seen = 0;
  // In plain order, which reads the side's bits in sequence; the equations
  // of the subset come round again and cut nothing, the basis lying in
  // their kernel already.
  for (uint64_t x = 0; x < size; ++x) {
    if (!sys.is_equation(x)) continue;
    if ((++seen & 4095) == 0) stop.poll();
    std::fill(dots.begin(), dots.end(), 0);
    sys.for_each_term(x, [&](std::size_t c) {
      const uint64_t* z = basis.data() + c * zw;
      for (std::size_t t = 0; t < zw; ++t) dots[t] ^= z[t];
    });
    std::size_t t0 = 0;
    while (t0 < zw && dots[t0] == 0) ++t0;
    if (t0 == zw) continue;
    // Add the violated vector j0 to every other violated one and drop it.
    const int b0 = __builtin_ctzll(dots[t0]);
    for (std::size_t u = 0; u < unknowns; ++u) {
      uint64_t* z = basis.data() + u * zw;
      if ((z[t0] >> b0) & 1u)
        for (std::size_t t = 0; t < zw; ++t) z[t] ^= dots[t];
    }
    if (--alive == 0) return false;
  }
  return true;
}

// Degree of the indicator of the inputs outside the side: that indicator
// vanishes on the side and is nonzero, so it bounds the side's answer.
inline int complement_degree(const Side& side, int n) {
  std::vector<uint64_t> words(side.in.size());
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = ~side.in[i];
  if (n < 6) words[0] &= (uint64_t{1} << (std::size_t{1} << n)) - 1;
  mobius_packed(words.data(), n);
  static constexpr uint64_t by_weight[7] = {
      0x0000000000000001ull, 0x0000000100010116ull, 0x0001011601161668ull,
      0x0116166816686880ull, 0x1668688068808000ull, 0x6880800080000000ull,
      0x8000000000000000ull};
  int best = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == 0) continue;
    int top = 6;
    while ((words[i] & by_weight[top]) == 0) --top;
    best = std::max(best, __builtin_popcountll(i) + top);
  }
  return best;
}

}  // namespace immunity_detail

// Algebraic immunity of the 2^n entries of table, 0 <= n <= 30 (see the top
// of this file). Polls stop between blocks of work; throws Interrupted or
// std::bad_alloc.
inline ImmunityResult algebraic_immunity_direct(const int32_t* table, int n, const StopCheck& stop) {
  using namespace immunity_detail;
  ImmunityResult out;
  const int d = (n >> 1) + (n & 1);
  const Sides table_sides = sides_of(table, n, stop);
  if (table_sides.constant) return out;
  const Side& zero = table_sides.zero;
  const Side& one = table_sides.one;
  const bool one_active = table_sides.one_active;
  DirectSide s0(zero, n);
  DirectSide s1(one_active ? one : zero, n);
  s0.add_weight(0, stop);
  if (one_active) s1.add_weight(0, stop);
  for (int w = 1; w < d; ++w) {
    const bool found0 = s0.add_weight(w, stop);
    const bool found1 = one_active && s1.add_weight(w, stop);
    if (found0 || found1) {
      out.value = w;
      return out;
    }
  }
  out.value = d;
  return out;
}


// Algebraic immunity of the 2^n entries of table, 0 <= n <= 30 (see the top
// of this file), through the reduced systems, degree by degree. Before each
// degree the larger of its two systems is sized against the budget. Polls
// stop between blocks of work; throws Interrupted or std::bad_alloc.
inline ImmunityResult algebraic_immunity(const int32_t* table, int n, const ImmunityOptions& options,
                                         const StopCheck& stop) {
  using namespace immunity_detail;
  ImmunityResult out;
  const uint64_t size = table_size(n);
  const int d = (n >> 1) + (n & 1);
  const Sides table_sides = sides_of(table, n, stop);
  if (table_sides.constant) return out;
  const Side& zero = table_sides.zero;
  const Side& one = table_sides.one;
  const bool one_active = table_sides.one_active;
  int bound = std::min(d, complement_degree(zero, n));
  if (one_active) bound = std::min(bound, complement_degree(one, n));
  const Side* sides[2] = {&zero, &one};
  const int side_count = one_active ? 2 : 1;

  struct Level {
    Plan side[2];
    uint64_t bytes() const { return std::max(side[0].bytes, side[1].bytes); }
    double work() const { return side[0].work + side[1].work; }
  };
  auto plan_level = [&](int e) {
    Level level;
    for (int v = 0; v < side_count; ++v) level.side[v] = plan_side(*sides[v], n, e, options.slack, stop);
    return level;
  };
  // The cheaper side first: when it has an annihilator the other is moot.
  auto any_annihilator = [&](int e, const Level& level) {
    const int first = (side_count == 2 && level.side[1].work < level.side[0].work) ? 1 : 0;
    for (int k = 0; k < side_count; ++k)
      if (has_annihilator(*sides[k == 0 ? first : 1 - first], n, e, options, stop)) return true;
    return false;
  };

  // Work of a degree, guessed without listing its points: each side holds
  // its share of the low points.
  auto estimated_work = [&](int e) {
    double total = 0;
    for (int v = 0; v < side_count; ++v) {
      const double off = static_cast<double>(size - sides[v]->count) / static_cast<double>(size);
      const double unknowns = static_cast<double>(monomial_count(n, e)) * off;
      total += unknowns * unknowns * unknowns / 4096.0;
    }
    return total;
  };

  // Degrees go up from 1 while they are cheap. Once a degree costs a good
  // part of the highest one worth testing, that one goes first: full rank
  // there on both sides settles the answer at once, which is the usual case;
  // otherwise the answer is at most that degree and the climb goes on.
  int top = bound;  // the answer is at most top
  bool probed = false;
  for (int e = 1; e < top; ++e) {
    const Level level = plan_level(e);
    if (!probed && e + 1 < top && estimated_work(e) * 16 >= estimated_work(top - 1)) {
      probed = true;
      const Level high = plan_level(top - 1);
      if (high.bytes() <= options.memory_budget) {
        if (!any_annihilator(top - 1, high)) {
          out.value = top;
          return out;
        }
        top = top - 1;
        if (e >= top) break;
      }
    }
    if (level.bytes() > options.memory_budget) {
      out.over_budget = true;
      out.reached = e - 1;
      out.needed = level.bytes();
      return out;
    }
    if (any_annihilator(e, level)) {
      out.value = e;
      return out;
    }
  }
  out.value = top;
  return out;
}

}  // namespace vantrix

#endif
