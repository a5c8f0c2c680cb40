// Name conversion between ZOR and DOS, the uniqueness walk, and the pattern language.
//
// Sections: the DOS character table; ZOR -> DOS names; DOS -> ZOR names; the uniqueness walk;
// the pattern compiler; the matcher; executable names.
#include "volume/names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace zor {

namespace {

constexpr std::array<char, 128> make_dos_table() {
  std::array<char, 128> table{};
  for (int c = 0; c < 128; ++c) table[c] = '_';
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<char>(c - 'a' + 'A');
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<char>(c);
  for (char c : std::string_view("!#$%&'()-^{}~`@")) table[static_cast<unsigned char>(c)] = c;
  return table;
}

constexpr std::array<char, 128> kDosTable = make_dos_table();

char unique_letter(int k) { return static_cast<char>('A' + k - 1); }

bool is_ascii_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

char dos_char(uint8_t byte) { return byte < 0x80 ? kDosTable[byte] : static_cast<char>(byte); }

// --- ZOR -> DOS ---------------------------------------------------------------------------

std::string make_dos_name(std::string_view zor_name, int k, bool keep_extension) {
  std::string out;
  const std::size_t n = std::min<std::size_t>(zor_name.size(), kNameBytes);
  if (n == 0 || zor_name[0] == ' ') {
    out.push_back('_');
  } else {
    for (std::size_t j = 0; j < n && zor_name[j] != ' '; ++j) {
      if (j == 8) {
        if (!keep_extension) break;
        out += '.';
      }
      out += dos_char(static_cast<uint8_t>(zor_name[j]));
    }
  }
  if (k > 0) {
    if (out.size() == 8) out += '.';
    out += unique_letter(k);
  }
  return out;
}

std::string normalize_dos_name(std::string_view dos_name, int k) {
  std::string out;
  bool dot_seen = false;
  bool in_extension = false;
  int extension_chars = 0;
  for (std::size_t i = 0; i < dos_name.size() && extension_chars < 3; ++i) {
    const char c = dos_name[i];
    if (c == '.') {
      if (dot_seen) continue;  // only the first dot has a meaning
      dot_seen = true;
      if (i == 0) {
        out += '_';
      } else if (i + 1 < dos_name.size()) {
        out += '.';
        in_extension = true;
      }
      continue;
    }
    if (in_extension) {
      ++extension_chars;
    } else if (i >= 8) {
      continue;
    }
    out += dos_char(static_cast<uint8_t>(c));
  }
  if (k > 0) {
    if (extension_chars == 3) {
      out.pop_back();
    } else if (!in_extension && out.size() == 8) {
      out += '.';
    }
    out += unique_letter(k);
  }
  return out;
}

// --- DOS -> ZOR ---------------------------------------------------------------------------

std::string dos_to_zor_name(std::string_view source, int k, bool keep_extension) {
  std::string out(kNameBytes, ' ');
  const std::size_t limit = keep_extension ? kNameBytes : 8;
  std::size_t used = 0;
  for (std::size_t i = 0; i < source.size() && used < limit; ++i) {
    const char c = source[i];
    if (c == ' ') break;
    if (c == '.') {
      if (!keep_extension) break;
      continue;
    }
    out[used++] = (is_ascii_alnum(c) || c == '_') ? c : '_';
  }
  if (k > 0) out[used < kNameBytes ? used : kNameBytes - 1] = unique_letter(k);
  return out;
}

// --- Uniqueness walk ----------------------------------------------------------------------

int choose_unique_name(const std::function<std::string(int k)>& build,
                       const std::function<int(const std::string& name)>& exists, bool try_letters,
                       std::string* name, int* k_out) {
  for (int k = 0; k <= kLastUniqueLetter; ++k) {
    *name = build(k);
    if (k_out) *k_out = k;
    const int taken = exists(*name);
    if (taken < 0) return taken;
    if (taken == 0) return NAME_FREE;
    if (!try_letters) return NAME_TAKEN;
  }
  return NAME_EXHAUSTED;
}

// --- Pattern compiler ---------------------------------------------------------------------

int compile_pattern(NamePattern& pattern, std::string_view text) {
  pattern = NamePattern{};
  // Only the part before the first blank (or NUL) is the pattern.
  const std::size_t end = text.find_first_of(std::string_view(" \0", 2));
  if (end != std::string_view::npos) text = text.substr(0, end);

  bool in_range = false, after_dash = false, has_lower = false, has_upper = false;
  uint8_t lower = 0, upper = 0;
  int p = 0;
  bool malformed = text.size() > static_cast<std::size_t>(kPatternTextMax);
  for (std::size_t i = 0; i < text.size() && !malformed; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == '[') {
      malformed = in_range;
      in_range = true;
    } else if (c == ']') {
      if (!has_lower || !has_upper || p >= kPatternPositions) {
        malformed = true;
        break;
      }
      if (upper < lower) std::swap(lower, upper);
      pattern.text[p] = kPatternRange;
      pattern.ranges[p] = static_cast<uint16_t>((lower << 8) | upper);
      ++p;
      in_range = after_dash = has_lower = has_upper = false;
      pattern.has_wildcard = 1;
      pattern.has_range = 1;
    } else if (c == '-' && in_range) {
      malformed = after_dash || !has_lower;
      after_dash = true;
    } else {
      if (c == '*' || c == '?') pattern.has_wildcard = 1;
      if (has_upper) {
        malformed = true;
      } else if (after_dash) {
        upper = c;
        has_upper = true;
      } else if (has_lower) {
        malformed = true;
      } else if (in_range) {
        lower = c;
        has_lower = true;
      } else if (p >= kPatternPositions) {
        malformed = true;
      } else {
        pattern.text[p] = static_cast<char>(c);
        // A literal 0xFF would read as a range; make it the range of that one byte.
        pattern.ranges[p] = c == 0xFF ? 0xFFFF : c;
        ++p;
      }
    }
  }
  if (malformed) {
    pattern = NamePattern{};
    pattern.status = -1;
    return -1;
  }
  // An unterminated range at the end is dropped.
  pattern.text[p] = '\0';
  return 0;
}

