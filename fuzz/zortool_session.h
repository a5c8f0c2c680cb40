// zortool's commands run inside a harness as the command line runs them (arguments checked, then
// the handler), without the program's exit; drive A: holds a medium the harness chooses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Once per process: quiet streams, no configuration file, messages on standard output.
void start_zortool_session();
// The disk service restarted with A: mapped to `path` ("" for none), B: empty.
void start_drives(const std::string& path);
// A: then holds the flat image `content` (padded or cut to `layout_index` of the flat layouts),
// in memory only.
void insert_flat_image(std::size_t layout_index, const uint8_t* content, std::size_t size);
// A blank ZOR volume in memory in A: (the smallest flat layout).
void insert_blank_volume();
// Runs one command line ("ZORCAT", "A:"); returns its code, or 1 when the arguments stopped it.
int run_zortool_command(const std::vector<std::string>& args);
// Saves and releases the drives.
void stop_drives();

}  // namespace fuzz
