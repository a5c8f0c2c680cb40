// The drive table: the PC drives (as many as the PC floppy driver counted at start-up), the
// external drives beside them, the names the user types for them and the names shown in
// messages and lists.
//
// Drive index n < P is BIOS floppy drive n (A:, B:, EXP1:, EXP2:); index P + s is external
// slot s. The external drives are reached through their family's driver (drive_driver.h), so the
// KORBUS driver plugs in without touching the parser.
#pragma once

#include <cstdint>
#include <string_view>

#include "volume/volume_info.h"

namespace zor {

inline constexpr int DRIVE_INVALID = -1;  // not a drive name
inline constexpr int DRIVE_ABSENT = -2;   // a drive name, but no such drive

// An external drive address as typed: SSBB[,UU[,V]] ("_" may stand for ",").
struct DriveAddress {
  int32_t address = 0;  // select code * 100 + bus address
  int unit = 0;
  int volume = 0;
};

// Reads an external address from an upper-cased drive name. 0, or -1 when it is not one.
int read_drive_address(std::string_view text, DriveAddress* out);

// A drive name typed by the user to a drive index (DRIVE_INVALID, DRIVE_ABSENT on failure).
// An external drive not yet in the table is probed and recorded in external slot `slot`.
int parse_drive_name(std::string_view text, int slot);
// The same for the PC drives alone (A:, B:, EXP1, EXP2): any other text is DRIVE_INVALID.
int parse_pc_drive_name(std::string_view text);

// Per-run state: the display names reset (the PC drives' own, the external slots' empty).
void reset_drive_table();

// The text shown for a drive in messages and lists ("" for an unused index).
const char* drive_display_name(int index);
void set_drive_display_name(int index, std::string_view name);

}  // namespace zor
