// New DOS files (unnamed, or under a temporary name), their commit, and the fault hook of the DOS
// file calls.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/dos_files.h"
#include "platform/fault_rules.h"
#include "platform/file_replace.h"

namespace zor {

namespace {

// An empty temporary file younger than this may be one another copy has just made and not yet
// locked.
constexpr int kStaleTempSeconds = 2;

// Renames without ever replacing a file of the new name: renameat2 where the file system has it,
// else a hard link (refused on an existing name) and the removal of the old name.
int rename_no_replace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return -1;
  // A file system without hard links: look, then rename; the best it offers.
  if (access(to.c_str(), F_OK) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from.c_str(), to.c_str());
}

// A name taken meanwhile is access denied, as DOS answers a create over an existing file.
DosFileError rename_error(int host_errno) {
  return host_errno == EEXIST ? DOS_ERROR_ACCESS_DENIED : dos_error_from_errno(host_errno);
}

// Six letters and digits for a temporary name; the create retries on a name already taken.
std::string temp_suffix() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static uint64_t state = 0;
  if (state == 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state = (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(now.tv_nsec) ^
            static_cast<uint64_t>(now.tv_sec) ^ 0x9E3779B97F4A7C15ull;
  }
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    suffix.push_back(kChars[state % (sizeof kChars - 1)]);
  }
  return suffix;
}

// An unnamed file gets its name through /proc/self/fd: without /proc, a new file starts under a
// temporary name instead.
bool proc_fd_links() {
  static const bool available = access("/proc/self/fd", X_OK) == 0;
  return available;
}

// An unnamed file in `folder` (O_TMPFILE), or -1 with errno. kNoUnnamed where the file system, the
// host or a test rule ("tmpfile") refuses unnamed files.
constexpr int kNoUnnamed = -2;
int open_unnamed(const std::string& folder) {
  if (dos_fault_check(DOS_CALL_TMPFILE) != DOS_OK || !proc_fd_links()) return kNoUnnamed;
  int fd;
  do {
    fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return fd;
  // EISDIR: a kernel that takes O_TMPFILE for a plain open of the folder.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS)
    return kNoUnnamed;
  return -1;
}

// Gives the unnamed file `fd` the name `path`; refused (EEXIST) when the name is taken.
int link_unnamed(int fd, const std::string& path) {
  std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
}

// Tries temporary names beside `host_path` until `make` (name -> 0, or -1 with errno) takes one
// that was free. 0 with *temp set, or a DosFileError.
template <typename Make>
DosFileError take_temp_name(const std::string& host_path, Make make, std::string* temp) {
  std::string stem = temp_pattern_beside(host_path);
  stem.resize(stem.size() - 6);  // without the XXXXXX
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + temp_suffix();
    if (make(name) == 0) {
      *temp = name;
      return DOS_OK;
    }
    if (errno == EEXIST || errno == EINTR) continue;
    // The temporary file itself is new: a missing name is a missing directory.
    return errno == ENOENT ? DOS_ERROR_PATH_NOT_FOUND : dos_error_from_errno(errno);
  }
  return DOS_ERROR_ACCESS_DENIED;
}

}  // namespace

// --- New files -------------------------------------------------------------------------------

DosFileError DosNewFile::create(std::string_view dos_path, bool clear_stale) {
  discard();
  host_path_ = dos_host_path(dos_path);
  if (DosFileError injected = dos_fault_check(DOS_CALL_CREATE)) return injected;
  // Temporary files of this name that a killed copy left go first; a live copy's is locked.
  if (clear_stale) remove_stale_temps_beside(host_path_, kStaleTempSeconds);
  // A DOS file is an ordinary file: the mode the umask leaves of 0666.
  int fd = open_unnamed(folder_of(host_path_));
  if (fd >= 0) {
    fd_ = fd;
    return DOS_OK;
  }
  if (fd != kNoUnnamed)
    return errno == ENOENT ? DOS_ERROR_PATH_NOT_FOUND : dos_error_from_errno(errno);
  auto make = [this](const std::string& temp) {
    int made = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (made < 0) return -1;
    flock(made, LOCK_EX);  // held until the file has its name or is removed
    fd_ = made;
    return 0;
  };
  return take_temp_name(host_path_, make, &temp_path_);
}

