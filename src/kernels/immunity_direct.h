// The plain solver the reduced one is checked against: monomials as rows,
// evaluated on a side's points, reduced one by one. Quadratic in the number
// of monomials; only the test hooks and the fuzz harness include it, never
// the routines the package offers.
#ifndef VANTRIX_KERNELS_IMMUNITY_DIRECT_H
#define VANTRIX_KERNELS_IMMUNITY_DIRECT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "immunity.h"

namespace vantrix {
namespace immunity_detail {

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
    StopPoller poller(stop);
    for_each_mask_of_weight(n_, w, [&](uint64_t u) {
      if (dependent) return;
      poller.done(points_.size() + lead_.size() * words_);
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

}  // namespace immunity_detail

// Algebraic immunity of the 2^n entries of table, 0 <= n <= 30 (see
// immunity.h). Polls stop between blocks of work; throws Interrupted or
// std::bad_alloc.
ImmunityResult algebraic_immunity_direct(const int32_t* table, int n, const StopCheck& stop);

}  // namespace vantrix

#endif
