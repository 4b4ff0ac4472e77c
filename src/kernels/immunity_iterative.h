// Whether one side of a truth table has an annihilator of degree <= e, by
// block Lanczos over GF(2) on an operator that is never formed: memory grows
// as 2^n words, not as the square of the number of unknowns. No R headers.
//
// The system is the reduced one of immunity_reduced.h: a polynomial g of
// degree <= e is fixed by its values at the low points (weight <= e); those
// on the side are 0, the others are the U unknowns, and every side point of
// weight > e gives one of E equations g(x) = 0. The map A from unknowns to
// equations is: place the values at their low points in a 2^n-entry array,
// run the subset-sum (Moebius) transform, which gives the coefficients at
// the low monomials, clear the coefficients above weight e, run it again,
// which gives the values of g, and read the equations' points. Its
// transpose runs the same steps backwards with the superset-sum transform.
// Each array entry is a 64-bit word, so one pass moves 64 vectors, the
// block of the Lanczos iteration.
//
// Lanczos needs a symmetric operator; B = (QA)^T (QA), Q a random unit
// lower-triangular map on the equations, has ker A inside its kernel. The
// answers are certified, not guessed (has_annihilator_iterative() below):
//  - an annihilator is believed only after its truth table, recomputed from
//    its values by two more transforms, is checked to vanish on every point
//    of the side (annihilates());
//  - "no annihilator" is said only when a block Y of 64 uniformly random
//    vectors is found in the image of B plus a correction for the part of
//    ker B that a kernel search found and A does not annihilate, B X = Y
//    checked exactly; were A not injective, that operator would be singular
//    and this would happen with probability at most 2^-64.
// Over GF(2), B is singular for about half of the Q even when A is
// injective (a random symmetric form is degenerate on a random subspace
// with probability about 0.58), which is why the kernel search comes first.
// The generator is seeded from n, e and the side's size, so the same input
// takes the same path every time.
#ifndef VANTRIX_KERNELS_IMMUNITY_ITERATIVE_H
#define VANTRIX_KERNELS_IMMUNITY_ITERATIVE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bits.h"
#include "immunity_reduced.h"
#include "memory.h"
#include "monomials.h"
#include "random.h"
#include "simd.h"
#include "stop.h"

