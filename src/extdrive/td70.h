// The TD70/TS70 drive driver: finds KORBUS cards and drives, keeps the external drive table,
// reads and writes blocks, describes media, initialises them, and turns the drives' reports
// into the system's error codes. It reaches the bus only through the KORBUS library, addressing
// talkers and listeners itself, so every library call names only a card's select code.
#pragma once

#include <cstdint>

#include "volume/format_request.h"
#include "volume/volume_info.h"

namespace zor {

// One entry of the external drive table.
struct ExtDriveEntry {
  int32_t address = 0;         // select code * 100 + bus address
  uint16_t block_size = 0;     // bytes per block
  uint32_t highest_block = 0;  // low 32 bits of the highest block number
  uint8_t removable = 0;       // generic unit type (non-zero: removable)
  uint8_t units = 0;           // installed units: consecutive set bits from bit 0
  uint8_t unit = 0;
  uint8_t volume = 0;
  uint8_t medium_present = 0;  // 1 when the highest block is non-zero
  uint16_t highest_cylinder = 0;
  uint8_t highest_sector = 0;
  uint8_t highest_head = 0;
  uint8_t interleave = 0;
  char name[12] = {};  // " 700,0: " or " 700,0,1:"
  uint8_t valid = 0;
  uint8_t identity = 0;  // low byte of the identify bytes
};

extern ExtDriveEntry g_ext_drive[kMaxExtDrives];
extern int g_ext_drive_count;
extern bool g_card_present[11];  // select codes 1..10

// Polled during parallel-poll waits; true once the user has asked to stop (Esc, F8).
void ext_set_abort_poll(bool (*user_aborted)());

void ext_scan();
int ext_probe(int32_t address, int unit, int volume, int index);
uint16_t ext_identify(int32_t address);
// 0 or an error number; the description bytes go to `buffer` (256 bytes).
int ext_describe(int32_t address, int unit, int volume, uint8_t* buffer, int* qstat);
void ext_record(int index, int32_t address, int unit, int volume, const uint8_t* description);
// Block numbers count the drive's own blocks. The length, or a negative error code.
int ext_read(int32_t address, int unit, int volume, uint32_t block, uint16_t length,
             uint8_t* buffer);
int ext_write(int32_t address, int unit, int volume, uint32_t block, uint16_t length,
              const uint8_t* buffer);
// The error code of a transaction's result and QSTAT (a status report is in the driver's buffer
// when QSTAT was non-zero).
int ext_error_code(int result, int qstat);

// Initialises the medium of entry request.drive; returns a FormatResult. `write_directory`
// writes the label and directory once the medium is ready (null: none).
int ext_initialize(const FormatRequest& request, const FormatDialogue& dialogue,
                   int (*write_directory)(const FormatRequest&, const FormatDialogue&));

}  // namespace zor
