// A compiled wildcard pattern for ZOR names (and, with ranges, DOS names).
#pragma once

#include <cstdint>

namespace zor {

// At most 49 positions survive compilation; the source text may be up to 67 characters.
inline constexpr int kPatternTextMax = 67;
inline constexpr int kPatternPositions = 49;
inline constexpr char kPatternRange = static_cast<char>(0xFF);  // marks a range position in `text`

struct NamePattern {
  int16_t has_wildcard = 0;  // "*", "?" or a range present
  int16_t has_range = 0;
  int16_t status = 0;  // 0, or -1 when the text is malformed
  // Literals, '*', '?', kPatternRange per range; NUL-terminated.
  char text[kPatternTextMax + 1] = {};
  uint16_t ranges[kPatternTextMax + 1] = {};  // literal char, or (lower << 8) | upper for a range
};

}  // namespace zor
