// Entry points over vectors of Boolean functions as the R class holds them:
// an integer vector of variable counts and the packed tables, list(small,
// bits). A function of at most kSmallVars variables is held whole in
// `small`, an integer: its table as the integer's 32 bits, entry x being
// bit x (0 for larger functions; the table whose one 1 is entry 31 reads as
// NA in R, which is harmless: n alone tells a missing element); a larger
// one in `bits`, an integer vector of
// packed words (entry x is bit x % 32 of element x / 32, which on this
// little-endian layout is bit x % 64 of 64-bit word x / 64), NULL for the
// small ones. A missing element has n = NA. Every element is checked as it
// is read, so a damaged object is refused rather than read past its end.
#include <cstring>
#include <vector>

#include "host.h"
#include "immunity_options.h"
#include "kernels/autocorrelation.h"
#include "kernels/fast_immunity.h"
#include "kernels/function_profile.h"
#include "kernels/memory.h"
#include "kernels/packed_functions.h"
#include "kernels/random.h"

namespace {

constexpr int kMissing = -1;

// Raises a classed failure through the package's R side; for checks made
// while no C++ object is alive.
[[noreturn]] void raise_classed(host::Frame& frame, const char* kind, const char* message) {
  frame.fail_as(kind, "%s", message);
}

std::size_t words_bytes(int n) { return vantrix::packed_words(n) * sizeof(uint64_t); }

// Functions of up to this many variables are held whole in one 32-bit
// integer.
constexpr int kSmallVars = 5;

// The words of element i: n, or kMissing, and its words: a pointer into the
// R vector, or for a small function its one word, held here.
struct Element {
  int n = kMissing;
  uint64_t word = 0;
  const uint64_t* listed = nullptr;
  const uint64_t* words() const { return listed != nullptr ? listed : &word; }
};

// A vector as check_vector() found it.
struct Vector {
  const int* n;
  const int* small;
  SEXP bits;
  SEXP packed;
};

// The refusals of read_element(), kept out of its way: the batch routines
// read millions of elements a second.
[[noreturn]] __attribute__((noinline, cold)) void refuse_element(host::Frame& frame, R_xlen_t i, int n,
                                                                 int what) {
  char message[200];
  const long long element = static_cast<long long>(i) + 1;
  if (what == 0)
    std::snprintf(message, sizeof message,
                  "element %lld is a damaged boolean_function: it has n = %d; n runs from 0 to 30.", element, n);
  else if (what == 1)
    std::snprintf(message, sizeof message,
                  "element %lld is a damaged boolean_function: its table must be %lld packed "
                  "integers for n = %d.",
                  element, static_cast<long long>(words_bytes(n) / 4), n);
  else
    std::snprintf(message, sizeof message,
                  "element %lld is a damaged boolean_function: bits past entry 2^%d are set.", element, n);
  raise_classed(frame, "type", message);
}

inline Element read_element(host::Frame& frame, const Vector& v, R_xlen_t i) {
  Element e;
  const int n = v.n[i];
  if (n == NA_INTEGER) return e;
  if (n < 0 || n > host::max_vars) refuse_element(frame, i, n, 0);
  e.n = n;
  if (n <= kSmallVars) {
    e.word = static_cast<uint32_t>(v.small[i]);
    if ((e.word & ~vantrix::used_bits(n)) != 0) refuse_element(frame, i, n, 2);
    return e;
  }
  SEXP w = VECTOR_ELT(v.bits, i);
  if (TYPEOF(w) != INTSXP || XLENGTH(w) != static_cast<R_xlen_t>(words_bytes(n) / 4))
    refuse_element(frame, i, n, 1);
  e.listed = reinterpret_cast<const uint64_t*>(INTEGER(w));
  return e;
}

Vector check_vector(host::Frame& frame, SEXP nvars, SEXP packed) {
  if (TYPEOF(nvars) != INTSXP || TYPEOF(packed) != VECSXP || XLENGTH(packed) != 2 ||
      TYPEOF(VECTOR_ELT(packed, 0)) != INTSXP || TYPEOF(VECTOR_ELT(packed, 1)) != VECSXP ||
      XLENGTH(VECTOR_ELT(packed, 0)) != XLENGTH(nvars) || XLENGTH(VECTOR_ELT(packed, 1)) != XLENGTH(nvars))
    raise_classed(frame, "type",
                  "a damaged boolean_function: it must hold an integer `n`, an integer `small` and a list "
                  "`bits`, all of the same length.");
  return Vector{INTEGER(nvars), INTEGER(VECTOR_ELT(packed, 0)), VECTOR_ELT(packed, 1), packed};
}

SEXP new_words(int n) { return Rf_allocVector(INTSXP, static_cast<R_xlen_t>(words_bytes(n) / 4)); }
uint64_t* words_of(SEXP v) { return reinterpret_cast<uint64_t*>(INTEGER(v)); }

// A list of `count` packed word vectors, the i-th of n_of(i) variables,
// each filled by fill(i, words, n) as soon as R has allocated it. Nothing
// fill holds may need destroying: R can jump out of the next allocation.
template <typename Count, typename Fill>
SEXP new_functions(host::Frame& frame, R_xlen_t count, Count n_of, Fill fill) {
  SEXP result = frame.protect(Rf_allocVector(VECSXP, count));
  for (R_xlen_t i = 0; i < count; ++i) {
    const int n = n_of(i);
    SEXP w = new_words(n);
    SET_VECTOR_ELT(result, i, w);
    fill(i, words_of(w), n);
  }
  return result;
}

}  // namespace

