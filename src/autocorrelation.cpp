// Entry points for the autocorrelation family: the autocorrelation, the
// distributions of |W| and |Delta|, derivatives and linear structures, each
// of every function of a vector (R/autocorrelation.R). Each takes the vector
// as R stores it (function_vector.h), a range of it and the result of an
// earlier chunk; the 2^n scratch they need lives in the kernels and is gone
// before any R allocation that follows it.
#include <vector>

#include "entry_points.h"
#include "function_vector.h"
#include "host.h"
#include "kernels/autocorrelation.h"

using namespace host;

namespace {

const unsigned char* table_bytes(const Element& e) { return reinterpret_cast<const unsigned char*>(e.words()); }

// The directions argument: doubles, each a whole number of at least 0.
SEXP directions_argument(Frame& frame, SEXP arg) {
  SEXP d = frame.protect(Rf_coerceVector(arg, REALSXP));
  for (R_xlen_t k = 0; k < XLENGTH(d); ++k)
    if (!is_index(REAL(d)[k], host::max_vars)) frame.fail("%s", "`direction` must hold whole numbers from 0 on.");
  return d;
}

// Refuses a direction past the inputs of element i.
void check_directions(Frame& frame, SEXP d, R_xlen_t i, int n) {
  for (R_xlen_t k = 0; k < XLENGTH(d); ++k)
    if (!is_index(REAL(d)[k], n))
      frame.fail("`direction` must be a whole number from 0 to 2^%d - 1 for element %lld.", n,
                 frame.element_number(i));
}

vantrix::LinearStructureSpace structure_space(Frame& frame, const Element& e) {
  vantrix::LinearStructureSpace space;  // plain data: safe across a jump
  frame.run_kernel(
      [&](const vantrix::StopCheck& stop) { space = vantrix::linear_structure_space(table_bytes(e), e.n, stop); });
  return space;
}

}  // namespace

// Delta(a) for every a, entry a + 1, of each function.
extern "C" SEXP autocorrelation(SEXP nvars, SEXP packed, SEXP range_arg, SEXP into) {
  Frame frame;
  const VectorCall call = vector_call(frame, nvars, packed, range_arg, into, VECSXP);
  SEXP result = call.result;
  for_each_function(frame, call.vector, call.range, [&](R_xlen_t i, const Element& e) {
    SEXP spectrum = frame.allocate_element(result, i, INTSXP, R_xlen_t{1} << e.n);
    int32_t* out = INTEGER(spectrum);
    vantrix::prefer_huge_pages(out, sizeof(int32_t) << e.n);
    frame.run_kernel(
        [&](const vantrix::StopCheck& stop) { vantrix::autocorrelation_of_packed(table_bytes(e), e.n, out, nullptr, stop); });
  });
  return frame.finish(result);
}

// A data frame of each function: how often each |W(u)| (which = 0) or
// |Delta(a)| (which = 1) occurs, integer columns value and count, ascending
// by value.
extern "C" SEXP absoluteDistribution(SEXP nvars, SEXP packed, SEXP which_arg, SEXP range_arg, SEXP into) {
  Frame frame;
  // 0 for the Walsh spectrum, 1 for the autocorrelation.
  const int which = whole_argument(frame, which_arg, "which", 0, 1);
  const VectorCall call = vector_call(frame, nvars, packed, range_arg, into, VECSXP);
  SEXP result = call.result;
  // Walsh values are all even for n >= 1 and autocorrelation values all
  // multiples of 4 for n >= 2, so the bins step by that much.
  auto shift_of = [which](int n) { return which == 0 ? (n >= 1 ? 1 : 0) : (n >= 2 ? 2 : n); };
  auto bins_of = [&](int n) { return (R_xlen_t{1} << (n - shift_of(n))) + 1; };
  // One histogram for the whole call, in R's memory: nothing to free if R jumps.
  const int largest = largest_n(frame, call.vector, call.range);
  uint32_t* h = largest < 0 ? nullptr
                            : reinterpret_cast<uint32_t*>(INTEGER(frame.protect(Rf_allocVector(INTSXP, bins_of(largest)))));
  const DataFrameShape shape = data_frame_shape(frame, {"value", "count"});
  for_each_function(frame, call.vector, call.range, [&](R_xlen_t i, const Element& e) {
    const int n = e.n, shift = shift_of(n);
    const R_xlen_t bins = bins_of(n);
    for (R_xlen_t k = 0; k < bins; ++k) h[k] = 0;
    struct Bins {
      uint32_t* h;
      int shift;
    } to{h, shift};
    const vantrix::CoefficientSink count{
        [](void* context, std::size_t, const int32_t* values, std::size_t n_values) noexcept {
          const Bins& b = *static_cast<const Bins*>(context);
          for (std::size_t j = 0; j < n_values; ++j) {
            const uint32_t x = values[j] < 0 ? 0u - static_cast<uint32_t>(values[j]) : static_cast<uint32_t>(values[j]);
            ++b.h[x >> b.shift];
          }
        },
        &to};
    frame.run_kernel([&](const vantrix::StopCheck& stop) {
      if (which == 1) vantrix::autocorrelation_fold(table_bytes(e), n, count, stop);
      else vantrix::walsh_fold_packed(table_bytes(e), n, count, stop);
    });
    if (frame.failed()) return;
    R_xlen_t distinct = 0;
    for (R_xlen_t k = 0; k < bins; ++k) distinct += h[k] != 0;
    SEXP table = new_data_frame(shape, distinct, {INTSXP, INTSXP});
    SET_VECTOR_ELT(result, i, table);
    int* values = INTEGER(VECTOR_ELT(table, 0));
    int* counts = INTEGER(VECTOR_ELT(table, 1));
    for (R_xlen_t k = 0, row = 0; k < bins; ++k)
      if (h[k] != 0) {
        values[row] = static_cast<int>(k << shift);
        counts[row] = static_cast<int>(h[k]);
        ++row;
      }
  });
  return frame.finish(result);
}

