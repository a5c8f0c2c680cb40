// Opening the medium a drive is mapped to: an ordered list of back ends, each of which either
// takes the path or answers "not mine" and lets the next one try.
#pragma once

#include <memory>
#include <string>

#include "platform/disk_medium.h"
#include "platform/drive_mapping.h"

namespace zor {

enum class OpenResult { kNotMine, kOpened, kFailed };

// The mapped path and what the host says about it.
struct MediumSource {
  const DriveMapping* mapping;
  bool exists;  // stat() found it
  bool directory;
  bool device;     // a block or character device: a real drive
  uint64_t bytes;  // size of a regular file
};

struct MediumBackend {
  const char* name;
  // kOpened sets *medium (and may leave a note for the user in *message); kFailed leaves the
  // reason in *message.
  OpenResult (*open)(const MediumSource& source, std::unique_ptr<DiskMedium>* medium,
                     std::string* message);
};

// Opens the medium of a mapping. Null when the drive cannot use it; *message then says why. A
// medium that opened may come with a note too (the hint for a file that does not exist).
std::unique_ptr<DiskMedium> open_medium(const DriveMapping& mapping, std::string* message);

}  // namespace zor
