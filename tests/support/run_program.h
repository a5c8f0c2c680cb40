// Runs a program as a user would: arguments, environment, standard input, and what comes back.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The program starts without any ZOR_ variable and with ZORTOOLRC=/dev/null, so a developer's
// own mapping, faults or traces never leak into a test; `env` sets what the test needs (the
// drive mapping among it).
struct ProgramRun {
  std::string path;                                      // the executable
  std::vector<std::string> args;                         // after the program name
  std::string stdin_text;                                // fed to standard input, then closed
  bool keep_stdin_open = false;                          // ...or left open until the program ends
  bool stdout_unread = false;                            // standard output is a pipe nobody reads
  std::vector<std::pair<std::string, std::string>> env;  // set (added to the test's environment)
  std::vector<std::string> unset_env;                    // removed from the environment
  std::string cwd;                                       // working directory; empty: the test's
  int timeout_seconds = 60;
  int signal_after_ms = -1;         // send signal_number after this long
  std::string signal_when_err_has;  // ... or once standard error shows this
  std::string signal_when_out_has;  // ... or standard output
  int signal_number = 2;            // SIGINT
};

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal number when killed
  std::string out;  // standard output
  std::string err;  // standard error
  bool timed_out = false;
};

ProgramResult run_program(const ProgramRun& run);

// In a child about to start a program under test: the developer's own setup goes, so no
// configuration file and no ZOR_ variable (drive mapping, faults, traces, lock waits) reach it;
// then the names in `unset` go, those in `set` are set, and the child moves to `cwd` (empty: it
// stays). False when it cannot move there.
bool enter_child_environment(const std::vector<std::string>& unset,
                             const std::vector<std::pair<std::string, std::string>>& set,
                             const std::string& cwd);

// Splits text into lines at '\n' (a final line without '\n' is kept).
std::vector<std::string> split_lines(const std::string& text);

// True when one of the lines of `text` is exactly `line`.
bool has_line(const std::string& text, const std::string& line);
