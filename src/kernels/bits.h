// Small bit helpers shared by the kernels. No R headers: these build alone.
#ifndef VANTRIX_KERNELS_BITS_H
#define VANTRIX_KERNELS_BITS_H

#include <cstddef>
#include <cstdint>

namespace vantrix {

// Number of entries of a table on n variables; n is in 0 .. 30.
inline std::size_t table_size(int n) noexcept { return std::size_t{1} << n; }

// Hamming weight of a monomial mask; masks that are not positive weigh 0.
inline int weight(int32_t x) noexcept {
  return x <= 0 ? 0 : __builtin_popcount(static_cast<uint32_t>(x));
}

}  // namespace vantrix

#endif
