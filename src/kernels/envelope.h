// The envelope of a spectrum: its smallest and largest entry in each of
// 2^b bins of 2^(n - b) consecutive indices, for pictures of spectra too
// long to draw point by point. No R headers.
#ifndef VANTRIX_KERNELS_ENVELOPE_H
#define VANTRIX_KERNELS_ENVELOPE_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "autocorrelation.h"
#include "sink.h"
#include "stop.h"

namespace vantrix {

// low and high hold 2^b entries each, b <= n; entry k covers indices
// k 2^(n-b) .. (k + 1) 2^(n-b) - 1. peak is the largest |value| away from
// index 0, which the bin of index 0 hides: there the autocorrelation is
// always 2^n and the Walsh coefficient is the imbalance.
struct Envelope {
  int64_t* low;
  int64_t* high;
  int shift;
  int64_t peak = 0;

  void reset(std::size_t bins) noexcept {
    for (std::size_t k = 0; k < bins; ++k) {
      low[k] = INT64_MAX;
      high[k] = INT64_MIN;
    }
  }

  void add(std::size_t index, int64_t v) noexcept {
    const std::size_t k = index >> shift;
    if (v < low[k]) low[k] = v;
    if (v > high[k]) high[k] = v;
    const int64_t m = v < 0 ? -v : v;
    if (index != 0 && m > peak) peak = m;
  }
};

// Envelope::add over each run of a fold (a CoefficientSink).
inline CoefficientSink envelope_sink(Envelope& e) {
  return CoefficientSink{[](void* self, std::size_t first, const int32_t* values, std::size_t count) noexcept {
                           Envelope& to = *static_cast<Envelope*>(self);
                           for (std::size_t j = 0; j < count; ++j) to.add(first + j, values[j]);
                         },
                         &e};
}

// The Walsh spectrum's envelope, folded from the transform's last pass
// with 4 bytes an input of scratch (4 GiB at n = 30). Throws
// std::bad_alloc or Interrupted.
inline void walsh_envelope(const unsigned char* bits, int n, int b, Envelope& e, const StopCheck& stop) {
  e.shift = n - b;
  e.reset(std::size_t{1} << b);
  walsh_fold_packed(bits, n, envelope_sink(e), stop);
}

// The same of the autocorrelation, from its 64-bit transform (8 bytes an
// input).
inline void autocorrelation_envelope(const unsigned char* bits, int n, int b, Envelope& e,
                                     const StopCheck& stop) {
  e.shift = n - b;
  e.reset(std::size_t{1} << b);
  autocorrelation_fold(bits, n, envelope_sink(e), stop);
}

}  // namespace vantrix

#endif
