// A stand-in for the menu's console in the tests of the maintenance commands: it collects the
// lines a command shows and answers its YES/NO questions from a script, so a handler runs as the
// menu calls it, without a terminal. While a ScriptedMenu lives the program is in menu mode.
#pragma once

#include <string>
#include <vector>

enum ScriptedAnswer : int { ANSWER_NO = 0, ANSWER_YES = 1, ANSWER_ESC = 2, ANSWER_YES_THEN_ESC = 3 };

class ScriptedMenu {
 public:
  explicit ScriptedMenu(std::vector<int> answers = {});
  ~ScriptedMenu();
  ScriptedMenu(const ScriptedMenu&) = delete;
  ScriptedMenu& operator=(const ScriptedMenu&) = delete;

  std::vector<int> answers;  // one per question; ANSWER_YES_THEN_ESC: yes, then Esc at the next poll
  std::vector<std::string> questions;
  std::string results;   // kind 0 lines, each followed by "\n"
  std::string messages;  // kind 1 and 2 lines
  bool esc_at_next_poll = false;
};
