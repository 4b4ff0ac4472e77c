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

// Hands every run to each of up to kMaxSinks sinks in turn: one transform
// then serves several folds.
class SinkList {
 public:
  static constexpr int kMaxSinks = 3;

  // Adds a sink (one of at most kMaxSinks), which must outlive the list.
  void add(const CoefficientSink* sink) noexcept { sinks_[count_++] = sink; }
  bool empty() const noexcept { return count_ == 0; }
  CoefficientSink sink() { return CoefficientSink{&SinkList::take, this}; }

 private:
  static void take(void* self, std::size_t at, const int32_t* values, std::size_t count) noexcept {
    const SinkList& list = *static_cast<const SinkList*>(self);
    for (int k = 0; k < list.count_; ++k) (*list.sinks_[k])(at, values, count);
  }

  const CoefficientSink* sinks_[kMaxSinks] = {};
  int count_ = 0;
};

}  // namespace vantrix

#endif
