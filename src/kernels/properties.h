// Summaries of a Walsh spectrum that the R side turns into the weight,
// nonlinearity, correlation immunity, resiliency and bentness of a function.
// Plain C++ over int32_t tables, no R headers.
//
// The spectrum itself is 2^n entries that none of those properties needs
// once it has been read, so it is folded into three numbers as the
// transform's last pass finishes it, and never stored whole.
#ifndef VANTRIX_KERNELS_PROPERTIES_H
#define VANTRIX_KERNELS_PROPERTIES_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bits.h"
#include "memory.h"
#include "sink.h"
#include "stop.h"
#include "transforms.h"

namespace vantrix {

struct SpectrumSummary {
  int32_t max_magnitude;  // max |W(u)| over every u
  int32_t at_zero;        // W(0) = 2^n - 2 * weight
  int32_t immunity_order; // largest t with W(u) = 0 for every u of weight 1..t
};

// The fold behind SpectrumSummary, fed run by run (a CoefficientSink) by the
// transform's last pass or by summarise_spectrum. Every |W(u)| <= 2^30.
class SummaryFold {
 public:
  explicit SummaryFold(int n) : lightest_(n + 1) {}

  CoefficientSink sink() { return CoefficientSink{&SummaryFold::take, this}; }

  SpectrumSummary result() const {
    return SpectrumSummary{static_cast<int32_t>(max_magnitude_), at_zero_, lightest_ - 1};
  }

  // Runs of any length and start; runs in whole aligned pieces of 256
  // take the vector loops.
  void add(std::size_t first, const int32_t* w, std::size_t count) noexcept {
    if (first == 0 && count > 0) at_zero_ = w[0];
    if (first % 256 == 0 && count % 256 == 0) {
      // Every run the transforms hand over: the vector loops of the kernel set.
      const Kernels& set = kernels();
      max_magnitude_ = set.max_magnitude(w, count, max_magnitude_);
      if (lightest_ > 1) lightest_ = set.lightest_nonzero(w, first, count, lightest_);
      return;
    }
    uint32_t m = max_magnitude_;
    for (std::size_t j = 0; j < count; ++j) {
      // |w| <= 2^30, so this cannot overflow; unsigned all the same.
      const uint32_t a = w[j] < 0 ? 0u - static_cast<uint32_t>(w[j]) : static_cast<uint32_t>(w[j]);
      m = a > m ? a : m;
    }
    max_magnitude_ = m;
    // The lightest u != 0 with W(u) != 0 bounds the order: t = that weight
    // - 1. With none, every weight up to n qualifies. Once it is 1 it is
    // final.
    for (std::size_t j = 0; j < count && lightest_ > 1; ++j) {
      const std::size_t u = first + j;
      if (u != 0 && w[j] != 0) {
        const int k = bit_count(static_cast<uint64_t>(u));
        lightest_ = k < lightest_ ? k : lightest_;
      }
    }
  }

 private:
  static void take(void* self, std::size_t first, const int32_t* values, std::size_t count) noexcept {
    static_cast<SummaryFold*>(self)->add(first, values, count);
  }

  uint32_t max_magnitude_ = 0;
  int32_t at_zero_ = 0;
  int lightest_;
};

// Folds a stored spectrum of 2^n entries; 0 <= n <= 30, every |W(u)| <= 2^n.
// Polls stop between blocks and throws Interrupted when asked to end.
SpectrumSummary summarise_spectrum(const int32_t* spectrum, int n, const StopCheck& stop);

// Summary of the spectrum of a truth table whose nonzero entries count as 1,
// as walsh_transform reads them. Needs 2^n entries; 0 <= n <= 30. Folds in
// the transform's last pass: the one 2^n scratch below holds the passes
// before it and is never read back. Throws std::bad_alloc for the scratch,
// Interrupted when stopped.
SpectrumSummary walsh_summary(const int32_t* table, int n, const StopCheck& stop);

// As walsh_summary, from packed words (entry x is bit x % 64 of word x / 64):
// the first pass reads the words themselves, so the one 2^n scratch of
// 32-bit entries is all the memory it takes beyond them.
SpectrumSummary walsh_summary_words(const uint64_t* words, int n, const StopCheck& stop);

}  // namespace vantrix

#endif
