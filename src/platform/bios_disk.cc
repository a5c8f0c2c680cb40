#include "platform/bios_disk.h"

namespace {
constexpr int kDriveCount = 2;
int g_media_type[4] = {0, 0, 0, 0};
}  // namespace

uint16_t equipment_list() { return static_cast<uint16_t>(0x0001 | ((kDriveCount - 1) << 6)); }

int disk_get_type(int drive) {
  if (drive >= 0 && drive < kDriveCount) return 2;
  return 0x0100 | 0x8000;  // status 1 (invalid function) with bit 7 set
}

int disk_set_media_type(int drive, int value) {
  if (drive < 0 || drive >= 4) return 0x01;
  g_media_type[drive] = value;
  return 0;
}

int disk_service_start(std::string*) { return 0; }

void disk_service_shutdown() {}
