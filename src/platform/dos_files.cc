/*
 * Turns DOS-style paths into host paths and answers questions about files, folders and names with
 * POSIX calls. Paths go through dos_host_path on their way to the host, so the other functions can
 * keep the DOS spelling they were given. DosFile wraps one descriptor and reports failures as
 * negative DosFileError values, mapped from errno. DosFolderNames::load takes a listing that
 * lookup and may_hold_temps_of answer from, while add records names the host may not show yet;
 * without a complete listing, lookup falls back to dos_lookup_name.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace zor {

namespace {

// A leading drive letter and its colon ("C:"): the only colon that is not part of a name.
bool starts_with_drive(std::string_view dos_path) {
  return dos_path.size() >= 2 && dos_path[1] == ':' &&
         std::isalpha(static_cast<unsigned char>(dos_path[0]));
}

}  // namespace

// "C:\OUT\A.TXT" gives "/OUT/A.TXT", while "C:OUT" stays relative as "OUT". The result is never
// empty: "" and "C:" both give ".", which the host calls accept as a folder.
std::string dos_host_path(std::string_view dos_path) {
  if (starts_with_drive(dos_path)) dos_path.remove_prefix(2);
  std::string host;
  host.reserve(dos_path.size());
  for (char c : dos_path) host.push_back(is_dos_separator(c) ? '/' : c);
  return host.empty() ? std::string(".") : host;
}

// stat follows symbolic links, so a link counts as what it points to and a dangling one as
// missing.
DosPathKind dos_path_kind(std::string_view dos_path) {
  struct stat st {};
  if (stat(dos_host_path(dos_path).c_str(), &st) != 0)
    return (errno == ENOENT || errno == ENOTDIR) ? DOS_PATH_MISSING : DOS_PATH_ERROR;
  if (S_ISDIR(st.st_mode)) return DOS_PATH_DIRECTORY;
  if (S_ISREG(st.st_mode)) return DOS_PATH_FILE;
  return DOS_PATH_OTHER;
}

std::string dos_join_path(std::string_view dos_dir, std::string_view name) {
  std::string path(dos_dir);
  // "C:" is the current folder; "EXP1:" is a folder of that name, as dos_host_path has it.
  const bool drive_only = path.size() == 2 && starts_with_drive(path);
  // "C:" joined with "A" has to stay "C:A"; a separator would make it "C:\A", which lies in the
  // host's root folder.
  if (!path.empty() && !drive_only && !is_dos_separator(path.back())) {
    bool slashes_only = path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
    path.push_back(slashes_only ? '/' : '\\');
  }
  path.append(name);
  return path;
}

int dos_make_directory(std::string_view dos_path) {
  return mkdir(dos_host_path(dos_path).c_str(), 0777) == 0 ? 0 : -1;
}

DosFileError dos_error_from_errno(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return DOS_ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DOS_ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return DOS_ERROR_ACCESS_DENIED;
    case EBADF:
      return DOS_ERROR_BAD_HANDLE;
    case EROFS:
      return DOS_ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DOS_ERROR_DISK_FULL;
    // Unlisted values, EIO among them, end in the general class, so no host failure can come out
    // as DOS_OK.
    default:
      return DOS_ERROR_GENERAL;
  }
}

DosFileError DosFile::open_read(std::string_view dos_path) {
  // Releases a file still held, so one DosFile can open several in turn without leaking a
  // descriptor. After a failed open the object is left closed.
  close();
  if (DosFileError injected = dos_fault_check(DOS_CALL_OPEN)) return injected;
  int fd;
  do {
    fd = ::open(dos_host_path(dos_path).c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return dos_error_from_errno(errno);
  fd_ = fd;
  return DOS_OK;
}

// Count and error share the return value: errors are negative, so callers test for a result below
// 0. An error after some pieces have arrived drops the count, though the buffer already holds
// those bytes.
long DosFile::read(uint8_t* buffer, std::size_t bytes) {
  if (fd_ < 0) return DOS_ERROR_BAD_HANDLE;
  if (DosFileError injected = dos_fault_check(DOS_CALL_READ, fd_)) return injected;
  // The host may hand a regular file over in pieces (and an interrupt signal breaks a read off);
  // DOS gives the whole count unless the file ends.
  std::size_t done = 0;
  while (done < bytes) {
    ssize_t n = ::read(fd_, buffer + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dos_error_from_errno(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

DosFileError DosFile::seek(int64_t offset) {
  if (fd_ < 0) return DOS_ERROR_BAD_HANDLE;
  return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? dos_error_from_errno(errno)
                                                              : DOS_OK;
}

int64_t DosFile::size(DosFileTime* time) const {
  if (fd_ < 0) return DOS_ERROR_BAD_HANDLE;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return dos_error_from_errno(errno);
  if (time) *time = host_to_dos_time(st.st_mtime);
  return static_cast<int64_t>(st.st_size);
}

void DosFile::close() {
  if (fd_ >= 0) ::close(fd_);
  // Marks the handle closed, so a second close, or the destructor after one, does nothing.
  fd_ = -1;
}

DosPathKind dos_lookup_name(std::string_view dos_dir, std::string_view name,
                            std::string* found_name) {
  *found_name = std::string(name);
  DosPathKind kind = dos_path_kind(dos_join_path(dos_dir, name));
  // Any other answer ends the search, DOS_PATH_ERROR included; the folder is scanned only when the
  // exact name is missing.
  if (kind != DOS_PATH_MISSING) return kind;
  std::string dir_host = dos_host_path(dos_dir);
  DIR* dir = opendir(dir_host.c_str());
  if (!dir) return kind;
  std::string wanted(name);
  while (const dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, wanted.c_str()) != 0) continue;
    std::string spelt = entry->d_name;
    DosPathKind found = dos_path_kind(dos_join_path(dos_dir, spelt));
    // The entry may have been deleted since readdir returned it, or be a dangling link; another
    // spelling can still match.
    if (found == DOS_PATH_MISSING) continue;
    *found_name = spelt;
    kind = found;
    break;
  }
  closedir(dir);
  return kind;
}

// --- The names of one folder -------------------------------------------------------------------

namespace {

// More names than this are not kept: a lookup in such a folder asks the host.
constexpr std::size_t kMaxListedNames = 16384;

// Makes the key of the name maps: "README.TXT" and "ReadMe.txt" both become "readme.txt".
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void DosFolderNames::load(std::string_view dos_dir) {
  dir_ = std::string(dos_dir);
  // Stays false until the whole folder has been read, so the early return below leaves lookup
  // asking the host.
  listed_ = false;
  names_.clear();
  added_.clear();
  temp_stems_.clear();
  DIR* dir = opendir(dos_host_path(dos_dir).c_str());
  if (!dir) return;
  std::size_t count = 0;
  bool complete = true;
  while (const dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (++count > kMaxListedNames) {
      complete = false;
      break;
    }
    names_[folded(name)].emplace_back(name);
    // Temporary names are known by their shape, six characters after the last dot: ".A.TXT.abcdef"
    // has that dot 7 places from the end and leaves the stem ".A.TXT". The size test ensures at
    // least one character between the two dots.
    if (name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.')
      temp_stems_.emplace(name.substr(0, name.size() - 7));
  }
  closedir(dir);
  listed_ = complete;
  // A partial listing would make lookup report existing files as missing, so it is dropped.
  if (!listed_) names_.clear();
}

DosPathKind DosFolderNames::lookup(std::string_view name, std::string* found_name) const {
  *found_name = std::string(name);
  if (!listed_) {
    // Only the files added are known; the rest is asked of the host.
    auto added = added_.find(folded(name));
    if (added == added_.end()) return dos_lookup_name(dir_, name, found_name);
    *found_name = added->second;
    return DOS_PATH_FILE;
  }
  auto it = names_.find(folded(name));
  // A full listing settles this without a host call; the price is that a file another program
  // creates after load goes unnoticed.
  if (it == names_.end()) return DOS_PATH_MISSING;
  // The name as given first, then the other spellings in the host's order, as dos_lookup_name.
  std::vector<const std::string*> order;
  for (const std::string& s : it->second)
    if (s == name) order.push_back(&s);
  for (const std::string& s : it->second)
    if (s != name) order.push_back(&s);
  auto added = added_.find(it->first);
  for (const std::string* spelt : order) {
    // A file added may still be waiting unnamed or under its temporary name, where stat would not
    // find it, so it counts as a file unasked.
    bool ours = added != added_.end() && added->second == *spelt;
    DosPathKind kind = ours ? DOS_PATH_FILE : dos_path_kind(dos_join_path(dir_, *spelt));
    if (kind == DOS_PATH_MISSING) continue;
    *found_name = *spelt;
    return kind;
  }
  return DOS_PATH_MISSING;
}

bool DosFolderNames::may_hold_temps_of(std::string_view name) const {
  // A long name's stem is cut to fit the folder's longest name: not worth matching here.
  if (!listed_ || name.size() > 200) return true;
  // Stems keep their case, so "A.TXT" looks for exactly ".A.TXT".
  return temp_stems_.count("." + std::string(name)) != 0;
}

void DosFolderNames::add(std::string_view name) {
  std::string key = folded(name);
  // Recorded even without a listing, since lookup then consults added_ before the host. A later
  // spelling of the same folded name replaces the earlier one.
  added_[key] = std::string(name);
  if (!listed_) return;
  std::vector<std::string>& spellings = names_[key];
  if (std::find(spellings.begin(), spellings.end(), name) == spellings.end())
    spellings.emplace_back(name);
}

}  // namespace zor
