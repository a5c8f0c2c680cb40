// The DOS-to-ZOR copy.
//
//   file writer     ZorFileWriter: a file's data blocks in order, with the hole and disk-end tests
//   modes           which conversion and which ZOR type a DOS file gets
//   naming          the ZOR name, the duplicate options, the safe replacement of an old file
//   data            the image and text transfers, 8192 bytes of the DOS file at a time
//   entry           the directory entry of the new file
//   commands        transfer, copy_one_dos_file, dos2zor_command
#include "transfer/dos_to_zor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "core/upper_case.h"
#include "platform/dos_files.h"
#include "platform/dos_find.h"
#include "platform/dos_time.h"
#include "transfer/copy_plan.h"
#include "transfer/dfs_header.h"
#include "transfer/text_import.h"
#include "volume/block_device.h"
#include "volume/directory.h"
#include "volume/names.h"
#include "volume/volume_info.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

constexpr std::size_t kChunkBytes = 8192;

// The DOS file is read into this one buffer, a chunk at a time.
uint8_t g_chunk[kChunkBytes];

uint32_t blocks_for(uint64_t bytes) {
  return static_cast<uint32_t>((bytes + kBlockBytes - 1) / kBlockBytes);
}

// ---------------------------------------------------------------------------------------------
// File writer

// Writes a new file's data from its data start on, block after block. A file in a hole must not
// outgrow the hole; a file at the end of the used area must end on the volume.
class ZorFileWriter : public BlockSink {
 public:
  ZorFileWriter(uint32_t data_start, bool in_hole, int64_t hole_blocks)
      : next_(data_start), in_hole_(in_hole), hole_blocks_(hole_blocks) {}

  int write(const uint8_t* blocks, uint32_t count) override {
    if (in_hole_ && static_cast<int64_t>(written_) + count > hole_blocks_) {
      show_line("Data expanded, won't fit in hole. Retry with append to end of disk option.",
                LINE_MESSAGE);
      return ERR_SHOWN;
    }
    if (!in_hole_ && static_cast<uint64_t>(next_) + count > mounted_volume().volume.total_blocks)
      return ERR_DISK_FULL;
    int r = write_blocks(g_run.drive, next_, count, blocks);
    if (r < 0) return r;
    next_ += count;
    written_ += count;
    return 0;
  }

  uint32_t blocks_written() const { return written_; }

 private:
  uint32_t next_;
  uint32_t written_ = 0;
  bool in_hole_;
  int64_t hole_blocks_;  // room for data in the hole
};

// ---------------------------------------------------------------------------------------------
// Modes

enum class ImportMode {
  kDfsImport,     // the data after a DFS header, as the ZOR file it describes
  kImage,         // the bytes as they are
  kAsciiRecords,  // DOS text into ASCII records
  kText,          // DOS text into a byte stream (NORIX, or BDAT text)
};

struct Import {
  ImportMode mode = ImportMode::kText;
  uint16_t type = TYPE_NORIX;
  bool bdat_header = false;   // a BDAT header block goes in front of the data (BFORMAT options)
  DirEntry dfs_entry;         // the entry a DFS header carries
  uint64_t data_bytes = 0;    // the bytes to take: the file's size, less a DFS header
  uint32_t limit_blocks = 0;  // a DFS import of BDAT, ASCII or SYSTM takes no more blocks; 0: all
};

ImportMode choose_mode(bool dfs_header, bool executable) {
  if (dfs_header) return ImportMode::kDfsImport;
  if (g_run.image || g_run.dfs || (g_run.text_count > 0 && executable)) return ImportMode::kImage;
  if (g_run.ascii_records) return ImportMode::kAsciiRecords;
  return ImportMode::kText;
}

bool is_text_mode(ImportMode mode) {
  return mode == ImportMode::kAsciiRecords || mode == ImportMode::kText;
}

// The mode, type and extent of a DOS file of `size` bytes whose first 512 bytes, when it has
// that many, are `header`.
Import plan_import(const uint8_t* header, int64_t size, bool executable) {
  Import im;
  const bool dfs = header != nullptr && is_valid_dfs_header(header);
  im.mode = choose_mode(dfs, executable);
  im.data_bytes = static_cast<uint64_t>(size);
  if (dfs) {
    im.dfs_entry = dfs_header_entry(header);
    im.type = im.dfs_entry.type;
    im.data_bytes -= kDfsHeaderBytes;
    if (im.type == TYPE_BDAT || im.type == TYPE_ASCII || im.type == TYPE_SYSTM)
      im.limit_blocks = im.dfs_entry.length;
  } else {
    im.type = (g_run.dfs || g_run.text_count > 0) ? TYPE_NORIX : g_run.dest_type;
    im.bdat_header = g_run.bdat_format && im.type == TYPE_BDAT;
  }
  return im;
}

