// Which files each program's ZOR-to-DOS copy takes, and in which form.
#include "transfer/copy_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "volume/zor_format.h"

namespace zor {

namespace {

// One letter per type of kTypes: '-' not copied, 't' DOS text, 'b' BDAT text, 'i' image,
// 'h' image after a DFS header.
constexpr uint16_t kTypes[] = {TYPE_ASCII, TYPE_NORIX,    TYPE_PROG,
                               TYPE_BDAT,  TYPE_T90_DATA, TYPE_TEXT};

std::string plans(const RunOptions& run, CopyProgram program) {
  std::string letters;
  for (uint16_t type : kTypes) {
    CopyPlan p = plan_zor_copy(type, run, program);
    char c = '-';
    if (p.copied) {
      switch (p.form) {
        case OutputForm::kText:
          c = 't';
          break;
        case OutputForm::kBdatText:
          c = 'b';
          break;
        case OutputForm::kImage:
          c = p.dfs_header ? 'h' : 'i';
          break;
      }
    }
    letters.push_back(c);
  }
  return letters;
}

struct Options {
  const char* what;
  void (*set)(RunOptions&);
  const char* zortool;  // A N P B 9 T
  const char* zor2dos;  // nullptr: zor2dos has no such choice (the menu's)
};

TEST(CopyPlan, BothProgramsRules) {
  const Options cases[] = {
      {"no option", [](RunOptions& r) { r.no_options = 1; }, "tt--tt", "tthhtt"},
      {"T90", [](RunOptions& r) { r.t90 = 1; }, "----t-", "----t-"},
      {"DFS", [](RunOptions& r) { r.dfs = 1, r.text_count = 0; }, "hihhhh", "hihhhh"},
      {"BFORMATON", [](RunOptions& r) { r.bdat_format = r.bdat_format_on = 1; }, "---b--",
       "---b--"},
      {"BFORMATOFF", [](RunOptions& r) { r.bdat_format = 1; }, "---b--", "---b--"},
      {"IMAGE", [](RunOptions& r) { r.image = 1, r.text_count = 0; }, "iiiiii", "iiiiii"},
      {"PAUSE", [](RunOptions& r) { r.pause = 2; }, "tt--tt", "tt--tt"},
      {"TEXT", [](RunOptions& r) { r.text_count = 2; }, "tt--tt", "tt--tt"},
      // A header belongs to an image: BDAT text goes without one.
      {"DFS BFORMATON", [](RunOptions& r) { r.dfs = r.bdat_format = 1, r.text_count = 0; },
       "hihbhh", "hihbhh"},
      // The menu sets t90 for every copy and image for its image choices.
      {"menu image",
       [](RunOptions& r) { r.command_line = 0, r.t90 = r.image = 1, r.text_count = 0; }, "iiiiii",
       nullptr},
      {"menu text", [](RunOptions& r) { r.command_line = 0, r.t90 = 1; }, "tt--tt", nullptr},
      {"menu T90 only", [](RunOptions& r) { r.command_line = 0, r.t90 = 1, r.text_count = 0; },
       "----t-", nullptr},
  };
  for (const Options& c : cases) {
    RunOptions run;
    c.set(run);
    EXPECT_EQ(plans(run, CopyProgram::kZortool), c.zortool) << c.what;
    if (c.zor2dos) {
      EXPECT_EQ(plans(run, CopyProgram::kZor2dos), c.zor2dos) << c.what;
    }
  }
}

TEST(CopyNames, DosNameFollowsTheExtensionOption) {
  RunOptions run;
  EXPECT_EQ(dos_name_for("DATAFILE12", 0, run), "DATAFILE.12");
  run.extension = 0;  // TRUNCATE
  EXPECT_EQ(dos_name_for("DATAFILE12", 0, run), "DATAFILE");
  run.extension = 2;  // EXTENSION given
  EXPECT_EQ(dos_name_for("DATAFILE12", 0, run), "DATAFILE.12");
}

TEST(CopyNames, ZorNameIsTheUsersWhenOneWasGiven) {
  RunOptions run;
  EXPECT_EQ(zor_name_for("REPORT.TXT", 0, run), "REPORTTXT ");
  run.extension = 0;
  EXPECT_EQ(zor_name_for("REPORT.TXT", 0, run), "REPORT    ");
  run.extension = 1;
  run.zor_name_given = 1;
  run.zor_name = "Target.v2";
  EXPECT_EQ(zor_name_for("REPORT.TXT", 1, run), "Targetv2A ");
}

}  // namespace

}  // namespace zor