// The packed tables list(small, bits) of a vector from the list of packed
// word vectors the producers make (NULL for a missing element): the small
// functions move into `small`, the list itself is kept when none is small.
extern "C" SEXP compactFunctions(SEXP nvars, SEXP bits) {
  host::Frame frame;
  if (TYPEOF(nvars) != INTSXP || TYPEOF(bits) != VECSXP || XLENGTH(nvars) != XLENGTH(bits))
    frame.fail("%s", "compactFunctions needs an integer n and a list of tables of one length.");
  const R_xlen_t count = XLENGTH(nvars);
  const int* n_of = INTEGER(nvars);
  SEXP small = frame.protect(Rf_allocVector(INTSXP, count));
  int* value = INTEGER(small);
  bool any_small = false;
  for (R_xlen_t i = 0; i < count; ++i) {
    const int n = n_of[i];
    value[i] = n == NA_INTEGER ? NA_INTEGER : 0;
    if (n == NA_INTEGER || n > kSmallVars) continue;
    if (n < 0) refuse_element(frame, i, n, 0);
    SEXP w = VECTOR_ELT(bits, i);
    if (TYPEOF(w) != INTSXP || XLENGTH(w) != static_cast<R_xlen_t>(words_bytes(n) / 4))
      refuse_element(frame, i, n, 1);
    const uint64_t word = *reinterpret_cast<const uint64_t*>(INTEGER(w));
    if ((word & ~vantrix::used_bits(n)) != 0) refuse_element(frame, i, n, 2);
    value[i] = static_cast<int>(static_cast<uint32_t>(word));
    any_small = true;
  }
  SEXP listed = bits;
  if (any_small) {
    listed = frame.protect(Rf_allocVector(VECSXP, count));
    for (R_xlen_t i = 0; i < count; ++i)
      if (n_of[i] != NA_INTEGER && n_of[i] > kSmallVars) SET_VECTOR_ELT(listed, i, VECTOR_ELT(bits, i));
  }
  SEXP result = frame.protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(result, 0, small);
  SET_VECTOR_ELT(result, 1, listed);
  return frame.finish(result);
}

// The values the batch routines return, one column a code; the profile
// items each needs. Nonlinearity and bentness are finished here, so that R
// does no arithmetic over the whole vector.
namespace {

enum ProfileColumn { kColumnWeight = 0, kColumnDegree, kColumnMaxWalsh, kColumnWalshZero,
                     kColumnCorrelation, kColumnImmunity, kColumnNonlinearity, kColumnBent,
                     kColumnCodes };

unsigned column_items(int code) {
  switch (code) {
    case kColumnWeight: return vantrix::kProfileWeight;
    case kColumnDegree: return vantrix::kProfileDegree;
    case kColumnImmunity: return vantrix::kProfileImmunity;
    case kColumnCorrelation: return vantrix::kProfileWalsh | vantrix::kProfileCorrelation;
    default: return vantrix::kProfileWalsh;
  }
}

// Column `code` of a block of profiles, of elements with these n.
void fill_column(int code, const vantrix::FunctionProfile* p, const int* n, R_xlen_t count, int* out) {
  auto fill = [&](auto value) {
    for (R_xlen_t i = 0; i < count; ++i) out[i] = n[i] == kMissing ? NA_INTEGER : value(p[i], n[i]);
  };
  using Profile = vantrix::FunctionProfile;
  switch (code) {
    case kColumnWeight: return fill([](const Profile& q, int) { return q.weight; });
    case kColumnDegree: return fill([](const Profile& q, int) { return q.degree; });
    case kColumnMaxWalsh: return fill([](const Profile& q, int) { return q.max_walsh; });
    case kColumnWalshZero: return fill([](const Profile& q, int) { return q.walsh_zero; });
    case kColumnCorrelation: return fill([](const Profile& q, int) { return q.correlation_order; });
    case kColumnImmunity: return fill([](const Profile& q, int) { return q.immunity; });
    case kColumnNonlinearity:
      return fill([](const Profile& q, int n) { return static_cast<int32_t>(((int64_t{1} << n) - q.max_walsh) / 2); });
    default:
      return fill([](const Profile& q, int n) {
        return static_cast<int32_t>(n % 2 == 0 && int64_t{q.max_walsh} == (int64_t{1} << (n / 2)));
      });
  }
}

}  // namespace

// The arguments of a batch call: the vector, the column codes (each below
// `codes`) and the range c(first element, count), NULL for all of it.
struct BatchCall {
  Vector vector;
  int ncolumns = 0;
  static constexpr int kMaxColumns = 32;
  int code[kMaxColumns];
  R_xlen_t first = 0, count = 0;
};

