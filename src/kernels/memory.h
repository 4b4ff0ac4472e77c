// Advice to the system on how to back the kernels' large buffers.
#ifndef VANTRIX_KERNELS_MEMORY_H
#define VANTRIX_KERNELS_MEMORY_H

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vantrix {

// Asks the system to back a large, not yet touched buffer with huge pages
// where it offers them on request (Linux transparent huge pages in madvise
// mode). The transforms sweep their result several times with large strides;
// with 4 KiB pages the first touch of every page is a fault and the strided
// passes miss the TLB on nearly every row. Only whole huge pages inside the
// buffer are advised, so nothing outside it changes; where the request is
// refused nothing changes at all. Buffers under two huge pages are left be.
inline void prefer_huge_pages(void* buffer, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t huge_page = std::uintptr_t{1} << 21;
  if (bytes < 2 * huge_page) return;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(buffer) + huge_page - 1) & ~(huge_page - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(buffer) + bytes) & ~(huge_page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)buffer;
  (void)bytes;
#endif
}

}  // namespace vantrix

#endif
