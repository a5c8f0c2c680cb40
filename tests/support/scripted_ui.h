// A stand-in for the menu's Ui in the tests of the commands: it collects the lines a command
// shows and answers its YES/NO questions from a script, so a handler runs as the menu calls it,
// without a terminal. While a ScriptedUi lives the program is in menu mode.
#pragma once

#include <string>
#include <vector>

#include "core/ui.h"

namespace zor {

enum ScriptedAnswer : int {
  ANSWER_NO = 0,
  ANSWER_YES = 1,
  ANSWER_ESC = 2,
  ANSWER_YES_THEN_ESC = 3
};

class ScriptedUi {
 public:
  explicit ScriptedUi(std::vector<int> answers = {});
  ~ScriptedUi();
  ScriptedUi(const ScriptedUi&) = delete;
  ScriptedUi& operator=(const ScriptedUi&) = delete;

  // Shows HEXDUMP's heading and blocks with the given functions instead of as lines.
  void set_dump_view(bool (*heading)(void*, const std::string&), int (*block)(void*, DumpBlock&));

  // One answer per question; ANSWER_YES_THEN_ESC: yes, then Esc at the next poll.
  std::vector<int> answers;
  std::vector<std::string> questions;  // as the menu words them
  std::string results;                 // kind 0 lines, each followed by "\n"
  std::string messages;                // kind 1 and 2 lines
  bool esc_at_next_poll = false;

 private:
  Ui ui_;
  UiScope scope_;
};

}  // namespace zor
