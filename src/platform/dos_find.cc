// DOS directory search and path rules on the host file system (see dos_find.h).
#include "platform/dos_find.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/dos_files.h"

namespace zor {

namespace {

// tolower is defined only for unsigned char values and EOF; a plain char above 127 may be
// negative, hence the cast.
char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Wildcard match with backtracking over the last "*": linear in practice, never recursive.
bool match_folded(std::string_view p, std::string_view n) {
  // star is the last "*" seen and star_n the place in the name where the text after it is being
  // tried. For "*.C" on "A.B.C", the try at the first dot fails on "B", so star_n moves on until
  // the second dot, where ".C" fits to the end.
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, star_n = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      star_n = ni;
    } else if (pi < p.size() && (p[pi] == '?' || fold(p[pi]) == fold(n[ni]))) {
      ++pi;
      ++ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++star_n;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The name is used up; a pattern with anything but stars left over does not match.
  return pi == p.size();
}

}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  if (match_folded(pattern, name)) return true;
  // A name without a dot counts as having an empty extension: "*.*" is retried as "*" and matches
  // "MAKEFILE", and "A.*" matches "A".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return match_folded(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

// dir is a host path here, passed to opendir untranslated; empty means the current folder. False
// means it could not be opened, and *found is then empty.
bool dos_find_files(const std::string& dir, std::string_view pattern,
                    std::vector<DosFoundFile>* found) {
  found->clear();
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == ".." || !dos_wildcard_match(pattern, name)) continue;
    // The entry's type, where the directory records it, spares a stat of every file.
    if (e->d_type != DT_REG) {
      // Only links and entries of unknown type need the stat, which follows a link to its target;
      // folders, devices and other known types are out at once.
      if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) continue;
      std::string full = dir;
      if (!full.empty() && full.back() != '/') full += '/';
      full += name;
      struct stat st {};
      if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    found->push_back({std::string(name), name.front() == '.'});
  }
  closedir(d);
  // readdir promises no order, so sorting makes the result repeatable. The comparison is by
  // character code: "B" comes before "a".
  std::sort(found->begin(), found->end(),
            [](const DosFoundFile& a, const DosFoundFile& b) { return a.name < b.name; });
  return true;
}

bool dos_find_normal_files(const std::string& dir, std::string_view pattern,
                           std::vector<std::string>* names) {
  names->clear();
  std::vector<DosFoundFile> found;
  if (!dos_find_files(dir, pattern, &found)) return false;
  // Dot names show only when the pattern itself starts with a dot: "*" leaves out ".profile", ".*"
  // lists it.
  bool want_hidden = !pattern.empty() && pattern.front() == '.';
  for (auto& f : found)
    if (!f.hidden || want_hidden) names->push_back(std::move(f.name));
  return true;
}

std::vector<std::string> dos_find_normal_files(const std::string& path) {
  std::string pattern = dos_path_file_name(path);
  std::vector<std::string> names;
  if (!pattern.empty()) dos_find_normal_files(dos_path_directory(path), pattern, &names);
  return names;
}

bool dos_full_path(std::string_view dos_path, std::string* full) {
  if (dos_path.empty()) return false;
  std::string path = dos_host_path(dos_path);  // drive letter and "\" as DOS writes them
  std::string joined;
  // front() is valid because dos_host_path never returns an empty string.
  if (path.front() != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return false;
    joined = cwd;
    joined += '/';
  }
  joined += path;
  // The parts are views into joined, which must stay unchanged until full is built.
  std::vector<std::string_view> parts;
  std::string_view rest = joined;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // ".." is resolved on the text alone, without looking at links: from /home/a, "..\X" gives
      // "/home/X". At the root there is nothing to drop, so it stays there.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  full->clear();
  for (auto part : parts) {
    *full += '/';
    *full += part;
  }
  if (full->empty()) *full = "/";
  return true;
}

// Keeps the trailing "/", so this and dos_path_file_name together give back the whole path.
std::string dos_path_directory(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string dos_path_file_name(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool dos_same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  // Device and inode together identify a file, so hard links and symbolic links to it compare as
  // the same.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

DosFileState dos_file_state(const std::string& path) {
  DosFileState s;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.is_directory = S_ISDIR(st.st_mode);
  s.is_regular = S_ISREG(st.st_mode);
  s.size = static_cast<int64_t>(st.st_size);
  // The mode bits are tested as well because access grants the superuser writing even where no
  // write bit is set.
  s.read_only =
      (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
  return s;
}

}  // namespace zor
