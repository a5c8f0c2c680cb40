// DOS paths and directory services of the virtual PC, on the host's file system.
//
// A DOS path names a host path: "\" and "/" both separate its parts, and a leading drive
// letter with its colon ("C:") names the host's one file system. "C:\OUT" is the host's /OUT,
// "C:OUT" and "OUT" are OUT under the current directory, and "C:" alone is the current
// directory. Only a single letter before the colon is a drive; anything else is kept as typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
// is written with "/" only; nothing is put between when the directory is empty or ends in ":" or
// a separator.
std::string dos_join_path(std::string_view dos_dir, std::string_view name);

// Makes one directory. 0, or -1 when it could not be made.
int dos_make_directory(std::string_view dos_path);

// --- DOS files ------------------------------------------------------------------------------
//
// The DOS file services as the copy commands use them: a file is reached through a handle
// (DosFile), and a failure comes back as one of the error classes DOS reports, so each command
// can turn it into its own message. Files are always binary: DOS text translation is never asked
// for.

// The error classes of the DOS file services, as negative DOS extended error codes.
enum DosFileError : int {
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
  int open_read(std::string_view dos_path);

  // Reads up to `bytes` bytes at the file position; fewer only at the end of the file. The
  // count read, or a DosFileError.
  long read(uint8_t* buffer, std::size_t bytes);
  // Moves the file position to `offset` bytes from the start. 0 or a DosFileError.
  int seek(int64_t offset);
  // The file's size in bytes, or a DosFileError.
  int64_t size() const;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }  // for the file's date and time (dos_time.h)
  void close();

 protected:
  int fd_ = -1;
};
