// The properties of one Boolean function held as packed words (entry x is
// bit x % 64 of word x / 64, bits past 2^n zero), as the batch routines ask
// for them: weight, degree, the Walsh summary (max |W|, W(0), correlation-
// immunity order) and the algebraic immunity. Functions of up to 10
// variables go to the small-function kernels of the kernel table
// (simd/small_functions.h); larger ones through the table kernels, with one
// 2^n scratch at most.
#ifndef VANTRIX_KERNELS_FUNCTION_PROFILE_H
#define VANTRIX_KERNELS_FUNCTION_PROFILE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bits.h"
#include "immunity.h"
#include "packed.h"
#include "properties.h"
#include "memory.h"
#include "simd.h"
#include "small_tables.h"
#include "stop.h"
#include "transforms.h"

namespace vantrix {

// The items of `items` for the function in words (packed_words(n) of them).
// For a large function `detail`, when given, receives the immunity solver's
// full answer (over_budget and the sizes when it passed the budget).
// Throws std::bad_alloc (scratch above 10 variables) or Interrupted.
inline FunctionProfile profile_function(const uint64_t* words, int n, unsigned items,
                                        const ImmunityOptions& options, const StopCheck& stop,
                                        ImmunityResult* detail = nullptr) {
  FunctionProfile p;
  if (n <= kSmallMaxVars) {
    kernels().small_profiles(&words, 1, n, items, &p);
    return p;
  }
  const std::size_t count = packed_words(n);
  if (items & kProfileWeight) {
    uint64_t weight = 0;
    for (std::size_t i = 0; i < count; ++i) weight += static_cast<uint64_t>(bit_count(words[i]));
    p.weight = static_cast<int32_t>(weight);
  }
  if (items & (kProfileDegree | kProfileImmunity)) {
    std::unique_ptr<uint64_t[]> anf(new uint64_t[count]);
    std::memcpy(anf.get(), words, count * sizeof(uint64_t));
    mobius_packed(anf.get(), n);
    p.degree = small_tables::packed_max_weight(anf.get(), count);
  }
  if (items & kProfileWalsh) {
    // Straight from the words, with one 2^n scratch for the passes.
    const SpectrumSummary s = walsh_summary_words(words, n, stop);
    p.max_walsh = s.max_magnitude;
    p.walsh_zero = s.at_zero;
    p.correlation_order = s.immunity_order;
  }
  if (items & kProfileImmunity) {
    std::unique_ptr<int32_t[]> table(new int32_t[table_size(n)]);
    unpack_bits(words, n, table.get());
    const ImmunityResult r = algebraic_immunity(table.get(), n, options, stop);
    p.immunity = r.value;
    if (detail != nullptr) *detail = r;
  }
  return p;
}

}  // namespace vantrix

#endif
