// A program run in a private tmux server, as a person at an 80 x 25 terminal runs it: keys and
// raw terminal bytes go in, the screen comes back as text (and with attributes as escapes).
// Each session has its own server socket in a temporary folder, so tests never meet each other
// or a developer's tmux.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

class TmuxSession {
 public:
  // Starts `command` (run by /bin/sh) in a window of cols x rows with TERM=xterm-256color and
  // LANG=C.UTF-8 plus `env`; ok() tells whether tmux started.
  TmuxSession(const std::string& command, std::vector<std::pair<std::string, std::string>> env = {},
              int cols = 80, int rows = 25);
  // Starts `argv` (no shell between) from folder `cwd` in an 80 x 25 window, with LC_ALL=C.UTF-8
  // too; the window stays after the program ends, for wait_exit.
  TmuxSession(const std::vector<std::string>& argv,
              std::vector<std::pair<std::string, std::string>> env, const std::string& cwd);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool ok() const { return ok_; }
  // Key names as tmux knows them ("F5", "Escape", "M-d", "Up").
  void keys(const std::vector<std::string>& names);
  // Literal text, typed.
  void type(const std::string& text);
  // Bytes as the terminal would send them (a mouse report, an escape sequence).
  void bytes(const std::string& raw);
  // A press and release of the left (0) or right (1) button at a cell (columns and rows from 0).
  void click(int col, int row, int button = 0);
  // The screen: text rows, or with attribute escapes (-e).
  std::string screen(bool with_attributes = false);
  // The same, one string per row (all the window's rows).
  std::vector<std::string> rows(bool with_attributes = false);
  std::string row(int r);
  // Waits until the screen shows `text`; false after the deadline.
  bool wait_for(const std::string& text,
                std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // The same with the deadline in seconds; at the deadline *last (when given) gets the screen.
  bool wait_for(const std::string& text, int seconds, std::string* last = nullptr);
  // Waits until `done` holds; false at the deadline.
  bool wait_until(const std::function<bool()>& done, int seconds = 10);
  // Waits until the program has ended: its exit status, or -1 at the deadline.
  int wait_exit(int seconds = 10);
  bool running();
  // Waits until the screen no longer shows `text`.
  bool wait_gone(const std::string& text,
                 std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // Closes the terminal under the program (the server goes; the program gets SIGHUP).
  void close_terminal();
  // Resizes the window (the program gets SIGWINCH).
  void resize(int cols, int rows);
  // A tmux format value of the pane (#{alternate_on}, #{cursor_flag}, ...).
  std::string pane_value(const std::string& format);
  // The process id of the pane's program.
  int pane_pid();
  const TempDir& dir() const { return dir_; }

 private:
  std::string tmux(const std::vector<std::string>& args);
  void start(const std::string& command, std::vector<std::pair<std::string, std::string>> env,
             int cols, int rows);
  TempDir dir_;
  std::string socket_;
  bool ok_ = false;
  int rows_ = 25;
  std::string status_file_;  // the argv form: where the shell writes the program's exit status
};

// Rows joined with line feeds, for failure messages.
std::string join_rows(const std::vector<std::string>& rows);
