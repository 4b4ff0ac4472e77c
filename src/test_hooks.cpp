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
