// Word lookup: words alone, words with a postfix, the three-word IND forms and words with a
// quoted operand, all from the names of the instruction table.
#include <string>
#include <unordered_map>
#include <vector>

#include "tarconv/compiler_parts.h"

namespace tarconv {
namespace {

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper case for the ASCII letters only; every other byte stays as it is.
std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = fold(c);
  return out;
}

// The append mark as a listing may write it: the listing's own character and its ASCII forms.
constexpr std::string_view kAppendForms[] = {"\xC3", ">", "|-", "\\-", ">-", "->"};

// Σ (0xE4) reads as S in instruction names.
std::string sigma_as_s(std::string_view word) {
  std::string out(word);
  for (char& c : out)
    if (static_cast<uint8_t>(c) == LISTING_SIGMA) c = 'S';
  return out;
}

// Other spellings of one-byte functions.
struct Alternative {
  const char* name;
  uint8_t code;
};
constexpr Alternative kAlternatives[] = {
    {"SIGMA+", 0x47},
    {"SIGMA-", 0x48},
    {"P->R", 0x4E},
    {"R->P", 0x4F},
    {"X**2", 0x51},
    {"Y**X", 0x53},
    {"E**X", 0x55},
    {"10**X", 0x57},
    {"E**X-1", 0x58},
    {"X!=0?", 0x63},
    {"X<>0?", 0x63},
    {"X\x1D"
     "0?",
     0x63},
    {"D->R", 0x6A},
    {"R->D", 0x6B},
    {"CLSIGMA", 0x70},
    {"RUP", 0x74},
    {"X!=Y?", 0x79},
    {"X<>Y?", 0x79},
    {"X\x1DY?", 0x79},
    {"ENTER^", 0x83},
};

// What a word alone compiles to: the one to two bytes of a module function or a one-byte
// function, or END.
struct AloneCode {
  uint8_t bytes[2];
  int n;
};

void put_xrom(const ModuleFunction& f, AloneCode* code) {
  xrom_encode(f.module, f.function, code->bytes);
  code->n = 2;
}

// Every word that compiles alone, by its upper-case name; where names repeat, the first in the
// lookup order wins (the main list, the short list, the alternative forms, the one-byte
// functions).
const std::unordered_map<std::string, AloneCode>& alone_names() {
  static const auto names = [] {
    std::unordered_map<std::string, AloneCode> m;
    for (auto list : {module_functions_main(), module_functions_short()}) {
      for (const ModuleFunction& f : list) {
        AloneCode code{};
        put_xrom(f, &code);
        m.emplace(folded(f.name), code);
      }
    }
    for (const Alternative& a : kAlternatives) m.emplace(folded(a.name), AloneCode{{a.code, 0}, 1});
    // + and - are numbers' business.
    for (int b = 0x42; b <= 0x8F; ++b)
      m.emplace(folded(fixed_name(static_cast<uint8_t>(b))),
                AloneCode{{static_cast<uint8_t>(b), 0}, 1});
    return m;
  }();
  return names;
}

// The words that take a postfix, and what they make of it.
enum PrefixKind { PREFIX_TWO_BYTES, PREFIX_GTO, PREFIX_XEQ };
struct Prefix {
  std::string name;
  uint8_t first;
  PrefixKind kind;
};

const std::vector<Prefix>& prefixes() {
  static const auto list = [] {
    std::vector<Prefix> p;
    auto add_named = [&](int first) {
      std::string_view text = prefix_text(static_cast<uint8_t>(first));
      p.push_back({std::string(text.substr(0, text.size() - 1)), static_cast<uint8_t>(first),
                   PREFIX_TWO_BYTES});
    };
    for (int b = 0x90; b <= 0x9F; ++b) add_named(b);
    p.push_back({"SIGREG", 0x99, PREFIX_TWO_BYTES});
    p.push_back({"SIGMAREG", 0x99, PREFIX_TWO_BYTES});
    for (int b = 0xA8; b <= 0xAD; ++b) add_named(b);
    add_named(0xCE);
    add_named(0xCF);
    p.push_back({"GTO", 0xD0, PREFIX_GTO});
    p.push_back({"XEQ", 0xE0, PREFIX_XEQ});
    return p;
  }();
  return list;
}

const Prefix* find_prefix(std::string_view word) {
  for (const Prefix& p : prefixes())
    if (same_word(word, p.name)) return &p;
  return nullptr;
}

// The first word as words with a postfix read it: Σ as S, STO+ as ST+ (and -, *, /), GOTO as GTO.
std::string prefix_word(std::string_view word) {
  std::string w = sigma_as_s(word);
  if (w.size() == 4 && same_word(w.substr(0, 3), "STO") &&
      std::string_view("+-*/").find(w[3]) != std::string_view::npos)
    return std::string("ST") + w[3];
  if (same_word(w, "GOTO")) return "GTO";
  return w;
}

// A postfix of one digit is read with a leading zero (RCL 5 is RCL 05).
std::string padded_postfix(std::string_view postfix) {
  if (postfix.size() == 1 && postfix[0] >= '0' && postfix[0] <= '9')
    return std::string("0") + postfix[0];
  return std::string(postfix);
}

void two_bytes(uint8_t first, uint8_t second, Instruction* out) {
  *out = Instruction{};
  out->bytes[0] = first;
  out->bytes[1] = second;
  out->n = 2;
}

void three_bytes(uint8_t first, uint8_t postfix, Instruction* out) {
  *out = Instruction{};
  out->bytes[0] = first;
  out->bytes[1] = 0x00;  // the jump distance, worked out by the calculator
  out->bytes[2] = postfix;
  out->n = 3;
}

// 1 or 2 decimal digits below `limit`; -1 otherwise.
int small_number(std::string_view digits, int limit) {
  if (digits.empty() || digits.size() > 2) return -1;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value < limit ? value : -1;
}

bool xrom_numbers(std::string_view postfix, Instruction* out) {
  std::size_t comma = postfix.find(',');
  if (comma == std::string_view::npos) return false;
  int module = small_number(postfix.substr(0, comma), 32);
  int function = small_number(postfix.substr(comma + 1), 64);
  if (module < 0 || function < 0) return false;
  *out = Instruction{};
  xrom_encode(module, function, out->bytes);
  out->n = 2;
  return true;
}

// The local labels A-J and a-e, as a quoted operand of one letter names them, exactly as
// written: "f" is a global name, not the label F.
int local_letter(const EncodedText& t) {
  if (t.n != 1) return -1;
  uint8_t c = t.bytes[0];
  if (c >= 'A' && c <= 'J') return 102 + (c - 'A');
  if (c >= 'a' && c <= 'e') return 123 + (c - 'a');
  return -1;
}

void text_with_header(uint8_t lead, const EncodedText& t, bool append, Instruction* out) {
  *out = Instruction{};
  if (lead != 0) out->bytes[out->n++] = lead;
  out->bytes[out->n++] = static_cast<uint8_t>(0xF0 + t.n + (append ? 1 : 0));
  if (append) out->bytes[out->n++] = APPEND_MARK;
  for (int i = 0; i < t.n; ++i) out->bytes[out->n++] = t.bytes[i];
}

}  // namespace

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

