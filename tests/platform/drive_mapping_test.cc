// The drive mapping: configuration lines, the file's search order, the environment, fault rules.
#include "platform/drive_mapping.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk_hooks.h"
#include "support/temp_dir.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class Environment {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DriveConfig, ReadsDriveLines) {
  DriveMap map;
  std::string error;
  ASSERT_TRUE(parse_drive_config("# drives of the lab\n"
                                 "drive A: file=disks/a.imd   # relative to this file\n"
                                 "\n"
                                 "  drive b: file=\"/my disks/b.img\" readonly class=1 heads=1\n"
                                 "drive EXP2 file=~/e.imd\n"
                                 "device COM1: file=/dev/ttyUSB0\n"
                                 "device lpt2 file=report.txt\n",
                                 "/etc/zortoolrc", &map, &error))
      << error;
  EXPECT_EQ(map.drive[0].path, "/etc/disks/a.imd");
  EXPECT_FALSE(map.drive[0].readonly);
  EXPECT_EQ(map.drive[0].drive_class, 2);
  EXPECT_EQ(map.drive[1].path, "/my disks/b.img");
  EXPECT_TRUE(map.drive[1].readonly);
  EXPECT_EQ(map.drive[1].drive_class, 1);
  EXPECT_EQ(map.drive[1].heads, 1);
  EXPECT_EQ(map.drive[1].origin, "/etc/zortoolrc:4");
  EXPECT_TRUE(map.drive[2].path.empty());
  EXPECT_EQ(map.drive[3].path, std::string(std::getenv("HOME")) + "/e.imd");
  EXPECT_EQ(map.device[3], "/dev/ttyUSB0");
  EXPECT_EQ(map.device[2], "/etc/report.txt");
  EXPECT_TRUE(map.device[0].empty());
}

TEST(DriveConfig, MalformedLinesNameFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"disk A: file=x", "rc:1: expected \"drive\" or \"device\", found \"disk\""},
      {"device LPT3: file=x", "rc:1: a device name (PRN:, LPT1:, LPT2:, COM1: or COM2:) must"},
      {"device COM1: file=x readonly", "rc:1: device COM1: needs file=PATH and nothing else"},
      {"device COM1:", "rc:1: device COM1: needs file=PATH"},
      {"device prn file=a\ndevice PRN: file=b", "rc:2: device PRN: is mapped twice"},
      {"\ndrive", "rc:2: a drive name (A:, B:, EXP1: or EXP2:) must follow \"drive\""},
      {"drive C: file=x", "rc:1: \"C:\" is not a drive (A:, B:, EXP1: or EXP2:)"},
      {"drive A: readonly", "rc:1: drive A: needs file=PATH"},
      {"drive A: file=x class=3", "rc:1: \"class=3\" is not understood"},
      {"drive A: file=\"x", "rc:1: a quote is not closed"},
      {"drive A: file=x\n# fine\ndrive a: file=y", "rc:3: drive A: is mapped twice (first at rc:1)"},
  };
  for (const Case& c : cases) {
    DriveMap map;
    std::string error;
    EXPECT_FALSE(parse_drive_config(c.text, "rc", &map, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
  }
}

TEST(DriveConfig, SearchOrderAndEnvironment) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("xdg/zortool"));
  std::filesystem::create_directories(dir.file("home/.config/zortool"));
  write_file(dir.file("explicit"), "drive A: file=explicit.imd\n");
  write_file(dir.file("xdg/zortool/zortoolrc"), "drive A: file=xdg.imd\ndrive B: file=b.imd\n");
  write_file(dir.file("home/.config/zortool/zortoolrc"), "drive A: file=home.imd\n");
  Environment env;
  env.set("HOME", dir.file("home"));
  for (const char* name : {"ZOR_A", "ZOR_B", "ZOR_EXP1", "ZOR_EXP2"}) env.set(name, std::nullopt);

  env.set("ZORTOOLRC", dir.file("explicit"));
  env.set("XDG_CONFIG_HOME", dir.file("xdg"));
  EXPECT_EQ(drive_config_path(), dir.file("explicit"));
  env.set("ZORTOOLRC", std::nullopt);
  EXPECT_EQ(drive_config_path(), dir.file("xdg/zortool/zortoolrc"));
  env.set("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(drive_config_path(), dir.file("home/.config/zortool/zortoolrc"));

  env.set("XDG_CONFIG_HOME", dir.file("xdg"));
  env.set("ZOR_A", "/from/env.img");
  env.set("ZOR_EXP1", "exp1.imd");
  DriveMap map;
  std::string error;
  ASSERT_TRUE(load_drive_map(&map, &error)) << error;
  EXPECT_EQ(map.drive[0].path, "/from/env.img");
  EXPECT_EQ(map.drive[0].origin, "ZOR_A");
  EXPECT_EQ(map.drive[1].path, dir.file("xdg/zortool/b.imd"));
  EXPECT_EQ(map.drive[2].path, "exp1.imd");

  env.set("ZORTOOLRC", dir.file("missing"));
  EXPECT_FALSE(load_drive_map(&map, &error));
  EXPECT_EQ(error, "cannot read the configuration file " + dir.file("missing") + ": No such file or directory");
}

TEST(DiskFaultRules, ParseAndRefuse) {
  std::vector<DiskFault> faults;
  std::string error;
  ASSERT_TRUE(disk_fault_parse("verify:cyl=78:head=1, write:nth=3:from:status=0x10,save:drive=B", &faults, &error))
      << error;
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0].function, DISK_VERIFY);
  EXPECT_EQ(faults[0].cylinder, 78);
  EXPECT_EQ(faults[0].head, 1);
  EXPECT_EQ(faults[0].nth, 0);
  EXPECT_EQ(faults[1].nth, 3);
  EXPECT_TRUE(faults[1].from_then_on);
  EXPECT_EQ(faults[1].status, 0x10);
  EXPECT_EQ(faults[2].function, DISK_SAVE);
  EXPECT_EQ(faults[2].drive, 1);
  for (const char* bad : {"wrte", "read:cyl=x", "read:drive=C", "read:status=0", "cyl=3"}) {
    EXPECT_FALSE(disk_fault_parse(bad, &faults, &error)) << bad;
  }
}

}  // namespace
