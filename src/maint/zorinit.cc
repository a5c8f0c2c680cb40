// ZORINIT: parameters, options, summary, the format loop and its messages.
//
// Sections: the parameter tables; the options and the help; normalisation and the summary; the
// progress row and the dialogue; the run and its messages; the command-line loop.
#include "maint/zorinit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/run_options.h"
#include "core/ui.h"
#include "floppy/track_format.h"
#include "platform/console.h"
#include "volume/drive_driver.h"
#include "volume/drive_table.h"
#include "volume/volume_info.h"

namespace zor {

// --- Parameter tables ------------------------------------------------------------------------

namespace {

// Turns the options of a format command into an InitParameters record, corrects the record, shows
// it and runs the format through the driver that owns the drive. Parsing stores values almost as
// typed, so normalise_init_parameters has to run before the summary and the request are built: it
// fills in the directory size, the sectors and the capacity. zorinit_command_line joins these
// steps and repeats the format for as long as the user asks for another. The driver reports back
// through a dialogue of three callbacks and a result code, which format_result_message turns into
// text.
constexpr std::array<const char*, 4> kDiskTypeNames{
    " 5 1/4\" flexible     ",
    " 3 1/2\" single sided ",
    " 3 1/2\" double sided ",
    " 3 1/2\" high density ",
};
constexpr std::array<const char*, 3> kSectorSizeNames{"  256 bytes ", "  512 bytes ",
                                                      " 1024 bytes "};
// Indexed by disk type minus 1. The sizes are multiples of 8 already, so normalisation does not
// round them up.
constexpr std::array<int, 4> kDefaultDirectory{112, 112, 176, 240};

// A type outside 1 to 4 becomes 1, not the nearest limit: 5 gives 1, not 4. Callers can then index
// the tables with the result minus 1.
int clamp_type(int t) { return t >= 1 && t <= 4 ? t : 1; }
int clamp_code(int c) { return c >= 1 && c <= 3 ? c : 1; }

}  // namespace

InitParameters init_parameter_defaults(bool menu) {
  InitParameters p;
  // 0 means that no size was given; normalise_init_parameters replaces it with the default of the
  // disk type, which is not known yet.
  p.directory_entries = menu ? 112 : 0;
  return p;
}

int init_sectors_per_track(int disk_type, int size_code) {
  return format_geometry(clamp_type(disk_type), clamp_code(size_code)).sectors_per_track;
}

int init_default_directory(int disk_type) {
  return kDefaultDirectory[static_cast<std::size_t>(clamp_type(disk_type) - 1)];
}

int init_capacity_kb(int disk_type, int size_code) {
  int type = clamp_type(disk_type);
  // Types 1 and 2 are counted with 256-byte sectors whatever code is passed, the same rule
  // normalisation applies, so the result is right for a record not yet normalised.
  int code = type <= 2 ? 1 : clamp_code(size_code);
  FormatGeometry g = format_geometry(type, code);
  // Counts in units of 256 bytes: the shift gives 1, 2 or 4 units per sector for codes 1, 2 and 3.
  // With 5 sectors of 1024 bytes a track holds 5 * 4 = 20 units, and the division by 4 below makes
  // that 5 KB.
  int blocks = g.data_cylinders * g.heads * g.sectors_per_track * (1 << (code - 1));
  return blocks / 4;
}

const char* disk_type_name(int disk_type) {
  return kDiskTypeNames[static_cast<std::size_t>(clamp_type(disk_type) - 1)];
}

const char* sector_size_name(int size_code) {
  return kSectorSizeNames[static_cast<std::size_t>(clamp_code(size_code) - 1)];
}

// --- Options and help ------------------------------------------------------------------------

namespace {

constexpr const char* kBadDirectory = "Invalid directory size! It must be between 8 and 1024.";
constexpr const char* kBadType = "Invalid disk type. It must be between 1 and 4.";
constexpr const char* kBadSectorSize = "Invalid sector size. It must be between 1 and 3.";
constexpr const char* kBadLabel = "Invalid volume label!";
constexpr const char* kBadParameter = "Invalid parameter";

// An option's value as a decimal number; a value that is not one counts as 0.
int option_number(std::string_view value) {
  int32_t n = 0;
  return read_decimal(value, &n) ? n : 0;
}

// The cast matters: isalpha and isalnum are undefined for a negative char, which a byte above 0x7F
// can be.
bool is_label_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_label_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int refuse(const char* message) {
  show_line(message, LINE_MESSAGE);
  return kOptionsRefused;
}

}  // namespace

// Every character typed is checked, so a bad character past the sixth is refused too rather
// than dropped unseen.
bool init_label_acceptable(std::string_view text) {
  if (text.empty()) return true;
  if (!is_label_start(text[0])) return false;
  for (char c : text)
    if (!is_label_char(c)) return false;
  return true;
}

void show_zorinit_help() {
  static const char* const kHead[] = {
      "ZORINIT syntax:",
      " ",
      "ZORINIT { A: | B: | EXP1 | EXP2 } /M<n> [/S<n>] [/I<n>] [/D<n>] [/V<string>]",
      " ",
  };
  for (const char* line : kHead) show_line(line, LINE_MESSAGE);
  for (const char* line : kInitOptionHelp) show_line(line, LINE_MESSAGE);
  show_line("/V -- volume label: six letters, starting with alpha character.", LINE_MESSAGE);
}

int parse_init_options(Args options, InitParameters* p) {
  for (std::string_view arg : options) {
    // An argument that starts with neither "-" nor "/" is skipped without a message.
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
    // A lone "-" or "/" gives a NUL letter, which matches no case and is refused as an unknown
    // option.
    char letter =
        arg.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1]))) : '\0';
    // The value must be joined to its letter: "/M3" gives "3", while a 3 passed as an argument of
    // its own is skipped by the test above.
    std::string_view value = arg.size() > 2 ? arg.substr(2) : std::string_view();
    switch (letter) {
      case 'D': {
        int n = option_number(value);
        // 1 to 7 pass here and are rounded up to 8 by normalisation. 0 has to be refused, since in
        // the record it would mean the default of the disk type.
        if (n < 1 || n > 1024) return refuse(kBadDirectory);
        p->directory_entries = n;
        break;
      }
      case 'H':
        show_zorinit_help();
        // Help ends the parsing at once, so options after it are not checked and no run follows.
        return kOptionsHelp;
      case 'I':
        // Not checked here, because the limit depends on the disk type and sector size, which a
        // later option may still change. Normalisation brings it into range.
        p->interleave = option_number(value);
        break;
      case 'M': {
        int n = option_number(value);
        if (n < 1 || n > 4) return refuse(kBadType);
        p->disk_type = n;
        break;
      }
      // Accepted without effect on the record; without these cases they would reach the default
      // branch and stop the run.
      case 'N':
      case 'P':
        break;
      case 'S': {
        int n = option_number(value);
        if (n < 1 || n > 3) return refuse(kBadSectorSize);
        p->size_code = n == 1 ? 1 : 3;  // 2 and 3 both give 1024-byte sectors
        break;
      }
      case 'V': {
        if (!init_label_acceptable(value)) return refuse(kBadLabel);
        // An empty /V keeps the label as it is.
        if (!value.empty()) {
          // The old label is blanked first, or "AB" over the default would leave "ABZOR ". Text
          // past six characters is cut, and the field has no terminating NUL.
          std::memset(p->label, ' ', sizeof p->label);
          std::memcpy(p->label, value.data(), std::min(value.size(), sizeof p->label));
        }
        break;
      }
      default:
        show_line(kBadParameter, LINE_MESSAGE);
        show_zorinit_help();
        return kOptionsRefused;
    }
  }
  return kOptionsRun;
}

