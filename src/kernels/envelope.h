// The envelope of a spectrum: its smallest and largest entry in each of
// 2^b bins of 2^(n - b) consecutive indices, for pictures of spectra too
// long to draw point by point. No R headers.
#ifndef VANTRIX_KERNELS_ENVELOPE_H
#define VANTRIX_KERNELS_ENVELOPE_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "autocorrelation.h"
#include "memory.h"
#include "stop.h"
#include "transforms.h"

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

// The Walsh spectrum's envelope. The spectrum is the only scratch: the
// table is unpacked into the same array, which the transform accepts,
// since each leaf reads its 64 entries before it writes them. 4 bytes an
// input (4 GiB at n = 30). Throws std::bad_alloc or Interrupted.
inline void walsh_envelope(const unsigned char* bits, int n, int b, Envelope& e, const StopCheck& stop) {
  const std::size_t size = table_size(n);
  std::unique_ptr<int32_t[]> w(new int32_t[size]);
  prefer_huge_pages(w.get(), size * sizeof(int32_t));
  unpack_packed(bits, n, w.get());
  walsh_transform(w.get(), n, w.get(), stop);
  e.shift = n - b;
  e.reset(std::size_t{1} << b);
  for (std::size_t u = 0; u < size; ++u) e.add(u, w[u]);
}

// The same of the autocorrelation, from its 64-bit transform (8 bytes an
// input), whose entries arrive in no particular order.
inline void autocorrelation_envelope(const unsigned char* bits, int n, int b, Envelope& e,
                                     const StopCheck& stop) {
  e.shift = n - b;
  e.reset(std::size_t{1} << b);
  autocorrelation_of_packed(bits, n, [&e](std::size_t a, int64_t d) { e.add(a, d); }, stop);
}

}  // namespace vantrix

#endif
