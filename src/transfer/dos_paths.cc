// Resolving the DOS path argument of the two copy commands.
//
// The path keeps the form the user typed (drive letter, "\" or "/"); the DOS services of the
// platform layer turn it into a host path when the file system is asked.
#include "transfer/dos_paths.h"

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "platform/dos_files.h"
#include "volume/names.h"

namespace zor {

namespace {

bool ends_a_directory(char c) { return c == ':' || is_dos_separator(c); }

// The path to ask about: "." is added to a path that ends in ":" or a separator.
std::string test_path(std::string_view path) {
  std::string test(path);
  if (!test.empty() && ends_a_directory(test.back())) test.push_back('.');
  return test;
}

// Unknown paths give -46 on the command line, -1 in the menu.
int access_error() { return g_run.command_line ? ERR_DOS_ACCESS : -1; }

// The directory part as the place files are read from or written to ("." when there is none).
std::string directory_or_current(const DosPathParts& parts) {
  return parts.has_directory ? parts.directory : std::string(".");
}

int into_single_file(const DosPathParts& parts) {
  g_run.dos_single_file = 1;
  g_run.dos_dir = directory_or_current(parts);
  return 0;
}

int into_new_directory(const std::string& directory) {
  int result = prompt_create_directory(directory);
  if (result != 0) return result;
  g_run.dos_dir = directory;
  g_run.dos_is_directory = 1;
  return 0;
}

// Starts the fields of g_run from the argument; -1 when its name part is a malformed pattern.
// Only a name with wildcards is a pattern, held to the pattern's DOS limits; any other name is
// taken as it stands, as long as the host allows (a folder name of 60 letters, say).
int begin(std::string_view path, const DosPathParts& parts) {
  g_run.dos_dir = std::string(path);
  g_run.dos_name = parts.name;
  g_run.dos_single_file = 0;
  g_run.dos_is_directory = 0;
  if (parts.name.find_first_of("*?[") == std::string::npos) {
    g_run.dos_pattern = NamePattern{};
    return 0;
  }
  return compile_pattern(g_run.dos_pattern, parts.name) == 0 ? 0 : -1;
}

// A destination that does not exist yet.
int resolve_missing_destination(const DosPathParts& parts) {
  bool one_named_file = g_run.zor_name_given && !g_run.zor_pattern.has_wildcard;
  // A path that ends in a separator names a directory, whatever is copied.
  if (parts.name.empty()) return into_new_directory(parts.directory);
  if (!parts.has_directory)
    return one_named_file ? into_single_file(parts) : into_new_directory(g_run.dos_dir);
  switch (dos_path_kind(test_path(parts.directory))) {
    case DOS_PATH_DIRECTORY:
      return one_named_file ? into_single_file(parts) : into_new_directory(g_run.dos_dir);
    case DOS_PATH_MISSING: {
      int result = prompt_create_directory(parts.directory);
      return result != 0 ? result : into_single_file(parts);
    }
    default:
      g_message_path = parts.directory;
      return ERR_DOS_PATH_MISSING;
  }
}

}  // namespace

DosPathParts split_dos_path(std::string_view path) {
  DosPathParts parts;
  std::size_t cut = path.find_last_of(":\\/");
  if (cut == std::string_view::npos) {
    parts.name = std::string(path);
    return parts;
  }
  parts.has_directory = true;
  parts.name = std::string(path.substr(cut + 1));
  std::string_view directory = path.substr(0, cut + 1);
  // "OUT\" becomes "OUT"; a root ("\", "C:\") and a bare drive ("C:") stay as they are.
  if (is_dos_separator(directory.back()) && directory.size() > 1 &&
      directory[directory.size() - 2] != ':')
    directory.remove_suffix(1);
  parts.directory = std::string(directory);
  return parts;
}

int resolve_dos_destination(std::optional<std::string_view> path) {
  prompt_check_disks();
  if (g_abort) return ERR_ABORTED;
  if (!path) {
    DosPathParts none;
    begin(".", none);
    g_run.dos_is_directory = 1;
    return 0;
  }
  DosPathParts parts = split_dos_path(*path);
  if (begin(*path, parts) != 0 || g_run.dos_pattern.has_wildcard) return -1;
  switch (dos_path_kind(test_path(*path))) {
    case DOS_PATH_DIRECTORY:
      g_run.dos_is_directory = 1;
      return 0;
    case DOS_PATH_FILE:
      return into_single_file(parts);
    case DOS_PATH_MISSING:
      return resolve_missing_destination(parts);
    case DOS_PATH_OTHER:
      return ERR_DOS_ACCESS;
    default:
      return access_error();
  }
}

int resolve_dos_source(std::string_view path) {
  prompt_check_disks();
  if (g_abort) return ERR_ABORTED;
  DosPathParts parts = split_dos_path(path);
  if (begin(path, parts) != 0) return -1;
  if (g_run.dos_pattern.has_wildcard) {
    if (!parts.has_directory) {
      g_run.dos_dir = directory_or_current(parts);
      return 0;
    }
    DosPathKind kind = dos_path_kind(test_path(parts.directory));
    if (kind == DOS_PATH_DIRECTORY) {
      g_run.dos_dir = parts.directory;
      return 0;
    }
    if (kind == DOS_PATH_ERROR) return access_error();
    g_message_path = parts.directory;
    return ERR_DOS_PATH_MISSING;
  }
  switch (dos_path_kind(test_path(path))) {
    case DOS_PATH_DIRECTORY:
      g_run.dos_is_directory = 1;
      return 0;
    case DOS_PATH_FILE:
      return into_single_file(parts);
    case DOS_PATH_MISSING:
      g_message_path = std::string(path);
      return ERR_DOS_FILE_MISSING;
    default:
      return access_error();
  }
}

}  // namespace zor
