// Which medium each PC drive holds: the configuration file and the environment.
//
// The file is $ZORTOOLRC when set, else $XDG_CONFIG_HOME/zortool/zortoolrc (XDG_CONFIG_HOME
// defaults to ~/.config), else /etc/zortoolrc. One line per drive:
//   drive A: file=PATH [readonly] [class=1|2] [heads=1|2]
// '#' starts a comment; PATH may be written in double quotes; a relative PATH is taken from the
// folder of the file, and ~/ from the home folder. ZOR_A, ZOR_B, ZOR_EXP1 and ZOR_EXP2 each hold a
// path that overrides the file for that drive (writable, class 2).
//
// External TD70/TS70 drives on a KORBUS card are mapped by address:
//   drive 700: file=PATH           select code 7, bus address 0, unit 0, volume 0
//   drive 700,1: file=PATH         unit 1;   drive 700,0,1: file=PATH   volume 1 of unit 0
// with the words readonly, fixed or removable, blocksize=256|512|1024, nomedium, blocks=N and
// busy=MS. ZOR_KORBUS holds blank-separated ADDRESS=PATH items that add or replace mappings.
// The same file maps the menu's report devices to any path (a file, /dev/ttyUSB0):
//   device COM1: file=PATH      (PRN, LPT1, LPT2, COM1 or COM2)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

inline constexpr int kServiceDrives = 4;  // A:, B:, EXP1:, EXP2: (BIOS units 0..3)

struct DriveMapping {
  std::string path;       // empty: not mapped
  bool readonly = false;  // the write-protect tab
  int drive_class = 2;    // 1 without change line, 2 with change line
  int heads = 2;          // 1: a 270,336-byte flat image is single-sided
  std::string origin;     // where the mapping comes from, for messages
};

// One unit and volume of an emulated external drive.
struct ExternalMapping {
  int select_code = 0;  // 1..10
  int bus_address = 0;  // 0..7
  int unit = 0;         // 0..14
  int volume = 0;       // 0..7
  std::string path;
  bool readonly = false;  // writes fail as write-protected
  int fixed = -1;         // 1 fixed disk, 0 removable, -1 by the image's size
  int block_size = 256;   // the drive's bytes per block: 256, 512 or 1024
  bool nomedium = false;  // an empty removable drive
  uint32_t blocks = 0;    // size of a medium that does not exist yet (0: by the format option)
  int busy_ms = 0;        // how long an initialise keeps the drive busy
  std::string origin;     // where the mapping comes from, for messages
};

inline constexpr int kReportDevices = 5;  // PRN, LPT1, LPT2, COM1, COM2
extern const char* const kReportDeviceNames[kReportDevices];

struct DriveMap {
  DriveMapping drive[kServiceDrives];
  std::string device[kReportDevices];     // empty: the device's own path
  std::vector<ExternalMapping> external;  // in the order of the lines
};

// Reads "SSBB[,UU[,V]]" (a trailing ':' allowed) into `m`. False with the reason in *problem.
bool parse_external_address(std::string_view text, ExternalMapping* m, std::string* problem);
// The checks over all external mappings: units and volumes numbered from 0 without gaps.
bool check_external_mappings(const std::vector<ExternalMapping>& list, std::string* error);

// Parses the text of a configuration file into `map`. False with "FILE:LINE: what" in *error.
bool parse_drive_config(std::string_view text, const std::string& file_name, DriveMap* map,
                        std::string* error);

// The configuration file to read ("" when there is none), by the search order above.
std::string drive_config_path();

// Reads the configuration file and applies the environment variables. False with a message.
bool load_drive_map(DriveMap* map, std::string* error);

}  // namespace zor
