// A program run in a private tmux server, as a person at an 80 x 25 terminal runs it: keys and
// raw terminal bytes go in, the screen comes back as text (and with attributes as escapes).
// Each session has its own server socket in a temporary folder, so tests never meet each other
// or a developer's tmux.
#pragma once

#include <chrono>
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
  // The screen: text rows, or with attribute escapes (-e).
  std::string screen(bool with_attributes = false);
  // Waits until the screen shows `text`; false after the deadline.
  bool wait_for(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // Waits until the screen no longer shows `text`.
  bool wait_gone(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(10));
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
  TempDir dir_;
  std::string socket_;
  bool ok_ = false;
};
