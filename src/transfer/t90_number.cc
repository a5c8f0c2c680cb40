// Series-T90 numbers in text.
#include "transfer/t90_number.h"

namespace zor {

namespace {

constexpr const char* kLargestMantissa = "1.797693134862315";   // DBL_MAX = 1.797693134862315e+308
constexpr const char* kSmallestMantissa = "2.225073858507202";  // DBL_MIN = 2.225073858507202e-308
constexpr int kExponentLimit = 308;

int high(uint8_t byte) { return byte >> 4; }
int low(uint8_t byte) { return byte & 0x0F; }
char digit(int nibble) { return "0123456789ABCDEF"[nibble]; }

std::string integer_text(const uint8_t* b) {
  int32_t value = 0;
  // Bytes 7, 6, 5 holding 12 34 56 hex build up as 12, 1234, 123456.
  for (int i = 7; i >= 5; --i) value = value * 100 + high(b[i]) * 10 + low(b[i]);
  if (value >= 900000) value -= 1000000;
  return std::to_string(value);
}

}  // namespace

std::string t90_number_text(const uint8_t* b) {
  // Byte 4 also lies within a real's mantissa, but 0xFF is no pair of BCD digits, so the test must
  // come before the real is decoded.
  if (b[4] == 0xFF) return integer_text(b);
  bool negative = low(b[1]) != 0;
  int exponent = 100 * high(b[1]) + 10 * high(b[0]) + low(b[0]);
  // 998 gives -(1000 - 998) = -2.
  if (exponent > 499) exponent = -(1000 - exponent);

  // d.ddddddddddd: the nibbles of bytes 7 down to 2, high nibble first.
  std::string mantissa;
  for (int i = 7; i >= 2; --i) {
    mantissa.push_back(digit(high(b[i])));
    mantissa.push_back(digit(low(b[i])));
    if (i == 7) mantissa.insert(1, 1, '.');
  }
  std::string sign = negative ? "-" : "";
  // Comparing as text orders the mantissas by value, since both have one digit before the point.
  // At exponent 308, 1.79769313486 is a prefix of the limit, sorts below it and stays;
  // 1.79769313487 is held.
  if (exponent > kExponentLimit || (exponent == kExponentLimit && mantissa >= kLargestMantissa))
    return sign + kLargestMantissa + "e+308";
  // Here a prefix sorts below the limit too, so at exponent -308 2.22507385850 is held and
  // 2.22507385851 stays.
  if (exponent < -kExponentLimit || (exponent == -kExponentLimit && mantissa <= kSmallestMantissa))
    return sign + kSmallestMantissa + "e-308";
  if (exponent == 0) return sign + mantissa;
  return sign + mantissa + "e" + std::to_string(exponent);
}

}  // namespace zor
