// Summaries of a Walsh spectrum that the R side turns into the weight,
// nonlinearity, correlation immunity, resiliency and bentness of a function.
// Plain C++ over int32_t tables, no R headers.
//
// The spectrum itself is 2^n entries that none of those properties needs
// once it has been read, so it lives in scratch owned here and is folded in
// one pass into three numbers; the caller never holds a copy.
#ifndef VANTRIX_KERNELS_PROPERTIES_H
#define VANTRIX_KERNELS_PROPERTIES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bits.h"
#include "stop.h"
#include "transforms.h"

namespace vantrix {

struct SpectrumSummary {
  int32_t max_magnitude;  // max |W(u)| over every u
  int32_t at_zero;        // W(0) = 2^n - 2 * weight
  int32_t immunity_order; // largest t with W(u) = 0 for every u of weight 1..t
};

// Folds a spectrum of 2^n entries; 0 <= n <= 30, every |W(u)| <= 2^n.
// Polls stop between blocks and throws Interrupted when asked to end.
inline SpectrumSummary summarise_spectrum(const int32_t* spectrum, int n, const StopCheck& stop) {
  const std::size_t size = table_size(n);
  constexpr std::size_t block = std::size_t{1} << 22;
  uint32_t max_magnitude = 0;
  // The lightest u != 0 with W(u) != 0 bounds the order: t = that weight - 1.
  // With none, every weight up to n qualifies.
  int lightest = n + 1;
  for (std::size_t start = 0; start < size; start += block) {
    const std::size_t end = size - start > block ? start + block : size;
    for (std::size_t u = start; u < end; ++u) {
      const int32_t w = spectrum[u];
      // |w| <= 2^30, so negation cannot overflow; done unsigned anyway.
      const uint32_t magnitude = w < 0 ? 0u - static_cast<uint32_t>(w) : static_cast<uint32_t>(w);
      if (magnitude > max_magnitude) max_magnitude = magnitude;
      if (w != 0 && u != 0) {
        const int k = __builtin_popcount(static_cast<uint32_t>(u));
        if (k < lightest) lightest = k;
      }
    }
    if (end < size) stop.poll();
  }
  return SpectrumSummary{static_cast<int32_t>(max_magnitude), spectrum[0], lightest - 1};
}

// Summary of the spectrum of a truth table whose nonzero entries count as 1,
// as walsh_transform reads them. Needs 2^n entries; 0 <= n <= 30.
// Throws std::bad_alloc for the 2^n scratch, Interrupted when stopped.
inline SpectrumSummary walsh_summary(const int32_t* table, int n, const StopCheck& stop) {
  std::vector<int32_t> spectrum(table_size(n));
  stop.poll();
  walsh_transform(table, n, spectrum.data());
  stop.poll();
  return summarise_spectrum(spectrum.data(), n, stop);
}

}  // namespace vantrix

#endif
