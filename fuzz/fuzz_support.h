// What the harnesses share: quiet standard streams, arguments cut from the input, and a scratch
// folder for the files a harness has to put on the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Standard input from /dev/null (a prompt reads end-of-file) and standard output to /dev/null;
// standard error stays for libFuzzer's reports.
void quiet_standard_streams();

// The input cut at line ends into at most `most` arguments of at most 200 bytes each.
std::vector<std::string> arguments(const uint8_t* data, std::size_t size, std::size_t most = 12);
std::vector<std::string_view> views(const std::vector<std::string>& strings);

// A folder of this process's own, made once (in /dev/shm when there is one).
const std::string& scratch_folder();
// Removes everything inside `folder` (one level of subfolders deep).
void empty_folder(const std::string& folder);
bool write_file(const std::string& path, const uint8_t* data, std::size_t size);

}  // namespace fuzz
