// The autocorrelation of a Boolean function and what is read from it and from
// the Walsh spectrum: indicators, linear structures, the propagation
// criterion, plateaus, symmetry and derivatives. Plain C++ over packed truth
// tables (entry x is bit x % 64 of little-endian word x / 64, read from bytes
// so that no alignment is assumed), no R headers.
//
// Everything here rests on the Walsh transform of the packed words, whose
// last pass hands the finished spectrum to a fold (sink.h) run by run, so no
// spectrum is stored unless the fold stores it. Delta(a) = sum over x of
// (-1)^(f(x) + f(x + a)) is the Walsh-Hadamard transform of W^2 divided by
// 2^n, taken modulo 2^31 - 1 (simd/modular_autocorrelation.h): both
// transforms run in one table of 2^n 32-bit entries, the result itself when
// Delta is stored.
#ifndef VANTRIX_KERNELS_AUTOCORRELATION_H
#define VANTRIX_KERNELS_AUTOCORRELATION_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bits.h"
#include "memory.h"
#include "packed.h"
#include "properties.h"
#include "simd.h"
#include "sink.h"
#include "stop.h"
#include "transforms.h"

namespace vantrix {

// Word i of a packed table held as bytes.
inline uint64_t packed_word(const unsigned char* bits, std::size_t i) noexcept {
  uint64_t w;
  std::memcpy(&w, bits + 8 * i, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

inline void store_packed_word(unsigned char* bits, std::size_t i, uint64_t w) noexcept {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  std::memcpy(bits + 8 * i, &w, sizeof w);
}

// A packed table as the words the transforms read: the bytes themselves
// where they already are such words (little-endian and aligned), else a copy.
class PackedWords {
 public:
  PackedWords(const unsigned char* bits, int n) {
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_BIG_ENDIAN__
    if (reinterpret_cast<std::uintptr_t>(bits) % alignof(uint64_t) == 0) {
      words_ = reinterpret_cast<const uint64_t*>(bits);
      return;
    }
#endif
    const std::size_t count = packed_words(n);
    copy_.reset(new uint64_t[count]);
    for (std::size_t i = 0; i < count; ++i) copy_[i] = packed_word(bits, i);
    words_ = copy_.get();
  }
  const uint64_t* data() const { return words_; }

 private:
  std::unique_ptr<uint64_t[]> copy_;
  const uint64_t* words_ = nullptr;
};

// Folds the Walsh spectrum of a packed table, each coefficient handed to
// fold once (sink.h). Holds 2^n 32-bit entries of scratch for n >= 6.
// Throws std::bad_alloc or Interrupted.
void walsh_fold_packed(const unsigned char* bits, int n, const CoefficientSink& fold,
                       const StopCheck& stop);

// ---- the autocorrelation ----

// Delta of a packed table: stored as out[a] when out is given (2^n
// entries), else each Delta(a) handed to fold once, as a 32-bit value
// (|Delta| <= 2^n), in runs as sink.h describes. The Walsh spectrum it
// starts from goes to spectrum as well, when that is given. Holds 2^n
// int32_t of scratch when out is not given. Throws std::bad_alloc or
// Interrupted.
void autocorrelation_of_packed(const unsigned char* bits, int n, int32_t* out,
                               const CoefficientSink* fold, const StopCheck& stop,
                               const CoefficientSink* spectrum = nullptr);

void autocorrelation_fold(const unsigned char* bits, int n, const CoefficientSink& fold,
                          const StopCheck& stop);

// The largest |Delta(a)| and the lightest a with Delta(a) != 0, both over
// a != 0, folded run by run (a CoefficientSink).
class AutocorrelationFold {
 public:
  explicit AutocorrelationFold(int n) : lightest_(n + 1) {}

  CoefficientSink sink() { return CoefficientSink{&AutocorrelationFold::take, this}; }

  int64_t largest() const { return largest_; }
  int lightest() const { return lightest_; }

  // Runs of any length and start; the aligned pieces of 256 take the vector
  // loops of the kernel set.
  void add(std::size_t first, const int32_t* d, std::size_t count) noexcept {
    std::size_t j = 0;
    const Kernels& set = kernels();
    if (first == 0) {
      // Delta(0) = 2^n belongs to neither: the first piece, a whole small
      // autocorrelation included, goes through the vector loops as a copy
      // with Delta(0) and whatever lies past the run zero (no zero counts).
      j = count < 256 ? count : 256;
      alignas(32) int32_t head[256] = {};
      std::memcpy(head + 1, d + 1, (j - 1) * sizeof(int32_t));
      largest_ = set.max_magnitude(head, 256, largest_);
      if (lightest_ > 1) lightest_ = set.lightest_nonzero(head, 0, 256, lightest_);
    }
    if (j == count) return;
    if ((first + j) % 256 == 0 && (count - j) % 256 == 0) {
      largest_ = set.max_magnitude(d + j, count - j, largest_);
      if (lightest_ > 1) lightest_ = set.lightest_nonzero(d + j, first + j, count - j, lightest_);
      return;
    }
    if (count % 64 == 0 && lightest_ == 1) {
      // Rows of the last pass shorter than 256, once the order is final.
      largest_ = set.max_magnitude(d + j, count - j, largest_);
      return;
    }
    plain(first + j, d + j, count - j);
  }

 private:
  static void take(void* self, std::size_t first, const int32_t* values, std::size_t count) noexcept {
    static_cast<AutocorrelationFold*>(self)->add(first, values, count);
  }

  void plain(std::size_t first, const int32_t* d, std::size_t count) noexcept {
    for (std::size_t j = 0; j < count; ++j) {
      // |Delta| <= 2^30: the negation cannot overflow; unsigned all the same.
      const uint32_t m = d[j] < 0 ? 0u - static_cast<uint32_t>(d[j]) : static_cast<uint32_t>(d[j]);
      largest_ = m > largest_ ? m : largest_;
      if (d[j] != 0) {
        const int k = bit_count(static_cast<uint64_t>(first + j));
        lightest_ = k < lightest_ ? k : lightest_;
      }
    }
  }

  uint32_t largest_ = 0;
  int lightest_;
};

struct AutocorrelationSummary {
  int64_t absolute_indicator;  // max |Delta(a)| over a != 0; 0 when n = 0
  int32_t propagation;         // largest k with Delta(a) = 0 for every a of weight 1..k
};

// The Walsh spectrum the autocorrelation starts from goes to spectrum as
// well, when that is given.
AutocorrelationSummary autocorrelation_summary(const unsigned char* bits, int n, const StopCheck& stop,
                                               const CoefficientSink* spectrum = nullptr);

// ---- folds of the Walsh spectrum ----

struct SpectrumFolds {
  unsigned __int128 fourth_powers;  // sum of W(u)^4, at most 2^(4n) <= 2^120
  uint32_t max_magnitude;           // max |W(u)|
  uint32_t min_nonzero;             // min |W(u)| over W(u) != 0
};

// SpectrumMoments run by run (a CoefficientSink): the kernel set's loops
// over whole pieces of 64, plain ones for what is left (the whole spectrum
// of n < 6).
class MomentsFold {
 public:
  // Without fourth_powers only the magnitudes are folded (the sum stays 0).
  explicit MomentsFold(bool fourth_powers = true) : fourth_powers_wanted_(fourth_powers) {}
  CoefficientSink sink() { return CoefficientSink{&MomentsFold::take, this}; }
  SpectrumFolds result() const {
    const uint32_t largest = lanes_.max_magnitude(), least = lanes_.least_nonzero();
    return SpectrumFolds{lanes_.fourth_powers() + fourth_powers_, largest > largest_ ? largest : largest_,
                         least < least_ ? least : least_};
  }

  void add(const int32_t* w, std::size_t count) noexcept {
    const std::size_t vector_part = count & ~std::size_t{63};
    if (vector_part > 0) {
      if (fourth_powers_wanted_) kernels().spectrum_moments(w, vector_part, lanes_);
      else kernels().magnitude_range(w, vector_part, lanes_);
    }
    for (std::size_t j = vector_part; j < count; ++j) {
      const uint32_t m = w[j] < 0 ? 0u - static_cast<uint32_t>(w[j]) : static_cast<uint32_t>(w[j]);
      const uint64_t sq = static_cast<uint64_t>(m) * m;
      if (fourth_powers_wanted_) fourth_powers_ += static_cast<unsigned __int128>(sq) * sq;
      largest_ = m > largest_ ? m : largest_;
      if (m != 0 && m < least_) least_ = m;
    }
  }

 private:
  static void take(void* self, std::size_t, const int32_t* values, std::size_t count) noexcept {
    static_cast<MomentsFold*>(self)->add(values, count);
  }

  bool fourth_powers_wanted_;
  SpectrumMoments lanes_;
  unsigned __int128 fourth_powers_ = 0;
  uint32_t largest_ = 0;
  uint32_t least_ = UINT32_MAX;
};

// Without fourth_powers the sum of fourth powers is left 0, for the folds
// that need the magnitudes alone.
SpectrumFolds spectrum_folds(const unsigned char* bits, int n, const StopCheck& stop,
                             bool fourth_powers = true);

// ---- linear structures ----

// The linear structures of f form a subspace V: a is one exactly when a.u is
// the same for every u with W(u) != 0. With u0 one such u, V is the space
// orthogonal to the span of {u + u0}. The basis is kept reduced: each vector
// has its own highest bit (its pivot), which no other vector has set.
struct LinearStructureSpace {
  int dimension = 0;     // dim V
  uint32_t basis[32];    // V's basis, pivots ascending
  uint32_t values[32];   // the constant derivative along each basis vector
};

// Inserts v into a reduced basis indexed by pivot; true when it was new.
// Each basis vector holds no pivot but its own, so XOR-ing in the vector of
// every pivot set in v clears exactly those bits and no other pivot.
inline bool insert_reduced(uint32_t* by_pivot, uint32_t& pivots, uint32_t v) noexcept {
  for (uint32_t q = pivots & v; q != 0; q &= q - 1) v ^= by_pivot[__builtin_ctz(q)];
  if (v == 0) return false;
  const int top = 31 - __builtin_clz(v);
  for (uint32_t q = pivots; q != 0; q &= q - 1) {
    const int i = __builtin_ctz(q);
    if ((by_pivot[i] >> top) & 1u) by_pivot[i] ^= v;
  }
  by_pivot[top] = v;
  pivots |= uint32_t{1} << top;
  return true;
}

// The space orthogonal to the span of a reduced basis (by pivot) in n bits,
// as a reduced basis of its own: one vector for each coordinate j that is no
// pivot of the span, with bit j and, at each pivot p_i, the bit j of the
// span vector d_i, so that it is orthogonal to every d_i.
inline uint32_t orthogonal_space(const uint32_t* span, uint32_t pivots, int n, uint32_t* by_pivot) noexcept {
  uint32_t v_pivots = 0;
  for (int j = 0; j < n; ++j) {
    if ((pivots >> j) & 1u) continue;
    uint32_t v = uint32_t{1} << j;
    for (uint32_t q = pivots; q != 0; q &= q - 1) {
      const int i = __builtin_ctz(q);
      if ((span[i] >> j) & 1u) v |= uint32_t{1} << i;
    }
    insert_reduced(by_pivot, v_pivots, v);
  }
  return v_pivots;
}

// The span of {u + u0 : W(u) != 0}, u0 the first such u it meets, folded run
// by run (a CoefficientSink). The runs go through the kernel set's scan for
// a nonzero W(u) with u + u0 outside the span so far: outside it exactly
// when some vector orthogonal to the span has an odd AND with u + u0. Each
// such u grows the span, so there are at most n of them; once the span is
// everything no run is read.
class LinearStructureFold {
 public:
  explicit LinearStructureFold(int n) : n_(n) {}

  CoefficientSink sink() { return CoefficientSink{&LinearStructureFold::take, this}; }

  void add(std::size_t first, const int32_t* w, std::size_t count) noexcept {
    if (count % 64 != 0) {
      // The whole spectrum of n < 6.
      for (std::size_t j = 0; j < count; ++j)
        if (w[j] != 0) extend(static_cast<uint32_t>(first + j));
      return;
    }
    std::size_t j = 0;
    if (first == 0) {
      // The first 256 one by one, without syndromes: up to 8 variables the
      // span of most functions is whole within a few of them, and the
      // syndromes, built once after, cost more than those few tests.
      bool grew = false;
      for (; j < count && j < 256 && rank_ < n_; ++j)
        if (w[j] != 0) grew |= extend(static_cast<uint32_t>(j));
      if (grew && rank_ < n_) refresh_columns();
    }
    while (j < count && rank_ < n_) {
      // With no u0 yet, every syndrome is 1: the scan stops at the first
      // nonzero coefficient.
      const uint32_t start = found_ ? syndrome(static_cast<uint32_t>(first + j) ^ origin_) : 1u;
      const std::size_t k = kernels().off_syndrome(w + j, count - j, first + j, start, columns_);
      if (k == count - j) return;
      include(static_cast<uint32_t>(first + j + k));
      // The scan resumes at the start of that group of 64: what it passed
      // there lies in the span already, which has only grown.
      j += k & ~std::size_t{63};
    }
  }

  uint32_t origin() const { return origin_; }
  uint32_t pivots() const { return pivots_; }
  const uint32_t* span() const { return span_; }

 private:
  static void take(void* self, std::size_t first, const int32_t* values, std::size_t count) noexcept {
    static_cast<LinearStructureFold*>(self)->add(first, values, count);
  }

  uint32_t syndrome(uint32_t x) const noexcept {
    uint32_t s = 0;
    for (; x != 0; x &= x - 1) s ^= columns_[__builtin_ctz(x)];
    return s;
  }

  // u has W(u) != 0: u0, or one more vector for the span. Whether the span
  // (with u0) changed.
  bool extend(uint32_t u) noexcept {
    if (!found_) {
      found_ = true;
      origin_ = u;
      return true;
    }
    if (rank_ == n_ || !insert_reduced(span_, pivots_, u ^ origin_)) return false;
    ++rank_;
    return true;
  }

  void include(uint32_t u) noexcept {
    if (extend(u)) refresh_columns();
  }

  // Syndromes against the orthogonal space: bit i of columns_[b] is bit b
  // of its i-th vector.
  void refresh_columns() noexcept {
    uint32_t by_pivot[32] = {0};
    const uint32_t v_pivots = orthogonal_space(span_, pivots_, n_, by_pivot);
    for (int b = 0; b < 32; ++b) columns_[b] = 0;
    int i = 0;
    for (uint32_t q = v_pivots; q != 0; q &= q - 1, ++i)
      for (int b = 0; b < n_; ++b)
        columns_[b] |= ((by_pivot[__builtin_ctz(q)] >> b) & 1u) << i;
  }

  int n_;
  bool found_ = false;
  uint32_t origin_ = 0;
  uint32_t span_[32] = {0};
  uint32_t pivots_ = 0;
  int rank_ = 0;
  uint32_t columns_[32] = {0};
};

// The space of linear structures, from a fold that has seen the whole
// spectrum.
LinearStructureSpace structure_space(const LinearStructureFold& fold, int n);

LinearStructureSpace linear_structure_space(const unsigned char* bits, int n,
                                            const StopCheck& stop);

// ---- several readings from one transform ----

// Which readings of a function's spectra a caller wants.
struct SpectraRequest {
  bool autocorrelation = false;    // its summary
  bool folds = false;              // the folds of the Walsh spectrum
  bool fourth_powers = false;      // among them the sum of W^4 (else left 0)
  bool linear_structures = false;  // the space of linear structures
  bool summary = false;            // the Walsh summary (max |W|, W(0), correlation order)
};

struct SpectraReadings {
  AutocorrelationSummary autocorrelation{};
  SpectrumFolds folds{};
  LinearStructureSpace structures{};
  SpectrumSummary summary{};
};

// The readings asked for, all from one Walsh transform: when the
// autocorrelation is asked for, the folds read the spectrum it starts from.
// Holds 2^n 32-bit entries of scratch for n >= 6. Throws std::bad_alloc or
// Interrupted.
SpectraReadings spectra_readings(const unsigned char* bits, int n, const SpectraRequest& want,
                                 const StopCheck& stop);

// ---- derivative and symmetry ----

// out = the table of x -> f(x) + f(x + a), a < 2^n: word i of f(x + a) is
// word i + (a >> 6) with its bits moved by x -> x + (a & 63), which swaps
// the halves of every aligned run of 2^k bits for each bit k of a & 63.
void derivative_packed(const unsigned char* bits, int n, uint64_t a, unsigned char* out,
                       const StopCheck& stop);

// Whether f(x) depends on the weight of x alone: each word must equal the
// word that the values at weights (weight of its index) + 0 .. 6 predict.
bool is_symmetric_packed(const unsigned char* bits, int n, const StopCheck& stop);

}  // namespace vantrix

#endif
