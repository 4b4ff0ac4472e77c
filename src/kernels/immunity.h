// Algebraic immunity of a truth table over plain int32_t entries. No R
// headers: this builds alone for tests, benchmarks and fuzzers.
//
// The two sides. For v = 0 and v = 1 the points of side v are the inputs x
// whose entry differs from v (plain integer inequality, so an entry that is
// neither 0 nor 1 belongs to both sides). A side has an annihilator of degree
// at most e when some nonzero polynomial of degree <= e vanishes on all of its
// points, which is to say the monomials of weight <= e, evaluated on those
// points, are linearly dependent. The answer is
//   0                          when side 0 is empty or holds every input,
//   min over the sides of the lowest such e, capped at d = ceil(n/2),
// where side 1 takes part only when it does not hold every input (a table
// with no entry equal to 1 leaves only side 0). Whether a side has an
// annihilator of degree <= e only grows with e, and a side always has one
// of degree <= deg of the indicator of its complement (that indicator
// vanishes on the side). So the answer is the first degree e below the
// bound b = min(d, those degrees) at which either side has an annihilator,
// or b when there is none, and no system at degree b itself is solved;
// algebraic_immunity() below says in which order the degrees are tried.
#ifndef VANTRIX_KERNELS_IMMUNITY_H
#define VANTRIX_KERNELS_IMMUNITY_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "bits.h"
#include "immunity_iterative.h"
#include "immunity_reduced.h"
#include "monomials.h"
#include "packed.h"
#include "stop.h"

namespace vantrix {

// How each degree's systems are solved: by dense elimination (exact, memory
// the square of the unknowns), by block Lanczos on the transforms (memory a
// few words an input, see immunity_iterative.h), or, automatically, by the
// dense method up to 16 variables and above by whichever is planned to take
// less time within the budget.
enum class ImmunityMethod { automatic, dense, iterative };

struct ImmunityOptions {
  // Largest working set, in bytes, that one degree's system may take.
  uint64_t memory_budget = uint64_t{4} << 30;
  // Equations beyond the unknowns in the first rank test of a system.
  std::size_t slack = 64;
  ImmunityMethod method = ImmunityMethod::automatic;
};

struct ImmunityResult {
  int32_t value = 0;
  // When the next degree's system would not fit the budget: value is then
  // not an answer; no annihilator of degree <= reached exists, and degree
  // reached + 1 would need `needed` bytes.
  bool over_budget = false;
  int reached = 0;
  uint64_t needed = 0;
  // Over budget found before any work: the highest degree to test, reached
  // + 1, fits neither method; needed is the smaller of their needs, and
  // seconds the time planned for that degree by the method that needs it.
  bool up_front = false;
  double seconds = 0;
};

namespace immunity_detail {

// Eliminating u unknowns over about u equations takes u * (u / 64)^2
// row-word operations (plan_side()'s work), 64 unknowns to a word.
constexpr double kWordBitsSquared = 64.0 * 64.0;
// A degree is a good part of another's cost once it takes a sixteenth of it.
constexpr double kProbeShare = 16.0;
// Up to this many variables the dense method alone is used unless asked.
constexpr int kDenseOnlyVars = 16;
// Planned nanoseconds: a row-word operation of the elimination; per Lanczos
// step, an entry-level of the four transforms and an unknown of the block
// arithmetic; Lanczos runs a side usually takes (one: the kernel search and
// the certificate share it). Measured on one core of an x86-64 server.
constexpr double kDenseNanos = 1.0;
constexpr double kTransformNanos = 0.11;
constexpr double kUnknownNanos = 25.0;
constexpr double kLanczosRuns = 1.0;

inline double iterative_nanos(int n, double unknowns) {
  const double steps = unknowns / 60.0 + 2;
  const double step = 4.0 * kTransformNanos * n * static_cast<double>(table_size(n)) + kUnknownNanos * unknowns;
  return kLanczosRuns * steps * step;
}

// One side's needs by the iterative method at degree e: its unknowns are
// the low points off the side, its equations the side's points above e.
inline Plan plan_iterative(const Side& side, int n, int e, const StopCheck& stop) {
  Plan p;
  const uint64_t low = monomial_count(n, e);
  if (side.count < low) return p;
  uint64_t on = 0, seen = 0;
  for (int w = 0; w <= e; ++w)
    for_each_mask_of_weight(n, w, [&](uint64_t y) {
      on += side.contains(y);
      if ((++seen & (kPollInterval - 1)) == 0) stop.poll();
    });
  const uint64_t unknowns = low - on, equations = side.count - on;
  p.bytes = iterative_bytes(n, unknowns, equations);
  p.work = iterative_nanos(n, static_cast<double>(unknowns));
  return p;
}

// Algebraic degree of the packed table in words (packed_words(n) of them,
// tail bits zero), which it overwrites with its algebraic normal form.
inline int packed_degree(uint64_t* words, int n) {
  mobius_packed(words, n);
  static constexpr uint64_t by_weight[7] = {
      0x0000000000000001ull, 0x0000000100010116ull, 0x0001011601161668ull,
      0x0116166816686880ull, 0x1668688068808000ull, 0x6880800080000000ull,
      0x8000000000000000ull};
  int best = 0;
  for (std::size_t i = 0; i < packed_words(n); ++i) {
    if (words[i] == 0) continue;
    int top = 6;
    while ((words[i] & by_weight[top]) == 0) --top;
    best = std::max(best, __builtin_popcountll(i) + top);
  }
  return best;
}

// Degree of the indicator of the inputs outside the side: that indicator
// vanishes on the side and is nonzero, so it bounds the side's answer.
inline int complement_degree(const Side& side, int n) {
  std::vector<uint64_t> words(side.in.size());
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = ~side.in[i];
  if (n < 6) words[0] &= (uint64_t{1} << (std::size_t{1} << n)) - 1;
  return packed_degree(words.data(), n);
}

}  // namespace immunity_detail

// Algebraic immunity of a table read as its two sides (sides_of()),
// 0 <= n <= 30 (see the top of this file), through the reduced systems,
// degree by degree. Before each
// degree the larger of its two systems is sized against the budget. Polls
// stop between blocks of work; throws Interrupted or std::bad_alloc.
inline ImmunityResult algebraic_immunity_of_sides(const immunity_detail::Sides& table_sides, int n,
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

// The same, of a table given as its 2^n entries.
inline ImmunityResult algebraic_immunity(const int32_t* table, int n, const ImmunityOptions& options,
                                         const StopCheck& stop) {
  return algebraic_immunity_of_sides(immunity_detail::sides_of(table, n, stop), n, options, stop);
}

}  // namespace vantrix

#endif
