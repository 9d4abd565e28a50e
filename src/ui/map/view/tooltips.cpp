/*
 * Builds the text and troops of a tooltip for a place, an army or the hero, then sizes and places
 * its panel. The builders fill a Tooltip from the game, and layout_tooltip seeks a text scale at
 * which the wrapped lines and any troop grid fit the screen. Whether the panel shows this frame is
 * settled apart from that, by tooltip_gate, from input alone. No state is kept between calls.
 */
#include "ui/map/view/tooltips.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "rules/content/content.h"
#include "rules/day/casting.h"
#include "rules/game/game.h"
#include "rules/game/settings.h"
#include "rules/script/labels.h"
#include "rules/world/clock.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"
#include "ui/display/display_fit.h"
#include "ui/kit/choices.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/widgets/wrap.h"

namespace ui::world_view {
namespace {

using rules::world::LocationKind;
using rules::world::Troop;

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A squad or stationed unit as a grid troop, never fallen.
Troop troop_of(const rules::content::Content& content, const rules::units::Unit& unit) {
    Troop t;
    t.unit = unit.def;
    t.level = unit.level;
    t.slot = unit.slot;
    t.hurt = std::max(unit.max_hp(content) - unit.hp, 0);
    return t;
}

bool owned_by_player(const rules::world::Owner& owner) {
    return std::holds_alternative<rules::world::PlayerOwner>(owner);
}

}  // namespace

// The side changes Label and Strong alone. A side other than 1 or 2 takes the normal green, and
// white is left for a value outside the enumerators.
InkColour ink_colour(Ink ink, std::uint8_t side) {
    const auto rgb = [](int r, int g, int b) {
        return InkColour{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                         static_cast<float>(b) / 255.0f};
    };
    switch (ink) {
        case Ink::Label:
            return side == 1   ? rgb(235, 165, 75)
                   : side == 2 ? rgb(155, 155, 155)
                               : rgb(155, 255, 155);
        case Ink::Strong:
            return side == 1   ? rgb(255, 175, 85)
                   : side == 2 ? rgb(175, 175, 175)
                               : rgb(155, 255, 155);
        case Ink::Lore:
            return rgb(235, 165, 75);
        case Ink::Notice:
            return rgb(255, 175, 85);
        case Ink::Status:
            return {0.55f, 0.72f, 1.0f};
    }
    return {1, 1, 1};
}

std::string info_text(const char* key, const char* english) {
    if (i18n::lang() == i18n::Lang::Ru)
        if (std::optional<std::string> t = chrome::window_text("Info", key)) return *t;
    return std::string(i18n::tr(english));
}

Tooltip location_tooltip(const rules::game::Game& game, const rules::world::Location& place) {
    Tooltip tip;
    tip.title = std::string(place.shown_name());
    if (tip.title.empty()) tip.title = info_text("NoNameBuilding", "Unknown building");

    // A castle, fort or ruins owned by the player shows the hero's name, or "you" when he has
    // none. Other kinds keep their stored owner text even in the player's hands.
    const bool held = place.kind == LocationKind::Castle || place.kind == LocationKind::Fort ||
                      place.kind == LocationKind::Ruins;
    std::string owner = place.owner_name;
    if (held && owned_by_player(place.owner)) {
        owner = game.hero_name ? *game.hero_name : std::string(i18n::tr("you"));
    }
    // The world keeps no faction names apart from the owner text.
    if (!blank(owner)) {
        tip.lines.emplace_back(info_text("Owner", "Owner"), Ink::Label);
        tip.lines.emplace_back(owner, Ink::Strong);
    }
    if (!blank(place.description))
        tip.lines.emplace_back(rules::script::fill_text(game, place.description), Ink::Lore);
    if (place.kind == LocationKind::Village && place.tribute_gold <= 0 && place.tribute_mana <= 0)
        tip.lines.emplace_back(info_text("VillageEmptyGold", "(tribute already collected)"),
                               Ink::Notice);
    // A town leaves before defenders and sides are worked out, so it keeps foe false and side 0
    // whoever owns it.
    if (place.kind == LocationKind::Town) return tip;

    std::vector<Troop> defenders;
    bool garrison_standing = false;
    for (const Troop& t : place.garrison)
        if (!t.died_at) garrison_standing = true;
    if (!place.cleared)
        for (const Troop& t : place.garrison)
            if (!t.died_at) defenders.push_back(t);
    // Stationed units with hp left defend even a cleared place, while garrison troops stop
    // counting once it is cleared.
    for (const rules::world::Stationed& s : place.stationed)
        if (s.unit.hp > 0 && game.content) defenders.push_back(troop_of(*game.content, s.unit));

    const bool mine = owned_by_player(place.owner);
    if (!defenders.empty()) {
        const std::string heading = info_text("Defenders", "The garrison's defenders:");
        // Ruins name no troops: they hint at an unknown army, and only below other lines, set off
        // by an empty one. Elsewhere, setting the heading is what makes the layout reserve the
        // bottom grid.
        if (place.kind == LocationKind::Ruins) {
            if (!tip.lines.empty()) {
                tip.lines.emplace_back("", Ink::Label);
                tip.lines.emplace_back(heading, Ink::Label);
                tip.lines.emplace_back(info_text("NoNameArmy", "Unknown army"), Ink::Strong);
            }
        } else {
            tip.defenders = heading;
            tip.troops = std::move(defenders);
        }
    }
    tip.foe = !mine;
    if (mine) {
        tip.side = 0;
    } else {
        switch (place.kind) {
            case LocationKind::Castle:
            case LocationKind::Fort:
                tip.side = place.attitude <= 0 ? 1 : 0;
                break;
            case LocationKind::Ruins:
                // Uncleared ruins are hostile while a garrison troop stands and neutral once the
                // last has fallen; stationed units do not affect this.
                tip.side = place.cleared ? 2 : garrison_standing ? 1 : 2;
                break;
            case LocationKind::StoneBridge:
            case LocationKind::WoodenBridge:
                tip.side = 2;
                break;
            default:
                tip.side = 0;
        }
    }
    return tip;
}

Tooltip army_tooltip(const rules::game::Game& game, const rules::world::Army& army) {
    Tooltip tip;
    tip.title = std::string(army.shown_name());
    if (tip.title.empty()) tip.title = info_text("NoNameArmy", "Unknown army");
    if (!army.leader_name.empty() && army.troops.size() > 1) {
        tip.lines.emplace_back(info_text("Commander", "Leader"), Ink::Label);
        tip.lines.emplace_back(army.leader_name, Ink::Strong);
    }
    if (!blank(army.description))
        tip.lines.emplace_back(rules::script::fill_text(game, army.description), Ink::Lore);

    if (game.content) {
        std::vector<std::array<std::optional<rules::units::SpellSlot>, 4>> slots;
        slots.reserve(army.troops.size());
        for (const Troop& t : army.troops) slots.push_back(t.spells);
        const std::uint64_t now = rules::clock::whole_minutes(game.clock.minutes);
        const std::vector<std::string> spells =
            choices::spell_lines(rules::magic::spell_lines(slots, now), *game.content, now);
        if (!spells.empty()) {
            std::string joined;
            for (const std::string& s : spells) {
                if (!joined.empty()) joined += ", ";
                joined += s;
            }
            tip.lines.emplace_back(
                i18n::fill(i18n::tr("Under spells: {spells}"), {{"spells", joined}}), Ink::Status);
        }
    }
    std::int64_t hurt = 0;
    for (const Troop& t : army.troops) hurt += t.hurt;
    if (hurt > 0)
        tip.lines.emplace_back(i18n::fill(i18n::tr("Wounded: -{hurt} hits"), {{"hurt", hurt}}),
                               Ink::Status);
    tip.troops = army.troops;
    tip.show_grid = true;
    // Two separate values decide here, and zero falls differently: with attitude and relation both
    // 0 the army is no foe, yet its panel has the hostile side 1.
    tip.foe = army.attitude < 0;
    tip.side = rules::world::signed_byte(army.ai.relations[0]) <= 0 ? 1 : 0;
    return tip;
}

Tooltip hero_tooltip(const rules::game::Game& game) {
    Tooltip tip;
    tip.title = info_text("HeroArmy", "Hero's army");
    tip.lines.emplace_back(info_text("Commander", "Leader"), Ink::Label);
    tip.lines.emplace_back(rules::game::hero_name(game), Ink::Strong);
    if (game.content)
        for (const rules::units::Unit& u : game.squad)
            tip.troops.push_back(troop_of(*game.content, u));
    tip.show_grid = true;
    return tip;
}

}  // namespace ui::world_view

