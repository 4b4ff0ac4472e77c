// The autocorrelation of a Boolean function and what is read from it and from
// the Walsh spectrum: indicators, linear structures, the propagation
// criterion, plateaus, symmetry and derivatives. Plain C++ over packed truth
// tables (entry x is bit x % 64 of little-endian word x / 64, read from bytes
// so that no alignment is assumed), no R headers.
//
// Delta(a) = sum over x of (-1)^(f(x) + f(x + a)) is the Walsh-Hadamard
// transform of W^2 divided by 2^n. Every partial sum of that transform is a
// signed sum of squares whose total is 4^n <= 2^60, so it runs exactly in
// int64_t. Its 2^n entries of 8 bytes are the one large buffer: the unpacked
// table and the 32-bit spectrum live in its two halves until the squares
// overwrite them.
#ifndef VANTRIX_KERNELS_AUTOCORRELATION_H
#define VANTRIX_KERNELS_AUTOCORRELATION_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bits.h"
#include "packed.h"
#include "stop.h"
#include "transforms.h"

namespace vantrix {

// Word i of a packed table held as bytes.
inline uint64_t packed_word(const unsigned char* bits, std::size_t i) noexcept {
  uint64_t w;
  std::memcpy(&w, bits + 8 * i, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

inline void store_packed_word(unsigned char* bits, std::size_t i, uint64_t w) noexcept {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  std::memcpy(bits + 8 * i, &w, sizeof w);
}

// The eight 0/1 entries of every byte value, for unpacking a byte a copy.
struct ByteEntries {
  int32_t row[256][8];
};

constexpr ByteEntries make_byte_entries() {
  ByteEntries t{};
  for (int v = 0; v < 256; ++v)
    for (int b = 0; b < 8; ++b) t.row[v][b] = (v >> b) & 1;
  return t;
}

inline constexpr ByteEntries kByteEntries = make_byte_entries();

// Entry x of the table as 0 or 1 in table[x]; 2^n entries.
inline void unpack_packed(const unsigned char* bits, int n, int32_t* table) noexcept {
  const std::size_t size = table_size(n);
  if (n < 3) {
    for (std::size_t x = 0; x < size; ++x) table[x] = (bits[0] >> x) & 1;
    return;
  }
  for (std::size_t i = 0; i < size / 8; ++i) std::memcpy(table + 8 * i, kByteEntries.row[bits[i]], 32);
}

// The Walsh spectrum of a packed table into spectrum, using table (2^n
// entries, distinct from spectrum) for the unpacked entries.
inline void walsh_of_packed(const unsigned char* bits, int n, int32_t* table, int32_t* spectrum,
                            const StopCheck& stop) {
  unpack_packed(bits, n, table);
  walsh_transform(table, n, spectrum, stop);
}

// ---- the 64-bit transform ----

// Levels [from, to) of the transform over p[0 .. 2^to), two levels a sweep.
inline void wht64_levels(int64_t* p, std::size_t size, int from, int to) noexcept {
  int level = from;
  for (; level + 1 < to; level += 2) {
    const std::size_t h = std::size_t{1} << level;
    for (std::size_t g = 0; g < size; g += 4 * h)
      for (std::size_t j = g; j < g + h; ++j) {
        const int64_t a = p[j], b = p[j + h], c = p[j + 2 * h], d = p[j + 3 * h];
        const int64_t s = a + b, t = a - b, u = c + d, v = c - d;
        p[j] = s + u;
        p[j + h] = t + v;
        p[j + 2 * h] = s - u;
        p[j + 3 * h] = t - v;
      }
  }
  if (level < to) {
    const std::size_t h = std::size_t{1} << level;
    for (std::size_t g = 0; g < size; g += 2 * h)
      for (std::size_t j = g; j < g + h; ++j) {
        const int64_t a = p[j], b = p[j + h];
        p[j] = a + b;
        p[j + h] = a - b;
      }
  }
}

// Blocks of this many entries (256 KiB) run all their low levels in cache.
constexpr int kWht64BlockLog = 15;

// The transform of 2^n int64_t entries in place, 0 <= n <= 30. fill(start,
// count, dst) writes entries start .. start + count - 1 into dst before their
// block is transformed; emit(index, value) receives every final entry once,
// in no particular order. The levels above the block run three at a time, so
// that the whole array is swept a third as often. Every partial sum must fit
// an int64_t (true when the entries are squares of a Walsh spectrum).
template <class Fill, class Emit>
void wht64(int64_t* p, int n, Fill&& fill, Emit&& emit, const StopCheck& stop) {
  const std::size_t size = table_size(n);
  const int b = n < kWht64BlockLog ? n : kWht64BlockLog;
  const std::size_t block = std::size_t{1} << b;
  std::size_t since_poll = 0;
  constexpr std::size_t poll_every = std::size_t{1} << 22;
  for (std::size_t start = 0; start < size; start += block) {
    fill(start, block, p + start);
    wht64_levels(p + start, block, 0, b);
    if (b == n)
      for (std::size_t j = 0; j < block; ++j) emit(start + j, p[start + j]);
    since_poll += block;
    if (since_poll >= poll_every) {
      since_poll = 0;
      stop.poll();
    }
  }
  for (int level = b; level < n; level += 3) {
    const int k = n - level < 3 ? n - level : 3;
    const bool last = level + k == n;
    const std::size_t h = std::size_t{1} << level;
    const std::size_t span = h << k;
    for (std::size_t g = 0; g < size; g += span) {
      for (std::size_t o = g; o < g + h; ++o) {
        int64_t r[8];
        for (int t = 0; t < (1 << k); ++t) r[t] = p[o + t * h];
        for (int s = 1; s < (1 << k); s <<= 1)
          for (int t = 0; t < (1 << k); ++t)
            if ((t & s) == 0) {
              const int64_t x = r[t], y = r[t + s];
              r[t] = x + y;
              r[t + s] = x - y;
            }
        if (last)
          for (int t = 0; t < (1 << k); ++t) emit(o + t * h, r[t]);
        else
          for (int t = 0; t < (1 << k); ++t) p[o + t * h] = r[t];
      }
      since_poll += span;
      if (since_poll >= poll_every) {
        since_poll = 0;
        stop.poll();
      }
    }
  }
}

// Delta of a packed table, each entry handed to emit(a, Delta(a)) once.
// Holds 2^n int64_t of scratch. Throws std::bad_alloc or Interrupted.
template <class Emit>
void autocorrelation_of_packed(const unsigned char* bits, int n, Emit&& emit, const StopCheck& stop) {
  const std::size_t size = table_size(n);
  std::unique_ptr<int64_t[]> buffer(new int64_t[size]);
  prefer_huge_pages(buffer.get(), size * sizeof(int64_t));
  // Table in the low half, spectrum in the high half of the same bytes.
  unsigned char* raw = reinterpret_cast<unsigned char*>(buffer.get());
  int32_t* table = reinterpret_cast<int32_t*>(raw);
  int32_t* spectrum = reinterpret_cast<int32_t*>(raw + size * sizeof(int32_t));
  walsh_of_packed(bits, n, table, spectrum, stop);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // Square u lands on bytes [8u, 8u + 8), which never reach W(v) for v > u
  // (bytes from 4 * 2^n + 4v on): going upwards, every W is read before it is
  // overwritten. The reads go through memcpy so the compiler keeps that order.
  const unsigned char* w_bytes = raw + size * sizeof(int32_t);
  const int shift = n;
  auto fill = [w_bytes](std::size_t start, std::size_t count, int64_t* dst) {
    for (std::size_t j = 0; j < count; ++j) {
      int32_t w;
      std::memcpy(&w, w_bytes + 4 * (start + j), sizeof w);
      dst[j] = static_cast<int64_t>(w) * w;
    }
  };
  auto scaled = [&emit, shift](std::size_t a, int64_t v) { emit(a, v / (int64_t{1} << shift)); };
  wht64(buffer.get(), n, fill, scaled, stop);
}

struct AutocorrelationSummary {
  int64_t absolute_indicator;  // max |Delta(a)| over a != 0; 0 when n = 0
  int32_t propagation;         // largest k with Delta(a) = 0 for every a of weight 1..k
};

inline AutocorrelationSummary autocorrelation_summary(const unsigned char* bits, int n,
                                                      const StopCheck& stop) {
  int64_t largest = 0;
  int lightest = n + 1;  // lightest a != 0 with Delta(a) != 0
  autocorrelation_of_packed(
      bits, n,
      [&](std::size_t a, int64_t d) {
        if (a == 0) return;
        const int64_t m = d < 0 ? -d : d;
        largest = m > largest ? m : largest;
        if (d != 0) {
          const int k = __builtin_popcountll(a);
          lightest = k < lightest ? k : lightest;
        }
      },
      stop);
  return AutocorrelationSummary{largest, lightest - 1};
}

// ---- folds of the Walsh spectrum ----

struct SpectrumFolds {
  unsigned __int128 fourth_powers;  // sum of W(u)^4, at most 2^(4n) <= 2^120
  uint32_t max_magnitude;           // max |W(u)|
  uint32_t min_nonzero;             // min |W(u)| over W(u) != 0
};

inline SpectrumFolds fold_spectrum(const int32_t* w, std::size_t size) noexcept {
  unsigned __int128 total = 0;
  uint32_t largest = 0, smallest = UINT32_MAX;
  // Within a chunk of 2^8 entries, each W^4 <= 2^120 / 2^8 could still
  // overflow 64 bits, so every term is widened; the multiply is one
  // instruction and memory, not arithmetic, bounds this loop.
  for (std::size_t u = 0; u < size; ++u) {
    const uint32_t m = w[u] < 0 ? 0u - static_cast<uint32_t>(w[u]) : static_cast<uint32_t>(w[u]);
    const uint64_t sq = static_cast<uint64_t>(m) * m;
    total += static_cast<unsigned __int128>(sq) * sq;
    largest = m > largest ? m : largest;
    const uint32_t candidate = m == 0 ? UINT32_MAX : m;
    smallest = candidate < smallest ? candidate : smallest;
  }
  return SpectrumFolds{total, largest, smallest};
}

inline SpectrumFolds spectrum_folds(const unsigned char* bits, int n, const StopCheck& stop) {
  const std::size_t size = table_size(n);
  std::unique_ptr<int32_t[]> buffer(new int32_t[2 * size]);
  prefer_huge_pages(buffer.get(), 2 * size * sizeof(int32_t));
  walsh_of_packed(bits, n, buffer.get(), buffer.get() + size, stop);
  return fold_spectrum(buffer.get() + size, size);
}

// ---- linear structures ----

// The linear structures of f form a subspace V: a is one exactly when a.u is
// the same for every u with W(u) != 0. With u0 one such u, V is the space
// orthogonal to the span of {u + u0}. The basis is kept reduced: each vector
// has its own highest bit (its pivot), which no other vector has set.
struct LinearStructureSpace {
  int dimension = 0;     // dim V
  uint32_t basis[32];    // V's basis, pivots ascending
  uint32_t values[32];   // the constant derivative along each basis vector
};

// Inserts v into a reduced basis indexed by pivot; true when it was new.
// Each basis vector holds no pivot but its own, so XOR-ing in the vector of
// every pivot set in v clears exactly those bits and no other pivot.
inline bool insert_reduced(uint32_t* by_pivot, uint32_t& pivots, uint32_t v) noexcept {
  for (uint32_t q = pivots & v; q != 0; q &= q - 1) v ^= by_pivot[__builtin_ctz(q)];
  if (v == 0) return false;
  const int top = 31 - __builtin_clz(v);
  for (uint32_t q = pivots; q != 0; q &= q - 1) {
    const int i = __builtin_ctz(q);
    if ((by_pivot[i] >> top) & 1u) by_pivot[i] ^= v;
  }
  by_pivot[top] = v;
  pivots |= uint32_t{1} << top;
  return true;
}

inline LinearStructureSpace linear_structure_space(const unsigned char* bits, int n,
                                                   const StopCheck& stop) {
  const std::size_t size = table_size(n);
  uint32_t span[32] = {0};
  uint32_t pivots = 0;
  int rank = 0;
  uint32_t origin = 0;
  {
    std::unique_ptr<int32_t[]> buffer(new int32_t[2 * size]);
    prefer_huge_pages(buffer.get(), 2 * size * sizeof(int32_t));
    const int32_t* w = buffer.get() + size;
    walsh_of_packed(bits, n, buffer.get(), buffer.get() + size, stop);
    std::size_t u = 0;
    while (w[u] == 0) ++u;  // Parseval: some W(u) is nonzero
    origin = static_cast<uint32_t>(u);
    // Once the span is everything, no later u can change the answer.
    for (++u; u < size && rank < n; ++u) {
      if (w[u] == 0) continue;
      if (insert_reduced(span, pivots, static_cast<uint32_t>(u) ^ origin)) ++rank;
      if ((u & ((std::size_t{1} << 22) - 1)) == 0) stop.poll();
    }
  }
  // V: one vector for each coordinate j that is no pivot of the span, with
  // bit j and, at each pivot p_i, the bit j of the span vector d_i, so that
  // it is orthogonal to every d_i.
  LinearStructureSpace space;
  uint32_t v_by_pivot[32] = {0};
  uint32_t v_pivots = 0;
  for (int j = 0; j < n; ++j) {
    if ((pivots >> j) & 1u) continue;
    uint32_t v = uint32_t{1} << j;
    for (uint32_t q = pivots; q != 0; q &= q - 1) {
      const int i = __builtin_ctz(q);
      if ((span[i] >> j) & 1u) v |= uint32_t{1} << i;
    }
    insert_reduced(v_by_pivot, v_pivots, v);
  }
  for (uint32_t q = v_pivots; q != 0; q &= q - 1) {
    const uint32_t v = v_by_pivot[__builtin_ctz(q)];
    space.basis[space.dimension] = v;
    space.values[space.dimension] = static_cast<uint32_t>(__builtin_popcount(v & origin) & 1);
    ++space.dimension;
  }
  return space;
}

// ---- derivative and symmetry ----

// out = the table of x -> f(x) + f(x + a), a < 2^n: word i of f(x + a) is
// word i + (a >> 6) with its bits moved by x -> x + (a & 63), which swaps
// the halves of every aligned run of 2^k bits for each bit k of a & 63.
inline void derivative_packed(const unsigned char* bits, int n, uint64_t a, unsigned char* out,
                              const StopCheck& stop) {
  static constexpr uint64_t low_half[6] = {
      0x5555555555555555ull, 0x3333333333333333ull, 0x0F0F0F0F0F0F0F0Full,
      0x00FF00FF00FF00FFull, 0x0000FFFF0000FFFFull, 0x00000000FFFFFFFFull};
  const std::size_t count = packed_words(n);
  const std::size_t high = static_cast<std::size_t>(a >> 6);
  const unsigned low = static_cast<unsigned>(a & 63u);
  for (std::size_t i = 0; i < count; ++i) {
    uint64_t g = packed_word(bits, i ^ high);
    for (int k = 0; k < 6; ++k)
      if ((low >> k) & 1u) {
        const unsigned s = 1u << k;
        g = ((g & low_half[k]) << s) | ((g >> s) & low_half[k]);
      }
    store_packed_word(out, i, packed_word(bits, i) ^ g);
    if ((i & ((std::size_t{1} << 20) - 1)) == ((std::size_t{1} << 20) - 1)) stop.poll();
  }
}

// Whether f(x) depends on the weight of x alone: each word must equal the
// word that the values at weights (weight of its index) + 0 .. 6 predict.
inline bool is_symmetric_packed(const unsigned char* bits, int n, const StopCheck& stop) {
  const std::size_t size = table_size(n);
  const std::size_t count = packed_words(n);
  const int low_bits = n < 6 ? n : 6;
  uint64_t by_low_weight[7] = {0};
  for (unsigned j = 0; j < (1u << low_bits); ++j)
    by_low_weight[__builtin_popcount(j)] |= uint64_t{1} << j;
  // The value at weight k, read at the input 2^k - 1.
  int value[31];
  for (int k = 0; k <= n; ++k) {
    const std::size_t x = (std::size_t{1} << k) - 1;
    value[k] = static_cast<int>((packed_word(bits, x >> 6) >> (x & 63)) & 1u);
  }
  (void)size;
  uint64_t expected[32];
  for (int h = 0; h + low_bits <= n; ++h) {
    uint64_t e = 0;
    for (int k = 0; k <= low_bits; ++k)
      if (value[h + k]) e |= by_low_weight[k];
    expected[h] = e;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (packed_word(bits, i) != expected[__builtin_popcountll(i)]) return false;
    if ((i & ((std::size_t{1} << 20) - 1)) == ((std::size_t{1} << 20) - 1)) stop.poll();
  }
  return true;
}

}  // namespace vantrix

#endif
