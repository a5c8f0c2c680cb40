/*
 * Plain callback functions reach the live ScriptedMenu through g_menu, which the constructor sets
 * before installing them and the destructor clears after removing them, so two objects must not
 * overlap. Output and questions collect in that object, and a scripted Esc reaches the command as
 * g_abort.
 */
#include "scripted_menu.h"

#include "core/messages.h"
#include "core/run_options.h"
#include "platform/console.h"

namespace {

ScriptedMenu* g_menu = nullptr;

bool menu_show_line(std::string_view text, int kind) {
  (kind == LINE_RESULT ? g_menu->results : g_menu->messages) += std::string(text) + "\n";
  return true;
}

int menu_wait_key() { return 'x'; }

void menu_poll_keys() {
  if (g_menu->esc_at_next_poll && g_abort == ABORT_NONE) g_abort = ABORT_USER;
}

int menu_ask_yes_no(std::string_view question) {
  g_menu->questions.emplace_back(question);
  std::size_t n = g_menu->questions.size() - 1;
  // Questions past the end of the script get NO.
  int answer = n < g_menu->answers.size() ? g_menu->answers[n] : ANSWER_NO;
  if (answer == ANSWER_ESC) {
    g_abort = ABORT_USER;
    return 0;
  }
  // The question still returns yes; the abort waits for menu_poll_keys.
  if (answer == ANSWER_YES_THEN_ESC) g_menu->esc_at_next_poll = true;
  return answer != ANSWER_NO;
}

constexpr MenuConsole kConsole{menu_show_line, menu_wait_key, menu_poll_keys, menu_ask_yes_no};

}  // namespace

ScriptedMenu::ScriptedMenu(std::vector<int> script) : answers(std::move(script)) {
  g_menu = this;
  g_run.command_line = 0;
  g_abort = ABORT_NONE;
  set_menu_console(&kConsole);
}

ScriptedMenu::~ScriptedMenu() {
  set_menu_console(nullptr);
  g_menu = nullptr;
  g_run.command_line = 1;
  g_abort = ABORT_NONE;
}
