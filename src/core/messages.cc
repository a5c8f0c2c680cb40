// The message table, the output channels, the abort state and the keyboard prompts.
//
// Texts are the system's own and stay exactly as they are. A text from outside (a path, a drive
// name) only ever replaces a "%s"; it is never read as a format.
#include "core/messages.h"

#include <array>
#include <span>

#include "core/error_codes.h"
#include "core/run_options.h"
#include "platform/console.h"
#include "platform/dos_files.h"

std::string g_message_path;
std::string g_menu_message;
int g_abort = ABORT_NONE;
int g_report_to_device = 0;

namespace {

const MenuConsole* g_menu_console = nullptr;

// Where messages, usage texts, help and prompts go on the command line: standard error, or
// standard output in a program that writes everything there.
int g_message_fd = 2;

// A program's own texts for some codes, looked up before the table.
std::span<const MessageText> g_own_texts;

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
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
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
constexpr const char* kClearPressAnyKey = "\r                                              \r";
constexpr const char* kInsertDisk =
    "Please insert a ZOR disk in drive %s and press any key to continue.";
constexpr const char* kCheckDisks =
    "Please make sure source and destination disks are in drives.\nPress any key to continue.";
constexpr const char* kCreateDirectory = "Create directory %s, Y/N? Y\b";
constexpr const char* kCreateDirectoryMenu = "Create directory %s? YES/NO";

// The text with `arg` in place of its first "%s".
std::string substitute(std::string_view text, std::string_view arg) {
  std::string out(text);
  std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, arg);
  return out;
}

bool in_menu() { return g_run.command_line == 0 && g_menu_console != nullptr; }

// A prompt's text as it stands: no line feed of its own on the command line.
void write_prompt(std::string_view text) {
  if (in_menu()) {
    g_menu_console->show_line(text, LINE_PROMPT);
    return;
  }
  console_write(g_message_fd, text);
}

// What only a terminal needs after a prompt (line feeds, clearing the line); the menu redraws.
void finish_prompt(std::string_view text) {
  if (!in_menu()) console_write(g_message_fd, text);
}

void set_user_abort() {
  if (g_abort == ABORT_NONE) g_abort = ABORT_USER;
}

}  // namespace

std::string fill_text(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view rest = text.substr(i);
    std::size_t width = rest.starts_with("%s") || rest.starts_with("%d") ? 2
                        : rest.starts_with("%ld")                         ? 3
                                                                          : 0;
    if (width == 0 || arg == args.end()) {
      out.push_back(text[i]);
      continue;
    }
    out.append(*arg++);
    i += width - 1;
  }
  return out;
}

void set_menu_console(const MenuConsole* console) { g_menu_console = console; }

bool menu_console_active() { return in_menu(); }

int ask_menu_yes_no(std::string_view question) {
  int yes = g_menu_console->ask_yes_no(question);
  if (g_abort) return ERR_ABORTED;
  return yes ? 1 : 0;
}

bool show_line(std::string_view text, int kind) {
  if (in_menu()) return g_menu_console->show_line(text, kind);
  std::string line(text);
  line.push_back('\n');
  return console_write(kind == LINE_RESULT ? 1 : g_message_fd, line);
}

void set_messages_on_standard_output(bool on) { g_message_fd = on ? 1 : 2; }

void set_own_message_texts(std::span<const MessageText> texts) { g_own_texts = texts; }

std::string format_message(int code, std::string_view arg) {
  if (code > 0) return std::string();
  for (const MessageText& own : g_own_texts)
    if (own.code == code) return substitute(own.text, arg);
  if (-code >= kMessageCount) return kGenericMessage;
  const char* text = kMessages[static_cast<std::size_t>(-code)];
  return substitute(text ? text : kGenericMessage, arg);
}

void show_message(int code) {
  if (code >= 0 || code == ERR_SHOWN) return;  // ERR_SHOWN: the command said it itself
  bool names_path = code == ERR_DOS_FILE_MISSING || code == ERR_DOS_PATH_MISSING;
  std::string text = format_message(code, names_path ? g_message_path : g_run.drive_text);
  if (g_run.command_line) {
    show_line(text, LINE_MESSAGE);
  } else {
    g_menu_message = text;
  }
}

void show_usage(int n) {
  if (n < 0 || n >= kUsageCount) return;
  show_line(kUsages[static_cast<std::size_t>(n)], LINE_MESSAGE);
}

int poll_abort() {
  if (console_take_interrupt()) set_user_abort();
  if (in_menu()) {
    g_menu_console->poll_keys();
    return g_abort;
  }
  while (console_key_waiting())
    if (console_read_key() == KEY_ESC) set_user_abort();
  return g_abort;
}

int wait_key() {
  int key = in_menu() ? g_menu_console->wait_key() : console_read_key();
  if (key == KEY_ESC) set_user_abort();
  return key;
}

void prompt_press_any_key() {
  if (!g_run.pause || g_report_to_device || g_abort) return;
  write_prompt(kPressAnyKey);
  wait_key();
  finish_prompt(kClearPressAnyKey);
}

void sound_bell() {
  if (!in_menu()) console_write(g_message_fd, "\a");
}

void prompt_insert_disk(int force) {
  if ((!g_run.pause && !force) || g_abort) return;
  write_prompt(substitute(kInsertDisk, g_run.drive_text));
  wait_key();
  finish_prompt("\n");
}

void prompt_check_disks() {
  if (!g_run.pause || g_abort) return;
  write_prompt(kCheckDisks);
  wait_key();
  finish_prompt("\n");
}

namespace {

// The command-line question: 1 accepted, 0 refused (N or Esc).
int ask_create_directory(const std::string& path) {
  console_write(g_message_fd, substitute(kCreateDirectory, path));
  for (;;) {
    int key = wait_key();
    switch (key) {
      case KEY_ENTER:
        console_write(g_message_fd, "\n");
        return 1;
      case 'Y':
      case 'y':
      case 'N':
      case 'n':
        console_write(g_message_fd, std::string(1, static_cast<char>(key)) + "   \n");
        return key == 'Y' || key == 'y';
      case KEY_ESC:
        console_write(g_message_fd, "\n");  // the message that follows starts on a line of its own
        return 0;
      default:
        break;  // extended keys and every other key are ignored
    }
  }
}

}  // namespace

int prompt_create_directory(const std::string& path) {
  if (g_abort) return ERR_ABORTED;
  if (in_menu()) {
    if (!g_menu_console->ask_yes_no(substitute(kCreateDirectoryMenu, path))) {
      g_abort = ABORT_QUIET;
      return ERR_ABORTED;
    }
  } else if (g_run.pause && !ask_create_directory(path)) {
    return ERR_ABORTED;
  }
  return dos_make_directory(path) == 0 ? 0 : ERR_DOS_MKDIR;
}
