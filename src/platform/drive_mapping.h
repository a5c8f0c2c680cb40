// Which medium each PC drive holds: the configuration file and the environment.
//
// The file is $ZORTOOLRC when set, else $XDG_CONFIG_HOME/zortool/zortoolrc (XDG_CONFIG_HOME
// defaults to ~/.config), else /etc/zortoolrc. One line per drive:
//   drive A: file=PATH [readonly] [class=1|2] [heads=1|2]
// '#' starts a comment; PATH may be written in double quotes; a relative PATH is taken from the
// folder of the file, and ~/ from the home folder. ZOR_A, ZOR_B, ZOR_EXP1 and ZOR_EXP2 each hold a
// path that overrides the file for that drive (writable, class 2).
// The same file maps the menu's report devices to any path (a file, /dev/ttyUSB0):
//   device COM1: file=PATH      (PRN, LPT1, LPT2, COM1 or COM2)
#pragma once

#include <string>
#include <string_view>

inline constexpr int kServiceDrives = 4;  // A:, B:, EXP1:, EXP2: (BIOS units 0..3)

struct DriveMapping {
  std::string path;        // empty: not mapped
  bool readonly = false;   // the write-protect tab
  int drive_class = 2;     // 1 without change line, 2 with change line
  int heads = 2;           // 1: a 270,336-byte flat image is single-sided
  std::string origin;      // where the mapping comes from, for messages
};

inline constexpr int kReportDevices = 5;  // PRN, LPT1, LPT2, COM1, COM2
extern const char* const kReportDeviceNames[kReportDevices];

struct DriveMap {
  DriveMapping drive[kServiceDrives];
  std::string device[kReportDevices];  // empty: the device's own path
};

// Parses the text of a configuration file into `map`. False with "FILE:LINE: what" in *error.
bool parse_drive_config(std::string_view text, const std::string& file_name, DriveMap* map,
                        std::string* error);

// The configuration file to read ("" when there is none), by the search order above.
std::string drive_config_path();

// Reads the configuration file and applies the environment variables. False with a message.
bool load_drive_map(DriveMap* map, std::string* error);
