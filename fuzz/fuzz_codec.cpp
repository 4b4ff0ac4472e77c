// libFuzzer harness for the packing and hex kernels of packed functions
// (kernels/packed_functions.h, kernels/packed.h). Each input decodes to a
// variable count and a table of 0/1 entries or, in some inputs, odd values;
// the table is packed from ints and from doubles, written out in hex and
// read back, and each result is checked against a plain version written
// from the conventions: entry x is bit x % 64 of word x / 64, and hex digit
// k from the right holds entries 4k .. 4k + 3. Any disagreement traps.
//
//   clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     fuzz/fuzz_codec.cpp -o fuzz_codec
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "kernels/packed.h"
#include "kernels/packed_functions.h"
#include "kernels/stop.h"

namespace {

using fuzz::require;
using fuzz::Source;

constexpr int max_vars = 14;

int variable_count(uint8_t b) { return b < 192 ? b % 9 : 9 + b % (max_vars - 8); }

bool zero_one(int32_t v) { return v == 0 || v == 1; }

// The first entry other than 0 and 1, or -1.
std::ptrdiff_t plain_first_bad(const std::vector<int32_t>& table) {
  for (std::size_t x = 0; x < table.size(); ++x)
    if (!zero_one(table[x])) return static_cast<std::ptrdiff_t>(x);
  return -1;
}

// The hex form of a 0/1 table, most significant digit first.
std::string plain_hex(const std::vector<int32_t>& table, int n) {
  static const char symbols[] = "0123456789abcdef";
  if (n < 2) {
    int v = 0;
    for (std::size_t x = 0; x < table.size(); ++x) v |= table[x] << x;
    return std::string(1, symbols[v]);
  }
  const std::size_t digits = table.size() / 4;
  std::string s(digits, '?');
  for (std::size_t r = 0; r < digits; ++r) {
    int v = 0;
    for (int j = 0; j < 4; ++j) v |= table[4 * r + j] << j;
    s[digits - 1 - r] = symbols[v];
  }
  return s;
}

// The same entries as doubles; a fault stays a fault, and a 0 may become
// -0.0, which is 0. Odd values become fractions, NaN or infinities.
std::vector<double> as_doubles(Source& in, const std::vector<int32_t>& table) {
  std::vector<double> out(table.size());
  static const double odd[] = {0.5, 1 + 1e-15, -1.0, 2.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               1e300};
  for (std::size_t x = 0; x < table.size(); ++x) {
    if (zero_one(table[x]))
      out[x] = table[x] == 0 && (in.byte() & 1) ? -0.0 : table[x];
    else
      out[x] = odd[in.byte() % (sizeof odd / sizeof odd[0])];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Source in(data, size);
  const int n = variable_count(in.byte());
  const std::vector<int32_t> table = fuzz::decode_table(in, n);
  const std::size_t count = vantrix::packed_words(n);
  const vantrix::StopCheck never;
  vantrix::StopPoller poller(never);

  // Packing from ints and from doubles finds the same first fault, and so
  // does the scan.
  const std::ptrdiff_t bad = plain_first_bad(table);
  std::vector<uint64_t> words(count, 0xA5A5A5A5A5A5A5A5ull);
  require(vantrix::pack_zero_one(table.data(), n, words.data(), poller) == bad);
  require(vantrix::first_not_zero_one(table.data(), table.size(), poller) == bad);
  const std::vector<double> doubles = as_doubles(in, table);
  std::vector<uint64_t> from_doubles(count, 0x5A5A5A5A5A5A5A5Aull);
  require(vantrix::pack_zero_one(doubles.data(), n, from_doubles.data(), poller) == bad);
  require(vantrix::first_not_zero_one(doubles.data(), doubles.size(), poller) == bad);
  if (bad >= 0) return 0;

  // The packed table: entry x at bit x % 64 of word x / 64, nothing past it.
  require(words == from_doubles);
  std::vector<int32_t> unpacked(table.size());
  vantrix::unpack_bits(words.data(), n, unpacked.data(), poller);
  require(unpacked == table);
  require((words[count - 1] & ~vantrix::used_bits(n)) == 0);

  // Hex out, whole and by leading digits, and back in, in either case.
  const std::string hex = plain_hex(table, n);
  const std::size_t digits = vantrix::hex_digits(n);
  require(hex.size() == digits);
  std::string out(digits, '?');
  vantrix::words_to_hex(words.data(), n, SIZE_MAX, &out[0], poller);
  require(out == hex);
  const std::size_t limit = 1 + in.byte() % 40;
  std::string leading(digits, '?');
  vantrix::words_to_hex(words.data(), n, limit, &leading[0], poller);
  const std::size_t shown = limit < digits ? limit : digits;
  require(leading.compare(0, shown, hex, 0, shown) == 0);
  require(leading.find_first_not_of('?', shown) == std::string::npos);
  std::string upper_case = hex;
  for (char& c : upper_case)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  const std::string& upper = upper_case;
  for (const std::string* text : {&hex, &upper}) {
    std::vector<uint64_t> back(count, ~uint64_t{0});
    require(vantrix::hex_to_words(text->data(), n, back.data(), poller));
    require(back == words);
    require(vantrix::first_non_hex(text->data(), text->size(), poller) == text->size());
  }

  // A character that is not a digit anywhere, or one digit too large for
  // n < 2, is refused; the scan finds the first such character.
  std::string damaged = hex;
  const std::size_t at = (static_cast<std::size_t>(in.byte()) << 8 | in.byte()) % digits;
  static const char others[] = {'g', 'G', 'x', ' ', '\0', '/', ':', '@', '`', '\xff', '\x80'};
  damaged[at] = others[in.byte() % sizeof others];
  std::vector<uint64_t> scratch(count);
  require(!vantrix::hex_to_words(damaged.data(), n, scratch.data(), poller));
  require(vantrix::first_non_hex(damaged.data(), damaged.size(), poller) == at);
  if (n < 2) {
    const char too_large[] = {n == 0 ? '2' : '4', 'f', 'F', '9'};
    const char digit = too_large[in.byte() % 4];
    require(!vantrix::hex_to_words(&digit, n, scratch.data(), poller));
  }

  // The Moebius transform of the packed table is an involution.
  std::vector<uint64_t> anf = words;
  vantrix::mobius_packed(anf.data(), n, poller);
  require((anf[count - 1] & ~vantrix::used_bits(n)) == 0);
  vantrix::mobius_packed(anf.data(), n);
  require(anf == words);
  return 0;
}
