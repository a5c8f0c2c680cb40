// Faults and kills, systematically, on a flat and an IMD image: every command that writes is run
// with its 1st, 2nd, ... n-th medium write failing (once, and from then on), with the image's
// save failing, and zortool's copy off the disk with its n-th host write failing; a copy onto
// the disk is killed (SIGKILL) at 200 points spread over the disk calls of its run. After each
// run the image mounts, every file that was there before is whole (byte-compared) unless the
// command was to remove or replace it, and a file it replaced is either the old or the new one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/disk_images.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "transfer/zor_disk.h"
#include "volume/test_media.h"
#include "volume/volume_builder.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

const MediumKind kMedium{4, 1};  // 4928 blocks of 256 bytes

using Files = std::map<std::string, std::vector<std::string>>;  // name: the data of each live entry

std::string trimmed_name(const DirEntry& e) {
  std::string n(e.name, kNameBytes);
  while (!n.empty() && (n.back() == ' ' || n.back() == '\0')) n.pop_back();
  return n;
}

// The blocks of the volume an image holds, or "" when it cannot be read.
std::string volume_bytes(const std::string& path, const std::string& kind) {
  if (kind == "flat") return read_file(path);
  TestDisk disk = read_image(path);
  return get_blocks(disk, zor_layout(kMedium.kind, kMedium.size_code), 0, kMedium.total_blocks());
}

// The live files of a volume, read straight from its label and directory; false when the label
// is not one the mount accepts.
bool live_files(const std::string& volume, Files* files) {
  if (volume.size() < 2 * kBlockBytes) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(volume.data());
  LabelBlock label;
  decode_label_block(bytes, &label);
  if (!is_zor_label(bytes) || check_label_block(label, kMedium.total_blocks()) != 0) return false;
  for (uint32_t i = 0; i < label.dir_blocks * 8; ++i) {
    std::size_t at = (static_cast<std::size_t>(label.dir_start) * 8 + i) * 32;
    if (at + 32 > volume.size()) return false;
    DirEntry e;
    decode_dir_entry(bytes + at, &e);
    if (e.type == TYPE_END) break;
    if (e.type == TYPE_NULL) continue;
    std::size_t from = static_cast<std::size_t>(e.start) * kBlockBytes;
    std::size_t n = static_cast<std::size_t>(e.length) * kBlockBytes;
    (*files)[trimmed_name(e)].push_back(from + n <= volume.size() ? volume.substr(from, n)
                                                                  : "<beyond the volume>");
  }
  return true;
}

std::string block_pattern(int seed, int blocks) {
  std::string s(static_cast<std::size_t>(blocks) * kBlockBytes, '\0');
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 31) % 251);
  return s;
}

// What a run may leave of each file that was there before.
enum Fate { KEPT, REMOVABLE, REPLACED };

struct Command {
  std::string name;
  std::vector<std::string> args;
  std::string stdin_text;
  std::map<std::string, Fate> fates;  // files not named here must be kept
  std::string new_data;               // what a REPLACED file may hold instead
  bool writes_medium = true;
};

class FaultSweep : public ::testing::TestWithParam<const char*> {
 protected:
  TempDir dir;
  Files before;
  // The parameter is the image kind, and for the kill sweep "kind/shard".
  std::string kind() const {
    return std::string(GetParam()).substr(0, std::string(GetParam()).find('/'));
  }
  int shard() const {
    std::string p = GetParam();
    return p.find('/') == std::string::npos ? 0 : std::stoi(p.substr(p.find('/') + 1));
  }
  std::string image() const { return dir.file(kind() == "flat" ? "disk.img" : "disk.imd"); }

