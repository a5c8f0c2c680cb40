// The drive mapping: configuration file and environment variables.
#include "platform/drive_mapping.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/disk_hooks.h"
#include "platform/file_replace.h"

namespace zor {

// The position in this list is the device number that indexes DriveMap::device, so the order must
// agree with that array.
const char* const kReportDeviceNames[kReportDevices] = {"PRN", "LPT1", "LPT2", "COM1", "COM2"};

namespace {

// Indexed by drive number, in step with DriveMap::drive: load_drive_map puts the value of entry d
// into drive[d].
const char* const kEnvNames[kServiceDrives] = {"ZOR_A", "ZOR_B", "ZOR_EXP1", "ZOR_EXP2"};

// An unset variable and an empty one both give "", so callers treat an empty setting as none.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// With HOME=/home/u, "~/d.img" gives "/home/u/d.img"; "d.img" with base folder "/etc" gives
// "/etc/d.img". "~name/..." is not expanded and counts as a relative path. With an empty base
// folder a relative path stays as it is.
std::string expand_path(const std::string& path, const std::string& base_folder) {
  if (path == "~" || path.rfind("~/", 0) == 0) return env("HOME") + path.substr(1);
  if (!path.empty() && path[0] != '/' && !base_folder.empty()) return base_folder + "/" + path;
  return path;
}

// Splits a line into words at blanks; "..." keeps blanks in a word; '#' outside quotes ends it.
bool split_words(std::string_view line, std::vector<std::string>* words, std::string* problem) {
  std::string word;
  // Kept apart from word.empty() so that a pair of quotes with nothing between them still yields
  // an empty word.
  bool in_word = false;
  bool quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '"')
        quoted = false;
      else
        word += c;
      continue;
    }
    // This holds in the middle of a word too: file=a#1 gives file=a, so a path with "#" must be
    // quoted. The word begun before it is still added after the loop.
    if (c == '#') break;
    if (c == '"') {
      // A quote may open inside a word: file="my disk.img" becomes the single word file=my
      // disk.img, without the quotes.
      quoted = in_word = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (in_word) words->push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted) {
    *problem = "a quote is not closed";
    return false;
  }
  if (in_word) words->push_back(word);
  return true;
}

// The inverse of parse_external_address, for messages: select code 7, bus address 2 gives "702:".
// A volume forces the unit to be written even when it is 0, as in "700,0,1:", since the fields are
// told apart by position alone.
std::string external_name(const ExternalMapping& m) {
  std::string name = std::to_string(m.select_code * 100 + m.bus_address);
  if (m.unit != 0 || m.volume != 0) name += "," + std::to_string(m.unit);
  if (m.volume != 0) name += "," + std::to_string(m.volume);
  return name + ":";
}

bool same_place(const ExternalMapping& a, const ExternalMapping& b) {
  return a.select_code == b.select_code && a.bus_address == b.bus_address && a.unit == b.unit &&
         a.volume == b.volume;
}