BatchCall read_batch_call(host::Frame& frame, SEXP nvars, SEXP bits, SEXP columns, SEXP range, int codes) {
  BatchCall call{check_vector(frame, nvars, bits)};
  if (TYPEOF(columns) != INTSXP || XLENGTH(columns) > codes || XLENGTH(columns) > BatchCall::kMaxColumns)
    frame.fail("%s", "bad batch columns.");
  call.ncolumns = static_cast<int>(XLENGTH(columns));
  for (int j = 0; j < call.ncolumns; ++j) {
    call.code[j] = INTEGER(columns)[j];
    if (call.code[j] < 0 || call.code[j] >= codes) frame.fail("%s", "bad batch columns.");
  }
  if (range != R_NilValue && (TYPEOF(range) != REALSXP || XLENGTH(range) != 2))
    frame.fail("%s", "a batch range must be c(first element, count).");
  call.first = range == R_NilValue ? 0 : static_cast<R_xlen_t>(REAL(range)[0]);
  call.count = range == R_NilValue ? XLENGTH(nvars) : static_cast<R_xlen_t>(REAL(range)[1]);
  if (call.first < 0 || call.count < 0 || call.first + call.count > XLENGTH(nvars))
    frame.fail("%s", "chunk outside the vector.");
  return call;
}

// The result of a batch call: one column a code, of type type_of(code),
// each as long as the whole vector; the call writes its range. `into`, the
// result of an earlier call over the same vector, is filled instead of new
// columns, so that consecutive chunks in one process write one result (a
// fresh R vector costs more in first touches of its memory than these
// kernels spend on small functions). base[j] receives column j's first
// entry of the range, as int* or double*.
template <typename TypeOf>
SEXP batch_columns(host::Frame& frame, const BatchCall& call, SEXP into, TypeOf type_of, void** base) {
  const R_xlen_t length = XLENGTH(VECTOR_ELT(call.vector.packed, 0));
  SEXP result = into;
  if (into == R_NilValue) {
    result = frame.protect(Rf_allocVector(VECSXP, call.ncolumns));
    for (int j = 0; j < call.ncolumns; ++j) SET_VECTOR_ELT(result, j, Rf_allocVector(type_of(call.code[j]), length));
  } else {
    bool fits = TYPEOF(into) == VECSXP && XLENGTH(into) == call.ncolumns;
    for (int j = 0; fits && j < call.ncolumns; ++j) {
      SEXP column = VECTOR_ELT(into, j);
      fits = TYPEOF(column) == type_of(call.code[j]) && XLENGTH(column) == length;
    }
    if (!fits) frame.fail("%s", "`into` must be the result of a batch call over the same vector and columns.");
  }
  for (int j = 0; j < call.ncolumns; ++j) {
    SEXP column = VECTOR_ELT(result, j);
    base[j] = TYPEOF(column) == REALSXP ? static_cast<void*>(REAL(column) + call.first)
                                        : static_cast<void*>(INTEGER(column) + call.first);
  }
  return result;
}

// Elements are read, computed and written out block by block, so that the
// reads (and their checks, which may raise an R error) happen while no C++
// object is alive, and the block's values stay in the first-level cache.
constexpr R_xlen_t kBlock = 512;

// A block of elements as read, in arrays rather than one struct an element,
// so that a run of them goes to a kernel as it lies: n (kMissing for a
// missing element) and the words of each, a pointer into the R vector or,
// for a small function, to its one word held in `word`.
struct Block {
  int n[kBlock];
  const uint64_t* words[kBlock];
  uint64_t word[kBlock];
};

void read_block(host::Frame& frame, const Vector& v, R_xlen_t first, R_xlen_t size, Block& b) {
  for (R_xlen_t i = 0; i < size; ++i) {
    const Element e = read_element(frame, v, first + i);
    b.n[i] = e.n;
    b.word[i] = e.word;
    b.words[i] = e.listed != nullptr ? e.listed : &b.word[i];
  }
}

// For the elements first .. first + count - 1 of the vector, block by
// block: compute(block, size, at, stop) with the block's elements as read
// (missing ones included) and its first element's place in the vector,
// inside run_kernel, where it may stop the whole walk by returning false;
// then write(start, size, block), start counted from `first`. Nothing is
// written of a block whose computation failed or stopped.
template <typename Compute, typename Write>
void for_each_block(host::Frame& frame, const Vector& vector, R_xlen_t first, R_xlen_t count,
                    Compute compute, Write write) {
  Block block;
  bool go_on = true;
  for (R_xlen_t start = 0; start < count && go_on && !frame.failed(); start += kBlock) {
    const R_xlen_t size = count - start < kBlock ? count - start : kBlock;
    read_block(frame, vector, first + start, size, block);
    frame.run_kernel([&](const vantrix::StopCheck& stop) { go_on = compute(block, size, first + start, stop); });
    if (!go_on || frame.failed()) break;
    write(start, size, block);
  }
}

