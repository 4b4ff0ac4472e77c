#include "entry_points.h"
#include "host.h"
#include "kernels/transforms.h"

extern "C" SEXP mobiusTransform(SEXP input, SEXP nvars) {
  return host::one_table_routine(input, nvars, "input vector", host::table_length,
                                 [](const int32_t* in, int n, int32_t* out, const vantrix::StopCheck& stop) {
                                   vantrix::mobius_transform(in, n, out, stop);
                                 });
}
