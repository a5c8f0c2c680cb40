// What the argument checks leave in the run options for the handlers.
#include "front/command_args.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "front/commands.h"
#include "support/temp_dir.h"
#include "volume/drive_table.h"
#include "volume/fake_drive.h"

namespace zor {

namespace {

// The checks answer through the global run options as well as their result, so SetUp resets those
// and the abort flag. It also moves into an empty folder, where a name such as one.txt is sure not
// to exist.
class ArgumentChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_options();
    g_abort = ABORT_NONE;
    ASSERT_EQ(getcwd(saved_cwd_, sizeof saved_cwd_), saved_cwd_);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  // Leaves the folder before dir_ is destroyed, since members go after TearDown.
  void TearDown() override { EXPECT_EQ(chdir(saved_cwd_), 0); }

  CheckResult check(int command, std::vector<std::string_view> args) {
    return check_arguments(command, args);
  }

  TempDir dir_;
  PcDriveCount pc_drives_{4};
  char saved_cwd_[4096];
};

TEST_F(ArgumentChecks, ZorArgumentKeepsTheNameAndUpperCasesTheDrive) {
  CheckResult r = check(CMD_ZORCAT, {"exp2:Data*File12"});
  EXPECT_EQ(r.usage, USAGE_NONE);
  EXPECT_EQ(g_run.drive, 3);
  EXPECT_EQ(g_run.drive_text, "EXP2:");
  EXPECT_EQ(g_run.zor_name_given, 1);
  EXPECT_EQ(g_run.zor_name, "Data*File12");
  // The fixed form holds ten characters: this name of eleven loses its last, while a short one is
  // padded with spaces, as X is in the next test.
  EXPECT_STREQ(g_run.zor_name10, "Data*File1");
  EXPECT_EQ(g_run.zor_pattern.has_wildcard, 1);
}

TEST_F(ArgumentChecks, ZorArgumentWithoutAFilePart) {
  for (const char* arg : {"b:", "EXP1"}) {
    reset_run_options();
    EXPECT_EQ(check(CMD_ZORCAT, {arg}).usage, USAGE_NONE) << arg;
    EXPECT_EQ(g_run.zor_name_given, 0) << arg;
  }
  // These are what the last round of the loop left; the colon is optional and isn't added to the
  // text when it was not given.
  EXPECT_EQ(g_run.drive_text, "EXP1");
  EXPECT_EQ(g_run.drive, 2);
  reset_run_options();
  check(CMD_ZORCAT, {"a:X"});
  EXPECT_STREQ(g_run.zor_name10, "X         ");
}

// The unclosed bracket would matter only as a name pattern; here the part after the colon isn't
// taken as a name, so no error comes of it.
TEST_F(ArgumentChecks, StatusAndZerodiskLeaveTheFilePartAlone) {
  CheckResult r = check(CMD_ZORSTATUS, {"a:[x", "PAUSE"});
  EXPECT_EQ(r.usage, USAGE_NONE);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(g_run.drive_text, "A:");
  EXPECT_EQ(g_run.zor_name_given, 0);
  EXPECT_EQ(g_run.pause, 1);
}

TEST_F(ArgumentChecks, HexdumpStartAndCount) {
  CheckResult r = check(CMD_HEXDUMP, {"A:FILE", "12", "3", "PAUSE"});
  EXPECT_EQ(r.usage, USAGE_NONE);
  EXPECT_EQ(g_run.dump_start, 12);
  EXPECT_EQ(g_run.dump_count, 3u);
  EXPECT_EQ(g_run.pause, 1);

  reset_run_options();
  r = check(CMD_HEXDUMP, {"A:", "12", "/PAUSE"});
  EXPECT_EQ(r.usage, USAGE_NONE);
  EXPECT_EQ(g_run.dump_start, 12);
  EXPECT_EQ(g_run.dump_count, 0u);

  reset_run_options();
  r = check(CMD_HEXDUMP, {"A:FILE", "/PAUSE"});
  EXPECT_EQ(r.usage, USAGE_NONE);
  // -1 stands for no start given, which keeps it apart from a start of 0.
  EXPECT_EQ(g_run.dump_start, -1);
}

TEST_F(ArgumentChecks, CopyWithoutOptions) {
  CheckResult r = check(CMD_ZOR2DOS, {"A:ONE"});
  EXPECT_EQ(r.usage, USAGE_NONE);
  EXPECT_EQ(g_run.no_options, 1);
  EXPECT_EQ(g_run.dos_dir, ".");
  EXPECT_EQ(g_run.dos_is_directory, 1);

  reset_run_options();
  r = check(CMD_ZOR2DOS, {"A:ONE", "one.txt", "TEXT"});
  EXPECT_EQ(r.usage, USAGE_NONE);
  EXPECT_EQ(g_run.no_options, 0);
  EXPECT_EQ(g_run.text_count, 2);
  EXPECT_EQ(g_run.dos_single_file, 1);  // one named file, not there yet
  EXPECT_EQ(g_run.dos_name, "one.txt");
}

TEST_F(ArgumentChecks, Dos2zorSource) {
  write_file(dir_.file("in.txt"), "x");
  CheckResult r = check(CMD_DOS2ZOR, {"in.txt", "B:Dest"});
  EXPECT_EQ(r.usage, USAGE_NONE);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(g_run.drive, 1);
  EXPECT_EQ(g_run.zor_name, "Dest");
  // Naming a destination doesn't count as giving an option.
  EXPECT_EQ(g_run.no_options, 1);
  EXPECT_EQ(g_run.dos_single_file, 1);
}

TEST_F(ArgumentChecks, ZorinitStopsQuietlyWhenTheDriveProbeWasStopped) {
  // Has to be set after SetUp, which clears it. The check then asks for a stop with code 0 and no
  // usage text, so a user's own stop isn't reported as an error.
  g_abort = ABORT_USER;  // Esc during the probe of an external address
  CheckResult r = check(CMD_ZORINIT, {"700:"});
  EXPECT_EQ(r.usage, USAGE_NONE);
  EXPECT_TRUE(r.stop);
  EXPECT_EQ(r.code, 0);
}

}  // namespace

}  // namespace zor
