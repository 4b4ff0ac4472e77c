// Entry points for annihilators (R/annihilator.R): a lowest one, or a basis
// of those of a given degree, of every function of a vector. Each takes the
// vector as R stores it (function_vector.h), a range of it and the result of
// an earlier chunk, and returns the functions found as the vector producers
// make them, packed word vectors.
#include <memory>
#include <utility>
#include <vector>

#include "entry_points.h"
#include "function_vector.h"
#include "host.h"
#include "immunity_options.h"
#include "kernels/annihilator.h"

using namespace host;

namespace {

// A degree argument: a whole number of at least 0, or NA where allowed
// (checked in R too).
int degree_argument(Frame& frame, SEXP degree_arg, bool na_allowed) {
  SEXP degree = frame.integer_argument(degree_arg);
  const int e = XLENGTH(degree) == 1 ? INTEGER(degree)[0] : -1;
  if (e == NA_INTEGER && na_allowed) return e;
  if (e == NA_INTEGER || e < 0)
    frame.fail("`degree` must be a whole number of at least 0%s.", na_allowed ? ", or NA for any degree" : "");
  return e;
}

// An annihilator search over the budget at n: none of degree `reached` or
// less was found (reached < 0: the one system asked for did not fit).
void record_budget(Frame& frame, const char* what, int n, int reached, uint64_t needed, uint64_t budget) {
  char subject[160];
  if (reached >= 0)
    std::snprintf(subject, sizeof subject, "%s of n = %d: none of degree %d or less; degree %d", what, n, reached,
                  reached + 1);
  else
    std::snprintf(subject, sizeof subject, "%s of n = %d", what, n);
  record_over_budget(frame, subject, needed, budget);
}

// The functions a kernel found, held on the heap between the kernel and
// the R list made of them; freed by copy_out() whether or not R jumps.
struct Found {
  std::vector<std::vector<uint64_t>> functions;
  int n = 0;
};

SEXP build_list(void* data) {
  const Found* found = static_cast<const Found*>(data);
  SEXP out = Rf_protect(Rf_allocVector(VECSXP, static_cast<R_xlen_t>(found->functions.size())));
  for (std::size_t i = 0; i < found->functions.size(); ++i) {
    SEXP words = new_words(found->n);
    SET_VECTOR_ELT(out, static_cast<R_xlen_t>(i), words);
    std::memcpy(words_of(words), found->functions[i].data(), words_bytes(found->n));
  }
  Rf_unprotect(1);
  return out;
}

void free_found(void* data, Rboolean) { delete static_cast<Found*>(data); }

// A list of packed word vectors, one a function of found; found is deleted
// here, also when an allocation fails and R jumps on (then nothing is
// returned). The token is made once a call.
SEXP copy_out(SEXP token, Found* found) { return R_UnwindProtect(build_list, found, free_found, found, token); }

}  // namespace

// The packed table of a lowest annihilator of degree <= degree (or of any
// degree when degree is NA) of each function, or NULL when there is none.
extern "C" SEXP lowestAnnihilator(SEXP nvars, SEXP packed, SEXP degree_arg, SEXP range_arg, SEXP into) {
  Frame frame;
  const int given = degree_argument(frame, degree_arg, true);
  const vantrix::ImmunityOptions options = immunity_options(frame);
  const VectorCall call = vector_call(frame, nvars, packed, range_arg, into, VECSXP);
  SEXP result = call.result;
  for_each_function(frame, call.vector, call.range, [&](R_xlen_t i, const Element& e) {
    const int n = e.n;
    SEXP words = new_words(n);
    SET_VECTOR_ELT(result, i, words);
    uint64_t* out = words_of(words);
    bool found_one = false, over_budget = false;
    int reached = 0;
    uint64_t needed = 0;
    frame.run_kernel([&](const vantrix::StopCheck& stop) {
      const vantrix::AnnihilatorResult found =
          vantrix::lowest_annihilator(e.words(), n, given == NA_INTEGER ? n : given, options, stop);
      if (found.over_budget) {
        over_budget = true;
        reached = found.reached;
        needed = found.needed;
      } else if (!found.functions.empty()) {
        std::memcpy(out, found.functions[0].data(), words_bytes(n));
        found_one = true;
      }
    });
    if (!found_one) SET_VECTOR_ELT(result, i, R_NilValue);
    if (!frame.failed() && over_budget)
      record_budget(frame, "an annihilator", n, reached, needed, options.memory_budget);
  });
  return frame.finish(result);
}

// A basis of the annihilators of degree <= degree of each function, as a
// list of packed word vectors.
extern "C" SEXP annihilatorSpace(SEXP nvars, SEXP packed, SEXP degree_arg, SEXP range_arg, SEXP into) {
  Frame frame;
  const int e = degree_argument(frame, degree_arg, false);
  const vantrix::ImmunityOptions options = immunity_options(frame);
  const VectorCall call = vector_call(frame, nvars, packed, range_arg, into, VECSXP);
  SEXP result = call.result;
  SEXP token = frame.protect(R_MakeUnwindCont());
  for_each_function(frame, call.vector, call.range, [&](R_xlen_t i, const Element& element) {
    const int n = element.n;
    Found* found = nullptr;
    bool over_budget = false;
    uint64_t needed = 0;
    frame.run_kernel([&](const vantrix::StopCheck& stop) {
      vantrix::AnnihilatorResult r = vantrix::annihilator_space(element.words(), n, e, options, stop);
      if (r.over_budget) {
        over_budget = true;
        needed = r.needed;
        return;
      }
      std::unique_ptr<Found> held(new Found);
      held->functions = std::move(r.functions);
      held->n = n;
      found = held.release();
    });
    if (frame.failed() || over_budget) {
      delete found;
      if (!frame.failed()) record_budget(frame, "the annihilator space", n, -1, needed, options.memory_budget);
      return;
    }
    SET_VECTOR_ELT(result, i, copy_out(token, found));
  });
  return frame.finish(result);
}
