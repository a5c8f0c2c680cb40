// The workstation form of ZOR names (the WSTN option), shared by the catalog and the copies.
#pragma once

#include <cstdint>
#include <string>

#include "volume/zor_format.h"

namespace zor {

// The workstation form of a name: a final suffix letter A, T or C becomes ".ASC", ".TEXT" or
// ".CODE" (HELLOT____ -> HELLO.TEXT, ABCDEFGHIC -> ABCDEFGHI.CODE); any other name is shown as
// stored, up to its first blank. At most 14 characters, no padding.
std::string workstation_name(const char* name10);

// With WSTN (`wstn`), entries of type ASCII, CODE and TEXT are shown and matched in the
// workstation form.
bool shows_workstation_name(uint16_t type, bool wstn);

// The text a file pattern is matched against: the workstation form where it applies under
// `wstn`, else the name bytes up to the first blank.
std::string pattern_subject(const DirEntry& entry, bool wstn);

}  // namespace zor
