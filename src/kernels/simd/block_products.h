// The block arithmetic of block Lanczos over GF(2) (immunity_iterative.h):
// blocks of 64 vectors, word i of a block holding coordinate i of each
// (bit b for vector b), multiplied by one another (v^T w, a 64 x 64 matrix)
// and by 64 x 64 matrices (v m). Both go a byte of a word at a time
// through tables of 256 entries; four products that share their left
// factor share its tables, their entries 256 bits wide. Compiled once per
// instruction set (see vector.h): one 256-bit operation an entry in the
// AVX2 set, two 128-bit ones in the portable set, from the same lines.

namespace vantrix {
namespace VX_NS {

typedef uint64_t words4 __attribute__((vector_size(32)));


// out[64 c + a] (c < 4) = row a of v^T w[c] over len words; a null w[c]
// gives zero. 64 x 64 matrices are 64 words, row a word a, bit b of it
// entry (a, b). scratch holds kBlockProductScratch words, 32-byte aligned.
VX_ATTR inline void gram4(const uint64_t* v, const uint64_t* const* w, std::size_t len, uint64_t* out,
                          uint64_t* scratch) {
  words4 rows[64];
  for (int a = 0; a < 64; ++a) rows[a] = words4{0, 0, 0, 0};
  if (w[1] == nullptr && w[2] == nullptr && w[3] == nullptr) {
    // One product: entries of one word, tables a quarter the size.
    uint64_t* acc = scratch;
    std::memset(acc, 0, 8 * 256 * sizeof(uint64_t));
    const uint64_t* w0 = w[0];
    for (std::size_t i = 0; i < len; ++i) {
      const uint64_t s = v[i], x = w0[i];
#pragma GCC unroll 8
      for (int g = 0; g < 8; ++g) acc[256 * g + ((s >> (8 * g)) & 255u)] ^= x;
    }
    for (int g = 0; g < 8; ++g)
      for (unsigned idx = 1; idx < 256; ++idx) {
        const uint64_t x = acc[256 * g + idx];
        for (unsigned b = idx; b != 0; b &= b - 1) rows[8 * g + __builtin_ctz(b)][0] ^= x;
      }
  } else {
    words4* acc = reinterpret_cast<words4*>(scratch);
    std::memset(acc, 0, 8 * 256 * sizeof(words4));
    static const uint64_t zero[1] = {0};
    const uint64_t* w0 = w[0] ? w[0] : zero;
    const uint64_t* w1 = w[1] ? w[1] : zero;
    const uint64_t* w2 = w[2] ? w[2] : zero;
    const uint64_t* w3 = w[3] ? w[3] : zero;
    const std::size_t s0 = w[0] ? 1 : 0, s1 = w[1] ? 1 : 0, s2 = w[2] ? 1 : 0, s3 = w[3] ? 1 : 0;
    for (std::size_t i = 0; i < len; ++i) {
      const uint64_t s = v[i];
      const words4 x = {w0[i * s0], w1[i * s1], w2[i * s2], w3[i * s3]};
#pragma GCC unroll 8
      for (int g = 0; g < 8; ++g) acc[256 * g + ((s >> (8 * g)) & 255u)] ^= x;
    }
    // Entry idx of table g is the sum of the rows x of the coordinates whose
    // byte g is idx: it goes into each row 8 g + b for the bits b of idx.
    for (int g = 0; g < 8; ++g)
      for (unsigned idx = 1; idx < 256; ++idx) {
        const words4 x = acc[256 * g + idx];
        for (unsigned b = idx; b != 0; b &= b - 1) rows[8 * g + __builtin_ctz(b)] ^= x;
      }
  }
  for (int c = 0; c < 4; ++c)
    for (int a = 0; a < 64; ++a) out[64 * c + a] = rows[a][c];
}

// Tables of the sums of the rows of m (64 words) for each byte of a
// selector: table[256 g + idx], word `lane` of entries `stride` words apart.
VX_ATTR inline void row_sum_tables(const uint64_t* m, uint64_t* table, std::size_t stride, int lane) {
  for (int g = 0; g < 8; ++g) {
    uint64_t* t = table + 256 * stride * g + lane;
    t[0] = 0;
    for (unsigned idx = 1; idx < 256; ++idx)
      t[idx * stride] = t[(idx & (idx - 1)) * stride] ^ m[8 * g + __builtin_ctz(idx)];
  }
}

// The sweep of lanczos_update(), with or without the V_pp F term.
template <bool kWithF>
VX_ATTR inline void lanczos_sweep(std::size_t len, const uint64_t* av, uint64_t s, const uint64_t* v,
                                  const uint64_t* vp, std::size_t vp_step, const uint64_t* vpp, const words4* tv,
                                  const uint64_t* tp, const uint64_t* tpp, uint64_t* next, uint64_t* x0, uint64_t* x1,
                                  uint64_t* x2) {
  for (std::size_t i = 0; i < len; ++i) {
    const uint64_t a = v[i], b = vp[i * vp_step];
    words4 acc = tv[a & 255u];
    uint64_t o = tp[b & 255u];
#pragma GCC unroll 8
    for (int g = 1; g < 8; ++g) acc ^= tv[256 * g + ((a >> (8 * g)) & 255u)];
#pragma GCC unroll 8
    for (int g = 1; g < 8; ++g) o ^= tp[256 * g + ((b >> (8 * g)) & 255u)];
    if (kWithF) {
      const uint64_t c = vpp[i];
#pragma GCC unroll 8
      for (int g = 0; g < 8; ++g) o ^= tpp[256 * g + ((c >> (8 * g)) & 255u)];
    }
    next[i] = (av[i] & s) ^ acc[0] ^ o;
    if (x0) x0[i] ^= acc[1];
    if (x1) x1[i] ^= acc[2];
    if (x2) x2[i] ^= acc[3];
  }
}

// The Lanczos step's products, one sweep over len words:
//   next[i] = (av[i] & s) ^ v[i] d ^ vp[i] e ^ vpp[i] f,
//   x[c][i] ^= v[i] m[c] for c < 3 (skipped where x[c] is null),
// the matrices 64 words each (m: 3 x 64); vp, vpp may be null (zero).
VX_ATTR inline void lanczos_update(std::size_t len, const uint64_t* av, uint64_t s, const uint64_t* v,
                                   const uint64_t* d, const uint64_t* vp, const uint64_t* e, const uint64_t* vpp,
                                   const uint64_t* f, const uint64_t* m, uint64_t* next, uint64_t* const* x,
                                   uint64_t* scratch) {
  words4* tv = reinterpret_cast<words4*>(scratch);
  uint64_t* tp = scratch + 8 * 256 * 4;
  uint64_t* tpp = tp + 8 * 256;
  uint64_t* flat = scratch;
  row_sum_tables(d, flat, 4, 0);
  for (int c = 0; c < 3; ++c) row_sum_tables(m + 64 * c, flat, 4, c + 1);
  row_sum_tables(e, tp, 1, 0);
  row_sum_tables(f, tpp, 1, 0);
  uint64_t* x0 = x[0];
  uint64_t* x1 = x[1];
  uint64_t* x2 = x[2];
  // V_pp F is often 0 (F = 0 whenever the step before kept every column).
  bool f_zero = vpp == nullptr;
  if (!f_zero) {
    uint64_t any = 0;
    for (int a = 0; a < 64; ++a) any |= f[a];
    f_zero = any == 0;
  }
  static const uint64_t zero[1] = {0};
  if (f_zero)
    lanczos_sweep<false>(len, av, s, v, vp ? vp : zero, vp ? 1 : 0, vpp, tv, tp, tpp, next, x0, x1, x2);
  else
    lanczos_sweep<true>(len, av, s, v, vp ? vp : zero, vp ? 1 : 0, vpp, tv, tp, tpp, next, x0, x1, x2);
}

}  // namespace VX_NS
}  // namespace vantrix
