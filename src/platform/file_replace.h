// Replacing a file without ever leaving a half-written one: the new content goes to a temporary
// file beside the old one, which is flushed to the disk and renamed over it only when complete.
//
// The file replaced is the one the path names through symbolic links, so a link keeps pointing
// at the image it named. It keeps its owner, group and mode. A file with several hard links, or
// one whose owner or group the temporary file cannot be given, keeps its identity instead: the
// finished content is copied into it.
#pragma once

#include <string>

namespace zor {

// The file a path names, symbolic links followed; the path itself when it names nothing yet.
std::string real_path_of(const std::string& path);

// The mkstemp pattern of a temporary file for `path`, beside it: ".NAME.XXXXXX", the name cut
// short when the whole would be longer than a folder takes.
std::string temp_pattern_beside(const std::string& path);

// Creates an empty temporary file in the folder of the file `path` names (".NAME.XXXXXX").
// False with a message.
bool make_temp_beside(const std::string& path, std::string* temp, std::string* error);

// Flushes `temp` to the disk and puts its content in the place of `path` as above (the usual
// permissions for a new file). On failure the temporary file is removed, `path` is left as it
// was, and the message says why.
bool replace_with_temp(const std::string& temp, const std::string& path, std::string* error);

// Removes a temporary file that will not be used.
void discard_temp(const std::string& temp);

// Removes the temporary files of temp_pattern_beside(path) that a program killed while writing
// them left behind: regular files of this user that no program holds locked (flock). A writer
// locks its file before it writes to it, so an empty one goes only when it was last changed at
// least `min_age_seconds` ago (ctime: a file time set on it does not count).
void remove_stale_temps_beside(const std::string& path, int min_age_seconds);

// Copies what is left to read of `in` to `out` at its position. 0, or -1 with errno set and
// *read_failed telling whether reading `in` failed (a write that takes nothing is ENOSPC).
int copy_file_data(int in, int out, bool* read_failed);

// The folder part of a path ("." for a bare name).
std::string folder_of(const std::string& path);

}  // namespace zor
