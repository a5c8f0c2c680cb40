/*
 * Runs a child program with its three standard streams on pipes and gathers its output and status.
 * A single poll loop feeds input, drains both outputs, sends the requested signal and enforces the
 * timeout, so neither side can stall on a full pipe. The child calls enter_child_environment
 * between fork and exec, and it must be called only there because it changes the environment and
 * directory of the calling process. split_lines and has_line help to examine the captured text.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

bool enter_child_environment(const std::vector<std::string>& unset,
                             const std::vector<std::pair<std::string, std::string>>& set,
                             const std::string& cwd) {
  // Names are collected first because unsetenv alters `environ`, which would upset the walk over
  // it.
  std::vector<std::string> zor_names;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text(*entry);
    if (text.starts_with("ZOR_")) zor_names.emplace_back(text.substr(0, text.find('=')));
  }
  for (const std::string& name : zor_names) unsetenv(name.c_str());
  unsetenv("XDG_CONFIG_HOME");
  setenv("ZORTOOLRC", "/dev/null", 1);
  for (const auto& name : unset) unsetenv(name.c_str());
  // Runs last so that it wins: a name in both `unset` and `set` ends up set, and a ZOR_ variable
  // or ZORTOOLRC can be given back here.
  for (const auto& [name, value] : set) setenv(name.c_str(), value.c_str(), 1);
  return cwd.empty() || chdir(cwd.c_str()) == 0;
}

ProgramResult run_program(const ProgramRun& run) {
  // A program that ends before it has read all of its input must not take the test with it:
  // the write then fails with EPIPE instead of raising SIGPIPE here (the child resets it).
  signal(SIGPIPE, SIG_IGN);
  ProgramResult result;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) return result;
  if (run.stdout_unread) {
    // No reader ever exists, so every write to standard output fails (EPIPE) or raises SIGPIPE.
    close(out_pipe[0]);
    // The -1 makes the later closes, the poll set and the loop condition pass over this end.
    out_pipe[0] = -1;
  }

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The originals must go once duplicated: a child still holding the write end of its own input
    // pipe would never see end of input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      if (fd >= 0) close(fd);
    // An ignored signal stays ignored across exec, so the default has to be restored before it.
    signal(SIGPIPE, SIG_DFL);
    if (!enter_child_environment(run.unset_env, run.env, run.cwd)) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(run.path.c_str()));
    for (const auto& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // No PATH search takes place, and a relative path is resolved from run.cwd, since the child
    // has already moved there.
    execv(run.path.c_str(), argv.data());
    _exit(127);
  }
  // While the parent held the write ends of the output pipes, its reads would never reach end of
  // file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  set_nonblocking(in_pipe[1]);
  if (out_pipe[0] >= 0) set_nonblocking(out_pipe[0]);
  set_nonblocking(err_pipe[0]);

  std::size_t written = 0;
  int in_fd = in_pipe[1];
  int held_in_fd = -1;  // standard input kept open (no end of input) until the program ends
  if (run.stdin_text.empty()) {
    if (run.keep_stdin_open)
      held_in_fd = in_fd;
    else
      close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  auto start = Clock::now();
  bool signalled = false;
  char buf[65536];
  // Ends when both outputs reach end of file, not when the child exits; a descendant that
  // inherited them keeps the loop going until the timeout.
  while (out_fd >= 0 || err_fd >= 0) {
    auto elapsed_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    bool due = (run.signal_after_ms >= 0 && elapsed_ms >= run.signal_after_ms) ||
               (!run.signal_when_err_has.empty() &&
                result.err.find(run.signal_when_err_has) != std::string::npos) ||
               (!run.signal_when_out_has.empty() &&
                result.out.find(run.signal_when_out_has) != std::string::npos);
    if (!signalled && due) {
      kill(pid, run.signal_number);
      signalled = true;
    }
    if (elapsed_ms > run.timeout_seconds * 1000L) {
      // SIGKILL cannot be caught, so the waitpid below returns; the status is then 128 + 9 = 137
      // unless the child had already exited.
      kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    pollfd fds[3];
    int n = 0;
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    // The 20 ms limit lets the signal and timeout checks run even while the program is silent.
    poll(fds, static_cast<nfds_t>(n), 20);
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_fd) {
        ssize_t w = write(in_fd, run.stdin_text.data() + written, run.stdin_text.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // An error such as EPIPE counts as everything written, so the descriptor is retired below
        // instead of being polled again.
        if (w < 0 && errno != EAGAIN) written = run.stdin_text.size();
        if (written == run.stdin_text.size()) {
          if (run.keep_stdin_open)
            held_in_fd = in_fd;
          else
            close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      if (r > 0) {
        (fds[i].fd == out_fd ? result.out : result.err).append(buf, static_cast<std::size_t>(r));
      } else if (r == 0 || errno != EAGAIN) {
        close(fds[i].fd);
        (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  // Closed before the wait, so a program that has closed its outputs but still reads its input
  // gets end of input and can finish.
  if (held_in_fd >= 0) close(held_in_fd);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus))
    result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus))
    result.status = 128 + WTERMSIG(wstatus);
  return result;
}

// "a\n\nb" gives "a", "" and "b"; "a\n" gives only "a", and empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& l : split_lines(text))
    if (l == line) return true;
  return false;
}
