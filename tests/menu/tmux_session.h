// zortool run in a terminal of its own: a private tmux server (its socket in a temporary
// folder), a fixed 80 x 25 window, keys and SGR mouse presses sent in, the screen read back, and
// waits for text that end at a deadline.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

class TmuxSession {
 public:
  // Starts `command` (argv) in the window with `env` set, from folder `cwd`.
  TmuxSession(const std::vector<std::string>& command,
              const std::vector<std::pair<std::string, std::string>>& env, const std::string& cwd);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux send-keys with these key names ("Down", "F5", "Enter", "Escape", "x").
  void keys(const std::vector<std::string>& names);
  // Literal text typed in.
  void type(const std::string& text);
  // A press and release of the left (0) or right (1) button at a cell (columns and rows from 0).
  void click(int col, int row, int button = 0);

  // The screen's 25 rows (capture-pane -p); with `attributes`, with escape sequences (-e).
  std::vector<std::string> screen(bool attributes = false);
  std::string row(int r);
  // Waits until some row holds `text`; false (and the screen in *last) at the deadline.
  bool wait_for(const std::string& text, int seconds = 10, std::string* last = nullptr);
  // Waits until `done` holds; false at the deadline.
  bool wait_until(const std::function<bool()>& done, int seconds = 10);
  // Waits until the program has ended; its exit status, or -1 at the deadline.
  int wait_exit(int seconds = 10);
  bool running();
  // A tmux format of the pane ("#{alternate_on}", "#{cursor_flag}").
  std::string pane_format(const std::string& format);

  bool ok() const { return started_; }

 private:
  std::string run(const std::vector<std::string>& args);
  TempDir dir_;
  std::string socket_;
  std::string status_file_;
  bool started_ = false;
};

// The whole screen as one text, for failure messages.
std::string join_rows(const std::vector<std::string>& rows);
