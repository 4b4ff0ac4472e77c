// The algebraic immunity solver (immunity.h), compiled once.
#include "immunity.h"

namespace vantrix {

ImmunityResult algebraic_immunity_of_sides(const immunity_detail::Sides& table_sides, int n,
                                           const ImmunityOptions& options, const StopCheck& stop) {
  using namespace immunity_detail;
  ImmunityResult out;
  const uint64_t size = table_size(n);
  const int d = (n >> 1) + (n & 1);
  if (table_sides.constant) return out;
  const Side& zero = table_sides.zero;
  const Side& one = table_sides.one;
  const bool one_active = table_sides.one_active;
  int bound = std::min(d, complement_degree(zero, n));
  if (one_active) bound = std::min(bound, complement_degree(one, n));
  const Side* sides[2] = {&zero, &one};
  const int side_count = one_active ? 2 : 1;

  const bool may_iterate = options.method == ImmunityMethod::iterative ||
                           (options.method == ImmunityMethod::automatic && n > kDenseOnlyVars);
  const bool may_eliminate = options.method != ImmunityMethod::iterative;

  // Both methods' needs at one degree; the larger side's bytes count, the
  // sides' times add.
  struct Level {
    Plan side[2];
    Plan iter[2];
    bool iterative = false;  // the method chosen
    uint64_t dense_bytes() const { return std::max(side[0].bytes, side[1].bytes); }
    uint64_t iterative_bytes() const { return std::max(iter[0].bytes, iter[1].bytes); }
    double dense_work() const { return side[0].work + side[1].work; }
    uint64_t bytes() const { return iterative ? iterative_bytes() : dense_bytes(); }
  };
  auto plan_level = [&](int e) {
    Level level;
    for (int v = 0; v < side_count; ++v) {
      level.side[v] = plan_side(*sides[v], n, e, options.slack, stop);
      if (may_iterate) level.iter[v] = plan_iterative(*sides[v], n, e, stop);
    }
    const bool dense_fits = may_eliminate && level.dense_bytes() <= options.memory_budget;
    const bool iterative_fits = may_iterate && level.iterative_bytes() <= options.memory_budget;
    const double dense_nanos = kDenseNanos * level.dense_work();
    const double iterative_nanos = level.iter[0].work + level.iter[1].work;
    level.iterative = !may_eliminate || (iterative_fits && (!dense_fits || iterative_nanos < dense_nanos));
    return level;
  };
  auto fits = [&](const Level& level) { return level.bytes() <= options.memory_budget; };
  auto side_has_annihilator = [&](const Side& side, int e, const Level& level) {
    if (!level.iterative) return has_annihilator(side, n, e, options.slack, stop);
    const IterativeVerdict verdict = has_annihilator_iterative(side, n, e, stop);
    if (verdict.decided) return verdict.annihilator;
    // Lanczos broke down in every trial, which is all but impossible; the
    // dense method decides when it may and fits.
    if (may_eliminate && level.dense_bytes() <= options.memory_budget)
      return has_annihilator(side, n, e, options.slack, stop);
    char message[160];
    std::snprintf(message, sizeof message,
                  "algebraic immunity of n = %d: the iterative method could not decide degree %d in %d certificates",
                  n, e, kIterativeCertificates);
    throw std::runtime_error(message);
  };
  // The cheaper side first: when it has an annihilator the other is moot.
  auto any_annihilator = [&](int e, const Level& level) {
    const auto cost = [&](int v) { return level.iterative ? level.iter[v].work : level.side[v].work; };
    const int first = (side_count == 2 && cost(1) < cost(0)) ? 1 : 0;
    for (int k = 0; k < side_count; ++k)
      if (side_has_annihilator(*sides[k == 0 ? first : 1 - first], e, level)) return true;
    return false;
  };

  // Time of a degree, guessed without listing its points: each side holds
  // its share of the low points.
  auto estimated_work = [&](int e) {
    double total = 0;
    for (int v = 0; v < side_count; ++v) {
      const double off = static_cast<double>(size - sides[v]->count) / static_cast<double>(size);
      const double unknowns = static_cast<double>(monomial_count(n, e)) * off;
      const double dense = kDenseNanos * unknowns * unknowns * unknowns / kWordBitsSquared;
      total += !may_eliminate ? iterative_nanos(n, unknowns)
               : may_iterate  ? std::min(dense, iterative_nanos(n, unknowns))
                              : dense;
    }
    return total;
  };

  // Above 16 variables the highest degree to test is planned before any
  // work: when neither method fits it, the call ends at once.
  if (may_iterate && bound >= 2 && n > kDenseOnlyVars) {
    const Level high = plan_level(bound - 1);
    if (!fits(high)) {
      const bool dense_smaller = may_eliminate && high.dense_bytes() < high.iterative_bytes();
      out.over_budget = true;
      out.up_front = true;
      out.reached = bound - 2;
      out.needed = dense_smaller ? high.dense_bytes() : high.iterative_bytes();
      out.seconds = 1e-9 * (dense_smaller ? kDenseNanos * high.dense_work() : high.iter[0].work + high.iter[1].work);
      return out;
    }
  }

  // Degrees go up from 1 while they are cheap. Once a degree costs a good
  // part (1 / kProbeShare) of the highest one worth testing, that one goes first: full rank
  // there on both sides settles the answer at once, which is the usual case;
  // otherwise the answer is at most that degree and the climb goes on.
  int top = bound;  // the answer is at most top
  bool probed = false;
  for (int e = 1; e < top; ++e) {
    const Level level = plan_level(e);
    if (!probed && e + 1 < top && estimated_work(e) * kProbeShare >= estimated_work(top - 1)) {
      probed = true;
      const Level high = plan_level(top - 1);
      if (fits(high)) {
        if (!any_annihilator(top - 1, high)) {
          out.value = top;
          return out;
        }
        top = top - 1;
        if (e >= top) break;
      }
    }
    if (!fits(level)) {
      out.over_budget = true;
      out.reached = e - 1;
      out.needed = level.bytes();
      return out;
    }
    if (any_annihilator(e, level)) {
      out.value = e;
      return out;
    }
  }
  out.value = top;
  return out;
}

ImmunityResult algebraic_immunity(const int32_t* table, int n, const ImmunityOptions& options,
                                  const StopCheck& stop) {
  return algebraic_immunity_of_sides(immunity_detail::sides_of(table, n, stop), n, options, stop);
}

}  // namespace vantrix
