// ZOR and DOS names, the uniqueness letter, and the wildcard pattern language.
//
// ZOR names: up to 10 case-sensitive bytes, blank-padded, no extension. DOS names: upper-case
// 8.3 names. The conversions below carry a name from one side to the other; k (0..26) adds the
// uniqueness letter A..Z (k = 0: none).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/name_pattern.h"
#include "volume/zor_format.h"

namespace zor {

inline constexpr int kLastUniqueLetter = 26;  // k runs 0..26

// The DOS character for a ZOR name byte: a-z become A-Z; A-Z, digits and ! # $ % & ' ( ) - ^
// { } ~ ` @ stay; every other byte below 0x80 becomes '_'; bytes 0x80 and above stay.
char dos_char(uint8_t byte);

// The DOS name for a ZOR name copied into a DOS directory. `zor_name` is read up to its first
// blank (at most 10 bytes); an empty name, or one that starts with a blank, gives _. The ninth
// and tenth bytes become a two-character extension, or are dropped when `keep_extension` is
// false (the TRUNCATE option).
//   Prog_1 -> PROG_1, DATAFILE12 -> DATAFILE.12 (DATAFILE when truncating),
//   k = 2: DATAFILE12 -> DATAFILE.12B, ABC -> ABCB, ABCDEFGH -> ABCDEFGH.B
std::string make_dos_name(std::string_view zor_name, int k, bool keep_extension);

// The user's DOS destination file name made a valid 8.3 name: longname.text -> LONGNAME.TEX,
// with k = 1 LONGNAME.TEA.
std::string normalize_dos_name(std::string_view dos_name, int k);

// The 10-byte blank-padded ZOR name for `source`, a DOS file name or a ZOR name typed by the
// user. Letters (case kept), digits and '_' are kept, other characters become '_', a blank ends
// the name. The '.' is skipped, or ends the name when `keep_extension` is false (then at most 8
// characters are taken). The letter of k goes after the name, or into position 9 when the name
// fills all 10.   REPORT.TXT -> REPORTTXT (REPORT), MY-FILE.C -> MY_FILEC,
//   VERYLONGNA.ME with k = 3 -> VERYLONGNC
std::string dos_to_zor_name(std::string_view source, int k, bool keep_extension);

// The uniqueness walk shared by both copy directions. For k = 0, 1, ... 26, `build(k)` makes a
// name and `exists(name)` answers 1 (taken), 0 (free) or a negative error code. The walk goes on
// to the next letter only while `try_letters` is set; what a taken name means otherwise
// (skip or overwrite) is the caller's rule.
enum UniqueNameResult : int {
  NAME_FREE = 0,       // *name is free
  NAME_TAKEN = 1,      // *name (k = 0) exists and try_letters was not set
  NAME_EXHAUSTED = 2,  // every name up to k = 26 exists; *name is the one for k = 26
};
// Returns a UniqueNameResult, or the negative code `exists` gave. *k (when not null) is the
// letter count of *name.
int choose_unique_name(const std::function<std::string(int k)>& build,
                       const std::function<int(const std::string& name)>& exists, bool try_letters,
                       std::string* name, int* k = nullptr);

// Compiles `text` (up to 67 characters; a blank ends it) into `pattern`.
// Returns 0, or -1 (also left in pattern.status) when the text is malformed. A text of more than
// 67 characters before its first blank, or one that compiles to more than 49 positions, is
// refused as malformed.
int compile_pattern(NamePattern& pattern, std::string_view text);

// 1 when `name` matches the compiled pattern (`text` NUL-terminated, `ranges` per position),
// else 0. Case matters. A '*' that is not last never matches past the end of the name, so AB**
// does not match AB; a lone "*" matches every name, the empty one included.
int match_name_pattern(std::string_view name, const char* text, const uint16_t* ranges);
int match_name_pattern(std::string_view name, const NamePattern& pattern);

// 1 when the DOS name ends in a dot followed exactly by EXE, COM or SYS, else 0. DOS reports
// names in upper case; a host may not, so the test ignores case.
int is_executable_name(std::string_view dos_name);

}  // namespace zor
