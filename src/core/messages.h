// Result and message lines, the message table, the abort state and the keyboard prompts.
// Every command reports through these; they go out through the Ui in charge (core/ui.h).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace zor {

enum LineKind : int {
  LINE_RESULT = 0,   // standard output
  LINE_MESSAGE = 1,  // standard error
  LINE_PROMPT = 2,   // standard error (prompt style in the menu)
};

// Writes text as a line of `kind` through the Ui in charge (on the command line: a line feed
// after it, on standard output or standard error). Returns false when the write failed.
bool show_line(std::string_view text, int kind);

// `text` with each "%s", "%d" or "%ld" replaced in turn by the next of `args` (never used as a
// format string, so a path from outside is shown as it is).
std::string fill_text(std::string_view text, std::initializer_list<std::string_view> args);

// Text of the message for `code` with `arg` in place of its "%s" (never used as a format string).
// Entries without text, and codes past the table, give the generic "There was an error in
// executing this function."; code 0 gives its own text and positive codes an empty one.
std::string format_message(int code, std::string_view arg);

// The message of a negative code: the DOS path (g_message_path) for -43 and -44, the drive
// text of the run for every other code. Empty for codes 0 and above and for ERR_SHOWN (the
// command said it itself).
std::string message_text(int code);
// Shows message_text(code) on the command line; the menu shows message_text in its message area
// itself.
void show_message(int code);

// The DOS path or file name that messages -43 and -44 name.
extern std::string g_message_path;

// The abort state: 0 running, 1 the user pressed Esc (F8 in the menu), 2 refused/left at once.
enum AbortState : int { ABORT_NONE = 0, ABORT_USER = 1, ABORT_QUIET = 2 };
extern int g_abort;
// The user stopped the command (Esc, F8 in the menu, an interrupt): the abort state, unless set.
void set_abort_by_user();

// Drains waiting keys; Esc (or an interrupt signal) sets the abort state. Returns g_abort.
int poll_abort();

// Waits for one key; an extended key comes back as scan code * 256; Esc sets the abort state.
int wait_key();

// The prompts. Each checks the abort state before waiting and sets it on Esc.
void prompt_press_any_key();
void prompt_insert_disk(int force);
// The bell (BEL) on the message channel of the command line; nothing in the menu.
void sound_bell();
void prompt_check_disks();
[[nodiscard]] int prompt_create_directory(const std::string& path);  // 0, -41 or -42

// Usage message n (0..7) of the command line, written to standard error with a line feed.
// Ending the program (and the help pages after usage 2 and 7) is the caller's part.
void show_usage(int n);
inline constexpr int kUsageCount = 8;

}  // namespace zor
