// Army window tests: a squad made in code (a hero, a squire with three
// upgrades, a pikeman, an undead ghoul), potions and a helm in the pack, the
// UI clock set by the test to whole milliseconds, and scripted
// input frames on a 1280 x 800 screen.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/helpers.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/battle/tree/state.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/per_game.h"
#include "ui/core/scale.h"
#include "ui/dialogs/window_input.h"
#include "ui/display/window_layout.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer_trackers.h"
#include "ui/kit/cursor.h"
#include "ui/windows/army/army_parts.h"
#include "ui/windows/army/army_window.h"
#include "ui/windows/items_view.h"
#include "ui/windows/town/card_grid.h"

namespace army_test {

namespace iv = ui::items_view;
namespace bv = ui::building_view;
using ka::data::ArtefactType;
using rules::formation::Row;
using rules::formation::Slot;

constexpr std::uint32_t LORD = 1, KNIGHT = 4, SQUIRE = 5, PALADIN = 6, RANGER = 7, GHOUL = 8,
                        PIKEMAN = 9;
constexpr std::uint32_t POTION = 20, HELM = 21, RING = 22, ELIXIR = 24;

inline rules::content::Content army_content(bool two_potions = true) {
    auto kind = [](std::uint32_t id, std::string name, std::int32_t hits, std::int32_t cost) {
        auto u = rules_test::unit(id, std::move(name));
        u.hits = hits;
        u.cost = cost;
        u.attack_blow = 5;
        u.defence_blow = 2;
        u.initiative = 4;
        u.manevres = 1;
        u.start_expirience = 50;
        return u;
    };
    auto squire = kind(SQUIRE, "Squire", 20, 500);
    squire.upgrades = {ka::data::Upgrade{"Knight", KNIGHT, 1, 1},
                       ka::data::Upgrade{"Paladin", PALADIN, 1, 2},
                       ka::data::Upgrade{"Ranger", RANGER, 1, 3}};
    auto ghoul = kind(GHOUL, "Ghoul", 20, 300);
    ghoul.nature = ka::data::Nature::Undead;
    auto item = [](std::uint32_t id, ArtefactType type, std::string name) {
        ka::data::ArtefactDef a = rules_test::item(id, std::move(name));
        a.artefact_type = type;
        return a;
    };
    ka::data::ArtefactDef potion = item(POTION, ArtefactType::Potion, "Potion of Vigour");
    potion.fixed_values[ka::data::Stat::Hits] = 5;
    potion.flat_changes[ka::data::Stat::Initiative] = 1;  // lasts until the next battle
    ka::data::ArtefactDef elixir = item(ELIXIR, ArtefactType::Potion, "Elixir");
    elixir.fixed_values[ka::data::Stat::Hits] = 2;
    ka::data::GlobalOptions globals;
    globals.price_percent = 100;
    rules::content::Content c({kind(LORD, "Lord", 40, 0), squire, kind(KNIGHT, "Knight", 30, 900),
                               kind(PALADIN, "Paladin", 35, 900), kind(RANGER, "Ranger", 25, 900),
                               ghoul, kind(PIKEMAN, "Pikeman", 20, 100)},
                              {potion, elixir, item(HELM, ArtefactType::Helm, "Helm"),
                               item(RING, ArtefactType::Ring, "Ring")},
                              {}, globals, true, 6);
    rules::content::ExperimentalRules rules;
    rules.two_potions = two_potions;
    return c.with_experimental(rules);
}

inline rules::units::Unit member(const rules::game::Game& g, std::uint32_t kind, Row row,
                                 std::uint8_t col) {
    return rules::units::Unit::make(*g.content, rules::content::UnitId(kind), row, col);
}

// The hero alone with the pack `cells`, 500 gold.
inline rules::game::Game army_game(std::vector<std::optional<std::uint32_t>> cells = {},
                                   bool two_potions = true) {
    rules::game::Game g;
    g.content = std::make_shared<const rules::content::Content>(army_content(two_potions));
    g.squad = {member(g, LORD, Row::Front, 2)};
    g.hero_name = "Aldric";
    g.gold = 500;
    for (const auto& c : cells)
        g.pack.cells.push_back(c ? rules::pack::Cell(rules::content::ItemId(*c)) : std::nullopt);
    return g;
}

// The hero, a squire of level 2 (it can be promoted), a pikeman and a ghoul.
inline rules::game::Game squad_game(std::vector<std::optional<std::uint32_t>> cells = {}) {
    rules::game::Game g = army_game(std::move(cells));
    g.squad.push_back(member(g, SQUIRE, Row::Front, 3));
    g.squad.back().level = 2;
    g.squad.push_back(member(g, PIKEMAN, Row::Back, 2));
    g.squad.push_back(member(g, GHOUL, Row::Back, 3));
    return g;
}

// The window's, the pack's, the tree's and the drag's statics as at start.
inline void reset_statics() {
    ui::per_game::end();
    ui::evo_tree::close();
    ui::unit_drag::drag() = {};
    ui::unit_drag::CONTROLS.slot() = ui::unit_drag::Controls::Both;
    ui::item_pull::state() = {};
    ui::item_pull::drop() = false;
    ui::widgets::OUTSIDE_TAP.slot() = false;
    ui::widgets::FOCUS.slot().reset();
    ui::audio::ON_RELEASE.slot().reset();
}

// The screens around the window: the bar's answer, the backdrop's scale.
struct FakeSide : iv::ArmySide {
    std::optional<ui::Screen> bar;
    std::vector<float> backdrop_k;
    std::optional<ui::Screen> backdrop() override {
        backdrop_k.push_back(ui::display::WINDOW_K.load());
        return std::exchange(bar, std::nullopt);
    }
};

class ArmyWindow : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        ui::window_layout::STACK.slot() = 0;
        ui::display::DP.store(0.0f);
        ui::display::WINDOW_K.store(0.0f);
        ui::clock::SHOT.store(true);
        // Frames of 1/1024 s: the clock's seconds and milliseconds are exact.
        ui::clock::STEP.store(1.0 / 1024);
        set_ms(10000);
        reset();
    }
    void TearDown() override {
        reset();
        ui::clock::SHOT.store(false);
        ui::clock::STEP.store(1.0 / 60);
        ui::clock::FRAMES.store(0);
        WindowInput::TearDown();
    }
    static void reset() { reset_statics(); }
    // One input frame: the pointer at `at`, the left button pressed and/or
    // released, keys pressed and held.
    void input(gfx::Vec2 at, bool down = false, bool up = false, std::vector<gfx::Key> keys = {},
               std::vector<gfx::Key> held = {}) {
        next();
        in().held = held;
        in().mouse = at;
        if (down) button(gfx::MouseButton::Left, true);
        if (up) button(gfx::MouseButton::Left, false);
        for (gfx::Key k : keys) press(k);
        ui::input::begin_frame({});
        ui::widgets::OUTSIDE_TAP.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;
        ui::widgets::BLOCKED.slot() = false;
        ui::item_pull::tick();
        ui::cursor::slots().want = ui::cursor::NORMAL;
        clear_log();
    }
    std::optional<ui::Screen> run(rules::game::Game& g) {
        return iv::squad(iv::ArmyFrame{g, assets, scroll, notice, side}, page);
    }
    // A frame with the pointer at `at` and nothing pressed.
    std::optional<ui::Screen> hover(rules::game::Game& g, gfx::Vec2 at) {
        input(at);
        return run(g);
    }
    // A press on `at` and its release, a frame each; the UI clock moves on.
    void click(rules::game::Game& g, gfx::Vec2 at, std::vector<gfx::Key> held = {}) {
        input(at, true, false, {}, held);
        EXPECT_FALSE(run(g));
        input(at, false, true, {}, held);
        EXPECT_FALSE(run(g));
    }
    // The UI clock at `ms` milliseconds.
    static void set_ms(std::int64_t ms) {
        ui::clock::FRAMES.store(static_cast<std::uint64_t>((ms * 1024 + 999) / 1000));
    }
    // Lets the UI clock run `ms` on and draws a frame with the pointer away.
    void later(rules::game::Game& g, std::int64_t ms) {
        set_ms(iv::now_ms() + ms);
        hover(g, away());
    }

    static bv::GridLayout grid(const rules::game::Game& g) {
        return iv::army_grid_layout(g.content->formation(), iv::army_layout());
    }
    static gfx::Vec2 cell(const rules::game::Game& g, Slot s) {
        const bv::GridLayout l = grid(g);
        const gfx::Vec2 at = l.at(s);
        return {at.x + l.size.w / 2, at.y + l.size.w / 2};
    }
    static gfx::Vec2 card(const rules::game::Game& g, std::size_t i) {
        return cell(g, g.squad[i].slot);
    }
    // The free formation cell farthest from `from`'s card.
    static Slot far_cell(const rules::game::Game& g, Slot from) {
        const bv::GridLayout l = grid(g);
        const gfx::Vec2 a = l.at(from);
        Slot best = from;
        float most = -1;
        for (const Slot s : bv::grid_slots(g.content->formation())) {
            bool taken = false;
            for (const auto& u : g.squad) taken = taken || u.slot == s;
            const gfx::Vec2 b = l.at(s);
            const float d = std::hypot(b.x - a.x, b.y - a.y);
            if (!taken && d > most) {
                most = d;
                best = s;
            }
        }
        return best;
    }
    static iv::ArmyLayout layout() { return iv::army_layout(); }
    static gfx::Vec2 centre(const gfx::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    static gfx::Vec2 away() { return {2, 2}; }
    // The upgrade pane's option box of `column` and the unit's own box.
    static gfx::Rect option_box(std::uint8_t column) {
        const gfx::Rect P = layout().tree_pane;
        const float s = std::min(0.28f * P.w, 0.36f * P.h);
        const float c[3] = {0.17f, 0.5f, 0.83f};
        return {P.x + c[column] * P.w - s / 2, P.y + 0.04f * P.h, s, s};
    }
    // The dismiss panel's buttons: the single one, Confirm and Cancel.
    static gfx::Vec2 dismiss_button() {
        const gfx::Rect Q = layout().dismiss_panel;
        const float k = layout().k;
        const float q = 53.692276f * k;
        return {Q.x + 16 * k + q + (Q.w - q - 24 * k) / 2, Q.y + 14 * k + (Q.h - 28 * k) / 2};
    }
    static gfx::Vec2 confirm_button(bool confirm) {
        const gfx::Rect Q = layout().dismiss_panel;
        const float k = layout().k;
        const float q = 53.692276f * k;
        const float bw = Q.w - q - 24 * k;
        const float c = (bw - 6 * k) * 0.5f;
        const float bx = Q.x + 16 * k + q + (confirm ? 0 : c + 6 * k);
        return {bx + c / 2, Q.y + 14 * k + (Q.h - 28 * k) / 2};
    }
    bool drew(std::string_view text) const {
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && s.text == text) return true;
        return false;
    }
    const ui::paint::Shape* last_text(std::string_view text) const {
        const ui::paint::Shape* out = nullptr;
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && s.text == text) out = &s;
        return out;
    }
    void dump() const {
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text) std::cerr << "[" << s.text << "]\n";
    }

    ui::assets::Assets assets;
    FakeSide side;
    ui::screens::Army page;
    std::uint64_t scroll = 0;
    std::optional<std::string> notice;
};

}  // namespace army_test
