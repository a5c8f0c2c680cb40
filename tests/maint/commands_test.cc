// ZORCAT and ZORSTATUS run as a user runs them: arguments, keys, both output channels, status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string kEscLine =
    "You can terminate this function by pressing the [Esc] key during execution.\n";

ProgramResult zortool(std::vector<std::string> args, std::string keys = "") {
  ProgramRun run;
  run.path = ZORTOOL_PATH;
  run.args = std::move(args);
  run.stdin_text = std::move(keys);
  return run_program(run);
}

std::string insert_prompt(const std::string& drive) {
  return "Please insert a ZOR disk in drive " + drive + " and press any key to continue.\n";
}

// --- Drives without a disk -------------------------------------------------------------------

struct NoDiskCase {
  std::vector<std::string> args;
  std::string keys;
  std::string err;
};

TEST(NoDisk, MountFailureShowsTheErrorThenAsksOnceMore) {
  const NoDiskCase cases[] = {
      // Esc (the end of input) at the insert-disk prompt.
      {{"zorcat", "a:"}, "",
       kEscLine + "There is no disk in drive A:.\n" + insert_prompt("A:") +
           "Utility terminated by user.\n"},
      // A key: the second mount fails too and its error ends the run.
      {{"ZORSTATS", "b:"}, "x",
       kEscLine + "There is no disk in drive B:.\n" + insert_prompt("B:") +
           "There is no disk in drive B:.\n"},
      // With PAUSE the command asks for the disk before the first mount.
      {{"ZORSTATUS", "B:[", "PAUSE"}, "xx",
       kEscLine + insert_prompt("B:") + "There is no disk in drive B:.\n" + insert_prompt("B:") +
           "There is no disk in drive B:.\n"},
      {{"ZORCAT", "A:X*", "PAUSE"}, "",
       kEscLine + insert_prompt("A:") + "Utility terminated by user.\n"},
  };
  for (const auto& c : cases) {
    ProgramResult r = zortool(c.args, c.keys);
    EXPECT_EQ(r.status, 255) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}

}  // namespace
