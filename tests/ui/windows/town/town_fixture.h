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
#include "rules/game/game.h"
#include "rules/helpers.h"
#include "rules/records/offer.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/window_input.h"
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
std::optional<ui::Screen> make(std::optional<ui::ScreenId> id);

// The map behind: what it answers, and what it was asked.
struct FakeMap : bv::MapSide {
    std::optional<ui::ScreenId> bar;     // the backdrop's answer
    std::optional<ui::ScreenId> events;  // the answer of any events
    std::vector<bool> backdrops;         // lit flags asked
    std::vector<std::vector<rules::game::Event>> handled;
    std::vector<std::uint32_t> effects;
    std::optional<ui::Screen> backdrop(bool lit) override;
    std::optional<ui::Screen> handle_events(std::vector<rules::game::Event> e) override;
    void spell_effect(std::uint32_t spell) override;
};

// Kinds 1 (the hero) and 2; spell 1 heals (a good spell), 9 curses; item
// 135 is the furs; a ship costs 250.
rules::content::Content town_content();

rules::world::Location place(LocationKind kind, std::string name, bool owned = true);

// A game with the hero inside `l` (location 1; 0 is an empty field), 500
// gold.
rules::game::Game game_in(rules::world::Location l);

// An own castle: main hall, barracks, garrison and store.
rules::world::Location castle();

class Town : public dialog_test::WindowInput {
  protected:
    void SetUp() override;
    void TearDown() override;
    // One input frame: the pointer at `at`, the left button pressed and/or
    // released, keys pressed.
    void input(gfx::Vec2 at, bool down = false, bool up = false, std::vector<gfx::Key> keys = {});
    // A click (press, then release) on the point; the frame's answer of the
    // release.
    std::optional<ui::Screen> click(rules::game::Game& game, bv::BuildingView& view, gfx::Vec2 at);
    std::optional<ui::Screen> run(rules::game::Game& game, bv::BuildingView& view);
    static gfx::Vec2 centre(const gfx::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    static gfx::Vec2 away() { return {2, 2}; }
    // The tab column's rectangles in this frame's window.
    bv::TabColumn column(std::size_t n) const;
    bool drew(std::string_view text) const;

    FakeMap map;
    std::optional<std::string> notice;
    std::deque<ui::dialog::Dialog> dialogs;
};

}  // namespace town_test
