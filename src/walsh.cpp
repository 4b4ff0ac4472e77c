#include "host.h"
#include "kernels/transforms.h"

extern "C" SEXP walshTransform(SEXP table_arg, SEXP nvars_arg) {
  host::Frame frame;
  SEXP table = frame.integer_argument(table_arg);
  SEXP nvars = frame.integer_argument(nvars_arg);
  const int n = frame.variable_count(nvars);
  frame.require_table(table, "truth table", n);
  SEXP result = frame.integer_result(R_xlen_t{1} << n);
  vantrix::walsh_transform(host::ints(table), n, host::ints(result));
  return frame.finish(result);
}
