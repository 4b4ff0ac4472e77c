#include "host.h"
#include "kernels/transforms.h"

extern "C" SEXP mobiusTransform(SEXP input_arg, SEXP nvars_arg) {
  host::Frame frame;
  SEXP input = frame.integer_argument(input_arg);
  SEXP nvars = frame.integer_argument(nvars_arg);
  const int n = frame.variable_count(nvars);
  frame.require_table(input, "input vector", n);
  SEXP result = frame.integer_result(R_xlen_t{1} << n);
  const int32_t* in = host::ints(input);
  int32_t* out = host::ints(result);
  vantrix::prefer_huge_pages(out, sizeof(int32_t) << n);
  frame.run_kernel([&] { vantrix::mobius_transform(in, n, out, host::user_interrupt()); });
  return frame.finish(result);
}
