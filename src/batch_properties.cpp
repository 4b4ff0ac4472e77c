// The profile of every function of a vector in one pass: weight, degree,
// Walsh summary and immunity (R/properties.R through R/batch.R).
#include <cstdio>

#include "batch.h"
#include "entry_points.h"
#include "function_vector.h"
#include "host.h"
#include "immunity_options.h"
#include "kernels/function_profile.h"
#include "kernels/simd.h"

using namespace host;

// A list with one vector a code of `columns` (integer; logical for
// bentness), one entry a function, NA for a missing element. `range`:
// c(first element, count), 0-based, a chunk read in place without slicing
// the vector in R; NULL for all of it. The vectors are as long as the whole
// vector and only the range is written; `into` as for batch_columns().
extern "C" SEXP functionProfile(SEXP nvars, SEXP bits, SEXP columns, SEXP range, SEXP into) {
  host::Frame frame;
  const BatchCall call = read_batch_call(frame, nvars, bits, columns, range, kColumnCodes);
  unsigned items = 0;
  for (int j = 0; j < call.ncolumns; ++j) items |= column_items(call.code[j]);
  void* base[kColumnCodes];
  SEXP result = batch_columns(frame, call, into, [](int code) { return code == kColumnBent ? LGLSXP : INTSXP; }, base);
  int* out[kColumnCodes];
  for (int j = 0; j < call.ncolumns; ++j) out[j] = static_cast<int*>(base[j]);
  const vantrix::ImmunityOptions options =
      (items & vantrix::kProfileImmunity) ? host::immunity_options(frame) : vantrix::ImmunityOptions{};
  R_xlen_t over_budget = -1;
  vantrix::ImmunityResult budget;
  vantrix::FunctionProfile profiles[kBlock];
  std::size_t pending = 0;
  // Only a function above the small kernels' range fills it in.
  vantrix::ImmunityResult detail;
  auto poll_after = [&](std::size_t entries, const vantrix::StopCheck& stop) {
    pending += entries;
    if (pending >= (std::size_t{1} << 22)) {
      pending = 0;
      stop.poll();
    }
  };
  for_each_block(
      frame, call.vector, call.first, call.count,
      [&](const Block& b, R_xlen_t size, R_xlen_t at, const vantrix::StopCheck& stop) {
        for (R_xlen_t i = 0; i < size;) {
          const int n = b.n[i];
          if (n == kMissing) {
            ++i;
          } else if (n <= vantrix::kSmallMaxVars) {
            // A run of small functions of one n goes to the kernel whole.
            R_xlen_t end = i + 1;
            while (end < size && b.n[end] == n) ++end;
            vantrix::kernels().small_profiles(b.words + i, static_cast<std::size_t>(end - i), n, items, profiles + i);
            poll_after(static_cast<std::size_t>(end - i) << n, stop);
            i = end;
          } else {
            profiles[i] = vantrix::profile_function(b.words[i], n, items, options, stop, &detail);
            if (detail.over_budget) {
              over_budget = at + i;
              budget = detail;
              return false;
            }
            poll_after(vantrix::table_size(n), stop);
            ++i;
          }
        }
        return true;
      },
      [&](R_xlen_t start, R_xlen_t size, const Block& b) {
        for (int j = 0; j < call.ncolumns; ++j) fill_column(call.code[j], profiles, b.n, size, out[j] + start);
      });
  if (over_budget >= 0 && !frame.failed() && budget.up_front) {
    char message[256];
    std::snprintf(message, sizeof message,
                  "algebraic immunity of element %lld (n = %d): degree %d needs %.0f bytes (planned %.3g s), "
                  "more than the budget of %.0f bytes (option `vantrix.immunity_memory`); nothing was computed.",
                  static_cast<long long>(over_budget) + 1, INTEGER(nvars)[over_budget],
                  budget.reached + 1,
                  static_cast<double>(budget.needed), budget.seconds, static_cast<double>(options.memory_budget));
    raise_classed(frame, "budget", message);
  }
  if (over_budget >= 0 && !frame.failed()) {
    char message[256];
    std::snprintf(message, sizeof message,
                  "algebraic immunity of element %lld (n = %d): no annihilator of degree %d or "
                  "less; degree %d needs %.0f bytes, more than the budget of %.0f bytes "
                  "(option `vantrix.immunity_memory`).",
                  static_cast<long long>(over_budget) + 1, INTEGER(nvars)[over_budget],
                  budget.reached, budget.reached + 1, static_cast<double>(budget.needed),
                  static_cast<double>(options.memory_budget));
    raise_classed(frame, "budget", message);
  }
  return frame.finish(result);
}
