// The autocorrelation as the Walsh-Hadamard transform of the squared Walsh
// spectrum divided by 2^n, with the second transform taken modulo the prime
// p = 2^31 - 1 in the 32-bit lanes of the result itself. p is odd, so the
// division by 2^n is a multiplication by 2^(31 - n), a rotation of 31 bits.
// Every Delta is even with |Delta| <= 2^30 < p, so of the two candidates y
// and y - p for a residue y the even one is Delta: the result is exact, and
// needs no 64-bit partial sums (which took twice the memory, all of it
// fresh pages to be zeroed). Compiled once per instruction set (see
// vector.h), with the butterflies and passes of the 32-bit transforms.

namespace vantrix {
namespace VX_NS {

constexpr uint32_t kModulus = 0x7fffffffu;

// s in [0, 2p] to [0, p]; p stands for 0 as well, and sums of two residues
// of [0, p] stay within 32 bits.
template <class V>
VX_ATTR inline V reduced(V s) {
  const V t = s - kModulus;
  return t < s ? t : s;
}

// The Walsh butterfly modulo p.
struct ModularOp {
  template <class V>
  VX_ATTR static inline V lo(V a, V c) { return reduced(a + c); }
  template <class V>
  VX_ATTR static inline V hi(V a, V c) { return reduced(a + (kModulus - c)); }
  template <class V>
  VX_ATTR static inline void bf(V& a, V& c) {
    const V s = lo(a, c);
    c = hi(a, c);
    a = s;
  }
};

// W^2 mod p of one vector of coefficients, |W| <= 2^30: the squares, below
// 2^60, fold their bits above 31 onto the low ones (2^31 = 1 mod p).
VX_ATTR inline vu squares_mod(vi w) {
  const vu m = (vu)(w < 0 ? -w : w);
  vq even, odd;
  squares_of_pairs(m, even, odd);
  even = (even & kModulus) + (even >> 31);
  odd = (odd & kModulus) + (odd >> 31);
  return reduced((vu)even | (vu)(odd << 32));
}

inline uint32_t square_mod(int32_t w) {
  const uint64_t m = static_cast<uint64_t>(w < 0 ? -static_cast<int64_t>(w) : w);
  const uint64_t s = m * m;
  const uint32_t r = static_cast<uint32_t>((s & kModulus) + (s >> 31));
  return r >= kModulus ? r - kModulus : r;
}

// Delta from the residue y in [0, p] of 2^n Delta; shift = 31 - n.
VX_ATTR inline vi delta_of(vu y, int shift) {
  const vu r = ((y << shift) & kModulus) | (y >> (31 - shift));
  return (vi)(r - ((0u - (r & 1u)) & kModulus));
}

inline int32_t delta_of(uint32_t y, int shift) {
  const uint32_t r = ((y << shift) & kModulus) | (y >> (31 - shift));
  return static_cast<int32_t>((r & 1u) != 0 ? r - kModulus : r);
}

// Stores the squares of a spectrum's runs, mod p, at their place in table,
// after handing each run as it is to spectrum, when there is one.
struct SquaresStore {
  uint32_t* table;
  const CoefficientSink* spectrum;
  VX_ATTR static void take(void* self, std::size_t first, const int32_t* values, std::size_t count) noexcept {
    const SquaresStore& s = *static_cast<const SquaresStore*>(self);
    if (s.spectrum != nullptr) (*s.spectrum)(first, values, count);
    uint32_t* to = s.table + first;
    if (count % lanes != 0) {
      for (std::size_t j = 0; j < count; ++j) to[j] = square_mod(values[j]);
      return;
    }
    for (std::size_t j = 0; j < count; j += lanes) store(to + j, squares_mod(load<vi>(values + j)));
  }
};

// Turns the residues of the last pass's runs into Delta: stored at their
// place in out when it is given (the runs may be out itself), else handed to
// fold, in pieces of at most 256.
struct DeltaOut {
  int32_t* out;
  const CoefficientSink* fold;
  int shift;

  VX_ATTR static void convert(const int32_t* values, std::size_t count, int shift, int32_t* to) {
    if (count % lanes != 0) {
      for (std::size_t j = 0; j < count; ++j) to[j] = delta_of(static_cast<uint32_t>(values[j]), shift);
      return;
    }
    for (std::size_t j = 0; j < count; j += lanes) store(to + j, delta_of(load<vu>(values + j), shift));
  }
  VX_ATTR static void take(void* self, std::size_t first, const int32_t* values, std::size_t count) noexcept {
    const DeltaOut& d = *static_cast<const DeltaOut*>(self);
    if (d.out != nullptr) {
      convert(values, count, d.shift, d.out + first);
      return;
    }
    alignas(32) int32_t piece[256];
    for (std::size_t j = 0; j < count; j += 256) {
      const std::size_t k = count - j < 256 ? count - j : 256;
      convert(values + j, k, d.shift, piece);
      (*d.fold)(first + j, piece, k);
    }
  }
};

// The autocorrelation of the function in packed words (6 <= n <= 30):
// Delta(a) stored as out[a] when out is given (2^n entries), else handed to
// fold once (sink.h), work then holding 2^n entries of scratch. The Walsh
// spectrum on its way goes to spectrum as well, when that is given. Throws
// std::bad_alloc or Interrupted.
VX_ATTR inline void autocorrelation(const uint64_t* words, int n, int32_t* work, int32_t* out,
                                    const CoefficientSink* fold, const CoefficientSink* spectrum,
                                    const StopCheck& stop) {
  int32_t* table = out != nullptr ? out : work;
  SquaresStore squares{reinterpret_cast<uint32_t*>(table), spectrum};
  walsh_fold_words(words, n, table, CoefficientSink{&SquaresStore::take, &squares}, stop);
  DeltaOut last{out, fold, 31 - n};
  const CoefficientSink to{&DeltaOut::take, &last};
  int_transform<ModularOp>(TableSource<ModularOp, CopyPrep>{table}, n, table, &to, stop);
}

}  // namespace VX_NS
}  // namespace vantrix
