// The catalog command.
//
//   lines    catalog_line: the columns of one entry
//   command  catalog_command: heading, walk, paging
#include "maint/catalog.h"

#include <cstdio>
#include <cstring>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "maint/command_volume.h"
#include "volume/block_device.h"
#include "volume/directory.h"
#include "volume/names.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

constexpr const char* kHeading = "FILE NAME PRO TYPE  REC/FILE BYTE/REC ADDRESS     DATE     TIME";
constexpr const char* kWstnHeading =
    "FILE NAME      TYPE  REC/FILE BYTE/REC ADDRESS     DATE     TIME";
constexpr int kLinesPerPage = 20;
constexpr const char* kMonths[12] = {"-Jan-", "-Feb-", "-Mar-", "-Apr-", "-May-", "-Jun-",
                                     "-Jul-", "-Aug-", "-Sep-", "-Oct-", "-Nov-", "-Dec-"};

// An entry line: fields go to their columns; a field wider than its column (the figures of a
// damaged entry) pushes the fields after it to the right instead of overwriting them.
class Line {
 public:
  explicit Line(std::size_t width) : text_(width, ' ') {}
  void put(std::size_t col, const std::string& field) {
    if (field.empty()) return;
    if (end_ > col) col = end_ + 1;
    if (col + field.size() > text_.size()) text_.resize(col + field.size(), ' ');
    text_.replace(col, field.size(), field);
    end_ = col + field.size();
  }
  void put(std::size_t col, char c) { put(col, std::string(1, c)); }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  std::size_t end_ = 0;
};

std::string number(const char* format, long long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// The two digits of a BCD byte as they are stored.
std::string digits(uint8_t byte) {
  static const char kHex[] = "0123456789abcdef";
  return {kHex[byte >> 4], kHex[byte & 15]};
}

// " 5-Dec-93 09:07", or empty when the date does not count.
std::string date_text(const BcdDate& d) {
  if (!bcd_date_valid(d)) return "";
  std::string day = digits(d[2]);
  if (day[0] == '0') day[0] = ' ';
  return day + kMonths[bcd_value(d[1]) - 1] + digits(d[0]) + " " + digits(d[3]) + ":" +
         digits(d[4]);
}

bool is_t90_type(uint16_t type) { return (type & 0xFF00) == 0xE000; }

bool protection_shown(uint16_t type) {
  return type == TYPE_PROG || type == TYPE_BDAT || type == TYPE_BIN;
}

// The header block of a BDAT file gives its record count; 0 when it cannot be read.
uint32_t bdat_record_count(const DirEntry& e) {
  uint8_t block[kBlockBytes];
  if (read_blocks(mounted_volume().volume.drive, e.start, 1, block) < 0) return 0;
  BdatHeader h;
  decode_bdat_header(block, &h);
  return h.records;
}

bool show(const std::string& text) { return show_line(text, LINE_RESULT); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lines (names in the workstation form come from volume/workstation_name.h)

std::string catalog_line(const DirEntry& e, uint32_t bdat_records) {
  const std::size_t p = g_run.wstn ? 1 : 0;
  Line line(63 + p);  // the line ends after the date and time column

  // The name as stored, up to a NUL; blanks stay blanks.
  if (shows_workstation_name(e.type, g_run.wstn != 0))
    line.put(0, workstation_name(e.name));
  else
    line.put(0, std::string(e.name, strnlen(e.name, kNameBytes)));
  if (!g_run.wstn && protection_shown(e.type) && e.implementation_high() != kTwoBlanks)
    line.put(11, '*');
  // A name prints from column 14; a type shown as a number takes columns 13 to 18.
  const bool named = catalog_type_name(e.type, g_run.t90 != 0) != nullptr;
  line.put((named ? 14 : 13) + p, catalog_type_text(e.type, g_run.t90 != 0));

  long long records = e.length;
  long long record_bytes = 256;
  long long address = e.start;
  if (e.type == TYPE_BDAT) {
    records = bdat_records;
    record_bytes = e.implementation_low() * 2LL;
    if (record_bytes == 0) record_bytes = 1;
    address = e.start + 1LL;
  } else if (e.type == TYPE_NORIX) {
    records = e.length * 256LL;
    record_bytes = 1;
  } else if (g_run.t90 && is_t90_type(e.type)) {
    // T90 record lengths are stored low byte first.
    uint16_t low = e.implementation_low();
    record_bytes = (low >> 8) | ((low & 0xFF) << 8);
    // A T90 DATA file without a record length has no countable records.
    if (e.type == TYPE_T90_DATA) records = record_bytes ? e.length * 256LL / record_bytes : 0;
  }
  line.put(20 + p, number("%8lld", records));
  line.put(29 + p, number("%8lld", record_bytes));
  line.put(38 + p, number("%7lld", address));
  line.put(48 + p, date_text(e.date));
  return line.take();
}

// ---------------------------------------------------------------------------------------------
// Command

namespace {

const CatalogScreen* g_catalog_screen = nullptr;

bool on_menu_screen() { return g_catalog_screen && !g_run.command_line && !g_run.report_to_device; }

// One entry line: on the menu's screen page, or to the report output with the paging prompt
// after every 20 lines. False when the output failed.
bool show_entry(const std::string& text, int lines) {
  if (!on_menu_screen()) {
    if (!show(text)) return false;
    if (lines % kLinesPerPage == 0) prompt_press_any_key();
    return true;
  }
  int index = (lines - 5) % kCatalogScreenLines;
  g_catalog_screen->line(text, index);
  if (index == kCatalogScreenLines - 1) {
    g_catalog_screen->more();
    if (!g_abort) g_catalog_screen->clear();
  }
  return true;
}

}  // namespace

void set_catalog_screen(const CatalogScreen* screen) { g_catalog_screen = screen; }

int catalog_command() {
  int r = open_command_volume();
  if (r < 0) return r;

  if (!show(g_run.drive_text) || !show(std::string("VOLUME LABEL: ") + mounted_volume().label) ||
      !show(g_run.wstn ? kWstnHeading : kHeading) || !show(std::string(79, ' ')))
    return ERR_OUTPUT_DEVICE;

  const bool single = g_run.zor_name_given && !g_run.zor_pattern.has_wildcard;
  int lines = 4;
  DirWalk walk(WALK_LISTING);
  while ((r = walk.next()) > 0) {
    const DirEntry& e = walk.entry();
    if (e.type == TYPE_NULL && !g_run.show_deleted) continue;
    if (g_run.zor_name_given &&
        !match_name_pattern(pattern_subject(e, g_run.wstn != 0), g_run.zor_pattern))
      continue;
    ++lines;
    if (!show_entry(catalog_line(e, e.type == TYPE_BDAT ? bdat_record_count(e) : 0), lines))
      return ERR_OUTPUT_DEVICE;
    // Esc at the page prompt or during the listing ends it after the line in hand. The run then
    // ends with "Utility terminated by user."; leaving the menu's page prompt at once does not.
    if (poll_abort()) return g_abort == ABORT_USER ? ERR_ABORTED : 0;
    if (single) return 0;
  }
  return r;
}

}  // namespace zor