// ---------------------------------------------------------------------------------------------
// Naming

struct ZorName {
  std::string name10;     // blank-padded to 10
  bool replaces = false;  // OVERWRITE found a file of that name
};

// The ZOR name by the uniqueness walk, and what to do about a name that is taken: OVERWRITE
// replaces that file (once the new one is written), SKIP skips, UNIQUE tries the next letter.
// 0, 1 (skipped, with its message) or a read error.
int choose_zor_name(const std::string& dos_name, ZorName* out) {
  if (g_run.zero_disk) {  // the directory is rebuilt: no name is taken
    out->name10 = zor_name_for(dos_name, 0, g_run);
    return 0;
  }
  FoundEntry found;
  auto exists = [&found](const std::string& name) {
    int r = find_name(name.c_str(), &found);
    if (r == ERR_NOT_FOUND) return 0;
    return r < 0 ? r : 1;
  };
  auto build = [&dos_name](int k) { return zor_name_for(dos_name, k, g_run); };
  int r = choose_unique_name(build, exists, !g_run.overwrite && !g_run.skip, &out->name10);
  if (r < 0 || r == NAME_FREE) return r;
  if (r == NAME_TAKEN && g_run.overwrite) {
    out->replaces = true;
    return 0;
  }
  if (r == NAME_TAKEN) {
    show_line("File " + out->name10 + " exists, not copied.", LINE_MESSAGE);
  } else {
    show_line("Too many duplicate file names. Skipping " + dos_name, LINE_MESSAGE);
  }
  return 1;
}

bool comes_before(DirPosition a, DirPosition b) {
  return a.block < b.block || (a.block == b.block && a.slot < b.slot);
}

// The last step of a replacement: the new file is complete and in the directory, so the old
// entries of that name go, every one of them: a replacement killed or failing before this step
// left two live entries of one name, and the next one clears both. An old entry found past the
// slot the new entry took (behind a damaged entry that ends the listing walk) is already out of
// every listing; the end marker now sits at or before it, and purging it would wipe that marker.
int purge_replaced(const ZorName& name, const Allocation& where) {
  if (!name.replaces) return 0;
  std::vector<DirPosition> named;
  if (int r = find_all_named(name.name10.c_str(), &named); r < 0) return r;
  for (const DirPosition& old : named) {
    if (old == where.position) continue;  // the new entry
    if (!where.in_hole && !comes_before(old, where.position)) continue;
    if (int r = purge_entry_at(old); r < 0) return r;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Data

// Both transfers add up in *byte_count the file's bytes on the volume (as read, or converted).
// The first chunk of a file may be in g_chunk already (`preread` bytes, read with the test for a
// DFS header); the chunks are the same either way.

// The next chunk of `want` bytes into g_chunk: the one read already, else from the file.
long next_chunk(DosFile& file, std::size_t want, long* preread) {
  if (*preread >= 0) {
    long n = *preread;
    *preread = -1;
    return n;
  }
  return want > 0 ? file.read(g_chunk, want) : 0;
}

// Image and DFS import: the chunk's blocks, the last one partly filled (zeros after the data;
// for a DFS import of a BDAT file, 0xFF after the bytes its BDAT header counts in its last block).
int copy_image(DosFile& file, const Import& im, long preread, ZorFileWriter* out,
               uint64_t* byte_count) {
  uint64_t left = im.data_bytes;
  if (im.limit_blocks != 0)
    left = std::min<uint64_t>(left, uint64_t{im.limit_blocks} * kBlockBytes);
  const bool bdat_import = im.mode == ImportMode::kDfsImport && im.type == TYPE_BDAT;
  uint32_t bdat_last_bytes = 0;
  bool first = true;
  while (left > 0) {
    if (poll_abort()) return ERR_ABORTED;
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(left, kChunkBytes));
    const long n = next_chunk(file, want, &preread);
    if (n < 0) return ERR_DOS_READ;
    if (n == 0) break;
    const std::size_t got = static_cast<std::size_t>(n);
    const uint32_t blocks = blocks_for(got);
    std::memset(g_chunk + got, 0, blocks * std::size_t{kBlockBytes} - got);
    if (first && bdat_import) {
      BdatHeader header;
      decode_bdat_header(g_chunk, &header);
      bdat_last_bytes = header.last_bytes;
    }
    first = false;
    left -= got;
    *byte_count += got;
    const bool last = left == 0 || got < want;
    if (last && bdat_import && bdat_last_bytes > 0 && bdat_last_bytes < kBlockBytes) {
      uint8_t* tail = g_chunk + (blocks - 1) * std::size_t{kBlockBytes};
      std::memset(tail + bdat_last_bytes, 0xFF, kBlockBytes - bdat_last_bytes);
    }
    if (int r = out->write(g_chunk, blocks); r < 0) return r;
    if (last) break;
  }
  return 0;
}

// ASCII records and text: every chunk through the converter.
int copy_text(DosFile& file, const Import& im, long preread, ZorFileWriter* out,
              uint64_t* byte_count) {
  TextImport text(text_import_rules(g_run), out);
  uint64_t left = im.data_bytes;
  while (true) {
    if (poll_abort()) return ERR_ABORTED;
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(left, kChunkBytes));
    const long n = next_chunk(file, want, &preread);
    if (n < 0) return ERR_DOS_READ;
    const std::size_t got = static_cast<std::size_t>(n);
    left -= got;
    const bool last = left == 0 || got < want;
    if (long r = text.write_converted(g_chunk, got, last); r < 0) return static_cast<int>(r);
    if (last) break;
  }
  *byte_count = text.byte_count();
  return 0;
}

