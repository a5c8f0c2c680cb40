// The workstation form of names.
#include "volume/workstation_name.h"

namespace zor {

std::string workstation_name(const char* name10) {
  int n = 0;
  while (n < kNameBytes && name10[n] != ' ' && name10[n] != 0) ++n;
  std::string name(name10, static_cast<std::size_t>(n));
  // HELLOT____ gives n = 10, run = 6 and suffix = 5, the T in front of the underscores.
  int run = n;  // where the final run of underscores starts
  while (run > 0 && name[run - 1] == '_') --run;
  int suffix = -1;
  // With no final underscores only a full ten-byte name has a suffix letter, so DATA stays DATA
  // rather than becoming DAT.ASC. A name of nothing but underscores ends with run = 0 and is also
  // returned as stored.
  if (n == kNameBytes && run == n)
    suffix = n - 1;
  else if (run < n && run > 0)
    suffix = run - 1;
  if (suffix < 0) return name;
  const char* extension = nullptr;
  switch (name[suffix]) {
    case 'A':
      extension = ".ASC";
      break;
    case 'T':
      extension = ".TEXT";
      break;
    case 'C':
      extension = ".CODE";
      break;
    default:
      return name;
  }
  // The cut at `suffix` drops the letter together with the underscores after it.
  return name.substr(0, static_cast<std::size_t>(suffix)) + extension;
}

bool shows_workstation_name(uint16_t type, bool wstn) {
  return wstn && (type == TYPE_ASCII || type == TYPE_CODE || type == TYPE_TEXT);
}

std::string pattern_subject(const DirEntry& entry, bool wstn) {
  if (shows_workstation_name(entry.type, wstn)) return workstation_name(entry.name);
  return std::string(entry_name(entry));
}

}  // namespace zor
