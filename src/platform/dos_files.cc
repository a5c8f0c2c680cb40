#include "platform/dos_files.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>

std::string dos_host_path(std::string_view dos_path) {
  if (dos_path.size() >= 2 && dos_path[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(dos_path[0])))
    dos_path.remove_prefix(2);
  std::string host;
  host.reserve(dos_path.size());
  for (char c : dos_path) host.push_back(is_dos_separator(c) ? '/' : c);
  return host.empty() ? std::string(".") : host;
}

DosPathKind dos_path_kind(std::string_view dos_path) {
  struct stat st {};
  if (stat(dos_host_path(dos_path).c_str(), &st) != 0)
    return (errno == ENOENT || errno == ENOTDIR) ? DOS_PATH_MISSING : DOS_PATH_ERROR;
  if (S_ISDIR(st.st_mode)) return DOS_PATH_DIRECTORY;
  if (S_ISREG(st.st_mode)) return DOS_PATH_FILE;
  return DOS_PATH_OTHER;
}

int dos_make_directory(std::string_view dos_path) {
  return mkdir(dos_host_path(dos_path).c_str(), 0777) == 0 ? 0 : -1;
}
