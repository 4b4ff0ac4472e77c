// Times the kernels alone, on warm buffers allocated once, so that the cost
// of the host's fresh allocation (page faults) is left out. Built and run by
// bench/transforms.R with the compiler and flags R uses for the package:
//   kernels <n> [portable]     prints "routine ns_per_entry" lines
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "../src/kernels/arithmetic.h"
#include "../src/kernels/transforms.h"

namespace {

template <class F>
double best_seconds(F&& f, int n) {
  const int reps = n <= 20 ? (1 << (22 - n)) + 3 : 3;
  double best = 1e300;
  for (int r = 0; r < reps; ++r) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    if (d.count() < best) best = d.count();
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 16;
  if (argc > 2 && std::strcmp(argv[2], "portable") == 0)
    vantrix::use_kernels(true);
  const std::size_t size = std::size_t{1} << n;
  std::vector<int32_t> x(size), y(size), out(size), zeros(size, 0);
  std::mt19937 rng(n);
  for (auto& v : x) v = static_cast<int32_t>(rng() & 1u);
  for (auto& v : y) v = static_cast<int32_t>(rng() & 1u);
  std::vector<int32_t> odd = x;
  odd[size / 3] = 7;
  const double per = 1e9 / static_cast<double>(size);
  auto report = [&](const char* name, double seconds) { std::printf("%s %.3f\n", name, seconds * per); };
  report("copy", best_seconds([&] { std::memcpy(out.data(), x.data(), size * 4); }, n));
  report("walshTransform", best_seconds([&] { vantrix::walsh_transform(x.data(), n, out.data()); }, n));
  report("mobiusTransform", best_seconds([&] { vantrix::mobius_transform(x.data(), n, out.data()); }, n));
  report("mobiusTransform_odd", best_seconds([&] { vantrix::mobius_transform(odd.data(), n, out.data()); }, n));
  volatile int32_t sink = 0;
  report("degree_full_scan", best_seconds([&] { sink = vantrix::anf_degree(zeros.data(), n); }, n));
  report("add", best_seconds([&] { vantrix::add_mod2(x.data(), y.data(), n, out.data()); }, n));
  report("multiply", best_seconds([&] { vantrix::multiply_anf(x.data(), y.data(), n, out.data()); }, n));
  (void)sink;
  return 0;
}
