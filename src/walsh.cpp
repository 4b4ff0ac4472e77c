/*
 * Exposes the Walsh transform kernel to R, with the shared host routine turning R arguments into
 * raw buffers.
 */
#include "entry_points.h"
#include "host.h"
#include "kernels/transforms.h"

extern "C" SEXP walshTransform(SEXP table, SEXP nvars) {
  // Output length comes from host::table_length, whereas walshSummary fixes it at 3.
  return host::one_table_routine(table, nvars, "truth table", host::table_length,
                                 [](const int32_t* in, int n, int32_t* out, const vantrix::StopCheck& stop) {
                                   vantrix::walsh_transform(in, n, out, stop);
                                 });
}
