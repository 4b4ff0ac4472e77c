#include <cmath>
#include <cstdio>

#include "entry_points.h"
#include "host.h"
#include "immunity_options.h"
#include "kernels/immunity.h"

namespace {

constexpr double kKiB = 1024.0;

// Bytes in the largest unit that leaves at least 1 of it ("512 bytes",
// "195.3 KiB", "5.27 GiB"), with decimals added until the text differs from
// other's; whole bytes are exact, so two different sizes never read alike.
template <std::size_t size>
void format_bytes(char (&out)[size], uint64_t bytes, uint64_t other) {
  static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  if (bytes < 1024) {
    std::snprintf(out, sizeof out, "%llu %s", static_cast<unsigned long long>(bytes), bytes == 1 ? "byte" : "bytes");
    return;
  }
  int unit = 0;
  double scaled = static_cast<double>(bytes) / kKiB;
  while (scaled >= kKiB && unit + 1 < 6) {
    scaled /= kKiB;
    ++unit;
  }
  const double divisor = static_cast<double>(bytes) / scaled;
  const double other_scaled = static_cast<double>(other) / divisor;
  for (int decimals = 1; decimals <= 18; ++decimals) {
    char mine[32], theirs[32];
    std::snprintf(mine, sizeof mine, "%.*f", decimals, scaled);
    std::snprintf(theirs, sizeof theirs, "%.*f", decimals, other_scaled);
    if (std::strcmp(mine, theirs) != 0 || decimals == 18) {
      std::snprintf(out, sizeof out, "%s %s", mine, units[unit]);
      return;
    }
  }
}

}  // namespace

// vantrix.immunity_memory is the largest system one degree may take, in
// bytes (default 4 GiB); vantrix.immunity_slack, the extra equations of a
// first rank test, exists for the tests, to reach a path that ordinary
// inputs rarely take; vantrix.immunity_method chooses the solver.
extern "C" SEXP algebraicImmunity(SEXP table_arg, SEXP nvars_arg) {
  host::Frame frame;
  SEXP table = frame.integer_argument(table_arg);
  const int n = frame.count_argument(nvars_arg);
  const int32_t* entries = frame.table_entries(table, "truth table", n);

  const vantrix::ImmunityOptions options = host::immunity_options(frame);

  SEXP result = frame.integer_result(1);
  int32_t* out = host::ints(result);
  out[0] = NA_INTEGER;
  vantrix::ImmunityResult answer;
  frame.run_kernel(
      [&](const vantrix::StopCheck& stop) { answer = vantrix::algebraic_immunity(entries, n, options, stop); });
  if (!frame.failed()) {
    if (answer.over_budget && answer.up_front) {
      char need[48], budget[48];
      format_bytes(need, answer.needed, options.memory_budget);
      format_bytes(budget, options.memory_budget, answer.needed);
      frame.record_failure("budget",
                           "algebraic immunity of n = %d: degree %d needs %s (planned %.3g s), more than the "
                           "budget of %s (option `vantrix.immunity_memory`); nothing was computed.",
                           n, answer.reached + 1, need, answer.seconds, budget);
    } else if (answer.over_budget) {
      char need[48], budget[48];
      format_bytes(need, answer.needed, options.memory_budget);
      format_bytes(budget, options.memory_budget, answer.needed);
      frame.record_failure("budget",
                           "algebraic immunity of n = %d: no annihilator of degree %d or less; degree %d "
                           "needs %s, more than the budget of %s (option `vantrix.immunity_memory`).",
                           n, answer.reached, answer.reached + 1, need, budget);
    } else {
      out[0] = answer.value;
    }
  }
  return frame.finish(result);
}
