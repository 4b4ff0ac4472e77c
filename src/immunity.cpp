#include "host.h"
#include "kernels/immunity.h"

extern "C" SEXP algebraicImmunity(SEXP table_arg, SEXP nvars_arg) {
  host::Frame frame;
  SEXP table = frame.integer_argument(table_arg);
  SEXP nvars = frame.integer_argument(nvars_arg);
  const int n = frame.variable_count(nvars, 16);
  frame.require_table(table, "truth table", n);
  SEXP result = frame.integer_result(1);
  int32_t* out = host::ints(result);
  out[0] = NA_INTEGER;
  const int32_t* entries = host::ints(table);
  const vantrix::StopCheck stop = host::user_interrupt();
  frame.run_kernel([&] { out[0] = vantrix::algebraic_immunity_direct(entries, n, stop).value; });
  return frame.finish(result);
}
