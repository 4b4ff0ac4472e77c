// The one choice between the AVX2 kernels and the portable ones. Both sets
// are compiled from simd/*.h, once per instruction set, so they share every
// line of logic and differ only in vector width and a few intrinsics; every
// caller reaches them through the table below.
#ifndef VANTRIX_KERNELS_SIMD_H
#define VANTRIX_KERNELS_SIMD_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "bits.h"
#include "packed.h"
#include "sink.h"
#include "small_tables.h"
#include "stop.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VANTRIX_HAVE_AVX2_PATH 1
#include <immintrin.h>
#else
#define VANTRIX_HAVE_AVX2_PATH 0
#endif

#define VX_NS portable
#define VX_AVX2 0
#define VX_ATTR
#include "simd/vector.h"
#include "simd/butterfly.h"
#include "simd/high_levels.h"
#include "simd/int_transform.h"
#include "simd/packed_transform.h"
#include "simd/elementwise.h"
#include "simd/small_functions.h"
#include "simd/spectrum_folds.h"
#include "simd/modular_autocorrelation.h"
#include "simd/word_levels.h"
#include "simd/block_products.h"
#undef VX_NS
#undef VX_AVX2
#undef VX_ATTR

#if VANTRIX_HAVE_AVX2_PATH
#define VX_NS avx2
#define VX_AVX2 1
#define VX_ATTR __attribute__((target("avx2")))
#include "simd/vector.h"
#include "simd/butterfly.h"
#include "simd/high_levels.h"
#include "simd/int_transform.h"
#include "simd/packed_transform.h"
#include "simd/elementwise.h"
#include "simd/small_functions.h"
#include "simd/spectrum_folds.h"
#include "simd/modular_autocorrelation.h"
#include "simd/word_levels.h"
#include "simd/block_products.h"
#undef VX_NS
#undef VX_AVX2
#undef VX_ATTR
#endif

namespace vantrix {

// One instruction set's kernels; preconditions as in simd/*.h.
struct Kernels {
  const char* name;
  void (*walsh)(const int32_t* table, int n, int32_t* spectrum, const StopCheck& stop);
  void (*walsh_words)(const uint64_t* words, int n, int32_t* spectrum, const StopCheck& stop);
  void (*walsh_fold)(const int32_t* table, int n, int32_t* work, const CoefficientSink& fold,
                     const StopCheck& stop);
  void (*walsh_fold_words)(const uint64_t* words, int n, int32_t* work, const CoefficientSink& fold,
                           const StopCheck& stop);
  void (*mobius_values)(const int32_t* input, int n, int32_t* result, const StopCheck& stop);
  bool (*mobius_bits)(const int32_t* input, int n, int32_t* result, uint64_t* words, const StopCheck& stop);
  void (*multiply)(const int32_t* f, const int32_t* g, int n, int32_t* result, uint64_t* words,
                   const StopCheck& stop);
  void (*add)(const int32_t* f, const int32_t* g, int n, int32_t* sum, const StopCheck& stop);
  int32_t (*max_weight)(const int32_t* anf, int n, int limit, const StopCheck& stop);
  void (*xor_rows)(uint64_t* dst, const uint64_t* const* src, int count, std::size_t len) noexcept;
  uint32_t (*max_magnitude)(const int32_t* w, std::size_t count, uint32_t m) noexcept;
  int (*lightest_nonzero)(const int32_t* w, std::size_t first, std::size_t count, int bound) noexcept;
  void (*small_profiles)(const uint64_t* const* words, std::size_t count, int n, unsigned items,
                         FunctionProfile* profiles);
  void (*spectrum_moments)(const int32_t* w, std::size_t count, SpectrumMoments& acc) noexcept;
  void (*magnitude_range)(const int32_t* w, std::size_t count, SpectrumMoments& acc) noexcept;
  std::size_t (*off_syndrome)(const int32_t* w, std::size_t count, std::size_t first, uint32_t start,
                              const uint32_t* columns) noexcept;
  void (*autocorrelation)(const uint64_t* words, int n, int32_t* work, int32_t* out,
                          const CoefficientSink* fold, const CoefficientSink* spectrum, const StopCheck& stop);
  void (*word_levels)(uint64_t* a, std::size_t words, int lo, int hi, bool up);
  void (*and_bits)(uint64_t* a, const uint64_t* bits, std::size_t words);
  void (*word_columns)(uint64_t* a, std::size_t stride, std::size_t width, int levels, uint64_t* buffer, bool up,
                       const uint64_t* keep, int threshold);
  void (*gram4)(const uint64_t* v, const uint64_t* const* w, std::size_t len, uint64_t* out, uint64_t* scratch);
  void (*lanczos_update)(std::size_t len, const uint64_t* av, uint64_t s, const uint64_t* v, const uint64_t* d,
                         const uint64_t* vp, const uint64_t* e, const uint64_t* vpp, const uint64_t* f,
                         const uint64_t* m, uint64_t* next, uint64_t* const* x, uint64_t* scratch);
};

inline constexpr Kernels kPortableKernels = {
    "portable",           portable::walsh, portable::walsh_words, portable::walsh_fold, portable::walsh_fold_words,
    portable::mobius_values, portable::mobius_bits,
    portable::multiply,   portable::add,   portable::max_weight,    portable::xor_rows,
    portable::max_magnitude, portable::lightest_nonzero, portable::small_profiles,
    portable::spectrum_moments, portable::magnitude_range, portable::off_syndrome, portable::autocorrelation,
    portable::word_levels, portable::and_bits, portable::word_columns,
    portable::gram4, portable::lanczos_update};

#if VANTRIX_HAVE_AVX2_PATH
inline constexpr Kernels kAvx2Kernels = {
    "avx2",           avx2::walsh, avx2::walsh_words, avx2::walsh_fold, avx2::walsh_fold_words,
    avx2::mobius_values, avx2::mobius_bits,
    avx2::multiply,   avx2::add,   avx2::max_weight,    avx2::xor_rows,
    avx2::max_magnitude, avx2::lightest_nonzero, avx2::small_profiles,
    avx2::spectrum_moments, avx2::magnitude_range, avx2::off_syndrome, avx2::autocorrelation,
    avx2::word_levels, avx2::and_bits, avx2::word_columns,
    avx2::gram4, avx2::lanczos_update};
#endif

// The best set this processor runs.
inline const Kernels& best_kernels() {
#if VANTRIX_HAVE_AVX2_PATH
  if (__builtin_cpu_supports("avx2")) return kAvx2Kernels;
#endif
  return kPortableKernels;
}

// The set in use, chosen by the processor on first use. Besides that first
// choice only use_kernels() writes it, for the tests that run every
// comparison under both sets; both compute identical results on every
// input, so which one runs never changes an answer, only its speed.
inline std::atomic<const Kernels*>& kernel_table() {
  static std::atomic<const Kernels*> table{&best_kernels()};
  return table;
}

inline const Kernels& kernels() { return *kernel_table().load(std::memory_order_relaxed); }

// portable true: the portable set from now on; false: the processor's best.
inline void use_kernels(bool portable) {
  kernel_table().store(portable ? &kPortableKernels : &best_kernels(), std::memory_order_relaxed);
}

}  // namespace vantrix

#endif
