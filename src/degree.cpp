#include "entry_points.h"
#include "host.h"
#include "kernels/transforms.h"

extern "C" SEXP degree(SEXP anf, SEXP nvars) {
  return host::one_table_routine(anf, nvars, "ANF coefficient vector", [](int) -> R_xlen_t { return 1; },
                                 [](const int32_t* in, int n, int32_t* out, const vantrix::StopCheck& stop) {
                                   out[0] = vantrix::anf_degree(in, n, stop);
                                 });
}
