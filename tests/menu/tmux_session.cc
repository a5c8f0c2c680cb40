/*
 * Drives a program from outside through tmux: each action is a separate tmux command sent by run()
 * to the session's own socket. The constructor wraps the program in a shell line that writes its
 * exit status to a file, and running() and wait_exit() go by that file alone. What the program
 * shows is read by capturing the pane, and the waits repeat such a check until it holds or time
 * runs out.
 */
#include "tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Single quotes for /bin/sh.
std::string quoted(const std::string& s) {
  // A quote inside the text closes the string, adds an escaped quote and opens it again: it's
  // becomes 'it'\''s'.
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

using Clock = std::chrono::steady_clock;

// Polls `done` every 20 ms until it holds or `seconds` have passed.
template <typename Done>
bool poll_until(Done done, int seconds) {
  // The condition is tested before the clock, so it is tried at least once even with 0 seconds.
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

std::string join_rows(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

std::string TmuxSession::run(const std::vector<std::string>& args) {
  // Error output is dropped, so a command that fails shows up only as empty text.
  std::string command = "tmux -S " + quoted(socket_);
  for (const std::string& a : args) command += " " + quoted(a);
  command += " 2>/dev/null";
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TmuxSession::TmuxSession(const std::vector<std::string>& command,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& cwd) {
  socket_ = dir_.file("tmux.sock");
  status_file_ = dir_.file("status");
  // The program's exit status goes to a file; the window then stays until the test ends.
  std::string shell = "cd " + quoted(cwd) + " && env";
  for (const auto& [name, value] : env) shell += " " + quoted(name + "=" + value);
  for (const std::string& c : command) shell += " " + quoted(c);
  shell += "; echo $? > " + quoted(status_file_) + "; sleep 600";
  run({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-e",
       "TERM=xterm-256color", "/bin/sh", "-c",
       "export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8; " + shell});
  // A status line would take a row from the program, so it is turned off before the size is set.
  run({"set-option", "-g", "status", "off"});
  run({"resize-window", "-x", "80", "-y", "25"});
  // With no server running the list is empty, which is how a failed start is noticed.
  started_ = !run({"list-sessions"}).empty();
}

// This runs before the members are destroyed, so the folder with the socket is still there.
TmuxSession::~TmuxSession() { run({"kill-server"}); }

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args{"send-keys"};
  args.insert(args.end(), names.begin(), names.end());
  run(args);
}

// With -l a text such as "Enter" is typed letter by letter instead of being pressed as a key.
void TmuxSession::type(const std::string& text) { run({"send-keys", "-l", text}); }

void TmuxSession::click(int col, int row, int button) {
  // SGR counts cells from 1, so column 11, row 10 is sent as 12;11. The final M is the press and m
  // the release.
  std::string at = std::to_string(button) + ";" + std::to_string(col + 1) + ";" +
                   std::to_string(row + 1);
  run({"send-keys", "-l", "\x1b[<" + at + "M" + "\x1b[<" + at + "m"});
}

std::vector<std::string> TmuxSession::screen(bool attributes) {
  std::vector<std::string> args{"capture-pane", "-p"};
  if (attributes) args.push_back("-e");
  std::istringstream in(run(args));
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  // Always 25 rows, so rows 0 to 24 can be indexed whatever the capture returned.
  rows.resize(25);
  return rows;
}

std::string TmuxSession::row(int r) { return screen()[static_cast<std::size_t>(r)]; }

bool TmuxSession::wait_for(const std::string& text, int seconds, std::string* last) {
  std::vector<std::string> rows;
  bool found = poll_until(
      [&] {
        rows = screen();
        for (const std::string& r : rows)
          if (r.find(text) != std::string::npos) return true;
        return false;
      },
      seconds);
  // *last is written only on failure, with the capture that was checked last.
  if (!found && last) *last = join_rows(rows);
  return found;
}

std::string TmuxSession::pane_format(const std::string& format) {
  std::string out = run({"display-message", "-p", format});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool TmuxSession::wait_until(const std::function<bool()>& done, int seconds) {
  return poll_until(done, seconds);
}

bool TmuxSession::running() { return !std::ifstream(status_file_).good(); }

int TmuxSession::wait_exit(int seconds) {
  // The shell creates the file before echo fills it, so an empty file fails to parse and is read
  // again.
  if (!poll_until([&] { return !running(); }, seconds)) return -1;
  // The status is written with its line feed; wait for the whole number.
  int status = -1;
  poll_until(
      [&] {
        std::ifstream in(status_file_);
        return static_cast<bool>(in >> status);
      },
      seconds);
  return status;
}
