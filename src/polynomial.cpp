#include "host.h"
#include "kernels/polynomial.h"

namespace {

// The frame both operations share: two operands of 2^n entries each and a
// result of 2^n entries, filled by kernel(f, g, n, result, stop).
template <typename Kernel>
SEXP two_operand_routine(SEXP f_arg, SEXP g_arg, SEXP nvars_arg, Kernel kernel) {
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
  frame.run_kernel([&] { kernel(a, b, n, out, host::user_interrupt()); });
  return frame.finish(result);
}

}  // namespace

extern "C" SEXP add(SEXP f_arg, SEXP g_arg, SEXP nvars_arg) {
  return two_operand_routine(f_arg, g_arg, nvars_arg,
                        [](const int32_t* f, const int32_t* g, int n, int32_t* out,
                           const vantrix::StopCheck& stop) { vantrix::add_mod2(f, g, n, out, stop); });
}

extern "C" SEXP multiply(SEXP f_arg, SEXP g_arg, SEXP nvars_arg) {
  return two_operand_routine(f_arg, g_arg, nvars_arg,
                        [](const int32_t* f, const int32_t* g, int n, int32_t* out,
                           const vantrix::StopCheck& stop) { vantrix::multiply_anf(f, g, n, out, stop); });
}
