// Trace and fault rules of the virtual diskette service.
#include "platform/disk_hooks.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/fault_rules.h"

namespace zor {

namespace {

// Governs only the record in memory; the trace file is written whether or not this is set.
bool g_tracing = false;
std::vector<DiskCall> g_trace;
FILE* g_trace_file = nullptr;

// Each rule holds its own count of matching calls in `seen`, so a check changes this list.
std::vector<DiskFault> g_faults;
// Stays -1 until a drive is named; a rule tied to a drive then matches no save, while a rule for
// any drive still does.
int g_saving_drive = -1;

const char* function_name(uint8_t function) {
  switch (function) {
    case DISK_RESET:
      return "reset";
    case DISK_READ:
      return "read";
    case DISK_WRITE:
      return "write";
    case DISK_VERIFY:
      return "verify";
    case DISK_FORMAT:
      return "format";
    case DISK_GET_TYPE:
      return "type";
    case DISK_SET_MEDIA_TYPE:
      return "media";
    case DISK_SAVE:
      return "save";
    default:
      return "any";
  }
}

// A negative drive, cylinder or head in the rule matches any value. DISK_ANY_TRANSFER relies on
// read, write, verify and format being the consecutive codes 2 to 5, so it leaves out reset, the
// type calls and saves.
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
  // The loop goes on after a rule has fired, because later rules must still count this call or
  // their nth would come too late.
  for (DiskFault& f : g_faults) {
    if (!matches(f, function, drive, cylinder, head)) continue;
    bool fires = count_fault_call(f.nth, f.from_then_on, &f.seen);
    // SIGKILL cannot be caught, so no exit handler runs and no buffered output is flushed.
    if (fires && f.kill) raise(SIGKILL);
    if (fires && status == 0) status = f.status;
  }
  return status;
}

// Base 0 lets a rule use hex, so "0x10" is 16, but a leading zero means octal: "010" is 8.
// Trailing characters, negatives and values above 0xFFFF are refused, and *value is then left
// alone.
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

// Works on an upper-case copy and drops one final colon, so "exp1:" becomes "EXP1" and gives 2.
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
      std::snprintf(text, sizeof text, "format %s %d/%d x%d N=%d gap=%d fill=%02X %d -> %02X",
                    drive, c.cylinder, c.head, c.count, c.size_code, c.format_gap, c.fill,
                    c.rate_kbps, c.status);
      break;
    default: {
      char count[8] = "";
      // The count is a byte, so the longest text is " x255", which fits the eight characters with
      // its terminator.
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

// This is the live record, not a copy: later calls are added to it while tracing is on, and
// disk_trace_start empties it.
const std::vector<DiskCall>& disk_trace() { return g_trace; }

std::vector<std::string> disk_trace_lines() {
  std::vector<std::string> lines;
  for (const DiskCall& c : g_trace) lines.push_back(disk_call_text(c));
  return lines;
}

bool disk_trace_to_file(const std::string& path) {
  // The old file is closed before the new one is tried, so a failed open leaves no trace file at
  // all.
  if (g_trace_file) std::fclose(g_trace_file);
  g_trace_file = std::fopen(path.c_str(), "a");
  return g_trace_file != nullptr;
}

void disk_trace_record(const DiskCall& call) {
  if (g_tracing) g_trace.push_back(call);
  if (g_trace_file) {
    std::fprintf(g_trace_file, "%s\n", disk_call_text(call).c_str());
    // Flushing after each line keeps the calls already recorded in the file even if a kill rule
    // then ends the program.
    std::fflush(g_trace_file);
  }
}

void disk_fault_add(const DiskFault& fault) { g_faults.push_back(fault); }

void disk_fault_clear() { g_faults.clear(); }

// Asking counts the call against the rules, so ask once per call; a second check would use up an
// nth=2 rule on the first call.
uint8_t disk_fault_check(const DiskCall& call) {
  if (g_faults.empty()) return 0;
  return fire(call.function, call.drive, call.cylinder, call.head);
}

void disk_fault_set_saving_drive(int drive) { g_saving_drive = drive; }

// The cylinder and head are passed as -1, so a rule that names either one never matches a save.
// Each question counts as one save call for nth.
bool disk_fault_refuses_save() {
  return !g_faults.empty() && fire(DISK_SAVE, g_saving_drive, -1, -1) != 0;
}

// Rules are gathered in `parsed` and appended only once the whole text is good, so an error leaves
// *faults untouched. "verify:cyl=78:status=0x10" yields a verify rule for cylinder 78 with status
// 16 and any drive or head.
bool disk_fault_parse(const std::string& text, std::vector<DiskFault>* faults, std::string* error) {
  static const struct {
    const char* word;
    uint8_t function;
  } kFunctions[] = {{"read", DISK_READ},     {"write", DISK_WRITE},      {"verify", DISK_VERIFY},
                    {"format", DISK_FORMAT}, {"any", DISK_ANY_TRANSFER}, {"save", DISK_SAVE}};
  std::vector<FaultRule> rules;
  if (!parse_fault_rules(text, &rules, error)) return false;
  std::vector<DiskFault> parsed;
  for (const FaultRule& rule : rules) {
    DiskFault f;
    bool named = false;
    for (const auto& fn : kFunctions) {
      if (rule.call == fn.word) {
        f.function = fn.function;
        named = true;
      }
    }
    if (!named) {
      *error = fault_word_error(rule, rule.call);
      return false;
    }
    for (const FaultWord& w : rule.words) {
      int n = 0;
      // A result of 1 means the word was taken as a count setting; 0 lets the tests below try it,
      // and anything else is refused.
      int counted = read_count_word(w, &f.nth, &f.from_then_on);
      bool ok = counted == 1;
      if (counted == 0 && !w.setting && w.name == "kill") {
        f.kill = ok = true;
      } else if (counted == 0 && w.setting) {
        if (w.name == "drive") {
          f.drive = disk_drive_from_name(w.value);
          // An unknown name gives -1, which in a rule would mean any drive, so it has to be an
          // error.
          ok = f.drive >= 0;
        } else if (w.name == "cyl" && parse_number(w.value, &n)) {
          f.cylinder = n;
          ok = true;
        } else if (w.name == "head" && parse_number(w.value, &n)) {
          f.head = n;
          // Status 0 is refused because it means no fault to the callers, and the upper limit
          // keeps the value within a byte.
          ok = true;
        } else if (w.name == "status" && parse_number(w.value, &n) && n > 0 && n < 256) {
          f.status = static_cast<uint8_t>(n);
          ok = true;
        }
      }
      if (!ok) {
        *error = fault_word_error(rule, w.setting ? w.name + "=" + w.value : w.name);
        return false;
      }
    }
    parsed.push_back(f);
  }
  faults->insert(faults->end(), parsed.begin(), parsed.end());
  return true;
}

}  // namespace zor
