// The immunity solver's options and its over-budget message
// (immunity_options.h), compiled once.
#include <cstdio>

#include "immunity_options.h"

namespace host {

vantrix::ImmunityOptions immunity_options(Frame& frame) {
  vantrix::ImmunityOptions options;
  options.memory_budget = static_cast<uint64_t>(
      option_number(frame, "vantrix.immunity_memory", static_cast<double>(options.memory_budget), 1.0,
                    9.0e18, false, "a positive number of bytes"));
  options.slack = static_cast<std::size_t>(option_number(
      frame, "vantrix.immunity_slack", static_cast<double>(options.slack), 0.0, 1.0e9, true,
      "a whole number of equations"));
  static const char* const methods[] = {"auto", "dense", "iterative"};
  static const vantrix::ImmunityMethod values[] = {vantrix::ImmunityMethod::automatic, vantrix::ImmunityMethod::dense,
                                                   vantrix::ImmunityMethod::iterative};
  options.method = values[option_choice(frame, "vantrix.immunity_method", methods, 3, 0)];
  return options;
}

void record_over_budget(Frame& frame, const char* what, uint64_t needed, uint64_t budget,
                        double planned_seconds) {
  char need[48], limit[48], plan[48] = "";
  format_bytes(need, needed, budget);
  format_bytes(limit, budget, needed);
  if (planned_seconds >= 0) std::snprintf(plan, sizeof plan, " (planned %.3g s)", planned_seconds);
  frame.record_failure("budget",
                       "%s needs %s%s, more than the budget of %s (option `vantrix.immunity_memory`)%s.", what,
                       need, plan, limit, planned_seconds >= 0 ? "; nothing was computed" : "");
}

void record_immunity_over_budget(Frame& frame, const char* subject, const vantrix::ImmunityResult& answer,
                                 uint64_t budget) {
  char what[200];
  if (answer.up_front)
    std::snprintf(what, sizeof what, "%s: degree %d", subject, answer.reached + 1);
  else
    std::snprintf(what, sizeof what, "%s: no annihilator of degree %d or less; degree %d", subject, answer.reached,
                  answer.reached + 1);
  record_over_budget(frame, what, answer.needed, budget, answer.up_front ? answer.seconds : -1);
}

}  // namespace host
