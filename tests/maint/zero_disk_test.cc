// Zeroing a directory as the menu calls it: the label block and directory block 0 afterwards, and
// the order of the two writes.
#include "maint/zero_disk.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "support/scripted_ui.h"
#include "volume/block_device.h"
#include "volume/fake_drive.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

constexpr uint32_t kTotal = 2464;

struct ZeroCase {
  const char* what;
  const char* label_option;  // g_run.new_label
  int dir_option;            // g_run.new_dir_blocks
  const char* label;         // bytes 2-7 afterwards
  uint32_t dir_blocks;       // bytes 16-19 afterwards
};

TEST(ZeroDisk, LabelLengthAndFirstEntry) {
  const ZeroCase cases[] = {
      {"nothing else asked", "", 0, "WORK01", 14},
      {"new label and length", "new.lb", 20, "newlb ", 20},
      {"label cut at a blank, odd characters made _", "a-b c", 0, "a_b   ", 14},
      {"long label cut to six", "ABCDEFGH", 0, "ABCDEF", 14},
      {"length only", "", 256, "WORK01", 256},
  };
  // 512-byte sectors: directory block 0 shares its four-block group with the label block, so the
  // directory write must not put back the label it read before.
  for (uint16_t sector : {uint16_t{256}, uint16_t{512}}) {
    for (const auto& c : cases) {
      reset_run_options();
      g_run.command = CMD_ZERODISK;
      g_run.drive_text = "A:";
      g_run.new_label = c.label_option;
      g_run.new_dir_blocks = c.dir_option;
      VolumeBuilder v(kTotal, 14, "WORK01");
      v.append("A", 3).append("B", 2);
      FakeDrive d(kTotal, sector);
      d.image = v.bytes;
      ScriptedUi menu({ANSWER_YES});
      EXPECT_EQ(zero_disk_command(), 0) << c.what;
      EXPECT_EQ(menu.questions, std::vector<std::string>{"Do you want to proceed? YES/NO"});
      EXPECT_EQ(menu.messages, "Warning: you will lose all data on the ZOR disk in drive A:!\n");
      LabelBlock label;
      decode_label_block(d.block(0), &label);
      EXPECT_EQ(std::string(label.label, 6), c.label) << c.what << " " << sector;
      EXPECT_EQ(label.dir_blocks, c.dir_blocks) << c.what << " " << sector;
      EXPECT_EQ(get_be16(d.block(2), 10), TYPE_END) << c.what;
      // Only the type of the first entry changes; the name and the second entry stay.
      EXPECT_EQ(d.block(2)[0], 'A');
      EXPECT_EQ(get_be16(d.block(2), 32 + 10), TYPE_NORIX);
      // The label block is written only when something in it changes.
      bool label_written = *c.label_option || c.dir_option;
      if (sector == 256) {
        EXPECT_EQ(d.transfers('w').size(), label_written ? 2u : 1u) << c.what;
      }
    }
  }
}

TEST(ZeroDisk, NothingWrittenWithoutYesOrAfterAFailedLabelWrite) {
  for (bool answer_yes : {false, true}) {
    reset_run_options();
    g_run.command = CMD_ZERODISK;
    g_run.new_label = "NEW";
    VolumeBuilder v(kTotal, 14);
    v.append("A", 3);
    FakeDrive d(kTotal, 256);
    d.image = v.bytes;
    d.fail_at = 2;  // the first transfer after the mount: the label write
    d.fail_code = ERR_WRITE_PROTECTED;
    ScriptedUi menu({answer_yes ? ANSWER_YES : ANSWER_NO});
    EXPECT_EQ(zero_disk_command(), answer_yes ? ERR_WRITE_PROTECTED : 0);
    EXPECT_EQ(d.image, v.bytes);
    EXPECT_EQ(d.transfers('w').size(), answer_yes ? 1u : 0u);
  }
}

}  // namespace

}  // namespace zor
