// A game's full record as text, for comparing a replayed game with the
// played one.
#pragma once

#include <string>

#include "rules/recording/record.h"

namespace testing_support {

inline std::string game_record(const rules::game::Game& game) {
    std::string out;
    rules::game::serialize(game, out);
    return out;
}

}  // namespace testing_support
