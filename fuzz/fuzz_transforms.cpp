// libFuzzer harness for the Walsh-Hadamard and Moebius transforms and the
// algebraic degree. Each input decodes to a variable count and a table whose
// entries are 0/1 or, in some inputs, odd values (negative, NA = INT_MIN, the
// 32-bit extremes). The kernels are checked against plain, literal versions
// of the same computations and against the properties every result has;
// any disagreement traps, so libFuzzer keeps the input as a crash.
//
//   clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     fuzz/fuzz_transforms.cpp -o fuzz_transforms
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "kernels/properties.h"
#include "kernels/stop.h"
#include "kernels/transforms.h"

namespace {

using fuzz::require;
using fuzz::Source;
using fuzz::StopAfter;

constexpr int max_vars = 14;
// The O(4^n) defining sum is checked up to here; every n is checked
// against a plain butterfly in 64 bits and by Parseval.
constexpr int max_naive_vars = 7;



// Most inputs get small tables, which run fast; a quarter get the largest.
int variable_count(uint8_t b) { return b < 192 ? b % 11 : 11 + b % (max_vars - 10); }

// Header byte 0: n; then the table as fuzz::decode_table reads it.
std::vector<int32_t> decode_sized_table(Source& in, int& n) {
  n = variable_count(in.byte());
  return fuzz::decode_table(in, n);
}


STOPPABLE(walsh_stoppable, vantrix::walsh_transform)
STOPPABLE(mobius_stoppable, vantrix::mobius_transform)

int parity(uint32_t x) { return __builtin_popcount(x) & 1; }

// W(u) as the defining sum over all inputs.
std::vector<int32_t> naive_walsh(const std::vector<int32_t>& table) {
  const std::size_t size = table.size();
  std::vector<int32_t> spectrum(size);
  for (std::size_t u = 0; u < size; ++u) {
    int64_t sum = 0;
    for (std::size_t x = 0; x < size; ++x) {
      const int fx = table[x] != 0;
      sum += (fx ^ parity(static_cast<uint32_t>(u & x))) ? -1 : 1;
    }
    spectrum[u] = static_cast<int32_t>(sum);
  }
  return spectrum;
}

// The textbook in-place butterfly, in 64-bit arithmetic.
std::vector<int32_t> butterfly_walsh(const std::vector<int32_t>& table) {
  std::vector<int64_t> r(table.size());
  for (std::size_t x = 0; x < r.size(); ++x) r[x] = table[x] == 0 ? 1 : -1;
  for (std::size_t h = 1; h < r.size(); h *= 2)
    for (std::size_t x = 0; x < r.size(); ++x)
      if ((x & h) == 0) {
        const int64_t a = r[x], c = r[x + h];
        r[x] = a + c;
        r[x + h] = a - c;
      }
  return std::vector<int32_t>(r.begin(), r.end());
}

// The Moebius transform as its n passes are defined: pair each even position
// with its odd neighbour, keep the even entry, replace the odd one by whether
// the two whole values differ, and write the halves back low then high, which
// rotates every position right by one bit.
std::vector<int32_t> literal_mobius(const std::vector<int32_t>& input, int n) {
  std::vector<int32_t> r = input;
  const std::size_t half = r.size() / 2;
  std::vector<int32_t> low(half, 0), high(half, 0);
  for (int pass = 0; pass < n; ++pass) {
    for (std::size_t j = 0; j < half; ++j) {
      low[j] = r[2 * j];
      high[j] = r[2 * j + 1] != r[2 * j] ? 1 : 0;
    }
    for (std::size_t j = 0; j < half; ++j) {
      r[j] = low[j];
      r[j + half] = high[j];
    }
  }
  return r;
}

int32_t plain_degree(const std::vector<int32_t>& anf, int n) {
  const std::size_t size = anf.size();
  if (anf[size - 1] != 0) return n;
  int32_t best = 0;
  for (std::size_t i = 1; i + 1 < size; ++i)
    if (anf[i] != 0 && __builtin_popcount(static_cast<uint32_t>(i)) > best)
      best = __builtin_popcount(static_cast<uint32_t>(i));
  return best;
}

bool zero_one(const std::vector<int32_t>& v) {
  for (int32_t e : v)
    if (e != 0 && e != 1) return false;
  return true;
}

// Asked to stop, a kernel either unwinds with Interrupted, leaving no
// scratch behind (the leak checker sees it), or finishes the whole result.
template <typename Run>
void check_stopped(const std::vector<int32_t>& expected, int polls, Run run) {
  std::vector<int32_t> out(expected.size());
  StopAfter stop{polls};
  try {
    if (!run(stop.check(), out.data())) return;
  } catch (const vantrix::Interrupted&) {
    return;
  }
  require(out == expected);
}

// What a fold's sink sees: every coefficient exactly once, equal to the
// stored spectrum, in aligned runs; from the table and from packed words,
// from which the spectrum is also stored.
struct Collect {
  std::vector<int32_t> values;
  std::vector<uint8_t> seen;
  bool ok = true;
  static void take(void* self, std::size_t first, const int32_t* v, std::size_t count) noexcept {
    Collect& c = *static_cast<Collect*>(self);
    if (count == 0 || first % count != 0 || first + count > c.values.size()) {
      c.ok = false;
      return;
    }
    for (std::size_t j = 0; j < count; ++j) {
      c.ok = c.ok && c.seen[first + j] == 0;
      c.seen[first + j] = 1;
      c.values[first + j] = v[j];
    }
  }
};

void check_walsh_fold(const std::vector<int32_t>& table, int n, const std::vector<int32_t>& spectrum) {
  std::vector<uint64_t> words((table.size() + 63) / 64, 0);
  for (std::size_t x = 0; x < table.size(); ++x)
    if (table[x] != 0) words[x / 64] |= uint64_t{1} << (x % 64);
  for (int from_words = 0; from_words < 2; ++from_words) {
    Collect c{std::vector<int32_t>(table.size()), std::vector<uint8_t>(table.size()), true};
    std::vector<int32_t> work(table.size());
    const vantrix::CoefficientSink sink{&Collect::take, &c};
    if (from_words) vantrix::walsh_fold_words(words.data(), n, work.data(), sink);
    else vantrix::walsh_fold(table.data(), n, work.data(), sink);
    require(c.ok);
    require(c.values == spectrum);
    for (uint8_t s : c.seen) require(s == 1);
  }
  std::vector<int32_t> from_words(table.size());
  vantrix::walsh_transform_words(words.data(), n, from_words.data());
  require(from_words == spectrum);
  const vantrix::SpectrumSummary a = vantrix::walsh_summary(table.data(), n, vantrix::StopCheck{});
  const vantrix::SpectrumSummary b = vantrix::walsh_summary_words(words.data(), n, vantrix::StopCheck{});
  const vantrix::SpectrumSummary want = vantrix::summarise_spectrum(spectrum.data(), n, vantrix::StopCheck{});
  require(a.max_magnitude == want.max_magnitude && a.at_zero == want.at_zero &&
          a.immunity_order == want.immunity_order);
  require(b.max_magnitude == want.max_magnitude && b.at_zero == want.at_zero &&
          b.immunity_order == want.immunity_order);
}

void check_walsh(const std::vector<int32_t>& table, int n, int polls) {
  // Exactly sized, so the sanitizer sees any access past the end.
  std::vector<int32_t> spectrum(table.size());
  vantrix::walsh_transform(table.data(), n, spectrum.data());
  uint64_t squares = 0;
  for (int32_t w : spectrum) {
    require(w >= -(int64_t{1} << n) && w <= (int64_t{1} << n));
    require(n == 0 || w % 2 == 0);
    squares += static_cast<uint64_t>(int64_t{w} * w);
  }
  require(squares == uint64_t{1} << (2 * n));
  require(spectrum == butterfly_walsh(table));
  if (n <= max_naive_vars) require(spectrum == naive_walsh(table));
  check_stopped(spectrum, polls, [&](const vantrix::StopCheck& stop, int32_t* out) {
    return walsh_stoppable(0, stop, table.data(), n, out);
  });
  check_walsh_fold(table, n, spectrum);
}

void check_mobius(const std::vector<int32_t>& table, int n, int polls) {
  std::vector<int32_t> result(table.size());
  vantrix::mobius_transform(table.data(), n, result.data());
  require(result == literal_mobius(table, n));
  require(result[0] == table[0]);
  if (zero_one(table)) {
    std::vector<int32_t> back(table.size());
    vantrix::mobius_transform(result.data(), n, back.data());
    require(back == table);
  }
  require(vantrix::anf_degree(result.data(), n) == plain_degree(result, n));
  check_stopped(result, polls, [&](const vantrix::StopCheck& stop, int32_t* out) {
    return mobius_stoppable(0, stop, table.data(), n, out);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Source in(data, size);
  int n = 0;
  const std::vector<int32_t> table = decode_sized_table(in, n);
  const int polls = in.byte() % 4;
  // Half the inputs run the portable kernels, half the CPU's own choice.
  vantrix::use_kernels((in.byte() & 1) == 0);
  check_walsh(table, n, polls);
  check_mobius(table, n, polls);
  require(vantrix::anf_degree(table.data(), n) == plain_degree(table, n));
  return 0;
}
