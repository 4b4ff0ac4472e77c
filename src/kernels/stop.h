// How a long kernel learns that its caller wants it to stop (Ctrl-C in R),
// without the kernel knowing anything of R: it polls a plain callback between
// blocks of work and, when asked, unwinds by throwing Interrupted so that its
// scratch is freed on the way out.
#ifndef VANTRIX_KERNELS_STOP_H
#define VANTRIX_KERNELS_STOP_H

#include <cstddef>
#include <exception>

namespace vantrix {

// Units of work between two polls, for every kernel. A unit is about one
// entry of a table, or one word of a row operation: a nanosecond or so, so a
// poll (a call into the host, microseconds) comes every few milliseconds and
// stays out of the inner loops.
constexpr std::size_t kPollInterval = std::size_t{1} << 22;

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

// Counts work done and polls once a whole interval has passed since the
// last poll, whatever size the pieces of work come in.
class StopPoller {
 public:
  explicit StopPoller(const StopCheck& stop) : stop_(stop) {}
  void done(std::size_t units) {
    pending_ += units;
    if (pending_ >= kPollInterval) {
      pending_ = 0;
      stop_.poll();
    }
  }

 private:
  const StopCheck& stop_;
  std::size_t pending_ = 0;
};

}  // namespace vantrix

#endif
