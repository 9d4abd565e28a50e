// Spell book tests: a game made in code whose content holds spells of each
// kind (a heal read over two hours, a blessing that lasts, curses, a spell
// without effects), scripted input frames on a 1280 x 800 screen and a side
// that records the backdrop asked for.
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
#include "ui/core/frame_state.h"
#include "ui/dialogs/window_input.h"
#include "ui/display/window_layout.h"
#include "ui/input/input.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/map/scene/spell_fx.h"
#include "ui/map/view/view_state.h"
#include "ui/text/text_probe.h"
#include "ui/windows/spellbook/book.h"

namespace book_test {

namespace sb = ui::spellbook;

// Spell ids of the test content.
inline constexpr std::uint32_t MENDING = 1;   // +20 hits on the own army, read 2 hours
inline constexpr std::uint32_t OAK_SKIN = 2;  // +3 defence for 48 hours, at once
inline constexpr std::uint32_t BLIGHT = 3;    // -35 hits on an enemy
inline constexpr std::uint32_t WORD = 4;      // no effect entries
inline constexpr std::uint32_t RUST = 5;      // -30 % defence on an enemy for 10 hours
inline constexpr std::uint32_t FILLER = 10;   // 10 to 39: cheap heals "Spell 10" ...

ka::data::SpellDef spell(std::uint32_t id, std::string name, std::int32_t mana,
                         ka::data::SpellTarget target = ka::data::SpellTarget::Hero);

rules::content::Content book_content();

// The hero, wounded, with 100 mana and the spells in the book, on an empty
// map field.
rules::game::Game book_game(std::vector<std::uint8_t> spells);

// The world map behind: how often it was drawn, and whether its bar asks
// for the hero screen; a cast's marks land on the map's effects.
struct FakeSide : sb::BookSide {
    int drawn = 0;
    bool hero = false;
    ui::world_view::SpellMarks map;
    std::optional<ui::Screen> backdrop() override {
        ++drawn;
        if (hero) return ui::Screen(ui::screens::Hero{});
        return std::nullopt;
    }
    sb::MapMarks& marks() override { return map; }
};

class Book : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        ui::window_layout::STACK.slot() = 0;
        ui::world_view::TARGETING.slot().reset();
        ui::text_probe::LOG.slot().clear();
    }
    void TearDown() override {
        ui::world_view::TARGETING.slot().reset();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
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
        ui::input::begin_frame({});
        ui::widgets::OUTSIDE_TAP.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;
        clear_log();
    }
    std::optional<ui::Screen> run(rules::game::Game& game) {
        return sb::frame(sb::BookFrame{game, assets, notice, side}, book);
    }
    // A press and a release on the point; the first screen either frame
    // answers.
    std::optional<ui::Screen> click(rules::game::Game& game, gfx::Vec2 at) {
        input(at, true);
        std::optional<ui::Screen> pressed = run(game);
        input(at, false, true);
        std::optional<ui::Screen> released = run(game);
        return pressed ? std::move(pressed) : std::move(released);
    }
    // The card slots of this frame's window.
    sb::BookGrid grid() const {
        const sb::BookLayout l = sb::book_layout();
        const gfx::Rect w = l.window;
        // The content of the styled window: as the frame gets it.
        return sb::book_grid(content_of(w), w, l.portrait);
    }
    // The styled window's content rectangle, as the frame's call gives it.
    static gfx::Rect content_of(const gfx::Rect& w) {
        const auto styled = ui::chrome::window_styled(
            w, "The hero's spell book", 0, true, std::nullopt, ui::chrome::grown_title_factor());
        clear_log();
        return styled.content;
    }
    static gfx::Vec2 centre(const gfx::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    static gfx::Vec2 away() { return {2, 2}; }
    // How often the text was drawn, its black shadows left out.
    std::size_t count(std::string_view text) const {
        std::size_t n = 0;
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && s.text == text &&
                (s.color.r > 0 || s.color.g > 0 || s.color.b > 0))
                ++n;
        return n;
    }
    bool drew(std::string_view text) const { return count(text) > 0; }

    ui::assets::Assets assets;
    FakeSide side;
    std::optional<std::string> notice;
    ui::screens::SpellBook book;
};

}  // namespace book_test
