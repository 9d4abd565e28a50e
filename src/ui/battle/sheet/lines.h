// The unit sheet's texts: stat lines with a colour telling how each number
// stands against what the kind has at its level, a caster's strike, heal,
// blessing and curse lines, and the traits (hero class, abilities, states).
// Words come from the older game's texts when it has them, else from the
// built-in English through the catalogue. Pure functions of their inputs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "ka/data/bonus.h"
#include "rules/battle/battle.h"
#include "rules/content/content.h"
#include "ui/battle/sheet/record.h"

namespace ui::unit_sheet {

struct StatLine {
    std::string label;
    std::string value;
    gfx::Color color;
    bool operator==(const StatLine&) const = default;
};

// The title picks the trait's icon.
struct Trait {
    std::string title;
    std::string text;
    gfx::Color color;
    bool operator==(const Trait&) const = default;
};

enum class State : std::uint8_t { Dead, Unpaid, SecondRow, OwnBuilding };

// A stat's label: in Russian the older game's "Skills" text for the key when
// there is one, else the English through the catalogue.
std::string stat_label(std::string_view key, std::string_view english);

// Hits, attacks, defences, magic, protections, regeneration, bleeding,
// vampirism, initiative, actions and wage, each only where it applies.
// The sheet's stats blocks must be set.
std::vector<StatLine> stat_lines(const rules::content::Content& content, const Sheet& sheet);
// Appends the attack/defence, initiative and actions parts of a blessing
// (bless) or curse that are not zero.
void buff_lines(std::vector<StatLine>& lines, const rules::battle::Buff& buff, bool bless);

// The unit's states shown as traits: dead alone, else unpaid alone, else the
// second row and its own building as they apply.
std::vector<State> states_of(const Sheet& sheet);
// The hero's class, the abilities of `stats`, then the states.
std::vector<Trait> traits_of(const Sheet& sheet);
// An ability's icon title and text.
std::pair<std::string, std::string> trait_line(const ka::data::Bonus& bonus);
// An ability's short name.
std::string bonus_title(const ka::data::Bonus& bonus);
// The built-in description of an ability.
std::string bonus_english(const ka::data::Bonus& bonus);
Trait state_trait(State state);

}  // namespace ui::unit_sheet

namespace ui::screens {

// "attack {n}", "shot {n}", the magic part, joined with ", "; "no attack"
// when none applies. Translated.
std::string attack_line(const rules::units::Stats& stats);

}  // namespace ui::screens
