/*
 * Runs zortool commands in-process against drive A:, which is either mapped to a host file or
 * filled with a medium held in memory. The session is set up once; after that each input starts
 * the drives, may insert a medium, runs commands and stops the drives. Inserting comes after
 * start_drives, since that restarts the disk service. Commands share the global run options, so
 * these are reset before each one.
 */
#include "zortool_session.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/messages.h"
#include "core/program_profile.h"
#include "core/run_options.h"
#include "core/ui.h"
#include "floppy/pc_drive.h"
#include "front/command_args.h"
#include "front/commands.h"
#include "fuzz_support.h"
#include "platform/bios_disk.h"
#include "platform/flat_image.h"
#include "volume/volume_builder.h"

namespace fuzz {

// The harness drives zortool's own start, drives and command table.
using namespace zor;

namespace {

// Changes stay in memory.
class MemoryStore : public MediumStore {
 public:
  bool save(TrackSet&, bool, std::string*) override { return true; }
};

void insert(const FlatLayout& layout, std::vector<uint8_t> content) {
  // Shorter content is padded with zeros and longer content is cut, so flat_tracks gets exactly
  // layout.bytes bytes.
  content.resize(layout.bytes, 0);
  auto medium = std::make_unique<TrackMedium>(flat_tracks(layout, content),
                                              std::make_unique<MemoryStore>(), false);
  disk_service_insert_medium(0, std::move(medium));
}

}  // namespace

void start_zortool_session() {
  quiet_standard_streams();
  setenv("ZORTOOLRC", "/dev/null", 1);
  // Values inherited from the calling shell would otherwise reach the session and make the same
  // input behave differently.
  for (const char* v : {"ZOR_A", "ZOR_B", "ZOR_EXP1", "ZOR_EXP2", "ZOR_DISK_FAULT", "ZOR_DOS_FAULT",
                        "ZOR_DISK_TRACE"})
    unsetenv(v);
  // zortool, with its messages on standard output (which goes to /dev/null).
  static const ProgramProfile kQuiet{ProgramId::kZortool, true, {}, false};
  set_program_profile(kQuiet);
}

void start_drives(const std::string& path) {
  // The environment outlasts a call, so an empty path has to remove the mapping an earlier call
  // left behind.
  if (path.empty())
    unsetenv("ZOR_A");
  else
    setenv("ZOR_A", path.c_str(), 1);
  if (start_pc_drives() != 0) std::abort();
}

void insert_flat_image(std::size_t layout_index, const uint8_t* content, std::size_t size) {
  const std::vector<FlatLayout>& layouts = flat_layouts();
  // The modulo lets any input byte choose a layout: with six layouts, 7 would pick number 1.
  insert(layouts[layout_index % layouts.size()], std::vector<uint8_t>(content, content + size));
}

void insert_blank_volume() {
  const FlatLayout& smallest = flat_layouts()[0];
  VolumeBuilder volume(smallest.bytes / 256, 4);
  insert(smallest, volume.bytes);
}

int run_zortool_command(const std::vector<std::string>& args) {
  reset_run_options();
  std::vector<std::string_view> words = views(args);
  // `args` must hold at least the command word, as words[0] is read without a test.
  const Command* word = find_command(words[0]);
  if (word == nullptr || word->action != CommandAction::kHandler) return 1;
  CheckResult checked = check_arguments(word->command, Args(words).subspan(1));
  // Any usage error, stop request or nonzero code from the check ends the run before the handler
  // starts.
  if (checked.usage != USAGE_NONE || checked.stop || checked.code != 0) return 1;
  return run_handler(word->command);
}

void stop_drives() { disk_service_shutdown(); }

}  // namespace fuzz
