// Temporary file and rename, with the fsyncs that make the rename safe.
#include "platform/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/disk_hooks.h"

namespace zor {

namespace {

constexpr std::size_t kTempSuffix = 7;  // ".XXXXXX"

bool fsync_path(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

std::string base_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary name's stem for a file: "." and its name, cut so that the whole name stays
// within the longest name a folder takes.
std::string temp_stem(const std::string& base) {
  std::string stem = "." + base;
  // With a NAME_MAX of 255 the stem is cut to 248 characters. The stale-file search builds its
  // stem here too, so it also finds files with cut names.
  if (stem.size() + kTempSuffix > NAME_MAX) stem.resize(NAME_MAX - kTempSuffix);
  return stem;
}

bool is_temp_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Copies the content of `temp` into `target` in place, so the file keeps its inode (its hard
// links, owner and group), and flushes it.
bool copy_into(const std::string& temp, const std::string& target, std::string* error) {
  int in = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  // The target is opened without O_TRUNC, so its old bytes stay until they are overwritten.
  int out = in < 0 ? -1 : open(target.c_str(), O_WRONLY | O_CLOEXEC);
  bool read_failed = false;
  bool ok = in >= 0 && out >= 0 && copy_file_data(in, out, &read_failed) == 0;
  // The position after the copy is the new length. When 200 bytes replace 300, the ftruncate drops
  // the last 100, which would otherwise remain behind the new content.
  off_t end = ok ? lseek(out, 0, SEEK_CUR) : -1;
  ok = ok && end >= 0 && ftruncate(out, end) == 0 && fsync(out) == 0;
  if (!ok) *error = "cannot write " + target + ": " + std::strerror(errno);
  // close can report a write error that came late. It counts only when all went well so far, so an
  // earlier message is kept.
  if (out >= 0 && close(out) != 0 && ok) {
    *error = "cannot write " + target + ": " + std::strerror(errno);
    ok = false;
  }
  if (in >= 0) close(in);
  return ok;
}

}  // namespace

int copy_file_data(int in, int out, bool* read_failed) {
  *read_failed = false;
  char chunk[65536];
  for (;;) {
    ssize_t n = read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *read_failed = true;
      return -1;
    }
    if (n == 0) return 0;
    // A write may take less than asked: if 40000 of 65536 bytes go out, the next round sends the
    // remaining 25536 from there.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, chunk + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w == 0) errno = ENOSPC;
      if (w <= 0) return -1;
      done += w;
    }
  }
}

std::string folder_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // Without this case "/name" would give an empty folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string real_path_of(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which is freed below. It also fails for a
  // link whose target does not exist, and the path then stays as given.
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

std::string temp_pattern_beside(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
         temp_stem(base_of(path)) + ".XXXXXX";
}

bool make_temp_beside(const std::string& path, std::string* temp, std::string* error) {
  // The links are resolved first, so the temporary file lies in the folder of the real file and
  // not of the link. rename cannot cross file systems.
  std::string name = temp_pattern_beside(real_path_of(path));
  // mkstemp writes the chosen letters over the Xs, so it needs a writable buffer ending in a null.
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  int fd = mkstemp(buffer.data());
  if (fd < 0) {
    *error = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  // Only the name is handed on; the writer opens the file again.
  close(fd);
  *temp = buffer.data();
  return true;
}

void discard_temp(const std::string& temp) { unlink(temp.c_str()); }

bool replace_with_temp(const std::string& temp, const std::string& path, std::string* error) {
  // The message is complete before discard_temp runs, so the unlink cannot change the errno it
  // quotes.
  auto fail = [&](const std::string& what) {
    *error = what;
    discard_temp(temp);
    return false;
  };
  // The content must reach the disk before the rename does; otherwise a crash could leave the name
  // on a file without its data.
  if (!fsync_path(temp, O_RDONLY))
    return fail("cannot flush " + temp + ": " + std::strerror(errno));
  const std::string target = real_path_of(path);
  struct stat st {};
  bool exists = stat(target.c_str(), &st) == 0;
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    // umask can be read only by setting it, so it is put back at once. A mask of 022 gives a new
    // file 0644, where mkstemp made it 0600.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (chmod(temp.c_str(), mode) != 0)
    return fail("cannot set the permissions of " + temp + ": " + std::strerror(errno));
  // A file with other names, or whose owner or group the new file cannot take, is rewritten in
  // place; else the new file takes its owner and group (and the mode again, which a change of
  // owner may have cut) and its place.
  bool in_place = exists && st.st_nlink > 1;
  struct stat made {};
  if (exists && !in_place && stat(temp.c_str(), &made) == 0 &&
      (made.st_uid != st.st_uid || made.st_gid != st.st_gid)) {
    in_place = chown(temp.c_str(), st.st_uid, st.st_gid) != 0 || chmod(temp.c_str(), mode) != 0;
  }
  // Asked after the preparations but before the target is touched, so an injected refusal leaves
  // the old file whole.
  if (disk_fault_refuses_save()) return fail("the image could not be replaced (injected fault)");
  if (in_place) {
    std::string why;
    if (!copy_into(temp, target, &why)) return fail(why);
    discard_temp(temp);
    return true;
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    return fail("cannot rename " + temp + " to " + target + ": " + std::strerror(errno));
  }
  // Flushes the folder entry, so that the rename itself survives a crash. The result is ignored
  // because the new file is already in place.
  fsync_path(folder_of(target), O_RDONLY | O_DIRECTORY);
  return true;
}

// The path is used as given, while make_temp_beside names its file after the resolved one; for a
// symbolic link the caller passes the result of real_path_of.
void remove_stale_temps_beside(const std::string& path, int min_age_seconds) {
  const std::string folder = folder_of(path);
  const std::string stem = temp_stem(base_of(path));
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const time_t now = std::time(nullptr);
  while (const dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    // For "disk.img" the stem has 9 characters, so a name must have 16. The length is compared
    // first, which keeps the index below within the name.
    if (name.size() != stem.size() + kTempSuffix || name.compare(0, stem.size(), stem) != 0 ||
        name[stem.size()] != '.')
      continue;
    bool letters = true;
    for (std::size_t i = stem.size() + 1; i < name.size(); ++i)
      letters = letters && is_temp_letter(name[i]);
    if (!letters) continue;
    std::string candidate = folder + "/" + name;
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a FIFO of
    // that name.
    int fd = open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    // unlink goes by name, but the lock is on the open file. The second stat therefore checks,
    // once the lock is held, that the name still leads to the same inode. With a minimum age of
    // 60, an empty file changed 10 seconds ago stays, as its writer may not have locked it yet.
    struct stat st {};
    struct stat named {};
    // A program writing it holds it locked; one killed holds nothing.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        (st.st_size > 0 || now - st.st_ctime >= min_age_seconds) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(candidate.c_str(), &named) == 0 &&
        named.st_ino == st.st_ino && named.st_dev == st.st_dev)
      unlink(candidate.c_str());
    // Closing gives up the lock, so it comes after the unlink.
    close(fd);
  }
  closedir(dir);
}

}  // namespace zor
