// Test hooks, not part of the API: routines that let the test suite reach
// what ordinary calls do not choose on their own.
#include "entry_points.h"
#include "host.h"
#include "kernels/immunity_direct.h"
#include "kernels/simd.h"

// Which kernel set the routines run, so that the tests can run every
// comparison under both. mode "portable" forces the portable kernels, "auto"
// restores the processor's choice, anything else (e.g. "") only asks;
// returns the set now in use.
extern "C" SEXP simdPath(SEXP mode_arg) {
  if (TYPEOF(mode_arg) == STRSXP && XLENGTH(mode_arg) >= 1 && STRING_ELT(mode_arg, 0) != NA_STRING) {
    const char* mode = CHAR(STRING_ELT(mode_arg, 0));
    if (std::strcmp(mode, "portable") == 0)
      vantrix::use_kernels(true);
    else if (std::strcmp(mode, "auto") == 0)
      vantrix::use_kernels(false);
  }
  return Rf_mkString(vantrix::kernels().name);
}

// The algebraic immunity by the plain monomial-row solver, which the
// reduced systems of algebraicImmunity are checked against.
extern "C" SEXP immunityDirect(SEXP table, SEXP nvars) {
  return host::one_table_routine(table, nvars, "truth table", [](int) -> R_xlen_t { return 1; },
                                 [](const int32_t* in, int n, int32_t* out, const vantrix::StopCheck& stop) {
                                   out[0] = vantrix::algebraic_immunity_direct(in, n, stop).value;
                                 });
}

// Where the 32-bit transforms' regions and staged regions start, as logs:
// region_log from 19 to 21 and staged_log from 16 to 22 set them, NULL
// restores the defaults; returns c(region_log, staged_log) now in use. The
// tests run the paths of tables beyond the caches at small n with it.
// Regions below 2^19 are not among the layouts: the tile passes above them
// were written for regions of at least that size (at n = 23, regions of
// 2^17 and 2^18 read out of bounds).
extern "C" SEXP transformLayout(SEXP region_arg, SEXP staged_arg) {
  host::Frame frame;
  if (region_arg == R_NilValue || staged_arg == R_NilValue) {
    vantrix::set_transform_layout(vantrix::kTransformLayout);
  } else {
    const int region = host::whole_argument(frame, region_arg, "region_log", 19, 21);
    const int staged = host::whole_argument(frame, staged_arg, "staged_log", 16, 22);
    vantrix::set_transform_layout(vantrix::TransformLayout{region, staged});
  }
  const vantrix::TransformLayout now = vantrix::transform_layout();
  SEXP result = frame.integer_result(2);
  INTEGER(result)[0] = now.region_log;
  INTEGER(result)[1] = now.staged_log;
  return frame.finish(result);
}