// --- Normalisation and summary ---------------------------------------------------------------

void normalise_init_parameters(InitParameters* p) {
  // The type is settled first because the size code, the interleave limit, the directory default
  // and the capacity all depend on it.
  p->disk_type = clamp_type(p->disk_type);
  p->size_code = clamp_code(p->size_code);
  // Must come before the remainders: in C++ a negative number keeps its sign under %, and would
  // slip past the test for 0 further down.
  if (p->interleave < 1) p->interleave = 1;
  if (p->disk_type <= 2) {
    p->interleave %= 16;
    p->size_code = 1;
  } else {
    // Too large an interleave wraps round instead of stopping at the limit: with 5 sectors, 7
    // becomes 2, and 5 becomes 0, which is raised to 1 below.
    p->interleave %= init_sectors_per_track(p->disk_type, p->size_code);
  }
  if (p->directory_entries == 0) p->directory_entries = init_default_directory(p->disk_type);
  // 100 leaves a remainder of 4 and becomes 104. As 1024 is itself a multiple of 8, rounding
  // cannot carry an accepted size past it.
  if (p->directory_entries % 8 != 0) p->directory_entries += 8 - p->directory_entries % 8;
  if (p->interleave == 0) p->interleave = 1;
  // Derived from the corrected type and size code, so these two lines have to stay after the
  // changes above.
  p->sectors = init_sectors_per_track(p->disk_type, p->size_code);
  p->capacity_kb = init_capacity_kb(p->disk_type, p->size_code);
}

