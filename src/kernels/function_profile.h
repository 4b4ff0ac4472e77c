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
FunctionProfile profile_function(const uint64_t* words, int n, unsigned items,
                                 const ImmunityOptions& options, const StopCheck& stop,
                                 ImmunityResult* detail = nullptr);

}  // namespace vantrix

#endif
