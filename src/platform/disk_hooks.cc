// Trace and fault rules of the virtual diskette service.
#include "platform/disk_hooks.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

bool g_tracing = false;
std::vector<DiskCall> g_trace;
FILE* g_trace_file = nullptr;

std::vector<DiskFault> g_faults;
int g_saving_drive = -1;

const char* function_name(uint8_t function) {
  switch (function) {
    case DISK_RESET: return "reset";
    case DISK_READ: return "read";
    case DISK_WRITE: return "write";
    case DISK_VERIFY: return "verify";
    case DISK_FORMAT: return "format";
    case DISK_GET_TYPE: return "type";
    case DISK_SET_MEDIA_TYPE: return "media";
    case DISK_SAVE: return "save";
    default: return "any";
  }
}

bool matches(const DiskFault& f, uint8_t function, int drive, int cylinder, int head) {
  if (f.function == DISK_ANY_TRANSFER) {
    if (function < DISK_READ || function > DISK_FORMAT) return false;
  } else if (f.function != function) {
    return false;
  }
  return (f.drive < 0 || f.drive == drive) && (f.cylinder < 0 || f.cylinder == cylinder) &&
         (f.head < 0 || f.head == head);
}

// Counts the call against every matching rule; the first rule that fires gives the status.
uint8_t fire(uint8_t function, int drive, int cylinder, int head) {
  uint8_t status = 0;
  for (DiskFault& f : g_faults) {
    if (!matches(f, function, drive, cylinder, head)) continue;
    ++f.seen;
    bool fires = f.nth == 0 || f.seen == f.nth || (f.from_then_on && f.seen > f.nth);
    if (fires && f.kill) raise(SIGKILL);
    if (fires && status == 0) status = f.status;
  }
  return status;
}

bool parse_number(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 0);
  if (*end != '\0' || v < 0 || v > 0xFFFF) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

const char* disk_drive_name(int drive) {
  static const char* const kNames[] = {"A:", "B:", "EXP1:", "EXP2:"};
  return drive >= 0 && drive < 4 ? kNames[drive] : "?:";
}

int disk_drive_from_name(const std::string& name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!n.empty() && n.back() == ':') n.pop_back();
  static const char* const kNames[] = {"A", "B", "EXP1", "EXP2"};
  for (int i = 0; i < 4; ++i) {
    if (n == kNames[i]) return i;
  }
  return -1;
}

std::string disk_call_text(const DiskCall& c) {
  char text[128];
  const char* drive = disk_drive_name(c.drive);
  switch (c.function) {
    case DISK_RESET:
      std::snprintf(text, sizeof text, "reset %s -> %02X", drive, c.status);
      break;
    case DISK_GET_TYPE:
      std::snprintf(text, sizeof text, "type %s -> %02X", drive, c.status);
      break;
    case DISK_SET_MEDIA_TYPE:
      std::snprintf(text, sizeof text, "media %s %d -> %02X", drive, c.count, c.status);
      break;
    case DISK_FORMAT:
      std::snprintf(text, sizeof text, "format %s %d/%d x%d N=%d gap=%d fill=%02X %d -> %02X", drive,
                    c.cylinder, c.head, c.count, c.size_code, c.format_gap, c.fill, c.rate_kbps,
                    c.status);
      break;
    default: {
      char count[8] = "";
      if (c.count != 1) std::snprintf(count, sizeof count, " x%d", c.count);
      std::snprintf(text, sizeof text, "%s %s %d/%d/%d%s N=%d eot=%d %d -> %02X",
                    function_name(c.function), drive, c.cylinder, c.head, c.sector, count,
                    c.size_code, c.last_sector, c.rate_kbps, c.status);
      break;
    }
  }
  return text;
}

void disk_trace_start() {
  g_trace.clear();
  g_tracing = true;
}

void disk_trace_stop() { g_tracing = false; }

const std::vector<DiskCall>& disk_trace() { return g_trace; }

std::vector<std::string> disk_trace_lines() {
  std::vector<std::string> lines;
  for (const DiskCall& c : g_trace) lines.push_back(disk_call_text(c));
  return lines;
}

bool disk_trace_to_file(const std::string& path) {
  if (g_trace_file) std::fclose(g_trace_file);
  g_trace_file = std::fopen(path.c_str(), "a");
  return g_trace_file != nullptr;
}

void disk_trace_record(const DiskCall& call) {
  if (g_tracing) g_trace.push_back(call);
  if (g_trace_file) {
    std::fprintf(g_trace_file, "%s\n", disk_call_text(call).c_str());
    std::fflush(g_trace_file);
  }
}

void disk_fault_add(const DiskFault& fault) { g_faults.push_back(fault); }

void disk_fault_clear() { g_faults.clear(); }

uint8_t disk_fault_check(const DiskCall& call) {
  if (g_faults.empty()) return 0;
  return fire(call.function, call.drive, call.cylinder, call.head);
}

void disk_fault_set_saving_drive(int drive) { g_saving_drive = drive; }

bool disk_fault_refuses_save() {
  return !g_faults.empty() && fire(DISK_SAVE, g_saving_drive, -1, -1) != 0;
}

bool disk_fault_parse(const std::string& text, std::vector<DiskFault>* faults, std::string* error) {
  static const struct {
    const char* word;
    uint8_t function;
  } kFunctions[] = {{"read", DISK_READ},     {"write", DISK_WRITE}, {"verify", DISK_VERIFY},
                    {"format", DISK_FORMAT}, {"any", DISK_ANY_TRANSFER}, {"save", DISK_SAVE}};
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string rule = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? text.size() + 1 : comma + 1;
    while (!rule.empty() && std::isspace(static_cast<unsigned char>(rule.front()))) rule.erase(0, 1);
    while (!rule.empty() && std::isspace(static_cast<unsigned char>(rule.back()))) rule.pop_back();
    if (rule.empty()) continue;
    DiskFault f;
    bool named = false;
    std::size_t pos = 0;
    bool first = true;
    while (pos <= rule.size()) {
      std::size_t colon = rule.find(':', pos);
      std::string word = rule.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
      pos = colon == std::string::npos ? rule.size() + 1 : colon + 1;
      std::string key = word.substr(0, word.find('='));
      std::string value = word.find('=') == std::string::npos ? "" : word.substr(word.find('=') + 1);
      int n = 0;
      bool ok = true;
      if (first) {
        ok = false;
        for (const auto& fn : kFunctions) {
          if (word == fn.word) {
            f.function = fn.function;
            ok = named = true;
          }
        }
      } else if (key == "drive") {
        f.drive = disk_drive_from_name(value);
        ok = f.drive >= 0;
      } else if (key == "cyl" && parse_number(value, &n)) {
        f.cylinder = n;
      } else if (key == "head" && parse_number(value, &n)) {
        f.head = n;
      } else if (key == "nth" && parse_number(value, &n) && n > 0) {
        f.nth = n;
      } else if (word == "from") {
        f.from_then_on = true;
      } else if (word == "kill") {
        f.kill = true;
      } else if (key == "status" && parse_number(value, &n) && n > 0 && n < 256) {
        f.status = static_cast<uint8_t>(n);
      } else {
        ok = false;
      }
      if (!ok) {
        *error = "disk fault \"" + rule + "\": cannot understand \"" + word + "\"";
        return false;
      }
      first = false;
    }
    if (!named) {
      *error = "disk fault \"" + rule + "\": no function";
      return false;
    }
    faults->push_back(f);
  }
  return true;
}
