// The nonlinearity of any order of every function of a vector: its
// distance to the Reed-Muller code of that order (R/nonlinearity_order.R,
// reached through nonlinearity(f, order)).
#include <climits>

#include "entry_points.h"
#include "function_vector.h"
#include "host.h"
#include "kernels/reed_muller.h"

using namespace host;

// The distance of each function to RM(order, n), an integer column (NA for
// a missing element). R sizes the searches first; a search too large to run
// is refused here as well.
extern "C" SEXP nonlinearityOfOrder(SEXP nvars, SEXP packed, SEXP order_arg, SEXP range_arg, SEXP into) {
  Frame frame;
  // Every order from n on has the distance 0.
  const int r = whole_argument(frame, order_arg, "order", 0, INT_MAX);
  const VectorCall call = vector_call(frame, nvars, packed, range_arg, into, INTSXP);
  SEXP result = call.result;
  int* out = INTEGER(result);
  for_each_function(frame, call.vector, call.range, [&](R_xlen_t i, const Element& e) {
    if (vantrix::reed_muller_search(e.n, r) == vantrix::ReedMullerSearch::too_large)
      frame.fail("the distance to RM(%d, %d) needs a search too large to run.", r, e.n);
    frame.run_kernel([&](const vantrix::StopCheck& stop) {
      out[i] = static_cast<int>(
          vantrix::distance_to_reed_muller(reinterpret_cast<const unsigned char*>(e.words()), e.n, r, stop));
    });
  });
  return frame.finish(result);
}
