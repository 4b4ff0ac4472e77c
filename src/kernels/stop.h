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

// What a kernel is handed to learn whether to stop. It also carries the
// work meter: the units of work done since the last poll, counted by every
// kernel the check is handed to in turn, so that many short pieces of work
// (the functions of a vector, the degrees of a solver, the blocks of a
// batch) add up to a poll as one long piece does.
struct StopCheck {
  bool (*requested)(void*) = nullptr;
  void* context = nullptr;
  mutable std::size_t pending = 0;

  // Polls now; the meter starts a new interval.
  bool stop_requested() const {
    pending = 0;
    return requested != nullptr && requested(context);
  }
  void poll() const {
    if (stop_requested()) throw Interrupted();
  }
};

// A kernel's hand on the meter of its stop check: counts work done and
// polls once a whole interval has passed since the last poll, whatever size
// the pieces of work come in and whichever kernel did them.
class StopPoller {
 public:
  explicit StopPoller(const StopCheck& stop) : stop_(stop) {}
  void done(std::size_t units) {
    stop_.pending += units;
    if (stop_.pending >= kPollInterval) stop_.poll();
  }

 private:
  const StopCheck& stop_;
};

}  // namespace vantrix

#endif
