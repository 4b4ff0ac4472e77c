// The envelope of a spectrum for plots of long spectra (R/plot.R): per bin
// of consecutive indices, the smallest and largest value, so that a picture
// of 2^30 coefficients needs 2^12 pairs and never a 2^30 vector in R.
#include <memory>

#include "entry_points.h"
#include "function_vector.h"
#include "host.h"
#include "kernels/envelope.h"

using namespace host;

// list(low, high, peak): integer vectors of 2^b entries for the Walsh spectrum
// (which = 0) or the autocorrelation (which = 1) of the vector's one
// function; b is clamped to n. peak is max |value| over every index but 0.
extern "C" SEXP spectrumEnvelope(SEXP nvars, SEXP packed, SEXP which_arg, SEXP bins_arg) {
  Frame frame;
  const Vector v = check_vector(frame, nvars, packed);
  if (XLENGTH(nvars) != 1) frame.fail("%s", "the envelope is of a vector of one function.");
  const Element element = read_element(frame, v, 0);
  if (element.n == kMissing) frame.fail("%s", "the envelope is of a function that is not missing.");
  const int n = element.n;
  const unsigned char* bits = reinterpret_cast<const unsigned char*>(element.words());
  const int which = whole_argument(frame, which_arg, "which", 0, 1);
  // bins_arg is b, for 2^b bins.
  const int asked = whole_argument(frame, bins_arg, "bins", 0, 20);
  const int b = asked < n ? asked : n;
  const R_xlen_t bins = R_xlen_t{1} << b;
  SEXP low = frame.protect(Rf_allocVector(INTSXP, bins));
  SEXP high = frame.protect(Rf_allocVector(INTSXP, bins));
  // The 64-bit bins live in C++ scratch, inside the kernel call, and are
  // narrowed into the results once every entry is in: |values| <= 2^30.
  SEXP peak = frame.integer_result(1);
  int32_t* lo = INTEGER(low);
  int32_t* hi = INTEGER(high);
  int32_t* top = INTEGER(peak);
  frame.run_kernel([&](const vantrix::StopCheck& stop) {
    std::unique_ptr<int64_t[]> l(new int64_t[bins]), h(new int64_t[bins]);
    vantrix::Envelope e{l.get(), h.get(), 0};
    if (which == 0)
      vantrix::walsh_envelope(bits, n, b, e, stop);
    else
      vantrix::autocorrelation_envelope(bits, n, b, e, stop);
    for (R_xlen_t k = 0; k < bins; ++k) {
      lo[k] = static_cast<int32_t>(l[k]);
      hi[k] = static_cast<int32_t>(h[k]);
    }
    *top = static_cast<int32_t>(e.peak);
  });
  if (frame.failed()) return frame.finish(R_NilValue);
  SEXP result = frame.protect(Rf_allocVector(VECSXP, 3));
  SET_VECTOR_ELT(result, 0, low);
  SET_VECTOR_ELT(result, 1, high);
  SET_VECTOR_ELT(result, 2, peak);
  return frame.finish(result);
}
