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

// Digit values by character code, -1 for what is not a hex digit.
struct HexDigits {
  int8_t value[256];
};

constexpr HexDigits make_hex_digits() {
  HexDigits t{};
  for (int c = 0; c < 256; ++c) t.value[c] = -1;
  for (int c = '0'; c <= '9'; ++c) t.value[c] = static_cast<int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) t.value[c] = static_cast<int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) t.value[c] = static_cast<int8_t>(c - 'A' + 10);
  return t;
}

inline constexpr HexDigits kHexDigits = make_hex_digits();

inline int hex_digit_value(unsigned char c) noexcept { return kHexDigits.value[c]; }

// Index of the first character of text[0 .. length) that is not a hex
// digit, or length when every one is.
inline std::size_t first_non_hex(const char* text, std::size_t length) noexcept {
  for (std::size_t i = 0; i < length; ++i) {
    // Eight at a time: the sign bit of a value is set only for a non-digit.
    if (i + 8 <= length) {
      int8_t any = 0;
      for (int k = 0; k < 8; ++k) any |= kHexDigits.value[static_cast<unsigned char>(text[i + k])];
      if (any >= 0) {
        i += 7;
        continue;
      }
    }
    if (kHexDigits.value[static_cast<unsigned char>(text[i])] < 0) return i;
  }
  return length;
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
  if (ndigits < 16) {
    uint64_t w = 0;
    for (std::size_t k = 0; k < ndigits; ++k)
      w = (w << 4) | static_cast<uint64_t>(hex_digit_value(static_cast<unsigned char>(digits[k])));
    words[0] = w;
    return;
  }
  // Word i is digits [ndigits - 16 (i + 1), ndigits - 16 i), most
  // significant first.
  for (std::size_t i = 0; i < count; ++i) {
    const char* d = digits + (ndigits - 16 * (i + 1));
    uint64_t w = 0;
    for (int k = 0; k < 16; ++k) w = (w << 4) | static_cast<uint64_t>(kHexDigits.value[static_cast<unsigned char>(d[k])]);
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
  if (ndigits < 16) {
    for (std::size_t k = 0; k < ndigits; ++k) out[ndigits - 1 - k] = symbols[(words[0] >> (4 * k)) & 15u];
    return;
  }
  for (std::size_t i = 0; i < ndigits / 16; ++i) {
    char* d = out + (ndigits - 16 * (i + 1));
    const uint64_t w = words[i];
    for (int k = 0; k < 16; ++k) d[k] = symbols[(w >> (4 * (15 - k))) & 15u];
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
