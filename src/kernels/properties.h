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
#include <memory>

#include "bits.h"
#include "memory.h"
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
  // Chunks of 256 entries share every bit of u above the low 8, so the weight
  // of u is that of the chunk start plus a table entry, and the loops below
  // stay free of branches the compiler cannot vectorise.
  const std::size_t chunk = size < 256 ? size : 256;
  uint8_t low_weight[256];
  for (int j = 0; j < 256; ++j) low_weight[j] = static_cast<uint8_t>(__builtin_popcount(j));
  StopPoller poller(stop);

  uint32_t max_magnitude = 0;
  // The lightest u != 0 with W(u) != 0 bounds the order: t = that weight - 1.
  // With none, every weight up to n qualifies. Once it is 1 it is final.
  int lightest = n + 1;
  for (std::size_t start = 0; start < size; start += chunk) {
    const int32_t* w = spectrum + start;
    uint32_t m = max_magnitude;
    for (std::size_t j = 0; j < chunk; ++j) {
      // |w| <= 2^30, so this cannot overflow; unsigned all the same.
      const uint32_t a = w[j] < 0 ? 0u - static_cast<uint32_t>(w[j]) : static_cast<uint32_t>(w[j]);
      m = a > m ? a : m;
    }
    max_magnitude = m;
    if (lightest > 1) {
      const int high = __builtin_popcount(static_cast<uint32_t>(start));
      int light = lightest;
      for (std::size_t j = start == 0 ? 1 : 0; j < chunk; ++j) {
        const int k = w[j] != 0 ? high + low_weight[j] : n + 1;
        light = k < light ? k : light;
      }
      lightest = light;
    }
    poller.done(chunk);
  }
  return SpectrumSummary{static_cast<int32_t>(max_magnitude), spectrum[0], lightest - 1};
}

// Summary of the spectrum of a truth table whose nonzero entries count as 1,
// as walsh_transform reads them. Needs 2^n entries; 0 <= n <= 30.
// Throws std::bad_alloc for the 2^n scratch, Interrupted when stopped.
inline SpectrumSummary walsh_summary(const int32_t* table, int n, const StopCheck& stop) {
  // Left uninitialised: the transform writes every entry, and zero-filling
  // 2^n entries first would cost a tenth of the transform.
  std::unique_ptr<int32_t[]> spectrum(new int32_t[table_size(n)]);
  prefer_huge_pages(spectrum.get(), table_size(n) * sizeof(int32_t));
  walsh_transform(table, n, spectrum.get(), stop);
  return summarise_spectrum(spectrum.get(), n, stop);
}

}  // namespace vantrix

#endif
