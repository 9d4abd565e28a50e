// The user's rule settings as one record, the form in which they are applied
// to a game and recorded.
#pragma once

namespace rules::game {

struct RuleSettings {
    float walk_pace = 1.0f;
    bool improved_ai = false;
    bool max_ai = false;
    bool max_guard = false;
    bool keep_xp_on_promotion = false;
    bool keep_formation = false;
    bool allow_unit_benching = true;
    bool pursue = true;
    bool operator==(const RuleSettings&) const = default;
};

}  // namespace rules::game