namespace vantrix {
namespace immunity_detail {

// --- word-wise transforms over 2^n entries of 64 lanes ----------------------

// Three levels at once, h the stride of the lowest (h >= 4): each group of
// eight entries is read and written once, four words of a stride at a
// time. Subset sums add the entry below into the one above; superset sums
// go the other way. Written on the compiler's vector type so that the same
// lines give two 128-bit operations a step by default and one 256-bit one
// in the AVX2 version below.
typedef uint64_t Words4 __attribute__((vector_size(32)));

#define VX_TRANSFORM_BODY                                                                     \
  for (std::size_t base = 0; base < size; base += 8 * h)                                      \
    for (std::size_t j = base; j < base + h; j += 4) {                                        \
      Words4 x[8];                                                                            \
      for (int m = 0; m < 8; ++m) std::memcpy(&x[m], a + j + m * h, sizeof(Words4));          \
      if (up) {                                                                               \
        x[1] ^= x[0]; x[3] ^= x[2]; x[5] ^= x[4]; x[7] ^= x[6];                               \
        x[2] ^= x[0]; x[3] ^= x[1]; x[6] ^= x[4]; x[7] ^= x[5];                               \
        x[4] ^= x[0]; x[5] ^= x[1]; x[6] ^= x[2]; x[7] ^= x[3];                               \
      } else {                                                                                \
        x[0] ^= x[1]; x[2] ^= x[3]; x[4] ^= x[5]; x[6] ^= x[7];                               \
        x[0] ^= x[2]; x[1] ^= x[3]; x[4] ^= x[6]; x[5] ^= x[7];                               \
        x[0] ^= x[4]; x[1] ^= x[5]; x[2] ^= x[6]; x[3] ^= x[7];                               \
      }                                                                                       \
      for (int m = 0; m < 8; ++m) std::memcpy(a + j + m * h, &x[m], sizeof(Words4));          \
    }

inline void levels3_portable(uint64_t* a, std::size_t size, std::size_t h, bool up) noexcept {
  VX_TRANSFORM_BODY
}

#if VANTRIX_HAVE_AVX2_PATH
__attribute__((target("avx2"))) inline void levels3_avx2(uint64_t* a, std::size_t size, std::size_t h,
                                                         bool up) noexcept {
  VX_TRANSFORM_BODY
}
#endif
#undef VX_TRANSFORM_BODY

// One level at stride h, any h.
inline void levels1(uint64_t* a, std::size_t size, std::size_t h, bool up) noexcept {
  for (std::size_t base = 0; base < size; base += 2 * h)
    for (std::size_t j = base; j < base + h; ++j) {
      if (up)
        a[j + h] ^= a[j];
      else
        a[j] ^= a[j + h];
    }
}

// The set of simd.h in use picks the version, so that the tests that run
// on the portable set run this on it too.
inline bool transform_on_avx2() {
#if VANTRIX_HAVE_AVX2_PATH
  return kernels().name[0] == 'a';
#else
  return false;
#endif
}

// Levels 0 and 1 in one pass, four neighbouring words at a time.
inline void levels01(uint64_t* a, std::size_t size, bool up) noexcept {
  for (std::size_t j = 0; j < size; j += 4) {
    uint64_t x0 = a[j], x1 = a[j + 1], x2 = a[j + 2], x3 = a[j + 3];
    if (up) {
      x1 ^= x0; x3 ^= x2; x2 ^= x0; x3 ^= x1;
    } else {
      x0 ^= x1; x2 ^= x3; x0 ^= x2; x1 ^= x3;
    }
    a[j] = x0; a[j + 1] = x1; a[j + 2] = x2; a[j + 3] = x3;
  }
}

// Levels lo .. hi - 1 of the transform of a (size entries).
inline void transform_levels(uint64_t* a, std::size_t size, int lo, int hi, bool up, bool avx2) noexcept {
  int k = lo;
  if (k == 0 && hi >= 2) {
    levels01(a, size, up);
    k = 2;
  }
  for (; k < hi && k < 2; ++k) levels1(a, size, std::size_t{1} << k, up);
  for (; k + 3 <= hi; k += 3) {
#if VANTRIX_HAVE_AVX2_PATH
    if (avx2) {
      levels3_avx2(a, size, std::size_t{1} << k, up);
      continue;
    }
#endif
    (void)avx2;
    levels3_portable(a, size, std::size_t{1} << k, up);
  }
  for (; k < hi; ++k) levels1(a, size, std::size_t{1} << k, up);
}

// Entries of a block whose low levels are done while it stays in the
// second-level cache (128 KiB); the levels above run over the whole array.
constexpr int kCachedLevels = 14;

// kUp: a[x] becomes the XOR of a[y] over y subset of x (the Moebius
// transform, values from coefficients and back); otherwise over y superset
// of x, its transpose.
template <bool kUp>
inline void word_transform(uint64_t* a, int n) {
  const bool avx2 = transform_on_avx2();
  const std::size_t size = table_size(n);
  const int cached = std::min(n, kCachedLevels);
  const std::size_t block = table_size(cached);
  for (std::size_t b = 0; b < size; b += block) transform_levels(a + b, block, 0, cached, kUp, avx2);
  transform_levels(a, size, cached, n, kUp, avx2);
}

// --- 64 x 64 matrices over GF(2) ------------------------------------------
// Row a is word a; bit b of it is entry (a, b). A block of vectors is an
// array of words, word i holding coordinate i of the 64 vectors (bit b for
// vector b): the rows of a len x 64 matrix.

struct Mat64 {
  uint64_t r[64];
};

inline Mat64 zero64() noexcept {
  Mat64 m;
  std::memset(m.r, 0, sizeof m.r);
  return m;
}

inline Mat64 identity64() noexcept {
  Mat64 m;
  for (int a = 0; a < 64; ++a) m.r[a] = uint64_t{1} << a;
  return m;
}

inline bool is_zero(const Mat64& m) noexcept {
  uint64_t any = 0;
  for (int a = 0; a < 64; ++a) any |= m.r[a];
  return any == 0;
}

// Sums of the rows of m by each byte of a selector word: table[8 * 256].
inline void row_sums(const Mat64& m, uint64_t* table) noexcept {
  for (int g = 0; g < 8; ++g) {
    uint64_t* t = table + 256 * g;
    t[0] = 0;
    for (unsigned idx = 1; idx < 256; ++idx)
      t[idx] = t[idx & (idx - 1)] ^ m.r[8 * g + __builtin_ctz(idx)];
  }
}

inline uint64_t select_rows(const uint64_t* table, uint64_t s) noexcept {
  uint64_t out = 0;
  for (int g = 0; g < 8; ++g) out ^= table[256 * g + ((s >> (8 * g)) & 255u)];
  return out;
}

inline Mat64 multiply(const Mat64& p, const Mat64& q) noexcept {
  Mat64 out;
  for (int a = 0; a < 64; ++a) {
    uint64_t acc = 0;
    for (uint64_t s = p.r[a]; s != 0; s &= s - 1) acc ^= q.r[__builtin_ctzll(s)];
    out.r[a] = acc;
  }
  return out;
}

inline Mat64 add(const Mat64& p, const Mat64& q) noexcept {
  Mat64 out;
  for (int a = 0; a < 64; ++a) out.r[a] = p.r[a] ^ q.r[a];
  return out;
}

// m with its columns outside mask cleared (m times the diagonal of mask).
inline Mat64 mask_columns(const Mat64& m, uint64_t mask) noexcept {
  Mat64 out;
  for (int a = 0; a < 64; ++a) out.r[a] = m.r[a] & mask;
  return out;
}

// v^T w for two blocks of len words: entry (a, b) is the parity of the
// coordinates where vector a of v and vector b of w are both 1. Byte-wise
// accumulation, then one expansion.
inline Mat64 inner(const uint64_t* v, const uint64_t* w, std::size_t len) {
  std::vector<uint64_t> acc(8 * 256, 0);
  for (std::size_t i = 0; i < len; ++i) {
    const uint64_t s = v[i], x = w[i];
    for (int g = 0; g < 8; ++g) acc[256 * g + ((s >> (8 * g)) & 255u)] ^= x;
  }
  Mat64 out = zero64();
  for (int g = 0; g < 8; ++g)
    for (unsigned idx = 1; idx < 256; ++idx) {
      const uint64_t x = acc[256 * g + idx];
      if (x == 0) continue;
      for (unsigned b = idx; b != 0; b &= b - 1) out.r[8 * g + __builtin_ctz(b)] ^= x;
    }
  return out;
}

// --- the operator ------------------------------------------------------------

class SideOperator {
 public:
  SideOperator(const Side& side, int n, int e, const StopCheck& stop) : side_(side), n_(n), e_(e) {
    const std::size_t size = table_size(n);
    StopPoller poller(stop);
    for (std::size_t x = 0; x < size; ++x) {
      const bool low = bit_count(x) <= e;
      const bool on = side.contains(x);
      if (low && !on) unknown_.push_back(static_cast<uint32_t>(x));
      if (!low && on) equation_.push_back(static_cast<uint32_t>(x));
      poller.done(1);
    }
    // Weights split as the low half of the bits plus the high half, so that
    // clearing the high coefficients needs no popcount an entry.
    half_ = n / 2;
    low_weight_.resize(table_size(half_));
    for (std::size_t i = 0; i < low_weight_.size(); ++i) low_weight_[i] = static_cast<uint8_t>(bit_count(i));
    scratch_.assign(size, 0);
    prefer_huge_pages(scratch_.data(), size * sizeof(uint64_t));
    partner_.assign(equation_.size(), 0);
    take_.assign(equation_.size(), 0);
  }

