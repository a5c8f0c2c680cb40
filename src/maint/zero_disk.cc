// The zero-disk command.
#include "maint/zero_disk.h"

#include <cstring>
#include <string>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "core/ui.h"
#include "maint/command_volume.h"
#include "volume/block_device.h"
#include "volume/names.h"
#include "volume/volume_info.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

constexpr std::size_t kLabelPos = 2;       // bytes 2-7 of the label block
constexpr std::size_t kDirLengthPos = 16;  // bytes 16-19
constexpr std::size_t kTypePos = 10;       // the type word of the first directory entry

// The label block with the changes the options ask for; false when they ask for none.
bool changed_label_block(uint8_t* block) {
  std::memcpy(block, mounted_volume().label_block, kBlockBytes);
  bool changed = false;
  if (!g_run.new_label.empty()) {
    // As a ZOR name under the default options: letters, digits and _ stay, a "." is dropped,
    // anything else becomes _, so the label always passes the mount's label test.
    std::string label = dos_to_zor_name(g_run.new_label, 0, true);
    std::memcpy(block + kLabelPos, label.data(), kLabelBytes);
    changed = true;
  }
  if (g_run.new_dir_blocks > 0) {
    put_be32(block, kDirLengthPos, static_cast<uint32_t>(g_run.new_dir_blocks));
    changed = true;
  }
  return changed;
}

}  // namespace

int ask_proceed() { return ask_question(QUESTION_PROCEED, "") == 1 ? 1 : 0; }

int zero_disk_command() {
  int r = open_command_volume();
  if (r < 0) return r;

  show_line("Warning: you will lose all data on the ZOR disk in drive " + g_run.drive_text + "!",
            LINE_MESSAGE);
  if (!ask_proceed()) return 0;  // nothing written (after Esc the caller ends with -41)

  // The label goes first: when it cannot be written, the directory stays as it was.
  uint8_t label[kBlockBytes];
  if (changed_label_block(label)) {
    r = write_blocks(g_run.drive, 0, 1, label);
    if (r < 0) return r;
  }
  uint8_t dir[kBlockBytes];
  r = read_dir_block(dir, 0);
  if (r < 0) return r;
  put_be16(dir, kTypePos, TYPE_END);
  return write_dir_block(dir, 0);
}

}  // namespace zor
