// Registration of the .Call routines; nothing else happens at load time.
#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>

extern "C" {
SEXP mobiusTransform(SEXP, SEXP);
SEXP walshTransform(SEXP, SEXP);
SEXP algebraicImmunity(SEXP, SEXP);
SEXP degree(SEXP, SEXP);
SEXP add(SEXP, SEXP, SEXP);
SEXP multiply(SEXP, SEXP, SEXP);
SEXP walshSummary(SEXP, SEXP);
SEXP simdPath(SEXP);
SEXP autocorrelation(SEXP, SEXP);
SEXP autocorrelationSummary(SEXP, SEXP);
SEXP spectrumSummary(SEXP, SEXP);
SEXP absoluteDistribution(SEXP, SEXP, SEXP);
SEXP derivative(SEXP, SEXP, SEXP);
SEXP linearStructureBasis(SEXP, SEXP);
SEXP isSymmetric(SEXP, SEXP);
SEXP nonlinearityOfOrder(SEXP, SEXP, SEXP);

extern const R_CallMethodDef callMethods[];
const R_CallMethodDef callMethods[] = {
    {"mobiusTransform", reinterpret_cast<DL_FUNC>(&mobiusTransform), 2},
    {"walshTransform", reinterpret_cast<DL_FUNC>(&walshTransform), 2},
    {"algebraicImmunity", reinterpret_cast<DL_FUNC>(&algebraicImmunity), 2},
    {"degree", reinterpret_cast<DL_FUNC>(&degree), 2},
    {"add", reinterpret_cast<DL_FUNC>(&add), 3},
    {"multiply", reinterpret_cast<DL_FUNC>(&multiply), 3},
    {"walshSummary", reinterpret_cast<DL_FUNC>(&walshSummary), 2},
    // Test hook, not part of the API: forces or reports the kernel set.
    {"simdPath", reinterpret_cast<DL_FUNC>(&simdPath), 1},
    {"autocorrelation", reinterpret_cast<DL_FUNC>(&autocorrelation), 2},
    {"autocorrelationSummary", reinterpret_cast<DL_FUNC>(&autocorrelationSummary), 2},
    {"spectrumSummary", reinterpret_cast<DL_FUNC>(&spectrumSummary), 2},
    {"absoluteDistribution", reinterpret_cast<DL_FUNC>(&absoluteDistribution), 3},
    {"derivative", reinterpret_cast<DL_FUNC>(&derivative), 3},
    {"linearStructureBasis", reinterpret_cast<DL_FUNC>(&linearStructureBasis), 2},
    {"isSymmetric", reinterpret_cast<DL_FUNC>(&isSymmetric), 2},
    {"nonlinearityOfOrder", reinterpret_cast<DL_FUNC>(&nonlinearityOfOrder), 3},
    {nullptr, nullptr, 0}};

void R_init_vantrix(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, callMethods, nullptr, nullptr);
}
}