  std::size_t unknowns() const noexcept { return unknown_.size(); }
  std::size_t equations() const noexcept { return equation_.size(); }

  // A fresh Q: equation j also takes equation partner[j] < j, or not, at
  // random; the first trial takes Q = I.
  void draw_mix(Xoshiro256& rng, bool plain) {
    mixed_ = !plain;
    for (std::size_t j = 0; j < equation_.size(); ++j) {
      const uint64_t r = rng.next();
      take_[j] = (!plain && j > 0 && (r & 1u)) ? ~uint64_t{0} : 0;
      partner_[j] = j > 0 ? static_cast<uint32_t>((r >> 1) % j) : 0;
    }
  }

  // out (E words) = A in (U words).
  void apply(const uint64_t* in, uint64_t* out, StopPoller& poller) {
    uint64_t* a = scratch_.data();
    std::fill(scratch_.begin(), scratch_.end(), 0);
    for (std::size_t i = 0; i < unknown_.size(); ++i) a[unknown_[i]] = in[i];
    word_transform<true>(a, n_);
    clear_high(a);
    word_transform<true>(a, n_);
    for (std::size_t j = 0; j < equation_.size(); ++j) out[j] = a[equation_[j]];
    poller.done(2 * static_cast<std::size_t>(n_) * scratch_.size());
  }

