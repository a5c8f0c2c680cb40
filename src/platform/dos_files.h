// DOS paths and directory services of the virtual PC, on the host's file system.
//
// A DOS path names a host path: "\" and "/" both separate its parts, and a leading drive
// letter with its colon ("C:") names the host's one file system. "C:\OUT" is the host's /OUT,
// "C:OUT" and "OUT" are OUT under the current directory, and "C:" alone is the current
// directory. Only a single letter before the colon is a drive; anything else is kept as typed.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dos_time.h"

namespace zor {

// True for the characters that separate the parts of a DOS path.
inline bool is_dos_separator(char c) { return c == '\\' || c == '/'; }

// The host path that a DOS path names.
std::string dos_host_path(std::string_view dos_path);

// What a DOS path names, as the DOS attribute query reports it.
enum DosPathKind : int {
  DOS_PATH_MISSING = 0,    // not found (also when a part of the path is a file)
  DOS_PATH_FILE = 1,       // a regular file
  DOS_PATH_DIRECTORY = 2,  // a directory
  DOS_PATH_OTHER = 3,      // exists, but neither (a device, a pipe, a socket)
  DOS_PATH_ERROR = 4,      // cannot be examined (no access, a loop, too long)
};
DosPathKind dos_path_kind(std::string_view dos_path);

// A file `name` in the DOS directory `dos_dir`: joined with "\\", or with "/" when the directory
// is written with "/" only; nothing is put between when the directory is empty, a bare drive
// ("C:") or ends in a separator.
std::string dos_join_path(std::string_view dos_dir, std::string_view name);

// Makes one directory. 0, or -1 when it could not be made.
int dos_make_directory(std::string_view dos_path);

// What DOS finds under `name` in the directory `dos_dir`. DOS names know no case, so when no
// entry is spelt exactly so, an entry spelt the same without regard to ASCII case counts; its
// spelling goes to *found_name (`name` itself when it exists as given, or when nothing is found).
DosPathKind dos_lookup_name(std::string_view dos_dir, std::string_view name,
                            std::string* found_name);

// --- DOS files ------------------------------------------------------------------------------
//
// The DOS file services as the copy commands use them: a file is reached through a handle
// (DosFile), and a failure comes back as one of the error classes DOS reports, so each command
// can turn it into its own message. Files are always binary: DOS text translation is never asked
// for.

// The error classes of the DOS file services, as negative DOS extended error codes. They share
// their numbers with some of the system's own codes (-19 is also a mount error), so the services
// return this type and each command turns it into a code of its own (transfer/).
enum DosFileError : int {
  DOS_OK = 0,
  DOS_ERROR_FILE_NOT_FOUND = -2,
  DOS_ERROR_PATH_NOT_FOUND = -3,
  DOS_ERROR_ACCESS_DENIED = -5,
  DOS_ERROR_BAD_HANDLE = -6,
  DOS_ERROR_WRITE_PROTECT = -19,  // a read-only file system
  DOS_ERROR_GENERAL = -31,        // every other failure, the host's I/O errors among them
  DOS_ERROR_DISK_FULL = -39,
};
// The class of a host errno value.
DosFileError dos_error_from_errno(int host_errno);

// An open DOS file; closed when it goes out of scope.
class DosFile {
 public:
  DosFile() = default;
  ~DosFile() { close(); }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Opens an existing file for reading. 0 or a DosFileError.
  [[nodiscard]] DosFileError open_read(std::string_view dos_path);

  // Reads up to `bytes` bytes at the file position; fewer only at the end of the file. The
  // count read, or a DosFileError.
  long read(uint8_t* buffer, std::size_t bytes);
  // Moves the file position to `offset` bytes from the start. 0 or a DosFileError.
  [[nodiscard]] DosFileError seek(int64_t offset);
  // The file's size in bytes, or a DosFileError; with `time`, also its date and time (one
  // look at the file for both).
  int64_t size(DosFileTime* time = nullptr) const;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }  // for the file's date and time (dos_time.h)
  void close();

 protected:
  int fd_ = -1;
};

// New files that are complete but not yet under their names: each waits, still open, unnamed or
// under its temporary name, until flush puts the data of all of them on the disk, names them in
// the order they were added and syncs their folders. A file that replaces another is thus renamed
// over it only after its own data is on the disk, and a killed program leaves the old files as they
// were (and at most some temporary files). Destroying the set without a flush removes the files.
class DosCommits {
 public:
  DosCommits() = default;
  ~DosCommits() { discard(); }
  DosCommits(const DosCommits&) = delete;
  DosCommits& operator=(const DosCommits&) = delete;

  // Flushes and renames every file added. 0, or the DosFileError of the first failure: the files
  // before it have their names, that one and the rest are removed. *kept (when given) is the
  // number of files that got their names.
  [[nodiscard]] DosFileError flush(int* kept = nullptr);
  // Removes the temporary files of every file added.
  void discard();
  bool empty() const { return files_.empty(); }
  // Each file waiting holds a handle: a copy of many files flushes when this many wait.
  bool full() const { return files_.size() >= kMaxWaiting; }
  int size() const { return static_cast<int>(files_.size()); }
  static constexpr std::size_t kMaxWaiting = 128;
  // From this many files on, flush syncs their file system once instead of each file.
  static constexpr std::size_t kSyncWholeFrom = 8;

 private:
  friend class DosNewFile;
  struct Pending {
    std::string temp_path;  // empty: an unnamed file, linked to its name
    std::string host_path;
    int fd = -1;
    bool replace = false;
  };
  std::vector<Pending> files_;
};

