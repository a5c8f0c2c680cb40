// The pieces the compiler's state machine (compiler_scanner.cc) calls once it knows what it has
// read: the number being typed (compiler_number.cc), the escape rules of quoted texts
// (compiler_text.cc), the word lookups (compiler_words.cc), and global labels with their key
// assignments, the END chain distance and the END itself (compiler_label.cc).
#pragma once

#include <cstdint>
#include <string_view>

#include "tarconv/instruction_table.h"

namespace tarconv {

// One compiled instruction, ready for the output area.
struct Instruction {
  uint8_t bytes[MAX_INSTRUCTION_BYTES] = {};
  int n = 0;
  bool global_label = false;  // sets the END chain distance to its own length
  bool number = false;        // a number: a number right after it needs a null byte between
  bool end = false;           // END: no bytes here; compiling stops and the caller appends it
};

// ---- Numbers ----------------------------------------------------------------------------------

// A number as it is typed: the number-entry bytes so far and what the rules need to know.
struct NumberEntry {
  uint8_t bytes[16] = {};  // 0x10-0x19 digits, 0x1A point, 0x1B exponent, 0x1C minus
  int count = 0;
  char typed[8] = {};   // the first characters as typed, for a number that turns into a word
  int typed_count = 0;  // characters typed (blanks not counted)
  int digits = 0;       // mantissa digits
  int digits_before_point = 0;
  bool point = false;
  bool bare_point = false;  // the point was doubled: it stays a point without digits
  bool exponent = false;
  bool exponent_sign = false;
  int exponent_digits = 0;
  bool white = false;  // a blank, tab or CR has been read: no more number characters
};

void start_number(NumberEntry* e);
// Each takes one character and returns the message of the rule that refuses it there, or
// nullptr.
const char* number_digit(NumberEntry* e, char c);     // a mantissa or exponent digit
const char* number_point(NumberEntry* e, char c);     // "." (or a "," taken as the point)
const char* number_exponent(NumberEntry* e, char c);  // E or e
const char* number_sign(NumberEntry* e, char c);      // leading sign, or the exponent's sign
const char* number_blank(NumberEntry* e);  // a blank or tab (refused after an exponent digit)
void number_closed(NumberEntry* e);        // a CR, or blanks after a lone sign
// The characters so far may start a word instead (so 1/X and ENTER are words).
bool number_may_become_word(const NumberEntry& e);
// The instruction: the function + or - for a lone sign, else the number-entry bytes, with a
// null byte in front when the previous instruction was a number too.
void encode_number(const NumberEntry& e, bool after_number, Instruction* out);

// ---- Quoted texts -----------------------------------------------------------------------------

inline constexpr int TEXT_CHARS_MAX = 60;  // characters between the quotes
inline constexpr int TEXT_BYTES_MAX = 15;  // bytes of a text instruction
inline constexpr int NAME_BYTES_MAX = 14;  // a global label's name, an append text

struct EncodedText {
  uint8_t bytes[TEXT_CHARS_MAX] = {};
  int n = 0;
};

// Applies the escape rules to the characters between the quotes (at most TEXT_CHARS_MAX). `plain`
// (a text of its own, or after T) also makes a first 0xC3 the append mark. False when the text
// ends with a lone backslash (or is longer); the callers hold the result to their own limits.
bool encode_text(std::string_view chars, bool plain, EncodedText* out);

// ---- Words ------------------------------------------------------------------------------------

// Equal when the case of ASCII letters is ignored (instruction names are matched so).
bool same_word(std::string_view a, std::string_view b);
bool is_append_word(std::string_view word);  // ├ > |- \- >- -> APND APPND APPEND
bool is_text_word(std::string_view word);    // T, either case

// A word alone: END, a module function, an alternative form or a one-byte function.
bool word_alone(std::string_view word, Instruction* out);
// A word and a postfix (RCL 05, XROM 25,46, LBL a), and the three-word IND forms.
bool word_with_postfix(std::string_view word, std::string_view postfix, Instruction* out);
bool word_indirect(std::string_view word, std::string_view ind, std::string_view postfix,
                   Instruction* out);
// The postfix byte a postfix word names, or -1.
int postfix_byte(std::string_view postfix);

enum OperandResult {
  OPERAND_OK,
  OPERAND_TOO_LONG,       // a global label name or an append text over 14 bytes
  OPERAND_TEXT_TOO_LONG,  // any other operand over 15 bytes
  OPERAND_UNKNOWN_NAME,   // XROM with a name no module function has
  OPERAND_UNKNOWN_WORD,   // no instruction takes a quoted operand after this word
};
// A word and a quoted operand (already through the escape rules); `key` is the key assignment
// byte of LBL "name" KEY rc, or -1 without one.
OperandResult word_with_operand(std::string_view word, const EncodedText& operand, int key,
                                bool global_letters, Instruction* out);

// ---- Global labels, keys, END -----------------------------------------------------------------

// A key assignment as it is read: the letters of KEY, the sign, row and column.
struct KeyEntry {
  int letters = 0;  // of "KEY" matched so far (0 after a colon alone)
  bool shifted = false;
  int row = 0;
  int column = 0;
  bool present = false;  // row and column have been read
};

bool key_word_complete(const KeyEntry& k);  // no KEY word, or all three letters of it

void global_label(const uint8_t* name, int n, uint8_t key, Instruction* out);
// The chain distance after `put` has gone out: a global label starts it at its own length.
long chain_after(long distance, const Instruction& put);

}  // namespace tarconv
