// The immunity solver's settings from R's options, read in one place for
// every entry point that runs the solver: vantrix.immunity_memory, the
// largest system one degree may take, in bytes (default 4 GiB), and
// vantrix.immunity_slack, for the tests, the extra equations of a first
// rank test; vantrix.immunity_method, "auto", "dense" or "iterative" (see
// ImmunityMethod). Read before any work, while no C++ object is alive.
#ifndef VANTRIX_IMMUNITY_OPTIONS_H
#define VANTRIX_IMMUNITY_OPTIONS_H

#include "host.h"
#include "kernels/immunity.h"

namespace host {

inline vantrix::ImmunityOptions immunity_options(Frame& frame) {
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

}  // namespace host

#endif
