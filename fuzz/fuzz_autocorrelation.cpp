// libFuzzer harness for the autocorrelation family: the autocorrelation by
// the transform of the squares modulo 2^31 - 1, its two indicators, the
// folds of the Walsh spectrum (sum of W^4, largest and least nonzero |W|)
// and the space of linear structures, all folded from the transform's last
// pass, each alone and all from one transform. Each is checked against a
// plain version (a butterfly in 64 bits, the defining sums for small n, the
// derivatives themselves), under the kernel set the input picks; any
// disagreement traps, so libFuzzer keeps the input.
//
//   clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     fuzz/fuzz_autocorrelation.cpp -o fuzz_autocorrelation
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "kernels/autocorrelation.h"
#include "kernels/stop.h"

namespace {

using fuzz::require;
using fuzz::Source;

// Most inputs are small; one in eight reaches past the transforms' cached
// first pass (n = 18 .. 20).
int variable_count(uint8_t b) { return b < 224 ? b % 13 : 13 + b % 8; }

// The defining sums are checked up to here.
constexpr int max_naive_vars = 7;

int parity(uint64_t x) { return __builtin_popcountll(x) & 1; }

struct Plain {
  std::vector<int64_t> walsh, delta;
};

// W by the textbook butterfly, Delta as the butterfly of W^2 over 2^n.
Plain plain(const std::vector<int>& f, int n) {
  const std::size_t size = f.size();
  auto butterfly = [size](std::vector<int64_t>& r) {
    for (std::size_t h = 1; h < size; h *= 2)
      for (std::size_t x = 0; x < size; ++x)
        if ((x & h) == 0) {
          const int64_t a = r[x], c = r[x + h];
          r[x] = a + c;
          r[x + h] = a - c;
        }
  };
  Plain p;
  p.walsh.resize(size);
  for (std::size_t x = 0; x < size; ++x) p.walsh[x] = f[x] ? -1 : 1;
  butterfly(p.walsh);
  p.delta.resize(size);
  for (std::size_t u = 0; u < size; ++u) p.delta[u] = p.walsh[u] * p.walsh[u];
  butterfly(p.delta);
  for (auto& d : p.delta) d /= static_cast<int64_t>(size);
  (void)n;
  return p;
}

void check(const std::vector<int>& f, int n) {
  const std::size_t size = f.size();
  std::vector<unsigned char> bits(vantrix::packed_words(n) * 8, 0);
  for (std::size_t x = 0; x < size; ++x)
    if (f[x]) bits[x / 8] |= static_cast<unsigned char>(1u << (x % 8));
  const Plain p = plain(f, n);
  const vantrix::StopCheck stop;

  if (n <= max_naive_vars)
    for (std::size_t a = 0; a < size; ++a) {
      int64_t sum = 0;
      for (std::size_t x = 0; x < size; ++x) sum += (f[x] ^ f[x ^ a]) ? -1 : 1;
      require(sum == p.delta[a]);
    }

  // Every Delta(a) exactly once, in runs as the sink contract says.
  struct Seen {
    const Plain* p;
    std::vector<int> count;
    bool ok = true;
  } seen{&p, std::vector<int>(size, 0)};
  const vantrix::CoefficientSink check_runs{
      [](void* self, std::size_t first, const int32_t* values, std::size_t count) noexcept {
        Seen& s = *static_cast<Seen*>(self);
        const std::size_t all = s.count.size();
        if (count == 0 || first + count > all || (count < 64 && count != all) || first % count != 0 ||
            (count & (count - 1)) != 0) {
          s.ok = false;
          return;
        }
        for (std::size_t j = 0; j < count; ++j) {
          ++s.count[first + j];
          if (values[j] != s.p->delta[first + j]) s.ok = false;
        }
      },
      &seen};
  vantrix::autocorrelation_fold(bits.data(), n, check_runs, stop);
  require(seen.ok);
  for (int c : seen.count) require(c == 1);

  int64_t largest = 0;
  int lightest = n + 1;
  for (std::size_t a = 1; a < size; ++a) {
    const int64_t m = p.delta[a] < 0 ? -p.delta[a] : p.delta[a];
    largest = m > largest ? m : largest;
    if (p.delta[a] != 0 && __builtin_popcountll(a) < lightest) lightest = __builtin_popcountll(a);
  }
  const vantrix::AutocorrelationSummary s = vantrix::autocorrelation_summary(bits.data(), n, stop);
  require(s.absolute_indicator == largest);
  require(s.propagation == lightest - 1);

  unsigned __int128 fourth = 0;
  uint32_t max_w = 0, min_w = UINT32_MAX;
  for (int64_t w : p.walsh) {
    const uint64_t m = static_cast<uint64_t>(w < 0 ? -w : w);
    fourth += static_cast<unsigned __int128>(m * m) * (m * m);
    if (m > max_w) max_w = static_cast<uint32_t>(m);
    if (m != 0 && m < min_w) min_w = static_cast<uint32_t>(m);
  }
  const vantrix::SpectrumFolds folds = vantrix::spectrum_folds(bits.data(), n, stop);
  require(folds.fourth_powers == fourth);
  require(folds.max_magnitude == max_w);
  require(folds.min_nonzero == min_w);

  // a is a linear structure exactly when |Delta(a)| = 2^n; the basis must
  // span those and nothing else, each with its constant derivative.
  const vantrix::LinearStructureSpace space = vantrix::linear_structure_space(bits.data(), n, stop);
  std::size_t structures = 0;
  for (std::size_t a = 0; a < size; ++a) structures += p.delta[a] == static_cast<int64_t>(size) ||
                                                        p.delta[a] == -static_cast<int64_t>(size);
  require(structures == std::size_t{1} << space.dimension);
  for (int i = 0; i < space.dimension; ++i) {
    const uint32_t a = space.basis[i];
    require(a < size);
    const int64_t d = p.delta[a];
    require(d == static_cast<int64_t>(size) || d == -static_cast<int64_t>(size));
    require(static_cast<uint32_t>(d < 0) == space.values[i]);
  }

  // All of them again from the one transform that serves them together.
  vantrix::SpectraRequest all;
  all.autocorrelation = all.folds = all.fourth_powers = all.linear_structures = all.summary = true;
  const vantrix::SpectraReadings r = vantrix::spectra_readings(bits.data(), n, all, stop);
  // The Walsh summary: the correlation-immunity order is one less than the
  // lightest u != 0 with W(u) != 0 (n when there is none).
  int lightest_walsh = n + 1;
  for (std::size_t u = 1; u < size; ++u)
    if (p.walsh[u] != 0 && __builtin_popcountll(u) < lightest_walsh) lightest_walsh = __builtin_popcountll(u);
  require(r.summary.max_magnitude == static_cast<int32_t>(max_w));
  require(r.summary.at_zero == p.walsh[0]);
  require(r.summary.immunity_order == lightest_walsh - 1);
  require(r.autocorrelation.absolute_indicator == s.absolute_indicator);
  require(r.autocorrelation.propagation == s.propagation);
  require(r.folds.fourth_powers == fourth && r.folds.max_magnitude == max_w && r.folds.min_nonzero == min_w);
  require(r.structures.dimension == space.dimension);
  for (int i = 0; i < space.dimension; ++i)
    require(r.structures.basis[i] == space.basis[i] && r.structures.values[i] == space.values[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Source in(data, size);
  const int n = variable_count(in.byte());
  // Tables from the shared decoder; any nonzero entry counts as a one. Some
  // inputs then plant a linear structure: f(x + a) = f(x) + c.
  const std::vector<int32_t> table = fuzz::decode_table(in, n);
  std::vector<int> f(table.size());
  for (std::size_t x = 0; x < f.size(); ++x) f[x] = table[x] != 0;
  const uint8_t plant = in.byte();
  if (n >= 1 && (plant & 1)) {
    uint32_t a = 0;
    for (int i = 0; i < 4; ++i) a = (a << 8) | in.byte();
    a &= static_cast<uint32_t>(f.size() - 1);
    if (a == 0) a = 1;
    const int c = (plant >> 1) & 1;
    const int top = 31 - __builtin_clz(a);
    for (std::size_t x = 0; x < f.size(); ++x)
      if (((x >> top) & 1u) != 0) f[x] = f[x ^ a] ^ c;
  }
  vantrix::use_kernels((in.byte() & 1) == 0);
  check(f, n);
  return 0;
}