// The packed table of x -> f(x) + f(x + a) of each function, as the vector
// producers make them (NULL for a missing element).
extern "C" SEXP derivative(SEXP nvars, SEXP packed, SEXP direction_arg, SEXP range_arg, SEXP into) {
  Frame frame;
  SEXP direction = directions_argument(frame, direction_arg);
  if (XLENGTH(direction) != 1) frame.fail("%s", "`direction` must be a single input index.");
  const double a = REAL(direction)[0];
  const VectorCall call = vector_call(frame, nvars, packed, range_arg, into, VECSXP);
  SEXP result = call.result;
  for_each_function(frame, call.vector, call.range, [&](R_xlen_t i, const Element& e) {
    check_directions(frame, direction, i, e.n);
    SEXP words = new_words(e.n);
    SET_VECTOR_ELT(result, i, words);
    unsigned char* out = reinterpret_cast<unsigned char*>(words_of(words));
    frame.run_kernel([&](const vantrix::StopCheck& stop) {
      vantrix::derivative_packed(table_bytes(e), e.n, static_cast<uint64_t>(a), out, stop);
    });
  });
  return frame.finish(result);
}

// A data frame of each function: every linear structure (integer column
// direction, ascending) with its constant derivative (integer column value).
extern "C" SEXP linearStructures(SEXP nvars, SEXP packed, SEXP range_arg, SEXP into) {
  Frame frame;
  const VectorCall call = vector_call(frame, nvars, packed, range_arg, into, VECSXP);
  SEXP result = call.result;
  const DataFrameShape shape = data_frame_shape(frame, {"direction", "value"});
  for_each_function(frame, call.vector, call.range, [&](R_xlen_t i, const Element& e) {
    const vantrix::LinearStructureSpace space = structure_space(frame, e);
    if (frame.failed()) return;
    SEXP table = new_data_frame(shape, R_xlen_t{1} << space.dimension, {INTSXP, INTSXP});
    SET_VECTOR_ELT(result, i, table);
    int* direction = INTEGER(VECTOR_ELT(table, 0));
    int* value = INTEGER(VECTOR_ELT(table, 1));
    // The basis is reduced with ascending pivots, so each doubling keeps the
    // directions in ascending order; the value is linear in the direction.
    direction[0] = 0;
    value[0] = 0;
    for (int b = 0; b < space.dimension; ++b) {
      const R_xlen_t half = R_xlen_t{1} << b;
      for (R_xlen_t k = 0; k < half; ++k) {
        direction[half + k] = direction[k] ^ static_cast<int>(space.basis[b]);
        value[half + k] = value[k] ^ static_cast<int>(space.values[b]);
      }
    }
  });
  return frame.finish(result);
}

// A logical vector of each function: whether each direction is a linear
// structure of it.
extern "C" SEXP isLinearStructure(SEXP nvars, SEXP packed, SEXP directions_arg, SEXP range_arg, SEXP into) {
  Frame frame;
  SEXP directions = directions_argument(frame, directions_arg);
  const VectorCall call = vector_call(frame, nvars, packed, range_arg, into, VECSXP);
  SEXP result = call.result;
  for_each_function(frame, call.vector, call.range, [&](R_xlen_t i, const Element& e) {
    check_directions(frame, directions, i, e.n);
    const vantrix::LinearStructureSpace space = structure_space(frame, e);
    if (frame.failed()) return;
    SEXP member = Rf_allocVector(LGLSXP, XLENGTH(directions));
    SET_VECTOR_ELT(result, i, member);
    // In a reduced basis each vector alone holds its pivot (its highest
    // bit), so a is in the space exactly when removing the vectors of its
    // pivots leaves nothing.
    for (R_xlen_t k = 0; k < XLENGTH(directions); ++k) {
      const uint32_t a = static_cast<uint32_t>(REAL(directions)[k]);
      uint32_t rest = a;
      for (int b = 0; b < space.dimension; ++b) {
        const uint32_t pivot = uint32_t{1} << (31 - __builtin_clz(space.basis[b]));
        if ((a & pivot) != 0) rest ^= space.basis[b];
      }
      LOGICAL(member)[k] = rest == 0;
    }
  });
  return frame.finish(result);
}
