// Small bit helpers shared by the kernels. No R headers: these build alone.
#ifndef VANTRIX_KERNELS_BITS_H
#define VANTRIX_KERNELS_BITS_H

#include <cstddef>
#include <cstdint>

namespace vantrix {

// Number of entries of a table on n variables; n is in 0 .. 30.
inline std::size_t table_size(int n) noexcept { return std::size_t{1} << n; }

// Hamming weight of a monomial mask; masks that are not positive weigh 0.
inline int weight(int32_t x) noexcept {
  return x <= 0 ? 0 : __builtin_popcount(static_cast<uint32_t>(x));
}

// Set bits of a word, without the library call the compiler makes for
// __builtin_popcountll when the baseline target lacks the instruction: the
// batch kernels count bits of every small table.
constexpr int bit_count(uint64_t x) noexcept {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// The word with its bits in the opposite order: read as a table, the
// translate x -> x XOR 63.
constexpr uint64_t reverse_word(uint64_t x) noexcept {
  x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
  x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
  x = ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
  x = ((x >> 8) & 0x00FF00FF00FF00FFull) | ((x & 0x00FF00FF00FF00FFull) << 8);
  x = ((x >> 16) & 0x0000FFFF0000FFFFull) | ((x & 0x0000FFFF0000FFFFull) << 16);
  return (x >> 32) | (x << 32);
}

// The truth tables of x1 .. x6 on the 64 inputs of one word: bit x of
// kVariable[i] is the value of x(i+1) at input x. kVariableClear[i] is its
// complement, the inputs where x(i+1) is 0: the low halves of the
// butterflies of a transform inside a word.
inline constexpr uint64_t kVariable[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull, 0xF0F0F0F0F0F0F0F0ull,
                                          0xFF00FF00FF00FF00ull, 0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};
inline constexpr uint64_t kVariableClear[6] = {~kVariable[0], ~kVariable[1], ~kVariable[2],
                                               ~kVariable[3], ~kVariable[4], ~kVariable[5]};

}  // namespace vantrix

#endif
