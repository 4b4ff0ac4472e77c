// Test hook: which kernel set (AVX2 or portable) the routines run, so that
// the test suite can run every comparison under both. Not part of the API.
#include "host.h"
#include "kernels/simd.h"

// mode "portable" forces the portable kernels, "auto" restores the choice by
// CPU, anything else (e.g. "") only asks; returns the set now in use.
extern "C" SEXP simdPath(SEXP mode_arg) {
  if (TYPEOF(mode_arg) == STRSXP && XLENGTH(mode_arg) >= 1 && STRING_ELT(mode_arg, 0) != NA_STRING) {
    const char* mode = CHAR(STRING_ELT(mode_arg, 0));
    if (std::strcmp(mode, "portable") == 0)
      vantrix::simd_path_override().store(static_cast<int>(vantrix::SimdPath::portable));
    else if (std::strcmp(mode, "auto") == 0)
      vantrix::simd_path_override().store(-1);
  }
  const bool wide = vantrix::simd_path() == vantrix::SimdPath::avx2;
  return Rf_mkString(wide ? "avx2" : "portable");
}
