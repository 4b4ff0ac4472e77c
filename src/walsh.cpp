#include "host.h"
#include "kernels/transforms.h"

extern "C" SEXP walshTransform(SEXP table_arg, SEXP nvars_arg) {
  host::Frame frame;
  SEXP table = frame.integer_argument(table_arg);
  SEXP nvars = frame.integer_argument(nvars_arg);
  const int n = frame.variable_count(nvars);
  frame.require_table(table, "truth table", n);
  SEXP result = frame.integer_result(R_xlen_t{1} << n);
  const int32_t* in = host::ints(table);
  int32_t* out = host::ints(result);
  frame.run_kernel([&] { vantrix::walsh_transform(in, n, out, host::user_interrupt()); });
  return frame.finish(result);
}
