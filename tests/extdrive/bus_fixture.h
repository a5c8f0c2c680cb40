// Emulated drives for the KORBUS library and driver tests: images in a temporary folder and
// the mapping lines that put them on the bus.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drive_mapping.h"
#include "platform/korbus_emulation.h"
#include "support/temp_dir.h"

namespace zor {

class BusFixture : public ::testing::Test {
 protected:
  void TearDown() override { korbus_emulation_stop(); }

  // An image of `bytes` zero bytes named `name`; returns its path.
  std::string image(const std::string& name, std::size_t bytes) {
    std::string path = dir_.file(name);
    write_file(path, std::string(bytes, '\0'));
    return path;
  }

  // Starts the emulation from configuration lines (file= paths relative to the folder).
  void start(const std::string& lines) {
    DriveMap map;
    std::string error;
    ASSERT_TRUE(parse_drive_config(lines, dir_.file("zortoolrc"), &map, &error)) << error;
    ASSERT_TRUE(check_external_mappings(map.external, &error)) << error;
    ASSERT_TRUE(korbus_emulation_start(map.external, &error)) << error;
  }

  TempDir dir_;
};

}  // namespace zor
