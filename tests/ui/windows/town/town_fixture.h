// Building window tests: games made in code with the hero inside one
// building, a map side that records what the window asked of it, and
// scripted input frames on a 1280 x 800 screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/content/content.h"
#include "rules/economy/offer.h"
#include "rules/game/game.h"
#include "rules/helpers.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/window_input.h"
#include "ui/display/scale.h"
#include "ui/display/window_layout.h"
#include "ui/input/input.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/main_hall.h"
#include "ui/windows/town/tabs.h"
#include "ui/windows/town/village.h"

namespace town_test {

namespace bv = ui::building_view;
using rules::world::LocationKind;

// A fresh screen of a few kinds the tests ask for.
inline std::optional<ui::Screen> make(std::optional<ui::ScreenId> id) {
    if (!id) return std::nullopt;
    switch (*id) {
        case ui::ScreenId::Army:
            return ui::Screen(ui::screens::Army{});
        case ui::ScreenId::Hero:
            return ui::Screen(ui::screens::Hero{});
        case ui::ScreenId::SpellBook:
            return ui::Screen(ui::screens::SpellBook{});
        default:
            return ui::Screen(ui::screens::WorldMap{});
    }
}

// The map behind: what it answers, and what it was asked.
struct FakeMap : bv::MapSide {
    std::optional<ui::ScreenId> bar;     // the backdrop's answer
    std::optional<ui::ScreenId> events;  // the answer of any events
    std::vector<bool> backdrops;         // lit flags asked
    std::vector<std::vector<rules::game::Event>> handled;
    std::vector<std::uint32_t> effects;
    std::optional<ui::Screen> backdrop(bool lit) override {
        backdrops.push_back(lit);
        return make(bar);
    }
    std::optional<ui::Screen> handle_events(std::vector<rules::game::Event> e) override {
        handled.push_back(std::move(e));
        return make(events);
    }
    void spell_effect(std::uint32_t spell) override { effects.push_back(spell); }
};

// Kinds 1 (the hero) and 2; spell 1 heals (a good spell), 9 curses; item
// 135 is the furs; a ship costs 250.
inline rules::content::Content town_content() {
    auto kind = [](std::uint32_t id, std::int32_t cost) {
        auto u = rules_test::unit(id, "Kind " + std::to_string(id));
        u.cost = cost;
        u.hits = 30;
        return u;
    };
    ka::data::SpellDef heal;
    heal.id = 1;
    heal.name = "Heal";
    heal.delta_fixed_hits = 10;
    ka::data::SpellDef curse;
    curse.id = 9;
    curse.name = "Curse";
    curse.time_work = 4;
    curse.target = ka::data::SpellTarget::Enemy;
    ka::data::GlobalOptions globals;
    globals.ship_cost = 250;
    return rules::content::Content({kind(1, 0), kind(2, 100)},
                                   {rules_test::item(135, "Furs"), rules_test::item(7, "Axe")},
                                   {heal, curse}, globals, true, 6);
}

inline rules::world::Location place(LocationKind kind, std::string name, bool owned = true) {
    rules::world::Location l;
    l.kind = kind;
    l.name = std::move(name);
    if (owned) l.owner = rules::world::PlayerOwner{};
    return l;
}

// A game with the hero inside `l` (location 1; 0 is an empty field), 500
// gold.
inline rules::game::Game game_in(rules::world::Location l) {
    rules::game::Game g;
    g.content = std::make_shared<const rules::content::Content>(town_content());
    g.squad = {rules::units::Unit::make(*g.content, rules::content::UnitId(1),
                                        rules::formation::Row::Front, 2)};
    g.gold = 500;
    g.world.locations = {rules::world::Location{}, std::move(l)};
    g.location = 1;
    return g;
}

// An own castle: main hall, barracks, garrison and store.
inline rules::world::Location castle() {
    rules::world::Location l = place(LocationKind::Castle, "Oakhold");
    l.recruits.push_back(rules::world::Recruit{rules::content::UnitId(2), std::nullopt});
    l.treasure = {rules::content::ItemId(7)};
    return l;
}

class Town : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        bv::FILTER_KEYS.slot() = false;
        bv::VILLAGE_KEY.slot() = false;
        bv::STORE_TABS.slot().clear();
        bv::HALL_LIST.slot().reset();
        ui::window_layout::STACK.slot() = 0;
    }
    void TearDown() override {
        bv::STORE_TABS.slot().clear();
        bv::HALL_LIST.slot().reset();
        bv::TAB_TEXTURES.slot() = nullptr;
        bv::HALL_TEXTURES.slot() = nullptr;
        WindowInput::TearDown();
    }
    // One input frame: the pointer at `at`, the left button pressed and/or
    // released, keys pressed.
    void input(gfx::Vec2 at, bool down = false, bool up = false, std::vector<gfx::Key> keys = {}) {
        next();
        in().mouse = at;
        if (down) button(gfx::MouseButton::Left, true);
        if (up) button(gfx::MouseButton::Left, false);
        for (gfx::Key k : keys) press(k);
        ui::input::begin_frame();
        ui::widgets::OUTSIDE_TAP.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;  // as each frame's key tracking does
        clear_log();
    }
    // A click (press, then release) on the point; the frame's answer of the
    // release.
    std::optional<ui::Screen> click(rules::game::Game& game, bv::BuildingView& view, gfx::Vec2 at) {
        input(at, true);
        run(game, view);
        input(at, false, true);
        return run(game, view);
    }
    std::optional<ui::Screen> run(rules::game::Game& game, bv::BuildingView& view) {
        return bv::frame(bv::Frame{game, notice, dialogs, map}, view);
    }
    static gfx::Vec2 centre(const gfx::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    static gfx::Vec2 away() { return {2, 2}; }
    // The tab column's rectangles in this frame's window.
    bv::TabColumn column(std::size_t n) const {
        return bv::tab_column(ui::window_layout::window(), n, ui::chrome::k());
    }
    bool drew(std::string_view text) const {
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && s.text == text) return true;
        return false;
    }

    FakeMap map;
    std::optional<std::string> notice;
    std::deque<ui::dialog::Dialog> dialogs;
};

}  // namespace town_test
