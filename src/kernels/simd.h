// Run-time choice between the AVX2 kernels and the portable ones. Both are
// compiled from simd_impl.h, once per instruction set, so they share every
// line of logic and differ only in vector width and a few intrinsics.
//
// The portable set is written with the compiler's generic vector types, which
// lower to whatever the baseline target offers (SSE2 on x86-64) or to scalar
// code; no compiler flag is needed for either set.
#ifndef VANTRIX_KERNELS_SIMD_H
#define VANTRIX_KERNELS_SIMD_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "bits.h"
#include "stop.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VANTRIX_HAVE_AVX2_PATH 1
#include <immintrin.h>
#else
#define VANTRIX_HAVE_AVX2_PATH 0
#endif

namespace vantrix {

enum class SimdPath { portable = 0, avx2 = 1 };

// -1: choose by the CPU; otherwise a SimdPath forced by the test suite.
inline std::atomic<int>& simd_path_override() {
  static std::atomic<int> forced{-1};
  return forced;
}

inline bool avx2_supported() {
#if VANTRIX_HAVE_AVX2_PATH
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
#else
  return false;
#endif
}

inline SimdPath simd_path() {
  const int forced = simd_path_override().load(std::memory_order_relaxed);
  if (forced == static_cast<int>(SimdPath::portable)) return SimdPath::portable;
  return avx2_supported() ? SimdPath::avx2 : SimdPath::portable;
}

// Asks the system to back a large, not yet touched buffer with huge pages
// where it offers them on request (Linux transparent huge pages in madvise
// mode). The transforms sweep their result several times with large strides;
// with 4 KiB pages the first touch of every page is a fault and the strided
// passes miss the TLB on nearly every row. Only whole 2 MiB pages inside the
// buffer are advised, so nothing outside it changes; where the request is
// refused nothing changes at all.
inline void prefer_huge_pages(void* buffer, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;
  if (bytes < 2 * huge) return;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(buffer) + huge - 1) & ~(huge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(buffer) + bytes) & ~(huge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)buffer;
  (void)bytes;
#endif
}

// Counts finished entries and polls the caller's stop request every few
// million, so that a long kernel answers Ctrl-C within milliseconds while the
// poll itself (a call into the host) stays out of the inner loops.
class StopPoller {
 public:
  explicit StopPoller(const StopCheck& stop) : stop_(stop) {}
  void done(std::size_t entries) {
    pending_ += entries;
    if (pending_ >= kEvery) {
      pending_ = 0;
      stop_.poll();
    }
  }

 private:
  static constexpr std::size_t kEvery = std::size_t{1} << 22;
  const StopCheck& stop_;
  std::size_t pending_ = 0;
};

// Walsh spectra of every sign pattern of eight entries: row m, entry u is
// the sum over x of (-1)^(u.x) times +1 where bit x of m is set (a zero
// table entry) and -1 elsewhere. One lookup replaces the sign step and the
// three levels inside an eight-lane vector.
struct SignSpectra {
  alignas(32) int32_t row[256][8];
};

constexpr SignSpectra make_sign_spectra() {
  SignSpectra t{};
  for (int m = 0; m < 256; ++m)
    for (int u = 0; u < 8; ++u) {
      int32_t sum = 0;
      for (int x = 0; x < 8; ++x) {
        const int common = u & x;
        const int parity = (common ^ (common >> 1) ^ (common >> 2)) & 1;
        const int sign = ((m >> x) & 1) != 0 ? 1 : -1;
        sum += parity != 0 ? -sign : sign;
      }
      t.row[m][u] = sum;
    }
  return t;
}

inline constexpr SignSpectra kSignSpectra = make_sign_spectra();

}  // namespace vantrix

#define VX_NS portable
#define VX_AVX2 0
#define VX_ATTR
#include "simd_impl.h"
#undef VX_NS
#undef VX_AVX2
#undef VX_ATTR

#if VANTRIX_HAVE_AVX2_PATH
#define VX_NS avx2
#define VX_AVX2 1
#define VX_ATTR __attribute__((target("avx2")))
#include "simd_impl.h"
#undef VX_NS
#undef VX_AVX2
#undef VX_ATTR
#endif

#endif
