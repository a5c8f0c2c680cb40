// The one interface between the command handlers and the user: every result and message line,
// prompt, question, page pause and progress line goes through the Ui in charge.
//
// The command line's Ui (ui_command_line.cc) is in charge unless the program runs in menu mode
// (RunOptions::command_line == 0) with a Ui installed: the menu installs its own with
// install_ui, the tests a scripted one (tests/support/scripted_ui.h). Handlers never write to a
// file descriptor themselves; they call show_line and the prompts of messages.h, ask_question
// and the progress calls below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zor {

// The questions a command asks. Each Ui words them its own way (question_text).
enum QuestionKind : int {
  QUESTION_PROCEED = 0,           // ZERODISK, before the directory goes
  QUESTION_PURGE = 1,             // ZORPURGE, per file; the subject is the file name
  QUESTION_CREATE_DIRECTORY = 2,  // a copy's missing DOS directory; the subject is its path
  QUESTION_ANOTHER_RUN = 3,       // ZORINIT, after a run (the command line only)
  kQuestionCount = 4,
};

// The text of a question with its subject, as the command line (menu false) or the menu words
// it. Empty when that Ui does not ask it.
std::string question_text(QuestionKind kind, std::string_view subject, bool menu);

// What a block view asks for after a block (HEXDUMP's paging and the menu's block editor).
enum DumpStep : int { DUMP_NEXT = 0, DUMP_PREV = 1, DUMP_END = 2 };

// The block on show.
struct DumpBlock {
  uint8_t* data = nullptr;  // its 256 bytes in the run buffer (an editor puts its saved copy back)
  uint32_t block = 0;       // absolute block number
  uint32_t index = 0;       // blocks of the range before it: its offset is index * 256
  bool first = false;       // it is the first block of the range
  bool last = false;        // ... the last
};

struct Ui {
  void* self;
  // Writes `text` as a line of `kind` (LINE_RESULT, LINE_MESSAGE, LINE_PROMPT). False when the
  // write failed.
  bool (*show_line)(void* self, std::string_view text, int kind);
  // Shows a prompt's text, waits for one key and, once it came, finishes the prompt with
  // `after` (what a terminal needs: a line feed, clearing the line). Returns the key.
  int (*prompt)(void* self, std::string_view text, std::string_view after);
  // One key (an extended key as scan code * 256, a click as the menu gives it); no abort handling.
  int (*wait_key)(void* self);
  // Drains waiting keys and clicks; sets the abort state on Esc (F8 in the menu).
  void (*poll_keys)(void* self);
  // Asks a question: 1 yes, 0 no, or -41 when the user left (Esc sets the abort state).
  int (*ask)(void* self, QuestionKind kind, std::string_view subject);
  // The bell; nothing where the Ui has none.
  void (*bell)(void* self);
  // A progress row: starts it with `row`, then shows `text` at `column` of it.
  void (*start_progress)(void* self, std::string_view row);
  void (*show_progress)(void* self, std::size_t column, std::string_view text);
  // HEXDUMP's heading and blocks where the Ui shows them itself (the menu's viewer and editor):
  // a heading false when it failed; a block a DumpStep or a negative code that ends the dump.
  // Null: the heading and the 16 lines of each block go out as result lines.
  bool (*dump_heading)(void* self, const std::string& text);
  int (*dump_block)(void* self, DumpBlock& block);
};

// The Ui in charge now.
const Ui& ui();
// True while an installed (menu or scripted) Ui is in charge.
bool menu_ui_active();
// Installs `installed` as the menu mode's Ui and returns the one it replaced (nullptr: none).
const Ui* install_ui(const Ui* installed);

// Keeps `installed` for the life of the guard.
class UiScope {
 public:
  explicit UiScope(const Ui* installed) : replaced_(install_ui(installed)) {}
  ~UiScope() { (void)install_ui(replaced_); }
  UiScope(const UiScope&) = delete;
  UiScope& operator=(const UiScope&) = delete;

 private:
  const Ui* replaced_;
};

// The command line's Ui.
const Ui& command_line_ui();

// Asks through the Ui in charge: 1 yes, 0 no, -41 when the user left. In menu mode a question
// after which the abort state is set counts as left.
[[nodiscard]] int ask_question(QuestionKind kind, std::string_view subject);
// The progress row of the Ui in charge.
void start_progress(std::string_view row);
void show_progress(std::size_t column, std::string_view text);

}  // namespace zor
