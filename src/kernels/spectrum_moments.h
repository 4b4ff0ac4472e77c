// What the spectrum folds of both kernel sets accumulate (see
// simd/spectrum_folds.h), shared by the sets and their callers.
#ifndef VANTRIX_KERNELS_SPECTRUM_MOMENTS_H
#define VANTRIX_KERNELS_SPECTRUM_MOMENTS_H

#include <cstdint>

namespace vantrix {

// What spectrum_moments accumulates over the runs it is given, lane by lane
// as a kernel set leaves it (up to four lanes of 64 bits and eight of 32;
// those a set does not use keep their starting values, which change
// nothing). The fourth powers are held in three sums of 32-bit halves of
// 64-bit lanes (see spectrum_moments), which take 2^32 additions each.
struct SpectrumMoments {
  uint64_t parts[6][4] = {};  // low and high halves of the sums of h^2, h l, l^2
  uint32_t largest[8] = {};
  uint32_t least_below[8] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX,
                             UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};  // min |W| - 1, 0 wrapping

  unsigned __int128 fourth_powers() const {
    unsigned __int128 sums[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p)
      for (int k = 0; k < 4; ++k)
        sums[p] += (static_cast<unsigned __int128>(parts[2 * p + 1][k]) << 32) + parts[2 * p][k];
    return (sums[0] << 60) + (sums[1] << 31) + sums[2];
  }
  uint32_t max_magnitude() const {
    uint32_t m = 0;
    for (uint32_t v : largest) m = v > m ? v : m;
    return m;
  }
  // UINT32_MAX when every |W| was 0.
  uint32_t least_nonzero() const {
    uint32_t l = UINT32_MAX;
    for (uint32_t v : least_below) l = v < l ? v : l;
    return l + 1u == 0 ? UINT32_MAX : l + 1u;
  }
};

}  // namespace vantrix

#endif
