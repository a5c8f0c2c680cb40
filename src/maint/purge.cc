// The purge command.
//
//   question  confirm_purge on the command line and in the menu
//   walk      purge_walk: one directory block in hand at a time, written back when it changed
//   command   purge_command: the walk, last-file mode, the end-marker move, the count
#include "maint/purge.h"

#include <string>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "core/ui.h"
#include "maint/catalog.h"
#include "maint/command_volume.h"
#include "volume/block_device.h"
#include "volume/directory.h"
#include "volume/names.h"
#include "volume/volume_info.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

constexpr std::size_t kTypePos = 10;  // the type word inside an entry

// Up to the first NUL, as the catalog shows such a name.
std::string cut_at_nul(std::string_view name) {
  return std::string(name.substr(0, name.find('\0')));
}

// The name shown for an entry: the workstation form under WSTN where it applies.
std::string shown_name(const DirEntry& e) {
  return cut_at_nul(pattern_subject(e, g_run.wstn != 0));
}

void set_type(uint8_t* block, int slot, uint16_t type) {
  put_be16(block, static_cast<std::size_t>(slot) * kDirEntryBytes + kTypePos, type);
}

bool report_purging(const std::string& name) { return show_line("Purging: " + name, LINE_RESULT); }

// What the walk leaves for the rest of the command.
struct PurgeWalk {
  int total = 0;           // purges that reached the disk
  int status = 0;          // a directory read or write error, else 0
  bool complete = false;   // every entry up to the end of the directory was seen
  bool live_seen = false;  // a live entry was seen ...
  DirPosition last_live;   // ... and this is the last one
};

// Walks the directory, purging the entries that match. A block in hand is written back when it
// holds purges: after its eighth entry, and where the walk ends, except when the user stopped the
// walk before a file (then nothing of that block is written or counted).
PurgeWalk purge_walk(bool last_file, bool single) {
  PurgeWalk w;
  uint8_t block[kBlockBytes];
  for (int b = 0; b < mounted_volume().volume.dir_blocks; ++b) {
    int r = read_dir_block(block, b);
    if (r < 0) {
      w.status = r;
      return w;
    }
    if (poll_abort()) return w;
    int in_block = 0;
    bool stop = false;
    for (int slot = 0; slot < kEntriesPerBlock && !stop; ++slot) {
      DirEntry e;
      decode_dir_entry(block + slot * kDirEntryBytes, &e);
      if (ends_listing_walk(e)) {
        w.complete = stop = true;
        break;
      }
      if (e.type == TYPE_NULL) continue;
      w.live_seen = true;
      w.last_live = {b, slot};
      if (last_file) continue;
      if (g_run.zor_name_given &&
          !match_name_pattern(pattern_subject(e, g_run.wstn != 0), g_run.zor_pattern))
        continue;
      if (poll_abort()) return w;  // the block in hand is dropped with its purges
      std::string name = shown_name(e);
      int answer = confirm_purge(name);
      if (answer < 0) break;  // Esc at the question: the purges confirmed so far are kept
      if (answer == 0) continue;
      ++in_block;
      report_purging(name);
      set_type(block, slot, TYPE_NULL);
      stop = single;
    }
    // A block with purges is written, also after Esc at a question; a failed write counts none
    // of them.
    if (in_block > 0) {
      r = write_dir_block(block, b);
      if (r < 0) {
        w.status = r;
        return w;
      }
      w.total += in_block;
    }
    if (stop || g_abort) return w;
    if (poll_abort()) return w;
  }
  w.complete = true;  // the directory ran out without an end marker
  return w;
}

// Last-file mode: the last live entry itself becomes the end of the directory. Returns -41 when
// the user pressed Esc at the question, else 0 (a failed read or write lands in w.status).
int purge_last_file(PurgeWalk& w) {
  uint8_t block[kBlockBytes];
  int r = read_dir_block(block, w.last_live.block);
  if (r < 0) {
    w.status = r;
    return 0;
  }
  DirEntry e;
  decode_dir_entry(block + w.last_live.slot * kDirEntryBytes, &e);
  std::string name = cut_at_nul(entry_name(e));
  int answer = confirm_purge(name);
  if (answer < 0) return ERR_ABORTED;
  if (answer == 0) return 0;
  report_purging(name);
  set_type(block, w.last_live.slot, TYPE_END);
  r = write_dir_block(block, w.last_live.block);
  if (r < 0)
    w.status = r;
  else
    ++w.total;
  return 0;
}

// Puts the end marker into the entry after the last live one, so that purged entries behind it
// leave the directory and the space after the last file is free for appending. Done only after a
// walk that saw the whole directory: after a read error, files behind the failed block would be
// cut off. A marker past the last directory block is not written; the result is not reported.
void move_end_marker(const PurgeWalk& w) {
  DirPosition p = w.last_live;
  p = p.slot == kEntriesPerBlock - 1 ? DirPosition{p.block + 1, 0}
                                     : DirPosition{p.block, p.slot + 1};
  if (p.block >= mounted_volume().volume.dir_blocks) return;
  uint8_t block[kBlockBytes];
  if (read_dir_block(block, p.block) < 0) return;
  if (get_be16(block, static_cast<std::size_t>(p.slot) * kDirEntryBytes + kTypePos) == TYPE_END)
    return;  // already there
  set_type(block, p.slot, TYPE_END);
  (void)write_dir_block(block, p.block);  // the marker is a tidy-up; the purge stands without it
}

}  // namespace

int confirm_purge(std::string_view name) {
  if (poll_abort()) return ERR_ABORTED;
  return ask_question(QUESTION_PURGE, name);
}

int purge_command() {
  int r = open_command_volume();
  if (r < 0) return r;
  // The mount refuses HFS disks for ZORPURGE; this also holds when the menu calls the handler.
  if (mounted_volume().hfs) return ERR_HFS;

  const bool last_file = g_run.purge_last_file && !g_run.command_line;
  const bool single = !last_file && g_run.zor_name_given && !g_run.zor_pattern.has_wildcard;
  PurgeWalk w = purge_walk(last_file, single);

  if (last_file && w.live_seen && w.status == 0 && !g_abort) {
    if (purge_last_file(w) < 0) return ERR_ABORTED;
  }
  if (w.complete && w.status == 0 && !g_abort && !single && w.live_seen) move_end_marker(w);

  if (w.total > 0)
    show_line(std::to_string(w.total) + " file(s) purged.\n", LINE_RESULT);
  else
    show_line("No file purged.\n", LINE_RESULT);
  // The status of the last directory write; the caller turns a user's Esc into -41.
  return w.status;
}

}  // namespace zor
