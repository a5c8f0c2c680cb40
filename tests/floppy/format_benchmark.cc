// Benchmark: a full ZORINIT of a 3 1/2-inch high-density disk into an IMD image, as a user runs
// it. Prints the CPU time zortool took and what happened to the image's folder meanwhile, which
// shows the image written once, at the end, through a temporary file renamed over it.
//   format_benchmark [path to zortool]
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zor {

namespace {

struct Measured {
  int status;
  double cpu_ms;
  double wall_ms;
};

// Runs zortool ZORINIT A: `options` with A: mapped to `image` and "\nn\n" as the keys.
Measured run_zorinit(const std::string& zortool, const std::string& dir, const std::string& image,
                     const std::vector<std::string>& options) {
  std::string keys = dir + "/keys";
  write_file(keys, "\nn\n");
  std::fflush(stdout);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setenv("ZORTOOLRC", "/dev/null", 1);
    setenv("ZOR_A", image.c_str(), 1);
    if (!freopen(keys.c_str(), "r", stdin) || !freopen("/dev/null", "w", stdout) ||
        !freopen("/dev/null", "w", stderr))
      _exit(126);
    std::vector<std::string> args{zortool, "ZORINIT", "A:"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(zortool.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double wall =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, cpu, wall};
}

// The events of the folder since the watch began, one line per event.
std::vector<std::string> folder_events(int fd) {
  std::vector<std::string> lines;
  alignas(inotify_event) char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (char* p = buffer; p < buffer + n;) {
      auto* e = reinterpret_cast<inotify_event*>(p);
      std::string name = e->len ? e->name : "";
      const char* what = (e->mask & IN_CREATE)        ? "created"
                         : (e->mask & IN_MOVED_TO)    ? "renamed to"
                         : (e->mask & IN_CLOSE_WRITE) ? "closed after writing"
                                                      : "written";
      if (lines.empty() || lines.back() != std::string(what) + " " + name)
        lines.push_back(std::string(what) + " " + name);
      p += sizeof(inotify_event) + e->len;
    }
  }
  return lines;
}

}  // namespace

}  // namespace zor

int main(int argc, char** argv) {
  using namespace zor;
  std::string zortool = argc > 1 ? argv[1] : ZORTOOL_PATH;
  TempDir dir;
  std::string image = dir.file("hd.imd");
  for (const char* when : {"new image", "existing image"}) {
    int fd = inotify_init1(IN_NONBLOCK);
    inotify_add_watch(fd, dir.path().c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
    struct stat before {};
    bool existed = stat(image.c_str(), &before) == 0;
    Measured m = run_zorinit(zortool, dir.path(), image, {"/M4", "/S1"});
    struct stat after {};
    stat(image.c_str(), &after);
    std::printf(
        "ZORINIT A: /M4 /S1 into an IMD image (%s): status %d, CPU %.1f ms, elapsed %.1f ms, "
        "image %lld bytes%s\n",
        when, m.status, m.cpu_ms, m.wall_ms, static_cast<long long>(after.st_size),
        existed && before.st_ino != after.st_ino ? ", replaced (new inode)" : "");
    for (const std::string& line : folder_events(fd))
      if (line.find("keys") == std::string::npos) std::printf("  %s\n", line.c_str());
    close(fd);
  }
  return 0;
}
