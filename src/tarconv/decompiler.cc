// The de-compiler (see decompiler.h). One small formatter per instruction shape, the quoting
// rule and the hex comment, then the chunked driver that cuts the bytes into lines.
#include "tarconv/decompiler.h"

#include <cstdio>
#include <cstring>

namespace tarconv {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool printable(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

// A printable character inside quotes, written so that the compiler reads it back as the same
// byte: a quote and a backslash get a backslash, and a first character that would read as the
// append mark (">", "|-", "->") is written as its hex escape.
void quoted_printable(std::string* out, const uint8_t* chars, int n, int i) {
  uint8_t c = chars[i];
  bool append_form =
      i == 0 &&
      (c == '>' || (n > 1 && ((c == '|' && chars[1] == '-') || (c == '-' && chars[1] == '>'))));
  if (append_form) {
    *out += '\\';
    *out += kHex[c >> 4];
    *out += kHex[c & 15];
    return;
  }
  if (c == '"' || c == '\\') *out += '\\';
  *out += static_cast<char>(c);
}

// Characters inside quotes, written so that the compiler reads the same bytes back: printable
// bytes as above, any other byte as a backslash and its two hex digits.
void quote_into(std::string* out, const uint8_t* chars, int n) {
  for (int i = 0; i < n; ++i) {
    if (printable(chars[i])) {
      quoted_printable(out, chars, n, i);
    } else {
      *out += '\\';
      *out += kHex[chars[i] >> 4];
      *out += kHex[chars[i] & 15];
    }
  }
}

std::string hex_bytes(const uint8_t* bytes, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += ',';
    s += kHex[bytes[i] >> 4];
    s += kHex[bytes[i] & 15];
  }
  return s;
}

// A key assignment the compiler reads back as the same byte is written as KEY rc (KEY -rc for
// a shifted key); any other key byte is shown in a comment only.
std::string key_text(uint8_t key, bool* readable) {
  KeyAssignment k = key_decode(key);
  *readable = key_allowed(k.row, k.column) && key_encode(k.row, k.column, k.shifted) == key;
  char text[24];
  std::snprintf(text, sizeof text, *readable ? " KEY %s%d%d" : " Key: %s%d%d", k.shifted ? "-" : "",
                k.row, k.column);
  return text;
}

std::string postfix_text(uint8_t postfix) {
  std::string s = (postfix & POSTFIX_INDIRECT) ? "IND " : "";
  return s.append(postfix_name(postfix));
}

// Text, GTO/XEQ/W with text, global label: the quoted characters, then the key assignment of a
// label. An empty one gets the comment of all its bytes.
std::string quoted_line(std::string head, const uint8_t* chars, int n, const uint8_t* all,
                        int all_n, uint8_t key = 0) {
  std::string line = std::move(head);
  quote_into(&line, chars, n);
  line += '"';
  std::string comment = n == 0 && all_n > 0 ? hex_bytes(all, all_n) : "";
  if (key != 0) {
    bool readable = false;
    std::string k = key_text(key, &readable);
    if (readable)
      line += k;
    else
      comment += k;
  }
  return comment.empty() ? line : line + "  ;" + comment;
}

std::string text_instruction(const uint8_t* b, int n, const DecompilerOptions& o) {
  const uint8_t* chars = b + 1;
  int count = n - 1;
  if (count > 0 && chars[0] == APPEND_MARK) {
    std::string head =
        o.append_style ? std::string("\"") + static_cast<char>(LISTING_APPEND_MARK) : std::string(">\"");
    return quoted_line(head, chars + 1, count - 1, b, 0);
  }
  return quoted_line("\"", chars, count, b, n);
}

std::string text_jump(const uint8_t* b, int n) {
  static constexpr const char* kHeads[] = {"GTO \"", "XEQ \"", "W \""};
  std::string head = kHeads[b[0] - 0x1D];
  if (n <= 2 || b[1] <= 0xF0) return quoted_line(head, nullptr, 0, b, n);
  return quoted_line(head, b + 2, n - 2, b, n);
}

std::string global_instruction(const uint8_t* b, int n) {
  if (n == 3 && b[2] < 0xF0) return "END";
  if (n <= 3) return quoted_line("LBL \"", nullptr, 0, b, n);
  return quoted_line("LBL \"", b + 4, n - 4, b, n, b[3]);
}

std::string xrom_instruction(const uint8_t* b, const DecompilerOptions& o) {
  XromCode x = xrom_decode(b[0], b[1]);
  if (o.xrom_names && (x.module == 25 || x.module == 26)) {
    if (const char* name = module_function_name(x.module, x.function)) return name;
  }
  char text[16];
  std::snprintf(text, sizeof text, "XROM %02d,%02d", x.module, x.function);
  return text;
}

std::string line_number(int line) {
  char text[16];
  std::snprintf(text, sizeof text, line < 100 ? " %02d " : "%d ", line);
  return text;
}

}  // namespace

