// The trailer player's frame input as the app reads it: the fly controls
// from the keys, the pointer and the wheel of this frame.
#pragma once

#include "ui/trailer/player.h"

namespace ui::trailer {

// W A S D Q E and Shift held, the right button's drag as the pointer's
// movement of the frame in the window's normalised units, the wheel, and
// F8 pressed.
Port::FlyKeys fly_keys();

}  // namespace ui::trailer
