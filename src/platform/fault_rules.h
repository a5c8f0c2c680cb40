// The text of fault rules, one syntax for both fault hooks (ZOR_DISK_FAULT for the diskette
// service, ZOR_DOS_FAULT for the DOS file calls): rules separated by commas, each the name of a
// call followed by words separated by colons; a word is a flag ("from") or a setting ("nth=3").
// Blanks around a rule are ignored. Every hook also shares the counting words nth=N and from.
#pragma once

#include <string>
#include <vector>

namespace zor {

struct FaultWord {
  std::string name;
  std::string value;  // after "=", for a setting
  bool setting = false;
};

struct FaultRule {
  std::string text;  // the rule as written, for messages
  std::string call;  // the first word
  std::vector<FaultWord> words;
};

// Cuts `text` into rules. False with a message for a rule without a call name or with an empty
// word.
bool parse_fault_rules(const std::string& text, std::vector<FaultRule>* rules, std::string* error);

// nth=N (1 to 1000000) and from, read into a rule's count: 1 when `word` is one of them, 0 when it
// is not, -1 when it is one with a bad value.
int read_count_word(const FaultWord& word, int* nth, bool* from_then_on);

// One more matching call: true when the count makes it fail (every call without nth, else the
// n-th, and with from every one after it too).
bool count_fault_call(int nth, bool from_then_on, int* seen);

// "fault rule "RULE": cannot understand "WORD"".
std::string fault_word_error(const FaultRule& rule, const std::string& word);

}  // namespace zor