  // KEEP1, BIG (two transfers), KEEP2 and OLD, each block a pattern of its own; a DOS folder with
  // a new file and a new BIG.
  void SetUp() override {
    VolumeBuilder v(kMedium.total_blocks(), 24, "SWEEP ");
    const struct {
      const char* name;
      int blocks;
    } files[] = {{"KEEP1", 3}, {"BIG", 40}, {"KEEP2", 2}, {"OLD", 1}};
    int seed = 0;
    for (const auto& f : files) {
      v.append(f.name, static_cast<uint32_t>(f.blocks), TYPE_DATA);
      std::string data = block_pattern(++seed, f.blocks);
      std::memcpy(v.block(v.next_free() - static_cast<uint32_t>(f.blocks)), data.data(),
                  data.size());
    }
    volume_ = v.bytes;
    reset_image();
    ASSERT_TRUE(live_files(volume_bytes(image(), kind()), &before));
    ASSERT_EQ(before.size(), 4u);
    mkdir(dir.file("in").c_str(), 0777);
    write_file(dir.file("in/NEW"), block_pattern(9, 34));  // two transfers
    write_file(dir.file("in/BIG"), block_pattern(10, 4));
  }

  void reset_image() { write_medium(volume_, kMedium, kind(), image()); }

  ProgramResult zortool(const Command& c, std::vector<std::pair<std::string, std::string>> env) {
    return run_zortool(dir, image(), c.args, std::move(env), c.stdin_text);
  }

  // Disk calls of a clean run whose trace lines start with `prefix` ("write", "format", "").
  int clean_calls(const Command& c, const std::string& prefix) {
    reset_image();
    std::string trace = dir.file("trace");
    unlink(trace.c_str());
    ProgramResult r = zortool(c, {{"ZOR_DISK_TRACE", trace}});
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    int calls = 0;
    for (const std::string& line : split_lines(read_file(trace)))
      calls += prefix.empty() ? (line.rfind("read", 0) == 0 || line.rfind("write", 0) == 0 ||
                                 line.rfind("verify", 0) == 0 || line.rfind("format", 0) == 0)
                              : line.rfind(prefix, 0) == 0;
    return calls;
  }

  // The image mounts, and every file of `before` is as its fate allows.
  // A failed initialisation may leave the disk with no volume at all (`may_unformat`); if it
  // still holds one, the same holds as for any other command. The label is checked as the mount
  // checks it; `mount` also mounts and catalogues the image with zortool.
  void expect_sound(const Command& c, const std::string& how, bool may_unformat = false,
                    bool mount = false) {
    SCOPED_TRACE(c.name + ", " + how);
    Files after;
    bool volume = live_files(volume_bytes(image(), kind()), &after);
    if (may_unformat && !volume) return;
    ASSERT_TRUE(volume) << "the image holds no volume the mount accepts";
    if (mount) {
      ProgramResult cat = run_zortool(dir, image(), {"ZORCAT", "A:"});
      EXPECT_EQ(cat.status, 0) << "the image no longer mounts: " << cat.err;
    }
    for (const auto& [name, data] : before) {
      auto fate = c.fates.count(name) ? c.fates.at(name) : KEPT;
      const std::vector<std::string>& now = after[name];
      if (fate == REMOVABLE && now.empty()) continue;
      ASSERT_FALSE(now.empty()) << name << " is gone";
      // A replacement cut short between adding the new entry and purging the old one leaves both,
      // each whole (a later OVERWRITE purges the older); any other file has one entry.
      EXPECT_LE(now.size(), fate == REPLACED ? 2u : 1u)
          << name << " has " << now.size() << " live entries";
      for (const std::string& d : now) {
        bool whole =
            d == data[0] || (fate == REPLACED && d.substr(0, c.new_data.size()) == c.new_data);
        EXPECT_TRUE(whole) << name << " is not whole (" << d.size() << " bytes)";
      }
    }
  }

  void sweep_writes(const Command& c, const char* mode);

  std::vector<uint8_t> volume_;
};

Command dos2zor_new() {
  return {"DOS2ZOR new file", {"DOS2ZOR", "in/NEW", "A:", "IMAGE"}, "", {}, ""};
}
Command dos2zor_overwrite() {
  return {"DOS2ZOR OVERWRITE",
          {"DOS2ZOR", "in/BIG", "A:", "IMAGE", "OVERWRITE"},
          "",
          {{"BIG", REPLACED}},
          block_pattern(10, 4)};
}
Command purge() { return {"ZORPURGE", {"ZORPURGE", "A:OLD"}, "", {{"OLD", REMOVABLE}}, ""}; }
Command zero_disk() {
  return {"ZERODISK",
          {"ZERODISK", "A:"},
          "y",
          {{"KEEP1", REMOVABLE}, {"BIG", REMOVABLE}, {"KEEP2", REMOVABLE}, {"OLD", REMOVABLE}},
          ""};
}
Command zorinit() {
  return {"ZORINIT",
          {"ZORINIT", "A:", "/M4", "/S1"},
          "\nn\n",
          {{"KEEP1", REMOVABLE}, {"BIG", REMOVABLE}, {"KEEP2", REMOVABLE}, {"OLD", REMOVABLE}},
          ""};
}

