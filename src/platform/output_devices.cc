// Report devices: which path each one is, the probe, and the output a command writes to.
#include "platform/output_devices.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace zor {

namespace {

constexpr const char* kDevicePaths[kReportDevices] = {"/dev/lp0", "/dev/lp0", "/dev/lp1",
                                                      "/dev/ttyS0", "/dev/ttyS1"};

// A device that waits for a carrier or a printer would block the open: it is opened without
// waiting, and writes wait again afterwards.
int open_for_writing(const std::string& path, int extra_flags) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | extra_flags, 0666);
  if (fd < 0) return -1;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int start_spooler(ReportSink* sink) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  // The spooler's own messages ("request id is ...") would land on the menu's screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char lp[] = "lp";
  char* argv[] = {lp, nullptr};
  pid_t child = -1;
  int r = posix_spawnp(&child, "lp", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (r != 0) {
    ::close(pipe_fds[1]);
    return -1;
  }
  sink->fd = pipe_fds[1];
  sink->spooler = child;
  return 0;
}

}  // namespace

ReportTarget report_target(int device, const DriveMap& map, bool lp_on_path) {
  ReportTarget target;
  if (!map.device[device].empty()) {
    target.path = map.device[device];
  } else if (device == 0 && lp_on_path) {
    target.spooler = true;
  } else {
    target.path = kDevicePaths[device];
  }
  return target;
}

bool spooler_on_path() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty()) dir = ".";
    if (::access((dir + "/lp").c_str(), X_OK) == 0) return true;
  }
  return false;
}

void probe_report_devices(const DriveMap& map, bool available[kReportDevices]) {
  bool lp = spooler_on_path();
  for (int d = 0; d < kReportDevices; ++d) {
    ReportTarget target = report_target(d, map, lp);
    if (target.spooler) {
      available[d] = true;
      continue;
    }
    // A mapped file that does not exist yet can be made: it is available, and stays unmade.
    int fd = open_for_writing(target.path, 0);
    if (fd < 0 && errno == ENOENT && !map.device[d].empty()) {
      std::string folder = target.path.substr(0, target.path.find_last_of('/') + 1);
      available[d] = ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
      continue;
    }
    available[d] = fd >= 0;
    if (fd >= 0) ::close(fd);
  }
}

int open_report_device(int device, const DriveMap& map, ReportSink* sink) {
  *sink = ReportSink{};
  ReportTarget target = report_target(device, map, spooler_on_path());
  if (target.spooler) return start_spooler(sink);
  // A mapped path that is a plain file takes the report at its end.
  sink->fd = open_for_writing(target.path, map.device[device].empty() ? 0 : O_CREAT | O_APPEND);
  return sink->fd >= 0 ? 0 : -1;
}

int open_report_file(const std::string& path, ReportSink* sink) {
  *sink = ReportSink{};
  sink->fd = open_for_writing(path, O_CREAT | O_APPEND);
  return sink->fd >= 0 ? 0 : -1;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool close_report(ReportSink* sink) {
  bool ok = sink->fd < 0 || ::close(sink->fd) == 0;
  if (sink->spooler > 0) {
    int status = 0;
    while (waitpid(sink->spooler, &status, 0) < 0 && errno == EINTR) {
    }
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  *sink = ReportSink{};
  return ok;
}

}  // namespace zor