// A block computation for for_each_block from one(i, at, n, words, stop),
// called for each element of the block that is not missing (i its place in
// the block, at in the vector) until it returns false.
template <typename One>
auto each_element(One one) {
  return [one](const Block& b, R_xlen_t size, R_xlen_t at, const vantrix::StopCheck& stop) mutable {
    for (R_xlen_t i = 0; i < size; ++i)
      if (b.n[i] != kMissing && !one(i, at + i, b.n[i], b.words[i], stop)) return false;
    return true;
  };
}

// A list with one vector a code of `columns` (integer; logical for
// bentness), one entry a function, NA for a missing element. `range`:
// c(first element, count), 0-based, a chunk read in place without slicing
// the vector in R; NULL for all of it. The vectors are as long as the whole
// vector and only the range is written; `into` as for batch_columns().
extern "C" SEXP functionProfile(SEXP nvars, SEXP bits, SEXP columns, SEXP range, SEXP into) {
  host::Frame frame;
  const BatchCall call = read_batch_call(frame, nvars, bits, columns, range, kColumnCodes);
  unsigned items = 0;
  for (int j = 0; j < call.ncolumns; ++j) items |= column_items(call.code[j]);
  void* base[kColumnCodes];
  SEXP result = batch_columns(frame, call, into, [](int code) { return code == kColumnBent ? LGLSXP : INTSXP; }, base);
  int* out[kColumnCodes];
  for (int j = 0; j < call.ncolumns; ++j) out[j] = static_cast<int*>(base[j]);
  const vantrix::ImmunityOptions options =
      (items & vantrix::kProfileImmunity) ? host::immunity_options(frame) : vantrix::ImmunityOptions{};
  R_xlen_t over_budget = -1;
  vantrix::ImmunityResult budget;
  vantrix::FunctionProfile profiles[kBlock];
  std::size_t pending = 0;
  // Only a function above the small kernels' range fills it in.
  vantrix::ImmunityResult detail;
  auto poll_after = [&](std::size_t entries, const vantrix::StopCheck& stop) {
    pending += entries;
    if (pending >= (std::size_t{1} << 22)) {
      pending = 0;
      stop.poll();
    }
  };
  for_each_block(
      frame, call.vector, call.first, call.count,
      [&](const Block& b, R_xlen_t size, R_xlen_t at, const vantrix::StopCheck& stop) {
        for (R_xlen_t i = 0; i < size;) {
          const int n = b.n[i];
          if (n == kMissing) {
            ++i;
          } else if (n <= vantrix::kSmallMaxVars) {
            // A run of small functions of one n goes to the kernel whole.
            R_xlen_t end = i + 1;
            while (end < size && b.n[end] == n) ++end;
            vantrix::kernels().small_profiles(b.words + i, static_cast<std::size_t>(end - i), n, items, profiles + i);
            poll_after(static_cast<std::size_t>(end - i) << n, stop);
            i = end;
          } else {
            profiles[i] = vantrix::profile_function(b.words[i], n, items, options, stop, &detail);
            if (detail.over_budget) {
              over_budget = at + i;
              budget = detail;
              return false;
            }
            poll_after(vantrix::table_size(n), stop);
            ++i;
          }
        }
        return true;
      },
      [&](R_xlen_t start, R_xlen_t size, const Block& b) {
        for (int j = 0; j < call.ncolumns; ++j) fill_column(call.code[j], profiles, b.n, size, out[j] + start);
      });
  if (over_budget >= 0 && !frame.failed() && budget.up_front) {
    char message[256];
    std::snprintf(message, sizeof message,
                  "algebraic immunity of element %lld (n = %d): degree %d needs %.0f bytes (planned %.3g s), "
                  "more than the budget of %.0f bytes (option `vantrix.immunity_memory`); nothing was computed.",
                  static_cast<long long>(over_budget) + 1, INTEGER(nvars)[over_budget],
                  budget.reached + 1,
                  static_cast<double>(budget.needed), budget.seconds, static_cast<double>(options.memory_budget));
    raise_classed(frame, "budget", message);
  }
  if (over_budget >= 0 && !frame.failed()) {
    char message[256];
    std::snprintf(message, sizeof message,
                  "algebraic immunity of element %lld (n = %d): no annihilator of degree %d or "
                  "less; degree %d needs %.0f bytes, more than the budget of %.0f bytes "
                  "(option `vantrix.immunity_memory`).",
                  static_cast<long long>(over_budget) + 1, INTEGER(nvars)[over_budget],
                  budget.reached, budget.reached + 1, static_cast<double>(budget.needed),
                  static_cast<double>(options.memory_budget));
    raise_classed(frame, "budget", message);
  }
  return frame.finish(result);
}

// The properties read from the autocorrelation and from folds of the Walsh
// spectrum, and the fast algebraic immunity, by their codes here.
namespace {

enum SpectraColumn { kAbsoluteIndicator = 0, kPropagation, kSumOfSquares, kLinearStructure, kPlateaued,
                     kNearBent, kAffine, kSymmetric, kFastImmunity, kSpectraCodes };

// What one element gives for them; only the parts asked for are computed.
struct SpectraValues {
  int32_t absolute_indicator = 0, propagation = 0, fast_immunity = 0;
  double sum_of_squares = 0;
  bool linear_structure = false, plateaued = false, near_bent = false, affine = false, symmetric = false;
};

}  // namespace

