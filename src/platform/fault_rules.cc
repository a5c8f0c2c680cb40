/*
 * Turns the comma-separated text of fault rules into records and counts matching calls to decide
 * which of them fail. The parser checks only the shape of a rule; what a word means is left to the
 * caller, which can offer each word to read_count_word and report a rejected one through
 * fault_word_error. The running count belongs to the caller too, so nothing here keeps state
 * between calls.
 */
#include "platform/fault_rules.h"

#include <cctype>
#include <cstdlib>

namespace zor {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  // Empty pieces are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty piece.
  // So words[0] below always exists.
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string trimmed(const std::string& s) {
  std::string::size_type a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

}  // namespace

std::string fault_word_error(const FaultRule& rule, const std::string& word) {
  return "fault rule \"" + rule.text + "\": cannot understand \"" + word + "\"";
}

bool parse_fault_rules(const std::string& text, std::vector<FaultRule>* rules, std::string* error) {
  // Rules gather here first, so a bad one leaves *rules untouched.
  std::vector<FaultRule> parsed;
  for (const std::string& piece : split(text, ',')) {
    std::string rule_text = trimmed(piece);
    if (rule_text.empty()) continue;
    FaultRule rule;
    rule.text = rule_text;
    std::vector<std::string> words = split(rule_text, ':');
    rule.call = words[0];
    if (rule.call.empty() || rule.call.find('=') != std::string::npos) {
      *error = "fault rule \"" + rule_text + "\": no call named";
      return false;
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (words[i].empty()) {
        *error = fault_word_error(rule, words[i]);
        return false;
      }
      FaultWord w;
      std::string::size_type equals = words[i].find('=');
      w.setting = equals != std::string::npos;
      // Without '=' the position is npos and the whole word is the name. Only the first '=' cuts:
      // "a=b=c" has the value "b=c".
      w.name = words[i].substr(0, equals);
      if (w.setting) w.value = words[i].substr(equals + 1);
      rule.words.push_back(w);
    }
    parsed.push_back(rule);
  }
  rules->insert(rules->end(), parsed.begin(), parsed.end());
  return true;
}

int read_count_word(const FaultWord& word, int* nth, bool* from_then_on) {
  if (word.name == "from" && !word.setting) {
    *from_then_on = true;
    return 1;
  }
  if (word.name != "nth") return 0;
  char* end = nullptr;
  long n = std::strtol(word.value.c_str(), &end, 10);
  // "3x" stops at the x and is refused; a number too big for long comes back as the largest or
  // smallest long, which the range refuses.
  if (!word.setting || word.value.empty() || *end != '\0' || n < 1 || n > 1000000) return -1;
  *nth = static_cast<int>(n);
  return 1;
}

bool count_fault_call(int nth, bool from_then_on, int* seen) {
  // With nth 2 the second call fails; with from as well, the third and later ones do too. *seen
  // has to start at 0.
  ++*seen;
  return nth == 0 || *seen == nth || (from_then_on && *seen > nth);
}

}  // namespace zor
