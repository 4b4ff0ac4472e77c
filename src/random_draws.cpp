// Random Boolean functions (random_boolean_function() in R/constructors.R).
#include "entry_points.h"
#include "function_vector.h"
#include "host.h"
#include "kernels/random.h"

using namespace host;

// `count` random functions of n variables from the generator seeded by the
// integer vector `seed`: a list of packed word vectors.
extern "C" SEXP randomFunctions(SEXP nvars_arg, SEXP count_arg, SEXP balanced_arg, SEXP seed) {
  host::Frame frame;
  const int n = Rf_asInteger(nvars_arg);
  const R_xlen_t count = static_cast<R_xlen_t>(Rf_asReal(count_arg));
  const bool balanced = Rf_asLogical(balanced_arg) == TRUE;
  // Trivially destructible, so it may live while R allocates.
  vantrix::Xoshiro256 rng(reinterpret_cast<const uint32_t*>(INTEGER(seed)),
                          static_cast<std::size_t>(XLENGTH(seed)));
  SEXP result = new_functions(frame, count, [n](R_xlen_t) { return n; },
                              [&](R_xlen_t, uint64_t* words, int) { vantrix::random_words(rng, n, balanced, words); });
  return frame.finish(result);
}
