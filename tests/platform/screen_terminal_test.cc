// The video layer on a real terminal (tmux): characters, attributes, keys, mouse reports, the
// size refusal, and the terminal put back at the end.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/tmux_session.h"

namespace zor {

namespace {

const std::string kProbe = ZOR_SCREEN_PROBE;

std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST(ScreenTerminal, PaintsKeysClicksAndRestores) {
  TmuxSession t(quoted(kProbe) + "; echo status=$?; sleep 60");
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("mouse 2")) << t.screen();
  std::string screen = t.screen();
  EXPECT_NE(screen.find("probe pid"), std::string::npos);
  EXPECT_NE(screen.find("mode 3"), std::string::npos);
  EXPECT_NE(screen.find("\u2554\u2550\u2557\u2551\u2191\u2193\u2192\u2190\u2591\u2588 end"),
            std::string::npos)
      << screen;
  EXPECT_EQ(t.pane_value("#{alternate_on}"), "1");
  // The last cell of the screen is written without scrolling it.
  EXPECT_NE(screen.find(std::string(79, ' ') + "Z"), std::string::npos);
  // Bright white on blue, black on grey, and blinking.
  std::string attrs = t.screen(true);
  EXPECT_NE(attrs.find("\x1b[97m\x1b[44mprobe"), std::string::npos) << attrs;
  EXPECT_NE(attrs.find("\x1b[5m\x1b[30m\x1b[47mblink"), std::string::npos) << attrs;

  struct KeyCase {
    std::vector<std::string> keys;
    const char* shown;
  };
  for (const KeyCase& k :
       {KeyCase{{"F5"}, "key 3F00"}, KeyCase{{"F1"}, "key 3B00"}, KeyCase{{"Up"}, "key 4800"},
        KeyCase{{"PageDown"}, "key 5100"}, KeyCase{{"M-d"}, "key 2000"},
        KeyCase{{"Escape"}, "key 001B"}, KeyCase{{"Enter"}, "key 000D"},
        KeyCase{{"BSpace"}, "key 0008"}, KeyCase{{"a"}, "key 0061"}}) {
    t.keys(k.keys);
    EXPECT_TRUE(t.wait_for(k.shown)) << k.shown << "\n" << t.screen();
  }
  // Mouse reports: left at column 12, row 6 (from 1); right at the bottom right corner.
  t.bytes("\x1b[<0;12;6M\x1b[<0;12;6m");
  EXPECT_TRUE(t.wait_for("press 1 button 0 at 88,40")) << t.screen();
  t.bytes("\x1b[<2;80;25M");
  EXPECT_TRUE(t.wait_for("press 2 button 1 at 632,192")) << t.screen();
  // A report cut short is dropped; the next key still arrives.
  t.bytes("\x1b[<0;12");
  t.keys({"F8"});
  EXPECT_TRUE(t.wait_for("key 4200")) << t.screen();
  EXPECT_EQ(t.screen().find("press 3"), std::string::npos);
  // Ctrl-C reads as Esc.
  t.keys({"a"});
  ASSERT_TRUE(t.wait_for("key 0061"));
  t.keys({"C-c"});
  EXPECT_TRUE(t.wait_for("key 001B")) << t.screen();

  t.keys({"q"});
  ASSERT_TRUE(t.wait_for("status=0")) << t.screen();
  EXPECT_NE(t.screen().find("probe ended"), std::string::npos);
  EXPECT_EQ(t.pane_value("#{alternate_on}"), "0");
  EXPECT_EQ(t.pane_value("#{mouse_any_flag}#{mouse_sgr_flag}"), "00");
}

TEST(ScreenTerminal, NoColourIsMonochromeAndNoMouseOnRequest) {
  TmuxSession t(quoted(kProbe) + "; echo status=$?; sleep 60",
                {{"NO_COLOR", "1"}, {"ZOR_NOMOUSE", "1"}});
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("no mouse")) << t.screen();
  EXPECT_NE(t.screen().find("mode 7"), std::string::npos);
  std::string attrs = t.screen(true);
  EXPECT_EQ(attrs.find("44m"), std::string::npos) << "no colour: " << attrs;
  EXPECT_NE(attrs.find("\x1b[7mhighlight"), std::string::npos) << attrs;
  EXPECT_EQ(t.pane_value("#{mouse_any_flag}"), "0");
  t.bytes("\x1b[<0;12;6M");
  t.keys({"q"});
  ASSERT_TRUE(t.wait_for("status=0")) << t.screen();
}

TEST(ScreenTerminal, ASmallTerminalIsRefusedWithItsSize) {
  TmuxSession t(quoted(kProbe) + "; echo status=$?; sleep 60", {}, 70, 20);
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("status=255")) << t.screen();
  EXPECT_NE(t.screen().find("The menu needs a terminal of at least 80 x 25; this one is 70 x 20."),
            std::string::npos)
      << t.screen();
}

TEST(ScreenTerminal, ATerminationSignalReadsAsEscAndAResizeRepaints) {
  TmuxSession t(quoted(kProbe) + "; echo status=$?; sleep 60");
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("mouse 2")) << t.screen();
  std::string screen = t.screen();
  int pid = std::atoi(screen.substr(screen.find("probe pid ") + 10).c_str());
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  EXPECT_TRUE(t.wait_for("key 001B")) << t.screen();
  // Shrinking the window loses the right and bottom of the screen; growing it back, only the
  // program's repaint of every cell brings them back.
  t.resize(60, 20);
  ASSERT_TRUE(t.wait_gone("Z"));
  t.resize(80, 25);
  EXPECT_TRUE(t.wait_for(std::string(79, ' ') + "Z")) << t.screen();
  t.keys({"c"});
  ASSERT_TRUE(t.wait_for("key 0063"));
  EXPECT_EQ(t.pane_value("#{cursor_x},#{cursor_y}"), "5,10");
  t.keys({"q"});
  ASSERT_TRUE(t.wait_for("status=0")) << t.screen();
}

}  // namespace

}  // namespace zor
