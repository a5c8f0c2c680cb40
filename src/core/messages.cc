// The message table, the output channels, the abort state and the keyboard prompts.
//
// Texts are the system's own and stay exactly as they are. A text from outside (a path, a drive
// name) only ever replaces a "%s"; it is never read as a format.
#include "core/messages.h"

#include <array>
#include <span>

#include "core/error_codes.h"
#include "core/program_profile.h"
#include "core/run_options.h"
#include "core/ui.h"
#include "platform/console.h"
#include "platform/dos_files.h"

namespace zor {

// Replaces the "%s" of ERR_DOS_FILE_MISSING and ERR_DOS_PATH_MISSING, so it has to be set before
// either code is shown.
std::string g_message_path;
// Once this is not ABORT_NONE, the prompts below return without asking.
int g_abort = ABORT_NONE;

namespace {

constexpr const char* kGenericMessage = "There was an error in executing this function.";

// Entry -c holds the message of code c; nullptr entries show kGenericMessage.
constexpr std::array<const char*, kMessageCount> kMessages{
    "Utility completed successfully.",
    "Disk not present in drive %s or can't read the disk.",
    "Disk in drive %s not ZOR-formatted.",
    "Bad volume label on ZOR disk in drive %s.",
    "Read error on ZOR disk in drive %s.",
    "Write error on ZOR disk in drive %s.",
    "ZOR file not found.",
    "ZOR directory full.",
    "ZOR disk full.",
    "Missing or invalid parameter.",
    "There is no disk in drive %s.",  // -10
    "ZOR sector address out of range.",
    "Source ZOR file is empty.",
    "Destination ZOR disk is write-protected.",
    "Device timed out.",
    "Unknown or unexpected error.",
    "Invalid parameter.",
    "Unformatted disk.",
    "Disk changed or drive power cycled during operation.",
    "This utility can't run on HFS-formatted disk.",
    "Source and destination drives must be different.",  // -20
    nullptr,  // -21: the command has shown its own message
    "Dump start address too large for this file.",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "DOS file creation failed.",  // -33
    "Write error on DOS file.",
    "Read error on DOS file.",
    "DOS disk full.",
    "Conflicting options.",
    "Invalid parameter or unknown option(s).",
    "DOS file open failed.",
    "The disk in drive %s is DOS-formatted.",  // -40
    "Utility terminated by user.",
    "DOS directory creation failed.",
    "DOS file %s does not exist.",
    "DOS directory or file %s does not exist.",
    "Invalid file type.",
    "DOS disk/dir/file access error.",
    "Output device not responding or can't access output file.",
    "Output device or file can't be accessed.",
    "Destination DOS disk is write-protected.",
};

// Indexed directly by the usage number, so the order of the texts must follow the numbering.
constexpr std::array<const char*, kUsageCount> kUsages{
    "Invalid parameter or option value(s).",
    "Missing parameter(s).",
    "Incomplete command line.\n",
    "Non-existent drive address or drive not powered-on.",
    "Invalid ZOR drive or file name specifier.",
    "Invalid DOS directory/file specifier.",
    "Drive_name:ZOR_file_name required.",
    "Unrecognized command.",
};

constexpr const char* kPressAnyKey = "\nPress any key to continue. Press Esc to exit.";
// Goes back to the line start, overwrites the prompt with blanks and returns again. The blanks
// must cover the whole prompt, so a longer kPressAnyKey needs more of them.
constexpr const char* kClearPressAnyKey = "\r                                              \r";
constexpr const char* kInsertDisk =
    "Please insert a ZOR disk in drive %s and press any key to continue.";
constexpr const char* kCheckDisks =
    "Please make sure source and destination disks are in drives.\nPress any key to continue.";

// A prompt's text as it stands, a key, then what a terminal needs after it (line feeds,
// clearing the line; the menu redraws). Esc sets the abort state.
void prompt(std::string_view text, std::string_view after) {
  // The active Ui does the showing and the key reading, which lets the same prompt work on a
  // terminal and in the menu.
  const Ui& u = ui();
  if (u.prompt(u.self, text, after) == KEY_ESC) set_abort_by_user();
}

}  // namespace

void set_abort_by_user() {
  // The first reason wins: an Esc or interrupt that comes after ABORT_QUIET doesn't replace it.
  if (g_abort == ABORT_NONE) g_abort = ABORT_USER;
}

// Placeholders are filled from left to right, whichever of the three kinds they are. Inserted text
// is not scanned again, so an argument "%s" put into "drive %s." gives "drive %s." and uses up no
// further argument. Placeholders left over when the arguments run out stay as written, and surplus
// arguments are ignored.
std::string fill_text(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view rest = text.substr(i);
    std::size_t width = rest.starts_with("%s") || rest.starts_with("%d") ? 2
                        : rest.starts_with("%ld")                        ? 3
                                                                         : 0;
    if (width == 0 || arg == args.end()) {
      out.push_back(text[i]);
      continue;
    }
    out.append(*arg++);
    // The loop's own ++i steps over the last character: for "%ld" this adds 2 and the loop adds 1.
    i += width - 1;
  }
  return out;
}

