// How a long kernel learns that its caller wants it to stop (Ctrl-C in R),
// without the kernel knowing anything of R: it polls a plain callback between
// blocks of work and, when asked, unwinds by throwing Interrupted so that its
// scratch is freed on the way out.
#ifndef VANTRIX_KERNELS_STOP_H
#define VANTRIX_KERNELS_STOP_H

#include <exception>

namespace vantrix {

struct Interrupted : std::exception {
  const char* what() const noexcept override { return "computation interrupted"; }
};

struct StopCheck {
  bool (*requested)(void*) = nullptr;
  void* context = nullptr;

  bool stop_requested() const { return requested != nullptr && requested(context); }
  void poll() const {
    if (stop_requested()) throw Interrupted();
  }
};

}  // namespace vantrix

#endif
