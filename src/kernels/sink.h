// Where a transform can hand its finished coefficients instead of storing
// them: a plain callback that sees each coefficient exactly once, in runs of
// neighbouring indices. Statistics of a spectrum (its largest magnitude, the
// lightest index with a nonzero value, a sum of squares, ...) fold this way
// in the transform's last pass, while the coefficients are still in cache,
// and the spectrum never has to exist in full.
#ifndef VANTRIX_KERNELS_SINK_H
#define VANTRIX_KERNELS_SINK_H

#include <cstddef>
#include <cstdint>

namespace vantrix {

// take(context, first, values, count): values[j] is the coefficient at index
// first + j. Runs come in no particular order; each is valid only during the
// call. A run holds at least 64 coefficients unless the whole spectrum is
// smaller, and first is then a multiple of count: runs are whole aligned
// power-of-two pieces. take must not throw.
struct CoefficientSink {
  void (*take)(void* context, std::size_t first, const int32_t* values, std::size_t count) noexcept;
  void* context;
  void operator()(std::size_t first, const int32_t* values, std::size_t count) const noexcept {
    take(context, first, values, count);
  }
};

// Hands every run to one sink and then to another, when there is one: one
// transform then serves two folds.
struct SinkPair {
  const CoefficientSink* first;
  const CoefficientSink* second;

  CoefficientSink sink() { return CoefficientSink{&SinkPair::take, this}; }

 private:
  static void take(void* self, std::size_t at, const int32_t* values, std::size_t count) noexcept {
    const SinkPair& pair = *static_cast<const SinkPair*>(self);
    (*pair.first)(at, values, count);
    if (pair.second != nullptr) (*pair.second)(at, values, count);
  }
};

}  // namespace vantrix

#endif