  // out (U words) = A^T in (E words).
  void apply_transpose(const uint64_t* in, uint64_t* out, StopPoller& poller) {
    uint64_t* a = scratch_.data();
    std::fill(scratch_.begin(), scratch_.end(), 0);
    for (std::size_t j = 0; j < equation_.size(); ++j) a[equation_[j]] = in[j];
    word_transform<false>(a, n_);
    clear_high(a);
    word_transform<false>(a, n_);
    for (std::size_t i = 0; i < unknown_.size(); ++i) out[i] = a[unknown_[i]];
    poller.done(2 * static_cast<std::size_t>(n_) * scratch_.size());
  }

  // out (U words) = B in = A^T Q^T Q A in; work holds E words.
  void apply_normal(const uint64_t* in, uint64_t* out, std::vector<uint64_t>& work, StopPoller& poller) {
    work.resize(equation_.size());
    apply(in, work.data(), poller);
    if (mixed_) {
      // Q in place, from the last equation down: each partner, below j, is
      // still unmixed when read.
      for (std::size_t j = equation_.size(); j-- > 1;) work[j] ^= work[partner_[j]] & take_[j];
      // Q^T in place, from the first up: equation j goes into its partner,
      // below j, and is itself written only by equations above it.
      for (std::size_t j = 1; j < equation_.size(); ++j) work[partner_[j]] ^= work[j] & take_[j];
    }
    apply_transpose(work.data(), out, poller);
  }

  // The lanes of values (U words) whose polynomial is nonzero and vanishes
  // at every point of the side: its truth table recomputed from the values
  // at the low points and read at every input.
  uint64_t annihilates(const uint64_t* values, StopPoller& poller) {
    uint64_t* a = scratch_.data();
    std::fill(scratch_.begin(), scratch_.end(), 0);
    for (std::size_t i = 0; i < unknown_.size(); ++i) a[unknown_[i]] = values[i];
    word_transform<true>(a, n_);
    clear_high(a);
    word_transform<true>(a, n_);
    uint64_t nonzero = 0, violated = 0;
    const std::size_t size = scratch_.size();
    for (std::size_t x = 0; x < size; ++x) {
      nonzero |= a[x];
      if (side_.contains(x)) violated |= a[x];
    }
    poller.done(3 * static_cast<std::size_t>(n_) * size);
    return nonzero & ~violated;
  }

