// The catalog command (ZORCAT): the directory of a ZOR volume, or the entries whose names match
// a pattern, in the column layout of the KX BASIC catalog.
#pragma once

#include <cstdint>
#include <string>

#include "volume/zor_format.h"

// Lists g_run.drive's directory. Returns 0 or a negative code (the mount's, a directory read
// error, -41 on Esc before the listing, -47 when standard output fails).
int catalog_command();

// The workstation form of a name (the WSTN option): a final suffix letter A, T or C becomes
// ".ASC", ".TEXT" or ".CODE" (HELLOT____ -> HELLO.TEXT, ABCDEFGHIC -> ABCDEFGHI.CODE); any other
// name is shown as stored, up to its first blank. At most 14 characters, no padding.
std::string workstation_name(const char* name10);

// With WSTN, entries of type ASCII, CODE and TEXT are shown and matched in the workstation form.
bool shows_workstation_name(uint16_t type);

// The text a file pattern is matched against: the workstation form where it applies, else the
// name bytes up to the first blank.
std::string pattern_subject(const DirEntry& entry);

// One catalog line for `entry`. `bdat_records` is the record count from the header block of a
// BDAT file (ignored for other types). Layout options come from g_run (wstn, t90).
std::string catalog_line(const DirEntry& entry, uint32_t bdat_records);
