// Sum and product of two Boolean functions.
#include "entry_points.h"
#include "host.h"
#include "kernels/arithmetic.h"

extern "C" SEXP add(SEXP f, SEXP g, SEXP nvars) {
  return host::two_table_routine(f, g, nvars,
                                 [](const int32_t* a, const int32_t* b, int n, int32_t* out,
                                    const vantrix::StopCheck& stop) { vantrix::add_mod2(a, b, n, out, stop); });
}

extern "C" SEXP multiply(SEXP f, SEXP g, SEXP nvars) {
  return host::two_table_routine(f, g, nvars,
                                 [](const int32_t* a, const int32_t* b, int n, int32_t* out,
                                    const vantrix::StopCheck& stop) { vantrix::multiply_anf(a, b, n, out, stop); });
}