// --- Matcher ------------------------------------------------------------------------------
//
// A '*' that is not last tries every start s from j while s < n, so it may stand for nothing
// but never lets the rest of the pattern start at the end of the name. The states (i, j) at such
// a '*' that failed once are remembered, so many stars cost O(m * n * n), not exponential time.

namespace {

struct Matcher {
  std::string_view name;
  const char* text;
  const uint16_t* ranges;
  std::size_t m;
  std::vector<uint8_t> failed;  // (i, j) at a '*' already known not to match

  bool from(std::size_t i, std::size_t j) {
    const std::size_t n = name.size();
    for (; i < m; ++i, ++j) {
      const uint8_t c = static_cast<uint8_t>(text[i]);
      if (c == '*') {
        if (i + 1 == m) return true;
        if (failed.empty()) failed.assign(m * (n + 1), 0);
        uint8_t& known = failed[i * (n + 1) + j];
        if (known) return false;
        for (std::size_t s = j; s < n; ++s) {
          if (from(i + 1, s)) return true;
        }
        known = 1;
        return false;
      }
      if (j >= n) return false;
      const uint8_t b = static_cast<uint8_t>(name[j]);
      if (c == 0xFF) {
        if (b < (ranges[i] >> 8) || b > (ranges[i] & 0xFF)) return false;
      } else if (c != '?' && b != c) {
        return false;
      }
    }
    return j == name.size();
  }
};

}  // namespace

int match_name_pattern(std::string_view name, const char* text, const uint16_t* ranges) {
  Matcher matcher{name, text, ranges, std::strlen(text), {}};
  return matcher.from(0, 0) ? 1 : 0;
}

int match_name_pattern(std::string_view name, const NamePattern& pattern) {
  return match_name_pattern(name, pattern.text, pattern.ranges);
}

// --- Executable names ---------------------------------------------------------------------

int is_executable_name(std::string_view dos_name) {
  if (dos_name.size() < 4 || dos_name[dos_name.size() - 4] != '.') return 0;
  std::string ext(dos_name.substr(dos_name.size() - 3));
  for (char& c : ext) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return ext == "EXE" || ext == "COM" || ext == "SYS" ? 1 : 0;
}

}  // namespace zor
