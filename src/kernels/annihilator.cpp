// The annihilator searches (annihilator.h), compiled once.
#include "annihilator.h"

namespace vantrix {

AnnihilatorResult annihilator_space(const uint64_t* words, int n, int e, const ImmunityOptions& options,
                                    const StopCheck& stop) {
  using namespace immunity_detail;
  AnnihilatorResult out;
  e = std::min(e, n);
  const Side side = support_side(words, n);
  const Plan plan = plan_side(side, n, e, options.slack, stop);
  // plan_side() leaves out a system with more unknowns than points, whose
  // kernel this needs all the same: rows of points, columns of unknowns,
  // and the basis.
  const uint64_t low = monomial_count(n, e);
  const uint64_t words_per_row = (low + 63) / 64;
  const uint64_t bytes =
      std::max(plan.bytes, sizeof(uint64_t) * words_per_row * (side.count + kSumTables * kSumsPerTable + low));
  if (bytes > options.memory_budget) {
    out.over_budget = true;
    out.reached = -1;
    out.needed = bytes;
    return out;
  }
  out.functions = reduced_kernel(side, n, e, false, options.slack, stop);
  for (const auto& g : out.functions) check_annihilator(g, side, n, 0, e);
  out.degree = out.functions.empty() ? -1 : e;
  return out;
}

AnnihilatorResult lowest_annihilator(const uint64_t* words, int n, int max_degree,
                                     const ImmunityOptions& options, const StopCheck& stop) {
  using namespace immunity_detail;
  AnnihilatorResult out;
  const Side side = support_side(words, n);
  const uint64_t size = table_size(n);
  if (side.count == size || max_degree < 0) return out;
  if (side.count == 0) {  // f = 0: g = 1
    out.functions.push_back(std::vector<uint64_t>(packed_words(n), ~uint64_t{0}));
    if (n < 6) out.functions[0][0] = (uint64_t{1} << (std::size_t{1} << n)) - 1;
    out.degree = 0;
    return out;
  }
  // 1 + f has degree complement_degree() and vanishes on the support, and
  // a degree with more monomials than support points always leaves one:
  // an annihilator of degree <= sure exists.
  int sure = complement_degree(side, n);
  for (int e = 1; e < sure; ++e)
    if (monomial_count(n, e) > side.count) {
      sure = e;
      break;
    }
  int top = std::min(sure, std::min(max_degree, n));

  auto work = [&](int e) { return plan_side(side, n, e, options.slack, stop).work; };
  auto try_degree = [&](int e) {
    const Plan plan = plan_side(side, n, e, options.slack, stop);
    if (plan.bytes > options.memory_budget) {
      out.over_budget = true;
      out.needed = plan.bytes;
      return false;
    }
    std::vector<std::vector<uint64_t>> found = reduced_kernel(side, n, e, true, options.slack, stop);
    if (found.empty()) {
      if (e == sure) throw std::logic_error("no annihilator where one must exist");
      return false;
    }
    check_annihilator(found[0], side, n, e, e);
    out.functions = std::move(found);
    out.degree = e;
    return true;
  };

  // Held back from the probe: an annihilator of degree `top` once known.
  AnnihilatorResult held;
  bool probed = false;
  for (int e = 1; e <= top; ++e) {
    if (e == top && held.degree == top) return held;
    if (!probed && e + 1 < top && work(e) * kProbeShare >= work(top - 1)) {
      probed = true;
      if (!try_degree(top - 1)) {
        if (out.over_budget) {
          // The probe alone did not fit; the climb goes on and meets the budget in its turn.
          out = AnnihilatorResult();
        } else {
          try_degree(top);
          if (out.over_budget) out.reached = top - 1;
          return out;
        }
      } else {
        held = std::move(out);
        out = AnnihilatorResult();
        top = top - 1;
        if (e == top) return held;
      }
    }
    if (try_degree(e)) return out;
    if (out.over_budget) {
      out.reached = e - 1;
      return out;
    }
  }
  return out;
}

}  // namespace vantrix
