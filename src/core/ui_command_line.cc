// The command line's Ui: lines on standard output and standard error, prompts and questions
// answered from the keyboard (or standard input), the progress row rewritten in place.
#include <array>
#include <optional>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/program_profile.h"
#include "core/run_options.h"
#include "core/ui.h"
#include "platform/console.h"

namespace zor {

namespace {

struct CommandLineUi {
  // What the progress row shows. A console cannot be asked where its cursor is, so moving to a
  // column of the row is writing the row again from its start up to there.
  std::string progress_row;
};
CommandLineUi g_command_line;

CommandLineUi& state(void* self) { return *static_cast<CommandLineUi*>(self); }

// Where messages, usage texts, help and prompts go: standard error, or standard output in a
// program that writes everything there.
int message_fd() { return program_profile().messages_on_standard_output ? 1 : 2; }

bool cl_show_line(void*, std::string_view text, int kind) {
  std::string line(text);
  line.push_back('\n');
  return console_write(kind == LINE_RESULT ? 1 : message_fd(), line);
}

int cl_prompt(void*, std::string_view text, std::string_view after) {
  console_write(message_fd(), text);
  int key = console_read_key();
  console_write(message_fd(), after);
  return key;
}

int cl_wait_key(void*) { return console_read_key(); }

void cl_poll_keys(void*) {
  while (console_key_waiting())
    if (console_read_key() == KEY_ESC) set_abort_by_user();
}

// ZERODISK: one key; Y or y is yes, and the answer is echoed on standard output.
int ask_proceed(const std::string& question) {
  console_write(message_fd(), question);
  int key = wait_key();
  bool yes = key == 'Y' || key == 'y';
  console_write(1, yes ? "Y\n" : "N\n");
  return yes ? 1 : 0;
}

// ZORPURGE under PAUSE: the N stands under the cursor (the BIOS write-character service writes
// without moving it). Y yes; N or Enter no; Esc leaves.
int ask_purge(const std::string& question) {
  if (!g_run.pause) return 1;
  console_write(message_fd(), question);
  for (;;) {
    int key = wait_key();
    switch (key) {
      case 'Y':
      case 'y':
        console_write(message_fd(), std::string(1, static_cast<char>(key)) + "\n");
        return 1;
      case 'N':
      case 'n':
      case KEY_ENTER:
        console_write(message_fd(), "\n");
        return 0;
      case KEY_ESC:
        console_write(message_fd(), "\n");
        return ERR_ABORTED;
      default:
        break;  // every other key is ignored
    }
  }
}

// A missing DOS directory under PAUSE (without PAUSE it is made at once): Enter, Y or y yes;
// N, n or Esc no.
int ask_create_directory(const std::string& question) {
  if (!g_run.pause) return 1;
  console_write(message_fd(), question);
  for (;;) {
    int key = wait_key();
    switch (key) {
      case KEY_ENTER:
        console_write(message_fd(), "\n");
        return 1;
      case 'Y':
      case 'y':
      case 'N':
      case 'n':
        console_write(message_fd(), std::string(1, static_cast<char>(key)) + "   \n");
        return key == 'Y' || key == 'y';
      case KEY_ESC:
        // The message that follows starts on a line of its own.
        console_write(message_fd(), "\n");
        return 0;
      default:
        break;  // extended keys and every other key are ignored
    }
  }
}

bool is_blank_key(int key) {
  return key == ' ' || key == KEY_TAB || key == KEY_ENTER || key == '\n';
}

// One word typed on standard input, up to a blank or Enter. None at the end of the input or on
// Esc. A terminal shows what is typed (its echo is off while the program runs).
std::optional<std::string> read_word() {
  bool echo = console_is_terminal();
  std::string word;
  for (;;) {
    int key = console_read_key();
    if (key == KEY_ESC) return std::nullopt;
    if (is_blank_key(key)) {
      if (echo) console_write(2, key == KEY_ENTER || key == '\n' ? "\n" : " ");
      if (!word.empty()) return word;
      continue;
    }
    if (key == KEY_BACKSPACE || key == 127) {
      if (!word.empty()) {
        word.pop_back();
        if (echo) console_write(2, "\b \b");
      }
      continue;
    }
    if (key < 32 || key > 255) continue;  // extended and control keys
    word.push_back(static_cast<char>(key));
    if (echo) console_write(2, std::string(1, static_cast<char>(key)));
  }
}

// ZORINIT's "Format another disk, Y/N?" until the answer is Y or N; the end of the input is N.
int ask_another_run(const std::string& question) {
  for (;;) {
    console_write(2, question);
    std::optional<std::string> word = read_word();
    if (!console_is_terminal() || !word) console_write(2, "\n");
    if (!word) return 0;
    if (*word == "Y" || *word == "y") return 1;
    if (*word == "N" || *word == "n") return 0;
  }
}

int cl_ask(void*, QuestionKind kind, std::string_view subject) {
  std::string question = question_text(kind, subject, false);
  switch (kind) {
    case QUESTION_PROCEED:
      return ask_proceed(question);
    case QUESTION_PURGE:
      return ask_purge(question);
    case QUESTION_CREATE_DIRECTORY:
      return ask_create_directory(question);
    case QUESTION_ANOTHER_RUN:
      return ask_another_run(question);
    default:
      return 0;
  }
}

void cl_bell(void*) { console_write(message_fd(), "\a"); }

void cl_start_progress(void* self, std::string_view row) {
  state(self).progress_row = row;
  console_write(1, std::string(row) + "\r");
}

void cl_show_progress(void* self, std::size_t column, std::string_view text) {
  std::string& row = state(self).progress_row;
  if (row.size() < column + text.size()) row.resize(column + text.size(), ' ');
  row.replace(column, text.size(), text);
  console_write(1, "\r" + row.substr(0, column) + std::string(text) + "\r");
}

const Ui kCommandLineUi{&g_command_line,  cl_show_line, cl_prompt, cl_wait_key,
                        cl_poll_keys,     cl_ask,       cl_bell,   cl_start_progress,
                        cl_show_progress, nullptr,      nullptr};

const Ui* g_installed = nullptr;

// The words of each question: the command line's (with what stands under its cursor) and the
// menu's; "%s" takes the subject.
struct QuestionWords {
  const char* command_line;
  const char* menu;
};
constexpr std::array<QuestionWords, kQuestionCount> kQuestions{{
    {"Do you want to proceed? Y/N ", "Do you want to proceed? YES/NO"},
    {"OK to purge file: %s? N\b", "OK to purge file: %s? "},
    {"Create directory %s, Y/N? Y\b", "Create directory %s? YES/NO"},
    {"Format another disk, Y/N? ", nullptr},
}};

}  // namespace

std::string question_text(QuestionKind kind, std::string_view subject, bool menu) {
  if (kind < 0 || kind >= kQuestionCount) return std::string();
  const QuestionWords& words = kQuestions[static_cast<std::size_t>(kind)];
  const char* text = menu ? words.menu : words.command_line;
  return text ? fill_text(text, {subject}) : std::string();
}

const Ui& command_line_ui() { return kCommandLineUi; }

bool menu_ui_active() { return g_run.command_line == 0 && g_installed != nullptr; }

const Ui& ui() { return menu_ui_active() ? *g_installed : kCommandLineUi; }

const Ui* install_ui(const Ui* installed) {
  const Ui* old = g_installed;
  g_installed = installed;
  return old;
}

int ask_question(QuestionKind kind, std::string_view subject) {
  const Ui& u = ui();
  int answer = u.ask(u.self, kind, subject);
  if (menu_ui_active() && g_abort != ABORT_NONE && answer >= 0) return ERR_ABORTED;
  return answer;
}

void start_progress(std::string_view row) {
  const Ui& u = ui();
  if (u.start_progress) u.start_progress(u.self, row);
}

void show_progress(std::size_t column, std::string_view text) {
  const Ui& u = ui();
  if (u.show_progress) u.show_progress(u.self, column, text);
}

}  // namespace zor
