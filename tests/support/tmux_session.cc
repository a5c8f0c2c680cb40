// A program under a private tmux server (see tmux_session.h).
#include "support/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

// Runs argv and returns its standard output.
std::string capture_output(const std::vector<std::string>& argv) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return std::string();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    close(pipefd[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit skips the exit handlers and stdio buffers inherited from the test process; 127 is the
    // shell's status for a command not found.
    _exit(127);
  }
  // The parent must drop its write end, or read would never see end of file and the loop below
  // would hang.
  close(pipefd[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(pipefd[0]);
  int status = 0;
  // Waiting comes after reading: a child with more output than the pipe holds would block on its
  // write and never end.
  waitpid(pid, &status, 0);
  return out;
}

std::string hex_byte(unsigned char c) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02x", c);
  return buf;
}

// Single quotes for /bin/sh.
std::string quoted(const std::string& s) {
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Polls `done` every 20 ms until it holds or `deadline` has passed.
template <typename Done>
bool poll_until(Done done, std::chrono::milliseconds deadline) {
  // The condition is tested at least once, even with a zero deadline, and its own running time
  // counts towards the deadline.
  auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The command line tmux hands its shell: into `cwd`, `argv`, its exit status into `status`,
// then a live pane until the test ends (a dead one would hide the cursor the program left).
std::string run_in(const std::vector<std::string>& argv, const std::string& cwd,
                   const std::string& status) {
  std::string command = "cd " + quoted(cwd) + " &&";
  for (const std::string& a : argv) command += " " + quoted(a);
  // If cd fails, the && skips the program and the status written is that of cd.
  return command + "; echo $? > " + quoted(status) + "; exec sleep 600";
}

std::vector<std::pair<std::string, std::string>> with_utf8(
    std::vector<std::pair<std::string, std::string>> env) {
  env.emplace_back("LC_ALL", "C.UTF-8");
  return env;
}

}  // namespace

std::string join_rows(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

TmuxSession::TmuxSession(const std::vector<std::string>& argv,
                         std::vector<std::pair<std::string, std::string>> env,
                         const std::string& cwd)
    : socket_(dir_.file("tmux.sock")), status_file_(dir_.file("status")) {
  start(run_in(argv, cwd, status_file_), with_utf8(std::move(env)), 80, 25);
}

TmuxSession::TmuxSession(const std::string& command,
                         std::vector<std::pair<std::string, std::string>> env, int cols, int rows)
    : socket_(dir_.file("tmux.sock")) {
  // status_file_ stays empty in this form, which tells running and wait_exit to ask tmux instead
  // of reading a file.
  start(command, std::move(env), cols, rows);
}

void TmuxSession::start(const std::string& command,
                        std::vector<std::pair<std::string, std::string>> env, int cols, int rows) {
  rows_ = rows;
  std::vector<std::string> args{"new-session",        "-d", "-x",
                                std::to_string(cols), "-y", std::to_string(rows)};
  env.emplace_back("TERM", "xterm-256color");
  env.emplace_back("LANG", "C.UTF-8");
  for (const auto& [name, value] : env) {
    args.push_back("-e");
    args.push_back(name + "=" + value);
  }
  args.push_back(command);
  // The server's own options come first: no status line (the window is the whole 25 rows).
  std::vector<std::string> argv{"tmux", "-S", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  // Each lone ";" ends one tmux command and starts the next, so a single client call makes the
  // session and sets its options. remain-on-exit keeps the pane of an ended program, whose screen
  // and exit status can then still be read.
  argv.insert(
      argv.end(),
      {";", "set", "-g", "status",      "off", ";", "set", "-g", "remain-on-exit", "on",
       ";", "set", "-g", "escape-time", "0",   ";", "set", "-g", "window-size",    "manual"});
  capture_output(argv);
  // capture_output drops the exit status, so the proof of a working session is that a pane id
  // comes back.
  ok_ =
      tmux({"has-session"}).find("error") == std::string::npos && !pane_value("#{pane_id}").empty();
}

// The body runs before dir_ is destroyed, so the socket is still there to reach the server by.
TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

std::string TmuxSession::tmux(const std::vector<std::string>& args) {
  // The server behind this socket is started with one session, so the commands name no target.
  std::vector<std::string> argv{"tmux", "-S", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return capture_output(argv);
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args{"send-keys"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

// With -l tmux does not look up key names: the text Up arrives as two letters, not as the arrow
// key.
void TmuxSession::type(const std::string& text) { tmux({"send-keys", "-l", text}); }

void TmuxSession::bytes(const std::string& raw) {
  std::vector<std::string> args{"send-keys", "-H"};
  for (unsigned char c : raw) args.push_back(hex_byte(c));
  tmux(args);
}

std::string TmuxSession::screen(bool with_attributes) {
  if (with_attributes) return tmux({"capture-pane", "-p", "-e"});
  return tmux({"capture-pane", "-p"});
}

void TmuxSession::click(int col, int row, int button) {
  // Mouse reports count cells from 1, and end in M for a press and m for a release. click(4, 2)
  // sends ESC[<0;5;3M and then ESC[<0;5;3m.
  std::string at =
      std::to_string(button) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1);
  bytes("\x1b[<" + at + "M" + "\x1b[<" + at + "m");
}

std::vector<std::string> TmuxSession::rows(bool with_attributes) {
  std::vector<std::string> out;
  std::string text = screen(with_attributes);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    // Stepping past the line feed means a final one adds no extra row: "a\nb\n" gives two.
    at = end + 1;
  }
  // Pads with empty strings or cuts to rows_, so row can index any r from 0 to rows_ - 1 even when
  // tmux returned nothing.
  out.resize(static_cast<std::size_t>(rows_));
  return out;
}

std::string TmuxSession::row(int r) { return rows()[static_cast<std::size_t>(r)]; }

bool TmuxSession::wait_for(const std::string& text, int seconds, std::string* last) {
  std::string shown;
  bool found = poll_until(
      [&] {
        shown = screen();
        return shown.find(text) != std::string::npos;
      },
      std::chrono::seconds(seconds));
  // The caller's string gets the screen of the last poll and is left untouched on success.
  if (!found && last) *last = shown;
  return found;
}

bool TmuxSession::wait_until(const std::function<bool()>& done, int seconds) {
  return poll_until(done, std::chrono::seconds(seconds));
}

bool TmuxSession::running() {
  // The shell creates this file only after the program has ended, so its mere presence marks the
  // end.
  if (!status_file_.empty()) return !std::ifstream(status_file_).good();
  return pane_value("#{pane_dead}") != "1";
}

int TmuxSession::wait_exit(int seconds) {
  if (!poll_until([&] { return !running(); }, std::chrono::seconds(seconds))) return -1;
  if (status_file_.empty()) return std::atoi(pane_value("#{pane_dead_status}").c_str());
  // The status is written with its line feed; wait for the whole number.
  int status = -1;
  poll_until(
      [&] {
        // The redirection creates the file before echo fills it, so a poll may find it empty;
        // extraction then fails and the next poll opens it anew. This wait has a deadline of its
        // own, so the method can take about twice the given seconds.
        std::ifstream in(status_file_);
        return static_cast<bool>(in >> status);
      },
      std::chrono::seconds(seconds));
  return status;
}

// A bare number selects the overload in seconds, since an int does not convert implicitly to a
// chrono duration.
bool TmuxSession::wait_for(const std::string& text, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (screen().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Also true at once when the text has not appeared yet, so wait for it to show before waiting for
// it to go.
bool TmuxSession::wait_gone(const std::string& text, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (screen().find(text) == std::string::npos) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The destructor sends kill-server again; it then finds no server, and the outcome is ignored.
void TmuxSession::close_terminal() { tmux({"kill-server"}); }

void TmuxSession::resize(int cols, int rows) {
  tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::pane_value(const std::string& format) {
  std::string v = tmux({"display-message", "-p", format});
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

// In the argv form this is the shell that runs the program, and after the program ends the sleep
// that replaces it; atoi makes an empty answer 0.
int TmuxSession::pane_pid() { return std::atoi(pane_value("#{pane_pid}").c_str()); }
