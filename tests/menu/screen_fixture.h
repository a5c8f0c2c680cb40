// In-process menu screens: video memory as rows of text and attributes, and scripted input
// written as the bytes a terminal sends.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/messages.h"
#include "core/run_options.h"
#include "menu/screen.h"

namespace zor {

// The text of row r (80 characters).
inline std::string row_text(int r) {
  std::string s;
  for (const VideoCell& c : g_video[r]) s.push_back(static_cast<char>(c.ch));
  return s;
}
// The attributes of columns [from, to] of row r, when they are all `attr`.
inline bool row_attrs_are(int r, int from, int to, uint8_t attr) {
  for (int c = from; c <= to; ++c)
    if (g_video[r][c].attr != attr) return false;
  return true;
}
// A terminal's SGR report of a press at cell (col, row): button 0 left, 2 right.
inline std::string click(int col, int row, int button = 0) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col + 1) + ";" +
         std::to_string(row + 1) + "M" + "\x1b[<" + std::to_string(button) + ";" +
         std::to_string(col + 1) + ";" + std::to_string(row + 1) + "m";
}

inline constexpr const char* kF1 = "\x1bOP";
inline constexpr const char* kF3 = "\x1bOR";
inline constexpr const char* kF4 = "\x1bOS";
inline constexpr const char* kF5 = "\x1b[15~";
inline constexpr const char* kF6 = "\x1b[17~";
inline constexpr const char* kF8 = "\x1b[19~";
inline constexpr const char* kUp = "\x1b[A";
inline constexpr const char* kDown = "\x1b[B";
inline constexpr const char* kRight = "\x1b[C";
inline constexpr const char* kLeft = "\x1b[D";
inline constexpr const char* kEnd = "\x1b[F";
inline constexpr const char* kInsert = "\x1b[2~";
inline constexpr const char* kDelete = "\x1b[3~";
inline constexpr const char* kEsc = "\x1b";

// The menu screen started on a colour (or monochrome) screen with a mouse, in menu mode.
class MenuScreen : public ::testing::Test {
 protected:
  void start(bool mono, bool mouse = true) {
    reset_run_options();
    g_run.command_line = 0;
    g_abort = ABORT_NONE;
    g_beeps = 0;
    g_mouse_screen = MouseScreen{};
    g_soft_key_state = SoftKeyState{};
    g_menu_command_running = false;
    g_dos_prompt = nullptr;
    g_dos_commands_allowed = true;
    g_dos_prompt_open = false;
    console_script_input("");
    mouse_attach_for_tests(mouse);
    bios_set_mode(mono ? kModeMono : kModeColour);
    screen_start();
  }
  void SetUp() override { start(false); }
  void TearDown() override { mouse_attach_for_tests(false); }
};

}  // namespace zor
