/* Baseline for bench/immunity.R: the algebraic immunity of a truth table by
 * one dense M4RI PLE decomposition per side of the matrix whose rows are the
 * side's points and whose columns are the monomials of weight <= ceil(n/2)
 * in degree order; the first column outside the column rank profile names
 * the side's lowest annihilator degree.
 *
 *   m4ri_immunity FILE N    FILE holds 2^N native int32 entries
 * prints "<immunity> <seconds in PLE> <seconds in all>". */
#include <m4ri/m4ri.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int n = atoi(argv[2]);
  const uint64_t size = (uint64_t)1 << n;
  int32_t* table = malloc(size * sizeof *table);
  FILE* f = fopen(argv[1], "rb");
  if (!f || !table || fread(table, sizeof *table, size, f) != size) return 2;
  fclose(f);
  const double start = now();
  const int d = (n >> 1) + (n & 1);

  /* Column of each mask of weight <= d, in degree order; -1 above d. */
  int64_t* column = malloc(size * sizeof *column);
  int* weight_of = malloc(sizeof(int) * (size_t)1);
  (void)weight_of;
  int64_t cols = 0;
  for (int w = 0; w <= d; ++w)
    for (uint64_t u = 0; u < size; ++u)
      if (__builtin_popcountll(u) == w) column[u] = cols++;
  for (uint64_t u = 0; u < size; ++u)
    if (__builtin_popcountll(u) > d) column[u] = -1;
  int* weight_at = malloc(cols * sizeof *weight_at);
  for (uint64_t u = 0; u < size; ++u)
    if (column[u] >= 0) weight_at[column[u]] = __builtin_popcountll(u);

  double ple_seconds = 0;
  int answer = d;
  int zero_count = 0, one_count = 0;
  for (uint64_t x = 0; x < size; ++x) {
    zero_count += table[x] != 0;
    one_count += table[x] != 1;
  }
  if (zero_count == 0 || (uint64_t)zero_count == size) answer = 0;
  for (int v = 0; v <= 1 && answer > 0; ++v) {
    const uint64_t k = v == 0 ? zero_count : one_count;
    if (k == size) continue;
    mzd_t* A = mzd_init((rci_t)k, (rci_t)cols);
    rci_t r = 0;
    for (uint64_t x = 0; x < size; ++x) {
      if (table[x] == v) continue;
      /* every monomial below x of weight <= d is 1 at x */
      for (uint64_t u = x;; u = (u - 1) & x) {
        if (column[u] >= 0) mzd_write_bit(A, r, (rci_t)column[u], 1);
        if (u == 0) break;
      }
      ++r;
    }
    mzp_t* P = mzp_init(A->nrows);
    mzp_t* Q = mzp_init(A->ncols);
    const double t0 = now();
    const rci_t rank = mzd_ple(A, P, Q, 0);
    ple_seconds += now() - t0;
    rci_t first = rank;
    for (rci_t j = 0; j < rank; ++j)
      if (Q->values[j] != j) {
        first = j;
        break;
      }
    if (first < cols && weight_at[first] < answer) answer = weight_at[first];
    mzp_free(P);
    mzp_free(Q);
    mzd_free(A);
  }
  printf("%d %.6f %.6f\n", answer, ple_seconds, now() - start);
  return 0;
}
