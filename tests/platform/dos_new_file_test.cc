// New DOS files: nothing under the final name until the commit, an old file intact until then,
// nothing left behind after a failure; the fault rules; DOS names without case.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace zor {

namespace {

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Every name in the folder, hidden ones included.
std::vector<std::string> names_in(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  while (const dirent* e = d ? readdir(d) : nullptr)
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::string>;

// Each case runs twice: with the unnamed files the host gives, and with the temporary names a
// host without them (or a rule on "tmpfile") makes the files start under.
class DosNewFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { clear_faults(); }
  void TearDown() override { dos_fault_clear(); }
  bool named() const { return GetParam(); }
  // No rule, but the one that takes the unnamed files away in the named runs.
  void clear_faults() {
    dos_fault_clear();
    if (named()) dos_fault_add({DOS_CALL_TMPFILE, 0, false, EOPNOTSUPP});
  }
  TempDir dir;
};

TEST_P(DosNewFileTest, AppearsOnlyWhenCommittedWithItsDate) {
  DosNewFile file;
  ASSERT_EQ(file.create(dir.file("NEW.TXT")), 0);
  ASSERT_EQ(file.write(bytes("hello "), 6), 0);
  ASSERT_EQ(file.write(bytes("world"), 5), 0);
  if (named()) {
    ASSERT_EQ(names_in(dir.path()).size(), 1u);
    EXPECT_EQ(names_in(dir.path())[0].rfind(".NEW.TXT.", 0), 0u) << "a hidden temporary name";
  } else {
    EXPECT_EQ(names_in(dir.path()), Names{}) << "no name at all while it is written";
  }
  DosFileTime time{static_cast<uint16_t>((13 << 9) | (12 << 5) | 1),
                   static_cast<uint16_t>((12 << 11) | (30 << 5) | 29)};
  ASSERT_EQ(file.commit(&time, false), 0);
  EXPECT_EQ(names_in(dir.path()), Names{"NEW.TXT"});
  EXPECT_EQ(read_file(dir.file("NEW.TXT")), "hello world");
  struct stat st {};
  ASSERT_EQ(stat(dir.file("NEW.TXT").c_str(), &st), 0);
  std::tm tm{};
  localtime_r(&st.st_mtime, &tm);
  EXPECT_EQ(tm.tm_year + 1900, 1993);
  EXPECT_EQ(tm.tm_mon + 1, 12);
  EXPECT_EQ(tm.tm_sec, 58);
  EXPECT_EQ(st.st_mode & 0200, 0200u) << "a DOS file is read-write";
}

TEST_P(DosNewFileTest, TemporaryFilesAKilledCopyLeftGoAndALiveCopysStay) {
  // A copy still writing holds its temporary file locked; a killed one left its file unlocked.
  DosNewFile live;
  ASSERT_EQ(live.create(dir.file("NEW.TXT")), 0);
  ASSERT_EQ(live.write(bytes("live"), 4), 0);
  write_file(dir.file(".NEW.TXT.Ab12Cd"), "left by a killed copy");
  write_file(dir.file(".NEW.TXT.notone"), "");  // empty and just made: maybe not locked yet
  write_file(dir.file(".OTHER.TXT.Ab12Cd"), "another file's");
  DosNewFile second;
  ASSERT_EQ(second.create(dir.file("NEW.TXT")), 0);
  Names names = names_in(dir.path());
  // The two live ones (when named), the empty one and the other file's.
  EXPECT_EQ(names.size(), named() ? 4u : 2u);
  EXPECT_EQ(std::count(names.begin(), names.end(), ".NEW.TXT.Ab12Cd"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), ".NEW.TXT.notone"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), ".OTHER.TXT.Ab12Cd"), 1);
  ASSERT_EQ(live.commit(nullptr, true), 0);
  EXPECT_EQ(read_file(dir.file("NEW.TXT")), "live");
}

