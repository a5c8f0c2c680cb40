// The one program-wide record of zortool's chosen command and options.
// Filled by the command-line parser or by the menu's forms; read by every command handler.
#pragma once

#include <cstdint>
#include <string>

#include "core/name_pattern.h"

namespace zor {

// Index of a command: the `command` of its entries in zortool's command table (front/commands.h).
enum CommandIndex : int16_t {
  CMD_NONE = -1,
  CMD_ZOR2DOS = 0,
  CMD_DOS2ZOR = 1,
  CMD_ZORCAT = 2,
  CMD_ZORPURGE = 3,
  CMD_ZERODISK = 4,
  CMD_ZORSTATUS = 5,
  CMD_HEXDUMP = 6,
  CMD_ZORINIT = 7,
  CMD_HANDLER_COUNT = 8,  // the number of command indexes
  CMD_MENU = 32,
};

inline constexpr uint16_t kDefaultDestType = 0xE94B;  // TYPE_NORIX

struct RunOptions {
  int16_t command = CMD_NONE;
  int command_line = 1;  // 0 in menu mode
  int toshiba = 0;
  int pause = 0;  // counter
  int wstn = 0;
  int t90 = 0;
  int show_deleted = 0;
  int text_count = 1;  // counter; a value above 1 means TEXT was given
  int format_on = 1;
  int bdat_format = 0;
  int bdat_format_on = 0;
  int dfs = 0;
  int image = 0;
  int ascii_records = 0;
  uint16_t dest_type = kDefaultDestType;
  int unique = 1;  // counter
  int skip = 0;
  int overwrite = 0;
  int extension = 1;  // counter
  int truncate = 0;
  uint8_t escape_char = 0;  // 0: none
  int tab_width = 8;
  int bdat_record_bytes = 256;
  uint32_t systm_value = 0;
  int append = 1;     // counter
  int use_holes = 0;  // counter
  int zero_disk = 0;
  int crlf = 1;  // counter; 0 after LF
  uint32_t implementation = 0;
  int implementation_given = 0;
  int new_dir_blocks = 0;  // ZERODISK D<n>
  std::string new_label;   // ZERODISK L<text>, up to 6 characters
  int32_t dump_start = -1;
  uint32_t dump_count = 0;
  int no_options = 0;
  int report_to_device = 0;  // the menu's report output goes to a device or file: no paging
  int purge_last_file = 0;   // the menu's purge of the last file on the volume

  int drive = 0;           // drive index (volume/drive_table.h)
  std::string drive_text;  // drive part as typed, upper-cased, colon included
  int zor_name_given = 0;
  std::string zor_name;                // case kept
  char zor_name10[11] = "          ";  // first 10 characters, blank-padded
  NamePattern zor_pattern;

  std::string dos_dir = ".";
  std::string dos_name;
  NamePattern dos_pattern;
  int dos_single_file = 0;
  int dos_is_directory = 0;
};

// The program-wide instance.
extern RunOptions g_run;

// Back to the defaults above.
void reset_run_options();

}  // namespace zor
