/*
 * Keeps the profile in force as a pointer, so readers see the caller's own record, not a copy.
 */
#include "core/program_profile.h"

namespace zor {

const ProgramProfile kZortoolProfile{ProgramId::kZortool, false, {}, false};

namespace {

const ProgramProfile* g_profile = &kZortoolProfile;

}  // namespace

const ProgramProfile& program_profile() { return *g_profile; }

void set_program_profile(const ProgramProfile& profile) { g_profile = &profile; }

}  // namespace zor
