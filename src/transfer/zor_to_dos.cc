// The ZOR-to-DOS copy.
//
// Map: the command (mount, directory walk, summary); one file (selection, extent, DOS name,
// transfer, commit); the transfer loop by output form; the mapping of DOS file errors.
//
// A file is read 32 blocks at a time into one fixed 8192-byte buffer; text goes through the
// 1024-byte buffer of TextOutput. Each new DOS file is written under a temporary name; at the end
// of the command the data of all of them goes to the disk at once and then they are renamed to
// their own names, so a failed, stopped or killed copy leaves an old file of that name as it was
// and no partial file behind. The destination folder is listed once per command.
#include "transfer/zor_to_dos.h"

#include <algorithm>
#include <string>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "platform/dos_files.h"
#include "platform/dos_find.h"
#include "transfer/dfs_header.h"
#include "transfer/text_converters.h"
#include "volume/block_device.h"
#include "volume/directory.h"
#include "volume/names.h"
#include "volume/workstation_name.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

constexpr const char* kIncompatible = "File type is incompatible with requested copy. Skipping %s";
constexpr const char* kEmpty = "File %s is empty. Skipping.";
constexpr const char* kTooManyDuplicates = "Too many duplicate file names. Skipping %s";
constexpr const char* kExists = "File %s exists, not copied.";
constexpr const char* kReadOnly = "Dest. file read-only. Can't overwrite. Skipping %s";
constexpr const char* kCopying = "Copying %s to %s";
constexpr const char* kCopiedCount = "%d file(s) have been copied.";
constexpr const char* kNoMatch = "File name match not found.";

constexpr int kCopied = 0;
constexpr int kSkipped = 1;
constexpr int kProceed = 2;  // internal: the file's copy goes on
constexpr uint8_t kCtrlZ = 0x1A;

// The one transfer buffer: 32 blocks.
uint8_t g_transfer[kTransferBlocks * kBlockBytes];

// The command's destination folder, and the files copied that wait for their names.
DosFolderNames g_names;
DosCommits g_commits;

// --- DOS file errors -------------------------------------------------------------------------

// Creating the file: a protected disk or directory, or a missing path, is -49.
int create_error(DosFileError dos_error) {
  switch (dos_error) {
    case DOS_ERROR_ACCESS_DENIED:
    case DOS_ERROR_PATH_NOT_FOUND:
    case DOS_ERROR_WRITE_PROTECT:
      return ERR_DOS_WRITE_PROTECTED;
    default:
      return ERR_DOS_CREATE;
  }
}

// Writing and flushing it.
int write_error(DosFileError dos_error) {
  switch (dos_error) {
    case DOS_OK:
      return 0;
    case DOS_ERROR_DISK_FULL:
      return ERR_DOS_DISK_FULL;
    case DOS_ERROR_ACCESS_DENIED:
    case DOS_ERROR_BAD_HANDLE:
    case DOS_ERROR_WRITE_PROTECT:
      return ERR_DOS_WRITE_PROTECTED;
    default:
      return ERR_DOS_WRITE;
  }
}

int write_bytes(DosNewFile* file, const uint8_t* data, std::size_t size) {
  return write_error(file->write(data, size));
}

// --- The file's extent -----------------------------------------------------------------------

// What is read from the volume and how much of it goes to DOS.
struct Extent {
  uint32_t start = 0;
  uint32_t blocks = 0;
  uint64_t bytes = 0;  // image and BDAT text: the bytes written (never past `blocks`)
};

std::string entry_display_name(const uint8_t* entry) {
  std::string name(reinterpret_cast<const char*>(entry), kNameBytes);
  std::size_t nul = name.find('\0');
  if (nul != std::string::npos) name.resize(nul);
  return name;
}

bool single_dos_file() { return g_run.dos_single_file != 0; }

// A file that is reported empty and skipped; -12 where the user named the one DOS file to fill.
int empty_file(const std::string& name, bool single_file_is_error) {
  if (single_file_is_error && single_dos_file()) return ERR_EMPTY_SOURCE;
  show_line(fill_text(kEmpty, {name}), LINE_MESSAGE);
  return kSkipped;
}

// The extent of the file: kProceed, or kSkipped or an error. Data is read only within the
// entry's own blocks, whatever its byte counts claim.
int file_extent(const DirEntry& entry, const std::string& name, OutputForm form, Extent* extent) {
  extent->start = entry.start;
  extent->blocks = entry.length;
  extent->bytes = static_cast<uint64_t>(entry.length) * kBlockBytes;
  if (entry.type == TYPE_NORIX) {
    uint64_t count = entry.implementation;
    if (count == 0) return empty_file(name, true);
    extent->bytes = std::min(count, extent->bytes);
    extent->blocks = static_cast<uint32_t>((extent->bytes + kBlockBytes - 1) / kBlockBytes);
    return kProceed;
  }
  if (form != OutputForm::kBdatText) return kProceed;
  if (entry.length == 0) return empty_file(name, false);
  uint8_t header_block[kBlockBytes];
  if (int r = read_blocks(g_run.drive, entry.start, 1, header_block); r < 0) return r;
  BdatHeader header;
  decode_bdat_header(header_block, &header);
  uint32_t last = std::min<uint32_t>(header.last_bytes, kBlockBytes);
  uint64_t data_blocks = static_cast<uint64_t>(header.whole_blocks) + (last ? 1 : 0);
  if (data_blocks == 0) return empty_file(name, false);
  uint64_t bytes = static_cast<uint64_t>(header.whole_blocks) * kBlockBytes + last;
  uint32_t room = entry.length - 1;
  if (data_blocks > room) {
    data_blocks = room;
    bytes = static_cast<uint64_t>(room) * kBlockBytes;
  }
  if (data_blocks == 0) return empty_file(name, false);
  extent->start = entry.start + 1;
  extent->blocks = static_cast<uint32_t>(data_blocks);
  extent->bytes = bytes;
  return kProceed;
}

