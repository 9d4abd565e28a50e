// Stand-in for the self-update service's `update::open_in_browser`, which
// starts the system's opener with the address (or folder path) as its only
// argument, an argument vector and never a shell. Until that service lands
// an address handed here goes nowhere; tests put a recorder in OPENER.
#pragma once

#include <functional>
#include <string_view>

#include "local.h"

namespace standin::update {

inline constinit local::Local<std::function<void(std::string_view)>> OPENER{
    [] { return std::function<void(std::string_view)>{}; }};

// Hands the address on as it is, an empty one included.
inline void open_in_browser(std::string_view address) {
    if (const auto& opener = OPENER.slot()) opener(address);
}

}  // namespace standin::update
