/*
 * Lists the PC drives and then the external drives found by a scan made before anything is
 * written. Lines gather in a LineBatch, which sends each full batch to show_line as one text. The
 * batch remembers a failed write, so list_drives can ignore the result of each add and take the
 * outcome from the final flush.
 */
#include "front/drive_list.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/messages.h"
#include "volume/drive_driver.h"
#include "volume/drive_table.h"

namespace zor {

namespace {

// The listing is written in batches of up to 16 lines.
class LineBatch {
 public:
  static constexpr std::size_t kLines = 16;

  // False once a write has failed; later lines are dropped.
  bool add(std::string line) {
    if (failed_) return false;
    lines_.push_back(std::move(line));
    if (lines_.size() == kLines) flush();
    return !failed_;
  }

  bool flush() {
    // Returning on an empty batch also protects pop_back below, which needs a non-empty string.
    if (failed_ || lines_.empty()) return !failed_;
    std::string text;
    for (const auto& line : lines_) text += line + '\n';
    text.pop_back();  // show_line ends the batch with its own line feed
    failed_ = !show_line(text, LINE_RESULT);
    lines_.clear();
    return !failed_;
  }

 private:
  std::vector<std::string> lines_;
  bool failed_ = false;
};

std::string pc_drive_line(int index) {
  char line[80];
  std::snprintf(line, sizeof line, "\t%10s", drive_display_name(index));
  return line;
}

std::string external_drive_line(const ExternalDriveSummary& drive) {
  char line[80];
  std::snprintf(line, sizeof line, "  %10ld     %d       %d%s", static_cast<long>(drive.address),
                drive.unit, drive.volume, drive.removable ? "   removable" : "       fixed");
  return line;
}

}  // namespace

int list_drives() {
  const DriveDriver& external = family_driver(DRIVE_EXTERNAL);
  int found = external.scan(external.self);
  LineBatch batch;
  batch.add("\n\tPC internal removable drives\n");
  for (int index = 0; index < pc_drive_count(); ++index) batch.add(pc_drive_line(index));
  // With none found, or a negative scan result, the external section and its headings are left
  // out.
  if (found > 0) {
    batch.add("\n\tExternal drives\n");
    batch.add("     Address  Unit  Volume        type");
    ExternalDriveSummary drive;
    for (int slot = 0; slot < found; ++slot)
      if (external.summary(external.self, slot, &drive)) batch.add(external_drive_line(drive));
  }
  // Writes the last, partly filled batch; it also reports a failure from any earlier one.
  return batch.flush() ? 0 : ERR_OUTPUT_DEVICE;
}

}  // namespace zor
