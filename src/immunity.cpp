#include <cmath>
#include <cstring>

#include "host.h"
#include "kernels/immunity.h"

namespace {

// "512.0 MiB", "5.27 GiB".
void format_bytes(char* out, std::size_t size, double bytes) {
  const double mib = bytes / (1024.0 * 1024.0);
  if (mib < 1024.0)
    std::snprintf(out, size, "%.1f MiB", mib);
  else
    std::snprintf(out, size, "%.2f GiB", mib / 1024.0);
}

// A numeric option of length one, or nullptr when unset.
SEXP scalar_option(host::Frame& frame, const char* name) {
  SEXP value = Rf_GetOption1(Rf_install(name));
  if (value == R_NilValue) return nullptr;
  if ((!Rf_isReal(value) && !Rf_isInteger(value)) || XLENGTH(value) != 1 || ISNAN(Rf_asReal(value)))
    frame.fail("option `%s` must be a single number.", name);
  return value;
}

}  // namespace

// Options are read here, before any work, while no C++ object with a
// destructor is alive: vantrix.immunity_memory, the largest
// system one degree may take, in bytes (default 4 GiB). Three more exist for
// the tests, to reach paths that ordinary inputs rarely take:
// vantrix.immunity_slack, the extra equations of a first rank test;
// vantrix.immunity_simd = FALSE, the plain row kernels instead of AVX2; and
// vantrix.immunity_solver = "direct", the plain monomial-row solver.
extern "C" SEXP algebraicImmunity(SEXP table_arg, SEXP nvars_arg) {
  host::Frame frame;
  SEXP table = frame.integer_argument(table_arg);
  SEXP nvars = frame.integer_argument(nvars_arg);
  const int n = frame.variable_count(nvars);
  frame.require_table(table, "truth table", n);

  vantrix::ImmunityOptions options;
  if (SEXP budget = scalar_option(frame, "vantrix.immunity_memory")) {
    const double bytes = Rf_asReal(budget);
    if (!(bytes > 0) || bytes > 9.0e18)
      frame.fail("option `vantrix.immunity_memory` must be a positive number of bytes, not %g.", bytes);
    options.memory_budget = static_cast<uint64_t>(bytes);
  }
  if (SEXP slack = scalar_option(frame, "vantrix.immunity_slack")) {
    const double extra = Rf_asReal(slack);
    if (!(extra >= 0) || extra > 1.0e9 || extra != std::floor(extra))
      frame.fail("option `vantrix.immunity_slack` must be a whole number of equations, not %g.", extra);
    options.slack = static_cast<std::size_t>(extra);
  }
  if (SEXP simd = Rf_GetOption1(Rf_install("vantrix.immunity_simd")); simd != R_NilValue) {
    if (!Rf_isLogical(simd) || XLENGTH(simd) != 1 || LOGICAL(simd)[0] == NA_LOGICAL)
      frame.fail("%s", "option `vantrix.immunity_simd` must be TRUE or FALSE.");
    options.simd = options.simd && LOGICAL(simd)[0];
  }
  bool direct = false;
  SEXP solver = Rf_GetOption1(Rf_install("vantrix.immunity_solver"));
  if (solver != R_NilValue) {
    if (!Rf_isString(solver) || XLENGTH(solver) != 1)
      frame.fail("%s", "option `vantrix.immunity_solver` must be \"reduced\" or \"direct\".");
    const char* name = CHAR(STRING_ELT(solver, 0));
    direct = std::strcmp(name, "direct") == 0;
    if (!direct && std::strcmp(name, "reduced") != 0)
      frame.fail("option `vantrix.immunity_solver` must be \"reduced\" or \"direct\", not \"%s\".", name);
  }

  SEXP result = frame.integer_result(1);
  int32_t* out = host::ints(result);
  out[0] = NA_INTEGER;
  const int32_t* entries = host::ints(table);
  const vantrix::StopCheck stop = host::user_interrupt();
  vantrix::ImmunityResult answer;
  frame.run_kernel([&] {
    answer = direct ? vantrix::algebraic_immunity_direct(entries, n, stop)
                    : vantrix::algebraic_immunity(entries, n, options, stop);
  });
  if (frame.failure[0] == '\0') {
    if (answer.over_budget) {
      char need[32], budget[32];
      format_bytes(need, sizeof need, static_cast<double>(answer.needed));
      format_bytes(budget, sizeof budget, static_cast<double>(options.memory_budget));
      std::snprintf(frame.failure, sizeof frame.failure,
                    "algebraic immunity of n = %d: no annihilator of degree %d or less; degree %d "
                    "needs %s, more than the budget of %s (option `vantrix.immunity_memory`).",
                    n, answer.reached, answer.reached + 1, need, budget);
    } else {
      out[0] = answer.value;
    }
  }
  return frame.finish(result);
}