// A decimal number of at most 9 digits filling `text`.
bool whole_number(std::string_view text, long* out) {
  // Nine digits keep the value below 1000000000, which fits a 32-bit long, so the loop cannot
  // overflow. Signs and blanks are refused, so callers need no check for negative numbers.
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// Takes one option word after the address. An option given twice keeps its last value, and a bare
// "file=" falls through to the "not understood" message.
bool parse_external_word(const std::string& w, const std::string& folder, ExternalMapping* m,
                         std::string* problem) {
  long n = 0;
  if (w.rfind("file=", 0) == 0 && w.size() > 5) {
    m->path = expand_path(w.substr(5), folder);
  } else if (w == "readonly") {
    m->readonly = true;
  } else if (w == "fixed" || w == "removable") {
    m->fixed = w == "fixed" ? 1 : 0;
  } else if (w == "nomedium") {
    m->nomedium = true;
  } else if (w.rfind("blocksize=", 0) == 0) {
    if (!whole_number(std::string_view(w).substr(10), &n) || (n != 256 && n != 512 && n != 1024)) {
      *problem = "\"" + w + "\": the block size is 256, 512 or 1024";
      return false;
    }
    m->block_size = static_cast<int>(n);
  } else if (w.rfind("blocks=", 0) == 0) {
    // One block would be reported as no medium: a medium has two blocks at least.
    if (!whole_number(std::string_view(w).substr(7), &n) || n < 2) {
      *problem = "\"" + w + "\": blocks= takes a number of blocks from 2 to 999999999";
      return false;
    }
    m->blocks = static_cast<uint32_t>(n);
  } else if (w.rfind("busy=", 0) == 0) {
    if (!whole_number(std::string_view(w).substr(5), &n) || n > 3600000) {
      *problem = "\"" + w + "\": busy= takes milliseconds from 0 to 3600000";
      return false;
    }
    m->busy_ms = static_cast<int>(n);
  } else {
    *problem = "\"" + w +
               "\" is not understood (file=PATH, readonly, fixed, removable, "
               "blocksize=256|512|1024, nomedium, blocks=N or busy=MS)";
    return false;
  }
  return true;
}

// Adds `m`, or with `replace` puts it in place of the mapping of the same address.
bool add_external(DriveMap* map, const ExternalMapping& m, bool replace, std::string* problem) {
  // Keeps at most one mapping for each address in the list. Without `replace` a second one is an
  // error that names where the first came from; with it the call cannot fail.
  for (ExternalMapping& old : map->external) {
    if (!same_place(old, m)) continue;
    if (replace) {
      old = m;
      return true;
    }
    *problem = "drive " + external_name(m) + " is mapped twice (first at " + old.origin + ")";
    return false;
  }
  map->external.push_back(m);
  return true;
}

bool parse_external_line(const std::vector<std::string>& words, const std::string& folder,
                         DriveMap* map, const std::string& origin, std::string* problem) {
  ExternalMapping m;
  m.origin = origin;
  // The address is read first because the later messages name the drive from it. parse_line has
  // already made sure that words[1] exists.
  if (!parse_external_address(words[1], &m, problem)) return false;
  for (std::size_t i = 2; i < words.size(); ++i)
    if (!parse_external_word(words[i], folder, &m, problem)) return false;
  if (m.path.empty()) {
    *problem = "drive " + external_name(m) + " needs file=PATH";
    return false;
  }
  return add_external(map, m, false, problem);
}

// The report device of "PRN:" (the colon may be left out), or -1.
int report_device_from_name(std::string name) {
  if (!name.empty() && name.back() == ':') name.pop_back();
  // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
  // have.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int i = 0; i < kReportDevices; ++i)
    if (name == kReportDeviceNames[i]) return i;
  return -1;
}

// device NAME: file=PATH
bool parse_device_line(const std::vector<std::string>& words, const std::string& folder,
                       DriveMap* map, std::string* problem) {
  int d = words.size() >= 2 ? report_device_from_name(words[1]) : -1;
  if (d < 0) {
    *problem = "a device name (PRN:, LPT1:, LPT2:, COM1: or COM2:) must follow \"device\"";
    return false;
  }
  // Exactly three words are allowed, and a size of 5 is "file=" with no path.
  if (words.size() != 3 || words[2].rfind("file=", 0) != 0 || words[2].size() == 5) {
    *problem =
        std::string("device ") + kReportDeviceNames[d] + ": needs file=PATH and nothing else";
    return false;
  }
  if (!map->device[d].empty()) {
    *problem = std::string("device ") + kReportDeviceNames[d] + ": is mapped twice";
    return false;
  }
  map->device[d] = expand_path(words[2].substr(5), folder);
  return true;
}

bool parse_line(const std::vector<std::string>& words, const std::string& folder, DriveMap* map,
                const std::string& origin, std::string* problem) {
  // The caller skips lines without words, so words[0] exists.
  if (words[0] == "device") return parse_device_line(words, folder, map, problem);
  if (words[0] != "drive") {
    *problem = "expected \"drive\" or \"device\", found \"" + words[0] + "\"";
    return false;
  }
  if (words.size() < 2) {
    *problem = "a drive name (A:, B:, EXP1: or EXP2:) must follow \"drive\"";
    return false;
  }
  // A leading digit means an external address such as 700:. An empty quoted word is harmless here,
  // as element 0 of an empty std::string reads as a null character, and it goes on to the name
  // lookup.
  if (words[1][0] >= '0' && words[1][0] <= '9')
    return parse_external_line(words, folder, map, origin, problem);
  int d = disk_drive_from_name(words[1]);
  if (d < 0) {
    *problem =
        "\"" + words[1] + "\" is not a drive (A:, B:, EXP1:, EXP2: or an address such as 700:)";
    return false;
  }
  // A non-empty path is the mark of a mapped drive, which is why a line without file= is refused
  // below.
  if (!map->drive[d].path.empty()) {
    *problem = std::string("drive ") + disk_drive_name(d) + " is mapped twice (first at " +
               map->drive[d].origin + ")";
    return false;
  }
  DriveMapping m;
  m.origin = origin;
  for (std::size_t i = 2; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.rfind("file=", 0) == 0 && w.size() > 5) {
      m.path = expand_path(w.substr(5), folder);
    } else if (w == "readonly") {
      m.readonly = true;
    } else if (w == "class=1" || w == "class=2") {
      m.drive_class = w.back() - '0';
    } else if (w == "heads=1" || w == "heads=2") {
      m.heads = w.back() - '0';
    } else {
      *problem = "\"" + w +
                 "\" is not understood (file=PATH, readonly, class=1, class=2, "
                 "heads=1 or heads=2)";
      return false;
    }
  }
  if (m.path.empty()) {
    *problem = std::string("drive ") + disk_drive_name(d) + " needs file=PATH";
    return false;
  }
  map->drive[d] = m;
  return true;
}

