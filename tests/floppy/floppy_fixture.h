// A drive A: holding a test image, a fresh drive record for it, and the trace at hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "floppy/floppy.h"
#include "platform/disk_hooks.h"
#include "support/disk_images.h"
#include "support/temp_dir.h"
#include "volume/volume_info.h"

namespace zor {

class FloppyTest : public ::testing::Test {
 protected:
  void TearDown() override {
    disk_service_shutdown();
    disk_fault_clear();
    disk_trace_stop();
  }

  // Puts `disk` in drive A: as an image of `type` ("imd", "flat"; nullptr: no disk).
  void insert(const TestDisk* disk, const char* type = "imd", int drive_class = 2) {
    DriveMap map;
    if (disk) {
      std::string path = dir.file(std::string("a.") + (std::string(type) == "flat" ? "img" : type));
      write_image(*disk, path, type);
      map.drive[0].path = path;
    }
    map.drive[0].drive_class = drive_class;
    std::string error;
    ASSERT_EQ(disk_service_start_with(map, &error), 0) << error;
    dpt_save();
    volume = VolumeInfo{};
    volume.bios_drive_type = static_cast<uint16_t>(drive_class);
  }

  // The calls since disk_trace_start, without the controller resets, a run of equal lines as
  // one line with " *N".
  static std::vector<std::string> calls() {
    std::vector<std::string> out;
    int repeat = 1;
    for (const std::string& line : disk_trace_lines()) {
      if (line.rfind("reset", 0) == 0) continue;
      if (!out.empty() && (out.back() == line || out.back().rfind(line + " *", 0) == 0)) {
        out.back() = line + " *" + std::to_string(++repeat);
        continue;
      }
      repeat = 1;
      out.push_back(line);
    }
    return out;
  }

  TempDir dir;
  VolumeInfo volume;  // the drive record that identification and the transfers use
};

}  // namespace zor
