// The census of the functions of n variables by their properties
// (R/census.R).
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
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
// from the generator seeded by the integer vector `seed` or, with seed
// NULL, the truth tables numbered `first` to first + count - 1 in order
// (table k has entry x equal to bit x of k); with `balanced` only balanced
// functions are drawn or counted. count and first are whole numbers, as
// doubles, with first + count at most 2^53, and at most 2^(2^n) for the
// tables in order. Each function is profiled and its combination of the
// properties in `which` (codes below, as censusProperties() gives them) is
// counted. Returns list(values, counts): values a named list of one column
// a property (logical for balanced and bent, integer for the rest), one row
// a combination that occurs, in no particular order, and counts its
// doubles.
namespace {

enum CensusProperty { kWeight = 0, kBalanced, kDegree, kImmunity, kNonlinearity, kCorrelation,
                      kResiliency, kBent, kCensusProperties };

// The properties by their codes, as R names them.
constexpr const char* kCensusNames[kCensusProperties] = {
    "weight", "balanced", "degree", "algebraic_immunity", "nonlinearity", "correlation_immunity",
    "resiliency", "bent"};

bool is_logical(int property) { return property == kBalanced || property == kBent; }

// The largest count and first table: every whole number up to it is a double.
constexpr uint64_t kMaxCensus = uint64_t{1} << 53;

// Values run from `low` to low + range - 1; less low, a value sits in the
// `bits` bits of its combination's key word `word` from bit `shift` on.
struct CensusColumn {
  int property;
  int64_t low;
  int64_t range;
  int word;
  int shift;
  int bits;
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

// A combination of values, one bit field a property: two words, since the
// fields of all eight properties take 82 bits at n = 30.
struct CombinationKey {
  uint64_t word[2] = {0, 0};
  bool operator==(const CombinationKey& other) const {
    return word[0] == other.word[0] && word[1] == other.word[1];
  }
};

// Thrown when the tally cannot grow: it held `held` combinations.
struct TallyFull {
  std::size_t held;
};

// How often each combination occurs in one chunk. A chunk meets few of the
// combinations it could meet (those of weight, nonlinearity and degree at
// n = 12 number 10^8), so the table holds only the ones that occur, by open
// addressing: it doubles at half full and, small, stays in cache.
class CombinationTally {
 public:
  CombinationTally() : keys_(std::size_t{1} << kFirstLog), counts_(std::size_t{1} << kFirstLog, 0) {}

  void add(const CombinationKey& key) {
    const std::size_t mask = counts_.size() - 1;
    for (std::size_t slot = slot_of(key);; slot = (slot + 1) & mask) {
      if (counts_[slot] == 0) {
        keys_[slot] = key;
        counts_[slot] = 1;
        if (2 * ++size_ > counts_.size()) grow();
        return;
      }
      if (keys_[slot] == key) {
        ++counts_[slot];
        return;
      }
    }
  }

  std::size_t size() const { return size_; }

  // visit(key, count) for every combination that occurs, in slot order.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    for (std::size_t slot = 0; slot < counts_.size(); ++slot)
      if (counts_[slot] != 0) visit(keys_[slot], counts_[slot]);
  }

 private:
  static constexpr int kFirstLog = 6;

