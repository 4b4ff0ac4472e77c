// Whole functions in packed words: packing 0/1 tables, hex text in and out,
// the word-wise operators. Entry x of a truth table is bit
// x % 64 of word x / 64; bits past 2^n are zero in every function made here.
#ifndef VANTRIX_KERNELS_PACKED_FUNCTIONS_H
#define VANTRIX_KERNELS_PACKED_FUNCTIONS_H

#include <cstddef>
#include <cstdint>

#include "bits.h"
#include "packed.h"
#include "stop.h"

namespace vantrix {

// Units of work on a poller (about a nanosecond each, see stop.h) that a
// function costs beyond its entries: the R objects made or read for it, a
// few hundred nanoseconds.
constexpr std::size_t kElementUnits = 256;

// Mask of the bits a function of n variables uses in its last word.
inline uint64_t used_bits(int n) noexcept {
  return n >= 6 ? ~uint64_t{0} : (uint64_t{1} << (std::size_t{1} << n)) - 1;
}

// Packs a table of 2^n entries that must be 0 or 1: ints (an R integer or
// logical vector) or doubles. Returns the index of the first other entry
// (NA and NaN included), or -1 when there is none (words then hold the
// table). The poller counts an entry a unit.
inline bool is_zero_one(int32_t v) noexcept { return (static_cast<uint32_t>(v) & ~1u) == 0; }
inline bool is_zero_one(double v) noexcept { return v == 0.0 || v == 1.0; }

template <typename Entry>
std::ptrdiff_t pack_zero_one(const Entry* table, int n, uint64_t* words, StopPoller& poller) {
  const std::size_t size = table_size(n);
  const std::size_t count = packed_words(n);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t begin = 64 * i, end = begin + 64 < size ? begin + 64 : size;
    uint64_t w = 0;
    bool other = false;
    for (std::size_t x = begin; x < end; ++x) {
      other |= !is_zero_one(table[x]);
      w |= uint64_t{table[x] == 1} << (x - begin);
    }
    if (other) {
      for (std::size_t x = begin; x < end; ++x)
        if (!is_zero_one(table[x])) return static_cast<std::ptrdiff_t>(x);
    }
    words[i] = w;
    if ((i + 1) % kWordsBetweenCounts == 0) poller.done(64 * kWordsBetweenCounts);
  }
  return -1;
}

// Index of the first of the `size` entries that is not 0 or 1, or -1 when
// every one is.
template <typename Entry>
std::ptrdiff_t first_not_zero_one(const Entry* table, std::size_t size, StopPoller& poller) {
  for (std::size_t begin = 0; begin < size; begin += 64 * kWordsBetweenCounts) {
    const std::size_t end = size - begin < 64 * kWordsBetweenCounts ? size : begin + 64 * kWordsBetweenCounts;
    bool other = false;
    for (std::size_t x = begin; x < end; ++x) other |= !is_zero_one(table[x]);
    if (other) {
      for (std::size_t x = begin; x < end; ++x)
        if (!is_zero_one(table[x])) return static_cast<std::ptrdiff_t>(x);
    }
    poller.done(end - begin);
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
// digit, or length when every one is. The poller counts a character a unit.
inline std::size_t first_non_hex(const char* text, std::size_t length, StopPoller& poller) {
  constexpr std::size_t kRun = 64 * kWordsBetweenCounts;
  for (std::size_t begin = 0; begin < length; begin += kRun) {
    const std::size_t end = length - begin < kRun ? length : begin + kRun;
    for (std::size_t i = begin; i < end; ++i) {
      // Eight at a time: the sign bit of a value is set only for a non-digit.
      if (i + 8 <= end) {
        int8_t any = 0;
        for (int k = 0; k < 8; ++k) any |= kHexDigits.value[static_cast<unsigned char>(text[i + k])];
        if (any >= 0) {
          i += 7;
          continue;
        }
      }
      if (kHexDigits.value[static_cast<unsigned char>(text[i])] < 0) return i;
    }
    poller.done(end - begin);
  }
  return length;
}

// The number of digits of the hex form of a function of n variables.
inline std::size_t hex_digits(int n) noexcept { return n < 2 ? 1 : table_size(n) / 4; }

// The digits of a hex truth table, most significant first: digit k from the
// right holds entries 4k .. 4k + 3. `digits` holds hex_digits(n) characters.
// Returns false, with words unspecified, when one of them is not a hex
// digit or, for n < 2, the one digit does not fit 2^n bits. The poller
// counts an entry a unit.
inline bool hex_to_words(const char* digits, int n, uint64_t* words, StopPoller& poller) {
  const std::size_t count = packed_words(n);
  const std::size_t ndigits = hex_digits(n);
  if (ndigits < 16) {
    // A non-digit's value is -1, which sets every bit from the top down.
    int64_t w = 0;
    for (std::size_t k = 0; k < ndigits; ++k)
      w = static_cast<int64_t>(static_cast<uint64_t>(w) << 4) | hex_digit_value(static_cast<unsigned char>(digits[k]));
    words[0] = static_cast<uint64_t>(w);
    return w >= 0 && (static_cast<uint64_t>(w) & ~used_bits(n)) == 0;
  }
  // Word i is digits [ndigits - 16 (i + 1), ndigits - 16 i), most
  // significant first.
  int8_t any = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char* d = digits + (ndigits - 16 * (i + 1));
    uint64_t w = 0;
    for (int k = 0; k < 16; ++k) {
      const int8_t v = kHexDigits.value[static_cast<unsigned char>(d[k])];
      any |= v;
      w = (w << 4) | static_cast<uint64_t>(static_cast<uint8_t>(v));
    }
    words[i] = w;
    if ((i + 1) % kWordsBetweenCounts == 0) {
      if (any < 0) return false;
      poller.done(64 * kWordsBetweenCounts);
    }
  }
  return any >= 0;
}

// The leading min(limit, hex_digits(n)) lower-case digits of the hex form,
// most significant first; no terminator. The poller counts an entry a unit.
inline void words_to_hex(const uint64_t* words, int n, std::size_t limit, char* out, StopPoller& poller) {
  static const char symbols[] = "0123456789abcdef";
  const std::size_t ndigits = hex_digits(n);
  const std::size_t shown = limit < ndigits ? limit : ndigits;
  if (ndigits < 16) {
    for (std::size_t p = 0; p < shown; ++p) out[p] = symbols[(words[0] >> (4 * (ndigits - 1 - p))) & 15u];
    return;
  }
  // String positions 16 j .. 16 j + 15 are word count - 1 - j, its high
  // digit first.
  const std::size_t count = packed_words(n);
  for (std::size_t j = 0; 16 * j < shown; ++j) {
    const uint64_t w = words[count - 1 - j];
    char* d = out + 16 * j;
    const std::size_t left = shown - 16 * j < 16 ? shown - 16 * j : 16;
    for (std::size_t k = 0; k < left; ++k) d[k] = symbols[(w >> (4 * (15 - k))) & 15u];
    if ((j + 1) % kWordsBetweenCounts == 0) poller.done(64 * kWordsBetweenCounts);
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
