// Times the kernels alone, on warm buffers allocated once, so that the cost
// of the host's fresh allocation (page faults) is left out. Built and run by
// bench/transforms.R with the compiler and flags R uses for the package:
//   kernels <n> [portable]        prints "routine ns_per_entry" lines
//   kernels walsh <n> [portable]  the Walsh transform, a copy and, when built
//                                 with -DVANTRIX_BENCH_FFHT and linked with
//                                 FFHT's objects, FFHT's float transform
// The walsh mode holds two buffers of 2^n entries of 4 bytes (8 GiB at
// n = 30): the table, which is also the copy's source, and the spectrum,
// which is also the copy's destination and, between Walsh runs, FFHT's
// floats. Each asks for huge pages, as the package's own results do.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "../src/kernels/arithmetic.h"
#include "../src/kernels/memory.h"
#include "../src/kernels/transforms.h"

#ifdef VANTRIX_BENCH_FFHT
extern "C" int fht_float(float* buf, int log_n);
#endif

namespace {

int repetitions(int n) { return n <= 20 ? (1 << (22 - n)) + 3 : n <= 26 ? 7 : 3; }

template <class F>
double seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
  return d.count();
}

template <class F>
double best_seconds(F&& f, int n) {
  double best = 1e300;
  for (int r = 0; r < repetitions(n); ++r) best = std::min(best, seconds(f));
  return best;
}

// 2^n entries of T, 2 MiB aligned so that huge pages can back all of it.
template <class T>
struct Buffer {
  T* data;
  explicit Buffer(std::size_t count) {
    const std::size_t bytes = ((count * sizeof(T)) + (1u << 21) - 1) & ~((std::size_t{1} << 21) - 1);
    data = static_cast<T*>(std::aligned_alloc(std::size_t{1} << 21, bytes));
    if (data == nullptr) throw std::bad_alloc();
    vantrix::prefer_huge_pages(data, bytes);
  }
  ~Buffer() { std::free(data); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
};

int walsh_bench(int n) {
  const std::size_t size = std::size_t{1} << n;
  const double per = 1e9 / static_cast<double>(size);
  auto report = [&](const char* name, double seconds) { std::printf("%s %.3f\n", name, seconds * per); };
  Buffer<int32_t> table(size), spectrum(size);
  std::mt19937 rng(n);
  for (std::size_t x = 0; x < size; ++x) table.data[x] = static_cast<int32_t>(rng() & 1u);
  // Every page of the destination is touched before the clock starts.
  std::memset(spectrum.data, 0, size * sizeof(int32_t));
  report("copy", best_seconds([&] { std::memcpy(spectrum.data, table.data, size * 4); }, n));
#ifndef VANTRIX_BENCH_FFHT
  report("walsh", best_seconds([&] { vantrix::walsh_transform(table.data, n, spectrum.data); }, n));
#else
  // The two transforms take turns, one run each, so that both see the
  // machine in the same state (its speed drifts by 10-20 % from one minute
  // to the next); each keeps its best run. Before each float run the
  // spectrum's buffer is refilled with the signs, untimed: read as floats,
  // the integer spectrum would be denormals, which the float unit handles
  // far more slowly.
  static_assert(sizeof(float) == sizeof(int32_t), "floats in the spectrum's buffer");
  float* floats = reinterpret_cast<float*>(spectrum.data);
  double best_walsh = 1e300, best_ffht = 1e300;
  for (int r = 0; r < repetitions(n); ++r) {
    best_walsh = std::min(best_walsh, seconds([&] { vantrix::walsh_transform(table.data, n, spectrum.data); }));
    for (std::size_t x = 0; x < size; ++x) floats[x] = table.data[x] != 0 ? -1.0f : 1.0f;
    best_ffht = std::min(best_ffht, seconds([&] { fht_float(floats, n); }));
  }
  report("walsh", best_walsh);
  report("ffht", best_ffht);
#endif
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "walsh") == 0) {
    const int n = std::atoi(argv[2]);
    if (argc > 3 && std::strcmp(argv[3], "portable") == 0) vantrix::use_kernels(true);
    return walsh_bench(n);
  }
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
