// Sum and product of Boolean functions over plain int32_t vectors.
// No R headers: these build alone for tests and fuzzers.
#ifndef VANTRIX_KERNELS_ARITHMETIC_H
#define VANTRIX_KERNELS_ARITHMETIC_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bits.h"
#include "memory.h"
#include "packed.h"
#include "simd.h"
#include "stop.h"

namespace vantrix {

// sum[i] = (f[i] + g[i]) % 2 with the sum wrapping around in 32 bits and the
// remainder taking its sign (0, 1 or -1). The addition runs unsigned, where
// wrap-around is defined. Needs 2^n entries in each array; 0 <= n <= 30.
// Throws only Interrupted from stop.
inline void add_mod2(const int32_t* f, const int32_t* g, int n, int32_t* sum,
                     const StopCheck& stop = StopCheck{}) {
  kernels().add(f, g, n, sum, stop);
}

// ANF of the product of the functions whose ANF coefficients are the nonzero
// entries of f and g: through their truth tables, which multiply entry-wise.
// Needs 2^n entries in each array; 0 <= n <= 30. Holds one packed copy
// (2^n / 8 bytes); the other operand is packed into the product's own memory.
// Throws std::bad_alloc, or Interrupted from stop.
inline void multiply_anf(const int32_t* f, const int32_t* g, int n, int32_t* product,
                         const StopCheck& stop = StopCheck{}) {
  if (n < 8) {
    uint64_t a[4], b[4];
    const std::size_t words = packed_words(n);
    pack_nonzero(f, n, a);
    pack_nonzero(g, n, b);
    mobius_packed(a, n);
    mobius_packed(b, n);
    for (std::size_t i = 0; i < words; ++i) a[i] &= b[i];
    mobius_packed(a, n);
    unpack_bits(a, n, product);
    return;
  }
  // Every word is written before it is read (see mobius_transform).
  const std::size_t count = packed_words(n);
  std::unique_ptr<uint64_t[]> words(new uint64_t[count]);
  prefer_huge_pages(words.get(), count * sizeof(uint64_t));
  kernels().multiply(f, g, n, product, words.get(), stop);
}

}  // namespace vantrix

#endif
