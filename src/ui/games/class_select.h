// The plain hero-class choice: three class cards with the hero's figure,
// stats and starting gold (and army, for a scenario), the hero's name field
// and "Back". A click on an offered card starts the game.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "rules/game/game.h"
#include "runtime/local.h"
#include "ui/core/game_slot.h"
#include "ui/core/screen.h"
#include "ui/games/game_start.h"
#include "ui/kit/text_edit.h"

namespace ka::kam {
struct HeroClass;
}
namespace ui::assets {
class Assets;
}

namespace ui::screens {

// The typed hero name, its editing state (caret at the end at first) and
// whether the on-screen keyboard is up for it.
inline constinit local::Local<std::string> HERO_NAME{[] { return std::string(); }};
inline constinit local::Local<text_edit::TextEdit> HERO_EDIT{[] {
    return text_edit::TextEdit{std::numeric_limits<std::size_t>::max(),
                               std::numeric_limits<std::size_t>::max()};
}};
inline constinit local::Local<bool> HERO_TYPING{[] { return false; }};

// The most characters of a hero name.
inline constexpr std::size_t HERO_NAME_MAX = 24;

struct FieldStyle {
    gfx::Color colour;
    float size = 20;
};

// The hero name field in `rect`; a copy of the name.
std::string hero_name_field(gfx::Rect rect, float baseline, const FieldStyle& style);

// A class block's starting army: "{count} {name}" of the slots with a unit
// and a count whose unit the content has, joined with ", ", else "alone".
std::string army_line(const ka::kam::HeroClass& block, const rules::content::Content& content);

// One frame of the class choice for the map read for an entry (none: the demo); a started
// game goes into `slot`. The caller has refused a map naming units or items
// that `install` lacks.
std::optional<Screen> class_select(GameSlot& slot, const ContentRef& builtin,
                                   const GameMap* game_map, const ContentRef& install,
                                   const assets::Assets& assets);

}  // namespace ui::screens