// --- The DOS name ----------------------------------------------------------------------------

struct Destination {
  std::string name;      // the DOS name the file gets in its folder
  std::string dos_path;  // as shown: the directory and the DOS name
  std::string target;    // the DOS path the file gets: dos_path, or the spelling of the file
                         // it replaces
  bool replace = false;
};

// Chooses the DOS name with the uniqueness letters and the duplicate options. kCopied with
// *dest filled, kSkipped after its message, or a negative error.
int choose_destination(const std::string& zor_name, Destination* dest) {
  auto build = [&](int k) {
    return g_run.dos_is_directory ? dos_name_for(zor_name, k, g_run)
                                  : normalize_dos_name(g_run.dos_name, k);
  };
  auto exists = [&](const std::string& name) {
    std::string found;
    return g_names.lookup(name, &found) == DOS_PATH_MISSING ? 0 : 1;
  };
  std::string name;
  int chosen = choose_unique_name(build, exists, g_run.unique > 0, &name);
  if (chosen < 0) return chosen;
  dest->name = name;
  dest->dos_path = dos_join_path(g_run.dos_dir, name);
  dest->target = dest->dos_path;
  if (chosen == NAME_EXHAUSTED) {
    show_line(fill_text(kTooManyDuplicates, {zor_name}), LINE_MESSAGE);
    return kSkipped;
  }
  if (chosen == NAME_FREE) return kCopied;
  if (g_run.skip) {
    show_line(fill_text(kExists, {dest->dos_path}), LINE_MESSAGE);
    return kSkipped;
  }
  // Overwrite: only a file that may be written. A directory or anything that cannot be examined
  // under that name is not a file to overwrite either.
  std::string found;
  DosPathKind kind = g_names.lookup(name, &found);
  dest->name = found;
  dest->target = dos_join_path(g_run.dos_dir, found);
  if (kind != DOS_PATH_FILE || dos_file_state(dos_host_path(dest->target)).read_only) {
    show_line(fill_text(kReadOnly, {zor_name}), LINE_MESSAGE);
    return kSkipped;
  }
  dest->replace = true;
  return kCopied;
}

// --- The transfer ----------------------------------------------------------------------------

TextKind text_kind(uint16_t type) {
  switch (type) {
    case TYPE_ASCII:
      return TextKind::kAscii;
    case TYPE_NORIX:
      return TextKind::kNorix;
    case TYPE_TEXT:
      return TextKind::kText;
    default:
      return TextKind::kT90Data;
  }
}

// The logical record of a T90 type (0xE0xx) is bytes 30-31 little-endian; of other types the
// big-endian value of bytes 30-31 times 2.
uint32_t record_length(const DirEntry& entry) {
  uint16_t low = entry.implementation_low();
  if ((entry.type & 0xFF00) == 0xE000)
    return static_cast<uint32_t>((low >> 8) | ((low & 0xFF) << 8));
  return static_cast<uint32_t>(low) * 2;
}

// Reads the extent chunk by chunk and hands each chunk to `take` (0 to go on, 1 when no more is
// wanted, or an error).
template <typename Take>
int read_chunks(const Extent& extent, Take take) {
  uint32_t block = extent.start;
  uint32_t left = extent.blocks;
  while (left > 0) {
    if (poll_abort()) return ERR_ABORTED;
    uint32_t n = std::min(left, kTransferBlocks);
    if (int r = read_blocks(g_run.drive, block, n, g_transfer); r < 0) return r;
    int taken = take(n);
    if (taken != 0) return taken < 0 ? taken : 0;
    block += n;
    left -= n;
  }
  return 0;
}

// Image and BDAT text: the chunks' bytes up to the extent's byte count.
int transfer_bytes(const Extent& extent, DosNewFile* file) {
  uint64_t due = extent.bytes;
  return read_chunks(extent, [&](uint32_t blocks) {
    uint64_t n = std::min<uint64_t>(due, static_cast<uint64_t>(blocks) * kBlockBytes);
    if (int r = write_bytes(file, g_transfer, static_cast<std::size_t>(n)); r < 0) return r;
    due -= n;
    return due == 0 ? 1 : 0;
  });
}

