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

namespace zor {

namespace {

// Sets environment variables for one test and puts the old values back.
class Environment {
 public:
  // The old value is copied into a string before the change, because setenv or unsetenv may
  // invalidate the pointer getenv returned. An empty optional removes the variable.
  void set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // Undoing in reverse order matters when one test sets a name several times: the first saved
  // value, the one from before the test, is put back last and stays.
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  // One entry for each call of set, in call order; an empty optional means the variable did not
  // exist.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DriveConfig, ReadsDriveLines) {
  DriveMap map;
  std::string error;
  ASSERT_TRUE(
      parse_drive_config("# drives of the lab\n"
                         "drive A: file=disks/a.imd   # relative to this file\n"
                         "\n"
                         "  drive b: file=\"/my disks/b.img\" readonly class=1 heads=1\n"
                         "drive EXP2 file=~/e.imd\n"
                         "device COM1: file=/dev/ttyUSB0\n"
                         "device lpt2 file=report.txt\n",
                         "/etc/zortoolrc", &map, &error))
      << error;
  // The parser gets the text and the file's name separately and reads no file here. The directory
  // part of the name, /etc, is what a relative path is joined to.
  EXPECT_EQ(map.drive[0].path, "/etc/disks/a.imd");
  EXPECT_FALSE(map.drive[0].readonly);
  // The line for A: gives no class=, so this is the default.
  EXPECT_EQ(map.drive[0].drive_class, 2);
  EXPECT_EQ(map.drive[1].path, "/my disks/b.img");
  EXPECT_TRUE(map.drive[1].readonly);
  EXPECT_EQ(map.drive[1].drive_class, 1);
  EXPECT_EQ(map.drive[1].heads, 1);
  // Comment lines and blank lines count towards the line number: the comment is 1, A: is 2, the
  // blank line is 3 and b: is 4.
  EXPECT_EQ(map.drive[1].origin, "/etc/zortoolrc:4");
  EXPECT_TRUE(map.drive[2].path.empty());
  EXPECT_EQ(map.drive[3].path, std::string(std::getenv("HOME")) + "/e.imd");
  // The index is the device's place in the list PRN, LPT1, LPT2, COM1, COM2, not the order of the
  // lines. An absolute path stays as it is, while report.txt below is joined to /etc like a
  // drive's file.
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
      {"drive C: file=x",
       "rc:1: \"C:\" is not a drive (A:, B:, EXP1:, EXP2: or an address such as 700:)"},
      {"drive A: readonly", "rc:1: drive A: needs file=PATH"},
      {"drive A: file=x class=3", "rc:1: \"class=3\" is not understood"},
      {"drive A: file=\"x", "rc:1: a quote is not closed"},
      {"drive A: file=x\n# fine\ndrive a: file=y",
       "rc:3: drive A: is mapped twice (first at rc:1)"},
  };
  for (const Case& c : cases) {
    DriveMap map;
    std::string error;
    EXPECT_FALSE(parse_drive_config(c.text, "rc", &map, &error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test. The table may therefore give just the first part of a long message.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
  }
}

TEST(DriveConfig, ExternalDriveLines) {
  DriveMap map;
  std::string error;
  ASSERT_TRUE(
      parse_drive_config("drive 700: file=work.img\n"
                         "drive 700,1: file=/d/other.img readonly fixed blocksize=512\n"
                         "drive 700,0,1 file=v1.img nomedium blocks=4000 busy=1500\n"
                         "drive 1007: file=far.img removable\n",
                         "/etc/zortoolrc", &map, &error))
      << error;
  ASSERT_EQ(map.external.size(), 4u);
  const ExternalMapping& a = map.external[0];
  // The address 700 splits into hundreds and the last two digits: select code 7, bus address 0.
  // Likewise 1007 gives 10 and 7. A unit and a volume may follow after commas and are 0 when left
  // out.
  EXPECT_EQ(a.select_code, 7);
  EXPECT_EQ(a.bus_address, 0);
  EXPECT_EQ(a.path, "/etc/work.img");
  EXPECT_EQ(a.block_size, 256);
  // Three states: -1 when the line says neither word, 1 for "fixed" and 0 for "removable".
  EXPECT_EQ(a.fixed, -1);
  const ExternalMapping& b = map.external[1];
  EXPECT_EQ(b.unit, 1);
  EXPECT_TRUE(b.readonly);
  EXPECT_EQ(b.fixed, 1);
  EXPECT_EQ(b.block_size, 512);
  const ExternalMapping& c = map.external[2];
  EXPECT_EQ(c.volume, 1);
  EXPECT_TRUE(c.nomedium);
  EXPECT_EQ(c.blocks, 4000u);
  EXPECT_EQ(c.busy_ms, 1500);
  EXPECT_EQ(map.external[3].select_code, 10);
  EXPECT_EQ(map.external[3].bus_address, 7);
  EXPECT_EQ(map.external[3].fixed, 0);
  // These four mappings pass because 700 has units 0 and 1, its unit 0 has volumes 0 and 1, and
  // 1007 is another address that starts its own numbering at 0.
  EXPECT_TRUE(check_external_mappings(map.external, &error)) << error;

  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"drive 1100: file=x", "rc:1: \"1100:\": the select code (the hundreds) is 1 to 10"},
      {"drive 50: file=x", "rc:1: \"50:\": the select code"},
      {"drive 708: file=x", "rc:1: \"708:\": the bus address (the last two digits) is 0 to 7"},
      {"drive 700,15: file=x", "rc:1: \"700,15:\": the unit is 0 to 14"},
      {"drive 700,0,8: file=x", "rc:1: \"700,0,8:\": the volume is 0 to 7"},
      {"drive 700,a: file=x", "rc:1: \"700,a:\" is not an external address"},
      {"drive 700,0,0,0: file=x", "rc:1: \"700,0,0,0:\" is not an external address"},
      {"drive 700: file=x blocksize=2048",
       "rc:1: \"blocksize=2048\": the block size is 256, 512 or 1024"},
      {"drive 700: file=x blocks=0", "rc:1: \"blocks=0\": blocks= takes"},
      {"drive 700: file=x busy=soon", "rc:1: \"busy=soon\": busy= takes"},
      {"drive 700: file=x heads=1", "rc:1: \"heads=1\" is not understood"},
      {"drive 700: readonly", "rc:1: drive 700: needs file=PATH"},
      {"drive 700: file=x\ndrive 700,0,0: file=y",
       "rc:2: drive 700: is mapped twice (first at rc:1)"},
  };
  // The last case shows that addresses are compared after parsing: 700 and 700,0,0 are the same
  // drive, although the texts differ. In the second, 50 has no hundreds, so its select code would
  // be 0.
  for (const Case& k : cases) {
    DriveMap m;
    EXPECT_FALSE(parse_drive_config(k.text, "rc", &m, &error)) << k.text;
    EXPECT_EQ(error.rfind(k.error, 0), 0u) << k.text << " gave " << error;
  }
  // Units and volumes are numbered from 0 without gaps.
  for (const char* gap : {"drive 700,1: file=x", "drive 700,0,2: file=x\ndrive 700: file=y",
                          "drive 700: file=x\ndrive 700,2: file=y\ndrive 700,1,1: file=z"}) {
    DriveMap m;
    // Parsing accepts a gap; only the check over the complete list refuses it. The three texts
    // lack unit 0, volume 1 of unit 0, and volume 0 of unit 1.
    ASSERT_TRUE(parse_drive_config(gap, "rc", &m, &error)) << gap;
    EXPECT_FALSE(check_external_mappings(m.external, &error)) << gap;
    EXPECT_NE(error.find("numbered from 0 without gaps"), std::string::npos) << error;
    // The message starts with the origin of a mapping, so the user is led to a line of the file.
    EXPECT_EQ(error.rfind("rc:", 0), 0u) << error;
  }
}

TEST(DriveConfig, KorbusVariableAddsAndReplacesMappings) {
  TempDir dir;
  write_file(dir.file("rc"), "drive 700: file=file.img readonly\ndrive 701: file=keep.img\n");
  Environment env;
  env.set("ZORTOOLRC", dir.file("rc"));
  // Cleared so that drive variables in the shell that runs the tests cannot change the result.
  for (const char* name : {"ZOR_A", "ZOR_B", "ZOR_EXP1", "ZOR_EXP2"}) env.set(name, std::nullopt);
  // Blanks separate the mappings, and two in a row do no harm; the comma belongs to the address.
  env.set("ZOR_KORBUS", "700=work.img  700,1=/abs/other.img");
  DriveMap map;
  std::string error;
  ASSERT_TRUE(load_drive_map(&map, &error)) << error;
  // Two mappings come from the file and one is new. The replaced 700 keeps its first place, 701
  // stays second and 700,1 is added at the end.
  ASSERT_EQ(map.external.size(), 3u);
  // A path from the variable stays as written, whereas keep.img from the file is joined to the
  // file's directory.
  EXPECT_EQ(map.external[0].path, "work.img");
  EXPECT_FALSE(map.external[0].readonly) << "the variable's mapping replaces the line whole";
  EXPECT_EQ(map.external[0].origin, "ZOR_KORBUS");
  EXPECT_EQ(map.external[1].path, dir.file("keep.img"));
  EXPECT_EQ(map.external[2].unit, 1);
  // The variable's own text is checked for form and range, and the gap rule is applied after
  // merging: 700,2 is refused because the file supplies unit 0 but nothing supplies unit 1.
  for (const char* bad : {"700", "700=", "99=x.img", "700,2=x.img"}) {
    env.set("ZOR_KORBUS", bad);
    EXPECT_FALSE(load_drive_map(&map, &error)) << bad;
    EXPECT_EQ(error.find("ZOR_KORBUS"), 0u) << bad << " gave " << error;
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
  // Points the last place searched into the temporary directory, so a configuration in the user's
  // real home is not picked up.
  env.set("HOME", dir.file("home"));
  for (const char* name : {"ZOR_A", "ZOR_B", "ZOR_EXP1", "ZOR_EXP2"}) env.set(name, std::nullopt);

  env.set("ZORTOOLRC", dir.file("explicit"));
  env.set("XDG_CONFIG_HOME", dir.file("xdg"));
  // All three files exist throughout, so precedence alone decides: ZORTOOLRC first, then
  // XDG_CONFIG_HOME, then .config under HOME. Removing a variable uncovers the next place.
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
  // The variables are laid over the file drive by drive: A: comes from ZOR_A, B: still comes from
  // the file, and EXP1 exists only in the environment.
  EXPECT_EQ(map.drive[0].path, "/from/env.img");
  EXPECT_EQ(map.drive[0].origin, "ZOR_A");
  EXPECT_EQ(map.drive[1].path, dir.file("xdg/zortool/b.imd"));
  EXPECT_EQ(map.drive[2].path, "exp1.imd");

  env.set("ZORTOOLRC", dir.file("missing"));
  // A file named by ZORTOOLRC must be readable. The search does not fall back to the XDG file,
  // which is still there, so a mistyped name is reported instead of ignored.
  EXPECT_FALSE(load_drive_map(&map, &error));
  EXPECT_EQ(error, "cannot read the configuration file " + dir.file("missing") +
                       ": No such file or directory");
}

TEST(DiskFaultRules, ParseAndRefuse) {
  std::vector<DiskFault> faults;
  std::string error;
  // Commas separate rules and colons separate the words of one rule; the blank after the first
  // comma is skipped.
  ASSERT_TRUE(disk_fault_parse("verify:cyl=78:head=1, write:nth=3:from:status=0x10,save:drive=B",
                               &faults, &error))
      << error;
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0].function, DISK_VERIFY);
  EXPECT_EQ(faults[0].cylinder, 78);
  EXPECT_EQ(faults[0].head, 1);
  // Zero means no nth= was given, so the rule is not limited to one call by count.
  EXPECT_EQ(faults[0].nth, 0);
  EXPECT_EQ(faults[1].nth, 3);
  // With nth=3, "from" makes the third matching call and those after it fail, not the third alone.
  EXPECT_TRUE(faults[1].from_then_on);
  EXPECT_EQ(faults[1].status, 0x10);
  EXPECT_EQ(faults[2].function, DISK_SAVE);
  EXPECT_EQ(faults[2].drive, 1);
  // The last text has a condition but no function for it to apply to. The others have an unknown
  // function, a number that is not one, a drive letter outside the accepted ones and a status of
  // 0.
  for (const char* bad : {"wrte", "read:cyl=x", "read:drive=C", "read:status=0", "cyl=3"}) {
    EXPECT_FALSE(disk_fault_parse(bad, &faults, &error)) << bad;
  }
}

}  // namespace

}  // namespace zor
