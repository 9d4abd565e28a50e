// Requests the new-game screens leave for the frame, taken after the body.
#pragma once

#include <optional>
#include <string>

#include "runtime/local.h"

namespace ui::new_game {

// A mod choice (none inside: the base game).
inline constinit local::Local<std::optional<std::optional<std::string>>> MOD_REQUEST{
    [] { return std::optional<std::optional<std::string>>{}; }};
// The map the new-game list should select (a file name without its extension).
inline constinit local::Local<std::optional<std::string>> PICK{
    [] { return std::optional<std::string>{}; }};
// A save to continue.
inline constinit local::Local<std::optional<std::string>> CONTINUE_REQUEST{
    [] { return std::optional<std::string>{}; }};

}  // namespace ui::new_game