// The BDAT header block of a file copied with a BFORMAT option, at the file's first block.
int write_bdat_header(uint32_t block, uint64_t byte_count) {
  const uint32_t record = static_cast<uint32_t>(g_run.bdat_record_bytes);
  BdatHeader header;
  header.whole_blocks = static_cast<uint32_t>(byte_count / kBlockBytes);
  header.last_bytes = static_cast<uint32_t>(byte_count % kBlockBytes);
  header.records = static_cast<uint32_t>((byte_count + record - 1) / record);
  uint8_t data[kBlockBytes] = {};
  encode_bdat_header(header, data);
  return write_blocks(g_run.drive, block, 1, data);
}

// ---------------------------------------------------------------------------------------------
// Entry

DirEntry make_entry(const Import& im, const ZorName& name, uint32_t start, uint32_t blocks,
                    uint64_t byte_count, const DosFileTime* time) {
  DirEntry e;
  const uint32_t count = static_cast<uint32_t>(byte_count);
  if (im.mode == ImportMode::kDfsImport) {
    e = im.dfs_entry;  // type, volume word and implementation field as the header carried them
  } else {
    e.volume = kVolumeWord;
    e.implementation = default_implementation(
        im.type, count, static_cast<uint32_t>(g_run.bdat_record_bytes), g_run.systm_value);
  }
  e.type = im.type;
  if (e.type == TYPE_NORIX) e.implementation = count;
  if (im.mode != ImportMode::kDfsImport && g_run.implementation_given)
    e.implementation = g_run.implementation;
  set_entry_name(&e, name.name10);
  e.start = start;
  e.length = blocks + (im.bdat_header ? 1 : 0);
  e.date = time ? dos_to_bcd_date(time->date, time->time) : BcdDate{};
  return e;
}

// ---------------------------------------------------------------------------------------------
// Commands

// Allocation, name, data, entry: the steps that put one open DOS file onto the volume.
// `source_bytes` is the file's size when it was opened; `preread` the bytes of its first chunk in
// g_chunk already (-1: none); `allocation` is where the last file of the command went.
int transfer(DosFile& file, const std::string& dos_name, int64_t source_bytes, const Import& im,
             long preread, Allocation* allocation) {
  if (allocation_past_directory(*allocation)) return ERR_DIR_FULL;
  const uint32_t need = blocks_for(im.data_bytes);
  const SpaceRules rules{g_run.use_holes != 0, g_run.zero_disk != 0};
  int r = find_space(need + (im.bdat_header ? 1 : 0), rules, allocation);
  if (r < 0) return r;
  const Allocation where = *allocation;
  if (need > where.trailing_space && !where.in_hole) return ERR_DISK_FULL;
  if (g_run.bdat_format && int64_t{need} + 1 > where.trailing_space) return ERR_DISK_FULL;

  ZorName name;
  r = choose_zor_name(dos_name, &name);
  if (r != 0) return r;
  show_line("ZOR file name is " + name.name10, LINE_RESULT);
  const uint32_t header_blocks = im.bdat_header ? 1 : 0;
  if (poll_abort()) return ERR_ABORTED;

  // The data goes to free space only: the file being replaced keeps its blocks and its entry.
  ZorFileWriter out(where.start + header_blocks, where.in_hole, where.hole_size - header_blocks);
  uint64_t byte_count = 0;
  r = is_text_mode(im.mode) ? copy_text(file, im, preread, &out, &byte_count)
                            : copy_image(file, im, preread, &out, &byte_count);
  if (r == ERR_SHOWN) return 1;  // "Data expanded": skipped, the blocks written stay free
  if (r < 0) return r;
  // A file cut short while it was read would be stored short: it is not added, and the command
  // fails (the blocks written stay free).
  DosFileTime time;
  const int64_t size_now = file.size(&time);
  if (size_now < source_bytes) {
    show_line(
        "DOS file " + dos_name + " became shorter while it was being copied; it was not copied.",
        LINE_MESSAGE);
    return ERR_SHOWN;
  }
  if (poll_abort()) return ERR_ABORTED;
  if (out.blocks_written() == 0) return purge_replaced(name, where);  // an empty file: no entry

  if (im.bdat_header) {
    r = write_bdat_header(where.start, byte_count);
    if (r < 0) return r;
  }
  uint8_t raw[kDirEntryBytes];
  encode_dir_entry(make_entry(im, name, where.start, out.blocks_written(), byte_count,
                              size_now >= 0 ? &time : nullptr),
                   raw);
  r = add_entry(allocation, raw);
  if (r < 0) return r;
  return purge_replaced(name, where);
}