// Every medium write of the command failing in turn, once ("") or from then on (":from").
void FaultSweep::sweep_writes(const Command& c, const char* mode) {
  int writes = clean_calls(c, "write");
  ASSERT_GT(writes, 0) << c.name;
  for (int n = 1; n <= writes + 1; ++n) {
    {
      std::string rule = "write:nth=" + std::to_string(n) + mode;
      reset_image();
      ProgramResult r = zortool(c, {{"ZOR_DISK_FAULT", rule}});
      // A write failing once is tried again by the driver and may succeed; failing from then on,
      // it ends the command with its message.
      if (n > writes) {
        EXPECT_EQ(r.status, 0) << c.name << " " << rule << ": " << r.err;
      } else if (*mode != '\0') {
        EXPECT_EQ(r.status, 255) << c.name << " " << rule << ": " << r.err;
      }
      expect_sound(c, rule + " of " + std::to_string(writes), false, n % 8 == 1);
    }
  }
}

TEST_P(FaultSweep, CopyOfANewFileWithEachWriteFailingOnce) { sweep_writes(dos2zor_new(), ""); }
TEST_P(FaultSweep, CopyOfANewFileWithTheWritesFailingFromEachOn) {
  sweep_writes(dos2zor_new(), ":from");
}
TEST_P(FaultSweep, OverwriteWithEachWriteFailingOnceOrFromThenOn) {
  sweep_writes(dos2zor_overwrite(), "");
  sweep_writes(dos2zor_overwrite(), ":from");
}
TEST_P(FaultSweep, PurgeAndZeroDiskWithEachWriteFailingOnceOrFromThenOn) {
  for (const char* mode : {"", ":from"}) {
    sweep_writes(purge(), mode);
    sweep_writes(zero_disk(), mode);
  }
}

TEST_P(FaultSweep, ZorinitWithAWriteOrAFormatFailing) {
  Command c = zorinit();
  for (const char* call : {"write", "format"}) {
    int calls = clean_calls(c, call);
    ASSERT_GT(calls, 0) << call;
    // The formats are many (a track each): a dozen points spread over them, the first and last.
    std::set<int> points;
    for (int i = 0; i < 12; ++i) points.insert(1 + i * (calls - 1) / 11);
    for (int n : points) {
      for (const char* mode : {"", ":from"}) {
        std::string rule = std::string(call) + ":nth=" + std::to_string(n) + mode;
        reset_image();
        ProgramResult r = zortool(c, {{"ZOR_DISK_FAULT", rule}});
        // The directory written from then on fails; a failed format call is caught by the verify
        // that follows it, and a track that verifies is kept.
        if (*mode != '\0' && std::string(call) == "write") {
          EXPECT_NE(r.status, 0) << rule;
        }
        expect_sound(c, rule + " of " + std::to_string(calls), r.status != 0, n == 1);
      }
    }
  }
}

TEST_P(FaultSweep, TheImageFailingToSave) {
  for (const Command& c : {dos2zor_new(), dos2zor_overwrite(), purge(), zero_disk(), zorinit()}) {
    reset_image();
    const std::string image_before = read_file(image());
    ProgramResult r = zortool(c, {{"ZOR_DISK_FAULT", "save"}});
    if (kind() == "imd") {
      // The whole image is saved at the end: refused, it stays as it was.
      EXPECT_EQ(r.status, 255) << c.name << ": " << r.err;
      EXPECT_EQ(read_file(image()), image_before) << c.name;
    }
    expect_sound(c, "save refused", r.status != 0, true);
  }
}

