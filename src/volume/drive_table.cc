// The drive table and the drive-name parser.
#include "volume/drive_table.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "core/numbers.h"
#include "core/upper_case.h"
#include "volume/drive_driver.h"

namespace zor {

namespace {

struct PcDriveName {
  const char* prefix;  // compared on its whole length
  int index;
};
// The colon is part of "A:" and "B:", so a bare "A" does not match, while "EXP1" matches with or
// without one. Text after the prefix is ignored.
constexpr std::array<PcDriveName, 4> kPcDriveNames{
    {{"A:", 0}, {"B:", 1}, {"EXP1", 2}, {"EXP2", 3}}};
constexpr std::array<const char*, kMaxPcDrives> kPcDisplayNames{"A:", "B:", "EXP1:", "EXP2:"};

constexpr std::size_t kDisplayNameMax = 15;
char g_display_name[kMaxDrives][kDisplayNameMax + 1] = {};

// One part after a "," or "_": a number, or 0 when no digit follows. Advances `at`.
int read_part(std::string_view text, std::size_t* at) {
  // Without a separator the position stays put and the part counts as 0, which is how a missing
  // unit or volume gets its default.
  if (*at >= text.size() || (text[*at] != ',' && text[*at] != '_')) return 0;
  ++*at;
  int32_t value = 0;
  std::size_t used = 0;
  if (read_decimal(text.substr(*at), &value, &used)) *at += used;
  return value;
}

// Looks among the recorded drives first, so a known drive keeps its slot and is not probed again.
// The volume takes no part in that lookup.
int external_index(const DriveAddress& drive, int slot) {
  const DriveDriver& external = family_driver(DRIVE_EXTERNAL);
  int found = external.find(external.self, drive.address, drive.unit);
  if (found >= 0) return drive_index(DRIVE_EXTERNAL, found);
  // The slot range is tested before the probe, because a successful probe records the drive in
  // that slot.
  if (slot < 0 || slot >= kMaxExtDrives || external.probe(external.self, drive, slot) != 1)
    return DRIVE_ABSENT;
  return drive_index(DRIVE_EXTERNAL, slot);
}

}  // namespace

// For "702,1:X" the address is 702 and the unit 1; the volume stays 0 because a colon follows
// instead of a separator. *out is written only on success.
int read_drive_address(std::string_view text, DriveAddress* out) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return -1;
  DriveAddress drive;
  std::size_t at = 0;
  read_decimal(text, &drive.address, &at);
  drive.unit = read_part(text, &at);
  drive.volume = read_part(text, &at);
  // The address must end the text or be followed by a colon; what comes after the colon is not
  // examined.
  if (at < text.size() && text[at] != ':') return -1;
  *out = drive;
  return 0;
}

int parse_pc_drive_name(std::string_view text) {
  const std::string upper = upper_case(text);
  for (const auto& name : kPcDriveNames) {
    if (upper.compare(0, std::strlen(name.prefix), name.prefix) != 0) continue;
    // With one PC drive, "B:" gives DRIVE_ABSENT rather than DRIVE_INVALID, so parse_drive_name
    // stops there and does not try it as an external address.
    return name.index < pc_drive_count() ? name.index : DRIVE_ABSENT;
  }
  return DRIVE_INVALID;
}

int parse_drive_name(std::string_view text, int slot) {
  if (int pc = parse_pc_drive_name(text); pc != DRIVE_INVALID) return pc;
  const std::string upper = upper_case(text);
  DriveAddress drive;
  if (read_drive_address(upper, &drive) != 0) return DRIVE_INVALID;
  return external_index(drive, slot);
}

void reset_drive_table() {
  // The indexes past the PC drives belong to external slots, named when they are recorded.
  const int pc_drives = pc_drive_count();
  // The PC count must not exceed kMaxPcDrives, since it bounds the index into kPcDisplayNames.
  for (int index = 0; index < kMaxDrives; ++index)
    set_drive_display_name(
        index, index < pc_drives ? kPcDisplayNames[static_cast<std::size_t>(index)] : "");
}

// The pointer leads into the shared table, so its text changes when that drive is renamed or the
// table is reset.
const char* drive_display_name(int index) {
  if (index < 0 || index >= kMaxDrives) return "";
  return g_display_name[index];
}

// Names over 15 characters are cut, leaving room for the terminator, which is added here because a
// string_view need not carry one.
void set_drive_display_name(int index, std::string_view name) {
  if (index < 0 || index >= kMaxDrives) return;
  std::size_t n = name.size() < kDisplayNameMax ? name.size() : kDisplayNameMax;
  std::memcpy(g_display_name[index], name.data(), n);
  g_display_name[index][n] = '\0';
}

}  // namespace zor
