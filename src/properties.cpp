#include "host.h"
#include "kernels/properties.h"

// c(max |W|, W(0), correlation-immunity order) of a truth table, from a
// spectrum that exists only inside the call.
extern "C" SEXP walshSummary(SEXP table_arg, SEXP nvars_arg) {
  host::Frame frame;
  SEXP table = frame.integer_argument(table_arg);
  SEXP nvars = frame.integer_argument(nvars_arg);
  const int n = frame.variable_count(nvars);
  frame.require_table(table, "truth table", n);
  SEXP result = frame.integer_result(3);
  const int32_t* in = host::ints(table);
  int32_t* out = host::ints(result);
  const vantrix::StopCheck stop = host::user_interrupt();
  frame.run_kernel([&] {
    const vantrix::SpectrumSummary s = vantrix::walsh_summary(in, n, stop);
    out[0] = s.max_magnitude;
    out[1] = s.at_zero;
    out[2] = s.immunity_order;
  });
  return frame.finish(result);
}