bool show_line(std::string_view text, int kind) {
  const Ui& u = ui();
  return u.show_line(u.self, text, kind);
}

// The program's own texts are searched first and so override the table. Code 0 gives the success
// text, positive codes give an empty string, and codes without an entry, such as -23 or -50, give
// the generic message.
std::string format_message(int code, std::string_view arg) {
  if (code > 0) return std::string();
  for (const MessageText& own : program_profile().own_texts)
    if (own.code == code) return fill_text(own.text, {arg});
  // This test keeps the index below in range: -49 is the last code with an entry, and -50 already
  // stops here.
  if (-code >= kMessageCount) return kGenericMessage;
  const char* text = kMessages[static_cast<std::size_t>(-code)];
  return fill_text(text ? text : kGenericMessage, {arg});
}

// Unlike format_message, this gives nothing for code 0, so success stays silent. ERR_SHOWN is also
// empty, because the command has already put up its own message.
std::string message_text(int code) {
  if (code >= 0 || code == ERR_SHOWN) return std::string();
  bool names_path = code == ERR_DOS_FILE_MISSING || code == ERR_DOS_PATH_MISSING;
  // The two missing-path messages name a DOS path; the other texts with a "%s" name the drive.
  return format_message(code, names_path ? g_message_path : g_run.drive_text);
}

void show_message(int code) {
  // Outside a command-line run nothing is shown here; message_text still returns the text to a
  // caller that wants it.
  if (code >= 0 || code == ERR_SHOWN || !g_run.command_line) return;
  show_line(message_text(code), LINE_MESSAGE);
}

void show_usage(int n) {
  if (n < 0 || n >= kUsageCount) return;
  show_line(kUsages[static_cast<std::size_t>(n)], LINE_MESSAGE);
}

// The state is read last, so an interrupt or a key noticed during this very call is already in the
// result. A long operation can call this repeatedly and stop on a nonzero return.
int poll_abort() {
  if (console_take_interrupt()) set_abort_by_user();
  const Ui& u = ui();
  u.poll_keys(u.self);
  return g_abort;
}

// Esc is still returned after it sets the abort state, so a caller can test either one.
int wait_key() {
  const Ui& u = ui();
  int key = u.wait_key(u.self);
  if (key == KEY_ESC) set_abort_by_user();
  return key;
}

void prompt_press_any_key() {
  // No pause is made when the report goes to a device, even if the option asks for one.
  if (!g_run.pause || g_run.report_to_device || g_abort) return;
  prompt(kPressAnyKey, kClearPressAnyKey);
}

void sound_bell() {
  const Ui& u = ui();
  // The bell is optional in a Ui and may be null; the other callbacks here are called without a
  // test, so a Ui must supply them.
  if (u.bell) u.bell(u.self);
}

void prompt_insert_disk(int force) {
  // `force` overrides a missing pause option but not an abort that is already set.
  if ((!g_run.pause && !force) || g_abort) return;
  prompt(fill_text(kInsertDisk, {g_run.drive_text}), "\n");
}

void prompt_check_disks() {
  if (!g_run.pause || g_abort) return;
  prompt(kCheckDisks, "\n");
}

int prompt_create_directory(const std::string& path) {
  if (g_abort) return ERR_ABORTED;
  // Only the answer 1 creates the directory; any other result counts as a refusal.
  if (ask_question(QUESTION_CREATE_DIRECTORY, path) != 1) {
    // The menu leaves the command at once when the user says no.
    if (menu_ui_active()) g_abort = ABORT_QUIET;
    // On the command line g_abort is left alone here, so the caller has to act on the returned
    // code.
    return ERR_ABORTED;
  }
  return dos_make_directory(path) == 0 ? 0 : ERR_DOS_MKDIR;
}

}  // namespace zor
