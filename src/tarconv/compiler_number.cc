// The number encoder: number-entry bytes as the characters of a number arrive, with the limits
// of the calculator's number entry. A number has at most 16 characters other than blanks: a
// sign, 10 digits, the point, E, a sign and 2 digits; the limits below keep it there, so the
// count needs no check of its own (counting the blank the de-compiler writes before E would
// refuse its own listing of a full-length number).
#include "tarconv/compiler_parts.h"

namespace tarconv {
namespace {

constexpr int MANTISSA_DIGITS = 10;
constexpr int DIGITS_BEFORE_POINT = 8;
constexpr int EXPONENT_DIGITS = 2;
constexpr int WORD_CHARS = 8;  // a number turns into a word only while shorter than a word can be

void typed(NumberEntry* e, char c) {
  if (e->typed_count < static_cast<int>(sizeof e->typed)) e->typed[e->typed_count] = c;
  ++e->typed_count;
}

void put(NumberEntry* e, uint8_t b) { e->bytes[e->count++] = b; }

}  // namespace

void start_number(NumberEntry* e) { *e = NumberEntry{}; }

const char* number_digit(NumberEntry* e, char c) {
  if (e->exponent) {
    if (e->exponent_digits == EXPONENT_DIGITS) return "Error: an exponent holds at most 2 digits.";
    ++e->exponent_digits;
  } else {
    if (e->digits == MANTISSA_DIGITS)
      return "Error: the mantissa of a number holds at most 10 digits.";
    if (e->bare_point)
      return "Error: a digit after a doubled point (.. is a point without digits).";
    ++e->digits;
    if (!e->point) ++e->digits_before_point;
  }
  typed(e, c);
  put(e, static_cast<uint8_t>(NUMBER_DIGIT_0 + (c - '0')));
  return nullptr;
}

const char* number_point(NumberEntry* e, char c) {
  if (e->exponent) return "Error: a decimal point in the exponent.";
  if (e->white) return "Error: a blank inside the number.";
  if (e->point) {
    // A second point right after a first one with no digit keeps that point as it is.
    bool bare = c == '.' && e->digits == 0 && !e->bare_point && e->count > 0 &&
                e->bytes[e->count - 1] == NUMBER_POINT;
    if (!bare) return "Error: a second decimal point in the number.";
    e->bare_point = true;
    typed(e, c);
    return nullptr;
  }
  if (e->digits_before_point > DIGITS_BEFORE_POINT)
    return "Error: at most 8 digits may stand before a decimal point.";
  e->point = true;
  typed(e, c);
  put(e, NUMBER_POINT);
  return nullptr;
}

const char* number_exponent(NumberEntry* e, char c) {
  if (e->exponent) return "Error: a second exponent in the number.";
  e->exponent = true;
  typed(e, c);
  put(e, NUMBER_EXPONENT);
  return nullptr;
}

const char* number_sign(NumberEntry* e, char c) {
  if (e->typed_count == 0) {  // the number's own sign; a plus sign is dropped
    typed(e, c);
    if (c == '-') put(e, NUMBER_MINUS);
    return nullptr;
  }
  // A sign right after the mantissa starts the exponent (1.5-3 is 1.5 E-3).
  if (!e->exponent) {
    e->exponent = true;
    put(e, NUMBER_EXPONENT);
  } else if (e->exponent_sign || e->exponent_digits > 0) {
    return "Error: a sign inside the exponent.";
  }
  e->exponent_sign = true;
  typed(e, c);
  if (c == '-') put(e, NUMBER_MINUS);
  return nullptr;
}

const char* number_blank(NumberEntry* e) {
  // A blank may stand before the E and after it, but not after the exponent's sign or digits.
  if (e->exponent_sign || e->exponent_digits > 0)
    return "Error: no blank or tab may follow the exponent; write a comment or \", \" right after "
           "it.";
  e->white = true;
  return nullptr;
}

void number_closed(NumberEntry* e) { e->white = true; }

bool number_may_become_word(const NumberEntry& e) { return !e.white && e.typed_count < WORD_CHARS; }

void encode_number(const NumberEntry& e, bool after_number, Instruction* out) {
  *out = Instruction{};
  if (e.typed_count == 1 && (e.typed[0] == '+' || e.typed[0] == '-')) {
    out->bytes[out->n++] = e.typed[0] == '+' ? 0x40 : 0x41;
    return;
  }
  out->number = true;
  if (after_number) out->bytes[out->n++] = 0x00;
  for (int i = 0; i < e.count; ++i) {
    uint8_t b = e.bytes[i];
    // A point without a digit stands for the digit 1 (a lone point is 1, -.E5 is -1E5), unless
    // it was doubled.
    if (b == NUMBER_POINT && e.digits == 0 && !e.bare_point) b = NUMBER_DIGIT_0 + 1;
    out->bytes[out->n++] = b;
  }
}

}  // namespace tarconv
