// The army window: the hero's squad as cards in its formation, the sheet of
// one unit, the pack or the selected unit's upgrade tree with its dismiss
// panel and checkboxes, over the world map with its game bar. Every change
// of the game is a recorded rule input, except the promotion reminder's
// "Don't remind". Animations run on the UI clock and block input while an
// action waits at their end. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "gfx/types.h"
#include "rules/content/content.h"
#include "rules/content/formation.h"
#include "ui/core/per_game.h"
#include "ui/core/screen.h"

namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}

namespace ui::items_view {

// A moved unit's card sliding from where it stood to its new cell.
struct Slide {
    std::size_t unit = 0;
    float from_x = 0.0f;
    float from_y = 0.0f;
    std::int64_t start_ms = 0;
    std::int64_t duration_ms = 0;
    bool operator==(const Slide&) const = default;
};

// An effect playing on one card and what follows it. The unit's kind and
// slot are kept so that a dismissal waiting at the end acts only on the
// unit it was asked for.
struct CardFx {
    static constexpr std::uint8_t NOTHING = 0, DISMISS = 1, IDLE = 2;
    std::uint64_t effect = 0;
    std::size_t unit = 0;
    std::int64_t start_ms = 0;
    std::int64_t duration_ms = 0;
    std::uint8_t then = IDLE;
    rules::content::UnitId kind{};
    rules::formation::Slot slot{};
    bool operator==(const CardFx&) const = default;
};

// A promotion animation; the rules are asked 100 ms before its end.
struct Promotion {
    static constexpr std::uint8_t WAITING = 0, PROMOTED = 1, IDLE = 2;
    std::size_t unit = 0;
    std::uint8_t option = 0;  // the option's column, 0 to 2
    std::int64_t start_ms = 0;
    std::int64_t duration_ms = 0;
    rules::content::UnitId from_kind{};
    rules::content::UnitId to_kind{};
    std::uint8_t stage = IDLE;
    bool operator==(const Promotion&) const = default;
};

// The window's animations and the actions waiting at their ends, the
// previewed kind and the shown unit: they name units of the running game and
// end with it.
inline constinit per_game::Local<std::optional<Slide>> SLIDE{[] { return std::optional<Slide>{}; }};
inline constinit per_game::Local<CardFx> CARD_FX{[] { return CardFx{}; }};
inline constinit per_game::Local<Promotion> PROMO{[] { return Promotion{}; }};
// The kind previewed in the unit sheet (an upgrade option hovered).
inline constinit per_game::Local<std::optional<rules::content::UnitId>> PANEL_TYPE{
    [] { return std::optional<rules::content::UnitId>{}; }};
// The unit the sheet shows when none is picked.
inline constinit per_game::Local<std::optional<std::size_t>> PANEL_UNIT{
    [] { return std::optional<std::size_t>{}; }};
// The unit whose dismissal waits for "Confirm": kept while other units are
// selected and the window is closed, until the game ends.
inline constinit per_game::Local<std::optional<std::size_t>> CONFIRM{
    [] { return std::optional<std::size_t>{}; }};

// What the window asks of the screens around it.
struct ArmySide {
    virtual ~ArmySide() = default;
    // The world map and the game bar behind the window; the screen a bar
    // button asks for.
    virtual std::optional<Screen> backdrop() = 0;
};

// One frame's inputs: the game, the art, the army pack's first visible row,
// the app's notice line and the screens around the window.
struct ArmyFrame {
    rules::game::Game& game;
    const assets::Assets& assets;
    std::uint64_t& pack_scroll;
    std::optional<std::string>& notice;
    ArmySide& side;
};

// One frame of the army screen; none keeps it, the world map or the
// building it was opened from closes it, another screen replaces it.
std::optional<Screen> squad(ArmyFrame in, screens::Army& page);

// The UI clock in whole milliseconds.
std::int64_t now_ms();

// The promotion's length from `from` into `to`: 1501 ms for the middle
// upgrade entry, 1746 ms for its neighbours.
std::int64_t promotion_duration(const rules::content::Content& content, rules::content::UnitId from,
                                rules::content::UnitId to);
// The pane column (0 to 2) of the option `to` of kind `from`, or `index`
// when the kind has no entry for it.
std::uint8_t option_column(const rules::content::Content& content, rules::content::UnitId from,
                           rules::content::UnitId to, std::size_t index);

// The promotion animation at `t` ms of `d`: effect frame, option glow,
// lift from the option to the unit (0 to 1) and flash.
struct PromoLook {
    std::int32_t frame = 0;
    std::int32_t glow = 0;
    float lift = 0.0f;
    std::int32_t flash = 0;
    bool operator==(const PromoLook&) const = default;
};
PromoLook promo_look(std::int64_t t, std::int64_t d);

// The window's geometry for the screen and the current chrome scale: k,
// the window, the text-size growths t and t′, the portrait layout with its
// stacking offset and the lefts that change with it.
struct ArmyLayout {
    float k = 1.0f;
    gfx::Rect window;
    float t = 0.0f;
    float t2 = 0.0f;
    bool portrait = false;
    float stack = 0.0f;
    float pane_left = 258.0f;   // the upgrade pane and the group row
    float title_x = 408.0f;     // the "Upgrade tree" title's centre
    float grid_left = 248.0f;   // the hint strip and the formation panel
    float check_left = 574.0f;  // the checkbox rows
    gfx::Rect group_row;
    gfx::Rect pack;
    gfx::Rect tree_pane;
    gfx::Rect dismiss_panel;
    gfx::Rect hint;
    gfx::Rect formation;
};
ArmyLayout army_layout();

}  // namespace ui::items_view