// ZOR_KORBUS: blank-separated ADDRESS=PATH items.
bool apply_korbus_variable(const std::string& value, DriveMap* map, std::string* error) {
  // Splitting works as for a configuration line, so 700="/d/my disk.img" 702,1=~/b.img gives two
  // items, the first with a blank in its path.
  std::vector<std::string> items;
  std::string problem;
  if (!split_words(value, &items, &problem)) {
    *error = "ZOR_KORBUS: " + problem;
    return false;
  }
  for (const std::string& item : items) {
    // The first "=" divides the item, so the path itself may contain more of them.
    std::size_t eq = item.find('=');
    ExternalMapping m;
    m.origin = "ZOR_KORBUS";
    if (eq == std::string::npos || eq + 1 == item.size()) {
      *error = "ZOR_KORBUS: \"" + item + "\" is not ADDRESS=PATH";
      return false;
    }
    if (!parse_external_address(std::string_view(item).substr(0, eq), &m, &problem)) {
      *error = "ZOR_KORBUS: " + problem;
      return false;
    }
    m.path = expand_path(item.substr(eq + 1), "");
    // The result can be ignored since replacing never fails. The whole mapping is exchanged, so
    // options such as readonly from the configuration file do not carry over, and of two items for
    // one address the later wins.
    add_external(map, m, true, &problem);
  }
  return true;
}

}  // namespace

// Sets only the four address fields of `m`, and only on success. "702,1:" gives select code 7, bus
// address 2, unit 1 and volume 0; fields left out are 0.
bool parse_external_address(std::string_view text, ExternalMapping* m, std::string* problem) {
  std::string_view t = text;
  if (!t.empty() && t.back() == ':') t.remove_suffix(1);
  long part[3] = {0, 0, 0};
  int parts = 0;
  bool ok = true;
  while (ok && parts < 3) {
    std::size_t comma = t.find(',');
    ok = whole_number(t.substr(0, comma), &part[parts++]);
    if (comma == std::string_view::npos) break;
    t.remove_prefix(comma + 1);
    // Reached only when a comma followed the field just read, so three fields here mean a fourth
    // was begun: "700,0,1,2" is refused.
    if (parts == 3) ok = false;
  }
  if (!ok) {
    *problem = "\"" + std::string(text) + "\" is not an external address (SSBB[,UNIT[,VOLUME]]:)";
    return false;
  }
  // 1007 splits into select code 10 and bus address 7, while 715 gives bus address 15 and is
  // refused.
  long select_code = part[0] / 100, bus_address = part[0] % 100;
  const char* bad = nullptr;
  if (select_code < 1 || select_code > 10)
    bad = "the select code (the hundreds) is 1 to 10";
  else if (bus_address > 7)
    bad = "the bus address (the last two digits) is 0 to 7";
  else if (part[1] > 14)
    bad = "the unit is 0 to 14";
  else if (part[2] > 7)
    bad = "the volume is 0 to 7";
  if (bad) {
    *problem = "\"" + std::string(text) + "\": " + bad;
    return false;
  }
  m->select_code = static_cast<int>(select_code);
  m->bus_address = static_cast<int>(bus_address);
  m->unit = static_cast<int>(part[1]);
  m->volume = static_cast<int>(part[2]);
  return true;
}

