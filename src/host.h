// The frame every .Call entry point runs: coerce and protect the arguments,
// check them, allocate the result, run a kernel, release, return. This is the
// only header that includes R.
//
// R leaves a function by longjmp on an error, an allocation failure or an
// interrupt, and C++ destructors in between never run. So an entry point
// checks and allocates first, while no C++ object is alive, computes inside
// run_kernel(), where any C++ scratch lives and dies, and raises a recorded
// failure only after release().
#ifndef VANTRIX_HOST_H
#define VANTRIX_HOST_H

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>

#include "kernels/stop.h"

namespace host {

constexpr int max_vars = 30;

// Plain data only: it stays valid, and leaks nothing, across a longjmp.
struct Frame {
  int protected_count = 0;
  char failure[256] = "";

  SEXP protect(SEXP x) {
    Rf_protect(x);
    ++protected_count;
    return x;
  }

  void release() {
    Rf_unprotect(protected_count);
    protected_count = 0;
  }

  // Releases the protections and raises an R error; for checks made before
  // any C++ object exists.
  template <typename... Args>
  [[noreturn]] void fail(const char* format, Args... args) {
    char message[256];
    std::snprintf(message, sizeof message, format, args...);
    release();
    Rf_error("%s", message);
  }

  // An argument coerced to an integer vector and protected at once.
  SEXP integer_argument(SEXP arg) { return protect(Rf_coerceVector(arg, INTSXP)); }

  // n from element 0 of the coerced variable-count vector.
  int variable_count(SEXP nvars, int max = max_vars) {
    if (XLENGTH(nvars) == 0) fail("`n` must be a whole number from 0 to %d, not an empty vector.", max);
    const int n = INTEGER(nvars)[0];
    if (n == NA_INTEGER) fail("`n` must be a whole number from 0 to %d, not NA.", max);
    if (n < 0 || n > max) fail("`n` must be a whole number from 0 to %d, not %d.", max, n);
    return n;
  }

  // Every table argument must hold at least 2^n entries.
  void require_table(SEXP v, const char* name, int n) {
    const R_xlen_t needed = R_xlen_t{1} << n;
    if (XLENGTH(v) < needed)
      fail("%s has %lld entries, %lld needed for n = %d.", name,
           static_cast<long long>(XLENGTH(v)), static_cast<long long>(needed), n);
  }

  SEXP integer_result(R_xlen_t length) { return protect(Rf_allocVector(INTSXP, length)); }

  // Runs a kernel that may throw; a failure is recorded, not raised, so that
  // the kernel's objects are destroyed before R can jump.
  template <typename Kernel>
  void run_kernel(Kernel&& kernel) noexcept {
    try {
      kernel();
    } catch (const vantrix::Interrupted& e) {
      std::snprintf(failure, sizeof failure, "%s", e.what());
    } catch (const std::bad_alloc&) {
      std::snprintf(failure, sizeof failure, "cannot allocate the working memory for this call");
    } catch (const std::exception& e) {
      std::snprintf(failure, sizeof failure, "%s", e.what());
    } catch (...) {
      std::snprintf(failure, sizeof failure, "internal failure in the native routine");
    }
  }

  // Releases every protection, raises a recorded failure, else hands back result.
  SEXP finish(SEXP result) {
    release();
    if (failure[0] != '\0') Rf_error("%s", failure);
    return result;
  }
};

inline int32_t* ints(SEXP v) { return INTEGER(v); }

namespace detail {
inline void check_interrupt(void*) { R_CheckUserInterrupt(); }
}  // namespace detail

// True when the user has asked to interrupt; never jumps, so it is safe to
// call while C++ objects are alive. It consumes R's pending interrupt, so the
// caller ends its work and the frame raises the recorded failure instead.
inline bool interrupt_requested() {
  return R_ToplevelExec(detail::check_interrupt, nullptr) == FALSE;
}

// Poll for kernels; being a function call into R it costs microseconds, so
// kernels call it every few million entries, not per entry.
inline vantrix::StopCheck user_interrupt() {
  vantrix::StopCheck check;
  check.requested = [](void*) { return interrupt_requested(); };
  return check;
}

}  // namespace host

#endif