int transfer_text(const DirEntry& entry, const Extent& extent, DosNewFile* file) {
  TextKind kind = text_kind(entry.type);
  TextOutput out(
      [file](const uint8_t* data, std::size_t size) { return write_bytes(file, data, size); },
      g_run.format_on != 0);
  out.set_threshold(text_flush_threshold(kind));
  TextConverter converter(kind, extent.bytes, record_length(entry));
  int r = read_chunks(extent, [&](uint32_t blocks) {
    return converter.feed(g_transfer, static_cast<std::size_t>(blocks) * kBlockBytes, out);
  });
  if (r < 0) return r;
  return converter.finish(out);
}

// Writes the whole DOS file: header, data and end byte.
int transfer(const DirEntry& entry, const CopyPlan& plan, const Extent& extent, DosNewFile* file) {
  if (plan.dfs_header) {
    uint8_t header[kDfsHeaderBytes];
    encode_dfs_header(entry, header);
    if (int r = write_bytes(file, header, sizeof header); r < 0) return r;
  }
  switch (plan.form) {
    case OutputForm::kText:
      return transfer_text(entry, extent, file);
    case OutputForm::kBdatText: {
      if (int r = transfer_bytes(extent, file); r < 0) return r;
      return write_bytes(file, &kCtrlZ, 1);
    }
    case OutputForm::kImage:
      return transfer_bytes(extent, file);
  }
  return ERR_UNKNOWN;
}

// Gives the files copied so far their names. A failure ends the command with its error (unless
// another came first); the files from the failing one on were not copied after all.
int name_copied_files(int result, int* copied) {
  int waiting = g_commits.size();
  int named = 0;
  DosFileError r = g_commits.flush(&named);
  if (r == DOS_OK) return result;
  *copied -= waiting - named;
  return result < 0 ? result : write_error(r);
}

}  // namespace

int copy_one_zor_file(const uint8_t* raw) {
  if (poll_abort()) return ERR_ABORTED;
  DirEntry entry;
  decode_dir_entry(raw, &entry);
  std::string name = entry_display_name(raw);

  CopyPlan plan = plan_zor_copy(entry.type, g_run, program_profile().program);
  if (!plan.copied) {
    show_line(fill_text(kIncompatible, {name}), LINE_MESSAGE);
    return kSkipped;
  }
  Extent extent;
  if (int r = file_extent(entry, name, plan.form, &extent); r != kProceed) return r;

  if (poll_abort()) return ERR_ABORTED;
  Destination dest;
  if (int r = choose_destination(name, &dest); r != kCopied) return r;

  DosNewFile file;
  if (DosFileError r = file.create(dest.target, g_names.may_hold_temps_of(dest.name)); r != DOS_OK)
    return create_error(r);
  show_line(fill_text(kCopying, {name, dest.dos_path}), LINE_RESULT);
  if (int r = transfer(entry, plan, extent, &file); r < 0) return r;  // the file is discarded
  DosFileTime time;
  bool dated = bcd_date_to_dos(entry.date, &time.date, &time.time);
  if (DosFileError r = file.finish(dated ? &time : nullptr, dest.replace, &g_commits); r != DOS_OK)
    return write_error(r);
  g_names.add(dest.name);
  poll_abort();
  return kCopied;
}

int zor2dos_command() {
  // zor2dos asks for the disk before it first opens the drive (with PAUSE only).
  if (program_profile().program == ProgramId::kZor2dos) prompt_insert_disk(0);
  if (g_abort) return ERR_ABORTED;
  if (int r = mount_with_retry(g_run.drive, hfs_rule(g_run.command)); r < 0) return r;
  if (poll_abort()) return ERR_ABORTED;

  g_names.load(g_run.dos_dir);
  bool first_match_only = g_run.zor_name_given && !g_run.zor_pattern.has_wildcard;
  int copied = 0;
  int skipped = 0;
  int result = 0;
  DirWalk walk(WALK_LISTING);
  int step;
  while ((step = walk.next()) > 0) {
    const DirEntry& entry = walk.entry();
    if (entry.type == TYPE_NULL) continue;
    if (g_run.zor_name_given &&
        !match_name_pattern(pattern_subject(entry, g_run.wstn != 0), g_run.zor_pattern))
      continue;
    result = copy_one_zor_file(walk.raw());
    if (result < 0) break;
    ++(result == kCopied ? copied : skipped);
    if (g_commits.full() && (result = name_copied_files(result, &copied)) < 0) break;
    if (g_abort || first_match_only) break;
  }
  if (step < 0 && result >= 0) result = step;
  // The files copied get their names, whatever ended the walk.
  result = name_copied_files(result, &copied);

  if (result < 0 || g_abort || copied + skipped > 0) {
    show_line(fill_text(kCopiedCount, {std::to_string(copied)}), LINE_RESULT);
  } else {
    show_line(kNoMatch, LINE_MESSAGE);
  }
  if (result < 0) return result;
  // Stopped between files: the rest was not copied. A command that copied nothing of what it
  // was asked for has failed, and its last line said why.
  if (g_abort) return ERR_ABORTED;
  return copied == 0 ? ERR_SHOWN : 0;
}

}  // namespace zor
