// ZOR volumes on the media of the PC drives, for tests that run the programs: the bytes of a
// volume written as an IMD image (through libdsk) or a flat file, in the layout of a medium kind
// and sector size, and the environment that maps them to the drives.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zor {

struct MediumKind {
  int kind;       // 1..4
  int size_code;  // 1 = 256, 2 = 512, 3 = 1024 bytes
  uint32_t total_blocks() const;
  std::string name() const;  // "kind3-512", for messages and file names
};

// Every medium kind with every sector size it takes.
const std::vector<MediumKind>& all_medium_kinds();

// Writes `volume` (whole blocks; zero-padded to the medium) to `path` as type "imd" or "flat".
// IMD images of kinds 3 and 4 carry the format-information track when `info_track` is set.
void write_medium(const std::vector<uint8_t>& volume, const MediumKind& medium,
                  const std::string& type, const std::string& path, bool info_track = true);

// The environment of a run that sees only the drives given here: no configuration file unless
// `config` names one, no other drive variable. `drives` pairs a variable (ZOR_A ...) with a path.
struct DriveEnvironment {
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset;
};
DriveEnvironment drive_environment(std::vector<std::pair<std::string, std::string>> drives,
                                   const std::string& config = "/dev/null");

}  // namespace zor
