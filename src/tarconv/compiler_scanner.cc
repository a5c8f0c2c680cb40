// The compiler's scanner: a state machine driven one character at a time (see compiler.h).
//
// Map of this file: character classes; states; the actions the transitions run; the transition
// table; the machine that walks it (with the UTF-8 forms and the pending instruction); the
// entry points.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tarconv/compiler.h"

namespace tarconv {
namespace {

// ---- Character classes ------------------------------------------------------------------------

enum CharClass : int {
  K_NUL,
  K_BLANK,
  K_CR,
  K_LINE_END,
  K_DIGIT,
  K_POINT,
  K_COMMA,
  K_SIGN,
  K_E,
  K_QUOTE,
  K_SEMICOLON,
  K_HASH,
  K_COLON,
  K_EQUALS,
  K_OTHER,
  CLASS_COUNT
};

// Sets of classes, as the transitions name them.
using Classes = uint16_t;
constexpr Classes bit(CharClass k) { return static_cast<Classes>(1u << k); }
constexpr Classes NUL = bit(K_NUL);
constexpr Classes BLANK = bit(K_BLANK);  // blank, tab
constexpr Classes CR = bit(K_CR);
constexpr Classes LINE_END = bit(K_LINE_END);  // LF, form feed, and the end-of-file byte 0x1A
constexpr Classes DIGIT = bit(K_DIGIT);
constexpr Classes POINT = bit(K_POINT);
constexpr Classes COMMA = bit(K_COMMA);
constexpr Classes SIGN = bit(K_SIGN);    // + -
constexpr Classes E = bit(K_E);          // E e
constexpr Classes QUOTE = bit(K_QUOTE);  // " '
constexpr Classes SEMICOLON = bit(K_SEMICOLON);
constexpr Classes HASH = bit(K_HASH);
constexpr Classes COLON = bit(K_COLON);
constexpr Classes EQUALS = bit(K_EQUALS);
constexpr Classes OTHER = bit(K_OTHER);
constexpr Classes ANY = static_cast<Classes>((1u << CLASS_COUNT) - 1);
constexpr Classes COMMENT = SEMICOLON | HASH;
// Inside a word "#" is a character (X#0?); it starts a comment only where a word may not go on.
constexpr Classes WORD_CHAR = DIGIT | POINT | SIGN | E | HASH | COLON | EQUALS | OTHER;
constexpr Classes WORD_START = COLON | EQUALS | OTHER;
constexpr Classes NEXT_WORD = WORD_CHAR & ~HASH;
constexpr Classes NUMBER_START = DIGIT | POINT | COMMA;
constexpr Classes NOT_NUMBER =
    COLON | EQUALS | OTHER;  // characters that cannot go on with a number
constexpr Classes TEXT_CHAR = ANY & ~(LINE_END | QUOTE);

constexpr uint8_t END_OF_FILE = 0x1A;

CharClass classify(uint8_t c) {
  switch (c) {
    case 0x00:
      return K_NUL;
    case ' ':
    case '\t':
      return K_BLANK;
    case '\r':
      return K_CR;
    case '\n':
    case '\f':
    case END_OF_FILE:
      return K_LINE_END;
    case '.':
      return K_POINT;
    case ',':
      return K_COMMA;
    case '+':
    case '-':
      return K_SIGN;
    case 'E':
    case 'e':
      return K_E;
    case '"':
    case '\'':
      return K_QUOTE;
    case ';':
      return K_SEMICOLON;
    case '#':
      return K_HASH;
    case ':':
      return K_COLON;
    case '=':
      return K_EQUALS;
    default:
      return c >= '0' && c <= '9' ? K_DIGIT : K_OTHER;
  }
}

// ---- States -----------------------------------------------------------------------------------

enum State : uint8_t {
  S_LINE_START,            // line start (and after a ", " separator)
  S_LINE_NUMBER,           // in a line number (/n)
  S_AFTER_LINE_NUMBER,     // after a line number and blanks: the instruction starts here
  S_AFTER_LINE_NUMBER_CR,  // after a line number and CR
  S_SIGN,                  // after a sign
  S_SIGN_BLANKS,           // after a sign and blanks
  S_SIGN_COMMA,            // after a sign and a comma
  S_MANTISSA,              // in the mantissa
  S_LEADING_E,             // after an E that starts the number (or the word ENTER)
  S_NUMBER_BLANKS,         // after a number and blanks
  S_EXPONENT,              // in the exponent
  S_NUMBER_TRAILING,       // after a number, trailing
  S_NUMBER_COMMA,          // after a number and a comma
  S_TEXT,                  // in a text
  S_AFTER_TEXT,            // after a text
  S_TEXT_BLANKS,           // after a text and blanks
  S_TEXT_COMMA,            // after a text and a comma
  S_WORD,                  // in a word
  S_WORD_CR,               // after a word and CR
  S_WORD_COMMA,            // after a word and a comma
  S_WORD_BLANKS,           // after a word and blanks
  S_POSTFIX,               // in the postfix
  S_POSTFIX_CR,            // after the postfix and CR
  S_POSTFIX_COMMA,         // after the postfix and a comma
  S_OPERAND,               // in a quoted operand
  S_AFTER_OPERAND,         // after a quoted operand
  S_LABEL_BLANKS,          // after LBL "name" and blanks
  S_KEY_WORD,              // reading KEY
  S_AFTER_KEY,             // after KEY
  S_KEY_COLON,             // after the key's colon or equals sign
  S_KEY_SIGN,              // after the key's sign
  S_KEY_ROW,               // after the row
  S_KEY_COLUMN,            // after the column
  S_KEY_COMMA,             // after the key and a comma
  S_OPERAND_TRAILING,      // after a quoted operand, trailing
  S_OPERAND_COMMA,         // after a quoted operand and a comma
  S_POSTFIX_BLANKS,        // after the postfix and blanks
  S_THIRD,                 // in the third word
  S_THIRD_BLANKS,          // after the third word and blanks
  S_THIRD_COMMA,           // after the third word and a comma
  S_EMITTING,              // an instruction waits for room in the output area
  S_COMMENT,               // skipping a comment
  S_DONE,                  // END, an error or the end-of-file byte
  STATE_COUNT
};

enum Token { TOKEN_NUMBER, TOKEN_TEXT, TOKEN_WORDS };

// ---- Actions ----------------------------------------------------------------------------------

// What an action tells the machine: take the transition's next state, stay where it is, wait
// in S_EMITTING until the finished instruction is out (then go on to the next state), or stop
// with an error.
enum Result { NEXT, STAY, EMIT, FAIL };
using Action = Result (*)(Compiler*, uint8_t);

// A line of the report. A reason says why the listing is refused (an "Error: ..." line): once one
// is given, the refusal needs no other.
enum LineKind { LINE_NOTE, LINE_REASON };

void say_kind(Compiler* c, LineKind kind, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
void say_kind(Compiler* c, LineKind kind, const char* format, va_list args) {
  char line[256];
  std::vsnprintf(line, sizeof line, format, args);
  c->report += line;
  c->report += '\n';
  if (kind == LINE_REASON) c->reason_given = true;
}

void say_line(Compiler* c, const char* format, ...) __attribute__((format(printf, 2, 3)));
void say_line(Compiler* c, const char* format, ...) {
  va_list args;
  va_start(args, format);
  say_kind(c, LINE_NOTE, format, args);
  va_end(args);
}

void say_reason(Compiler* c, const char* format, ...) __attribute__((format(printf, 2, 3)));
void say_reason(Compiler* c, const char* format, ...) {
  va_list args;
  va_start(args, format);
  say_kind(c, LINE_REASON, format, args);
  va_end(args);
}

std::string written(const char* chars, int n) {
  return std::string(chars, static_cast<std::size_t>(n));
}

// Fails with the rule's message when `refusal` names one.
Result ok(Compiler* c, const char* refusal) {
  if (refusal == nullptr) return NEXT;
  say_reason(c, "%s", refusal);
  return FAIL;
}

void start_token(Compiler* c, Token token) {
  c->token = token;
  start_number(&c->number);
  c->word_len = c->postfix_len = c->third_len = c->quoted_len = 0;
  c->has_postfix = c->has_third = c->has_operand = c->append_text = c->escaping = false;
  c->key = KeyEntry{};
}

// Numbers.
Result begin_number(Compiler* c, uint8_t ch) {
  start_token(c, TOKEN_NUMBER);
  return ok(c, ch == '.' || ch == ',' ? number_point(&c->number, static_cast<char>(ch))
                                      : number_digit(&c->number, static_cast<char>(ch)));
}
Result begin_sign(Compiler* c, uint8_t ch) {
  start_token(c, TOKEN_NUMBER);
  return ok(c, number_sign(&c->number, static_cast<char>(ch)));
}
Result begin_exponent(Compiler* c, uint8_t ch) {
  start_token(c, TOKEN_NUMBER);
  return ok(c, number_exponent(&c->number, static_cast<char>(ch)));
}
Result digit(Compiler* c, uint8_t ch) {
  return ok(c, number_digit(&c->number, static_cast<char>(ch)));
}
Result point(Compiler* c, uint8_t ch) {
  return ok(c, number_point(&c->number, static_cast<char>(ch)));
}
Result comma_point(Compiler* c, uint8_t) { return ok(c, number_point(&c->number, ',')); }
Result exponent(Compiler* c, uint8_t ch) {
  return ok(c, number_exponent(&c->number, static_cast<char>(ch)));
}
Result sign(Compiler* c, uint8_t ch) {
  return ok(c, number_sign(&c->number, static_cast<char>(ch)));
}
Result blank(Compiler* c, uint8_t) { return ok(c, number_blank(&c->number)); }
Result closed(Compiler* c, uint8_t) {
  number_closed(&c->number);
  return NEXT;
}

Result word_char(Compiler* c, uint8_t ch) {
  if (c->word_len == static_cast<int>(sizeof c->word))
    return ok(c, "Error: an instruction name holds at most 8 characters.");
  c->word[c->word_len++] = static_cast<char>(ch);
  return NEXT;
}

// The characters of a number so far become the start of a word (1/X, E^X, ENTER, .END.).
Result number_to_word(Compiler* c, uint8_t ch) {
  if (!number_may_become_word(c->number)) return FAIL;
  NumberEntry typed = c->number;
  start_token(c, TOKEN_WORDS);
  std::memcpy(c->word, typed.typed, static_cast<std::size_t>(typed.typed_count));
  c->word_len = typed.typed_count;
  return word_char(c, ch);
}

// Texts and quoted operands.
Result text_char(Compiler* c, uint8_t ch) {
  if (c->quoted_len == TEXT_CHARS_MAX)
    return ok(c, "Error: at most 60 characters may stand between the quotes.");
  c->quoted[c->quoted_len++] = static_cast<char>(ch);
  c->escaping = ch == '\\' && !c->escaping;
  return NEXT;
}
void open_quote(Compiler* c, uint8_t quote) {
  c->quote = quote;
  c->quoted_len = 0;
  c->escaping = false;
}
Result begin_text(Compiler* c, uint8_t ch) {
  start_token(c, TOKEN_TEXT);
  open_quote(c, ch);
  return NEXT;
}
// A quote closes the text unless it is the other quote character or follows a single backslash.
Result text_quote(Compiler* c, uint8_t ch) {
  if (ch == c->quote && !c->escaping) return NEXT;
  return text_char(c, ch) == FAIL ? FAIL : STAY;
}
// Two quotes right after the closing one stand for one quote inside the text.
Result doubled_quote(Compiler* c, uint8_t ch) { return ch == c->quote ? text_char(c, ch) : FAIL; }
// T or an append word directly followed by a quote starts a text.
Result word_text(Compiler* c, uint8_t ch) {
  std::string_view word(c->word, static_cast<std::size_t>(c->word_len));
  if (!is_text_word(word) && !is_append_word(word))
    return ok(c, "Error: a blank must stand between an instruction and its quoted operand.");
  c->token = TOKEN_TEXT;
  c->append_text = is_append_word(word);
  open_quote(c, ch);
  return NEXT;
}
Result begin_operand(Compiler* c, uint8_t ch) {
  c->has_operand = true;
  open_quote(c, ch);
  return NEXT;
}

// Words.
Result begin_word(Compiler* c, uint8_t ch) {
  start_token(c, TOKEN_WORDS);
  return word_char(c, ch);
}
Result postfix_char(Compiler* c, uint8_t ch) {
  c->has_postfix = true;
  if (c->postfix_len == static_cast<int>(sizeof c->postfix))
    return ok(c, "Error: a postfix holds at most 5 characters.");
  c->postfix[c->postfix_len++] = static_cast<char>(ch);
  return NEXT;
}
// XROM's postfix mm,ff is the one that holds a comma.
Result xrom_comma(Compiler* c, uint8_t ch) {
  std::string_view postfix(c->postfix, static_cast<std::size_t>(c->postfix_len));
  if (!same_word(std::string_view(c->word, static_cast<std::size_t>(c->word_len)), "XROM") ||
      postfix.find(',') != std::string_view::npos || postfix_char(c, ',') == FAIL)
    return FAIL;
  return postfix_char(c, ch);
}
Result third_char(Compiler* c, uint8_t ch) {
  c->has_third = true;
  if (c->third_len == static_cast<int>(sizeof c->third))
    return ok(c, "Error: the word after IND holds at most 3 characters.");
  c->third[c->third_len++] = static_cast<char>(ch);
  return NEXT;
}

// Key assignments after LBL "name".
Result key_syntax(Compiler* c, uint8_t) {
  say_reason(c, "Error: invalid syntax for KEY assignment.");
  return FAIL;
}
bool label_word(const Compiler* c) {
  return same_word(std::string_view(c->word, static_cast<std::size_t>(c->word_len)), "LBL");
}
constexpr const char* kKeyOnlyAfterLabel = "Error: only LBL \"name\" takes a key assignment.";
Result key_begin(Compiler* c, uint8_t ch) {
  if (!label_word(c)) return ok(c, kKeyOnlyAfterLabel);
  if (ch != 'K' && ch != 'k') return FAIL;
  c->key.letters = 1;
  return NEXT;
}
Result key_letter(Compiler* c, uint8_t ch) {
  static constexpr std::string_view kKey = "KEY";
  if (c->key.letters >= 3 || !same_word(std::string_view(reinterpret_cast<const char*>(&ch), 1),
                                        kKey.substr(static_cast<std::size_t>(c->key.letters), 1)))
    return key_syntax(c, ch);
  ++c->key.letters;
  return NEXT;
}
Result key_word_done(Compiler* c, uint8_t ch) {
  return c->key.letters == 3 ? NEXT : key_syntax(c, ch);
}
Result key_colon(Compiler* c, uint8_t ch) {
  if (!label_word(c)) return ok(c, kKeyOnlyAfterLabel);
  return key_word_complete(c->key) ? NEXT : key_syntax(c, ch);
}
Result key_sign(Compiler* c, uint8_t ch) {
  if (!key_word_complete(c->key)) return key_syntax(c, ch);
  c->key.shifted = ch == '-';
  return NEXT;
}
Result key_row(Compiler* c, uint8_t ch) {
  if (!key_word_complete(c->key) || ch < '1' || ch > '8') return key_syntax(c, ch);
  c->key.row = ch - '0';
  return NEXT;
}
Result key_column(Compiler* c, uint8_t ch) {
  if (ch < '1' || ch > '5') return key_syntax(c, ch);
  if (!key_allowed(c->key.row, ch - '0')) {
    say_reason(c, "Error: invalid KEY assignment.");
    return FAIL;
  }
  c->key.column = ch - '0';
  c->key.present = true;
  return NEXT;
}

// Emitting: the instruction that has been read, with the messages of its errors.
bool operand_instruction(Compiler* c, std::string_view word, bool plain, Instruction* in) {
  EncodedText text;
  if (!encode_text(std::string_view(c->quoted, static_cast<std::size_t>(c->quoted_len)), plain,
                   &text)) {
    say_reason(c, "Error: a text ends with a lone backslash (write \\\\ for a backslash).");
    return false;
  }
  int key = c->key.present ? key_encode(c->key.row, c->key.column, c->key.shifted) : -1;
  switch (word_with_operand(word, text, key, c->options.global_letters, in)) {
    case OPERAND_OK:
      return true;
    case OPERAND_TOO_LONG:
      say_reason(c, "Error: alpha (global) postfix too long.");
      return false;
    case OPERAND_TEXT_TOO_LONG:
      say_reason(c, "Error: a text holds at most 15 bytes.");
      return false;
    case OPERAND_UNKNOWN_NAME:
      say_reason(c, "Error: unrecognized alpha-postfix[ \"%s\" ], use: [ XROM mm,ff ]",
                 written(c->quoted, c->quoted_len).c_str());
      return false;
    case OPERAND_UNKNOWN_WORD:
      say_reason(c, "Error: unrecognized prefix[ %s ]", std::string(word).c_str());
      return false;
  }
  return false;
}

bool words_instruction(Compiler* c, Instruction* in) {
  std::string word = written(c->word, c->word_len);
  std::string postfix = written(c->postfix, c->postfix_len);
  std::string third = written(c->third, c->third_len);
  if (c->has_operand) return operand_instruction(c, word, is_text_word(word), in);
  if (c->has_third) {
    if (word_indirect(word, postfix, third, in)) return true;
    say_reason(c, "Error: unrecognized instruction[ %s %s %s ]", word.c_str(), postfix.c_str(),
               third.c_str());
    return false;
  }
  if (c->has_postfix) {
    if (word_with_postfix(word, postfix, in)) return true;
    say_reason(c, "Error: unrecognized instruction[ %s %s ]", word.c_str(), postfix.c_str());
    return false;
  }
  if (word_alone(word, in)) return true;
  say_reason(c, "Error: invalid or imcomplete instruction[ %s ]", word.c_str());
  say_line(c, "If [ %s ] is an external module function, use: [ XROM mm,ff ]", word.c_str());
  return false;
}

Result emit(Compiler* c, uint8_t) {
  Instruction in;
  bool built = true;
  switch (c->token) {
    case TOKEN_NUMBER:
      encode_number(c->number, c->last_was_number, &in);
      break;
    // A text after T or an append word compiles as that word's quoted operand would.
    case TOKEN_TEXT:
      built = operand_instruction(c, c->append_text ? ">" : "T", !c->append_text, &in);
      break;
    default:
      built = words_instruction(c, &in);
      break;
  }
  if (!built) return FAIL;
  if (in.end) {
    say_line(c, " .END. on line %d", c->line);
    c->status = COMPILE_END;
    return NEXT;
  }
  c->last_was_number = in.number;
  c->pending = in;
  return EMIT;
}

// ---- The transition table ---------------------------------------------------------------------

// Which listings a transition applies to.
enum Mode : uint8_t { ALWAYS, NUMBERED, UNNUMBERED };  // with /n, without /n

struct Transition {
  State state;
  Classes chars;
  Mode mode;
  Action action;  // nullptr: none
  State next;
  bool again = false;  // the character is read once more, in the next state
};

// For each state, what each character does. A character no row names is a syntax error. Where
// two rows name the same class, the first one counts. "Ends" are the line end (after which the
// machine is at a line start, or done after the end-of-file byte) and a comment; a comma
// followed by a blank or tab is the separator between two instructions on one line.
constexpr Transition kTransitions[] = {
    // Line start: white space, empty lines, comments; with /n a line number comes first.
    {S_LINE_START, BLANK | CR | NUL, ALWAYS, nullptr, S_LINE_START},
    {S_LINE_START, LINE_END, ALWAYS, nullptr, S_LINE_START},
    {S_LINE_START, DIGIT, NUMBERED, nullptr, S_LINE_NUMBER},
    {S_LINE_START, COMMENT, ALWAYS, nullptr,
     S_COMMENT},  // a line of only a comment needs no number
    {S_LINE_START, NUMBER_START, UNNUMBERED, begin_number, S_MANTISSA},
    {S_LINE_START, SIGN, UNNUMBERED, begin_sign, S_SIGN},
    {S_LINE_START, E, UNNUMBERED, begin_exponent, S_LEADING_E},
    {S_LINE_START, QUOTE, UNNUMBERED, begin_text, S_TEXT},
    {S_LINE_START, WORD_START, UNNUMBERED, begin_word, S_WORD},

    {S_LINE_NUMBER, DIGIT, ALWAYS, nullptr, S_LINE_NUMBER},
    {S_LINE_NUMBER, BLANK | NUL, ALWAYS, nullptr, S_AFTER_LINE_NUMBER},
    {S_LINE_NUMBER, CR, ALWAYS, nullptr, S_AFTER_LINE_NUMBER_CR},
    {S_LINE_NUMBER, LINE_END, ALWAYS, nullptr, S_LINE_START},

    // An empty numbered line is a line of its own, with or without blanks after the number.
    {S_AFTER_LINE_NUMBER, BLANK | NUL, ALWAYS, nullptr, S_AFTER_LINE_NUMBER},
    {S_AFTER_LINE_NUMBER, CR, ALWAYS, nullptr, S_AFTER_LINE_NUMBER_CR},
    {S_AFTER_LINE_NUMBER, LINE_END, ALWAYS, nullptr, S_LINE_START},
    {S_AFTER_LINE_NUMBER, COMMENT, ALWAYS, nullptr, S_COMMENT},
    {S_AFTER_LINE_NUMBER, NUMBER_START, ALWAYS, begin_number, S_MANTISSA},
    {S_AFTER_LINE_NUMBER, SIGN, ALWAYS, begin_sign, S_SIGN},
    {S_AFTER_LINE_NUMBER, E, ALWAYS, begin_exponent, S_LEADING_E},
    {S_AFTER_LINE_NUMBER, QUOTE, ALWAYS, begin_text, S_TEXT},
    {S_AFTER_LINE_NUMBER, WORD_START, ALWAYS, begin_word, S_WORD},

    {S_AFTER_LINE_NUMBER_CR, BLANK | CR | NUL, ALWAYS, nullptr, S_AFTER_LINE_NUMBER_CR},
    {S_AFTER_LINE_NUMBER_CR, LINE_END, ALWAYS, nullptr, S_LINE_START},
    {S_AFTER_LINE_NUMBER_CR, COMMENT, ALWAYS, nullptr, S_COMMENT},

    // + or -: the one-byte function alone, else the sign of a number (or the start of a word).
    {S_SIGN, DIGIT, ALWAYS, digit, S_MANTISSA},
    {S_SIGN, POINT, ALWAYS, point, S_MANTISSA},
    {S_SIGN, COMMA, ALWAYS, nullptr, S_SIGN_COMMA},
    {S_SIGN, E, ALWAYS, exponent, S_EXPONENT},
    {S_SIGN, BLANK | CR, ALWAYS, closed, S_SIGN_BLANKS},
    {S_SIGN, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_SIGN, COMMENT, ALWAYS, emit, S_COMMENT},
    {S_SIGN, SIGN | NOT_NUMBER, ALWAYS, number_to_word, S_WORD},

    {S_SIGN_BLANKS, BLANK | CR, ALWAYS, nullptr, S_SIGN_BLANKS},
    {S_SIGN_BLANKS, COMMA, ALWAYS, nullptr, S_SIGN_COMMA},
    {S_SIGN_BLANKS, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_SIGN_BLANKS, COMMENT, ALWAYS, emit, S_COMMENT},

    // A comma is the separator when a blank follows, else the decimal point (-,5 is -.5).
    {S_SIGN_COMMA, BLANK, ALWAYS, emit, S_LINE_START},
    {S_SIGN_COMMA, ANY & ~(LINE_END | COMMA | QUOTE | NUL), ALWAYS, comma_point, S_MANTISSA, true},

    {S_MANTISSA, DIGIT, ALWAYS, digit, S_MANTISSA},
    {S_MANTISSA, POINT, ALWAYS, point, S_MANTISSA},
    {S_MANTISSA, COMMA, ALWAYS, nullptr, S_NUMBER_COMMA},
    {S_MANTISSA, E, ALWAYS, exponent, S_EXPONENT},
    {S_MANTISSA, SIGN, ALWAYS, sign, S_EXPONENT},  // 1.5-3 is 1.5 E-3
    {S_MANTISSA, BLANK, ALWAYS, blank, S_NUMBER_BLANKS},
    {S_MANTISSA, CR, ALWAYS, closed, S_NUMBER_TRAILING},
    {S_MANTISSA, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_MANTISSA, COMMENT, ALWAYS, emit, S_COMMENT},
    {S_MANTISSA, NOT_NUMBER, ALWAYS, number_to_word, S_WORD},  // 1/X, 10^X

    {S_LEADING_E, DIGIT, ALWAYS, digit, S_EXPONENT},
    {S_LEADING_E, SIGN, ALWAYS, sign, S_EXPONENT},
    {S_LEADING_E, BLANK, ALWAYS, blank, S_EXPONENT},
    {S_LEADING_E, CR, ALWAYS, closed, S_NUMBER_TRAILING},
    {S_LEADING_E, COMMA, ALWAYS, nullptr, S_NUMBER_COMMA},
    {S_LEADING_E, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_LEADING_E, COMMENT, ALWAYS, emit, S_COMMENT},
    {S_LEADING_E, POINT | E | NOT_NUMBER, ALWAYS, number_to_word, S_WORD},  // ENTER, E^X

    {S_NUMBER_BLANKS, BLANK, ALWAYS, nullptr, S_NUMBER_BLANKS},
    {S_NUMBER_BLANKS, E, ALWAYS, exponent, S_EXPONENT},  // 1.5 E-3
    {S_NUMBER_BLANKS, CR, ALWAYS, nullptr, S_NUMBER_TRAILING},
    {S_NUMBER_BLANKS, COMMA, ALWAYS, nullptr, S_NUMBER_COMMA},
    {S_NUMBER_BLANKS, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_NUMBER_BLANKS, COMMENT, ALWAYS, emit, S_COMMENT},

    // A blank may follow the E, not an exponent digit; a CR may.
    {S_EXPONENT, DIGIT, ALWAYS, digit, S_EXPONENT},
    {S_EXPONENT, SIGN, ALWAYS, sign, S_EXPONENT},
    {S_EXPONENT, BLANK, ALWAYS, blank, S_EXPONENT},
    {S_EXPONENT, CR, ALWAYS, closed, S_NUMBER_TRAILING},
    {S_EXPONENT, COMMA, ALWAYS, nullptr, S_NUMBER_COMMA},
    {S_EXPONENT, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_EXPONENT, COMMENT, ALWAYS, emit, S_COMMENT},
    {S_EXPONENT, POINT | E | NOT_NUMBER, ALWAYS, number_to_word, S_WORD},

    {S_NUMBER_TRAILING, BLANK | CR, ALWAYS, nullptr, S_NUMBER_TRAILING},
    {S_NUMBER_TRAILING, COMMA, ALWAYS, nullptr, S_NUMBER_COMMA},
    {S_NUMBER_TRAILING, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_NUMBER_TRAILING, COMMENT, ALWAYS, emit, S_COMMENT},

    // The separator, or a comma as the decimal point; before the line end or another comma, an
    // error.
    {S_NUMBER_COMMA, BLANK, ALWAYS, emit, S_LINE_START},
    {S_NUMBER_COMMA, ANY & ~(LINE_END | COMMA | QUOTE | NUL), ALWAYS, comma_point, S_MANTISSA,
     true},

    // The closing quote (text_quote stays in the text for a quote that belongs to it).
    {S_TEXT, QUOTE, ALWAYS, text_quote, S_AFTER_TEXT},
    {S_TEXT, TEXT_CHAR, ALWAYS, text_char, S_TEXT},

    {S_AFTER_TEXT, QUOTE, ALWAYS, doubled_quote, S_TEXT},
    {S_AFTER_TEXT, BLANK | CR, ALWAYS, nullptr, S_TEXT_BLANKS},
    {S_AFTER_TEXT, COMMA, ALWAYS, nullptr, S_TEXT_COMMA},
    {S_AFTER_TEXT, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_AFTER_TEXT, COMMENT, ALWAYS, emit, S_COMMENT},

    {S_TEXT_BLANKS, BLANK | CR, ALWAYS, nullptr, S_TEXT_BLANKS},
    {S_TEXT_BLANKS, COMMA, ALWAYS, nullptr, S_TEXT_COMMA},
    {S_TEXT_BLANKS, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_TEXT_BLANKS, COMMENT, ALWAYS, emit, S_COMMENT},

    {S_TEXT_COMMA, BLANK, ALWAYS, emit, S_LINE_START},

    // A word of up to 8 characters; T or an append word may run straight into a text.
    {S_WORD, WORD_CHAR, ALWAYS, word_char, S_WORD},
    {S_WORD, BLANK, ALWAYS, nullptr, S_WORD_BLANKS},
    {S_WORD, CR, ALWAYS, nullptr, S_WORD_CR},
    {S_WORD, COMMA, ALWAYS, nullptr, S_WORD_COMMA},
    {S_WORD, QUOTE, ALWAYS, word_text, S_TEXT},
    {S_WORD, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_WORD, SEMICOLON, ALWAYS, emit, S_COMMENT},

    // After a CR only blanks, the line end, a comment or the separator may follow.
    {S_WORD_CR, BLANK | CR, ALWAYS, nullptr, S_WORD_CR},
    {S_WORD_CR, COMMA, ALWAYS, nullptr, S_WORD_COMMA},
    {S_WORD_CR, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_WORD_CR, COMMENT, ALWAYS, emit, S_COMMENT},

    {S_WORD_COMMA, BLANK, ALWAYS, emit, S_LINE_START},

    {S_WORD_BLANKS, BLANK, ALWAYS, nullptr, S_WORD_BLANKS},
    {S_WORD_BLANKS, CR, ALWAYS, nullptr, S_WORD_CR},
    {S_WORD_BLANKS, COMMA, ALWAYS, nullptr, S_WORD_COMMA},
    {S_WORD_BLANKS, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_WORD_BLANKS, COMMENT, ALWAYS, emit, S_COMMENT},
    {S_WORD_BLANKS, QUOTE, ALWAYS, begin_operand, S_OPERAND},
    {S_WORD_BLANKS, NEXT_WORD, ALWAYS, postfix_char, S_POSTFIX},

    // The postfix, up to 5 characters.
    {S_POSTFIX, WORD_CHAR, ALWAYS, postfix_char, S_POSTFIX},
    {S_POSTFIX, BLANK, ALWAYS, nullptr, S_POSTFIX_BLANKS},
    {S_POSTFIX, CR, ALWAYS, nullptr, S_POSTFIX_CR},
    {S_POSTFIX, COMMA, ALWAYS, nullptr, S_POSTFIX_COMMA},
    {S_POSTFIX, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_POSTFIX, SEMICOLON, ALWAYS, emit, S_COMMENT},

    {S_POSTFIX_CR, BLANK | CR, ALWAYS, nullptr, S_POSTFIX_CR},
    {S_POSTFIX_CR, COMMA, ALWAYS, nullptr, S_POSTFIX_COMMA},
    {S_POSTFIX_CR, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_POSTFIX_CR, COMMENT, ALWAYS, emit, S_COMMENT},

    {S_POSTFIX_COMMA, BLANK, ALWAYS, emit, S_LINE_START},
    {S_POSTFIX_COMMA, DIGIT, ALWAYS, xrom_comma, S_POSTFIX},  // XROM 25,46

    {S_POSTFIX_BLANKS, BLANK, ALWAYS, nullptr, S_POSTFIX_BLANKS},
    {S_POSTFIX_BLANKS, CR, ALWAYS, nullptr, S_POSTFIX_CR},
    {S_POSTFIX_BLANKS, COMMA, ALWAYS, nullptr, S_POSTFIX_COMMA},
    {S_POSTFIX_BLANKS, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_POSTFIX_BLANKS, COMMENT, ALWAYS, emit, S_COMMENT},
    {S_POSTFIX_BLANKS, NEXT_WORD, ALWAYS, third_char, S_THIRD},

    // The third word (RCL IND 05), up to 3 characters.
    {S_THIRD, WORD_CHAR, ALWAYS, third_char, S_THIRD},
    {S_THIRD, BLANK | CR, ALWAYS, nullptr, S_THIRD_BLANKS},
    {S_THIRD, COMMA, ALWAYS, nullptr, S_THIRD_COMMA},
    {S_THIRD, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_THIRD, SEMICOLON, ALWAYS, emit, S_COMMENT},

    {S_THIRD_BLANKS, BLANK | CR, ALWAYS, nullptr, S_THIRD_BLANKS},
    {S_THIRD_BLANKS, COMMA, ALWAYS, nullptr, S_THIRD_COMMA},
    {S_THIRD_BLANKS, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_THIRD_BLANKS, COMMENT, ALWAYS, emit, S_COMMENT},

    {S_THIRD_COMMA, BLANK, ALWAYS, emit, S_LINE_START},

    // A quoted operand (XEQ "ABC", LBL "NAME"), read as a text is.
    {S_OPERAND, QUOTE, ALWAYS, text_quote, S_AFTER_OPERAND},
    {S_OPERAND, TEXT_CHAR, ALWAYS, text_char, S_OPERAND},

    {S_AFTER_OPERAND, QUOTE, ALWAYS, doubled_quote, S_OPERAND},
    {S_AFTER_OPERAND, BLANK, ALWAYS, nullptr, S_LABEL_BLANKS},
    {S_AFTER_OPERAND, CR, ALWAYS, nullptr, S_OPERAND_TRAILING},
    {S_AFTER_OPERAND, COLON, ALWAYS, key_colon, S_KEY_COLON},  // LBL "AB":11
    {S_AFTER_OPERAND, COMMA, ALWAYS, nullptr, S_OPERAND_COMMA},
    {S_AFTER_OPERAND, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_AFTER_OPERAND, COMMENT, ALWAYS, emit, S_COMMENT},

    // After LBL "name": KEY, or a colon, may bring a key assignment (key_begin and key_colon
    // refuse them after any other word).
    {S_LABEL_BLANKS, BLANK, ALWAYS, nullptr, S_LABEL_BLANKS},
    {S_LABEL_BLANKS, CR, ALWAYS, nullptr, S_OPERAND_TRAILING},
    {S_LABEL_BLANKS, COMMA, ALWAYS, nullptr, S_OPERAND_COMMA},
    {S_LABEL_BLANKS, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_LABEL_BLANKS, COMMENT, ALWAYS, emit, S_COMMENT},
    {S_LABEL_BLANKS, COLON, ALWAYS, key_colon, S_KEY_COLON},
    {S_LABEL_BLANKS, OTHER, ALWAYS, key_begin, S_KEY_WORD},

    // KEY [:|=] [+|-] row column; anything else here is "invalid syntax for KEY assignment".
    {S_KEY_WORD, E | OTHER, ALWAYS, key_letter, S_KEY_WORD},
    {S_KEY_WORD, BLANK, ALWAYS, key_word_done, S_AFTER_KEY},
    {S_KEY_WORD, COLON | EQUALS, ALWAYS, key_colon, S_KEY_COLON},
    {S_KEY_WORD, SIGN, ALWAYS, key_sign, S_KEY_SIGN},
    {S_KEY_WORD, DIGIT, ALWAYS, key_row, S_KEY_ROW},
    {S_KEY_WORD, ANY, ALWAYS, key_syntax, S_KEY_WORD},

    {S_AFTER_KEY, BLANK, ALWAYS, nullptr, S_AFTER_KEY},
    {S_AFTER_KEY, COLON | EQUALS, ALWAYS, key_colon, S_KEY_COLON},
    {S_AFTER_KEY, SIGN, ALWAYS, key_sign, S_KEY_SIGN},
    {S_AFTER_KEY, DIGIT, ALWAYS, key_row, S_KEY_ROW},
    {S_AFTER_KEY, ANY, ALWAYS, key_syntax, S_AFTER_KEY},

    {S_KEY_COLON, BLANK, ALWAYS, nullptr, S_KEY_COLON},
    {S_KEY_COLON, SIGN, ALWAYS, key_sign, S_KEY_SIGN},
    {S_KEY_COLON, DIGIT, ALWAYS, key_row, S_KEY_ROW},
    {S_KEY_COLON, ANY, ALWAYS, key_syntax, S_KEY_COLON},

    {S_KEY_SIGN, BLANK, ALWAYS, nullptr, S_KEY_SIGN},
    {S_KEY_SIGN, DIGIT, ALWAYS, key_row, S_KEY_ROW},
    {S_KEY_SIGN, ANY, ALWAYS, key_syntax, S_KEY_SIGN},

    {S_KEY_ROW, DIGIT, ALWAYS, key_column, S_KEY_COLUMN},  // no blank between row and column
    {S_KEY_ROW, ANY, ALWAYS, key_syntax, S_KEY_ROW},

    {S_KEY_COLUMN, BLANK | CR, ALWAYS, nullptr, S_KEY_COLUMN},
    {S_KEY_COLUMN, COMMA, ALWAYS, nullptr, S_KEY_COMMA},
    {S_KEY_COLUMN, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_KEY_COLUMN, COMMENT, ALWAYS, emit, S_COMMENT},
    {S_KEY_COLUMN, ANY, ALWAYS, key_syntax, S_KEY_COLUMN},

    {S_KEY_COMMA, BLANK, ALWAYS, emit, S_LINE_START},
    {S_KEY_COMMA, ANY, ALWAYS, key_syntax, S_KEY_COMMA},

    {S_OPERAND_TRAILING, BLANK | CR, ALWAYS, nullptr, S_OPERAND_TRAILING},
    {S_OPERAND_TRAILING, COMMA, ALWAYS, nullptr, S_OPERAND_COMMA},
    {S_OPERAND_TRAILING, LINE_END, ALWAYS, emit, S_LINE_START},
    {S_OPERAND_TRAILING, COMMENT, ALWAYS, emit, S_COMMENT},

    {S_OPERAND_COMMA, BLANK, ALWAYS, emit, S_LINE_START},

    {S_COMMENT, LINE_END, ALWAYS, nullptr, S_LINE_START},
    {S_COMMENT, ANY, ALWAYS, nullptr, S_COMMENT},
};

// The table indexed by listing kind, state and class: the first row that applies, or nullptr.
struct TransitionIndex {
  const Transition* rows[2][STATE_COUNT][CLASS_COUNT] = {};
};

const TransitionIndex& transition_index() {
  static const TransitionIndex index = [] {
    TransitionIndex x;
    for (int numbered = 0; numbered < 2; ++numbered) {
      for (const Transition& t : kTransitions) {
        if (t.mode == (numbered ? UNNUMBERED : NUMBERED)) continue;
        for (int k = 0; k < CLASS_COUNT; ++k)
          if ((t.chars & bit(static_cast<CharClass>(k))) && x.rows[numbered][t.state][k] == nullptr)
            x.rows[numbered][t.state][k] = &t;
      }
    }
    return x;
  }();
  return index;
}

// ---- The machine ------------------------------------------------------------------------------

// The character as a message shows it.
std::string shown(uint8_t ch) {
  if (classify(ch) == K_LINE_END) return "the line end";
  if (ch >= 0x20 && ch <= 0x7E) return std::string(1, static_cast<char>(ch));
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\%02X", ch);
  return hex;
}

bool digits_only(const NumberEntry& e) {
  for (int i = 0; i < e.typed_count && i < static_cast<int>(sizeof e.typed); ++i)
    if (e.typed[i] < '0' || e.typed[i] > '9') return false;
  return e.typed_count > 0;
}

// Why the character `ch` cannot go on from the state the machine is in, when no rule of its own
// has said so.
void say_syntax_reason(Compiler* c, uint8_t ch) {
  const char* place = nullptr;
  switch (c->state) {
    case S_LINE_START:
      return say_reason(
          c, "Error: line number missing (with /n every instruction starts with its number).");
    case S_LINE_NUMBER:
      return say_reason(c, "Error: a blank must follow the line number, not [ %s ].",
                        shown(ch).c_str());
    case S_SIGN_COMMA:
    case S_NUMBER_COMMA:
    case S_TEXT_COMMA:
    case S_WORD_COMMA:
    case S_POSTFIX_COMMA:
    case S_THIRD_COMMA:
    case S_KEY_COMMA:
    case S_OPERAND_COMMA:
      return say_reason(
          c, "Error: a comma separates two instructions only with a blank or tab after it.");
    case S_TEXT:
    case S_OPERAND:
      return say_reason(c,
                        "Error: the text is not closed: a quote is missing before the line end.");
    case S_AFTER_LINE_NUMBER_CR:
    case S_WORD_CR:
    case S_POSTFIX_CR:
      return say_reason(c,
                        "Error: only blanks or a comment may follow a CR in the line, not [ %s ].",
                        shown(ch).c_str());
    case S_NUMBER_BLANKS:
      if (!c->options.line_numbers && digits_only(c->number) && classify(ch) == K_OTHER)
        return say_reason(
            c,
            "Error: [ %s ] cannot follow the number; a listing with line numbers is read with /n.",
            shown(ch).c_str());
      place = "the number";
      break;
    case S_SIGN_BLANKS:
      place = "the sign";
      break;
    case S_SIGN:
    case S_MANTISSA:
    case S_LEADING_E:
    case S_EXPONENT:
    case S_NUMBER_TRAILING:
      place = "the number";
      break;
    case S_AFTER_TEXT:
    case S_TEXT_BLANKS:
      place = "the text";
      break;
    case S_AFTER_OPERAND:
    case S_LABEL_BLANKS:
    case S_OPERAND_TRAILING:
      place = "the quoted operand";
      break;
    default:
      place = "the instruction";
      break;
  }
  say_reason(c, "Error: [ %s ] cannot follow %s here.", shown(ch).c_str(), place);
}

void fail(Compiler* c, uint8_t ch) {
  c->status = COMPILE_ERROR;
  if (!c->reason_given) say_syntax_reason(c, ch);
  say_line(c, "Compiler error on line %d.", c->line);
  c->state = S_DONE;
}

// Runs the transition of one listing character.
void step_char(Compiler* c, uint8_t ch) {
  if (c->state == S_DONE) return;
  CharClass k = classify(ch);
  const TransitionIndex& index = transition_index();
  for (;;) {
    const Transition* t = index.rows[c->options.line_numbers ? 1 : 0][c->state][k];
    Result r = t == nullptr ? FAIL : t->action == nullptr ? NEXT : t->action(c, ch);
    if (r == FAIL) return fail(c, ch);
    if (c->status == COMPILE_END) {
      c->state = S_DONE;
      return;
    }
    State next = r == STAY ? static_cast<State>(c->state) : t->next;
    if (r == EMIT) {
      c->resume = next;
      c->state = S_EMITTING;
    } else {
      c->state = next;
    }
    if (!t->again) break;
  }
  if (ch == END_OF_FILE) {
    // The end-of-file byte is a line end that also ends the listing.
    if (c->state == S_EMITTING)
      c->resume = S_DONE;
    else
      c->state = S_DONE;
  } else if (k == K_LINE_END) {
    ++c->line;
  }
}

// The UTF-8 forms of the two characters of the calculator's set that listings use beyond ASCII.
struct Utf8Form {
  std::string_view bytes;
  uint8_t listing_char;
};
constexpr Utf8Form kUtf8Forms[] = {{"\xE2\x94\x9C", LISTING_APPEND_MARK},
                                   {"\xCE\xA3", LISTING_SIGMA}};

// Takes one byte of the listing, reading a UTF-8 ├ or Σ as the one character it stands for.
void feed_byte(Compiler* c, uint8_t b) {
  if (c->held > 0) {
    const Utf8Form& form = kUtf8Forms[c->held_form];
    if (b == static_cast<uint8_t>(form.bytes[c->held])) {
      if (++c->held < form.bytes.size()) return;
      c->held = 0;
      return step_char(c, form.listing_char);
    }
    // Not that form after all: the bytes held are characters of their own. None of them can
    // finish an instruction, so none of them makes the machine wait for room.
    int held = c->held;
    c->held = 0;
    for (int i = 0; i < held; ++i)
      step_char(c, static_cast<uint8_t>(form.bytes[static_cast<std::size_t>(i)]));
  }
  for (int f = 0; f < static_cast<int>(sizeof kUtf8Forms / sizeof kUtf8Forms[0]); ++f) {
    if (b == static_cast<uint8_t>(kUtf8Forms[f].bytes[0])) {
      c->held = 1;
      c->held_form = f;
      return;
    }
  }
  step_char(c, b);
}

// Puts the pending instruction into the area if it fits, and moves on.
void put_pending(Compiler* c, uint8_t* out, std::size_t room, std::size_t* produced) {
  std::size_t n = static_cast<std::size_t>(c->pending.n);
  if (*produced + n > room) return;
  std::memcpy(out + *produced, c->pending.bytes, n);
  *produced += n;
  c->chain = chain_after(c->chain, c->pending);
  c->state = c->resume;
}

}  // namespace

void start_compiler(Compiler* c, const CompilerOptions& options) {
  *c = Compiler{};
  c->options = options;
  c->state = S_LINE_START;
}

CompileStep compile(Compiler* c, const char* chars, std::size_t n, uint8_t* out, std::size_t room) {
  CompileStep step;
  if (c->state == S_EMITTING) put_pending(c, out, room, &step.produced);
  while (step.consumed < n && c->state != S_EMITTING && c->state != S_DONE) {
    feed_byte(c, static_cast<uint8_t>(chars[step.consumed++]));
    if (c->state == S_EMITTING) put_pending(c, out, room, &step.produced);
  }
  if (c->state == S_DONE && c->status == COMPILE_NORMAL) c->status = COMPILE_END_OF_FILE;
  step.status = c->status;
  step.pending = c->state == S_EMITTING;
  step.chain_distance = c->chain;
  return step;
}

}  // namespace tarconv