// Like functionProfile, for the codes of SpectraColumn: integer columns for
// the indicator, the propagation criterion and the fast immunity, double
// for the sum of squares, logical for the rest. Code kSpectraCodes + c is
// the profile's column c, for the columns of the Walsh summary alone
// (kColumnMaxWalsh .. kColumnCorrelation, kColumnNonlinearity, kColumnBent):
// asked for with the others, they come from the same transform.
extern "C" SEXP functionSpectra(SEXP nvars, SEXP bits, SEXP columns, SEXP range, SEXP into) {
  host::Frame frame;
  const BatchCall call = read_batch_call(frame, nvars, bits, columns, range, kSpectraCodes + kColumnCodes);
  unsigned wanted = 0;
  bool summary = false;
  for (int j = 0; j < call.ncolumns; ++j) {
    const int code = call.code[j];
    if (code < kSpectraCodes) {
      wanted |= 1u << code;
      continue;
    }
    const int column = code - kSpectraCodes;
    if (column == kColumnWeight || column == kColumnDegree || column == kColumnImmunity)
      frame.fail("%s", "bad batch columns.");
    summary = true;
  }
  void* out[kSpectraCodes + kColumnCodes];
  SEXP result = batch_columns(frame, call, into, [](int code) {
    if (code >= kSpectraCodes) return code == kSpectraCodes + kColumnBent ? LGLSXP : INTSXP;
    if (code == kAbsoluteIndicator || code == kPropagation || code == kFastImmunity) return INTSXP;
    return code == kSumOfSquares ? REALSXP : LGLSXP;
  }, out);
  // All of them from one Walsh transform an element.
  vantrix::SpectraRequest spectra;
  spectra.autocorrelation = (wanted & ((1u << kAbsoluteIndicator) | (1u << kPropagation))) != 0;
  spectra.folds = (wanted & ((1u << kSumOfSquares) | (1u << kPlateaued) | (1u << kNearBent) | (1u << kAffine))) != 0;
  spectra.fourth_powers = (wanted & (1u << kSumOfSquares)) != 0;
  spectra.linear_structures = (wanted & (1u << kLinearStructure)) != 0;
  spectra.summary = summary;
  const vantrix::ImmunityOptions options =
      (wanted & (1u << kFastImmunity)) ? host::immunity_options(frame) : vantrix::ImmunityOptions{};
  R_xlen_t over_budget = -1;
  vantrix::FastImmunityResult budget;
  SpectraValues values[kBlock];
  vantrix::FunctionProfile profiles[kBlock];
  for_each_block(
      frame, call.vector, call.first, call.count,
      each_element([&](R_xlen_t i, R_xlen_t at, int n, const uint64_t* words, const vantrix::StopCheck& stop) {
        const unsigned char* table = reinterpret_cast<const unsigned char*>(words);
        SpectraValues& v = values[i];
        if (spectra.autocorrelation || spectra.folds || spectra.linear_structures || spectra.summary) {
          const vantrix::SpectraReadings r = vantrix::spectra_readings(table, n, spectra, stop);
          profiles[i].max_walsh = r.summary.max_magnitude;
          profiles[i].walsh_zero = r.summary.at_zero;
          profiles[i].correlation_order = r.summary.immunity_order;
          v.absolute_indicator = static_cast<int32_t>(r.autocorrelation.absolute_indicator);
          v.propagation = r.autocorrelation.propagation;
          const vantrix::SpectrumFolds& s = r.folds;
          // Every Delta is an integer, so the sum of W^4 is a multiple of 2^n.
          v.sum_of_squares = static_cast<double>(s.fourth_powers >> n);
          v.plateaued = s.max_magnitude == s.min_nonzero;
          v.near_bent = n % 2 == 1 && v.plateaued && s.max_magnitude == (uint32_t{1} << ((n + 1) / 2));
          v.affine = s.max_magnitude == (uint32_t{1} << n);
          v.linear_structure = r.structures.dimension > 0;
        }
        if (wanted & (1u << kSymmetric)) v.symmetric = vantrix::is_symmetric_packed(table, n, stop);
        if (wanted & (1u << kFastImmunity)) {
          const vantrix::FastImmunityResult r = vantrix::fast_algebraic_immunity(words, n, options, stop);
          if (r.over_budget) {
            over_budget = at;
            budget = r;
            return false;
          }
          v.fast_immunity = r.value;
        }
        return true;
      }),
      [&](R_xlen_t start, R_xlen_t size, const Block& b) {
        for (int j = 0; j < call.ncolumns; ++j) {
          if (call.code[j] >= kSpectraCodes) {
            fill_column(call.code[j] - kSpectraCodes, profiles, b.n, size, static_cast<int*>(out[j]) + start);
            continue;
          }
          int* ints = static_cast<int*>(out[j]) + start;
          double* reals = static_cast<double*>(out[j]) + start;
          for (R_xlen_t i = 0; i < size; ++i) {
            const SpectraValues& v = values[i];
            const bool missing = b.n[i] == kMissing;
            switch (call.code[j]) {
              case kAbsoluteIndicator: ints[i] = missing ? NA_INTEGER : v.absolute_indicator; break;
              case kPropagation: ints[i] = missing ? NA_INTEGER : v.propagation; break;
              case kFastImmunity: ints[i] = missing ? NA_INTEGER : v.fast_immunity; break;
              case kSumOfSquares: reals[i] = missing ? NA_REAL : v.sum_of_squares; break;
              case kLinearStructure: ints[i] = missing ? NA_LOGICAL : v.linear_structure; break;
              case kPlateaued: ints[i] = missing ? NA_LOGICAL : v.plateaued; break;
              case kNearBent: ints[i] = missing ? NA_LOGICAL : v.near_bent; break;
              case kAffine: ints[i] = missing ? NA_LOGICAL : v.affine; break;
              default: ints[i] = missing ? NA_LOGICAL : v.symmetric; break;
            }
          }
        }
      });
  if (over_budget >= 0 && !frame.failed()) {
    const int n = INTEGER(nvars)[over_budget];
    const long long element = static_cast<long long>(over_budget) + 1;
    if (budget.e < 0)
      frame.record_failure("budget",
                           "fast algebraic immunity of element %lld (n = %d): the algebraic immunity finds no "
                           "annihilator of degree %d or less, and degree %d needs %.0f bytes, more than the "
                           "budget of %.0f bytes (option `vantrix.immunity_memory`).",
                           element, n, budget.immunity.reached, budget.immunity.reached + 1,
                           static_cast<double>(budget.needed), static_cast<double>(options.memory_budget));
    else
      frame.record_failure("budget",
                           "fast algebraic immunity of element %lld (n = %d): the test of deg g <= %d with "
                           "deg(f g) <= %d needs %.0f bytes, more than the budget of %.0f bytes (option "
                           "`vantrix.immunity_memory`).",
                           element, n, budget.e, budget.d, static_cast<double>(budget.needed),
                           static_cast<double>(options.memory_budget));
  }
  return frame.finish(result);
}

