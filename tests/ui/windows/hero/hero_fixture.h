// Hero window tests: a game made in code with the hero, a few items and a
// pack, the screens around the window faked (recording what the window asked
// of them), and scripted input frames on a 1280 x 800 screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/helpers.h"
#include "ui/art/assets.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/window_input.h"
#include "ui/display/window_layout.h"
#include "ui/input/input.h"
#include "ui/input/pointer_trackers.h"
#include "ui/kit/cursor.h"
#include "ui/windows/hero/hero_window.h"
#include "ui/windows/items_view.h"

namespace hero_test {

namespace iv = ui::items_view;
using ka::data::ArtefactType;

constexpr std::uint32_t POTION = 20, HELM = 21, RING = 22, AXE = 23, ELIXIR = 24, CAP = 25;

rules::content::Content hero_content();

// The hero with the pack `cells`, 500 gold and 30 mana.
rules::game::Game hero_game(std::vector<std::optional<std::uint32_t>> cells);

// The screens around the window: what they answer, and what they were asked.
struct FakeSide : iv::HeroSide {
    std::optional<ui::ScreenId> bar;  // the backdrop's answer
    std::vector<float> backdrop_k;    // WINDOW_K during each backdrop
    std::vector<ui::screens::Hero> summaries;
    std::optional<ui::Screen> backdrop() override {
        backdrop_k.push_back(ui::display::WINDOW_K.load());
        if (bar == ui::ScreenId::Army) return ui::Screen(ui::screens::Army{});
        if (bar) return ui::Screen(ui::screens::SpellBook{});
        return std::nullopt;
    }
    std::optional<ui::Screen> summary(const ui::screens::Hero& back) override {
        summaries.push_back(back);
        return ui::Screen(ui::screens::Summary{});
    }
    base::Result<ui::Screen, std::string> watch(const ui::screens::Hero&) override {
        return base::err(std::string());
    }
};

class HeroWindow : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        ui::window_layout::STACK.slot() = 0;
        ui::display::DP.store(0.0f);
        ui::display::WINDOW_K.store(0.0f);
        ui::item_pull::state() = {};
        ui::widgets::OUTSIDE_TAP.slot() = false;
    }
    void TearDown() override {
        ui::item_pull::state() = {};
        ui::item_pull::drop() = false;
        ui::widgets::OUTSIDE_TAP.slot() = false;
        WindowInput::TearDown();
    }
    // One input frame: the pointer at `at`, the left button pressed and/or
    // released (held between), keys pressed and held.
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
        ui::item_pull::tick();
        ui::cursor::slots().want = ui::cursor::NORMAL;
        clear_log();
    }
    std::optional<ui::Screen> run(rules::game::Game& game, ui::screens::Hero& page) {
        return iv::hero_window(iv::HeroFrame{game, assets, notice, side}, page);
    }
    // The window's layout this frame.
    static iv::HeroLayout layout() { return iv::hero_layout(); }
    // The worn cells of the hero sheet, in cell order.
    static std::array<gfx::Rect, 6> worn_cells() {
        const iv::HeroLayout l = layout();
        const gfx::Rect area{l.window.x + 2 * l.k, l.window.y + 27 * l.k, 244 * l.k, 571 * l.k};
        const float opx = ui::chrome::opx();
        return ui::unit_sheet::worn_cells(area, area.w, 8 * opx, 55 * opx);
    }
    // The centre of pack cell (column, row) from the top.
    static gfx::Vec2 pack_cell(std::size_t col, std::size_t row, std::size_t cells) {
        const iv::HeroLayout l = layout();
        const gfx::Rect pack{l.right.x + 10 * l.s, l.right.y + 9 * l.s, 294.41296f * l.s,
                             275 * l.s};
        const iv::Grid g = iv::grid_of(pack, cells, std::nullopt);
        return {pack.x + g.cell * (float(col) + 0.5f), pack.y + g.cell * (float(row) + 0.5f)};
    }
    static gfx::Vec2 centre(const gfx::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    static gfx::Vec2 away() { return {2, 2}; }
    bool drew(std::string_view text) const {
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && s.text == text) return true;
        return false;
    }

    ui::assets::Assets assets;
    FakeSide side;
    std::optional<std::string> notice;
};

}  // namespace hero_test
