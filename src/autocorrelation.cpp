// Entry points for the autocorrelation family and the higher-order
// nonlinearity. Each takes a packed truth table (a raw vector, see
// kernels/autocorrelation.h) and n; the 2^n scratch they need lives in the
// kernels and is gone before any R allocation that follows it.
#include "host.h"
#include "kernels/autocorrelation.h"
#include "kernels/reed_muller.h"

namespace {

// n, and the packed table checked to hold max(8, 2^n / 8) bytes.
const unsigned char* packed_argument(host::Frame& frame, SEXP bits, SEXP nvars_arg, int* n) {
  SEXP nvars = frame.integer_argument(nvars_arg);
  *n = frame.variable_count(nvars);
  if (TYPEOF(bits) != RAWSXP) frame.fail("the packed truth table must be a raw vector, not of type %s.", Rf_type2char(TYPEOF(bits)));
  const R_xlen_t needed = static_cast<R_xlen_t>(vantrix::packed_words(*n) * 8);
  if (XLENGTH(bits) < needed)
    frame.fail("the packed truth table has %lld bytes, %lld needed for n = %d.",
               static_cast<long long>(XLENGTH(bits)), static_cast<long long>(needed), *n);
  return RAW(bits);
}

}  // namespace

// Delta(a) for every a, entry a + 1.
extern "C" SEXP autocorrelation(SEXP bits_arg, SEXP nvars_arg) {
  host::Frame frame;
  int n = 0;
  const unsigned char* bits = packed_argument(frame, bits_arg, nvars_arg, &n);
  SEXP result = frame.integer_result(R_xlen_t{1} << n);
  int32_t* out = host::ints(result);
  vantrix::prefer_huge_pages(out, sizeof(int32_t) << n);
  frame.run_kernel([&](const vantrix::StopCheck& stop) { vantrix::autocorrelation_of_packed(bits, n, out, nullptr, stop); });
  return frame.finish(result);
}

// list(value, count): how often each |W(u)| (which = 0) or |Delta(a)|
// (which = 1) occurs, ascending by value.
extern "C" SEXP absoluteDistribution(SEXP bits_arg, SEXP nvars_arg, SEXP which_arg) {
  host::Frame frame;
  int n = 0;
  const unsigned char* bits = packed_argument(frame, bits_arg, nvars_arg, &n);
  SEXP which_int = frame.integer_argument(which_arg);
  const int which = XLENGTH(which_int) > 0 ? INTEGER(which_int)[0] : -1;
  if (which != 0 && which != 1) frame.fail("`which` must be 0 or 1, not %d.", which);
  // Walsh values are all even for n >= 1 and autocorrelation values all
  // multiples of 4 for n >= 2, so the bins step by that much.
  const int shift = which == 0 ? (n >= 1 ? 1 : 0) : (n >= 2 ? 2 : n);
  const R_xlen_t bins = (R_xlen_t{1} << (n - shift)) + 1;
  SEXP histogram = frame.protect(Rf_allocVector(INTSXP, bins));
  uint32_t* h = reinterpret_cast<uint32_t*>(INTEGER(histogram));
  for (R_xlen_t i = 0; i < bins; ++i) h[i] = 0;
  struct Bins {
    uint32_t* h;
    int shift;
  } bins_of{h, shift};
  const vantrix::CoefficientSink count{
      [](void* to, std::size_t, const int32_t* values, std::size_t n_values) noexcept {
        const Bins& b = *static_cast<const Bins*>(to);
        for (std::size_t j = 0; j < n_values; ++j) {
          const uint32_t v = values[j] < 0 ? 0u - static_cast<uint32_t>(values[j]) : static_cast<uint32_t>(values[j]);
          ++b.h[v >> b.shift];
        }
      },
      &bins_of};
  frame.run_kernel([&](const vantrix::StopCheck& stop) {
    if (which == 1) vantrix::autocorrelation_fold(bits, n, count, stop);
    else vantrix::walsh_fold_packed(bits, n, count, stop);
  });
  if (frame.failure[0] != '\0') return frame.finish(R_NilValue);
  R_xlen_t distinct = 0;
  for (R_xlen_t i = 0; i < bins; ++i) distinct += h[i] != 0;
  SEXP values = frame.protect(Rf_allocVector(INTSXP, distinct));
  SEXP counts = frame.protect(Rf_allocVector(REALSXP, distinct));
  for (R_xlen_t i = 0, k = 0; i < bins; ++i)
    if (h[i] != 0) {
      INTEGER(values)[k] = static_cast<int>(i << shift);
      REAL(counts)[k] = h[i];
      ++k;
    }
  SEXP result = frame.protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(result, 0, values);
  SET_VECTOR_ELT(result, 1, counts);
  return frame.finish(result);
}

