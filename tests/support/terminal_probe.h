// The start of the probe programs of the terminal tests.
#pragma once

#include <cstdio>
#include <string>

#include "platform/video.h"

namespace zor {

// False, with the reason on standard error, when this terminal cannot take the full screen (the
// probe then ends with status 255, as zortool's menu refuses).
inline bool probe_terminal_accepted() {
  std::string refusal = menu_terminal_refusal();
  if (refusal.empty()) return true;
  std::fprintf(stderr, "%s\n", refusal.c_str());
  return false;
}

}  // namespace zor
