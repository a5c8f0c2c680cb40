// The 8-byte numbers of Series-T90 DATA files, written as text.
//
// Byte 4 = 0xFF: an integer of six BCD digits in bytes 7, 6, 5 (most significant first), where
// 900000 and above stand for value - 1000000. Otherwise a real: a 12-digit BCD mantissa in the
// nibbles of bytes 7 down to 2, negative when the low nibble of byte 1 is nonzero, and a 3-digit
// BCD exponent (high nibble of byte 1, then byte 0) where 500 and above stand for value - 1000.
#pragma once

#include <cstdint>
#include <string>

namespace zor {

inline constexpr int kT90NumberBytes = 8;

// "123456", "-1", "1.50000000000e2", "-2.50000000000e-3" (no "e" part for exponent 0). A real
// beyond the range of an IEEE double is held at its end: "1.797693134862315e+308" or
// "2.225073858507202e-308", with the mantissa's sign. A nibble above 9 shows as its hex digit.
std::string t90_number_text(const uint8_t* number);

}  // namespace zor
