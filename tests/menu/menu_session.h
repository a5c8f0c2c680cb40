// What the menu's terminal tests share: an image of small files on drive A:, the mapping that
// puts it there with no other drive, and zortool run on the command line over it.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "volume/volume_builder.h"

namespace zor {

// A flat 5 1/4-inch image (1,056 blocks) labelled `label`, with `files` one-block NORIX files
// F01, F02, ...
inline std::string image_of_files(const TempDir& dir, const char* label, int files) {
  VolumeBuilder v(1056, 4, label);
  for (int i = 1; i <= files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d", i);
    v.append(name, 1);
  }
  std::string path = dir.file("a.img");
  write_file(path, std::string(v.bytes.begin(), v.bytes.end()));
  return path;
}

// `image` as drive A:, and no drive B: or external drive.
inline std::vector<std::pair<std::string, std::string>> drive_a_env(const std::string& image) {
  return {{"ZORTOOLRC", "/dev/null"},
          {"ZOR_A", image},
          {"ZOR_B", ""},
          {"ZOR_EXP1", ""},
          {"ZOR_EXP2", ""}};
}

// zortool on the command line with `image` as drive A:, `keys` on standard input.
inline ProgramResult zortool_on_a(const std::string& image, std::vector<std::string> args,
                                  const std::string& keys = "") {
  ProgramRun run;
  run.path = ZORTOOL_PATH;
  run.args = std::move(args);
  run.env = drive_a_env(image);
  run.stdin_text = keys;
  return run_program(run);
}

}  // namespace zor
