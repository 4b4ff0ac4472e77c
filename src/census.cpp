// The census of the functions of n variables by their properties
// (R/census.R).
#include <vector>

#include "entry_points.h"
#include "host.h"
#include "immunity_options.h"
#include "kernels/function_profile.h"
#include "kernels/random.h"
#include "kernels/simd.h"
#include "kernels/stop.h"

using namespace host;

// The census of one chunk: `count` functions of n variables, either drawn
// from the generator seeded by `seed` or, with seed NULL, every truth table
// from `first` on in order (n <= 5; one 32-bit word holds the table);
// with `balanced` only balanced functions are drawn or counted. Each
// function is profiled and its combination of the properties in `which`
// (codes below, as censusProperties() gives them) is counted. Returns
// list(values, counts): values a named list of one column a property
// (logical for balanced and bent, integer for the rest), one row a
// combination that occurs, and counts its doubles.
namespace {

enum CensusProperty { kWeight = 0, kBalanced, kDegree, kImmunity, kNonlinearity, kCorrelation,
                      kResiliency, kBent, kCensusProperties };

// The properties by their codes, as R names them.
constexpr const char* kCensusNames[kCensusProperties] = {
    "weight", "balanced", "degree", "algebraic_immunity", "nonlinearity", "correlation_immunity",
    "resiliency", "bent"};

bool is_logical(int property) { return property == kBalanced || property == kBent; }

// Values run from `low` to low + range - 1.
struct CensusColumn {
  int property;
  int64_t low;
  int64_t range;
};

int64_t census_value(int property, const vantrix::FunctionProfile& p, int n) {
  const int64_t size = int64_t{1} << n;
  const bool balanced = p.walsh_zero == 0;
  switch (property) {
    case kWeight: return p.weight;
    case kBalanced: return balanced;
    case kDegree: return p.degree;
    case kImmunity: return p.immunity;
    case kNonlinearity: return (size - p.max_walsh) / 2;
    case kCorrelation: return p.correlation_order;
    case kResiliency: return balanced ? p.correlation_order : -1;
    default: return (n % 2 == 0) && int64_t{p.max_walsh} == (int64_t{1} << (n / 2));
  }
}

}  // namespace

