// Transforms of bit-packed tables: entry x is bit x % 64 of word x / 64. The
// binary Moebius transform of a 0/1 table and the product of two functions
// through their truth tables. Compiled once per instruction set (see
// vector.h).

namespace vantrix {
namespace VX_NS {

// Packed words: first-pass blocks of 2^15 words (256 KiB, 2^21 entries),
// sub-blocks of 2^11 words (kL1Bytes).
constexpr int kWordBlockLog = 15;
constexpr int kL1WordsLog = 11;
constexpr int kMaxHighWords = 9;
constexpr std::size_t kScratchWords = std::size_t{1} << 15;

// Lane k holds bit k of b, every lane of which holds the same bits: a
// variable shift where the set has one, a compare where it has none.
VX_ATTR inline vu lane_bit(vu b) {
#if VX_AVX2
  const vu index = {0, 1, 2, 3, 4, 5, 6, 7};
  return (b >> index) & 1u;
#else
  vu bit;
  for (int k = 0; k < lanes; ++k) bit[k] = 1u << k;
  return (vu)((b & bit) == 0) + 1u;
#endif
}

// Whether every entry packed through it was 0 or 1.
struct ZeroOneAcc {
  vu bits = {};
  VX_ATTR bool ok() const { return !any_lane(bits & ~1u); }
};

// 64 entries known to be 0 or 1 (checked through acc) into one word.
VX_ATTR inline uint64_t pack64_01(const int32_t* e, ZeroOneAcc& acc) {
  uint64_t w = 0;
#pragma GCC unroll 16
  for (int k = 0; k < 64 / lanes; ++k) {
    const vu v = load<vu>(e + lanes * k);
    acc.bits |= v;
    w |= uint64_t{sign_mask((vi)(v << 31))} << (lanes * k);
  }
  return w;
}

// 64 entries into one word, a bit set for each nonzero entry.
VX_ATTR inline uint64_t pack64_nonzero(const int32_t* e) {
  constexpr uint32_t all_lanes = (1u << lanes) - 1;
  uint64_t w = 0;
#pragma GCC unroll 16
  for (int k = 0; k < 64 / lanes; ++k) {
    const uint32_t zero = sign_mask(load<vi>(e + lanes * k) == 0);
    w |= uint64_t{~zero & all_lanes} << (lanes * k);
  }
  return w;
}

// One word into 64 entries of 0 or 1; streaming needs out aligned to a vector.
VX_ATTR inline void unpack64(uint64_t w, int32_t* out, bool stream) {
#pragma GCC unroll 16
  for (int k = 0; k < 64 / lanes; ++k)
    put(out + lanes * k, lane_bit(vu{} + static_cast<uint32_t>(w >> (lanes * k))), stream);
}

// Unpacks count words; streaming needs out 32-byte aligned, which every
// call here keeps when the result itself is.
VX_ATTR inline void unpack_words(const uint64_t* words, std::size_t count, int32_t* out, bool stream) {
  for (std::size_t i = 0; i < count; ++i) unpack64(words[i], out + 64 * i, stream);
}

// Levels 0..5 inside each of four words, then word levels 0 and 1.
VX_ATTR inline void low_levels4(uint64_t* w) {
  uint64_t a = w[0], b = w[1], c = w[2], d = w[3];
#pragma GCC unroll 6
  for (int k = 0; k < 6; ++k) {
    const unsigned shift = 1u << k;
    a ^= (a & kVariableClear[k]) << shift;
    b ^= (b & kVariableClear[k]) << shift;
    c ^= (c & kVariableClear[k]) << shift;
    d ^= (d & kVariableClear[k]) << shift;
  }
  b ^= a;
  d ^= c;
  c ^= a;
  d ^= b;
  w[0] = a;
  w[1] = b;
  w[2] = c;
  w[3] = d;
}

// Where the first pass takes its words from.
struct ZeroOneSource {
  const int32_t* in;
  ZeroOneAcc acc;
  VX_ATTR void fill4(std::size_t g, uint64_t* dst) {
    for (int i = 0; i < 4; ++i) dst[i] = pack64_01(in + 64 * (g + i), acc);
  }
  VX_ATTR bool ok() const { return acc.ok(); }
};
struct NonzeroSource {
  const int32_t* in;
  VX_ATTR void fill4(std::size_t g, uint64_t* dst) {
    for (int i = 0; i < 4; ++i) dst[i] = pack64_nonzero(in + 64 * (g + i));
  }
  VX_ATTR bool ok() const { return true; }
};
struct AndSource {
  const uint64_t* a;
  const uint64_t* b;
  VX_ATTR void fill4(std::size_t g, uint64_t* dst) {
    for (int i = 0; i < 4; ++i) dst[i] = a[g + i] & b[g + i];
  }
  VX_ATTR bool ok() const { return true; }
};

struct UnpackSink {
  int32_t* out;
  bool stream;
  VX_ATTR void put(std::size_t index, vq v) {
    uint64_t w[sizeof(vq) / 8];
    store(w, v);
    unpack_words(w, sizeof(vq) / 8, out + 64 * index, stream);
  }
  VX_ATTR void put_rows(std::size_t first, std::size_t stride, std::size_t rows, std::size_t cols,
                        const uint64_t* scratch) {
    for (std::size_t r = 0; r < rows; ++r)
      unpack_words(scratch + r * cols, cols, out + 64 * (first + r * stride), stream);
  }
};

// Binary Moebius transform of a table of n >= 8 entries into words (2^(n-6)
// of them), taking its words from source. With out set, the last pass
// unpacks the transformed words there instead of storing them. Returns false,
// as soon as it knows, when the source rejects its input.
template <class Source>
VX_ATTR bool packed_transform(Source& source, int n, uint64_t* words, int32_t* out,
                              StopPoller& poller) {
  const int wn = n - 6;
  const int b = wn < kWordBlockLog ? wn : kWordBlockLog;
  const int l1 = b < kL1WordsLog ? b : kL1WordsLog;
  const std::size_t count = std::size_t{1} << wn, block = std::size_t{1} << b;
  const std::size_t sub = std::size_t{1} << l1;
  const bool stream = out != nullptr && n >= kStreamLog &&
                      (reinterpret_cast<std::uintptr_t>(out) & 31) == 0;
  for (std::size_t blk = 0; blk < count; blk += block) {
    for (std::size_t s = blk; s < blk + block; s += sub) {
      for (std::size_t g = s; g < s + sub; g += 4) {
        source.fill4(g, words + g);
        low_levels4(words + g);
      }
      if (!source.ok()) return false;
      levels<XorOp, vq, uint64_t>(words + s, sub, 2, l1);
    }
    levels<XorOp, vq, uint64_t>(words + blk, block, l1, b);
    if (out != nullptr && b == wn) unpack_words(words + blk, block, out + 64 * blk, stream);
    poller.done(block * 64);
  }
  if (out != nullptr) {
    UnpackSink last{out, stream};
    high_levels<XorOp, vq, uint64_t>(words, wn, b, kMaxHighWords, kScratchWords, last, poller);
  } else {
    WriteBack<vq, uint64_t> last{words, n >= kStreamLog};
    high_levels<XorOp, vq, uint64_t>(words, wn, b, kMaxHighWords, kScratchWords, last, poller);
  }
  store_fence();
  return true;
}

// n >= 8; words holds 2^(n-6). False (result unspecified) when an entry is
// neither 0 nor 1.
VX_ATTR inline bool mobius_bits(const int32_t* input, int n, int32_t* result, uint64_t* words,
                                const StopCheck& stop) {
  StopPoller poller(stop);
  ZeroOneSource source{input, {}};
  return packed_transform(source, n, words, result, poller);
}

// n >= 8; words holds 2^(n-6). The second operand's words live in the
// result's own memory until the last pass overwrites them with the product.
VX_ATTR inline void multiply(const int32_t* f, const int32_t* g, int n, int32_t* result,
                             uint64_t* words, const StopCheck& stop) {
  StopPoller poller(stop);
  uint64_t* other = reinterpret_cast<uint64_t*>(result);
  NonzeroSource first{f};
  packed_transform(first, n, words, nullptr, poller);
  NonzeroSource second{g};
  packed_transform(second, n, other, nullptr, poller);
  // The words in result are read for the last time below; keep the compiler
  // from moving the int32 stores of the unpacking ahead of those reads.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  AndSource both{words, other};
  packed_transform(both, n, words, result, poller);
}

}  // namespace VX_NS
}  // namespace vantrix
