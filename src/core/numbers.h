// The two number forms of the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zor {

// Decimal: leading blanks are skipped, then digits are read up to the first non-digit.
// False when no digit follows the blanks. The value saturates at INT32_MAX; *used, when given,
// is the number of characters taken (blanks included).
bool read_decimal(std::string_view text, int32_t* value, std::size_t* used = nullptr);

// Hexadecimal: leading blanks are skipped, then 0-9, a-f, A-F are read into a 32-bit value
// (older digits shift out) up to the end of the text, a blank, "h" or "H". False when any other
// character comes first, or when there is no digit at all.
bool read_hex(std::string_view text, uint32_t* value);

}  // namespace zor
