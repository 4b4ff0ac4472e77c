#include "host.h"
#include "kernels/polynomial.h"

extern "C" SEXP add(SEXP f_arg, SEXP g_arg, SEXP nvars_arg) {
  host::Frame frame;
  SEXP f = frame.integer_argument(f_arg);
  SEXP g = frame.integer_argument(g_arg);
  SEXP nvars = frame.integer_argument(nvars_arg);
  const int n = frame.variable_count(nvars);
  frame.require_table(f, "first operand", n);
  frame.require_table(g, "second operand", n);
  SEXP result = frame.integer_result(R_xlen_t{1} << n);
  const int32_t* a = host::ints(f);
  const int32_t* b = host::ints(g);
  int32_t* out = host::ints(result);
  vantrix::prefer_huge_pages(out, sizeof(int32_t) << n);
  frame.run_kernel([&] { vantrix::add_mod2(a, b, n, out, host::user_interrupt()); });
  return frame.finish(result);
}

extern "C" SEXP multiply(SEXP f_arg, SEXP g_arg, SEXP nvars_arg) {
  host::Frame frame;
  SEXP f = frame.integer_argument(f_arg);
  SEXP g = frame.integer_argument(g_arg);
  SEXP nvars = frame.integer_argument(nvars_arg);
  const int n = frame.variable_count(nvars);
  frame.require_table(f, "first operand", n);
  frame.require_table(g, "second operand", n);
  SEXP result = frame.integer_result(R_xlen_t{1} << n);
  const int32_t* a = host::ints(f);
  const int32_t* b = host::ints(g);
  int32_t* out = host::ints(result);
  vantrix::prefer_huge_pages(out, sizeof(int32_t) << n);
  frame.run_kernel([&] { vantrix::multiply_anf(a, b, n, out, host::user_interrupt()); });
  return frame.finish(result);
}
