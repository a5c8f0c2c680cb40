// The DOS side of a copy: what the DOS path argument names, and where the files go or come from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zor {

// A DOS path cut at its last ":", "\" or "/": the directory part and the name after it.
struct DosPathParts {
  bool has_directory = false;
  std::string directory;  // without its closing separator, except for a root ("\", "C:\")
  std::string name;
};
DosPathParts split_dos_path(std::string_view path);

// The destination of a ZOR-to-DOS copy (no argument: the current directory). Fills dos_dir,
// dos_name, dos_pattern and the flags of g_run, creating a directory when the path asks for
// one. 0, -1 (the path cannot be used), -41, -42, -44 or -46.
int resolve_dos_destination(std::optional<std::string_view> path);

// The source of a DOS-to-ZOR copy. 0, -1, -41, -43, -44 or -46.
int resolve_dos_source(std::string_view path);

}  // namespace zor