namespace {

// Fills up with blanks to `width`; longer text is returned whole, which would push the next column
// to the right.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string left_number(int n, std::size_t width) { return padded(std::to_string(n), width); }

}  // namespace

std::vector<std::string> init_summary_lines(const InitParameters& p) {
  std::vector<std::string> lines;
  // The label "Disk type:" is padded to 16 characters where the others take 17, because each disk
  // type name begins with a blank; the values still line up.
  lines.push_back("Drive:           " + padded(drive_display_name(p.drive), 10) +
                  "Disk type:      " + padded(disk_type_name(p.disk_type), 20));
  lines.push_back("Sector size:     " + left_number(p.size_code == 1 ? 256 : 1024, 10) +
                  "Interleave:      " + left_number(p.interleave, 10));
  lines.push_back("Directory size:  " + left_number(p.directory_entries, 10) +
                  "Volume label:    " + padded(std::string(p.label, sizeof p.label), 20));
  if (is_pc_drive(p.drive)) {
    if (p.disk_type == 2)
      lines.push_back("Formatting of single-sided disks is not recommended for PC drives.");
  } else {
    ExternalDriveSummary s;
    DriveSlot slot = locate_drive(p.drive);
    // A driver without a summary function, or one whose summary fails, counts as not removable, so
    // in doubt the fixed disk warning is shown.
    bool removable = slot.driver->summary &&
                     slot.driver->summary(slot.driver->self, slot.unit, &s) && s.removable;
    lines.push_back(removable ? "External KORBUS removable disk."
                              : "Warning: you are about to format an external KORBUS fixed disk!");
  }
  return lines;
}

void show_init_summary(const InitParameters& p) {
  for (const std::string& line : init_summary_lines(p)) show_line(line, LINE_RESULT);
  show_line("", LINE_RESULT);
}

// --- The progress row and the dialogue -------------------------------------------------------

namespace {

constexpr const char* kFormattingRow = "Formatting --  ";
constexpr std::size_t kProgressColumn = 17;
// Wide enough to wipe the longest notice written here, the 35 characters of the directory message.
constexpr std::size_t kProgressWidth = 40;

void show_at_progress(int offset, const char* text) {
  // A negative offset is taken as 0; cast to size_t as it is, it would become a huge column.
  show_progress(kProgressColumn + static_cast<std::size_t>(offset < 0 ? 0 : offset), text);
}

}  // namespace

bool format_abort_requested() { return poll_abort() != ABORT_NONE; }

void show_creating_directory() { show_at_progress(0, "Creating ZOR directory structure..."); }

namespace {

// Filled by position: the stop test, the text writer, then the directory notice.
const FormatDialogue kUiDialogue{format_abort_requested, show_at_progress, show_creating_directory};

}  // namespace

// --- The run and its messages ----------------------------------------------------------------

