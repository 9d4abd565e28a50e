// Reading a whole save's JSON: the header with the game and the map copy, and
// the probe of whether the save states keep_xp.
#pragma once

#include "rules/game/game.h"
#include "rules/save/format.h"

#include <optional>
#include <string>
#include <string_view>

namespace rules::save {

struct SaveIn {
    SaveMeta meta;
    game::Game game;
    std::optional<std::string> map;  // base64
};

// "meta" and "game" required, "map" optional; Damaged with the reader's message.
SaveResult<SaveIn> read_save_json(std::string_view json);
// "game"."experimental"."keep_xp" when the save states it; none for an older save.
SaveResult<std::optional<bool>> keep_xp_in(std::string_view json);

}  // namespace rules::save
