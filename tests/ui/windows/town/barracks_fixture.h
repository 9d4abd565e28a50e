// Barracks tests: a town with recruits of four kinds, the frame run with
// art, the UI clock on a fixed step, and the rectangles of tiles, buttons
// and army cells in this frame's window.
#pragma once

#include <gtest/gtest.h>

#include <iostream>

#include "ui/art/assets.h"
#include "ui/core/clock.h"
#include "ui/input/pointer_trackers.h"
#include "ui/windows/town/barracks.h"
#include "ui/windows/town/card_grid.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {

// Kinds 1 (the hero), 2 "Pikeman" (100 gold), 3 "Sprite" (an elemental,
// 40 mana), 4 "Knight" (900 gold); two rows of six.
rules::content::Content barracks_content(bool three_rows = false, std::uint8_t cols = 6);

// A town (it hires, heals and raises) with the given recruits.
rules::world::Location oakford(std::vector<rules::world::Recruit> recruits);

rules::world::Recruit recruit(std::uint32_t kind, std::optional<std::int32_t> stock = {});

rules::game::Game barracks_game(rules::world::Location l);

class Barracks : public Town {
  protected:
    void SetUp() override {
        Town::SetUp();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60.0);
        ui::clock::FRAMES.store(600);
        ui::unit_drag::CONTROLS.slot() = ui::unit_drag::Controls::Both;
        ui::unit_drag::drag() = {};
        ui::audio::ON_RELEASE.slot().reset();
        view.tab = bv::BuildingTab::Barracks;
    }
    void TearDown() override {
        ui::clock::SHOT.store(false);
        ui::clock::FRAMES.store(0);
        ui::unit_drag::CONTROLS.slot() = ui::unit_drag::Controls::Both;
        ui::unit_drag::drag() = {};
        ui::audio::ON_RELEASE.slot().reset();
        Town::TearDown();
    }
    std::optional<ui::Screen> frame(rules::game::Game& g) {
        return bv::frame(bv::Frame{g, notice, dialogs, map, &assets}, view);
    }
    // A press and a release on the point, a frame each.
    std::optional<ui::Screen> tap(rules::game::Game& g, gfx::Vec2 at) {
        input(at, true);
        frame(g);
        input(at, false, true);
        return frame(g);
    }
    // Lets the UI clock run past any card animation.
    static void later() { ui::clock::FRAMES.fetch_add(60); }

    static gfx::Rect window() { return ui::window_layout::window(); }
    gfx::Vec2 tile(const rules::game::Game& g, std::size_t i) const {
        return bv::recruit_tiles(window(), bv::shown_recruits(g).size()).at(i);
    }
    // The middle of tile i's Hire button.
    gfx::Vec2 hire_button(const rules::game::Game& g, std::size_t i) const {
        const gfx::Vec2 t = tile(g, i);
        return {t.x + 44, t.y + 87.563232f + 2 + 8};
    }
    bv::GridLayout army(const rules::game::Game& g) const {
        return bv::grid_layout(g.content->formation(), window(), 334, true);
    }
    gfx::Vec2 cell(const rules::game::Game& g, rules::formation::Slot s) const {
        const bv::GridLayout l = army(g);
        const gfx::Vec2 at = l.at(s);
        return {at.x + l.size.w / 2, at.y + l.size.w / 2};
    }
    // The middle of unit i's Heal or Raise button.
    gfx::Vec2 service_button(const rules::game::Game& g, std::size_t i) const {
        const bv::GridLayout l = army(g);
        const gfx::Vec2 at = l.at(g.squad[i].slot);
        return {at.x + l.size.w / 2, at.y + l.size.w + 3 + 8};
    }
    // The last drawing of the text (over its shadow).
    const ui::paint::Shape* text(std::string_view t) const {
        const ui::paint::Shape* out = nullptr;
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && s.text == t) out = &s;
        return out;
    }
    void dump() const {
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text) std::cerr << "[" << s.text << "]\n";
    }

    ui::assets::Assets assets;
    bv::BuildingView view;
};

}  // namespace town_test
