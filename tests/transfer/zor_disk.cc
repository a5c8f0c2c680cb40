/*
 * Builds a small ZOR volume in memory, saves it as a flat image and runs the two copy programs on
 * it. file() lays each file's data behind the one before and adds its directory entry; save()
 * writes out the bytes as they stand, so files must be added first. Both runners share run(),
 * which fixes the environment so that settings left in the caller's shell do not change a result.
 */
#include "transfer/zor_disk.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

namespace zor {

// Data starts behind blocks 0 and 1 and the directory: with 14 directory blocks the first file
// lands at block 16.
ZorDisk::ZorDisk(uint32_t total_blocks, uint32_t dir_blocks)
    : volume(total_blocks, dir_blocks), next_(2 + dir_blocks) {}

ZorDisk& ZorDisk::file(const std::string& name, uint16_t type, const std::string& data,
                       uint32_t implementation, uint32_t blocks, BcdDate date) {
  // Rounds up, so 257 bytes need 2 blocks, and empty data needs none unless `blocks` asks for
  // some.
  uint32_t needed = static_cast<uint32_t>((data.size() + kBlockBytes - 1) / kBlockBytes);
  blocks = std::max(blocks, needed);
  std::memcpy(volume.block(next_), data.data(), data.size());
  volume.add({name, type, next_, blocks, date, implementation});
  last_start_ = next_;
  next_ += blocks;
  return *this;
}

void ZorDisk::save(const std::string& path) const {
  write_file(path, std::string(volume.bytes.begin(), volume.bytes.end()));
}

namespace {

ProgramResult run(const char* program, const TempDir& dir, const std::string& image,
                  std::vector<std::string> args,
                  std::vector<std::pair<std::string, std::string>> env,
                  const std::string& stdin_text) {
  ProgramRun r;
  r.path = program;
  r.args = std::move(args);
  r.env = {{"ZORTOOLRC", "/dev/null"}, {"ZOR_A", image}};
  r.env.insert(r.env.end(), env.begin(), env.end());
  r.unset_env = {"ZOR_B", "ZOR_EXP1", "ZOR_EXP2", "ZOR_DISK_TRACE"};
  for (const char* name : {"ZOR_DISK_FAULT", "ZOR_DOS_FAULT"}) {
    // A fault setting inherited from the shell would upset an ordinary run, so it is unset unless
    // `env` passes it.
    bool given =
        std::any_of(env.begin(), env.end(), [&](const auto& e) { return e.first == name; });
    if (!given) r.unset_env.push_back(name);
  }
  r.cwd = dir.path();
  r.stdin_text = stdin_text;
  return run_program(r);
}

}  // namespace

ProgramResult run_zortool(const TempDir& dir, const std::string& image,
                          std::vector<std::string> args,
                          std::vector<std::pair<std::string, std::string>> env,
                          const std::string& stdin_text) {
  return run(ZORTOOL_PATH, dir, image, std::move(args), std::move(env), stdin_text);
}

ProgramResult run_zor2dos(const TempDir& dir, const std::string& image,
                          std::vector<std::string> args,
                          std::vector<std::pair<std::string, std::string>> env,
                          const std::string& stdin_text) {
  return run(ZOR2DOS_PATH, dir, image, std::move(args), std::move(env), stdin_text);
}

std::vector<std::string> folder_names(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order; sorting lets a test compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zor
