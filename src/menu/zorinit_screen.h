// ZORINIT on the menu's screen: the six parameter fields (soft keys 9 and 10), the warning
// before a run (13), the run with its progress and STOP FORMAT (11), and its result with RETRY
// and ZORINIT MENU (8).
#pragma once

#include "maint/zorinit.h"
#include "menu/form_state.h"

namespace zor {

// Main menu item 7: the parameters from their menu defaults with the menu's drive, until F8.
void zorinit_screen(MenuSession& s);

// One START from the screen with the parameters `p`: the warning, then runs until the user
// leaves the result (F8) or the warning (Esc or F8: -41). 0 otherwise; every run's result was
// shown on row 21.
int zorinit_menu_run(const InitParameters& p);

// The screen's field rules, without drawing: F1 (+1) or F2 (-1) on `field`, F7 on `field`.
// `drive_count` is the length of the drive list.
void step_init_field(InitParameters* p, int field, int step, int drive_count);
void restore_init_default(InitParameters* p, int field);

}  // namespace zor