bool is_append_word(std::string_view word) {
  for (std::string_view w : kAppendForms)
    if (word == w) return true;
  return same_word(word, "APND") || same_word(word, "APPND") || same_word(word, "APPEND");
}

bool is_text_word(std::string_view word) { return same_word(word, "T"); }

bool word_alone(std::string_view word, Instruction* out) {
  *out = Instruction{};
  std::string w = folded(sigma_as_s(word));
  if (w == "END" || w == ".END.") {
    out->end = true;
    return true;
  }
  auto found = alone_names().find(w);
  if (found == alone_names().end()) return false;
  out->n = found->second.n;
  out->bytes[0] = found->second.bytes[0];
  out->bytes[1] = found->second.bytes[1];
  return true;
}

int postfix_byte(std::string_view p) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJTZYXLMNOPQRabcde";  // 102..127
  // The names exactly as written: 00-99, 100, 101, the letters.
  if (p.size() == 2 && p[0] >= '0' && p[0] <= '9' && p[1] >= '0' && p[1] <= '9')
    return (p[0] - '0') * 10 + p[1] - '0';
  if (p == "100" || p == "101") return 100 + p[2] - '0';
  if (p.size() == 1 && kLetters.find(p[0]) != std::string_view::npos)
    return 102 + static_cast<int>(kLetters.find(p[0]));
  // F-J, T, Z, Y, X, L and M-R in either case (a-e are labels of their own).
  if (p.size() == 1) {
    std::size_t at = kLetters.find(fold(p[0]));
    if (at != std::string_view::npos && at >= 5 && at <= 20) return 102 + static_cast<int>(at);
  }
  // 102-111 for A-J.
  if (p.size() == 3 && p.find_first_not_of("0123456789") == std::string_view::npos) {
    int value = (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0');
    if (value >= 102 && value <= 111) return value;
  }
  // The characters the calculator shows for M-R, and the append mark's forms for R.
  static constexpr std::string_view kShown = "[\\]^_`";  // 117..122
  if (p.size() == 1 && kShown.find(p[0]) != std::string_view::npos)
    return 117 + static_cast<int>(kShown.find(p[0]));
  for (std::string_view a : kAppendForms)
    if (p == a) return 122;
  return -1;
}

