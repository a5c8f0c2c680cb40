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

const char* const kReportDeviceNames[kReportDevices] = {"PRN", "LPT1", "LPT2", "COM1", "COM2"};

namespace {

const char* const kEnvNames[kServiceDrives] = {"ZOR_A", "ZOR_B", "ZOR_EXP1", "ZOR_EXP2"};

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool file_exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

std::string expand_path(const std::string& path, const std::string& base_folder) {
  if (path == "~" || path.rfind("~/", 0) == 0) return env("HOME") + path.substr(1);
  if (!path.empty() && path[0] != '/' && !base_folder.empty()) return base_folder + "/" + path;
  return path;
}

// Splits a line into words at blanks; "..." keeps blanks in a word; '#' outside quotes ends it.
bool split_words(std::string_view line, std::vector<std::string>* words, std::string* problem) {
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '"') quoted = false;
      else word += c;
      continue;
    }
    if (c == '#') break;
    if (c == '"') {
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

// The report device of "PRN:" (the colon may be left out), or -1.
int report_device_from_name(std::string name) {
  if (!name.empty() && name.back() == ':') name.pop_back();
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
  if (words.size() != 3 || words[2].rfind("file=", 0) != 0 || words[2].size() == 5) {
    *problem = std::string("device ") + kReportDeviceNames[d] + ": needs file=PATH and nothing else";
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
  if (words[0] == "device") return parse_device_line(words, folder, map, problem);
  if (words[0] != "drive") {
    *problem = "expected \"drive\" or \"device\", found \"" + words[0] + "\"";
    return false;
  }
  if (words.size() < 2) {
    *problem = "a drive name (A:, B:, EXP1: or EXP2:) must follow \"drive\"";
    return false;
  }
  int d = disk_drive_from_name(words[1]);
  if (d < 0) {
    *problem = "\"" + words[1] + "\" is not a drive (A:, B:, EXP1: or EXP2:)";
    return false;
  }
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
      *problem = "\"" + w + "\" is not understood (file=PATH, readonly, class=1, class=2, "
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

}  // namespace

bool parse_drive_config(std::string_view text, const std::string& file_name, DriveMap* map,
                        std::string* error) {
  std::string folder = file_name.find('/') == std::string::npos ? "." : folder_of(file_name);
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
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

bool load_drive_map(DriveMap* map, std::string* error) {
  *map = DriveMap{};
  std::string path = drive_config_path();
  if (!path.empty()) {
    struct stat st{};
    std::string reason;
    if (stat(path.c_str(), &st) != 0) reason = std::strerror(errno);
    else if (S_ISDIR(st.st_mode)) reason = "it is a folder";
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
    if (value.empty()) continue;
    DriveMapping m;
    m.path = value;
    m.origin = kEnvNames[d];
    map->drive[d] = m;
  }
  return true;
}
