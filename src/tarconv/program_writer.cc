// The container writers (see program_writer.h). Each writes the program bytes where they belong,
// then the trailer from the written total, then goes back for the header or directory entry.
#include "tarconv/program_writer.h"

#include <cstring>

#include "tarconv/program_format.h"
#include "tarconv/report.h"
#include "tarconv/zor_image.h"

namespace tarconv {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes n bytes at `offset`. Keeps the total as the file's length. Prints the failure once.
bool write_at(ProgramWriter* w, long offset, const void* bytes, long n) {
  // Once a write has failed, later ones are refused without a message until begin_program clears
  // the flag.
  if (w->failed) return false;
  // Each write seeks first, because headers and directory entries are written out of order.
  if (n > 0 && (std::fseek(w->file, offset, SEEK_SET) != 0 ||
                std::fwrite(bytes, 1, static_cast<std::size_t>(n), w->file) !=
                    static_cast<std::size_t>(n))) {
    fail("Error writing to: %s", w->path.c_str());
    w->failed = true;
    return false;
  }
  // Only a write past the current end raises the total, so going back to a header leaves it alone.
  if (offset + n > w->total) w->total = offset + n;
  return true;
}

// Header writes at position 0 are made even after a failed program, so they clear the flag.
bool write_header(ProgramWriter* w, long offset, const void* bytes, long n) {
  bool failed = w->failed;
  w->failed = false;
  bool ok = write_at(w, offset, bytes, n);
  // An earlier failure is put back, so a header that succeeds does not make the program look
  // whole.
  w->failed = failed || !ok;
  return ok;
}

// The checksum and zeros up to the next multiple of `block`, counted from `counted`.
bool write_trailer(ProgramWriter* w, long position, long counted, long block, uint8_t checksum) {
  uint8_t trailer[256] = {};
  // The length is 1 to `block`, so there is room for the checksum even on an exact multiple. With
  // block 256, 300 counted bytes get 212 more and 256 get a full 256. `block` must not exceed the
  // trailer array.
  long n = block - counted % block;
  trailer[0] = checksum;
  return write_at(w, position, trailer, n);
}

uint8_t bin_checksum(uint8_t sum, long size) {
  // Adds both size bytes to the sum, modulo 256: a size of 0x012C adds 0x2D.
  return static_cast<uint8_t>(sum + (size >> 8 & 0xFF) + (size & 0xFF));
}

void say_size_line(long size) { say(" size[ %04lX ]  ( %ld bytes )", size, size); }

void start_image(ProgramWriter* w) {
  // Rounds up, so a partly filled last directory block is still reserved. image_files must cover
  // every program to come, or entries would run on into the program blocks.
  long blocks = (w->image_files + ENTRIES_PER_BLOCK - 1) / ENTRIES_PER_BLOCK;
  uint8_t block[BLOCK_BYTES];
  make_image_label(blocks, block);
  write_at(w, 0, block, BLOCK_BYTES);
  std::memset(block, 0, BLOCK_BYTES);
  write_at(w, BLOCK_BYTES, block, BLOCK_BYTES);
  // Directory slots start as FF bytes; end_program overwrites them one entry at a time, and unused
  // slots stay FF.
  std::memset(block, 0xFF, BLOCK_BYTES);
  for (long d = 0; d < blocks; ++d) write_at(w, (2 + d) * BLOCK_BYTES, block, BLOCK_BYTES);
  w->image_started = true;
  // Block 0 is the label, block 1 zeros, and the directory starts at block 2; with one directory
  // block the first program goes to block 3.
  w->next_block = 2 + blocks;
  w->next_entry = 2 * BLOCK_BYTES;
}

// Feeds program bytes to the de-compiler and writes its buffers to the listing.
bool put_listing(ProgramWriter* w, const uint8_t* bytes, long n, bool input_ended) {
  std::size_t at = 0;
  for (;;) {
    std::size_t len = 0;
    DecompileStep step = decompile(&w->decompiler, bytes + at, static_cast<std::size_t>(n) - at,
                                   input_ended, w->listing, sizeof w->listing, &len);
    at += step.consumed;
    // Listing text is appended at the total, since its length has no fixed relation to the program
    // byte count.
    if (!write_at(w, w->total, w->listing, static_cast<long>(len))) return false;
    if (step.end_written) return true;
    // Used-up input alone does not end the loop: while a line is open, the de-compiler is called
    // again with no bytes left.
    if (at == static_cast<std::size_t>(n) && !step.line_open) return true;
  }
}

}  // namespace

// Keeps the file and settings as pointers, so both must outlive the writer's use of them.
void start_writer(ProgramWriter* w, std::FILE* file, const std::string& path, int kind,
                  const RunSettings* settings, long image_files) {
  *w = ProgramWriter{};
  w->file = file;
  w->path = path;
  w->kind = kind;
  w->settings = settings;
  w->image_files = image_files < 1 ? 1 : image_files;
}

void say_entry_lines(const std::string* name, long size) {
  if (name != nullptr) say(" name[ %s ]", name->c_str());
  say(" type[ E080 ]");
  say_size_line(size);
  say(" implementation[ %04lX0020 ]", size);
}