TEST_P(DosNewFileTest, OldFileStaysUntilTheCommitAndAfterAFailure) {
  write_file(dir.file("F"), "old");
  {
    DosNewFile abandoned;  // goes out of scope uncommitted
    ASSERT_EQ(abandoned.create(dir.file("F")), 0);
    ASSERT_EQ(abandoned.write(bytes("new"), 3), 0);
  }
  EXPECT_EQ(names_in(dir.path()), Names{"F"});
  EXPECT_EQ(read_file(dir.file("F")), "old");

  dos_fault_add({DOS_CALL_COMMIT, 1, false, EIO});
  DosNewFile failing;
  ASSERT_EQ(failing.create(dir.file("F")), 0);
  ASSERT_EQ(failing.write(bytes("new"), 3), 0);
  EXPECT_EQ(failing.commit(nullptr, true), DOS_ERROR_GENERAL);
  EXPECT_EQ(names_in(dir.path()), Names{"F"});
  EXPECT_EQ(read_file(dir.file("F")), "old");

  chmod(dir.file("F").c_str(), 0640);
  DosNewFile replacing;
  ASSERT_EQ(replacing.create(dir.file("F")), 0);
  ASSERT_EQ(replacing.write(bytes("new"), 3), 0);
  ASSERT_EQ(replacing.commit(nullptr, true), 0);
  EXPECT_EQ(names_in(dir.path()), Names{"F"});
  EXPECT_EQ(read_file(dir.file("F")), "new");
  struct stat st {};
  stat(dir.file("F").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
}

TEST_P(DosNewFileTest, NeverOverwritesAFileThatAppearedMeanwhile) {
  DosNewFile file;
  ASSERT_EQ(file.create(dir.file("RACE")), 0);
  ASSERT_EQ(file.write(bytes("mine"), 4), 0);
  write_file(dir.file("RACE"), "theirs");
  EXPECT_EQ(file.commit(nullptr, false), DOS_ERROR_ACCESS_DENIED);
  EXPECT_EQ(names_in(dir.path()), Names{"RACE"});
  EXPECT_EQ(read_file(dir.file("RACE")), "theirs");
}

// Several files finished into one set: nothing under the final names, and the old file as it
// was, until the flush; then all of them at once. A set dropped unflushed leaves nothing.
TEST_P(DosNewFileTest, FinishedFilesGetTheirNamesTogetherAtTheFlush) {
  write_file(dir.file("OLD"), "old");
  auto finish = [&](DosCommits* commits, const std::string& name, const std::string& data,
                    bool replace) {
    DosNewFile file;
    ASSERT_EQ(file.create(dir.file(name)), 0);
    ASSERT_EQ(file.write(bytes(data), data.size()), 0);
    ASSERT_EQ(file.finish(nullptr, replace, commits), 0);
  };
  {
    DosCommits dropped;
    finish(&dropped, "A", "a", false);
    finish(&dropped, "OLD", "lost", true);
  }
  EXPECT_EQ(names_in(dir.path()), Names{"OLD"});

  DosCommits commits;
  finish(&commits, "A", "a", false);
  finish(&commits, "B", "b", false);
  finish(&commits, "OLD", "new", true);
  EXPECT_EQ(commits.size(), 3);
  // Named, all three wait under temporary names; unnamed, only the one that replaces OLD has one.
  Names waiting = names_in(dir.path());
  EXPECT_EQ(waiting.size(), named() ? 4u : 2u);
  EXPECT_EQ(std::count_if(waiting.begin(), waiting.end(),
                          [](const std::string& n) { return n[0] == '.'; }),
            named() ? 3 : 1);
  EXPECT_EQ(read_file(dir.file("OLD")), "old");
  int kept = -1;
  ASSERT_EQ(commits.flush(&kept), 0);
  EXPECT_EQ(kept, 3);
  EXPECT_EQ(names_in(dir.path()), (Names{"A", "B", "OLD"}));
  EXPECT_EQ(read_file(dir.file("B")), "b");
  EXPECT_EQ(read_file(dir.file("OLD")), "new");
  EXPECT_TRUE(commits.empty());
}

// A failed rename keeps the files renamed before it and removes the rest; a failed flush (or a
// failed first rename) keeps none. No temporary file stays either way.
TEST_P(DosNewFileTest, AFailedFlushNamesOnlyTheFilesBeforeTheFailure) {
  struct Case {
    const char* rule;  // besides the name B taken meanwhile when empty
    int error;
    int kept;
    Names names;
  } cases[] = {
      {"", DOS_ERROR_ACCESS_DENIED, 1, {"A", "B"}},
      {"rename:nth=3:error=io", DOS_ERROR_GENERAL, 2, {"A", "B"}},
      {"flush:error=full", DOS_ERROR_DISK_FULL, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    for (const std::string& n : names_in(dir.path())) unlink(dir.file(n).c_str());
    clear_faults();
    std::vector<DosFault> faults;
    std::string error;
    ASSERT_TRUE(dos_fault_parse(c.rule, &faults, &error)) << error;
    for (const DosFault& f : faults) dos_fault_add(f);
    DosCommits commits;
    for (const char* name : {"A", "B", "C"}) {
      DosNewFile file;
      ASSERT_EQ(file.create(dir.file(name)), 0);
      ASSERT_EQ(file.write(bytes(name), 1), 0);
      ASSERT_EQ(file.finish(nullptr, false, &commits), 0);
    }
    if (!*c.rule) write_file(dir.file("B"), "theirs");
    int kept = -1;
    EXPECT_EQ(commits.flush(&kept), c.error);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(names_in(dir.path()), c.names);
    if (!*c.rule) {
      EXPECT_EQ(read_file(dir.file("B")), "theirs");
    }
  }
}

TEST_P(DosNewFileTest, CreateInAMissingDirectory) {
  DosNewFile file;
  EXPECT_EQ(file.create(dir.file("NO/SUCH/F")), DOS_ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(file.write(bytes("x"), 1), DOS_ERROR_BAD_HANDLE);
}

TEST_P(DosNewFileTest, FaultRulesFailTheCallsTheyName) {
  std::vector<DosFault> faults;
  std::string error;
  ASSERT_TRUE(dos_fault_parse("write:nth=2:from:error=full,create:error=denied,read:nth=1", &faults,
                              &error))
      << error;
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0].call, DOS_CALL_WRITE);
  EXPECT_EQ(faults[0].nth, 2);
  EXPECT_TRUE(faults[0].from_then_on);
  for (const char* bad :
       {"wrte", "write:nth=0", "write:nth=x", "write:error=nope", "write:later"}) {
    std::vector<DosFault> none;
    EXPECT_FALSE(dos_fault_parse(bad, &none, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }

  dos_fault_add(faults[0]);
  DosNewFile file;
  ASSERT_EQ(file.create(dir.file("FULL")), 0);
  EXPECT_EQ(file.write(bytes("a"), 1), 0);
  EXPECT_EQ(file.write(bytes("b"), 1), DOS_ERROR_DISK_FULL);
  EXPECT_EQ(file.write(bytes("c"), 1), DOS_ERROR_DISK_FULL);
  file.discard();
  EXPECT_TRUE(names_in(dir.path()).empty());

  clear_faults();
  dos_fault_add(faults[1]);
  EXPECT_EQ(file.create(dir.file("DENIED")), DOS_ERROR_ACCESS_DENIED);

  clear_faults();
  dos_fault_add({DOS_CALL_WRITE, 2, false, EIO});
  ASSERT_EQ(file.create(dir.file("ONCE")), 0);
  EXPECT_EQ(file.write(bytes("a"), 1), 0);
  EXPECT_EQ(file.write(bytes("b"), 1), DOS_ERROR_GENERAL);
  EXPECT_EQ(file.write(bytes("c"), 1), 0) << "nth without from fails that call only";
}

INSTANTIATE_TEST_SUITE_P(Files, DosNewFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Named" : "Unnamed");
                         });

TEST(DosNames, JoinAndLookUpWithoutCase) {
  struct Join {
    const char* dir;
    const char* joined;
  };
  for (const Join& j : {Join{"C:\\OUT", "C:\\OUT\\A.TXT"}, Join{"/tmp/out", "/tmp/out/A.TXT"},
                        Join{"C:", "C:A.TXT"}, Join{"OUT\\", "OUT\\A.TXT"}, Join{"", "A.TXT"},
                        Join{".", ".\\A.TXT"}, Join{"a/b\\c", "a/b\\c\\A.TXT"},
                        // Only a drive letter names no folder: EXP1: and 1: are folder names.
                        Join{"EXP1:", "EXP1:\\A.TXT"}, Join{"1:", "1:\\A.TXT"}})
    EXPECT_EQ(dos_join_path(j.dir, "A.TXT"), j.joined) << j.dir;

  TempDir dir;
  write_file(dir.file("Report.txt"), "x");
  write_file(dir.file("DATA"), "x");
  std::string found;
  EXPECT_EQ(dos_lookup_name(dir.path(), "REPORT.TXT", &found), DOS_PATH_FILE);
  EXPECT_EQ(found, "Report.txt");
  EXPECT_EQ(dos_lookup_name(dir.path(), "DATA", &found), DOS_PATH_FILE);
  EXPECT_EQ(found, "DATA");
  EXPECT_EQ(dos_lookup_name(dir.path(), "OTHER", &found), DOS_PATH_MISSING);
  EXPECT_EQ(found, "OTHER");
}

// The folder listed once answers as dos_lookup_name does, and knows the files added since, which
// are not on the disk yet; a folder that cannot be listed still knows the files added.
TEST(DosNames, AFolderListedOnceKnowsTheFilesAdded) {
  TempDir dir;
  write_file(dir.file("Report.txt"), "x");
  write_file(dir.file("data"), "x");
  write_file(dir.file("DATA"), "x");
  ASSERT_EQ(mkdir(dir.file("Sub").c_str(), 0777), 0);
  write_file(dir.file(".DATA.Ab12Cd"), "left by a killed copy");
  DosFolderNames names;
  names.load(dir.path());
  EXPECT_TRUE(names.may_hold_temps_of("DATA"));
  EXPECT_FALSE(names.may_hold_temps_of("Report.txt")) << "no temporary file listed: no search";
  write_file(dir.file("LATER"), "x");  // after the listing: not seen
  struct Lookup {
    const char* name;
    DosPathKind kind;
    const char* found;
  };
  auto check = [&](const DosFolderNames& n, std::initializer_list<Lookup> lookups) {
    for (const Lookup& l : lookups) {
      std::string found;
      EXPECT_EQ(n.lookup(l.name, &found), l.kind) << l.name;
      EXPECT_EQ(found, l.found) << l.name;
    }
  };
  check(names, {{"REPORT.TXT", DOS_PATH_FILE, "Report.txt"},
                {"DATA", DOS_PATH_FILE, "DATA"},
                {"data", DOS_PATH_FILE, "data"},
                {"sub", DOS_PATH_DIRECTORY, "Sub"},
                {"NEW", DOS_PATH_MISSING, "NEW"},
                {"LATER", DOS_PATH_MISSING, "LATER"}});
  names.add("NEW");
  check(names, {{"NEW", DOS_PATH_FILE, "NEW"}, {"new", DOS_PATH_FILE, "NEW"}});

  DosFolderNames unlisted;
  unlisted.load(dir.file("missing"));
  EXPECT_TRUE(unlisted.may_hold_temps_of("NEW"));
  check(unlisted, {{"NEW", DOS_PATH_MISSING, "NEW"}});
  unlisted.add("NEW");
  check(unlisted, {{"new", DOS_PATH_FILE, "NEW"}});
}

}  // namespace

}  // namespace zor
