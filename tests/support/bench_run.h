// Runs a program for a benchmark: its streams go to files (/dev/null unless given), and back come
// its status, the wall time from start to end, its CPU time and, when asked, its peak memory.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The program starts with the environment of the tests' runner (no ZOR_ variable,
// ZORTOOLRC=/dev/null); `env` sets what the benchmark needs on top. Every member has an
// initializer, so a designated initializer may name any of them.
struct BenchRun {
  std::string program = {};                                   // a path, or a name looked up on PATH
  std::vector<std::string> args = {};                         // after the program name
  std::vector<std::pair<std::string, std::string>> env = {};  // set
  std::vector<std::string> unset_env = {};                    // removed
  std::string cwd = {};                                       // empty: the benchmark's own
  // Where the standard streams come from and go to; empty: the benchmark's own.
  std::string stdin_path = "/dev/null";
  std::string stdout_path = "/dev/null";
  std::string stderr_path = "/dev/null";
  // Run under GNU time (/usr/bin/time -f %M) as the program's only parent, so the peak is the
  // program's own and not the benchmark's memory that the child carries until its exec.
  bool measure_peak = false;
};

struct BenchResult {
  int status = -1;     // exit status, 128 + signal number when killed, 127 when it did not start
  double wall_ms = 0;  // from the fork to the end of the wait
  double cpu_ms = 0;   // user and system time (GNU time's own included when it is the parent)
  long peak_kb = -1;   // with measure_peak: the program's peak resident memory
};

BenchResult bench_run(const BenchRun& run);

// Two runs of `run`: one for the times and one under GNU time for the peak, so that GNU time's
// own start counts in neither figure. `reset` (when given) runs before each, to put back what
// the program changes. The second run is left out when the first fails.
BenchResult bench_run_with_peak(BenchRun run, const std::function<void()>& reset = {});

// The median (the mean of the middle two for an even count); 0 for none.
double median(std::vector<double> values);
