#include "entry_points.h"
#include "host.h"
#include "kernels/properties.h"

// c(max |W|, W(0), correlation-immunity order) of a truth table, from a
// spectrum that exists only inside the call.
extern "C" SEXP walshSummary(SEXP table, SEXP nvars) {
  return host::one_table_routine(table, nvars, "truth table", [](int) -> R_xlen_t { return 3; },
                                 [](const int32_t* in, int n, int32_t* out, const vantrix::StopCheck& stop) {
                                   const vantrix::SpectrumSummary s = vantrix::walsh_summary(in, n, stop);
                                   out[0] = s.max_magnitude;
                                   out[1] = s.at_zero;
                                   out[2] = s.immunity_order;
                                 });
}