namespace ui::world_view {

TipLayout layout_tooltip(const Tooltip& tip, const TipScreen& sc, gfx::Vec2 pointer) {
    TipLayout out;
    const float k = sc.k;
    const rules::formation::Formation& f = sc.formation;
    // Cells are 56 units apart less a final gap of 8, so five columns take 5 * 56 - 8 = 272. Three
    // rows of 4 or 6 columns become two rows of six: 328 wide and 104 high.
    const bool wide = f.three_rows && (f.cols == 4 || f.cols == 6);
    out.grid_h = f.three_rows && !wide ? 160.0f : 104.0f;
    out.grid_w = wide ? 328.0f : static_cast<float>(f.cols) * 56.0f - 8.0f;
    const float e = tip.show_grid || tip.defenders ? out.grid_h : 0.0f;
    const float room = sc.height - sc.bar;

    // Without a density the base scale is k. Otherwise the screen limits it: width 972, room 637
    // and density 3 give min(2, 3, 3) = 2 before the snap, after which the width limit is applied
    // again.
    float b = k;
    if (sc.dp > 0.0f) {
        float v =
            std::max(k, std::min({(sc.width - 12.0f) / 480.0f, (room - 4.0f) / 211.0f, sc.dp}));
        v = display::snap(v);
        b = std::max(k, std::min((sc.width - 12.0f) / 480.0f, v));
    }

    // The lines wrapped at scale s, with their text height in units.
    const auto wrap_at = [&](float s, std::vector<TipLine>& lines) {
        const float width = std::min(sc.width - 8.0f, 348.0f * s);
        const float wrap = width * 332.0f / 348.0f;
        lines.clear();
        float t = 0.0f;
        for (const auto& [text, ink] : tip.lines) {
            const float face = bold_ink(ink) ? sc.face2 : sc.face0;
            const float size = s * face / 0.72f;
            const float step = (bold_ink(ink) ? 16.0f : 12.0f) * s + 3.0f * s;
            std::vector<std::string> parts;
            if (!blank(text)) parts = widgets::wrap(text, wrap, size);
            if (parts.empty()) parts.emplace_back();
            for (std::string& p : parts) {
                lines.push_back({std::move(p), ink, size, step});
                t += step;
            }
        }
        return t / s;
    };
    // The grid has its own scale, so its height is converted to text units before the sum. Text of
    // 30 units without a grid gives 30 + 37 + 10 = 77.
    const auto height_units = [&](float u, float s, float grid) {
        const float g = e * grid / s;
        if (tip.show_grid) return u > 0 ? std::min(u, 353.0f) + g + 37 + 8 + 10 : g + 37 + 8 + 2;
        if (!tip.defenders) return u > 0 ? u + 37 + 10 : 29.0f;
        return u > 0 ? u + 37 + 10 + 15 + g + 17 : 15 + g + 55;
    };

    std::vector<TipLine> lines;
    // A scale passes if the panel keeps to 512 units and to the room above the bar, with at most
    // 353 units of text over an army grid. The grid is tried at k, its smallest scale.
    const float s = display::fit_size(sc.text_size, b, [&](float c) {
        const float u = wrap_at(c, lines);
        const float h = height_units(u, c, k);
        return h <= 512.0f && (!tip.show_grid || u <= 353.0f) && room >= h * c;
    });
    // The trial lines may belong to another scale than the chosen one, so the text is wrapped
    // again into the result.
    const float u = wrap_at(s, out.lines);
    out.s = s;
    out.width = std::min(sc.width - 8.0f, 348.0f * s);
    out.wrap = out.width * 332.0f / 348.0f;
    out.grid_scale = k;
    if (tip.show_grid && sc.dp > 0.0f) {
        // d is the height of everything but the grid and repeats the constants of height_units, 37
        // + 8 + 10 or 37 + 8 + 2; the two must change together.
        const float d = u > 0 ? std::min(u, 353.0f) + 45 + 10 : 47.0f;
        out.grid_scale =
            std::max(k, std::min(out.width / out.grid_w,
                                 std::min(s, (room - std::min(d, 512.0f) * s) / out.grid_h)));
    }
    out.units = height_units(u, s, out.grid_scale);
    out.height = s * std::min(out.units, 512.0f);
    // std::clamp needs an upper bound no lower than its lower one, so the inner max holds it at 0
    // when the panel is larger than the space.
    out.at = {std::clamp(pointer.x - out.width / 2, 0.0f, std::max(sc.width - out.width, 0.0f)),
              std::clamp(pointer.y - out.height / 2, 0.0f, std::max(room - out.height, 0.0f))};
    return out;
}

}  // namespace ui::world_view

namespace ui::world_view {

// Either of two ways opens a tooltip: the right-button hold, or a rest on a touch layout. `held`
// and `quiet` start true, meaning that their way has not opened it; by_hold is set whenever the
// hold has, even if the rest has too.
TipGate tooltip_gate(const TipInput& in) {
    bool held = true;
    // Unless input_held is set, a finger that is down, or the left button in fake-touch mode,
    // stops the right button from opening it.
    if (!in.dragging && !in.widget_holds && in.right_down)
        held = in.input_held ? false : in.fake_touch ? in.fake_left_down : in.touch_down;
    bool quiet = true;
    if (in.touch_layout && in.rest_since && in.now - *in.rest_since >= TOUCH_TIP_REST)
        quiet = in.dragging || in.widget_holds;
    TipGate gate;
    gate.draw = in.hero_free && !in.over_interface && !(quiet && held);
    gate.by_hold = gate.draw && !held;
    return gate;
}

}  // namespace ui::world_view
