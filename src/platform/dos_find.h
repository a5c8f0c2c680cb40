// The DOS directory search (find first / find next) and DOS path rules, on the host's file system.
//
// A DOS search names a directory and a last component that may hold the wildcards "*" and "?";
// DOS compares names without regard to case. Here the host directory is read once and its regular
// files are returned in name order (byte order of the names), so runs are reproducible. Names
// that start with "." are the host's hidden files: they are reported with `hidden` set, and a
// search for normal files leaves them out unless the pattern itself starts with ".".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

struct DosFoundFile {
  std::string name;  // the file's name in its directory, as the host spells it
  bool hidden = false;
};

// True when `name` matches the DOS wildcard `pattern` ("*" any run, "?" one character), without
// regard to ASCII case. As in DOS, a pattern ending in ".*" also matches a name without a dot.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// Lists the regular files (symbolic links to regular files included) of the host directory `dir`
// whose names match `pattern`, in name order. Returns false when the directory cannot be read.
bool dos_find_files(const std::string& dir, std::string_view pattern,
                    std::vector<DosFoundFile>* found);

// The same search with hidden files left out, as a DOS search for normal files; `path` is a
// directory and a pattern, split at the last "/". Returns the names found (none on failure).
std::vector<std::string> dos_find_normal_files(const std::string& path);
// The same in the host directory `dir`; false when the directory cannot be read.
bool dos_find_normal_files(const std::string& dir, std::string_view pattern,
                           std::vector<std::string>* names);

// The absolute, normalised host form of the DOS path `path` (read as dos_host_path reads it:
// "C:" and "\" allowed; "." and ".." and repeated separators removed; a relative path is taken
// from the current directory). False when the current directory is unknown or the path is empty.
bool dos_full_path(std::string_view path, std::string* full);

// The directory part of a path, with its trailing "/" ("/a/b/c" gives "/a/b/"), and the rest.
std::string dos_path_directory(std::string_view path);
std::string dos_path_file_name(std::string_view path);

// True when both paths name one existing file (same device and inode: hard and symbolic links,
// or a case-insensitive file system).
bool dos_same_file(const std::string& a, const std::string& b);

// File attributes as DOS knows them: whether the file exists and whether it is read-only. A file
// is read-only when it has no write permission bit at all (the DOS read-only attribute) or when
// this process may not write it.
struct DosFileState {
  bool exists = false;
  bool read_only = false;
  bool is_directory = false;
  bool is_regular = false;  // a plain file: not a folder, device or pipe
  int64_t size = 0;         // bytes
};
DosFileState dos_file_state(const std::string& path);

}  // namespace zor