  std::size_t slot_of(const CombinationKey& key) const {
    const uint64_t h = (key.word[0] ^ (key.word[1] * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h >> (64 - log_));
  }

  void grow() {
    std::vector<CombinationKey> keys;
    std::vector<uint64_t> counts;
    keys.swap(keys_);
    counts.swap(counts_);
    ++log_;
    try {
      keys_.assign(std::size_t{1} << log_, CombinationKey{});
      counts_.assign(std::size_t{1} << log_, 0);
    } catch (const std::bad_alloc&) {
      throw TallyFull{size_};
    }
    const std::size_t mask = counts_.size() - 1;
    for (std::size_t old = 0; old < counts.size(); ++old) {
      if (counts[old] == 0) continue;
      std::size_t slot = slot_of(keys[old]);
      while (counts_[slot] != 0) slot = (slot + 1) & mask;
      keys_[slot] = keys[old];
      counts_[slot] = counts[old];
    }
  }

  std::vector<CombinationKey> keys_;
  std::vector<uint64_t> counts_;  // 0 marks a free slot
  std::size_t size_ = 0;
  int log_ = kFirstLog;
};

// A count or a table number: one whole number from 0 to 2^53, integer or
// double; else a plain error naming the argument.
uint64_t census_number(Frame& frame, SEXP arg, const char* name) {
  const bool number = (TYPEOF(arg) == INTSXP || TYPEOF(arg) == REALSXP) && XLENGTH(arg) == 1;
  const double x = number ? Rf_asReal(arg) : NA_REAL;
  if (!number || ISNAN(x) || x < 0 || x > static_cast<double>(kMaxCensus) || x != std::floor(x)) {
    if (number && !ISNAN(x))
      frame.fail("`%s` must be a whole number from 0 to 2^53, not %.17g.", name, x);
    frame.fail("`%s` must be one whole number from 0 to 2^53.", name);
  }
  return static_cast<uint64_t>(x);
}

// What censusChunk() counts by, read and checked while no C++ object lives.
struct CensusPlan {
  CensusColumn column[kCensusProperties];
  R_xlen_t columns = 0;
  unsigned items = 0;
};

CensusPlan census_plan(Frame& frame, SEXP which_arg, int n) {
  if (TYPEOF(which_arg) != INTSXP || XLENGTH(which_arg) > kCensusProperties)
    frame.fail("the census properties must be at most %d integer codes.", kCensusProperties);
  CensusPlan plan;
  plan.columns = XLENGTH(which_arg);
  const int64_t size = int64_t{1} << n;
  int word = 0, shift = 0;
  unsigned seen = 0;
  for (R_xlen_t j = 0; j < plan.columns; ++j) {
    const int property = INTEGER(which_arg)[j];
    if (property < 0 || property >= kCensusProperties)
      frame.fail("census property codes run from 0 to %d, not %d.", kCensusProperties - 1, property);
    // Distinct, the fields of a key take at most 82 bits: two words.
    if (seen & (1u << property)) frame.fail("census property code %d is given twice.", property);
    seen |= 1u << property;
    CensusColumn c{property, 0, 2, 0, 0, 0};
    switch (property) {
      case kWeight: c.range = size + 1; plan.items |= vantrix::kProfileWeight; break;
      case kBalanced: plan.items |= vantrix::kProfileWalsh; break;
      case kDegree: c.range = n + 1; plan.items |= vantrix::kProfileDegree; break;
      case kImmunity: c.range = (n + 1) / 2 + 1; plan.items |= vantrix::kProfileImmunity; break;
      case kNonlinearity: c.range = size / 2 + 1; plan.items |= vantrix::kProfileWalsh; break;
      case kCorrelation:
        c.range = n + 1;
        plan.items |= vantrix::kProfileWalsh | vantrix::kProfileCorrelation;
        break;
      case kResiliency:
        c.low = -1;
        c.range = n + 2;
        plan.items |= vantrix::kProfileWalsh | vantrix::kProfileCorrelation;
        break;
      default: plan.items |= vantrix::kProfileWalsh; break;
    }
    // A field of at most 32 bits that does not fit the rest of a word
    // starts the next one.
    c.bits = 64 - __builtin_clzll(static_cast<uint64_t>(c.range - 1) | 1);
    if (shift + c.bits > 64) {
      ++word;
      shift = 0;
    }
    c.word = word;
    c.shift = shift;
    shift += c.bits;
    plan.column[j] = c;
  }
  return plan;
}

CombinationKey combination_key(const CensusPlan& plan, const vantrix::FunctionProfile& p, int n) {
  CombinationKey key;
  for (R_xlen_t j = 0; j < plan.columns; ++j) {
    const CensusColumn& c = plan.column[j];
    key.word[c.word] |= static_cast<uint64_t>(census_value(c.property, p, n) - c.low) << c.shift;
  }
  return key;
}

// The tally of a chunk on its way into R: free_census() frees it whether
// or not R jumps while the result is made.
struct CensusTable {
  CombinationTally* tally;
  const CensusPlan* plan;
};

SEXP census_values(void* data) {
  const CensusTable& table = *static_cast<const CensusTable*>(data);
  const CensusPlan& plan = *table.plan;
  const R_xlen_t distinct = static_cast<R_xlen_t>(table.tally->size());
  SEXP values = Rf_protect(Rf_allocVector(VECSXP, plan.columns));
  SEXP names = Rf_allocVector(STRSXP, plan.columns);
  Rf_setAttrib(values, R_NamesSymbol, names);
  for (R_xlen_t j = 0; j < plan.columns; ++j) {
    const int property = plan.column[j].property;
    SET_VECTOR_ELT(values, j, Rf_allocVector(is_logical(property) ? LGLSXP : INTSXP, distinct));
    SET_STRING_ELT(names, j, Rf_mkChar(kCensusNames[property]));
  }
  SEXP counts = Rf_protect(Rf_allocVector(REALSXP, distinct));
  SEXP result = Rf_protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(result, 0, values);
  SET_VECTOR_ELT(result, 1, counts);
  R_xlen_t at = 0;
  table.tally->for_each([&](const CombinationKey& key, uint64_t count) {
    for (R_xlen_t j = 0; j < plan.columns; ++j) {
      const CensusColumn& c = plan.column[j];
      const uint64_t field = (key.word[c.word] >> c.shift) & ((uint64_t{1} << c.bits) - 1);
      INTEGER(VECTOR_ELT(values, j))[at] = static_cast<int>(static_cast<int64_t>(field) + c.low);
    }
    REAL(counts)[at] = static_cast<double>(count);
    ++at;
  });
  Rf_unprotect(3);
  return result;
}

void free_census(void* data, Rboolean) {
  CensusTable& table = *static_cast<CensusTable*>(data);
  delete table.tally;
  table.tally = nullptr;
}

}  // namespace

extern "C" SEXP censusChunk(SEXP nvars_arg, SEXP count_arg, SEXP balanced_arg, SEXP seed,
                            SEXP first_arg, SEXP which_arg) {
  host::Frame frame;
  const int n = host::whole_argument(frame, nvars_arg, "n", 0, host::max_vars);
  const uint64_t count = census_number(frame, count_arg, "count");
  const uint64_t first = census_number(frame, first_arg, "first");
  if (TYPEOF(balanced_arg) != LGLSXP || XLENGTH(balanced_arg) != 1 || LOGICAL(balanced_arg)[0] == NA_LOGICAL)
    frame.fail("%s", "`balanced` must be TRUE or FALSE.");
  const bool balanced = LOGICAL(balanced_arg)[0] != 0;
  if (balanced && n == 0) frame.fail("%s", "a balanced function needs `n` of at least 1, not 0.");
  const bool exhaustive = seed == R_NilValue;
  if (!exhaustive && (TYPEOF(seed) != INTSXP || XLENGTH(seed) == 0))
    frame.fail("%s", "`seed` must be NULL or a non-empty integer vector.");
  if (first + count > kMaxCensus)
    frame.fail("`first` + `count` must be at most 2^53, not %llu.", static_cast<unsigned long long>(first + count));
  if (exhaustive && n <= 5 && first + count > (uint64_t{1} << (std::size_t{1} << n)))
    frame.fail("the truth tables of %d variables are numbered 0 to 2^%d - 1, not up to %llu.", n, 1 << n,
               static_cast<unsigned long long>(first + count - 1));
  const CensusPlan plan = census_plan(frame, which_arg, n);
  const unsigned items = plan.items | (balanced ? vantrix::kProfileWeight : 0u);
  const std::size_t words = vantrix::packed_words(n);
  const uint64_t half = n == 0 ? 1 : uint64_t{1} << (n - 1);
  vantrix::Xoshiro256 rng(exhaustive ? nullptr : reinterpret_cast<const uint32_t*>(INTEGER(seed)),
                          exhaustive ? 0 : static_cast<std::size_t>(XLENGTH(seed)));
  const vantrix::ImmunityOptions options = host::immunity_options(frame);
  SEXP token = frame.protect(R_MakeUnwindCont());
  CensusTable table{nullptr, &plan};
  // An element over the immunity's budget (n above the small kernels'
  // range only) stops the census; its answer from the solver.
  vantrix::ImmunityResult over_budget;
  std::size_t combinations_held = 0;
  bool tally_full = false;
  frame.run_kernel([&](const vantrix::StopCheck& stop) {
    std::unique_ptr<CombinationTally> tally(new CombinationTally);
    try {
      vantrix::StopPoller poller(stop);
      if (n > vantrix::kSmallMaxVars) {
        std::vector<uint64_t> words_of(words, 0);
        for (uint64_t i = 0; i < count; ++i) {
          if (exhaustive) {
            words_of[0] = first + i;
            if (balanced && static_cast<uint64_t>(__builtin_popcountll(first + i)) != half) continue;
          } else {
            vantrix::random_words(rng, n, balanced, words_of.data());
          }
          vantrix::ImmunityResult detail;
          const vantrix::FunctionProfile p =
              vantrix::profile_function(words_of.data(), n, items, options, stop, &detail);
          if (detail.over_budget) {
            over_budget = detail;
            return;
          }
          tally->add(combination_key(plan, p, n));
          poller.done(vantrix::table_size(n));
        }
      } else {
        // Small functions are drawn a block at a time and profiled in one
        // kernel call a block. A table in order fills the first word only.
        constexpr std::size_t kCensusBlock = 256;
        uint64_t tables[kCensusBlock][16] = {};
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
          for (std::size_t k = 0; k < drawn; ++k) tally->add(combination_key(plan, profiles[k], n));
          poller.done(kCensusBlock << n);
        }
      }
    } catch (const TallyFull& full) {
      combinations_held = full.held;
      tally_full = true;
      return;
    }
    table.tally = tally.release();
  });
  if (tally_full && !frame.failed())
    frame.record_failure("memory",
                         "the census of a chunk of %.17g functions of %d variables met %.17g combinations of the "
                         "properties asked for, and memory holds no more (about 100 bytes each); give a smaller "
                         "`chunk_size` or fewer properties.",
                         static_cast<double>(count), n, static_cast<double>(combinations_held));
  if (over_budget.over_budget && !frame.failed()) {
    char subject[96];
    std::snprintf(subject, sizeof subject, "the census stopped at the algebraic immunity of a function of %d variables",
                  n);
    record_immunity_over_budget(frame, subject, over_budget, options.memory_budget);
  }
  if (frame.failed()) {
    free_census(&table, FALSE);
    return frame.finish(R_NilValue);
  }
  SEXP result = frame.protect(R_UnwindProtect(census_values, &table, free_census, &table, token));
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
