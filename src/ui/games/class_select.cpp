/*
 * Runs the screen where the player names the hero and picks a class, for the built-in game or a
 * chosen map. `class_select` draws and reads input in one pass per frame and answers the next
 * screen, or none to stay. Clicking an offered card builds a game with the typed name, moves it
 * into the slot and goes to the world map; a refused or failed start leaves the slot and the
 * screen as they are. The name and its editing state live in shared slots, so they last between
 * frames.
 */
#include "ui/games/class_select.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "ka/kam.h"
#include "rules/content/units.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/saves_move_busy.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/input/touch_targets.h"
#include "ui/install/map_import.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/text.h"

namespace ui::screens {

namespace {

constexpr gfx::Color GOLD{0.95f, 0.78f, 0.3f, 1};
constexpr gfx::Color PALE{0.93f, 0.9f, 0.82f, 1};
constexpr gfx::Color DIM{0.65f, 0.62f, 0.55f, 1};
constexpr gfx::Color CARD_FILL{0.12f, 0.11f, 0.1f, 0.92f};

bool any_char(char32_t) {
    return true;
}

// The layout's extent: the three cards with a margin each side across, down
// to the name box, with the Back button below the cards.
constexpr float FIT_W = 1000;
// The 596 is the cards' bottom at 560, a gap of 10 and the 26 under the Back button, whose height
// is 44 * t. At t = 1 that gives 640, so the minimum of 650 holds; at t = 1.5 it gives 662.
float fit_height(float t) {
    return std::max(650.0f, 596.0f + 44.0f * t);
}

// The stat lines, centred under the figure; f the layout's scale.
void draw_stats(const rules::content::Content& content, std::uint32_t unit, float cx, float f) {
    using ka::data::Stat;
    const auto stats = rules::units::Stats::of_level(content, rules::content::UnitId(unit), 1);
    widgets::text_centered(i18n::fill(i18n::tr("Hits {hp}   Defence {blow}/{shot}"),
                                      {{"hp", stats.max_hp()},
                                       {"blow", stats[Stat::DefenceBlow]},
                                       {"shot", stats[Stat::DefenceShot]}}),
                           cx, 385 * f, 18 * f, DIM);
    widgets::text_centered(stats.role() + ": " + attack_line(stats), cx, 409 * f, 18 * f, DIM);
    widgets::text_centered(
        i18n::fill(i18n::tr("Initiative {ini}   Actions {act}"),
                   {{"ini", stats[Stat::Initiative]}, {"act", stats[Stat::Manevres]}}),
        cx, 433 * f, 18 * f, DIM);
}

}  // namespace

std::string hero_name_field(gfx::Rect rect, float baseline, const FieldStyle& style) {
    const float dp = display::DP.load();
    const bool touch = dp > 0;
    // Must come before the tap test, so that the taller area takes the tap.
    if (touch) rect.h = std::max(rect.h, dp * 48);
    bool& typing = HERO_TYPING.slot();
    const bool tap = widgets::tapped_in(rect);
    // On touch a tap starts typing and a closed keyboard ends it; a tap in the same frame wins, so
    // the field can be reopened at once. Without touch the field is always in typing mode.
    const bool closed = !tap && display::KEYBOARD_CLOSED.load();
    if (!touch) {
        typing = true;
    } else if (tap) {
        typing = true;
    } else if (closed) {
        typing = false;
    }
    std::string& name = HERO_NAME.slot();
    text_edit::TextEdit& edit = HERO_EDIT.slot();
    // Keys are read whatever `typing` says, so a hardware keyboard also works on a touch device.
    // Characters typed with a shortcut held are dropped, or the shortcut's letter would land in
    // the name.
    if (!widgets::BLOCKED.slot()) {
        std::u32string typed = widgets::typed_chars();
        if (widgets::shortcut_held()) typed.clear();
        (void)widgets::edit_keys(name, edit, typed,
                                 widgets::EditRules{any_char, HERO_NAME_MAX, false});
    }
    widgets::edit_line_kb(widgets::field_id("hero:name"), name, edit, true, true, rect, baseline,
                          widgets::LineStyle{style.colour, style.size, false, false}, typing);
    return name;
}

// Lists the troops as count and name, joined by commas: "5 A, 2 B" for units named A and B. Empty
// slots and kinds the content lacks are skipped, and if nothing is left the line reads "alone".
std::string army_line(const ka::kam::HeroClass& block, const rules::content::Content& content) {
    std::string out;
    for (const auto& slot : block.troops) {
        if (slot.kind == 0 || slot.count == 0) continue;
        const auto* def = content.try_unit(rules::content::UnitId(slot.kind));
        if (!def) continue;
        if (!out.empty()) out += ", ";
        out += fmt::format("{} {}", slot.count, def->name);
    }
    if (out.empty()) return std::string(i18n::tr("alone"));
    return out;
}

std::optional<Screen> class_select(GameSlot& slot, const ContentRef& builtin,
                                   const GameMap* game_map, const ContentRef& install,
                                   const assets::Assets& assets) {
    // A scenario needs content (the install's, else the built-in one); the
    // caller has refused a map naming units or items that content lacks.
    if (game_map && (!game_map->scenario || !install)) return Screen(screens::ScenarioSelect{});
    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    // A window too small for the layout gets all of it scaled down by f, so
    // every card and control stays on screen; sw and sh are the window in
    // the layout's units.
    const float f =
        std::min({1.0f, frame_state::screen_w() / FIT_W, frame_state::screen_h() / fit_height(t)});
    // A window of 800 x 600 at t = 1 has f = min(0.8, 600 / 650) = 0.8, so sw is 1000 and sh is
    // 750. Positions below are in these units and need * f when drawn.
    const float sw = frame_state::screen_w() / f;
    const float sh = frame_state::screen_h() / f;
    gfx::clear_background({24 / 255.0f, 22 / 255.0f, 20 / 255.0f, 1});
    const auto& rules = new_game::EXPERIMENTAL.slot();
    // The cards use content with the experimental rules applied, so they show what those rules
    // give. The start below gets the plain content and the rules separately.
    const rules::content::Content content =
        (game_map ? *install : *builtin).with_experimental(rules);
    const ka::kam::Scenario* map = game_map ? game_map->scenario.get() : nullptr;

    widgets::text_centered(map ? std::string_view(map->title) : i18n::tr("An age of Kovendar"),
                           sw / 2 * f, 100 * f, 44 * f, GOLD);
    widgets::text_centered(i18n::tr("Choose who you are."), sw / 2 * f, 140 * f, 26 * f, DIM);
    if (map && map->header.scenario_kind == 2)
        widgets::text_centered(i18n::tr("A later campaign map: the original carries gold and "
                                        "army over from the previous one."),
                               sw / 2 * f, 168 * f, 18 * f, DIM);
    const std::array<bool, 3> offered =
        map ? map->header.offered_classes() : std::array<bool, 3>{true, true, true};
    // With no class on offer no card could be clicked, so the screen is left.
    if (std::none_of(offered.begin(), offered.end(), [](bool b) { return b; }))
        return Screen(screens::MainMenu{});

    const float m = (sw - 420) / 2;
    widgets::text_fit(i18n::tr("Hero's name (type it; empty: the class's name):"), m * f, 592 * f,
                      420 * f, 18 * f, DIM);
    gfx::draw_rectangle(m * f, 600 * f, 420 * f, 36 * f, CARD_FILL);
    gfx::draw_rectangle_lines(m * f, 600 * f, 420 * f, 36 * f, 2, GOLD);
    // Runs before the cards, so a click in this frame starts with the name as just typed.
    const std::string name =
        hero_name_field({(m + 10) * f, 600 * f, 400 * f, 36 * f}, 625 * f, {PALE, 20 * f});
    if (name.empty())
        widgets::text(i18n::tr("(the class's name)"), (m + 14) * f, 625 * f, 20 * f, DIM);

    for (std::uint8_t c = 0; c < 3; ++c) {
        // Three cards of 300 with gaps of 30 make the 960: at sw = 1000 they start at 20, 350 and
        // 680.
        const gfx::Rect r{(c * 330.0f + (sw - 960) / 2) * f, 180 * f, 300 * f, 380 * f};
        const float cx = r.x + 150 * f;
        const bool hovered = offered[c] && widgets::mouse_in(r);
        gfx::draw_rectangle(r.x, r.y, r.w, r.h, CARD_FILL);
        gfx::draw_rectangle_lines(r.x, r.y, r.w, r.h, 2, hovered ? GOLD : DIM);
        // Classes count from 0 and their units from 1.
        const std::uint32_t unit = c + 1u;
        assets.draw_unit(unit, false, cx, 260 * f, 96 * f);
        if (const auto* def = content.try_unit(rules::content::UnitId(unit))) {
            widgets::text_centered(def->name, cx, 350 * f, 30 * f, PALE);
            draw_stats(content, unit, cx, f);
        }
        if (map) {
            const ka::kam::HeroClass& block = map->header.classes[c];
            widgets::text_centered(i18n::fill(i18n::tr("Gold: {gold}"), {{"gold", block.gold}}), cx,
                                   470 * f, 24 * f, GOLD);
            const auto lines = widgets::wrap(army_line(block, content), 280 * f, 17 * f);
            // Three lines, at 498, 518 and 538, are what fits above the card's edge at 560;
            // further ones are not drawn.
            for (std::size_t k = 0; k < lines.size() && k < 3; ++k)
                widgets::text_centered(lines[k], cx, (498 + 20 * static_cast<float>(k)) * f, 17 * f,
                                       PALE);
        } else {
            const auto gold = content.start_gold(static_cast<rules::content::HeroClass::Value>(c));
            widgets::text_centered(i18n::fill(i18n::tr("Gold: {gold}"), {{"gold", gold}}), cx,
                                   480 * f, 24 * f, GOLD);
        }
        // Drawn last to dim the whole card. `hovered` is already false for a class not on offer,
        // so the click test needs no check of its own.
        if (!offered[c]) gfx::draw_rectangle(r.x, r.y, r.w, r.h, {0, 0, 0, 0.6f});
        if (!hovered || !widgets::clicked()) continue;
        // The click is dropped, not kept for later: the player has to click again once the folder
        // is read.
        if (saves_move::busy()) {
            diag::log("saves move: the start waits until the folder is read");
            continue;
        }
        if (map && map_import::hero_refused(game_map->name, map->title, c, content)) continue;
        auto game = start_game_with_rules(builtin, game_map, install, c, name, rules);
        if (!game) {
            if (map) map_import::start_refused(game_map->name, map->title, game.error());
            continue;
        }
        audio::cue(audio::Cue::Kind::MenuPress);
        // Reached only with a new game in hand, so a failed start keeps the old one. The slot is
        // emptied before the new game moves in.
        slot.reset();
        slot = std::move(*game);
        return Screen(screens::WorldMap{});
    }

    // Escape and the Back key leave as the button does.
    if (widgets::button(30 * f, (sh - 26 - 44 * t) * f, 160 * t * f, 44 * t * f, i18n::tr("Back"),
                        true) ||
        widgets::key(widgets::keys::ESCAPE))
        return Screen(screens::ScenarioSelect{});
    return std::nullopt;
}

}  // namespace ui::screens
