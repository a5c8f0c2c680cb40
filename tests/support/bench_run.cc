/*
 * Times one run of a program by forking, exec'ing and collecting the child with wait4, which
 * yields both exit status and CPU usage. The child redirects its streams, takes on the test
 * environment and then execs; a failure in the first two steps ends it with status 126. bench_run
 * does a single run, bench_run_with_peak merges two of them, and median condenses repeated
 * figures.
 */
#include "support/bench_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Puts `path` on descriptor `fd` in the child; an empty path keeps the benchmark's own.
bool redirect(const std::string& path, int fd, int flags) {
  if (path.empty()) return true;
  int opened = open(path.c_str(), flags, 0644);
  if (opened < 0) return false;
  // If `fd` was closed beforehand, open may return that very number, and closing it here would
  // undo the redirection.
  if (opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
  return true;
}

}  // namespace

BenchResult bench_run(const BenchRun& run) {
  BenchResult result;
  std::string peak_file;
  std::vector<std::string> words;
  if (run.measure_peak) {
    std::string name = std::filesystem::temp_directory_path().string() + "/bench_peak_XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return result;
    close(fd);
    peak_file = name;
    words = {"/usr/bin/time", "-f", "%M", "-o", peak_file};
  }
  words.push_back(run.program);
  words.insert(words.end(), run.args.begin(), run.args.end());
  // These pointers refer to the strings inside `words`, so `words` must not change from here until
  // the exec.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::fflush(stdout);
  std::fflush(stderr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (!redirect(run.stdin_path, 0, O_RDONLY) ||
        !redirect(run.stdout_path, 1, O_WRONLY | O_CREAT | O_TRUNC) ||
        !redirect(run.stderr_path, 2, O_WRONLY | O_CREAT | O_TRUNC))
      _exit(126);
    // Comes after the redirections, so relative stream paths are resolved in the benchmark's
    // directory and not in run.cwd.
    if (!enter_child_environment(run.unset_env, run.env, run.cwd)) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  rusage usage{};
  if (pid > 0) wait4(pid, &wstatus, 0, &usage);
  result.wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (pid > 0 && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (pid > 0 && WIFSIGNALED(wstatus)) result.status = 128 + WTERMSIG(wstatus);
  // Seconds and microseconds both become milliseconds: 1 s and 250000 us give 1000 + 250 = 1250.
  result.cpu_ms = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  if (run.measure_peak) {
    // GNU time puts a line about a failed or killed program before the figure.
    std::vector<std::string> lines = split_lines(read_file(peak_file));
    if (!lines.empty() && !lines.back().empty()) result.peak_kb = std::atol(lines.back().c_str());
    std::remove(peak_file.c_str());
  }
  return result;
}

BenchResult bench_run_with_peak(BenchRun run, const std::function<void()>& reset) {
  if (reset) reset();
  run.measure_peak = false;
  BenchResult timed = bench_run(run);
  if (timed.status != 0) return timed;
  if (reset) reset();
  run.measure_peak = true;
  BenchResult peak = bench_run(run);
  // The second run's status replaces the first's zero, so a failure under GNU time still reaches
  // the caller.
  timed.status = peak.status;
  timed.peak_kb = peak.peak_kb;
  return timed;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  // Sorted 1 2 3 4 gives (values[1] + values[2]) / 2 = 2.5; sorted 1 3 5 gives values[1] = 3.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