// Resets the state of one program only. total, next_block, next_entry and image_started carry
// over, which lets several programs share one ZOR image.
void begin_program(ProgramWriter* w, const std::string& name) {
  w->name = name.substr(0, 10);
  w->count = 0;
  w->sum = 0;
  w->failed = false;
  switch (w->kind) {
    case FORMAT_BIN:
      // Leaves room for the header, which end_program fills in once the size is known.
      w->start = 2;
      break;
    case FORMAT_DAT:
      w->start = 4;
      break;
    case FORMAT_P41:
      w->start = 32;
      break;
    case FORMAT_ZOR:
      if (!w->image_started) start_image(w);
      w->start = w->next_block * BLOCK_BYTES;
      break;
    case FORMAT_TXT: {
      DecompilerOptions o;
      o.line_numbers = w->settings->line_numbers;
      o.append_style = w->settings->append_style;
      o.xrom_names = w->settings->xrom_names;
      start_decompiler(&w->decompiler, o);
      w->start = 0;
      break;
    }
    default:
      w->start = 0;
      break;
  }
}

bool put_program_bytes(ProgramWriter* w, const uint8_t* bytes, long n) {
  if (w->kind == FORMAT_TXT) {
    if (!put_listing(w, bytes, n, false)) return false;
  } else if (w->kind == FORMAT_DAT) {
    // Holds the digits of 256 bytes, so longer input is converted in parts. Program byte 300 lands
    // at start + 600.
    char text[2 * 256];
    for (long done = 0; done < n;) {
      long part = n - done < 256 ? n - done : 256;
      for (long i = 0; i < part; ++i) {
        text[2 * i] = kHexDigits[bytes[done + i] >> 4];
        text[2 * i + 1] = kHexDigits[bytes[done + i] & 15];
      }
      if (!write_at(w, w->start + 2 * (w->count + done), text, 2 * part)) return false;
      done += part;
    }
  } else if (!write_at(w, w->start + w->count, bytes, n)) {
    return false;
  }
  // Sum and count advance only after the write succeeded, so the next call continues at the right
  // place and the checksum matches the stored bytes.
  for (long i = 0; i < n; ++i) w->sum = static_cast<uint8_t>(w->sum + bytes[i]);
  w->count += n;
  return true;
}

// A failed program gets no trailer, but BIN, DAT, P41 and ZOR still get their header or entry,
// with the size the caller passes.
void end_program(ProgramWriter* w, long size, bool whole) {
  whole = whole && !w->failed;
  uint8_t header[32];
  switch (w->kind) {
    case FORMAT_BIN:
      // The 2 header bytes count towards the padding here: 300 program bytes make 302, and 82 more
      // reach 384.
      if (whole)
        whole =
            write_trailer(w, w->start + w->count, 2 + w->count, 128, bin_checksum(w->sum, size));
      header[0] = static_cast<uint8_t>(size >> 8);
      header[1] = static_cast<uint8_t>(size);
      write_header(w, 0, header, 2);
      if (whole && !w->failed) say_size_line(size);
      break;
    case FORMAT_DAT: {
      if (whole) {
        uint8_t c = bin_checksum(w->sum, size);
        char digits[2] = {kHexDigits[c >> 4], kHexDigits[c & 15]};
        whole = write_at(w, w->start + 2 * w->count, digits, 2);
      }
      char digits[4];
      // Takes four bits at a time from the top: 300 is written as "012C".
      for (int i = 0; i < 4; ++i) digits[i] = kHexDigits[size >> (12 - 4 * i) & 15];
      write_header(w, 0, digits, 4);
      if (whole && !w->failed) say_size_line(size);
      break;
    }
    case FORMAT_RAW:
      if (whole && w->settings->raw_trailer)
        whole = write_trailer(w, w->count, w->count, 256, w->sum);
      if (whole) say_entry_lines(nullptr, size);
      break;
    case FORMAT_P41:
      // Unlike BIN, the padding ignores the header: 300 program bytes give a file of 32 + 300 +
      // 212 = 544.
      if (whole) whole = write_trailer(w, w->start + w->count, w->count, 256, w->sum);
      make_program_entry(w->name, 0, size, header);
      write_header(w, 0, header, 32);
      if (whole && !w->failed) say_entry_lines(&w->name, size);
      break;
    case FORMAT_ZOR: {
      if (whole) whole = write_trailer(w, w->start + w->count, w->count, 256, w->sum);
      long start_block = w->next_block;
      // The extra block leaves room for the checksum when the program exactly fills its last
      // block. It is reserved for a failed program too.
      w->next_block = start_block + w->count / BLOCK_BYTES + 1;
      if (whole) say_entry_lines(&w->name, size);
      make_program_entry(w->name, start_block, size, header);
      write_header(w, w->next_entry, header, 32);
      w->next_entry += 32;
      break;
    }
    case FORMAT_TXT:
      // No bytes are left to feed; the call tells the de-compiler that input has ended, so it can
      // finish the listing.
      if (whole) put_listing(w, nullptr, 0, true);
      break;
    default:
      break;
  }
}

}  // namespace tarconv
