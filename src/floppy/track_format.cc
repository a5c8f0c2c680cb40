// Track formatting and verification.
//
// Sections: the tables (geometry, media type, parameter tables, interleave and skew, the
// information sector); the vector's save slot; the run: pre-format, format_track, the
// information track and the track loop.
#include "floppy/track_format.h"

#include <cstring>

#include "floppy/floppy.h"
#include "floppy/machine_services.h"
#include "floppy/pc_drive.h"
#include "platform/bios_disk.h"
#include "volume/volume_info.h"

namespace zor {

int g_format_failing_track = 0;

// --- Tables ----------------------------------------------------------------------------------

FormatGeometry format_geometry(int kind, int size_code) {
  static const int kSectors3[] = {16, 9, 5};  // kind 3 for codes 1..3; kind 4 has twice as many
  int code = size_code >= 1 && size_code <= 3 ? size_code : 1;
  switch (kind) {
    case 2:
      return {66, 0, 1, 0, 16};
    case 3:
      return {77, 3, 2, 1, kSectors3[code - 1]};
    case 4:
      return {77, 3, 2, 1, 2 * kSectors3[code - 1]};
    default:
      return {33, 2, 2, 0, 16};
  }
}

int format_media_type(int bios_drive_type, int kind) {
  // Columns: kinds 1..4.
  static const int kWithChangeLine[] = {1, 1, 1, 3};
  static const int kWithoutChangeLine[] = {1, 3, 4, 3};
  if (kind < 1 || kind > 4) return 3;
  if (bios_drive_type == 2) return kWithChangeLine[kind - 1];
  if (bios_drive_type == 1) return kWithoutChangeLine[kind - 1];
  return 3;
}

void build_format_table(int kind, int size_code, uint8_t table[11]) {
  static const uint8_t kInitial[11] = {0xDF, 0x02, 0x25, 0x01, 0x10, 0x18,
                                       0xFF, 0x2C, 0xFF, 0x0F, 0x08};
  static const uint8_t kKind4FormatGaps[] = {58, 96, 122};
  std::memcpy(table, kInitial, sizeof kInitial);
  FormatGeometry g = format_geometry(kind, size_code);
  table[3] = static_cast<uint8_t>(size_code);
  table[4] = static_cast<uint8_t>(g.sectors_per_track);
  table[5] = 24;  // gap for reading and writing
  table[7] = 50;  // gap for formatting
  table[8] = 0x00;
  if (kind == 1) table[7] = 44;
  if (kind == 2) table[7] = 46;
  if (kind == 3) table[5] = 14;
  if (kind == 4) {
    if (size_code == 2) table[5] = 42;
    if (size_code == 3) table[5] = 54;
    table[7] = kKind4FormatGaps[(size_code >= 1 && size_code <= 3 ? size_code : 1) - 1];
  }
}

void build_preformat_table(int kind, uint8_t table[11]) {
  static const uint8_t kPreformat[11] = {0xDF, 0x02, 0x25, 0x02, 0x09, 0x18,
                                         0xFF, 0x32, 0xFF, 0x0F, 0x08};
  std::memcpy(table, kPreformat, sizeof kPreformat);
  table[4] = kind == 4 ? 18 : 9;
}

void build_interleave_table(int sectors, int interleave, int first_sector,
                            uint8_t table[kMaxTrackSectors]) {
  std::memset(table, 0xFF, kMaxTrackSectors);
  if (sectors < 1 || sectors > kMaxTrackSectors) return;
  table[0] = static_cast<uint8_t>(first_sector);
  int p = 0;
  for (int i = 1; i < sectors; ++i) {
    p = (p + interleave) % sectors;
    while (table[p] != 0xFF) p = (p + 1) % sectors;
    table[p] = static_cast<uint8_t>(first_sector + i);
  }
}

int track_skew(int cylinder, int head, int heads, int sectors) {
  return ((heads * cylinder + head) * 2) % sectors;
}

void build_id_list(int cylinder, int head, int heads, int sectors, int size_code,
                   const uint8_t table[kMaxTrackSectors], uint8_t ids[4 * kMaxTrackSectors]) {
  int k = track_skew(cylinder, head, heads, sectors);
  for (int i = 0; i < sectors; ++i) {
    uint8_t* id = ids + 4 * i;
    id[0] = static_cast<uint8_t>(cylinder);
    id[1] = static_cast<uint8_t>(head);
    id[2] = table[(i + sectors - k) % sectors];
    id[3] = static_cast<uint8_t>(size_code);
  }
}

void info_sector_header(int i, int sectors, int size_code, int interleave, uint8_t format_gap,
                        uint8_t out[16]) {
  std::memset(out, 0xFF, 16);
  int number = kInfoFirstSector + i;
  if (number == kInfoFirstSector) {
    out[0] = 0xE6;
    out[1] = 0x00;
    out[2] = 0x00;
  } else if (number == kInfoSector) {
    const uint8_t header[16] = {0x50,
                                0x02,
                                0x88,
                                static_cast<uint8_t>(sectors),
                                static_cast<uint8_t>(size_code),
                                static_cast<uint8_t>(interleave),
                                0x02,
                                0x01,
                                0xA3,
                                0x01,
                                0xA3,
                                0xE6,
                                0x32,
                                0x16,
                                format_gap,
                                0xFF};
    std::memcpy(out, header, sizeof header);
  }
}

int progress_offset(int cylinder, int data_cylinders) {
  return data_cylinders > 40 ? cylinder / 2 : cylinder;
}

// --- The vector's save slot ------------------------------------------------------------------

namespace {
const uint8_t* g_saved_vector = nullptr;  // null: the BIOS's own table
}  // namespace

void format_dpt_save() { g_saved_vector = dos_get_disk_table_vector(); }

void format_dpt_restore() { dos_set_disk_table_vector(g_saved_vector); }

// --- The run ---------------------------------------------------------------------------------

namespace {

// What one run works with, local to floppy_format. The tables stay installed through vector 1Eh
// while the run goes on; the vector is put back before the run ends.
struct FormatRun {
  const FormatRequest* request = nullptr;
  const FormatDialogue* dialogue = nullptr;
  FormatGeometry geometry{};
  int media_type = 3;
  uint8_t table[11] = {};
  uint8_t preformat_table[11] = {};
  uint8_t interleave[kMaxTrackSectors] = {};
  uint8_t ids[4 * kMaxTrackSectors] = {};
};

int drive(const FormatRun& run) { return run.request->unit; }
bool abort_requested(const FormatRun& run) { return run.dialogue->abort_requested(); }
bool is_a_or_b(const FormatRun& run) { return drive(run) == 0 || drive(run) == 1; }
uint8_t status_of(int result) { return static_cast<uint8_t>(result & 0xFF); }

// The interleave table for the working geometry's first sector number.
void build_interleave_table(FormatRun& run) {
  zor::build_interleave_table(g_floppy_geometry.sectors_per_track, run.request->interleave,
                              g_floppy_geometry.first_sector, run.interleave);
}

// The disk in the PC's own layout first (512-byte sectors on the first two cylinders), so that a
// drive that identifies media by their first tracks meets a regular disk; results do not count.
void preformat(FormatRun& run) {
  int n = run.preformat_table[4];
  disk_reset(drive(run));
  replace(run.preformat_table);
  for (int c = 0; c < 2; ++c) {
    for (int h = 0; h < run.geometry.heads; ++h) {
      uint8_t ids[4 * kMaxTrackSectors];
      for (int i = 0; i < n; ++i) {
        uint8_t* id = ids + 4 * i;
        id[0] = static_cast<uint8_t>(c);
        id[1] = static_cast<uint8_t>(h);
        id[2] = static_cast<uint8_t>(i + 1);
        id[3] = 2;
      }
      format_flex(drive(run), n, h, c, ids);
    }
  }
}

// Formats one track with the skewed interleave. The BIOS status of the last attempt, as a signed
// byte: 0, 3 (write-protected), -128 (time-out) or another failure.
int format_track(FormatRun& run, int c, int h) {
  const FormatGeometry& g = run.geometry;
  int sectors = g.sectors_per_track;
  build_id_list(c, h, g.heads, sectors, run.request->size_code, run.interleave, run.ids);
  if (h == 0) run.dialogue->show_progress(progress_offset(c, g.data_cylinders), ".");
  int ax = format_flex(drive(run), sectors, h, c, run.ids);
  if (c == 0 && ax != 0) {
    disk_reset(drive(run));
    ax = format_flex(drive(run), sectors, h, c, run.ids);
  }
  return static_cast<int8_t>(ax >> 8);
}

// Cylinder 79 of head h once more, with sectors numbered from 97, the format described in 98.
// 0, FORMAT_ABORTED, or the last failed sector write (later sectors are still written).
int write_info_track(FormatRun& run, int h) {
  const FormatRequest& r = *run.request;
  int sectors = run.geometry.sectors_per_track;
  int16_t first = g_floppy_geometry.first_sector;
  // The fill byte stays 0xFF for the rest of the run.
  run.table[8] = 0xFF;
  g_floppy_geometry.first_sector = kInfoFirstSector;
  build_interleave_table(run);
  replace(run.table);
  uint8_t* buffer = g_ident_buffer;
  std::memset(buffer, 0xFF, sizeof g_ident_buffer);

  disk_reset(drive(run));
  disk_set_media_type(drive(run), run.media_type);
  replace(run.table);
  format_track(run, kInfoCylinder, h);
  disk_reset(drive(run));

  int result = 0;
  if (abort_requested(run)) {
    result = FORMAT_ABORTED;
  } else {
    for (int i = 0; i < sectors; ++i) {
      info_sector_header(i, sectors, r.size_code, r.interleave, run.table[7], buffer);
      disk_reset(drive(run));
      if (abort_requested(run)) {
        result = FORMAT_ABORTED;
        break;
      }
      int w = floppy_write_chs(drive(run), kInfoCylinder, h, kInfoFirstSector + i, buffer);
      if (w < 0) result = w;
    }
  }
  // The next track (head 1 of cylinder 79) is formatted with the disk's own numbering again.
  g_floppy_geometry.first_sector = first;
  build_interleave_table(run);
  return result;
}

// Verifies track (c, h) after its format; on failure formats it twice more, each time verified.
// 0, or the last verify's result (0xFF00 | status). With write protection suspected the first
// failure ends the run: *ended is set to its result.
int format_and_verify(FormatRun& run, int c, int h, bool write_protect_suspected, int* ended) {
  const FormatGeometry& g = run.geometry;
  int v = verify_track(drive(run), c, h, g_floppy_geometry.first_sector, g.sectors_per_track);
  if (v == 0) return 0;
  disk_reset(drive(run));
  if (write_protect_suspected) {
    *ended = status_of(v) == DISK_TIMEOUT ? FORMAT_NO_DISK : FORMAT_WRITE_PROTECTED;
    return v;
  }
  format_track(run, c, h);
  v = verify_track(drive(run), c, h, g_floppy_geometry.first_sector, g.sectors_per_track);
  if (v == 0) return 0;
  disk_reset(drive(run));
  format_track(run, c, h);
  return verify_track(drive(run), c, h, g_floppy_geometry.first_sector, g.sectors_per_track);
}

int track_loop(FormatRun& run) {
  const FormatGeometry& g = run.geometry;
  int kind = run.request->kind;
  g_format_failing_track = 0;
  bool write_protect_suspected = false;
  int info_error = 0;

  if (kind >= 2) preformat(run);
  disk_reset(drive(run));
  disk_set_media_type(drive(run), run.media_type);
  replace(run.table);

  int cylinders = g.data_cylinders + g.extra_cylinders;
  for (int c = 0; c < cylinders; ++c) {
    if (abort_requested(run)) return FORMAT_ABORTED;
    if (c == 0 && kind >= 2) {
      int s = format_track(run, 0, 0);
      disk_reset(drive(run));
      if (s == DISK_WRITE_PROTECTED && is_a_or_b(run)) return FORMAT_WRITE_PROTECTED;
    }
    for (int h = 0; h < g.heads; ++h) {
      if (abort_requested(run)) return FORMAT_ABORTED;
      int s = format_track(run, c, h);
      if (s == DISK_WRITE_PROTECTED) {
        // The expander's drives may report protection where the disk is not protected: the
        // verify decides.
        if (is_a_or_b(run)) return FORMAT_WRITE_PROTECTED;
        write_protect_suspected = true;
      }
      disk_reset(drive(run));
      if (abort_requested(run)) return FORMAT_ABORTED;
      int ended = FORMAT_OK;
      int v = format_and_verify(run, c, h, write_protect_suspected, &ended);
      if (ended != FORMAT_OK) return ended;
      if (v != 0 && c < g.data_cylinders) {
        g_format_failing_track = c;
        return status_of(v) == DISK_TIMEOUT ? FORMAT_NO_DISK : FORMAT_TRACK_FAILED;
      }
      if (c == kInfoCylinder && kind >= 3) {
        int w = write_info_track(run, h);
        if (w == FORMAT_ABORTED) return FORMAT_ABORTED;
        if (w < 0 && h == 1) info_error = w;
      }
    }
  }
  g_format_failing_track = cylinders;
  run.dialogue->creating_directory();
  int r = write_pc_directory(*run.request, *run.dialogue);
  if (r == FORMAT_OK && info_error != 0) write_info_track(run, 1);
  return r;
}

}  // namespace

int floppy_format(const FormatRequest& request, const FormatDialogue& dialogue) {
  FormatRun run;
  run.request = &request;
  run.dialogue = &dialogue;
  int bios_drive_type = request.unit >= 0 && request.unit < kMaxPcDrives
                            ? pc_drives().drive[request.unit].bios_drive_type
                            : 0;
  FormatGeometry g = format_geometry(request.kind, request.size_code);
  run.geometry = g;
  g_floppy_geometry.kind = static_cast<int16_t>(request.kind);
  g_floppy_geometry.size_code = static_cast<int16_t>(request.size_code);
  g_floppy_geometry.sectors_per_track = static_cast<int16_t>(g.sectors_per_track);
  g_floppy_geometry.heads = static_cast<int16_t>(g.heads);
  g_floppy_geometry.first_sector = static_cast<int16_t>(g.first_sector);
  g_floppy_geometry.bytes_per_sector = static_cast<uint16_t>(256 << (request.size_code - 1));
  build_interleave_table(run);
  build_format_table(request.kind, request.size_code, run.table);
  build_preformat_table(request.kind, run.preformat_table);
  replace(run.table);
  run.media_type = format_media_type(bios_drive_type, request.kind);
  disk_set_media_type(request.unit, run.media_type);
  int result = track_loop(run);
  format_dpt_restore();
  return result;
}

}  // namespace zor
