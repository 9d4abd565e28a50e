// The main menu's English map pack step: while the interface is English,
// once a launch (and again after a switch back to English) the hub's
// English map pack is installed or refreshed on the worker "english-maps".
#pragma once

#include <atomic>

namespace ui::en_pack {

// The "english-maps" worker runs; the other hub writers start nothing
// meanwhile.
inline constinit std::atomic<bool> RUNNING{false};

}  // namespace ui::en_pack