 private:
  void clear_high(uint64_t* a) const noexcept {
    const std::size_t lows = low_weight_.size();
    const std::size_t highs = table_size(n_ - half_);
    for (std::size_t h = 0; h < highs; ++h) {
      const int wh = bit_count(h);
      uint64_t* row = a + h * lows;
      for (std::size_t l = 0; l < lows; ++l)
        row[l] &= uint64_t{0} - static_cast<uint64_t>(wh + low_weight_[l] <= e_);
    }
  }

  const Side& side_;
  int n_, e_;
  int half_ = 0;
  std::vector<uint32_t> unknown_, equation_;
  std::vector<uint8_t> low_weight_;
  std::vector<uint64_t> scratch_;
  std::vector<uint32_t> partner_;
  std::vector<uint64_t> take_;
  bool mixed_ = false;
};

// --- block Lanczos -----------------------------------------------------------

// The columns of t = V^T B V to keep and W = S (S^T t S)^-1 S^T, by
// elimination on [t | I] with the columns left out last time taken first,
// so that every column is kept at least every other step (Montgomery's
// choice). Returns the mask of kept columns; 0 when no choice exists.
inline uint64_t choose_columns(const Mat64& t, uint64_t last, Mat64& w) {
  uint64_t left[64], right[64];
  for (int a = 0; a < 64; ++a) {
    left[a] = t.r[a];
    right[a] = uint64_t{1} << a;
  }
  int order[64], k = 0;
  for (int c = 0; c < 64; ++c)
    if (!((last >> c) & 1u)) order[k++] = c;
  for (int c = 0; c < 64; ++c)
    if ((last >> c) & 1u) order[k++] = c;
  uint64_t kept = 0;
  for (int j = 0; j < 64; ++j) {
    const int c = order[j];
    const uint64_t bit = uint64_t{1} << c;
    for (int q = j; q < 64; ++q) {
      const int r = order[q];
      if (left[r] & bit) {
        std::swap(left[r], left[c]);
        std::swap(right[r], right[c]);
        break;
      }
    }
    if (left[c] & bit) {
      kept |= bit;
      for (int q = 0; q < 64; ++q) {
        const int r = order[q];
        if (r != c && (left[r] & bit)) {
          left[r] ^= left[c];
          right[r] ^= right[c];
        }
      }
    } else {
      int found = -1;
      for (int q = j; q < 64; ++q)
        if (right[order[q]] & bit) {
          found = order[q];
          break;
        }
      if (found < 0) return 0;
      std::swap(left[found], left[c]);
      std::swap(right[found], right[c]);
      for (int q = 0; q < 64; ++q) {
        const int r = order[q];
        if (r != c && (right[r] & bit)) {
          left[r] ^= left[c];
          right[r] ^= right[c];
        }
      }
      left[c] = right[c] = 0;
    }
  }
  if ((kept | last) != ~uint64_t{0}) return 0;
  for (int a = 0; a < 64; ++a) w.r[a] = right[a];
  return kept;
}

// out[i] ^= v1[i] m1 ^ v2[i] m2 ^ v3[i] m3 (blocks times 64 x 64 matrices);
// any of v2, v3 may be null.
inline void add_products(uint64_t* out, std::size_t len, const uint64_t* v1, const Mat64& m1,
                         const uint64_t* v2, const Mat64& m2, const uint64_t* v3, const Mat64& m3) {
  std::vector<uint64_t> t(3 * 8 * 256);
  row_sums(m1, t.data());
  if (v2) row_sums(m2, t.data() + 2048);
  if (v3) row_sums(m3, t.data() + 4096);
  for (std::size_t i = 0; i < len; ++i) {
    uint64_t x = select_rows(t.data(), v1[i]);
    if (v2) x ^= select_rows(t.data() + 2048, v2[i]);
    if (v3) x ^= select_rows(t.data() + 4096, v3[i]);
    out[i] ^= x;
  }
}

// X with B X = y as far as the Krylov space of y reaches; last is left with
// the final V, which is zero when the space closed without breaking down.
// map(in, out) is B, symmetric, on blocks of y.size() words.
template <typename Map>
inline void block_lanczos(Map&& map, const std::vector<uint64_t>& y, std::vector<uint64_t>& x,
                          std::vector<uint64_t>& last, StopPoller& poller) {
  const std::size_t u = y.size();
  std::vector<uint64_t> v(y), vp(u, 0), vpp(u, 0), av(u), next(u);
  x.assign(u, 0);
  Mat64 w_p = zero64(), w_pp = zero64(), t_p = zero64(), t2_p = zero64();
  uint64_t s_p = ~uint64_t{0};
  const Mat64 id = identity64();
  const std::size_t cap = u / 32 + 64;
  for (std::size_t step = 0; step < cap; ++step) {
    map(v.data(), av.data());
    const Mat64 t = inner(v.data(), av.data(), u);
    if (is_zero(t)) break;
    const Mat64 t2 = inner(av.data(), av.data(), u);
    Mat64 w;
    const uint64_t s = choose_columns(t, s_p, w);
    if (s == 0) break;
    // x += V W V^T y
    const Mat64 vy = inner(v.data(), y.data(), u);
    add_products(x.data(), u, v.data(), multiply(w, vy), nullptr, id, nullptr, id);
    // V' = B V S S^T + V D + V_p E + V_pp F
    const Mat64 d = add(id, multiply(w, add(mask_columns(t2, s), t)));
    const Mat64 e = mask_columns(multiply(w_p, t), s);
    const Mat64 f = mask_columns(multiply(multiply(w_pp, add(id, multiply(t_p, w_p))),
                                          add(mask_columns(t2_p, s_p), t_p)),
                                 s);
    for (std::size_t i = 0; i < u; ++i) next[i] = av[i] & s;
    add_products(next.data(), u, v.data(), d, vp.data(), e, vpp.data(), f);
    poller.done(40 * u);
    std::swap(vpp, vp);
    std::swap(vp, v);
    std::swap(v, next);
    w_pp = w_p;
    w_p = w;
    t_p = t;
    t2_p = t2;
    s_p = s;
  }
  last.swap(v);
}

// Vectors of the span of the columns of k1 and k2 (`len` words each) that
// map(in, out) sends to zero, as the lanes of one block: a null vector c of
// the 128 columns [map k1 | map k2] gives k1 c1 + k2 c2. Lanes beyond their
// number are 0; some lanes may be 0 or repeat others.
template <typename Map>
inline std::vector<uint64_t> kernel_combinations(Map&& map, std::size_t out_len, const std::vector<uint64_t>& k1,
                                                 const std::vector<uint64_t>& k2, StopPoller& poller) {
  const std::size_t len = k1.size();
  std::vector<uint64_t> a1(out_len), a2(out_len);
  map(k1.data(), a1.data());
  map(k2.data(), a2.data());
  // Rows of 128 bits (a1 | a2) in a reduced echelon basis.
  std::vector<uint64_t> basis;  // two words a row
  std::vector<int> pivot;
  auto bit_of = [](const uint64_t* row, int p) -> uint64_t { return (row[p >> 6] >> (p & 63)) & 1u; };
  for (std::size_t j = 0; j < out_len && pivot.size() < 128; ++j) {
    uint64_t r[2] = {a1[j], a2[j]};
    for (std::size_t b = 0; b < pivot.size() && (r[0] | r[1]); ++b)
      if (bit_of(r, pivot[b])) {
        r[0] ^= basis[2 * b];
        r[1] ^= basis[2 * b + 1];
      }
    if ((r[0] | r[1]) == 0) continue;
    const int p = r[0] ? __builtin_ctzll(r[0]) : 64 + __builtin_ctzll(r[1]);
    for (std::size_t b = 0; b < pivot.size(); ++b)
      if (bit_of(&basis[2 * b], p)) {
        basis[2 * b] ^= r[0];
        basis[2 * b + 1] ^= r[1];
      }
    basis.push_back(r[0]);
    basis.push_back(r[1]);
    pivot.push_back(p);
    poller.done(2 * pivot.size());
  }
  // A null vector for every free column f: bit f, and the pivot of every
  // row holding f.
  std::vector<char> is_pivot(128, 0);
  for (int p : pivot) is_pivot[p] = 1;
  std::vector<uint64_t> c;  // two words a null vector
  for (int f = 0; f < 128 && c.size() < 128; ++f) {
    if (is_pivot[f]) continue;
    uint64_t m[2] = {0, 0};
    m[f >> 6] |= uint64_t{1} << (f & 63);
    for (std::size_t b = 0; b < pivot.size(); ++b)
      if (bit_of(&basis[2 * b], f)) m[pivot[b] >> 6] |= uint64_t{1} << (pivot[b] & 63);
    c.push_back(m[0]);
    c.push_back(m[1]);
  }
  std::vector<uint64_t> out(len, 0);
  const std::size_t count = c.size() / 2;
  for (std::size_t i = 0; i < len; ++i) {
    uint64_t word = 0;
    for (std::size_t t = 0; t < count; ++t)
      word |= static_cast<uint64_t>((bit_count(k1[i] & c[2 * t]) + bit_count(k2[i] & c[2 * t + 1])) & 1) << t;
    out[i] = word;
  }
  poller.done(len * count);
  return out;
}

// The lanes of k made independent, each with a coordinate of its own: on
// return lane j (j < rank) is 1 at pivot[j] and every other lane is 0 there;
// the remaining lanes are 0. Returns the rank.
inline int independent_lanes(std::vector<uint64_t>& k, std::size_t (&pivot)[64], StopPoller& poller) {
  int rank = 0;
  for (int lane = 0; lane < 64; ++lane) {
    const uint64_t bit = uint64_t{1} << lane;
    std::size_t p = 0;
    while (p < k.size() && !(k[p] & bit)) ++p;
    poller.done(p + 1);
    if (p == k.size()) continue;
    // Clear p from every other lane, then move the lane to position rank.
    const uint64_t others = k[p] & ~bit;
    for (auto& word : k)
      if (word & bit) word ^= others;
    const uint64_t to = uint64_t{1} << rank;
    if (to != bit)
      for (auto& word : k) {
        const uint64_t b = (word >> lane) & 1u;
        word = (word & ~(bit | to)) | (b << rank);
      }
    poller.done(2 * k.size());
    pivot[rank++] = p;
  }
  return rank;
}

// Trials before the side is given up as undecided; one nearly always
// settles it (see below).
constexpr int kIterativeTrials = 8;

struct IterativeVerdict {
  bool decided = false;
  bool annihilator = false;
  int runs = 0;  // Lanczos runs taken, for the benchmarks
  bool eliminated = false;  // decided by the dense elimination after all
};

constexpr std::size_t kExactFallbackUnknowns = 4096;

// Whether a nonzero polynomial of degree <= e vanishes on the side. A
// trial, for one random Q:
//  1. A kernel search: Lanczos on B X = B Z for a random block Z leaves
//     X + Z, with the final V, spanning (nearly always) all of ker B; the
//     combinations of them that B sends to zero, exactly, span a part K of
//     ker B, and those that A sends to zero are checked as annihilators.
//  2. Otherwise A is injective on K, and what remains is to show that ker B
//     is no larger than K: then ker A, which lies in ker B, is 0. With a
//     basis of K, r vectors, each 1 at a coordinate p_i where the others
//     are 0, B' = B + sum e_{p_i} e_{p_i}^T is nonsingular when ker B = K
//     (B'v = 0 puts Bv, in (ker B)^perp, at the p_i alone, where K^perp has
//     0, so Bv = 0 and v in K, whose coordinates at the p_i are then 0), and
//     singular when ker B is larger (its rank is at most rank B + r). B'
//     X = Y verified exactly for a block Y of 64 columns drawn uniformly
//     shows B' nonsingular: were it singular, each column would lie in its
//     image with probability at most 1/2, so all 64 with at most 2^-64.
// A trial thus says "no annihilator" wrongly with probability at most
// 2^-64, whatever Q was, and the kIterativeTrials of a side and degree with
// at most 2^-61. A trial that shows neither (Lanczos broke down, or K missed part
// of ker B) is repeated with a new Q.
inline IterativeVerdict has_annihilator_iterative(const Side& side, int n, int e, const StopCheck& stop) {
  IterativeVerdict verdict;
  verdict.decided = true;
  if (side.count < monomial_count(n, e)) {
    verdict.annihilator = true;  // more unknowns than points
    return verdict;
  }
  StopPoller poller(stop);
  SideOperator op(side, n, e, stop);
  const std::size_t u = op.unknowns();
  if (u == 0) return verdict;
  const uint32_t seed[3] = {static_cast<uint32_t>(n), static_cast<uint32_t>(e),
                            static_cast<uint32_t>(side.count)};
  Xoshiro256 rng(seed, 3);
  auto random_block = [&](std::vector<uint64_t>& b) {
    b.resize(u);
    for (auto& word : b) word = rng.next();
  };
  std::vector<uint64_t> work;
  auto normal = [&](const uint64_t* in, uint64_t* out) { op.apply_normal(in, out, work, poller); };
  auto plain = [&](const uint64_t* in, uint64_t* out) { op.apply(in, out, poller); };
  std::size_t pivot[64];
  int rank = 0;
  auto shifted = [&](const uint64_t* in, uint64_t* out) {
    op.apply_normal(in, out, work, poller);
    for (int j = 0; j < rank; ++j) out[pivot[j]] ^= in[pivot[j]];
  };
  std::vector<uint64_t> y, x, last, check, z, bz(u);
  const std::vector<uint64_t> none(u, 0);
  for (int trial = 0; trial < kIterativeTrials; ++trial) {
    op.draw_mix(rng, trial == 0);
    random_block(z);
    normal(z.data(), bz.data());
    block_lanczos(normal, bz, x, last, poller);
    ++verdict.runs;
    for (std::size_t i = 0; i < u; ++i) x[i] ^= z[i];
    std::vector<uint64_t> in_b = kernel_combinations(normal, u, x, last, poller);
    const std::vector<uint64_t> in_a = kernel_combinations(plain, op.equations(), in_b, none, poller);
    if (op.annihilates(in_a.data(), poller) != 0) {
      verdict.annihilator = true;
      return verdict;
    }
    rank = independent_lanes(in_b, pivot, poller);
    random_block(y);
    block_lanczos(shifted, y, x, last, poller);
    ++verdict.runs;
    check.resize(u);
    shifted(x.data(), check.data());
    if (check == y) return verdict;
  }
  // Blocks of 64 vectors in a space of not many more dimensions break down
  // more often than not; such a system is small, and eliminated exactly.
  if (u <= kExactFallbackUnknowns) {
    verdict.annihilator = has_annihilator(side, n, e, 64, stop);
    verdict.eliminated = true;
    return verdict;
  }
  verdict.decided = false;
  return verdict;
}

// Bytes has_annihilator_iterative() takes for a side with `unknowns` low
// points off it and `equations` points above weight e on it: the 2^n-word
// scratch, the positions, the Q of the equations, eleven blocks of unknowns
// and three of equations.
inline uint64_t iterative_bytes(int n, uint64_t unknowns, uint64_t equations) {
  return 8 * table_size(n) + table_size(n / 2) + 4 * (unknowns + equations) + 12 * equations +
         8 * (11 * unknowns + 3 * equations) + 3 * 8 * 2048;
}

}  // namespace immunity_detail
}  // namespace vantrix

#endif
