// Random Boolean functions (random_boolean_function() in R/constructors.R).
#include <cmath>

#include "entry_points.h"
#include "function_vector.h"
#include "host.h"
#include "kernels/random.h"

using namespace host;

// Random functions of n variables, drawn in chunks: counts[k] of them from
// the generator seeded by the integer vector seeds[[k]], chunk after chunk
// (so that a chunk drawn here or on a worker gives the same functions).
// Counts are whole numbers, integer or double, whose sum R's longest vector
// holds. The result is what the record holds for them: for n <= 5 an
// integer vector, one table a function (its `small`), for larger n a list
// of packed word vectors (its `bits`).
extern "C" SEXP randomFunctions(SEXP nvars_arg, SEXP counts, SEXP balanced_arg, SEXP seeds) {
  host::Frame frame;
  const int n = whole_argument(frame, nvars_arg, "nvars", 0, max_vars);
  const bool balanced = whole_argument(frame, balanced_arg, "balanced", 0, 1) == 1;
  if (balanced && n == 0) frame.fail("%s", "a balanced function needs `nvars` of at least 1.");
  if (TYPEOF(counts) != INTSXP && TYPEOF(counts) != REALSXP)
    frame.fail("`counts` must be a vector of whole numbers of functions; it is of type %s.",
               Rf_type2char(TYPEOF(counts)));
  const R_xlen_t chunks = XLENGTH(counts);
  if (TYPEOF(seeds) != VECSXP || XLENGTH(seeds) != chunks)
    frame.fail("`seeds` must be a list as long as `counts` (%lld): one integer vector a chunk.",
               static_cast<long long>(chunks));
  double total = 0;
  for (R_xlen_t k = 0; k < chunks; ++k) {
    const double c = TYPEOF(counts) == INTSXP ? (INTEGER(counts)[k] == NA_INTEGER ? NA_REAL : INTEGER(counts)[k])
                                              : REAL(counts)[k];
    if (!(c >= 0 && c <= static_cast<double>(R_XLEN_T_MAX) && c == std::floor(c)))
      frame.fail("`counts` must hold whole numbers of functions from 0 to 2^52, but element %lld does not.",
                 static_cast<long long>(k) + 1);
    total += c;
    if (TYPEOF(VECTOR_ELT(seeds, k)) != INTSXP)
      frame.fail("`seeds[[%lld]]` must be an integer vector.", static_cast<long long>(k) + 1);
  }
  if (total > static_cast<double>(R_XLEN_T_MAX))
    frame.fail("%s", "`counts` add up to more functions than a vector holds (2^52).");
  const R_xlen_t count = static_cast<R_xlen_t>(total);
  const vantrix::StopCheck stop_between = frame.stop_check();
  vantrix::StopPoller poller(stop_between);
  const bool small = n <= kSmallVars;
  SEXP result = frame.allocate(small ? INTSXP : VECSXP, count);
  R_xlen_t at = 0;
  for (R_xlen_t k = 0; k < chunks && !frame.failed(); ++k) {
    SEXP seed = VECTOR_ELT(seeds, k);
    const R_xlen_t drawn = static_cast<R_xlen_t>(TYPEOF(counts) == INTSXP ? INTEGER(counts)[k] : REAL(counts)[k]);
    // Trivially destructible, so it may live while R allocates.
    vantrix::Xoshiro256 rng(reinterpret_cast<const uint32_t*>(INTEGER(seed)), static_cast<std::size_t>(XLENGTH(seed)));
    if (small) {
      int* table = INTEGER(result) + at;
      frame.run_kernel([&](const vantrix::StopCheck&) {
        for (R_xlen_t i = 0; i < drawn; ++i) {
          uint64_t word;
          vantrix::random_words(rng, n, balanced, &word);
          table[i] = static_cast<int>(static_cast<uint32_t>(word));
          poller.done(vantrix::kElementUnits);
        }
      });
    } else {
      for (R_xlen_t i = 0; i < drawn && !frame.failed(); ++i) {
        SEXP w = frame.allocate_element(result, at + i, INTSXP, static_cast<R_xlen_t>(words_bytes(n) / 4));
        uint64_t* words = words_of(w);
        frame.run_kernel([&](const vantrix::StopCheck&) {
          vantrix::random_words(rng, n, balanced, words);
          poller.done(vantrix::table_size(n) + vantrix::kElementUnits);
        });
      }
    }
    at += drawn;
  }
  return frame.finish(result);
}