// The packed table of x -> f(x) + f(x + a); a is checked by the caller and
// again here.
extern "C" SEXP derivative(SEXP bits_arg, SEXP nvars_arg, SEXP direction_arg) {
  host::Frame frame;
  int n = 0;
  const unsigned char* bits = packed_argument(frame, bits_arg, nvars_arg, &n);
  SEXP direction = frame.protect(Rf_coerceVector(direction_arg, REALSXP));
  const double a = XLENGTH(direction) > 0 ? REAL(direction)[0] : -1;
  if (!(a >= 0 && a < static_cast<double>(vantrix::table_size(n)) && a == static_cast<double>(static_cast<uint64_t>(a))))
    frame.fail("`direction` must be a whole number from 0 to 2^%d - 1.", n);
  const R_xlen_t bytes = static_cast<R_xlen_t>(vantrix::packed_words(n) * 8);
  SEXP result = frame.protect(Rf_allocVector(RAWSXP, bytes));
  unsigned char* out = RAW(result);
  frame.run_kernel([&](const vantrix::StopCheck& stop) {
    vantrix::derivative_packed(bits, n, static_cast<uint64_t>(a), out, stop);
  });
  return frame.finish(result);
}

// list(basis, value): a reduced basis of the space of linear structures,
// ascending, and the constant derivative along each basis vector.
extern "C" SEXP linearStructureBasis(SEXP bits_arg, SEXP nvars_arg) {
  host::Frame frame;
  int n = 0;
  const unsigned char* bits = packed_argument(frame, bits_arg, nvars_arg, &n);
  vantrix::LinearStructureSpace space;  // plain data: safe across a jump
  frame.run_kernel([&](const vantrix::StopCheck& stop) { space = vantrix::linear_structure_space(bits, n, stop); });
  if (frame.failure[0] != '\0') return frame.finish(R_NilValue);
  SEXP basis = frame.protect(Rf_allocVector(INTSXP, space.dimension));
  SEXP values = frame.protect(Rf_allocVector(INTSXP, space.dimension));
  for (int i = 0; i < space.dimension; ++i) {
    INTEGER(basis)[i] = static_cast<int>(space.basis[i]);
    INTEGER(values)[i] = static_cast<int>(space.values[i]);
  }
  SEXP result = frame.protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(result, 0, basis);
  SET_VECTOR_ELT(result, 1, values);
  return frame.finish(result);
}

// Distance to RM(order, n), as a double.
extern "C" SEXP nonlinearityOfOrder(SEXP bits_arg, SEXP nvars_arg, SEXP order_arg) {
  host::Frame frame;
  int n = 0;
  const unsigned char* bits = packed_argument(frame, bits_arg, nvars_arg, &n);
  SEXP order_int = frame.integer_argument(order_arg);
  const int r = XLENGTH(order_int) > 0 ? INTEGER(order_int)[0] : NA_INTEGER;
  if (r == NA_INTEGER || r < 0) frame.fail("`order` must be a whole number from 0 on, not %d.", r);
  if (vantrix::reed_muller_search(n, r) == vantrix::ReedMullerSearch::too_large)
    frame.fail("the distance to RM(%d, %d) needs a search too large to run.", r, n);
  SEXP result = frame.protect(Rf_allocVector(REALSXP, 1));
  double* out = REAL(result);
  frame.run_kernel([&](const vantrix::StopCheck& stop) {
    *out = static_cast<double>(vantrix::distance_to_reed_muller(bits, n, r, stop));
  });
  return frame.finish(result);
}