// List of integer vectors, one a function: form 0 the truth table, 1 the
// ANF coefficients, 2 the Walsh spectrum; NULL for a missing element.
extern "C" SEXP functionTables(SEXP nvars, SEXP bits, SEXP form_arg) {
  host::Frame frame;
  const Vector vector = check_vector(frame, nvars, bits);
  const int form = Rf_asInteger(form_arg);
  const R_xlen_t count = XLENGTH(nvars);
  SEXP result = frame.protect(Rf_allocVector(VECSXP, count));
  for (R_xlen_t i = 0; i < count; ++i) {
    const Element e = read_element(frame, vector, i);
    if (e.n == kMissing) continue;
    SEXP table = Rf_allocVector(INTSXP, R_xlen_t{1} << e.n);
    SET_VECTOR_ELT(result, i, table);
    int32_t* out = INTEGER(table);
    const uint64_t* words = e.words();
    const int n = e.n;
    vantrix::prefer_huge_pages(out, sizeof(int32_t) << n);
    frame.run_kernel([&](const vantrix::StopCheck& stop) {
      if (form == 1) {
        std::unique_ptr<uint64_t[]> anf(new uint64_t[vantrix::packed_words(n)]);
        std::memcpy(anf.get(), words, words_bytes(n));
        vantrix::mobius_packed(anf.get(), n);
        vantrix::unpack_bits(anf.get(), n, out);
      } else if (form == 2) {
        vantrix::walsh_transform_words(words, n, out, stop);
      } else {
        vantrix::unpack_bits(words, n, out);
      }
    });
    if (frame.failed()) break;
  }
  return frame.finish(result);
}

// From a list of integer 0/1 tables (lengths 2^n, already checked) to the
// list of packed word vectors; with anf set the tables are ANF coefficients
// and the result their functions. An entry other than 0 and 1 is refused
// naming the table and the entry.
extern "C" SEXP packTables(SEXP tables, SEXP nvars, SEXP anf_arg) {
  host::Frame frame;
  const bool anf = Rf_asLogical(anf_arg) == TRUE;
  SEXP result = new_functions(frame, XLENGTH(tables), [&](R_xlen_t i) { return INTEGER(nvars)[i]; },
                              [&](R_xlen_t i, uint64_t* words, int n) {
    SEXP t = VECTOR_ELT(tables, i);
    words[vantrix::packed_words(n) - 1] = 0;
    const std::ptrdiff_t bad = vantrix::pack_zero_one(INTEGER(t), n, words);
    if (bad >= 0) {
      char message[200];
      const int v = INTEGER(t)[bad];
      if (v == NA_INTEGER)
        std::snprintf(message, sizeof message, "table %lld must hold only 0 and 1, but entry %lld is NA.",
                      static_cast<long long>(i) + 1, static_cast<long long>(bad) + 1);
      else
        std::snprintf(message, sizeof message, "table %lld must hold only 0 and 1, but entry %lld is %d.",
                      static_cast<long long>(i) + 1, static_cast<long long>(bad) + 1, v);
      raise_classed(frame, "value", message);
    }
    if (anf) vantrix::mobius_packed(words, n);
  });
  return frame.finish(result);
}