// A new DOS file. Its data goes to an unnamed file in the folder of the name it is to get
// (O_TMPFILE), where the host has those, else to a temporary file beside that name
// (".NAME.XXXXXX", which DOS searches do not show); commit flushes it to the disk and gives it that
// name. Until then an old file of that name stays as it was, and a new file that is discarded (or
// goes out of scope uncommitted, or whose program is killed) leaves nothing behind but, for a named
// one, its temporary file.
class DosNewFile : public DosFile {
 public:
  DosNewFile() = default;
  ~DosNewFile() { discard(); }

  // Creates the new file for `dos_path`, empty and read-write; a temporary file is held locked
  // (flock) until it has its name or is removed. Temporary files of that name that a killed copy
  // left are removed first, unless `clear_stale` says there are none (a listing of the folder
  // showed none). 0 or a DosFileError.
  [[nodiscard]] DosFileError create(std::string_view dos_path, bool clear_stale = true);
  // Writes all `bytes` bytes at the end, or fails. 0 or a DosFileError.
  [[nodiscard]] DosFileError write(const uint8_t* data, std::size_t bytes);
  // Sets the date and time (when `time` is given), closes the file and hands it to `commits`,
  // whose flush gives it its name. With `replace` an existing file of that name is replaced
  // (keeping its permissions; an unnamed file takes a temporary name here, as the replacement is a
  // rename); without it a file that appeared under the name meanwhile is never overwritten
  // (DOS_ERROR_ACCESS_DENIED at the flush). On failure the file is removed. 0 or a DosFileError.
  [[nodiscard]] DosFileError finish(const DosFileTime* time, bool replace, DosCommits* commits);
  // finish and flush for this one file.
  [[nodiscard]] DosFileError commit(const DosFileTime* time, bool replace);
  // Closes and removes the file. Safe to call at any time.
  void discard();

 private:
  std::string host_path_;
  std::string temp_path_;  // empty for an unnamed file
};

// The names of one DOS directory, listed once and kept up to date as files are added, so that
// a copy of many files into it asks the host once instead of once per file. Answers as
// dos_lookup_name does. A directory that cannot be listed, or holds more names than are kept in
// memory, is asked each time.
class DosFolderNames {
 public:
  void load(std::string_view dos_dir);
  DosPathKind lookup(std::string_view name, std::string* found_name) const;
  // A file this program is about to create under `name` (it counts as a file from now on).
  void add(std::string_view name);
  // False when the listing showed no temporary file of `name` (".NAME.XXXXXX"), so none that a
  // killed copy left needs removing; true when there is one or the folder was not listed.
  bool may_hold_temps_of(std::string_view name) const;

 private:
  std::string dir_;
  bool listed_ = false;
  // Each name folded to lower case, with its spellings in the order the host lists them.
  std::unordered_map<std::string, std::vector<std::string>> names_;
  // The stems (".NAME") of the temporary files listed.
  std::unordered_set<std::string> temp_stems_;
  // The files added, folded, with their spellings.
  std::unordered_map<std::string, std::string> added_;
};

// --- Fault injection for the DOS file services -------------------------------------------------
//
// Each call of the handles above passes dos_fault_check, so a test makes the Nth write fail, or
// the disk fill up from the Nth write on, without a real full disk.

enum DosFileCall : uint8_t {
  DOS_CALL_OPEN,     // DosFile::open_read
  DOS_CALL_READ,     // each DosFile::read
  DOS_CALL_CREATE,   // DosNewFile::create
  DOS_CALL_WRITE,    // each DosNewFile::write
  DOS_CALL_COMMIT,   // DosNewFile::finish (and commit): a complete file handed on
  DOS_CALL_FLUSH,    // DosCommits::flush: the data to the disk, then the renames
  DOS_CALL_RENAME,   // each naming (rename or link) of DosCommits::flush
  DOS_CALL_TMPFILE,  // the unnamed file DosNewFile::create tries first: a rule that hits it makes
                     // the file start under a temporary name, as on a host without unnamed files
};

struct DosFault {
  DosFileCall call = DOS_CALL_WRITE;
  int nth = 0;                // 0: every matching call; n: the n-th only
  bool from_then_on = false;  // with nth: that call and every later one
  int host_errno = EIO;       // the host error it stands for (see dos_error_from_errno); 0: none
  bool interrupt = false;     // raise SIGINT at the call, as a user's Ctrl-C in mid-copy
  bool kill = false;          // the program dies at the call (SIGKILL), before it runs
  bool shrink = false;        // a read: the file is cut where reading has got to, as another
                              // program would cut it, and the read goes on
  int seen = 0;               // matching calls so far
};

void dos_fault_add(const DosFault& fault);
// Removes every rule (those from the environment too).
void dos_fault_clear();
// Parses rules such as "write:nth=3", "write:nth=2:from:error=full", "create:error=denied",
// "write:nth=5:signal", separated by commas. Words: the call (open, read, create, write,
// commit, flush, rename, tmpfile), nth=N, from, error=io|full|denied|rofs|badf, signal (SIGINT is
// raised and the call goes on, unless an error is named too), kill (the program is killed there)
// and shrink (a read: the file is cut short at the reading position first). False with a message
// for a malformed text.
bool dos_fault_parse(const std::string& rules, std::vector<DosFault>* faults, std::string* error);
// The DosFileError a rule injects into this call, or DOS_OK; `fd` is the file a read is made from
// (for shrink). The first call reads the rules in ZOR_DOS_FAULT (a malformed setting is reported
// on standard error and ignored).
DosFileError dos_fault_check(DosFileCall call, int fd = -1);

}  // namespace zor