extern "C" SEXP censusChunk(SEXP nvars_arg, SEXP count_arg, SEXP balanced_arg, SEXP seed,
                            SEXP first_arg, SEXP which_arg) {
  host::Frame frame;
  const int n = Rf_asInteger(nvars_arg);
  const uint64_t count = static_cast<uint64_t>(Rf_asReal(count_arg));
  const bool balanced = Rf_asLogical(balanced_arg) == TRUE;
  const bool exhaustive = seed == R_NilValue;
  const uint64_t first = static_cast<uint64_t>(Rf_asReal(first_arg));
  if (TYPEOF(which_arg) != INTSXP) frame.fail("%s", "the census properties must be integer codes.");
  const R_xlen_t columns = XLENGTH(which_arg);
  if (columns > 8) frame.fail("%s", "at most 8 properties.");
  CensusColumn column[8];
  unsigned items = 0;
  const int64_t size = int64_t{1} << n;
  uint64_t combinations = 1;
  for (R_xlen_t j = 0; j < columns; ++j) {
    const int property = INTEGER(which_arg)[j];
    if (property < 0 || property >= kCensusProperties)
      frame.fail("census property codes run from 0 to %d, not %d.", kCensusProperties - 1, property);
    CensusColumn c{property, 0, 2};
    switch (property) {
      case kWeight: c.range = size + 1; items |= vantrix::kProfileWeight; break;
      case kBalanced: items |= vantrix::kProfileWalsh; break;
      case kDegree: c.range = n + 1; items |= vantrix::kProfileDegree; break;
      case kImmunity: c.range = (n + 1) / 2 + 1; items |= vantrix::kProfileImmunity; break;
      case kNonlinearity: c.range = size / 2 + 1; items |= vantrix::kProfileWalsh; break;
      case kCorrelation: c.range = n + 1; items |= vantrix::kProfileWalsh | vantrix::kProfileCorrelation; break;
      case kResiliency:
        c.low = -1;
        c.range = n + 2;
        items |= vantrix::kProfileWalsh | vantrix::kProfileCorrelation;
        break;
      default: items |= vantrix::kProfileWalsh; break;
    }
    column[j] = c;
    combinations *= static_cast<uint64_t>(c.range);
  }
  if (balanced) items |= vantrix::kProfileWeight;
  const std::size_t words = vantrix::packed_words(n);
  const uint64_t half = n == 0 ? 1 : uint64_t{1} << (n - 1);
  vantrix::Xoshiro256 rng(exhaustive ? nullptr : reinterpret_cast<const uint32_t*>(INTEGER(seed)),
                          exhaustive ? 0 : static_cast<std::size_t>(XLENGTH(seed)));
  const vantrix::ImmunityOptions options = host::immunity_options(frame);
  // Dense counts: the ranges of the properties a census asks for multiply
  // to small numbers for every n where a census is feasible; cap it anyway.
  if (combinations > (uint64_t{1} << 26)) frame.fail("the census has too many combinations (%.0f).",
                                                    static_cast<double>(combinations));
  std::size_t distinct = 0;
  // R owns the tallies, so nothing leaks if R jumps out of the allocations below.
  double* tallies = reinterpret_cast<double*>(R_alloc(combinations, sizeof(double)));
  for (uint64_t k = 0; k < combinations; ++k) tallies[k] = 0;
  // An element over the immunity's budget (n above the small kernels'
  // range only) stops the census; its answer from the solver.
  vantrix::ImmunityResult over_budget;
  frame.run_kernel([&](const vantrix::StopCheck& stop) {
    auto tally = [&](const vantrix::FunctionProfile& p) {
      uint64_t key = 0;
      for (R_xlen_t j = 0; j < columns; ++j)
        key = key * static_cast<uint64_t>(column[j].range) +
              static_cast<uint64_t>(census_value(column[j].property, p, n) - column[j].low);
      tallies[key] += 1;
    };
    vantrix::StopPoller poller(stop);
    if (n > vantrix::kSmallMaxVars) {
      std::vector<uint64_t> table(words);
      for (uint64_t i = 0; i < count; ++i) {
        vantrix::random_words(rng, n, balanced, table.data());
        vantrix::ImmunityResult detail;
        const vantrix::FunctionProfile p = vantrix::profile_function(table.data(), n, items, options, stop, &detail);
        if (detail.over_budget) {
          over_budget = detail;
          return;
        }
        tally(p);
        poller.done(vantrix::table_size(n));
      }
      return;
    }
    // Small functions are drawn a block at a time and profiled in one
    // kernel call a block.
    constexpr std::size_t kCensusBlock = 256;
    uint64_t tables[kCensusBlock][16];
    const uint64_t* table_of[kCensusBlock];
    vantrix::FunctionProfile profiles[kCensusBlock];
    for (std::size_t k = 0; k < kCensusBlock; ++k) table_of[k] = tables[k];
    for (uint64_t i = 0; i < count;) {
      std::size_t drawn = 0;
      for (; drawn < kCensusBlock && i < count; ++i) {
        if (exhaustive) {
          tables[drawn][0] = first + i;
          if (balanced && static_cast<uint64_t>(__builtin_popcountll(first + i)) != half) continue;
        } else {
          vantrix::random_words(rng, n, balanced, tables[drawn]);
        }
        ++drawn;
      }
      vantrix::kernels().small_profiles(table_of, drawn, n, items, profiles);
      for (std::size_t k = 0; k < drawn; ++k) tally(profiles[k]);
      poller.done(kCensusBlock << n);
    }
  });
  if (over_budget.over_budget && !frame.failed()) {
    char subject[96];
    std::snprintf(subject, sizeof subject, "the census stopped at the algebraic immunity of a function of %d variables",
                  n);
    record_immunity_over_budget(frame, subject, over_budget, options.memory_budget);
  }
  SEXP values = R_NilValue, counts = R_NilValue;
  if (!frame.failed()) {
    for (uint64_t k = 0; k < combinations; ++k) distinct += tallies[k] > 0;
    values = frame.protect(Rf_allocVector(VECSXP, columns));
    SEXP names = frame.protect(Rf_allocVector(STRSXP, columns));
    for (R_xlen_t j = 0; j < columns; ++j) {
      SET_VECTOR_ELT(values, j, Rf_allocVector(is_logical(column[j].property) ? LGLSXP : INTSXP,
                                               static_cast<R_xlen_t>(distinct)));
      SET_STRING_ELT(names, j, Rf_mkChar(kCensusNames[column[j].property]));
    }
    Rf_setAttrib(values, R_NamesSymbol, names);
    counts = frame.protect(Rf_allocVector(REALSXP, static_cast<R_xlen_t>(distinct)));
    std::size_t at = 0;
    for (uint64_t k = 0; k < combinations; ++k) {
      if (tallies[k] == 0) continue;
      // The key holds the values in mixed radix, the last property lowest.
      uint64_t rest = k;
      for (R_xlen_t j = columns - 1; j >= 0; --j) {
        const uint64_t range = static_cast<uint64_t>(column[j].range);
        INTEGER(VECTOR_ELT(values, j))[at] = static_cast<int>(static_cast<int64_t>(rest % range) + column[j].low);
        rest /= range;
      }
      REAL(counts)[at] = tallies[k];
      ++at;
    }
  }
  SEXP result = frame.protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(result, 0, values);
  SET_VECTOR_ELT(result, 1, counts);
  return frame.finish(result);
}

// The census properties by name, with their codes: a named integer vector.
extern "C" SEXP censusProperties() {
  SEXP codes = Rf_protect(Rf_allocVector(INTSXP, kCensusProperties));
  SEXP names = Rf_protect(Rf_allocVector(STRSXP, kCensusProperties));
  for (int p = 0; p < kCensusProperties; ++p) {
    INTEGER(codes)[p] = p;
    SET_STRING_ELT(names, p, Rf_mkChar(kCensusNames[p]));
  }
  Rf_setAttrib(codes, R_NamesSymbol, names);
  Rf_unprotect(2);
  return codes;
}
