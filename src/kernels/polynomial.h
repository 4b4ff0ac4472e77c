// Sum and product of Boolean functions over plain int32_t vectors.
// No R headers: these build alone for tests and fuzzers.
#ifndef VANTRIX_KERNELS_POLYNOMIAL_H
#define VANTRIX_KERNELS_POLYNOMIAL_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bits.h"
#include "packed.h"

namespace vantrix {

// sum[i] = (f[i] + g[i]) % 2 with the sum wrapping around in 32 bits and the
// remainder taking its sign (0, 1 or -1). The addition runs unsigned, where
// wrap-around is defined. Needs 2^n entries in each array; 0 <= n <= 30.
inline void add_mod2(const int32_t* f, const int32_t* g, int n, int32_t* sum) noexcept {
  const std::size_t size = table_size(n);
  for (std::size_t i = 0; i < size; ++i) {
    const int32_t s = static_cast<int32_t>(static_cast<uint32_t>(f[i]) +
                                           static_cast<uint32_t>(g[i]));
    sum[i] = s % 2;
  }
}

// ANF of the product of the functions whose ANF coefficients are the nonzero
// entries of f and g: through their truth tables, which multiply entry-wise.
// Needs 2^n entries in each array; 0 <= n <= 30. Throws std::bad_alloc.
inline void multiply_anf(const int32_t* f, const int32_t* g, int n, int32_t* product) {
  const std::size_t words = packed_words(n);
  std::vector<uint64_t> a(words), b(words);
  pack_nonzero(f, n, a.data());
  pack_nonzero(g, n, b.data());
  mobius_packed(a.data(), n);
  mobius_packed(b.data(), n);
  for (std::size_t i = 0; i < words; ++i) a[i] &= b[i];
  mobius_packed(a.data(), n);
  unpack_bits(a.data(), n, product);
}

}  // namespace vantrix

#endif
