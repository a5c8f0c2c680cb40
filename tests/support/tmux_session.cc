// A program under a private tmux server (see tmux_session.h).
#include "support/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
    _exit(127);
  }
  close(pipefd[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

std::string hex_byte(unsigned char c) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02x", c);
  return buf;
}

}  // namespace

TmuxSession::TmuxSession(const std::string& command,
                         std::vector<std::pair<std::string, std::string>> env, int cols, int rows)
    : socket_(dir_.file("tmux.sock")) {
  std::vector<std::string> args{"new-session", "-d", "-x", std::to_string(cols), "-y",
                                std::to_string(rows)};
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
  argv.insert(argv.end(), {";", "set", "-g", "status", "off", ";", "set", "-g", "remain-on-exit",
                           "on", ";", "set", "-g", "escape-time", "0", ";", "set", "-g",
                           "window-size", "manual"});
  capture_output(argv);
  ok_ = tmux({"has-session"}).find("error") == std::string::npos &&
        !pane_value("#{pane_id}").empty();
}

TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

std::string TmuxSession::tmux(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"tmux", "-S", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return capture_output(argv);
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args{"send-keys"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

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

bool TmuxSession::wait_for(const std::string& text, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (screen().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::wait_gone(const std::string& text, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (screen().find(text) == std::string::npos) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void TmuxSession::close_terminal() { tmux({"kill-server"}); }

void TmuxSession::resize(int cols, int rows) {
  tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::pane_value(const std::string& format) {
  std::string v = tmux({"display-message", "-p", format});
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

int TmuxSession::pane_pid() { return std::atoi(pane_value("#{pane_pid}").c_str()); }