// The DOS files the source names, in the order the directory search gives them. A search that
// cannot read the directory is an access error, not an empty match.
int find_source_files(std::vector<std::string>* names) {
  if (g_run.dos_single_file) {
    names->push_back(g_run.dos_name);
    return 0;
  }
  const bool has_range = g_run.dos_pattern.has_range != 0;
  const std::string pattern = (g_run.dos_is_directory || has_range) ? "*.*" : g_run.dos_name;
  std::vector<std::string> found;
  if (!dos_find_normal_files(dos_host_path(g_run.dos_dir), pattern, &found)) return ERR_DOS_ACCESS;
  NamePattern upper;
  if (has_range) compile_pattern(upper, upper_case(g_run.dos_name));
  for (std::string& name : found) {
    if (has_range && !match_name_pattern(upper_case(name), upper)) continue;
    names->push_back(std::move(name));
  }
  return 0;
}

}  // namespace

int copy_one_dos_file(const std::string& path, const std::string& name, Allocation* allocation) {
  const bool executable = is_executable_name(name) != 0;
  DosFile file;
  const bool opened = file.open_read(path) == 0;
  // The size shown is the open file's; a file that cannot be opened is looked up by its name.
  const int64_t now = opened ? file.size() : dos_file_state(dos_host_path(path)).size;
  show_line("Copying " + path + " (" + std::to_string(now < 0 ? 0 : now) + " bytes)", LINE_RESULT);
  if (!opened) return ERR_DOS_OPEN;
  if (now < 0) return ERR_DOS_READ;

  // A file of at least 512 bytes may start with a DFS header: its first chunk is read to see. With
  // a header the data starts after it; without, that chunk is the data's first.
  long preread = -1;
  const uint8_t* header = nullptr;
  if (now >= kDfsHeaderBytes) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<int64_t>(now, static_cast<int64_t>(kChunkBytes)));
    preread = file.read(g_chunk, want);
    if (preread < kDfsHeaderBytes) return ERR_DOS_READ;
    header = g_chunk;
    if (is_valid_dfs_header(header)) {
      if (now == kDfsHeaderBytes) {
        show_line("File " + path + " is empty. Skipping.", LINE_MESSAGE);
        return 1;
      }
      if (file.seek(kDfsHeaderBytes) != 0) return ERR_DOS_READ;
      preread = -1;
    }
  }
  // The header's entry is taken before the chunk buffer is reused.
  const Import im = plan_import(header, now, executable);
  return transfer(file, name, now, im, preread, allocation);
}

int dos2zor_command() {
  Allocation allocation;  // where the last added entry went, from one file to the next
  int r = mount_with_retry(g_run.drive, hfs_rule(g_run.command));
  if (r < 0) return r;
  if (poll_abort()) return ERR_ABORTED;
  std::vector<std::string> names;
  r = find_source_files(&names);
  if (r < 0) return r;

  int copied = 0, skipped = 0;
  for (const std::string& name : names) {
    const std::string path = dos_join_path(g_run.dos_dir, name);
    r = copy_one_dos_file(path, name, &allocation);
    if (r < 0) return r;
    if (r == 0) {
      ++copied;
      g_run.zero_disk = 0;
    } else {
      ++skipped;
    }
    if (g_abort || g_run.dos_single_file) break;
  }
  if (copied + skipped > 0) {
    show_line(std::to_string(copied) + " file(s) have been copied.", LINE_RESULT);
  } else {
    show_line("File name match not found.", LINE_MESSAGE);
  }
  // A command that copied nothing of what it was asked for has failed; its last line said why.
  if (g_abort) return ERR_ABORTED;
  return copied == 0 ? ERR_SHOWN : 0;
}

}  // namespace zor
