/*
 * Holds the shared options record; a reset assigns a default-built one over it.
 */
#include "core/run_options.h"

namespace zor {

RunOptions g_run;

void reset_run_options() { g_run = RunOptions{}; }

}  // namespace zor
