// The converter driver (see driver.h). Map of this file: the action table; input selection and
// output naming; opening inputs and the output; the conversion run; listing and header runs;
// the entry point that ties them to the command line.
#include "tarconv/driver.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "platform/console.h"
#include "platform/dos_find.h"
#include "tarconv/barcode.h"
#include "tarconv/command_line.h"
#include "tarconv/help_screens.h"
#include "tarconv/program_format.h"
#include "tarconv/program_pass.h"
#include "tarconv/program_reader.h"
#include "tarconv/program_writer.h"
#include "tarconv/report.h"
#include "tarconv/zor_image.h"

namespace tarconv {

// What the converter takes from the platform layer: DOS file names, finds and the keyboard.
using zor::console_read_key;
using zor::dos_file_state;
using zor::dos_find_normal_files;
using zor::dos_full_path;
using zor::dos_path_directory;
using zor::dos_path_file_name;
using zor::dos_same_file;
using zor::DosFileState;
using zor::KEY_ESC;

namespace {

// ---- The action table -------------------------------------------------------------------------

enum ActionKind { ACTION_CONVERT, ACTION_LIST, ACTION_HEADER, ACTION_COMPILE, ACTION_BARCODE };

// What the name argument means to an action.
enum NameRule { NAME_ENTRY, NAME_NONE, NAME_FILTER, NAME_SEARCH, NAME_TITLE };

// One row joins an input letter to a set of output letters that share an action and a name rule.
// An input letter can have several rows, as 'R' has three, because its outputs treat the name
// argument differently.
struct ActionRow {
  char input;
  const char* outputs;  // output letters; "" for an action without output
  ActionKind action;
  NameRule name;
};

// Within one input letter the output sets do not overlap, so the order of the rows does not change
// a lookup; a new row has to keep that. No letter is its own output, so a request such as R to R
// finds no row and ends in the help screen.
constexpr ActionRow kActions[] = {
    {'B', "LP", ACTION_CONVERT, NAME_ENTRY}, {'B', "DRT", ACTION_CONVERT, NAME_NONE},
    {'D', "LP", ACTION_CONVERT, NAME_ENTRY}, {'D', "BRT", ACTION_CONVERT, NAME_NONE},
    {'L', "", ACTION_LIST, NAME_FILTER},     {'L', "BDPRT", ACTION_CONVERT, NAME_SEARCH},
    {'P', "", ACTION_HEADER, NAME_NONE},     {'P', "BDLRT", ACTION_CONVERT, NAME_NONE},
    {'R', "LP", ACTION_CONVERT, NAME_ENTRY}, {'R', "W", ACTION_BARCODE, NAME_TITLE},
    {'R', "BDT", ACTION_CONVERT, NAME_NONE}, {'T', "LP", ACTION_COMPILE, NAME_ENTRY},
    {'T', "BDR", ACTION_COMPILE, NAME_NONE},
};

// Returns the row for the pair, or nullptr when the table has none. For ('R', 'W') the "LP" row
// fails and the "W" row matches; for ('B', 0) there is no match, since B has no row with empty
// outputs.
const ActionRow* find_action(char input, char output) {
  for (const ActionRow& row : kActions) {
    if (row.input != input) continue;
    // Output 0 needs its own test: strchr looking for a zero byte finds the string's terminator,
    // so it would match the first row of the input letter whatever its outputs are.
    if (output == 0 ? row.outputs[0] == 0 : std::strchr(row.outputs, output) != nullptr)
      return &row;
  }
  return nullptr;
}

// ---- Input selection and output naming ---------------------------------------------------------

bool find_files(const std::string& pattern, InputSelection* sel) {
  std::vector<std::string> names = dos_find_normal_files(pattern);
  // A pattern without a match returns before `sel` is touched, so select_inputs can go on to its
  // next pattern with the same selection.
  if (names.empty()) return false;
  sel->pattern = pattern;
  sel->found = static_cast<long>(names.size());
  // The finds are joined to the folder without a separator, so the directory text has to carry its
  // own trailing one.
  std::string dir = dos_path_directory(pattern);
  sel->paths.clear();
  for (const std::string& n : names) sel->paths.push_back(dir + n);
  return true;
}

// Only the last dot counts, and a dot in first place does not: "prog.v2.raw" gives "prog.v2",
// while ".raw" and "prog" come back whole.
std::string base_name(const std::string& file_name) {
  std::size_t dot = file_name.rfind('.');
  return dot == std::string::npos || dot == 0 ? file_name : file_name.substr(0, dot);
}

// The cast to unsigned char matters for bytes above 127: as a negative char they would be outside
// the range toupper accepts.
std::string upper_text(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// An empty text passes, so program_name has to deal with an empty name before it asks.
bool all_letters_and_digits(const std::string& text) {
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// ---- Opening the input -------------------------------------------------------------------------

}  // namespace

// On true the input is open and the caller must close it; a file refused for its length is closed
// here.
bool open_input_checked(ProgramInput* in, const std::string& path, const ProgramFormat& format,
                        const std::string* output_path) {
  // The text comparison ignores case, and dos_same_file catches one file reached by two different
  // paths. This has to run before the output is opened, because open_output_file empties an
  // existing file.
  if (output_path != nullptr &&
      (strcasecmp(path.c_str(), output_path->c_str()) == 0 || dos_same_file(path, *output_path))) {
    fail("Error: input file cannot be output file: %s => %s", path.c_str(), output_path->c_str());
    return false;
  }
  if (!open_program_input(in, path, format.kind)) return false;
  // The length must exceed the header by at least one byte: with a 2-byte header, length 2 leaves
  // 0 and is refused, length 3 leaves 1 and passes.
  if (in->length - format.input_header_size <= 0) {
    close_program_input(in);
    fail("Error: empty input file: %s", path.c_str());
    return false;
  }
  return true;
}

namespace {

// ---- The conversion run ------------------------------------------------------------------------

// Closes the output; an output that holds no more than its header is deleted and counts 0.
void finish_output(ProgramWriter* w) {
  // The close is checked because it can still report an error. A writer already marked as failed
  // gets no second message.
  if (std::fclose(w->file) != 0 && !w->failed) fail("Error writing to: %s", w->path.c_str());
  long total = w->total;
  if (total <= program_format(w->kind).header_size) {
    delete_output(w->path);
    total = 0;
  }
  say("%ld bytes written.", total);
}

// The output is opened late, when the first program has been taken from its input. Until then a
// refused input or a missing program ends the run with no output touched; afterwards such an input
// is skipped and the run goes on with the next.
void run_conversion(const RunSettings& s, const ActionRow& row) {
  // Both lookups are dereferenced untested, so each input and output letter of a convert or
  // compile row must have a format.
  const ProgramFormat& in_format = *format_for_letter(s.input_letter);
  const ProgramFormat& out_format = *format_for_letter(s.output_letter);
  bool image = out_format.kind == FORMAT_ZOR;
  InputSelection sel;
  if (!select_inputs(s, in_format.extension, image ? MAX_IMAGE_PROGRAMS : 1, out_format.extension,
                     image, &sel))
    return;
  // select_inputs refuses several files for any output but an image.
  long files = sel.found < MAX_IMAGE_PROGRAMS ? sel.found : MAX_IMAGE_PROGRAMS;
  // Several programs into one image are each named after their own file.
  const std::string* given =
      row.name != NAME_NONE && s.has_name && !s.name.empty() && files == 1 ? &s.name : nullptr;
  // The writer is set up by start_writer, not here. Each path that leaves `output_open` false
  // returns inside the loop, so finish_output is reached only with a started writer.
  ProgramWriter writer;
  bool output_open = false;
  for (long i = 0; i < files; ++i) {
    ProgramInput in;
    const std::string& path = sel.paths[static_cast<std::size_t>(i)];
    if (!open_input_checked(&in, path, in_format, &sel.output_path)) {
      if (!output_open) return;
      continue;
    }
    std::string name;
    // For a ZOR input the name is the search key and must be known before the program is taken;
    // for other inputs it stays empty until the entry name is worked out below.
    if (in_format.kind == FORMAT_ZOR) name = program_name(given, path);
    bool taken = take_program_out(&in, name);
    if (taken && !output_open) {
      std::FILE* out = open_output_file(sel.output_path);
      if (out == nullptr) {
        close_program_input(&in);
        return;
      }
      // Unbuffered, so that a write that fails fails where it is made, before the entry lines
      // claim the program, and not unseen when the file is closed.
      std::setvbuf(out, nullptr, _IONBF, 0);
      // From here on the writer holds the file, and finish_output closes it through the writer.
      start_writer(&writer, out, sel.output_path, out_format.kind, &s, files);
      output_open = true;
    }
    if (taken) {
      say("%s[ %s ] => %s[ %s ]", in_format.label, path.c_str(), out_format.label,
          sel.output_path.c_str());
      // Only these two outputs get an entry name. A P41 input passes on its own entry name, or its
      // file name when that is empty; a ZOR input keeps the name it was searched by.
      bool named_output = out_format.kind == FORMAT_ZOR || out_format.kind == FORMAT_P41;
      if (in_format.kind == FORMAT_P41 && named_output)
        name = program_name(in.entry_name.empty() ? nullptr : &in.entry_name, path);
      else if (in_format.kind != FORMAT_ZOR && named_output)
        name = program_name(given, path);
      pass_program(&in, &writer, name);
    }
    close_program_input(&in);
    // Reached with no output when the first input yielded no program: the run stops before the
    // user is asked about overwriting.
    if (!output_open) return;
  }
  finish_output(&writer);
}

// ---- Listing and header display ----------------------------------------------------------------

void run_listing(const RunSettings& s, const std::string& path_text, const std::string* filter,
                 int kind) {
  // The settings are copied because the path to list may come from the name argument instead of
  // the input path.
  RunSettings pattern = s;
  pattern.input_path = path_text;
  pattern.output_path.clear();
  InputSelection sel;
  const ProgramFormat& format = program_format(kind);
  if (!select_inputs(pattern, format.extension, 0, nullptr, false, &sel)) return;
  for (const std::string& path : sel.paths) {
    ProgramInput in;
    // A file that cannot be used is passed over, so the others found are still listed. With no
    // output path the same-file check is skipped.
    if (!open_input_checked(&in, path, format, nullptr)) continue;
    if (kind == FORMAT_ZOR)
      list_zor_directory(in.file, path, in.length, filter);
    else
      show_p41_header(in.file, path);
    close_program_input(&in);
  }
}

}  // namespace

bool select_inputs(const RunSettings& s, const char* default_extension, long max_files,
                   const char* output_extension, bool image_output, InputSelection* sel) {
  std::string full;
  if (!dos_full_path(s.input_path, &full)) {
    fail("Error: invalid input path: %s", s.input_path.c_str());
    return false;
  }
  // The tries run in order and stop at the first match: "games" is looked up as typed, then with
  // the default extension appended, then as a folder. The extension is added as it is, so it must
  // bring its dot.
  if (!find_files(full, sel) && !find_files(full + default_extension, sel) &&
      !find_files(full + "/*.*", sel)) {
    fail("Error: could not find input file: %s", s.input_path.c_str());
    return false;
  }
  // Only a limit of 1 is enforced here; for an image the caller cuts the count at
  // MAX_IMAGE_PROGRAMS itself.
  if (max_files == 1 && sel->found > 1) {
    fail("Error: invalid input path, found[ %ld ] files searching: %s", sel->found,
         sel->pattern.c_str());
    return false;
  }
  sel->output_path.clear();
  if (output_extension == nullptr) return true;
  if (!s.output_path.empty()) {
    if (!dos_full_path(s.output_path, &sel->output_path)) {
      fail("Error: invalid output path: %s", s.output_path.c_str());
      return false;
    }
  } else if (image_output && sel->found > 1) {
    fail("Error: output path not specified, found[ %ld ] files searching: %s", sel->found,
         sel->pattern.c_str());
    return false;
  } else {
    // The folder of the input is dropped on purpose: "/work/prog.raw" with ".ZOR" becomes
    // "prog.zor", which is then resolved against the current folder.
    std::string name =
        default_output_name(dos_path_file_name(sel->paths.front()), output_extension);
    if (!dos_full_path(name, &sel->output_path)) {
      fail("Error: invalid output path: %s", name.c_str());
      return false;
    }
  }
  return true;
}

// Only the extension changes case: "Prog.raw" with ".ZOR" gives "Prog.zor", "PROG.RAW" gives
// "PROG.ZOR". A name without letters, such as "123", counts as upper case.
std::string default_output_name(const std::string& found_name, const char* extension) {
  bool lower = false;
  for (char c : found_name) lower = lower || std::islower(static_cast<unsigned char>(c));
  std::string ext = extension;
  if (lower)
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return base_name(found_name) + ext;
}

std::FILE* open_output_file(const std::string& path) {
  DosFileState state = dos_file_state(path);
  // Tested before the question, so the user is not asked to confirm replacing a file that is
  // read-only.
  if (state.exists && state.read_only) {
    fail("No permission to write: %s.", path.c_str());
    return nullptr;
  }
  if (state.exists && !state.is_directory) {
    say_text("Overwrite " + path + " (Yes/No)?");
    // Other keys are ignored without an echo, and the loop waits for the next one.
    for (;;) {
      int key = console_read_key();
      if (key == 'y' || key == 'Y') {
        say_text(std::string(1, static_cast<char>(key)) + "\n");
        break;
      }
      // The end of input (and an interrupt) reads as Esc: that answers No, never waits forever.
      if (key == 'n' || key == 'N' || key == KEY_ESC) {
        say_text(key == KEY_ESC ? "\n" : std::string(1, static_cast<char>(key)) + "\n");
        fail("No output file written.");
        return nullptr;
      }
    }
  }
  // This mode empties an existing file at once, which is why the checks and the question come
  // first. It also lets the output be read back.
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  if (f == nullptr) fail("Error opening output file: %s", path.c_str());
  return f;
}

void delete_output(const std::string& path) {
  if (dos_file_state(path).is_regular) std::remove(path.c_str());
}

// A name of more than 10 characters is dropped silently, since length is tested before the
// characters; "MY-PROG" with input "test.raw" draws the warning and gives "TEST". An accepted name
// keeps the case it was typed in.
std::string program_name(const std::string* given, const std::string& input_path) {
  std::string fallback = upper_text(base_name(dos_path_file_name(input_path)));
  if (given == nullptr || given->empty()) return fallback;
  if (given->size() > 10) return fallback;
  if (!all_letters_and_digits(*given)) {
    say("Warning: specified name[ %s ] ignored, using[ %s ] instead", given->c_str(),
        fallback.c_str());
    return fallback;
  }
  return *given;
}

// Returns 0 after a run without failure, for help that was asked for and for an empty command
// line, and 1 otherwise.
int tarconv_main(const std::vector<std::string>& args) {
  // The failure flag outlives a call, so a failure left from an earlier one must be cleared before
  // this run is judged.
  reset_run_failed();
  RunSettings s;
  if (args.empty() || !parse_command_line(args, &s)) {
    show_help(0, s.barcode_kind);
    return args.empty() || s.help_asked ? 0 : 1;
  }
  bool name_given = s.has_name && !s.name.empty();
  if (!s.input_path.empty()) {
    const ActionRow* row = find_action(s.input_letter, s.output_letter);
    // A name given to an action that takes none is refused, not ignored: P41 to ZOR with a name
    // shows the P screen and returns 1.
    if (row == nullptr || (row->name == NAME_NONE && name_given)) {
      show_help(s.input_letter, s.barcode_kind);
      return 1;
    }
    if (row->action == ACTION_LIST)
      run_listing(s, s.input_path, name_given ? &s.name : nullptr, FORMAT_ZOR);
    else if (row->action == ACTION_HEADER)
      run_listing(s, s.input_path, nullptr, FORMAT_P41);
    else if (row->action == ACTION_BARCODE)
      run_barcode(s);
    else
      run_conversion(s, *row);
    return run_failed() ? 1 : 0;
  }
  // With no input path and no output letter, the name itself is taken as the file or pattern to
  // list, so there is no entry filter in this case.
  if (s.input_letter == 'L' && s.output_letter == 0 && name_given) {
    run_listing(s, s.name, nullptr, FORMAT_ZOR);
    return run_failed() ? 1 : 0;
  }
  if (s.input_letter == 'P' && s.output_letter == 0 && name_given) {
    run_listing(s, s.name, nullptr, FORMAT_P41);
    return run_failed() ? 1 : 0;
  }
  // A single letter asks for its help screen; two letters without an input path are a mistake.
  if (s.input_letter != 0 && s.output_letter != 0) fail("Error: missing input path specification.");
  // With neither letter set this passes 0, which selects the general screen.
  show_help(s.input_letter != 0 ? s.input_letter : s.output_letter, s.barcode_kind);
  return run_failed() ? 1 : 0;
}

}  // namespace tarconv