TEST_P(FaultSweep, CopyOffWithEveryHostWriteFailingInTurn) {
  // The image is only read; the host folder keeps its old BIG unless a whole new one replaced it,
  // and holds no part of a file.
  for (bool overwrite : {false, true}) {
    Command c{overwrite ? "ZOR2DOS OVERWRITE" : "ZOR2DOS new files",
              {"ZOR2DOS", "A:", "out", "IMAGE"},
              "",
              {},
              ""};
    if (overwrite) c.args.push_back("OVERWRITE");
    c.writes_medium = false;
    const std::string image_before = read_file(image());
    for (int n = 1; n <= 8; ++n) {
      for (const char* mode : {"", ":from"}) {
        std::string rule = "write:nth=" + std::to_string(n) + mode + ":error=full";
        SCOPED_TRACE(c.name + " " + rule);
        std::string out = dir.file("out");
        for (const std::string& name : folder_names(out)) unlink((out + "/" + name).c_str());
        mkdir(out.c_str(), 0777);
        write_file(out + "/BIG", "the old BIG");
        ProgramResult r = zortool(c, {{"ZOR_DOS_FAULT", rule}});
        EXPECT_EQ(read_file(image()), image_before);
        for (const std::string& name : folder_names(out)) {
          std::string got = read_file(out + "/" + name);
          if (name == "BIG" && got == "the old BIG") continue;
          // Without OVERWRITE the copy of BIG takes the next free name, BIGA.
          std::string zor_name = !overwrite && name == "BIGA" ? "BIG" : name;
          ASSERT_TRUE(before.count(zor_name))
              << "a stray file " << name << " (status " << r.status << ")";
          EXPECT_EQ(got, before[zor_name][0]) << name << " is not whole";
        }
        if (!overwrite) {
          EXPECT_EQ(read_file(out + "/BIG"), "the old BIG");
        }
      }
    }
  }
  expect_sound({"ZOR2DOS", {}, "", {}, ""}, "after the copies", false, true);
}

// A copy of 150 files onto the disk, killed at 200 points spread over the disk calls of its run
// (the n-th transfer as the disk trace counts them, the process dying before it); four shards of
// 50 points each.
class KillSweep : public FaultSweep {};

TEST_P(KillSweep, CopyOntoTheDiskKilledAt200Points) {
  mkdir(dir.file("many").c_str(), 0777);
  for (int i = 0; i < 150; ++i)
    write_file(dir.file("many/F" + std::to_string(i)), block_pattern(20 + i, 1 + i % 3));
  Command c{"DOS2ZOR of 150 files", {"DOS2ZOR", "many", "A:", "IMAGE"}, "", {}, ""};
  int calls = clean_calls(c, "");
  ASSERT_GE(calls, 200);
  int killed = 0;
  for (int i = shard(); i < 200; i += 4) {
    int n = 1 + i * (calls - 1) / 199;
    reset_image();
    ProgramResult r = zortool(c, {{"ZOR_DISK_FAULT", "any:nth=" + std::to_string(n) + ":kill"}});
    EXPECT_EQ(r.status, 128 + SIGKILL) << n;
    killed += r.status == 128 + SIGKILL;
    expect_sound(c, "killed at call " + std::to_string(n) + " of " + std::to_string(calls), false,
                 i % 25 == 0);
    // What the copy had finished is whole too.
    Files after;
    ASSERT_TRUE(live_files(volume_bytes(image(), kind()), &after));
    for (const auto& [name, data] : after) {
      if (before.count(name)) continue;
      std::string want = read_file(dir.file("many/" + name));
      for (const std::string& d : data) {
        EXPECT_EQ(d.substr(0, want.size()), want) << name << " after call " << n;
      }
    }
  }
  EXPECT_EQ(killed, 50);
}

INSTANTIATE_TEST_SUITE_P(Images, FaultSweep, ::testing::Values("flat", "imd"));
INSTANTIATE_TEST_SUITE_P(Images, KillSweep,
                         ::testing::Values("flat/0", "flat/1", "flat/2", "flat/3", "imd/0", "imd/1",
                                           "imd/2", "imd/3"));

}  // namespace

}  // namespace zor
