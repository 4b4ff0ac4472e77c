// The out-of-line parts of reading a vector of functions (function_vector.h):
// the checks of the whole record and the refusals of an element, and the
// range and result of a call.
#include <cmath>
#include <cstdio>

#include "function_vector.h"

namespace host {

void refuse_element(host::Frame& frame, R_xlen_t i, int n, Damage what) {
  char problem[120];
  switch (what) {
    case Damage::kVariables:
      std::snprintf(problem, sizeof problem, "it has n = %d; n runs from 0 to 30", n);
      break;
    case Damage::kTableSize:
      std::snprintf(problem, sizeof problem, "its table must be %lld packed integers for n = %d",
                    static_cast<long long>(words_bytes(n) / 4), n);
      break;
    case Damage::kBitsPastTable:
      std::snprintf(problem, sizeof problem, "bits past entry 2^%d are set", n);
      break;
    case Damage::kSmallListed:
      std::snprintf(problem, sizeof problem, "it has n = %d, so its table belongs in `small`, but `bits` holds one", n);
      break;
    case Damage::kStraySmall:
      std::snprintf(problem, sizeof problem, "it has n = %d, so its table belongs in `bits`, but `small` is set", n);
      break;
    case Damage::kMissingHolds:
      std::snprintf(problem, sizeof problem, "it is missing (n = NA), but holds a table");
      break;
  }
  char message[300];
  std::snprintf(message, sizeof message,
                "element %lld is a damaged boolean_function: %s; rebuild it with boolean_function(), from_anf() or "
                "from_polynomial().",
                frame.element_number(i), problem);
  raise_classed(frame, "type", message);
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

Range read_range(host::Frame& frame, SEXP range, R_xlen_t length) {
  if (range != R_NilValue && (TYPEOF(range) != REALSXP || (XLENGTH(range) != 2 && XLENGTH(range) != 3)))
    frame.fail("%s", "a range must be c(first element, count) or c(first element, count, position of element 1).");
  if (range != R_NilValue && XLENGTH(range) == 3) {
    const double base = REAL(range)[2];
    if (!(base >= 0 && base <= 4503599627370496.0 && base == std::floor(base)))
      frame.fail("%s", "the position of element 1 must be a whole number from 0 to 2^52.");
    frame.element_base = static_cast<R_xlen_t>(base);
  }
  Range r;
  if (range == R_NilValue) {
    r.count = length;
    return r;
  }
  const double first = REAL(range)[0], count = REAL(range)[1];
  if (!(first >= 0 && count >= 0 && first + count <= static_cast<double>(length)))
    frame.fail("%s", "the range lies outside the vector.");
  r.first = static_cast<R_xlen_t>(first);
  r.count = static_cast<R_xlen_t>(count);
  return r;
}

SEXP range_result(host::Frame& frame, SEXP into, SEXPTYPE type, R_xlen_t length) {
  if (into != R_NilValue) {
    if (TYPEOF(into) != type || XLENGTH(into) != length)
      frame.fail("%s", "`into` must be the result of a call over the same vector.");
    return into;
  }
  SEXP result = frame.allocate(type, length);
  if (type == INTSXP || type == LGLSXP)
    for (R_xlen_t i = 0; i < length; ++i) INTEGER(result)[i] = NA_INTEGER;
  else if (type == REALSXP)
    for (R_xlen_t i = 0; i < length; ++i) REAL(result)[i] = NA_REAL;
  return result;
}

int largest_n(host::Frame& frame, const Vector& v, const Range& r) {
  int largest = -1;
  for (R_xlen_t i = r.first; i < r.first + r.count; ++i) {
    const int n = read_element(frame, v, i).n;
    if (n > largest) largest = n;
  }
  return largest;
}

VectorCall vector_call(host::Frame& frame, SEXP nvars, SEXP packed, SEXP range, SEXP into, SEXPTYPE type) {
  const Vector vector = check_vector(frame, nvars, packed);
  const Range r = read_range(frame, range, XLENGTH(nvars));
  return VectorCall{vector, r, range_result(frame, into, type, XLENGTH(nvars))};
}

}  // namespace host
