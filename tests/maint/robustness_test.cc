// Damaged volumes: every byte of the label block and of the directory varied, the catalog and
// status commands run on each. Nothing may crash (the sanitizer build watches the memory), and
// every result must be one the commands can give.
#include <gtest/gtest.h>

#include <set>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "maint/catalog.h"
#include "maint/status.h"
#include "volume/block_device.h"
#include "volume/fake_drive.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

VolumeBuilder sample_volume() {
  VolumeBuilder v(1056, 2, "SAMPLE");
  v.append("DATA1", 3).append("OLD", 2, TYPE_NULL).append("REC", 3, TYPE_BDAT);
  v.append("PROG", 4, TYPE_PROG).append("TEXTT_____", 1, TYPE_TEXT).append("T9", 2, TYPE_T90_DATA);
  v.append("LAST", 2, TYPE_CODE).append("NEXT", 5, TYPE_ASCII).append("MORE", 1);
  return v;
}

TEST(DamagedVolumes, EveryByteOfLabelAndDirectoryVaried) {
  const VolumeBuilder base = sample_volume();
  const std::set<int> mount_results{1, ERR_NOT_ZOR, ERR_BAD_LABEL};
  const uint8_t values[] = {0x00, 0x01, 0x20, 0x7F, 0x80, 0xFE, 0xFF};
  int mounted = 0;
  testing::internal::CaptureStdout();
  for (uint16_t sector : {uint16_t{256}, uint16_t{1024}}) {
    for (uint32_t pos = 0; pos < 3 * 256; ++pos) {
      const uint32_t offset = pos < 256 ? pos : 2 * 256 + (pos - 256);  // label, then directory
      for (uint8_t value : values) {
        FakeDrive d(1056, sector, 1);
        d.image = base.bytes;
        d.image[offset] = value;
        for (int options = 0; options < 2; ++options) {
          reset_run_options();
          g_run.drive_text = "A:";
          g_run.wstn = g_run.t90 = g_run.show_deleted = options;
          g_abort = ABORT_NONE;
          int m = mount_volume(0, HFS_ACCEPTED);
          ASSERT_TRUE(mount_results.count(m)) << offset << "=" << int{value} << ": " << m;
          if (m < 0) continue;  // a failed mount would ask for another disk
          ++mounted;
          int c = catalog_command();
          ASSERT_TRUE(c == 0 || c == ERR_OUT_OF_RANGE) << offset << "=" << int{value} << ": " << c;
          ASSERT_EQ(status_command(), 0) << offset << "=" << int{value};
          MediaStatistics s;
          if (compute_statistics(&s) == 0) {
            ASSERT_LE(uint64_t{s.null_blocks} + s.trailing_free, 1056u) << offset;
          }
        }
      }
    }
  }
  testing::internal::GetCapturedStdout();
  EXPECT_GT(mounted, 0);
}

}  // namespace

}  // namespace zor
