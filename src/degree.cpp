#include "host.h"
#include "kernels/transforms.h"

extern "C" SEXP degree(SEXP anf_arg, SEXP nvars_arg) {
  host::Frame frame;
  SEXP anf = frame.integer_argument(anf_arg);
  SEXP nvars = frame.integer_argument(nvars_arg);
  const int n = frame.variable_count(nvars);
  frame.require_table(anf, "ANF coefficient vector", n);
  SEXP result = frame.integer_result(1);
  const int32_t* in = host::ints(anf);
  int32_t* out = host::ints(result);
  out[0] = 0;
  frame.run_kernel([&] { out[0] = vantrix::anf_degree(in, n, host::user_interrupt()); });
  return frame.finish(result);
}
