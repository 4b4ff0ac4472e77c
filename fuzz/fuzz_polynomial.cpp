// libFuzzer harness for the sum and product of Boolean functions. Each input
// decodes to a variable count and two vectors whose entries are 0/1 or, in
// some inputs, odd values (negative, NA = INT_MIN, the 32-bit extremes). The
// sum is checked against 64-bit arithmetic reduced to 32 bits by hand, the
// product against the plain loop over all pairs of monomials and against the
// truth tables, whose product is their AND; any disagreement traps.
//
//   clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     fuzz/fuzz_polynomial.cpp -o fuzz_polynomial
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "kernels/arithmetic.h"
#include "kernels/stop.h"

namespace {

using fuzz::decode_table;
using fuzz::require;
using fuzz::Source;
using fuzz::StopAfter;

constexpr int max_vars = 12;
// The 4^n pair loop is checked up to here, the rest by truth tables only.
constexpr int max_pair_vars = 8;





STOPPABLE(multiply_stoppable, vantrix::multiply_anf)

// The remainder of f + g on division by 2, the sum wrapped to 32 bits by
// hand from its exact 64-bit value, the remainder taking the sum's sign.
int32_t plain_sum_mod2(int32_t f, int32_t g) {
  int64_t s = int64_t{f} + int64_t{g};
  if (s > INT32_MAX) s -= int64_t{1} << 32;
  if (s < INT32_MIN) s += int64_t{1} << 32;
  if (s % 2 == 0) return 0;
  return s < 0 ? -1 : 1;
}

// Every pair of present monomials contributes the monomial of their union.
std::vector<int32_t> pair_product(const std::vector<int32_t>& f, const std::vector<int32_t>& g) {
  std::vector<int32_t> d(f.size(), 0);
  for (std::size_t j = 0; j < f.size(); ++j) {
    if (f[j] == 0) continue;
    for (std::size_t k = 0; k < g.size(); ++k)
      if (g[k] != 0) d[j | k] ^= 1;
  }
  return d;
}

// Truth table of the function whose ANF coefficients are the nonzero entries:
// value at x is the parity of the present monomials covered by x.
std::vector<int32_t> truth_table(const std::vector<int32_t>& anf) {
  std::vector<int32_t> t(anf.size());
  for (std::size_t i = 0; i < anf.size(); ++i) t[i] = anf[i] != 0;
  for (std::size_t half = 1; half < t.size(); half <<= 1)
    for (std::size_t x = 0; x < t.size(); ++x)
      if (x & half) t[x] ^= t[x ^ half];
  return t;
}

std::vector<int32_t> add(const std::vector<int32_t>& f, const std::vector<int32_t>& g, int n) {
  std::vector<int32_t> sum(f.size());
  vantrix::add_mod2(f.data(), g.data(), n, sum.data());
  return sum;
}

std::vector<int32_t> multiply(const std::vector<int32_t>& f, const std::vector<int32_t>& g, int n) {
  std::vector<int32_t> product(f.size());
  vantrix::multiply_anf(f.data(), g.data(), n, product.data());
  return product;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Source in(data, size);
  // Most inputs get small tables, which run fast; a quarter get the largest.
  const uint8_t b = in.byte();
  const int n = b < 192 ? b % (max_pair_vars + 1) : max_pair_vars + 1 + b % (max_vars - max_pair_vars);
  const std::vector<int32_t> f = decode_table(in, n);
  const std::vector<int32_t> g = decode_table(in, n);
  // Half the inputs run the portable kernels, half the CPU's own choice.
  vantrix::use_kernels((in.byte() & 1) == 0);

  const std::vector<int32_t> sum = add(f, g, n);
  for (std::size_t i = 0; i < f.size(); ++i) require(sum[i] == plain_sum_mod2(f[i], g[i]));
  require(add(g, f, n) == sum);
  for (int32_t e : add(f, f, n)) require(e == 0);

  const std::vector<int32_t> product = multiply(f, g, n);
  require(multiply(g, f, n) == product);
  if (n <= max_pair_vars) require(product == pair_product(f, g));
  // Asked to stop, the product either unwinds with Interrupted, leaving no
  // scratch behind (the leak checker sees it), or finishes the whole result.
  {
    std::vector<int32_t> out(f.size());
    StopAfter stop{in.byte() % 4};
    bool ran = false;
    try {
      ran = multiply_stoppable(0, stop.check(), f.data(), g.data(), n, out.data());
    } catch (const vantrix::Interrupted&) {
    }
    if (ran) require(out == product);
  }
  const std::vector<int32_t> tf = truth_table(f), tg = truth_table(g), tp = truth_table(product);
  for (std::size_t x = 0; x < f.size(); ++x) {
    require(product[x] == 0 || product[x] == 1);
    require(tp[x] == (tf[x] & tg[x]));
  }
  return 0;
}
