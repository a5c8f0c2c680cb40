// zortool's configuration file (drive and device lines) on any text.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/drive_mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  zor::DriveMap map;
  std::string error;
  bool ok = zor::parse_drive_config(std::string_view(reinterpret_cast<const char*>(data), size),
                                    "fuzz.rc", &map, &error);
  if (!ok && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
