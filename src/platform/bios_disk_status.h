// The status codes of the BIOS diskette service.
#pragma once

#include <cstdint>

namespace zor {

// BIOS diskette status codes (AH after interrupt 13h).
enum BiosDiskStatus : uint8_t {
  DISK_OK = 0x00,
  DISK_BAD_COMMAND = 0x01,
  DISK_NO_ADDRESS_MARK = 0x02,  // unformatted track, wrong data rate, no data address mark
  DISK_WRITE_PROTECTED = 0x03,
  DISK_SECTOR_NOT_FOUND = 0x04,
  DISK_MEDIA_CHANGED = 0x06,
  DISK_DMA_BOUNDARY = 0x09,
  DISK_MEDIA_TYPE_NOT_FOUND = 0x0C,
  DISK_CRC_ERROR = 0x10,
  DISK_CONTROLLER_FAILURE = 0x20,
  DISK_SEEK_FAILURE = 0x40,
  DISK_TIMEOUT = 0x80,
};

}  // namespace zor
