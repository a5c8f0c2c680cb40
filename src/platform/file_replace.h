// Replacing a file without ever leaving a half-written one: the new content goes to a temporary
// file beside the old one, which is flushed to the disk and renamed over it only when complete.
#pragma once

#include <string>

// Creates an empty temporary file in the folder of `path` (".NAME.XXXXXX"). False with a message.
bool make_temp_beside(const std::string& path, std::string* temp, std::string* error);

// Flushes `temp` to the disk, gives it the permissions of `path` (or the usual ones for a new
// file) and renames it over `path`. On failure the temporary file is removed, `path` is left as
// it was, and the message says why.
bool replace_with_temp(const std::string& temp, const std::string& path, std::string* error);

// Removes a temporary file that will not be used.
void discard_temp(const std::string& temp);

// The folder part of a path ("." for a bare name).
std::string folder_of(const std::string& path);
