/*
 * Parses decimal and hexadecimal numbers from text; both readers skip leading spaces first and
 * write their outputs only on success.
 */
#include "core/numbers.h"

#include <limits>

namespace zor {

namespace {

std::size_t skip_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool read_decimal(std::string_view text, int32_t* value, std::size_t* used) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  std::size_t i = skip_blanks(text);
  std::size_t first = i;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Clamping after each digit keeps v * 10 + 9 well inside 64 bits however long the digit run;
    // 2147483648 becomes 2147483647.
    if (v > kMax) v = kMax;
  }
  if (i == first) return false;
  *value = static_cast<int32_t>(v);
  if (used) *used = i;
  return true;
}

bool read_hex(std::string_view text, uint32_t* value) {
  std::size_t i = skip_blanks(text);
  uint32_t v = 0;
  int digits = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    // Whatever follows the stop goes unread: "1Fh" and "1F zz" both give 0x1F.
    if (c == ' ' || c == 'h' || c == 'H') break;
    int d = hex_digit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
    ++digits;
  }
  if (digits == 0) return false;
  *value = v;
  return true;
}

}  // namespace zor
