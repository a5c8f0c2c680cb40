// The upper-case form of a word as the command line compares it: ASCII letters only, every other
// byte as it stands.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace zor {

inline std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace zor