FormatRequest make_format_request(const InitParameters& p) {
  FormatRequest r;
  // Only the unit within the drive family goes into the request. run_init_format finds the driver
  // from the same p.drive, so the two always belong together.
  r.unit = locate_drive(p.drive).unit;
  r.kind = p.disk_type;
  r.size_code = p.size_code;
  r.interleave = p.interleave;
  r.directory_entries = p.directory_entries;
  std::memcpy(r.label, p.label, sizeof r.label);
  return r;
}

// Looks up the driver of the drive and calls its format function with the driver's own `self`. The
// track is set to 0 beforehand, so the caller has a defined number even if the driver reports
// none.
int run_init_format(const InitParameters& p, const FormatDialogue& dialogue, int* failing_track) {
  FormatRequest request = make_format_request(p);
  *failing_track = 0;
  const DriveDriver& driver = *locate_drive(p.drive).driver;
  return driver.format(driver.self, request, dialogue, failing_track);
}

std::string format_result_message(int result, int failing_track) {
  constexpr const char* kRetry = "Please use another disk or retry.";
  // Used by the two results that name a track, as in "Formatting error at track 12. Please use
  // another disk or retry."
  auto at_track = [&](const char* what) {
    return std::string(what) + " " + std::to_string(failing_track) + ". " + kRetry;
  };
  switch (result) {
    case FORMAT_OK:
      return "formatting completed.";
    case FORMAT_TRACK_FAILED:
      return at_track("Formatting error at track");
    case FORMAT_DIRECTORY_FAILED:
      return at_track("Error writing ZOR directory at track");
    case FORMAT_ABORTED:
      return "User aborted formatting.";
    case FORMAT_NO_DISK:
      return "No disk in drive or can't access disk, please retry.";
    case FORMAT_BAD_PARAMETER:
      return "Invalid parameter";
    case FORMAT_WRITE_PROTECTED:
      return "The disk is write-protected. Unprotect it and retry.";
    case FORMAT_UNSUPPORTED:
      return "Parameter not supported for this disk medium";
    case FORMAT_DEVICE_TIMEOUT:
      return "Device timeout. Please make sure the drive is on.";
    default:
      // An external drive's own error code, or anything else the formatter did not name.
      return result < 0 ? format_message(result, g_run.drive_text)
                        : "Formatting error. Please use another disk or retry.";
  }
}

// --- The command-line loop -------------------------------------------------------------------

int zorinit_command_line(Args options) {
  InitParameters p = init_parameter_defaults(false);
  p.drive = g_run.drive;
  int parsed = parse_init_options(options, &p);
  if (parsed == kOptionsHelp) return 0;
  if (parsed == kOptionsRefused) return ERR_SHOWN;
  // Has to come before the summary, which would otherwise show a directory size of 0 when /D was
  // not given.
  normalise_init_parameters(&p);
  show_init_summary(p);

  int result = FORMAT_OK;
  for (;;) {
    poll_abort();
    show_line(std::string("Insert a disk in drive ") + drive_display_name(p.drive) +
                  "and press any key to start.",
              LINE_RESULT);
    show_line("Press [Esc] to quit at any time", LINE_RESULT);
    // Esc at this prompt returns ERR_ABORTED even when an earlier run of the loop succeeded.
    if (wait_key() == KEY_ESC) return ERR_ABORTED;
    // The key starts a new run: a run the user stopped before does not stop this one.
    g_abort = ABORT_NONE;
    start_progress(kFormattingRow);
    int track = 0;
    result = run_init_format(p, kUiDialogue, &track);
    // Blanks the progress area so that the last track or directory notice does not stay beside the
    // result.
    show_at_progress(0, std::string(kProgressWidth, ' ').c_str());
    show_line(format_result_message(result, track), LINE_RESULT);
    poll_abort();
    // Asked after a failed run too, so the user can change the disk and try again.
    if (ask_question(QUESTION_ANOTHER_RUN, "") != 1) break;
  }
  // Earlier results are overwritten: a failure followed by a good run returns 0, and the reverse
  // returns ERR_SHOWN.
  return result == FORMAT_OK ? 0 : ERR_SHOWN;
}

}  // namespace zor
