// The row cutter (see barcode_rows.h).
//
// An instruction longer than 14 bytes that starts near a row's end spans three rows. Each
// row's counts then describe its own bytes only: the first row's trailing count is its share,
// the middle row leads and trails with all 13 of its bytes, the last row leads with the rest.
// Counting the bytes seen since the instruction began instead would give the middle row a
// trailing count above 15, which does not fit its nibble.
#include "tarconv/barcode_rows.h"

namespace tarconv {
namespace {

void add_to_checksum(RowCutter* c, uint8_t b) { c->checksum = end_around_add(c->checksum, b); }

// The first byte of a row: its head, and what it inherits from the row before.
void open_row(RowCutter* c) {
  c->row = BarcodeRow{};
  c->row.number = ++c->rows;
  c->row.bytes[1] = static_cast<uint8_t>(0x10 + ((c->row.number - 1) & 0x0F));
  c->row.length = ROW_HEAD_BYTES;
  c->continuing = walk_in_instruction(c->walk) || c->number_open;
  c->leading = 0;
  c->unit_bytes = 0;
  // Inside an instruction the row's first line is that instruction's; after a number byte it
  // depends on whether the first byte goes on with the number.
  c->first_known = walk_in_instruction(c->walk);
  if (c->first_known) c->row.first_line = c->line;
}

// Settles the row's counts and checksum, and writes the held row and this one (or holds it).
void close_row(RowCutter* c, RowOutput out, void* context) {
  BarcodeRow& row = c->row;
  bool full = row.length == ROW_MAX_BYTES;
  bool in_progress = walk_in_instruction(c->walk) || c->number_open;
  int trailing = full && in_progress && !c->done ? c->unit_bytes : 0;
  if (!c->first_known) row.first_line = c->line;
  row.last_line = c->line;

  add_to_checksum(c, row.bytes[1]);
  for (int i = ROW_HEAD_BYTES; i < row.length; ++i) add_to_checksum(c, row.bytes[i]);
  row.bytes[2] = static_cast<uint8_t>(c->leading << 4);
  if (c->leading > 0 && c->holding) {
    add_to_checksum(c, static_cast<uint8_t>(c->held_trailing));
    add_to_checksum(c, row.bytes[2]);
    c->held.bytes[2] = static_cast<uint8_t>(c->held.bytes[2] | c->held_trailing);
    c->held.bytes[0] = end_around_add(c->held.bytes[0], static_cast<uint8_t>(c->held_trailing));
  }
  row.bytes[0] = c->checksum;

  // Without a leading count here (a number that ended exactly at the held row's end), the
  // held row goes out as it was formed.
  if (c->holding) out(context, c->held);
  c->holding = trailing > 0;
  if (c->holding) {
    c->held = row;
    c->held_trailing = trailing;
  } else {
    out(context, row);
  }
  row.length = 0;
}

void take_byte(RowCutter* c, uint8_t b) {
  bool inside = walk_in_instruction(c->walk);
  bool number = !inside && instruction_class(b) == CLASS_NUMBER;
  int events = walk_byte(&c->walk, b);
  bool goes_on = inside || (number && c->number_open);
  if (goes_on) {
    ++c->unit_bytes;
    if (c->continuing) ++c->leading;
    if (!c->first_known) {  // the row's first byte goes on with the number
      c->row.first_line = c->line;
      c->first_known = true;
    }
  } else {
    c->continuing = false;
    c->unit_bytes = 1;
    if (number || ((events & WALK_BEGIN) && instruction_class(b) != CLASS_NULL)) {
      ++c->line;
      if (!c->first_known) {
        c->row.first_line = c->line;
        c->first_known = true;
      }
    }
  }
  c->number_open = number;
  c->row.bytes[c->row.length++] = b;
  ++c->program_bytes;
  if ((events & WALK_END) || c->program_bytes == BARCODE_MAX_PROGRAM_BYTES) c->done = true;
}

}  // namespace

uint8_t end_around_add(uint8_t s, uint8_t b) {
  int sum = s + b;
  return static_cast<uint8_t>(sum >= 256 ? sum - 255 : sum);
}

void start_rows(RowCutter* c) { *c = RowCutter{}; }

int cut_rows(RowCutter* c, const uint8_t* bytes, int n, RowOutput out, void* context) {
  int used = 0;
  while (used < n && !c->done) {
    if (c->row.length == 0) open_row(c);
    take_byte(c, bytes[used++]);
    if (c->row.length == ROW_MAX_BYTES || c->done) close_row(c, out, context);
  }
  return used;
}

void finish_rows(RowCutter* c, RowOutput out, void* context) {
  if (c->row.length > 0) close_row(c, out, context);
  if (c->holding) out(context, c->held);
  c->holding = false;
}

}  // namespace tarconv