// Functions from their monomials: for each, a vector of masks (doubles,
// each below 2^n; a repeated mask cancels), and n.
extern "C" SEXP monomialsToWords(SEXP masks, SEXP nvars) {
  host::Frame frame;
  SEXP result = new_functions(frame, XLENGTH(masks), [&](R_xlen_t i) { return INTEGER(nvars)[i]; },
                              [&](R_xlen_t i, uint64_t* words, int n) {
    const std::size_t size = vantrix::packed_words(n);
    vantrix::prefer_huge_pages(words, size * sizeof(uint64_t));
    std::memset(words, 0, size * sizeof(uint64_t));
    SEXP m = VECTOR_ELT(masks, i);
    const double* at = REAL(m);
    for (R_xlen_t k = 0; k < XLENGTH(m); ++k) {
      const uint64_t u = static_cast<uint64_t>(at[k]);
      words[u >> 6] ^= uint64_t{1} << (u & 63);
    }
    vantrix::mobius_packed(words, n);
  });
  return frame.finish(result);
}

// Hex strings (already checked: from byte offsets[i] on only hex digits,
// max(1, 2^n / 4) of them, a single digit of n < 2 small enough) to packed
// words.
extern "C" SEXP hexToWords(SEXP strings, SEXP nvars, SEXP offsets) {
  host::Frame frame;
  SEXP result = new_functions(frame, XLENGTH(strings), [&](R_xlen_t i) { return INTEGER(nvars)[i]; },
                              [&](R_xlen_t i, uint64_t* words, int n) {
    vantrix::hex_to_words(CHAR(STRING_ELT(strings, i)) + INTEGER(offsets)[i], n, words);
  });
  return frame.finish(result);
}

// One lower-case hex string a function, NA for a missing one.
extern "C" SEXP wordsToHex(SEXP nvars, SEXP bits) {
  host::Frame frame;
  const Vector vector = check_vector(frame, nvars, bits);
  const R_xlen_t count = XLENGTH(nvars);
  SEXP result = frame.protect(Rf_allocVector(STRSXP, count));
  std::size_t longest = 1;
  for (R_xlen_t i = 0; i < count; ++i) {
    const Element e = read_element(frame, vector, i);
    if (e.n != kMissing && e.n >= 2 && vantrix::table_size(e.n) / 4 > longest)
      longest = vantrix::table_size(e.n) / 4;
  }
  // R's own allocation for the text: R_alloc memory goes when the call ends.
  char* text = R_alloc(longest + 1, 1);
  for (R_xlen_t i = 0; i < count; ++i) {
    const Element e = read_element(frame, vector, i);
    if (e.n == kMissing) {
      SET_STRING_ELT(result, i, NA_STRING);
      continue;
    }
    const std::size_t digits = e.n < 2 ? 1 : vantrix::table_size(e.n) / 4;
    vantrix::words_to_hex(e.words(), e.n, text);
    SET_STRING_ELT(result, i, Rf_mkCharLenCE(text, static_cast<int>(digits), CE_UTF8));
  }
  return frame.finish(result);
}

// Element-wise op of two function vectors of one length (recycled in R):
// "xor", "and", "or" give list(n, bits); "equal" a logical vector. The
// second operand may instead be an integer vector of constants 0/1 (then
// n2 is NULL). "not" takes the first operand alone. Variable counts must
// agree element by element (checked in R).
extern "C" SEXP combineFunctions(SEXP op_arg, SEXP n1, SEXP bits1, SEXP n2, SEXP bits2) {
  host::Frame frame;
  const Vector first = check_vector(frame, n1, bits1);
  const char* op = CHAR(STRING_ELT(op_arg, 0));
  const bool constants = n2 == R_NilValue;
  const Vector second = constants ? Vector{nullptr, nullptr, R_NilValue} : check_vector(frame, n2, bits2);
  const R_xlen_t count = XLENGTH(n1);
  const bool equal = std::strcmp(op, "equal") == 0;
  const bool negate = std::strcmp(op, "not") == 0;
  const vantrix::WordOp word_op = std::strcmp(op, "xor") == 0 ? vantrix::WordOp::exclusive_or
                                  : std::strcmp(op, "and") == 0 ? vantrix::WordOp::conjunction
                                                                : vantrix::WordOp::disjunction;
  SEXP result = frame.protect(Rf_allocVector(equal ? LGLSXP : VECSXP, count));
  for (R_xlen_t i = 0; i < count; ++i) {
    const Element a = read_element(frame, first, i);
    Element b;
    int constant = 0;
    if (constants) {
      constant = negate ? 0 : INTEGER(bits2)[i];
      b.n = constant == NA_INTEGER ? kMissing : a.n;
    } else if (!negate) {
      b = read_element(frame, second, i);
    }
    const bool missing = a.n == kMissing || (!negate && b.n == kMissing);
    if (equal) {
      LOGICAL(result)[i] = missing ? NA_LOGICAL
                           : constants ? [&] {
                               const std::size_t words = vantrix::packed_words(a.n);
                               const uint64_t want = constant ? ~uint64_t{0} : 0;
                               for (std::size_t k = 0; k + 1 < words; ++k)
                                 if (a.words()[k] != want) return FALSE;
                               return (a.words()[words - 1] == (want & vantrix::used_bits(a.n))) ? TRUE : FALSE;
                             }()
                           : std::memcmp(a.words(), b.words(), words_bytes(a.n)) == 0;
      continue;
    }
    if (missing) continue;
    SEXP w = new_words(a.n);
    SET_VECTOR_ELT(result, i, w);
    uint64_t* out = words_of(w);
    const std::size_t words = vantrix::packed_words(a.n);
    if (negate) {
      vantrix::complement_words(a.words(), a.n, out);
    } else if (constants) {
      const bool one = constant == 1;
      // x ^ 1 = !x, x & 1 = x, x | 1 = 1; and with 0: x, 0, x.
      if (word_op == vantrix::WordOp::exclusive_or) {
        if (one) vantrix::complement_words(a.words(), a.n, out);
        else std::memcpy(out, a.words(), words_bytes(a.n));
      } else if ((word_op == vantrix::WordOp::conjunction) == one) {
        std::memcpy(out, a.words(), words_bytes(a.n));
      } else {
        for (std::size_t k = 0; k < words; ++k) out[k] = one ? ~uint64_t{0} : 0;
        out[words - 1] &= vantrix::used_bits(a.n);
      }
    } else {
      vantrix::combine_words(word_op, a.words(), b.words(), words, out);
    }
  }
  return frame.finish(result);
}

