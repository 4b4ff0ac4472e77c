// Whole functions in packed words: packing 0/1 tables, hex text in and out,
// the word-wise operators, evaluation. Entry x of a truth table is bit
// x % 64 of word x / 64; bits past 2^n are zero in every function made here.
#ifndef VANTRIX_KERNELS_PACKED_FUNCTIONS_H
#define VANTRIX_KERNELS_PACKED_FUNCTIONS_H

#include <cstddef>
#include <cstdint>

#include "bits.h"
#include "packed.h"

namespace vantrix {

// Mask of the bits a function of n variables uses in its last word.
inline uint64_t used_bits(int n) noexcept {
  return n >= 6 ? ~uint64_t{0} : (uint64_t{1} << (std::size_t{1} << n)) - 1;
}

// Packs a table of 2^n entries that must be 0 or 1. Returns the index of
// the first other entry, or -1 when there is none (words then hold the
// table).
inline std::ptrdiff_t pack_zero_one(const int32_t* table, int n, uint64_t* words) noexcept {
  const std::size_t size = table_size(n);
  const std::size_t count = packed_words(n);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t begin = 64 * i, end = begin + 64 < size ? begin + 64 : size;
    uint64_t w = 0;
    uint32_t high = 0;
    for (std::size_t x = begin; x < end; ++x) {
      const uint32_t v = static_cast<uint32_t>(table[x]);
      high |= v & ~1u;
      w |= uint64_t{v & 1u} << (x - begin);
    }
    if (high != 0) {
      for (std::size_t x = begin; x < end; ++x)
        if (table[x] != 0 && table[x] != 1) return static_cast<std::ptrdiff_t>(x);
    }
    words[i] = w;
  }
  return -1;
}

inline int hex_digit_value(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits of a hex truth table, most significant first: digit k from the
// right holds entries 4k .. 4k + 3. `digits` holds max(1, 2^n / 4) digits,
// already checked to be hex; a single digit of n < 2 must fit 2^n bits.
inline void hex_to_words(const char* digits, int n, uint64_t* words) noexcept {
  const std::size_t count = packed_words(n);
  if (n < 2) {
    words[0] = static_cast<uint64_t>(hex_digit_value(static_cast<unsigned char>(digits[0])));
    return;
  }
  const std::size_t ndigits = table_size(n) / 4;
  for (std::size_t i = 0; i < count; ++i) {
    uint64_t w = 0;
    const std::size_t first = 16 * i;  // digit index from the right
    const std::size_t here = ndigits - first < 16 ? ndigits - first : 16;
    for (std::size_t k = 0; k < here; ++k) {
      const unsigned char c = static_cast<unsigned char>(digits[ndigits - 1 - (first + k)]);
      w |= static_cast<uint64_t>(hex_digit_value(c)) << (4 * k);
    }
    words[i] = w;
  }
}

// max(1, 2^n / 4) lower-case digits, most significant first; no terminator.
inline void words_to_hex(const uint64_t* words, int n, char* out) noexcept {
  static const char symbols[] = "0123456789abcdef";
  if (n < 2) {
    out[0] = symbols[words[0] & 15u];
    return;
  }
  const std::size_t ndigits = table_size(n) / 4;
  for (std::size_t k = 0; k < ndigits; ++k) {
    const uint64_t w = words[k / 16];
    out[ndigits - 1 - k] = symbols[(w >> (4 * (k % 16))) & 15u];
  }
}

enum class WordOp { exclusive_or, conjunction, disjunction };

inline void combine_words(WordOp op, const uint64_t* a, const uint64_t* b, std::size_t count,
                          uint64_t* out) noexcept {
  switch (op) {
    case WordOp::exclusive_or:
      for (std::size_t i = 0; i < count; ++i) out[i] = a[i] ^ b[i];
      return;
    case WordOp::conjunction:
      for (std::size_t i = 0; i < count; ++i) out[i] = a[i] & b[i];
      return;
    case WordOp::disjunction:
      for (std::size_t i = 0; i < count; ++i) out[i] = a[i] | b[i];
      return;
  }
}

// The complement, with the unused bits of a short table kept zero.
inline void complement_words(const uint64_t* a, int n, uint64_t* out) noexcept {
  const std::size_t count = packed_words(n);
  for (std::size_t i = 0; i < count; ++i) out[i] = ~a[i];
  out[count - 1] &= used_bits(n);
}

}  // namespace vantrix

#endif
