#include "host.h"
#include "kernels/transforms.h"

extern "C" SEXP degree(SEXP anf_arg, SEXP nvars_arg) {
  host::Frame frame;
  SEXP anf = frame.integer_argument(anf_arg);
  SEXP nvars = frame.integer_argument(nvars_arg);
  const int n = frame.variable_count(nvars);
  frame.require_table(anf, "ANF coefficient vector", n);
  SEXP result = frame.integer_result(1);
  host::ints(result)[0] = vantrix::anf_degree(host::ints(anf), n);
  return frame.finish(result);
}
