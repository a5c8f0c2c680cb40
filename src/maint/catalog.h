// The catalog command (ZORCAT): the directory of a ZOR volume, or the entries whose names match
// a pattern, in the column layout of the KX BASIC catalog.
#pragma once

#include <cstdint>
#include <string>

#include "volume/workstation_name.h"
#include "volume/zor_format.h"

namespace zor {

// Lists g_run.drive's directory. Returns 0 or a negative code (the mount's, a directory read
// error, -41 on Esc before the listing, -47 when standard output fails).
int catalog_command();

// One catalog line for `entry`. `bdat_records` is the record count from the header block of a
// BDAT file (ignored for other types). Layout options come from g_run (wstn, t90).
std::string catalog_line(const DirEntry& entry, uint32_t bdat_records);

// The menu's screen pages of the catalog: the entry lines go 12 to a page into the list area
// instead of to the report output, and a full page waits for MORE.
inline constexpr int kCatalogScreenLines = 12;
struct CatalogScreen {
  void (*line)(const std::string& text, int index);  // entry `index` (0 to 11) of the page
  void (*clear)();                                   // the next page starts
  void (*more)();  // after a full page: waits for MORE; Esc or F8 set the abort state
};
// Installed by the menu (nullptr: none). Used while the menu's report goes to the screen.
void set_catalog_screen(const CatalogScreen* screen);

}  // namespace zor
