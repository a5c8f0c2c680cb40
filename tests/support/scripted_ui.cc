/*
 * Plain functions fill the callback table of a Ui, and each gets its ScriptedUi back through the
 * void pointer stored first in that table. Shown lines gather in two strings, while questions are
 * logged and answered by position. Esc reaches the command through the global g_abort, which the
 * constructor and destructor both clear.
 */
#include "support/scripted_ui.h"

#include "core/messages.h"
#include "core/run_options.h"

namespace zor {

namespace {

ScriptedUi& scripted(void* self) { return *static_cast<ScriptedUi*>(self); }

bool scripted_show_line(void* self, std::string_view text, int kind) {
  (kind == LINE_RESULT ? scripted(self).results : scripted(self).messages) +=
      std::string(text) + "\n";
  return true;
}

int scripted_wait_key(void*) { return 'x'; }

int scripted_prompt(void* self, std::string_view text, std::string_view) {
  scripted_show_line(self, text, LINE_PROMPT);
  return scripted_wait_key(self);
}

void scripted_poll_keys(void* self) {
  if (scripted(self).esc_at_next_poll && g_abort == ABORT_NONE) g_abort = ABORT_USER;
}

int scripted_ask(void* self, QuestionKind kind, std::string_view subject) {
  ScriptedUi& s = scripted(self);
  s.questions.push_back(question_text(kind, subject, true));
  // The question just logged gives the index: with answers {1} the first gets yes and the second,
  // past the end, gets no.
  std::size_t n = s.questions.size() - 1;
  int answer = n < s.answers.size() ? s.answers[n] : ANSWER_NO;
  if (answer == ANSWER_ESC) {
    g_abort = ABORT_USER;
    return 0;
  }
  if (answer == ANSWER_YES_THEN_ESC) s.esc_at_next_poll = true;
  return answer != ANSWER_NO;
}

}  // namespace

ScriptedUi::ScriptedUi(std::vector<int> script)
    : answers(std::move(script)),
      ui_{this,
          scripted_show_line,
          scripted_prompt,
          scripted_wait_key,
          scripted_poll_keys,
          scripted_ask,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr},
      scope_(&ui_) {
  g_run.command_line = 0;
  g_abort = ABORT_NONE;
}

ScriptedUi::~ScriptedUi() {
  // Sets 1 whatever stood there before, so two lifetimes must not overlap.
  g_run.command_line = 1;
  g_abort = ABORT_NONE;
}

void ScriptedUi::set_dump_view(bool (*heading)(void*, const std::string&),
                               int (*block)(void*, DumpBlock&)) {
  ui_.dump_heading = heading;
  ui_.dump_block = block;
}

}  // namespace zor
