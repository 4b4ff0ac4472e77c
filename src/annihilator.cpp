// Entry points for annihilators and the fast algebraic immunity. Each takes
// a packed truth table (a raw vector of max(8, 2^n / 8) bytes) and n.
#include <cstring>
#include <memory>
#include <vector>

#include "host.h"
#include "immunity_options.h"
#include "kernels/annihilator.h"
#include "kernels/fast_immunity.h"

namespace {

// n, and the packed table checked to hold max(8, 2^n / 8) bytes.
const unsigned char* packed_table(host::Frame& frame, SEXP bits, SEXP nvars_arg, int* n) {
  *n = frame.count_argument(nvars_arg);
  if (TYPEOF(bits) != RAWSXP)
    frame.fail("the packed truth table must be a raw vector, not of type %s.", Rf_type2char(TYPEOF(bits)));
  const R_xlen_t needed = static_cast<R_xlen_t>(vantrix::packed_words(*n) * 8);
  if (XLENGTH(bits) < needed)
    frame.fail("the packed truth table has %lld bytes, %lld needed for n = %d.",
               static_cast<long long>(XLENGTH(bits)), static_cast<long long>(needed), *n);
  return RAW(bits);
}

// A degree argument: a whole number of at least 0 (checked in R too).
int degree_argument(host::Frame& frame, SEXP degree_arg) {
  SEXP degree = frame.integer_argument(degree_arg);
  const int e = XLENGTH(degree) > 0 ? INTEGER(degree)[0] : NA_INTEGER;
  if (e == NA_INTEGER || e < 0) frame.fail("`degree` must be a whole number of at least 0, not %d.", e);
  return e;
}

// The table as 64-bit words; the raw vector need not be aligned.
std::vector<uint64_t> table_words(const unsigned char* bits, int n) {
  std::vector<uint64_t> words(vantrix::packed_words(n));
  std::memcpy(words.data(), bits, words.size() * sizeof(uint64_t));
  return words;
}

void record_budget(host::Frame& frame, const char* what, int n, int reached, uint64_t needed,
                   uint64_t budget) {
  if (reached >= 0)
    frame.record_failure("budget",
                         "%s of n = %d: none of degree %d or less; degree %d needs %.0f bytes, more than "
                         "the budget of %.0f bytes (option `vantrix.immunity_memory`).",
                         what, n, reached, reached + 1, static_cast<double>(needed), static_cast<double>(budget));
  else
    frame.record_failure("budget",
                         "%s of n = %d needs %.0f bytes, more than the budget of %.0f bytes (option "
                         "`vantrix.immunity_memory`).",
                         what, n, static_cast<double>(needed), static_cast<double>(budget));
}

// The functions a kernel found, held on the heap between the kernel and
// the R list made of them; freed by copy_out() whether or not R jumps.
struct Found {
  std::vector<std::vector<uint64_t>> functions;
  std::size_t bytes = 0;
};

SEXP build_list(void* data) {
  const Found* found = static_cast<const Found*>(data);
  SEXP out = Rf_protect(Rf_allocVector(VECSXP, static_cast<R_xlen_t>(found->functions.size())));
  for (std::size_t i = 0; i < found->functions.size(); ++i) {
    SEXP raw = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(found->bytes));
    SET_VECTOR_ELT(out, static_cast<R_xlen_t>(i), raw);
    std::memcpy(RAW(raw), found->functions[i].data(), found->bytes);
  }
  Rf_unprotect(1);
  return out;
}

void free_found(void* data, Rboolean) { delete static_cast<Found*>(data); }

// A list of raw vectors, one a function of found; found is deleted here,
// also when an allocation fails and R jumps on (then nothing is returned).
SEXP copy_out(host::Frame& frame, Found* found) {
  SEXP token = frame.protect(R_MakeUnwindCont());
  return frame.protect(R_UnwindProtect(build_list, found, free_found, found, token));
}

}  // namespace

// The packed table of a lowest annihilator of degree <= degree (or of any
// degree when degree is NA), or NULL when there is none.
extern "C" SEXP lowestAnnihilator(SEXP bits_arg, SEXP nvars_arg, SEXP degree_arg) {
  host::Frame frame;
  int n = 0;
  const unsigned char* bits = packed_table(frame, bits_arg, nvars_arg, &n);
  SEXP degree = frame.integer_argument(degree_arg);
  const int given = XLENGTH(degree) > 0 ? INTEGER(degree)[0] : NA_INTEGER;
  if (given != NA_INTEGER && given < 0) frame.fail("`degree` must be a whole number of at least 0, not %d.", given);
  const int max_degree = given == NA_INTEGER ? n : given;
  const vantrix::ImmunityOptions options = host::immunity_options(frame);
  const std::size_t bytes = vantrix::packed_words(n) * sizeof(uint64_t);
  SEXP result = frame.protect(Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(bytes)));
  unsigned char* out = RAW(result);
  bool none = true, over_budget = false;
  int reached = 0;
  uint64_t needed = 0;
  frame.run_kernel([&](const vantrix::StopCheck& stop) {
    const std::vector<uint64_t> words = table_words(bits, n);
    vantrix::AnnihilatorResult found = vantrix::lowest_annihilator(words.data(), n, max_degree, options, stop);
    if (found.over_budget) {
      over_budget = true;
      reached = found.reached;
      needed = found.needed;
    } else if (!found.functions.empty()) {
      std::memcpy(out, found.functions[0].data(), bytes);
      none = false;
    }
  });
  if (!frame.failed() && over_budget)
    record_budget(frame, "an annihilator", n, reached, needed, options.memory_budget);
  return frame.finish(none ? R_NilValue : result);
}

// A basis of the annihilators of degree <= degree, as a list of packed tables.
extern "C" SEXP annihilatorSpace(SEXP bits_arg, SEXP nvars_arg, SEXP degree_arg) {
  host::Frame frame;
  int n = 0;
  const unsigned char* bits = packed_table(frame, bits_arg, nvars_arg, &n);
  const int e = degree_argument(frame, degree_arg);
  const vantrix::ImmunityOptions options = host::immunity_options(frame);
  Found* found = nullptr;
  bool over_budget = false;
  uint64_t needed = 0;
  frame.run_kernel([&](const vantrix::StopCheck& stop) {
    const std::vector<uint64_t> words = table_words(bits, n);
    vantrix::AnnihilatorResult r = vantrix::annihilator_space(words.data(), n, e, options, stop);
    if (r.over_budget) {
      over_budget = true;
      needed = r.needed;
      return;
    }
    std::unique_ptr<Found> held(new Found);
    held->functions = std::move(r.functions);
    held->bytes = vantrix::packed_words(n) * sizeof(uint64_t);
    found = held.release();
  });
  if (frame.failed() || over_budget) {
    delete found;
    if (!frame.failed()) record_budget(frame, "the annihilator space", n, -1, needed, options.memory_budget);
    return frame.finish(R_NilValue);
  }
  return frame.finish(copy_out(frame, found));
}