DosFileError DosNewFile::write(const uint8_t* data, std::size_t bytes) {
  if (fd_ < 0) return DOS_ERROR_BAD_HANDLE;
  if (DosFileError injected = dos_fault_check(DOS_CALL_WRITE)) return injected;
  std::size_t done = 0;
  while (done < bytes) {
    ssize_t n = ::write(fd_, data + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dos_error_from_errno(errno);
    if (n == 0) return DOS_ERROR_GENERAL;
    done += static_cast<std::size_t>(n);
  }
  return DOS_OK;
}

DosFileError DosNewFile::finish(const DosFileTime* time, bool replace, DosCommits* commits) {
  if (fd_ < 0) return DOS_ERROR_BAD_HANDLE;
  if (DosFileError injected = dos_fault_check(DOS_CALL_COMMIT)) {
    discard();
    return injected;
  }
  if (replace) {
    struct stat old {};
    if (stat(host_path_.c_str(), &old) == 0) fchmod(fd_, old.st_mode & 07777);
    // A file replaced is renamed over, which takes a name: an unnamed file gets its temporary
    // one now, locked as a named one is from the start.
    if (temp_path_.empty()) {
      flock(fd_, LOCK_EX);
      auto link = [this](const std::string& temp) { return link_unnamed(fd_, temp); };
      if (DosFileError r = take_temp_name(host_path_, link, &temp_path_); r != DOS_OK) {
        discard();
        return r;
      }
    }
  }
  // A time the host cannot represent leaves the file's own time, as an undated entry does.
  if (time) set_dos_file_time(fd_, *time);
  commits->files_.push_back({temp_path_, host_path_, fd_, replace});
  fd_ = -1;
  temp_path_.clear();
  return DOS_OK;
}

DosFileError DosNewFile::commit(const DosFileTime* time, bool replace) {
  DosCommits one;
  if (DosFileError r = finish(time, replace, &one); r != DOS_OK) return r;
  return one.flush();
}

void DosNewFile::discard() {
  close();
  if (!temp_path_.empty()) unlink(temp_path_.c_str());
  temp_path_.clear();
}

// --- Commits ---------------------------------------------------------------------------------

DosFileError DosCommits::flush(int* kept) {
  if (kept) *kept = 0;
  if (files_.empty()) return DOS_OK;
  if (DosFileError injected = dos_fault_check(DOS_CALL_FLUSH)) {
    discard();
    return injected;
  }
  // Every file's data is on the disk before any of them gets its name. A few files are flushed
  // one by one; for many, one sync of the file system puts all of them (and their sizes and
  // places) on the disk with one flush of the drive's cache instead of one each, and a wait on
  // each file then reports a failure of its own data.
  DosFileError error = DOS_OK;
  // A copy of a named file's descriptor keeps it locked through the checked close and the
  // rename, so no other copy takes a finished file for one a killed copy left. An unnamed file
  // stays open until it is linked to its name.
  std::vector<int> lock_holders;
  bool whole_file_system = files_.size() >= kSyncWholeFrom;
  if (whole_file_system && syncfs(files_.front().fd) != 0) error = dos_error_from_errno(errno);
  for (Pending& p : files_) {
    int flushed = whole_file_system
                      ? sync_file_range(p.fd, 0, 0,
                                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                            SYNC_FILE_RANGE_WAIT_AFTER)
                      : fsync(p.fd);
    if (error == DOS_OK && flushed != 0) error = dos_error_from_errno(errno);
    if (p.temp_path.empty()) continue;
    lock_holders.push_back(dup(p.fd));
    if (::close(p.fd) != 0 && error == DOS_OK) error = dos_error_from_errno(errno);
    p.fd = -1;
  }
  std::vector<std::string> folders;
  std::size_t done = 0;
  for (; error == DOS_OK && done < files_.size(); ++done) {
    Pending& p = files_[done];
    if (DosFileError injected = dos_fault_check(DOS_CALL_RENAME)) {
      error = injected;
      break;
    }
    int named = !p.temp_path.empty() ? (p.replace ? rename(p.temp_path.c_str(), p.host_path.c_str())
                                                  : rename_no_replace(p.temp_path, p.host_path))
                                     : link_unnamed(p.fd, p.host_path);
    if (named != 0) {
      error = rename_error(errno);
      break;
    }
    if (p.fd >= 0) ::close(p.fd);
    p.fd = -1;
    std::string folder = folder_of(p.host_path);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  files_.erase(files_.begin(), files_.begin() + static_cast<std::ptrdiff_t>(done));
  discard();
  for (int holder : lock_holders)
    if (holder >= 0) ::close(holder);
  // The names themselves are on the disk once their folders are.
  for (const std::string& folder : folders) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    fsync(fd);
    ::close(fd);
  }
  if (kept) *kept = static_cast<int>(done);
  return error;
}

void DosCommits::discard() {
  for (const Pending& p : files_) {
    if (p.fd >= 0) ::close(p.fd);
    if (!p.temp_path.empty()) unlink(p.temp_path.c_str());
  }
  files_.clear();
}

// --- Faults ----------------------------------------------------------------------------------

namespace {

std::vector<DosFault> g_faults;
bool g_environment_read = false;

void load_environment() {
  g_environment_read = true;
  const char* rules = std::getenv("ZOR_DOS_FAULT");
  if (!rules || !*rules) return;
  std::string error;
  if (!dos_fault_parse(rules, &g_faults, &error))
    std::fprintf(stderr, "ZOR_DOS_FAULT ignored: %s\n", error.c_str());
}

struct NamedCall {
  const char* word;
  DosFileCall call;
};
constexpr NamedCall kCalls[] = {{"open", DOS_CALL_OPEN},     {"read", DOS_CALL_READ},
                                {"create", DOS_CALL_CREATE}, {"write", DOS_CALL_WRITE},
                                {"commit", DOS_CALL_COMMIT}, {"flush", DOS_CALL_FLUSH},
                                {"rename", DOS_CALL_RENAME}, {"tmpfile", DOS_CALL_TMPFILE}};

struct NamedError {
  const char* word;
  int host_errno;
};
constexpr NamedError kErrors[] = {
    {"io", EIO}, {"full", ENOSPC}, {"denied", EACCES}, {"rofs", EROFS}, {"badf", EBADF}};

// The DOS file calls' own words: signal, kill and error=NAME.
bool read_dos_word(const FaultWord& word, DosFault* fault, bool* error_named) {
  if (!word.setting && word.name == "signal") return fault->interrupt = true;
  if (!word.setting && word.name == "kill") return fault->kill = true;
  if (!word.setting && word.name == "shrink") return fault->shrink = true;
  if (word.setting && word.name == "error") {
    for (const NamedError& e : kErrors)
      if (word.value == e.word) {
        fault->host_errno = e.host_errno;
        return *error_named = true;
      }
  }
  return false;
}

bool parse_rule(const FaultRule& rule, DosFault* fault, std::string* error) {
  bool named = false;
  for (const NamedCall& c : kCalls)
    if (rule.call == c.word) {
      fault->call = c.call;
      named = true;
    }
  if (!named) {
    *error = fault_word_error(rule, rule.call);
    return false;
  }
  bool error_named = false;
  for (const FaultWord& w : rule.words) {
    int counted = read_count_word(w, &fault->nth, &fault->from_then_on);
    if (counted == 1 || (counted == 0 && read_dos_word(w, fault, &error_named))) continue;
    *error = fault_word_error(rule, w.setting ? w.name + "=" + w.value : w.name);
    return false;
  }
  if ((fault->interrupt || fault->shrink) && !error_named) fault->host_errno = 0;
  return true;
}

}  // namespace

void dos_fault_add(const DosFault& fault) {
  if (!g_environment_read) load_environment();
  g_faults.push_back(fault);
}

void dos_fault_clear() {
  g_environment_read = true;
  g_faults.clear();
}

bool dos_fault_parse(const std::string& text, std::vector<DosFault>* faults, std::string* error) {
  std::vector<FaultRule> rules;
  if (!parse_fault_rules(text, &rules, error)) return false;
  std::vector<DosFault> parsed;
  for (const FaultRule& rule : rules) {
    DosFault fault;
    if (!parse_rule(rule, &fault, error)) return false;
    parsed.push_back(fault);
  }
  faults->insert(faults->end(), parsed.begin(), parsed.end());
  return true;
}

DosFileError dos_fault_check(DosFileCall call, int fd) {
  if (!g_environment_read) load_environment();
  DosFileError injected = DOS_OK;
  for (DosFault& fault : g_faults) {
    if (fault.call != call) continue;
    bool hit = count_fault_call(fault.nth, fault.from_then_on, &fault.seen);
    if (!hit) continue;
    if (fault.kill) raise(SIGKILL);
    if (fault.interrupt) raise(SIGINT);
    if (fault.shrink && fd >= 0) {
      off_t at = lseek(fd, 0, SEEK_CUR);
      if (at >= 0) (void)!truncate(("/proc/self/fd/" + std::to_string(fd)).c_str(), at);
    }
    if (injected == DOS_OK && fault.host_errno != 0)
      injected = dos_error_from_errno(fault.host_errno);
  }
  return injected;
}

}  // namespace zor
