// The text encoder: the escape rules that turn the characters between quotes into text bytes.
#include "tarconv/compiler_parts.h"

namespace tarconv {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A backslash and the character after it, as C writes them.
struct NamedEscape {
  char letter;
  uint8_t value;
};
constexpr NamedEscape kNamedEscapes[] = {{'n', 10}, {'r', 13}, {'t', 9},   {'v', 11},
                                         {'?', 63}, {'"', 34}, {'\'', 39}, {'\\', 92}};

// The forms that make the append mark at the start of a text, longest first.
constexpr std::string_view kAppendStarts[] = {"|-", ">-", "->", "\\-", ">"};

}  // namespace

bool encode_text(std::string_view chars, bool plain, EncodedText* out) {
  *out = EncodedText{};
  if (chars.size() > TEXT_CHARS_MAX) return false;  // the scanner holds texts to this
  std::size_t i = 0;
  if (plain && !chars.empty() && static_cast<uint8_t>(chars[0]) == LISTING_APPEND_MARK) {
    out->bytes[out->n++] = APPEND_MARK;
    i = 1;
  } else {
    for (std::string_view start : kAppendStarts) {
      if (chars.substr(0, start.size()) == start) {
        out->bytes[out->n++] = APPEND_MARK;
        i = start.size();
        break;
      }
    }
  }
  while (i < chars.size()) {
    char c = chars[i++];
    if (c != '\\') {
      out->bytes[out->n++] = static_cast<uint8_t>(c);
      continue;
    }
    if (i == chars.size()) return false;  // a lone backslash at the end
    char next = chars[i];
    // \x and a hex digit reads as the hex digit alone would.
    std::size_t digits_at =
        next == 'x' && i + 1 < chars.size() && hex_value(chars[i + 1]) >= 0 ? i + 1 : i;
    if (int high = hex_value(chars[digits_at]); high >= 0) {
      int value = high;
      i = digits_at + 1;
      if (i < chars.size() && hex_value(chars[i]) >= 0) value = value * 16 + hex_value(chars[i++]);
      out->bytes[out->n++] = static_cast<uint8_t>(value);
      continue;
    }
    bool named = false;
    for (NamedEscape e : kNamedEscapes) {
      if (e.letter == next) {
        out->bytes[out->n++] = e.value;
        named = true;
        break;
      }
    }
    if (!named) {  // any other character keeps its backslash
      out->bytes[out->n++] = '\\';
      out->bytes[out->n++] = static_cast<uint8_t>(next);
    }
    ++i;
  }
  return true;
}

}  // namespace tarconv
