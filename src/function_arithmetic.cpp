// The element-wise sum, product, or, complement and equality of vectors of
// Boolean functions (R/arithmetic.R).
#include <cstring>

#include "entry_points.h"
#include "function_vector.h"
#include "host.h"
#include "kernels/packed_functions.h"

using namespace host;

namespace {

enum class Op { exclusive_or, conjunction, disjunction, equal, negate };

Op read_op(Frame& frame, SEXP op_arg) {
  static const char* const names[] = {"xor", "and", "or", "equal", "not"};
  static const Op ops[] = {Op::exclusive_or, Op::conjunction, Op::disjunction, Op::equal, Op::negate};
  if (TYPEOF(op_arg) == STRSXP && XLENGTH(op_arg) == 1 && STRING_ELT(op_arg, 0) != NA_STRING) {
    const char* op = CHAR(STRING_ELT(op_arg, 0));
    for (int k = 0; k < 5; ++k)
      if (std::strcmp(op, names[k]) == 0) return ops[k];
  }
  frame.fail("%s", "`op` must be \"xor\", \"and\", \"or\", \"equal\" or \"not\".");
}

// Whether the function's words are the constant 0 or 1 throughout.
bool is_constant(const uint64_t* words, int n, int constant) {
  const std::size_t count = vantrix::packed_words(n);
  const uint64_t want = constant ? ~uint64_t{0} : 0;
  for (std::size_t k = 0; k + 1 < count; ++k)
    if (words[k] != want) return false;
  return words[count - 1] == (want & vantrix::used_bits(n));
}

}  // namespace

// Element-wise op of two function vectors of one length (recycled in R):
// "xor", "and", "or" give the list of packed word vectors of the results,
// "equal" a logical vector. The second operand may instead be an integer
// vector of constants 0, 1 or NA, one a function (then n2 is NULL). "not"
// takes the first operand alone (the second is still checked). Elements
// that are not missing must agree in n (R has said which do not).
extern "C" SEXP combineFunctions(SEXP op_arg, SEXP n1, SEXP bits1, SEXP n2, SEXP bits2) {
  host::Frame frame;
  const Vector first = check_vector(frame, n1, bits1);
  const Op op = read_op(frame, op_arg);
  const R_xlen_t count = XLENGTH(n1);
  const bool constants = n2 == R_NilValue;
  Vector second{nullptr, nullptr, R_NilValue, R_NilValue};
  if (constants) {
    if (TYPEOF(bits2) != INTSXP || XLENGTH(bits2) != count)
      frame.fail("`bits2` must be an integer vector as long as the first operand (%lld): one constant 0, 1 or NA "
                 "a function.",
                 static_cast<long long>(count));
  } else {
    second = check_vector(frame, n2, bits2);
    if (XLENGTH(n2) != count)
      frame.fail("both operands must hold %lld functions; the second holds %lld.", static_cast<long long>(count),
                 static_cast<long long>(XLENGTH(n2)));
  }
  const bool equal = op == Op::equal;
  const bool negate = op == Op::negate;
  const vantrix::WordOp word_op = op == Op::exclusive_or  ? vantrix::WordOp::exclusive_or
                                  : op == Op::conjunction ? vantrix::WordOp::conjunction
                                                          : vantrix::WordOp::disjunction;
  SEXP result = frame.allocate(equal ? LGLSXP : VECSXP, count);
  const vantrix::StopCheck stop_between = frame.stop_check();
  vantrix::StopPoller poller(stop_between);
  // Elements are read (and checked, which may raise) and their results
  // allocated a block at a time while no C++ object is alive, then the
  // block is computed in one kernel: the work of a small function is a few
  // nanoseconds, less than entering a kernel. A block ends early once its
  // results reach kBlockWords, so that few large ones are held at a time.
  constexpr R_xlen_t kBlock = 256;
  constexpr std::size_t kBlockWords = std::size_t{1} << 16;
  struct Pending {
    R_xlen_t i;
    int n;
    int constant;
    Element a, b;
    uint64_t* out;
  };
  Pending block[kBlock];
  const int* constant_of = constants ? INTEGER(bits2) : nullptr;
  int* same = equal ? LOGICAL(result) : nullptr;
  for (R_xlen_t i = 0; i < count && !frame.failed();) {
    R_xlen_t size = 0;
    std::size_t held = 0;
    for (; i < count && size < kBlock && held < kBlockWords; ++i) {
      Pending& p = block[size];
      p.i = i;
      p.a = read_element(frame, first, i);
      p.b = Element{};
      p.constant = 0;
      if (constants) {
        p.constant = constant_of[i];
        if (p.constant != 0 && p.constant != 1 && p.constant != NA_INTEGER)
          frame.fail("`bits2` must hold the constants 0, 1 or NA, but element %lld is %d.",
                     static_cast<long long>(i) + 1, p.constant);
        if (negate) p.constant = 0;
        p.b.n = p.constant == NA_INTEGER ? kMissing : p.a.n;
      } else if (!negate) {
        p.b = read_element(frame, second, i);
        if (p.a.n != kMissing && p.b.n != kMissing && p.a.n != p.b.n)
          frame.fail("both operands must have the same number of variables; element %lld has %d and %d.",
                     static_cast<long long>(i) + 1, p.a.n, p.b.n);
      }
      if (p.a.n == kMissing || (!negate && p.b.n == kMissing)) {
        if (equal) same[i] = NA_LOGICAL;
        continue;
      }
      p.n = p.a.n;
      p.out = nullptr;
      if (!equal) {
        SEXP w = frame.allocate_element(result, i, INTSXP, static_cast<R_xlen_t>(words_bytes(p.n) / 4));
        p.out = words_of(w);
      }
      held += vantrix::packed_words(p.n);
      ++size;
    }
    frame.run_kernel([&](const vantrix::StopCheck&) {
      for (R_xlen_t k = 0; k < size; ++k) {
        const Pending& p = block[k];
        const uint64_t* a = p.a.words();
        const std::size_t words = vantrix::packed_words(p.n);
        if (equal) {
          same[p.i] = constants ? is_constant(a, p.n, p.constant) : std::memcmp(a, p.b.words(), words_bytes(p.n)) == 0;
        } else if (negate) {
          vantrix::complement_words(a, p.n, p.out);
        } else if (constants) {
          const bool one = p.constant == 1;
          // x ^ 1 = !x, x & 1 = x, x | 1 = 1; and with 0: x, 0, x.
          if (word_op == vantrix::WordOp::exclusive_or) {
            if (one) vantrix::complement_words(a, p.n, p.out);
            else std::memcpy(p.out, a, words_bytes(p.n));
          } else if ((word_op == vantrix::WordOp::conjunction) == one) {
            std::memcpy(p.out, a, words_bytes(p.n));
          } else {
            for (std::size_t w = 0; w < words; ++w) p.out[w] = one ? ~uint64_t{0} : 0;
            p.out[words - 1] &= vantrix::used_bits(p.n);
          }
        } else {
          vantrix::combine_words(word_op, a, p.b.words(), words, p.out);
        }
        poller.done(64 * words + vantrix::kElementUnits);
      }
    });
  }
  return frame.finish(result);
}