// f at the input indices x (doubles, already checked to lie in 0 .. 2^n - 1).
extern "C" SEXP evaluateFunction(SEXP nvars, SEXP bits, SEXP x) {
  host::Frame frame;
  const Vector vector = check_vector(frame, nvars, bits);
  const R_xlen_t count = XLENGTH(x);
  SEXP result = frame.protect(Rf_allocVector(INTSXP, count));
  const Element e = read_element(frame, vector, 0);
  const double* at = REAL(x);
  for (R_xlen_t i = 0; i < count; ++i) {
    const uint64_t k = static_cast<uint64_t>(at[i]);
    INTEGER(result)[i] = static_cast<int>((e.words()[k >> 6] >> (k & 63)) & 1u);
  }
  return frame.finish(result);
}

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

// Byte position (from 1) of the first character of the string that is not a
// hex digit, or 0 when every one is.
extern "C" SEXP hexScan(SEXP string, SEXP offset_arg) {
  SEXP s = STRING_ELT(string, 0);
  const std::size_t offset = static_cast<std::size_t>(Rf_asInteger(offset_arg));
  const std::size_t length = static_cast<std::size_t>(XLENGTH(s)) - offset;
  const std::size_t at = vantrix::first_non_hex(CHAR(s) + offset, length);
  return Rf_ScalarInteger(at == length ? 0 : static_cast<int>(at + 1));
}

// The census of one chunk: `count` functions of n variables, either drawn
// from the generator seeded by `seed` or, with seed NULL, every truth table
// from `first` on in order (n <= 5; one 32-bit word holds the table);
// with `balanced` only balanced functions are drawn or counted. Each
// function is profiled and its combination of the properties in `which`
// (codes below) is counted. Returns list(keys, counts): doubles, the key
// of a combination being its values in mixed radix, property by property.
namespace {

enum CensusProperty { kWeight = 0, kBalanced, kDegree, kImmunity, kNonlinearity, kCorrelation,
                      kResiliency, kBent };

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
  const R_xlen_t columns = XLENGTH(which_arg);
  if (columns > 8) frame.fail("%s", "at most 8 properties.");
  CensusColumn column[8];
  unsigned items = 0;
  const int64_t size = int64_t{1} << n;
  uint64_t combinations = 1;
  for (R_xlen_t j = 0; j < columns; ++j) {
    const int property = INTEGER(which_arg)[j];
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
  SEXP keys = R_NilValue, counts = R_NilValue;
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
  if (over_budget.over_budget && !frame.failed())
    frame.record_failure("budget",
                         "the census stopped: the algebraic immunity of a function of %d variables needs %.0f "
                         "bytes at degree %d, more than the budget of %.0f bytes (option "
                         "`vantrix.immunity_memory`).",
                         n, static_cast<double>(over_budget.needed), over_budget.reached + 1,
                         static_cast<double>(options.memory_budget));
  if (!frame.failed()) {
    for (uint64_t k = 0; k < combinations; ++k) distinct += tallies[k] > 0;
    keys = frame.protect(Rf_allocVector(REALSXP, static_cast<R_xlen_t>(distinct)));
    counts = frame.protect(Rf_allocVector(REALSXP, static_cast<R_xlen_t>(distinct)));
    std::size_t at = 0;
    for (uint64_t k = 0; k < combinations; ++k)
      if (tallies[k] > 0) {
        REAL(keys)[at] = static_cast<double>(k);
        REAL(counts)[at] = tallies[k];
        ++at;
      }
  }
  SEXP result = frame.protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(result, 0, keys);
  SET_VECTOR_ELT(result, 1, counts);
  return frame.finish(result);
}
