// The fast algebraic immunity (fast_immunity.h), compiled once.
#include "fast_immunity.h"

namespace vantrix {

FastImmunityResult fast_algebraic_immunity(const uint64_t* words, int n, const ImmunityOptions& options,
                                           const StopCheck& stop) {
  using namespace immunity_detail;
  FastImmunityResult out;
  Sides sides;
  sides.zero = support_side(words, n);
  const uint64_t size = table_size(n);
  sides.constant = sides.zero.count == 0 || sides.zero.count == size;
  if (sides.constant) return out;
  sides.one.in = sides.zero.in;
  for (uint64_t& w : sides.one.in) w = ~w;
  if (n < 6) sides.one.in[0] &= (uint64_t{1} << (std::size_t{1} << n)) - 1;
  sides.one.count = size - sides.zero.count;
  sides.one_active = true;
  out.immunity = algebraic_immunity_of_sides(sides, n, options, stop);
  if (out.immunity.over_budget) {
    out.over_budget = true;
    out.e = -1;
    out.needed = out.immunity.needed;
    return out;
  }
  const int ai = out.immunity.value;
  std::vector<uint64_t> c(sides.zero.in);
  superset_sums_packed(c.data(), n);
  int best = 2 * ai;
  for (int e = 1; e < ai; ++e) {
    for (int d = best - 1 - e; d >= ai; --d) {
      const uint64_t bytes = pair_bytes(n, e, d);
      if (bytes > options.memory_budget) {
        out.over_budget = true;
        out.e = e;
        out.d = d;
        out.needed = bytes;
        return out;
      }
      if (!pair_feasible(c, n, e, d, options.slack, stop)) break;
      best = e + d;
    }
  }
  out.value = best;
  return out;
}

}  // namespace vantrix
