// The TD70/TS70 drives as the block layer's external drive family.
#pragma once

#include "volume/drive_driver.h"

namespace zor {

extern const DriveDriver kTd70Driver;

// Program start (zortool): the external family's slot gets the TD70/TS70 driver, and the
// driver's parallel-poll waits watch the user's Esc.
void install_td70_driver();

}  // namespace zor