std::string instruction_text(const uint8_t* b, int n, const DecompilerOptions& o) {
  switch (instruction_class(b[0])) {
    case CLASS_LABEL_SHORT:
    case CLASS_RECALL_SHORT:
    case CLASS_STORE_SHORT:
    case CLASS_FUNCTION:
    case CLASS_JUMP_SHORT:
      return std::string(fixed_name(b[0]));
    case CLASS_REGISTER:
    case CLASS_FLAG:
    case CLASS_EXCHANGE:
    case CLASS_LABEL:
      return std::string(prefix_text(b[0])) + postfix_text(b[1]);
    case CLASS_INDIRECT_JUMP:
      return std::string(b[1] & POSTFIX_INDIRECT ? "XEQ IND " : "GTO IND ")
          .append(postfix_name(b[1]));
    case CLASS_JUMP_LONG:
      return std::string("GTO ").append(postfix_name(b[2]));
    case CLASS_CALL_LONG:
      return std::string("XEQ ").append(postfix_name(b[2]));
    case CLASS_XROM:
      return xrom_instruction(b, o);
    case CLASS_SPARE: {
      const char* text = b[0] == 0xB0    ? ";GTO __ (SPARE)"
                         : (b[1] & 0x80) ? ";XEQ IND __ (SPARE)"
                                         : ";GTO IND __ (SPARE)";
      return std::string(text) + "  ;" + hex_bytes(b, n);
    }
    case CLASS_GLOBAL:
      return global_instruction(b, n);
    case CLASS_TEXT:
      return text_instruction(b, n, o);
    case CLASS_TEXT_JUMP:
      return text_jump(b, n);
    default:
      return {};
  }
}

void start_decompiler(Decompiler* d, const DecompilerOptions& options) {
  *d = Decompiler{};
  d->options = options;
}

namespace {

// The line number item of a new line (empty without /n), and the counter moved on.
std::string open_line(Decompiler* d) {
  std::string item = d->options.line_numbers ? line_number(d->line) : "";
  d->line = d->line >= 1999 ? 1 : d->line + 1;
  return item;
}

bool append(char* out, std::size_t room, std::size_t* len, const std::string& item) {
  if (*len + item.size() > room) return false;
  std::memcpy(out + *len, item.data(), item.size());
  *len += item.size();
  return true;
}

// Puts the pending line out; false when it still does not fit.
bool flush_pending(Decompiler* d, char* out, std::size_t room, std::size_t* len) {
  if (d->pending.empty()) return true;
  if (!append(out, room, len, d->pending)) return false;
  d->pending.clear();
  if (d->pending_end) d->end_written = true;
  return true;
}

void finish_instruction(Decompiler* d, bool is_end, bool complete) {
  std::string text = complete ? instruction_text(d->held, d->held_count, d->options)
                              : ";INCOMPLETE  ;" + hex_bytes(d->held, d->held_count);
  d->pending = open_line(d) + text + "\r\n";
  d->pending_end = is_end;
  d->held_count = 0;
}

constexpr const char* kNumberChars[] = {"0", "1", "2", "3", "4",  "5", "6",
                                        "7", "8", "9", ".", " E", "-"};

void note_number_byte(NumberShape* shape, uint8_t b) {
  if (b == NUMBER_EXPONENT) shape->exponent = true;
  if (shape->exponent) return;
  if (b == NUMBER_POINT) shape->point = true;
  if (b < NUMBER_POINT) shape->mantissa_digits = true;
}

// A mantissa that is a point without a digit is written with the point doubled (".." and
// "-.."): a point alone reads as the digit 1 in hand-written listings.
const char* bare_point_mark(const NumberShape& shape) {
  return shape.point && !shape.mantissa_digits && !shape.exponent ? "." : "";
}

std::string close_number(const Decompiler* d) {
  return std::string(bare_point_mark(d->number)) + "\r\n";
}

}  // namespace

DecompileStep decompile(Decompiler* d, const uint8_t* bytes, std::size_t n, bool input_ended,
                        char* out, std::size_t room, std::size_t* out_len) {
  DecompileStep step;
  auto result = [&]() {
    step.end_written = d->end_written;
    step.line_open = !d->end_written && (!d->pending.empty() ||
                                         (input_ended && (d->number_open || d->held_count > 0)));
    return step;
  };
  if (!flush_pending(d, out, room, out_len) || d->end_written) return result();
  while (step.consumed < n) {
    uint8_t b = bytes[step.consumed];
    if (!walk_in_instruction(d->walk)) {
      InstructionClass c = instruction_class(b);
      if (c == CLASS_NUMBER) {
        std::string item =
            d->number_open ? "" : (d->options.line_numbers ? line_number(d->line) : "");
        if (!d->number_open) d->number = NumberShape{};
        if (b == NUMBER_EXPONENT) item += bare_point_mark(d->number);
        item += kNumberChars[b - 0x10];
        if (!append(out, room, out_len, item)) return result();
        if (!d->number_open) open_line(d);
        d->number_open = true;
        note_number_byte(&d->number, b);
        ++step.consumed;
        continue;
      }
      if (d->number_open) {
        if (!append(out, room, out_len, close_number(d))) return result();
        d->number_open = false;
      }
      if (c == CLASS_NULL) {
        ++step.consumed;
        continue;
      }
    }
    int events = walk_byte(&d->walk, b);
    d->held[d->held_count++] = b;
    ++step.consumed;
    if (events & WALK_COMPLETE) {
      finish_instruction(d, (events & WALK_END) != 0, true);
      if (!flush_pending(d, out, room, out_len) || d->end_written) return result();
    }
  }
  if (input_ended) {
    if (d->number_open) {
      if (!append(out, room, out_len, close_number(d))) return result();
      d->number_open = false;
    }
    if (d->held_count > 0) {
      d->walk = InstructionWalk{};
      finish_instruction(d, false, false);
      flush_pending(d, out, room, out_len);
    }
  }
  return result();
}

}  // namespace tarconv
