// What differs between zortool and zor2dos, as one constant record per program, chosen once at
// program start.
#pragma once

#include <span>

namespace zor {

// A program's own text for a code (zor2dos says "Program" where zortool says "Utility").
struct MessageText {
  int code;
  const char* text;
};

// The makers' line both programs start with, after their identification.
inline constexpr const char* kMakersNotice =
    "Built by the zorkit developers; free to use and share, without warranty.";

enum class ProgramId { kZortool, kZor2dos };

struct ProgramProfile {
  ProgramId program;
  // Messages, usage texts, help pages and prompts on standard output instead of standard error
  // (zor2dos writes all its text there).
  bool messages_on_standard_output;
  // Texts that take the place of the message table's for their codes.
  std::span<const MessageText> own_texts;
  // The bell sounds between a failed mount's message and the prompt for a disk.
  bool bell_before_disk_prompt;
};

// zortool's profile, in force until a program chooses its own.
extern const ProgramProfile kZortoolProfile;

const ProgramProfile& program_profile();
// Puts `profile` (which must outlive the run) in force.
void set_program_profile(const ProgramProfile& profile);

}  // namespace zor
