// Diary tests: games with journal rows and chronicle entries made in code, a
// hero side that records what the diary asked of it, and scripted input
// frames on a 1280 x 800 screen (or a touch screen of the test's size).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rules/events/chronicle.h"
#include "rules/game/game.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/window_input.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/windows/hero/diary.h"
#include "ui/windows/hero/hero_window.h"

namespace diary_test {

namespace iv = ui::items_view;
using ui::screens::DiaryTab;
using ui::screens::Hero;

// What the diary asked of the screens around it.
struct FakeSide : iv::HeroSide {
    int backdrops = 0;
    float backdrop_k = -1;  // the window scale the backdrop was drawn at
    std::vector<Hero> summaries;
    std::vector<Hero> watches;
    bool refuse = true;
    std::optional<ui::Screen> backdrop() override {
        ++backdrops;
        backdrop_k = ui::display::WINDOW_K.load();
        return std::nullopt;
    }
    std::optional<ui::Screen> summary(const Hero& back) override {
        summaries.push_back(back);
        return ui::Screen(ui::screens::Summary{});
    }
    base::Result<ui::Screen, std::string> watch(const Hero& back) override {
        watches.push_back(back);
        if (refuse) return base::err(std::string("the record cannot be read"));
        return ui::Screen(ui::screens::Watch{});
    }
};

// A text of twelve paragraphs, "Line 0" to "Line 11".
inline std::string long_text() {
    std::string out;
    for (int i = 0; i < 12; ++i) out += "Line " + std::to_string(i) + "\r\n";
    return out;
}

// A game of `quests` story quests, `rumours` rumours and `entries` chronicle
// texts ("Note i", one every 6 hours) in one chapter, the clock at day 3;
// the quests and rumours have `text` when given.
inline rules::game::Game diary_game(std::size_t quests, std::size_t rumours, std::size_t entries,
                                    std::optional<std::string> text = std::nullopt) {
    rules::game::Game g;
    g.clock.minutes = 3 * 1440.0;
    for (std::size_t i = 0; i < quests; ++i)
        g.journal.story_quest("q" + std::to_string(i), 60 * i, "Quest " + std::to_string(i),
                              text.value_or("Go there " + std::to_string(i)));
    for (std::size_t i = 0; i < rumours; ++i)
        g.journal.record(rules::journal::EntryKind::Rumour, 0, 60 * i,
                         "Rumour " + std::to_string(i),
                         text.value_or("They say " + std::to_string(i)));
    g.chronicle.start("", 0);
    for (std::size_t i = 0; i < entries; ++i)
        g.chronicle.record(360 * i,
                           rules::chronicle::Text{"Note " + std::to_string(i), std::nullopt});
    return g;
}

class Diary : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
    }
    // One input frame: the pointer at `at`, the left button pressed and/or
    // released, keys pressed, the wheel turned.
    void input(gfx::Vec2 at, bool down = false, bool up = false, std::vector<gfx::Key> keys = {},
               float wheel = 0.0f) {
        next();
        in().mouse = at;
        in().wheel = {0, wheel};
        if (down) button(gfx::MouseButton::Left, true);
        if (up) button(gfx::MouseButton::Left, false);
        for (gfx::Key k : keys) press(k);
        ui::input::begin_frame({});
        ui::widgets::OUTSIDE_TAP.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;
        ui::audio::CUES.slot().clear();
        clear_log();
    }
    void keys(std::vector<gfx::Key> pressed) { input(away(), false, false, std::move(pressed)); }
    static iv::PanePlace place() {
        const iv::HeroLayout l = iv::hero_layout();
        return iv::PanePlace{l.right, l.k, l.s, l.t};
    }
    std::optional<ui::Screen> pane(const rules::game::Game& g, Hero& page) {
        return iv::diary_pane(g, page, side, place());
    }
    // The desktop list's text rectangle on a journal tab.
    static gfx::Rect list_rect() {
        const iv::PanePlace p = place();
        return {p.origin.x + 312 * p.s, p.origin.y + 224 * p.s, 292 * p.s, 128 * p.s};
    }
    // The rows the desktop list shows on a journal tab.
    static std::size_t list_visible() {
        const iv::PanePlace p = place();
        const float hL = std::round(iv::face_size(1, p.t) * 1.25f);
        return static_cast<std::size_t>(std::max(std::floor((128 * p.s - 8 * p.s) / hL), 1.0f));
    }
    static gfx::Vec2 centre(const gfx::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    static gfx::Vec2 away() { return {2, 2}; }
    static std::size_t cues() {
        std::size_t n = 0;
        for (const auto& c : ui::audio::CUES.slot())
            if (c.kind == ui::audio::Cue::Kind::ButtonDown) ++n;
        return n;
    }
    bool drew(std::string_view text) const {
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && s.text == text) return true;
        return false;
    }

    FakeSide side;
};

}  // namespace diary_test
