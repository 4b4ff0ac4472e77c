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
SEXP sboxDdt(SEXP, SEXP, SEXP);
SEXP sboxLat(SEXP, SEXP, SEXP);
SEXP sboxBct(SEXP, SEXP);
SEXP sboxDifferentialUniformity(SEXP, SEXP, SEXP);
SEXP sboxDifferentialSpectrum(SEXP, SEXP, SEXP);
SEXP sboxLinearity(SEXP, SEXP, SEXP);
SEXP sboxWalshCounts(SEXP, SEXP, SEXP);
SEXP sboxBoomerangUniformity(SEXP, SEXP);
SEXP sboxDegree(SEXP, SEXP, SEXP, SEXP);
SEXP sboxComponent(SEXP, SEXP, SEXP, SEXP);
SEXP gfPowerTable(SEXP, SEXP, SEXP);
SEXP gfTraceBits(SEXP, SEXP, SEXP, SEXP);
SEXP gfSmallestFactor(SEXP);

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
    // S-boxes and finite-field maps.
    {"sboxDdt", reinterpret_cast<DL_FUNC>(&sboxDdt), 3},
    {"sboxLat", reinterpret_cast<DL_FUNC>(&sboxLat), 3},
    {"sboxBct", reinterpret_cast<DL_FUNC>(&sboxBct), 2},
    {"sboxDifferentialUniformity", reinterpret_cast<DL_FUNC>(&sboxDifferentialUniformity), 3},
    {"sboxDifferentialSpectrum", reinterpret_cast<DL_FUNC>(&sboxDifferentialSpectrum), 3},
    {"sboxLinearity", reinterpret_cast<DL_FUNC>(&sboxLinearity), 3},
    {"sboxWalshCounts", reinterpret_cast<DL_FUNC>(&sboxWalshCounts), 3},
    {"sboxBoomerangUniformity", reinterpret_cast<DL_FUNC>(&sboxBoomerangUniformity), 2},
    {"sboxDegree", reinterpret_cast<DL_FUNC>(&sboxDegree), 4},
    {"sboxComponent", reinterpret_cast<DL_FUNC>(&sboxComponent), 4},
    {"gfPowerTable", reinterpret_cast<DL_FUNC>(&gfPowerTable), 3},
    {"gfTraceBits", reinterpret_cast<DL_FUNC>(&gfTraceBits), 4},
    {"gfSmallestFactor", reinterpret_cast<DL_FUNC>(&gfSmallestFactor), 1},
    {nullptr, nullptr, 0}};

void R_init_vantrix(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, callMethods, nullptr, nullptr);
}
}
