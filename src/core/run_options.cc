#include "core/run_options.h"

RunOptions g_run;

void reset_run_options() { g_run = RunOptions{}; }