// Each mapping only looks for its direct predecessor: volume 2 needs volume 1 of the same unit,
// and unit 2 needs volume 0 of unit 1. As every entry is tested, this proves the whole run down to
// 0. The order of the list does not matter.
bool check_external_mappings(const std::vector<ExternalMapping>& list, std::string* error) {
  auto mapped = [&](const ExternalMapping& at, int unit, int volume) {
    for (const ExternalMapping& m : list)
      if (m.select_code == at.select_code && m.bus_address == at.bus_address && m.unit == unit &&
          m.volume == volume)
        return true;
    return false;
  };
  for (const ExternalMapping& m : list) {
    const char* gap = nullptr;
    if (m.volume > 0 && !mapped(m, m.unit, m.volume - 1))
      gap = "volumes";
    else if (m.unit > 0 && !mapped(m, m.unit - 1, 0))
      gap = "units";
    if (gap) {
      *error = m.origin + ": drive " + external_name(m) + " cannot be mapped: the " + gap +
               " of a drive are numbered from 0 without gaps";
      return false;
    }
  }
  return true;
}

// Relative file= paths are taken from the configuration file's own folder, not the current
// directory. The map is filled line by line, so after a failure it still holds the mappings of the
// lines before the bad one.
bool parse_drive_config(std::string_view text, const std::string& file_name, DriveMap* map,
                        std::string* error) {
  std::string folder = file_name.find('/') == std::string::npos ? "." : folder_of(file_name);
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // For a last line without a newline this passes the end of the text, which ends the loop.
    start = end + 1;
    // Blank and comment lines count too, so the number in `origin` is the line's place in the
    // file.
    ++number;
    std::string origin = file_name + ":" + std::to_string(number);
    std::vector<std::string> words;
    std::string problem;
    bool ok = split_words(line, &words, &problem);
    if (ok && words.empty()) continue;
    if (ok) ok = parse_line(words, folder, map, origin, &problem);
    if (!ok) {
      *error = origin + ": " + problem;
      return false;
    }
  }
  return true;
}

// ZORTOOLRC is returned without a look at whether the file exists, so a wrong name there becomes
// an error in load_drive_map instead of a silent fall to the next place. An empty result means
// there is no configuration file, which is no error.
std::string drive_config_path() {
  std::string explicit_path = env("ZORTOOLRC");
  if (!explicit_path.empty()) return explicit_path;
  std::string xdg = env("XDG_CONFIG_HOME");
  if (xdg.empty() && !env("HOME").empty()) xdg = env("HOME") + "/.config";
  if (!xdg.empty()) {
    std::string user = xdg + "/zortool/zortoolrc";
    if (file_exists(user)) return user;
  }
  return file_exists("/etc/zortoolrc") ? "/etc/zortoolrc" : "";
}

// Later sources override earlier ones: the configuration file, then the variable of each service
// drive, then ZOR_KORBUS. On failure the map may be partly filled.
bool load_drive_map(DriveMap* map, std::string* error) {
  *map = DriveMap{};
  std::string path = drive_config_path();
  if (!path.empty()) {
    struct stat st {};
    std::string reason;
    // A folder is ruled out before opening, because a stream may open one without complaint and
    // read nothing, which would pass for an empty configuration.
    if (stat(path.c_str(), &st) != 0)
      reason = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
      reason = "it is a folder";
    std::ifstream in;
    if (reason.empty()) {
      in.open(path, std::ios::binary);
      if (!in) reason = std::strerror(errno);
    }
    if (!reason.empty()) {
      *error = "cannot read the configuration file " + path + ": " + reason;
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parse_drive_config(text.str(), path, map, error)) return false;
  }
  for (int d = 0; d < kServiceDrives; ++d) {
    std::string value = env(kEnvNames[d]);
    // An empty variable leaves the configuration file's mapping in force; it does not unmap the
    // drive.
    if (value.empty()) continue;
    DriveMapping m;
    m.path = value;
    m.origin = kEnvNames[d];
    // Replaces the whole mapping, so readonly, class and heads from the configuration file are
    // dropped with its path.
    map->drive[d] = m;
  }
  if (!apply_korbus_variable(env("ZOR_KORBUS"), map, error)) return false;
  // Checked only once all sources are merged, since a variable may supply the unit or volume that
  // the file left out.
  return check_external_mappings(map->external, error);
}

}  // namespace zor
