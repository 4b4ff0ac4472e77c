// The immunity solver's settings from R's options, read in one place for
// every entry point that runs the solver: vantrix.immunity_memory, the
// largest system one degree may take, in bytes (default 4 GiB), and
// vantrix.immunity_slack, for the tests, the extra equations of a first
// rank test; vantrix.immunity_method, "auto", "dense" or "iterative" (see
// ImmunityMethod). Read before any work, while no C++ object is alive.
#ifndef VANTRIX_IMMUNITY_OPTIONS_H
#define VANTRIX_IMMUNITY_OPTIONS_H

#include <cstdint>

#include "host.h"
#include "kernels/immunity.h"

namespace host {

vantrix::ImmunityOptions immunity_options(Frame& frame);

// Records the one failure of every routine whose system does not fit the
// budget: "<what> needs <needed>[ (planned <s> s)], more than the budget of
// <budget> (option `vantrix.immunity_memory`)[; nothing was computed]."
// what is already formatted (it names the property, the element where
// there are several, n, and the degree); planned_seconds < 0 leaves the
// plan out, and a planned call computed nothing.
void record_over_budget(Frame& frame, const char* what, uint64_t needed, uint64_t budget,
                        double planned_seconds = -1);

// The same for the immunity solver's answer: the subject ("algebraic
// immunity of n = 12") and what it reached.
void record_immunity_over_budget(Frame& frame, const char* subject, const vantrix::ImmunityResult& answer,
                                 uint64_t budget);

}  // namespace host

#endif
