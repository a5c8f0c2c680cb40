// A small full-screen program over the video layer, for the terminal tests: it paints a few
// cells, shows each key code and mouse press it receives, and ends on "q".
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/video.h"
#include "support/terminal_probe.h"

namespace zor {

namespace {

// Text that runs past kVideoCols is cut off, not wrapped to the next row. The row is not checked,
// so callers must pass one that exists.
void put(int row, int col, uint8_t attr, const std::string& text) {
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < kVideoCols; ++i)
    g_video[row][col + static_cast<int>(i)] = VideoCell{static_cast<uint8_t>(text[i]), attr};
}

std::string hex4(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

}  // namespace

}  // namespace zor

int main() {
  using namespace zor;
  // A refusal ends the program before the video layer is opened; 255 and 254 let a test tell the
  // two early exits apart.
  if (!probe_terminal_accepted()) return 255;
  console_init();
  if (video_open() != 0) return 254;
  video_set_mode(video_get_mode());
  put(0, 0, 0x1F,
      "probe pid " + std::to_string(getpid()) + " mode " + std::to_string(video_get_mode()));
  put(1, 0, 0x07, "\xC9\xCD\xBB\xBA\x18\x19\x1A\x1B\xB0\xDB end");
  put(2, 0, 0x70, "highlight");
  put(2, 10, 0xF0, "blink");
  // The 79 blanks put the Z in column 79 of row 24, the bottom right cell, where plain terminal
  // output could scroll the screen.
  put(24, 0, 0x1F, std::string(79, ' ') + "Z");
  MouseReset mouse = mouse_reset();
  put(3, 0, 0x07, mouse.present ? "mouse 2" : "no mouse");
  int presses = 0;
  for (;;) {
    input_wait(-1);
    for (int b = 0; b < 2; ++b) {
      int x = 0;
      int y = 0;
      if (mouse_presses(b, &x, &y) > 0)
        put(5, 0, 0x07,
            "press " + std::to_string(++presses) + " button " + std::to_string(b) + " at " +
                std::to_string(x) + "," + std::to_string(y) + "   ");
    }
    // A wake-up for a mouse press may bring no key, so the loop goes back to waiting.
    if (!keyboard_waiting()) continue;
    int key = keyboard_read();
    put(4, 0, 0x07, "key " + hex4(key));
    if (key == 'c') video_set_cursor(10, 5);
    if (key == 'q') break;
  }
  // Closing comes first so that the last line is printed after the video layer has let go of the
  // terminal.
  video_close();
  std::printf("probe ended\n");
  return 0;
}