bool word_with_postfix(std::string_view word, std::string_view postfix, Instruction* out) {
  std::string w = prefix_word(word);
  std::string p = padded_postfix(postfix);
  if (same_word(w, "XROM")) return xrom_numbers(p, out);
  // The one-byte forms: LBL 00-14, RCL and STO 00-15, GTO 00-14 (with its distance byte).
  std::string together = w + " " + p;
  for (int first : {0x01, 0x20, 0xB1}) {
    int last = first == 0x20 ? 0x3F : first + 14;
    for (int b = first; b <= last; ++b) {
      if (!same_word(together, fixed_name(static_cast<uint8_t>(b)))) continue;
      *out = Instruction{};
      out->bytes[out->n++] = static_cast<uint8_t>(b);
      if (b >= 0xB1) out->bytes[out->n++] = 0x00;
      return true;
    }
  }
  const Prefix* prefix = find_prefix(w);
  int value = postfix_byte(p);
  if (prefix == nullptr || value < 0) return false;
  if (prefix->kind == PREFIX_TWO_BYTES)
    two_bytes(prefix->first, static_cast<uint8_t>(value), out);
  else
    three_bytes(prefix->first, static_cast<uint8_t>(value), out);
  return true;
}

bool word_indirect(std::string_view word, std::string_view ind, std::string_view postfix,
                   Instruction* out) {
  if (!same_word(ind, "IND")) return false;
  const Prefix* prefix = find_prefix(prefix_word(word));
  int value = postfix_byte(padded_postfix(postfix));
  if (prefix == nullptr || value < 0) return false;
  uint8_t indirect = static_cast<uint8_t>(value | POSTFIX_INDIRECT);
  switch (prefix->kind) {
    case PREFIX_TWO_BYTES:
      two_bytes(prefix->first, indirect, out);
      break;
    case PREFIX_GTO:
      two_bytes(0xAE, static_cast<uint8_t>(value), out);
      break;
    case PREFIX_XEQ:
      two_bytes(0xAE, indirect, out);
      break;
  }
  return true;
}

OperandResult word_with_operand(std::string_view word, const EncodedText& t, int key,
                                bool global_letters, Instruction* out) {
  int local = global_letters || key >= 0 ? -1 : local_letter(t);
  if (same_word(word, "LBL")) {
    if (local >= 0) {
      two_bytes(0xCF, static_cast<uint8_t>(local), out);
      return OPERAND_OK;
    }
    if (t.n > NAME_BYTES_MAX) return OPERAND_TOO_LONG;
    global_label(t.bytes, t.n, static_cast<uint8_t>(key < 0 ? 0 : key), out);
    return OPERAND_OK;
  }
  struct Jump {
    const char* name;
    uint8_t local_first;  // 0: no local-label form
    uint8_t text_first;
  };
  static constexpr Jump kJumps[] = {
      {"GTO", 0xD0, 0x1D}, {"GOTO", 0xD0, 0x1D}, {"XEQ", 0xE0, 0x1E}, {"W", 0, 0x1F}};
  for (const Jump& j : kJumps) {
    if (!same_word(word, j.name)) continue;
    if (local >= 0 && j.local_first != 0) {
      three_bytes(j.local_first, static_cast<uint8_t>(local), out);
      return OPERAND_OK;
    }
    if (t.n > TEXT_BYTES_MAX) return OPERAND_TEXT_TOO_LONG;
    text_with_header(j.text_first, t, false, out);
    return OPERAND_OK;
  }
  if (same_word(word, "XROM")) {
    std::string_view name(reinterpret_cast<const char*>(t.bytes), static_cast<std::size_t>(t.n));
    for (auto list : {module_functions_short(), module_functions_main()}) {
      for (const ModuleFunction& f : list) {
        if (!same_word(name, f.name)) continue;
        *out = Instruction{};
        xrom_encode(f.module, f.function, out->bytes);
        out->n = 2;
        return OPERAND_OK;
      }
    }
    return OPERAND_UNKNOWN_NAME;
  }
  if (is_append_word(word)) {
    if (t.n > NAME_BYTES_MAX) return OPERAND_TOO_LONG;
    text_with_header(0, t, true, out);
    return OPERAND_OK;
  }
  if (is_text_word(word)) {
    if (t.n > TEXT_BYTES_MAX) return OPERAND_TEXT_TOO_LONG;
    text_with_header(0, t, false, out);
    return OPERAND_OK;
  }
  return OPERAND_UNKNOWN_WORD;
}

}  // namespace tarconv
