// The element-wise sum, product, or, complement and equality of vectors of
// Boolean functions (R/arithmetic.R).
#include <cstring>

#include "entry_points.h"
#include "function_vector.h"
#include "host.h"
#include "kernels/packed_functions.h"

using namespace host;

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
