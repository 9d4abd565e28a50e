// The cheat console in the real program, as a player meets it: a demo game
// started from the main menu by clicks on a 1280 x 800 desktop window and on
// a 1080 x 2340 phone screen of density 2.75; "~" opens the console over the
// world map, a typed cheat runs and prints its result, a wrong one its error
// in red, the map's keys stay away while it is open and come back once "~"
// closed it; a console bound to a key that types a character takes that
// character like any other, one bound to an F-key is closed by it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "base/utf8.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "rules/game/cheats.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/dialogs/console.h"
#include "ui/input/focus.h"
#include "ui/input/keymap.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/hotkeys_frame.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"
#include "ui/windows/town/town_program.h"

namespace {
namespace console_program_tests {

using ui::console::LogLine;

// A key pressed with the characters it types, seen by one frame, then let go.
void type_only(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    sdl_events::push(e);
}
void press(ui::Task& task, SDL_Keycode code, const char* text = nullptr) {
    sdl_events::key(code, true);
    if (text) type_only(text);
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    sdl_events::key(code, false);
    ASSERT_TRUE(task.frame());
}
// A key pressed, its characters typed and the key let go within one frame.
void quick_tap(ui::Task& task, SDL_Keycode code, const char* text = nullptr) {
    sdl_events::key(code, true);
    if (text) type_only(text);
    sdl_events::key(code, false);
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
}

struct ConsoleScreen {
    int w;
    int h;
    float dp;
    const char* name;
};

class ConsoleProgram : public ::testing::TestWithParam<ConsoleScreen> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(program.open(GetParam().w, GetParam().h));
        ui::display::DP.store(GetParam().dp);
    }
    void TearDown() override {
        ui::display::DP.store(0.0f);
        program.close();
    }

    // A line typed and entered.
    static void enter(ui::Task& task, const char* text) {
        type_only(text);
        ASSERT_TRUE(task.frame());
        press(task, SDLK_RETURN);
    }
    static ui::console::Console& console_of(ui::App& app) { return app.console; }
    gfx::Image screen() const {
        return gfx_test::screen_top_left(std::uint32_t(GetParam().w), std::uint32_t(GetParam().h));
    }
    // Pixels of the error colour on the log line `row` (from the top).
    static int red_pixels(const gfx::Image& shot, std::size_t row) {
        const ui::console::Layout l = ui::console::current_layout(0);
        const float base = l.first_baseline + static_cast<float>(row) * l.L;
        int red = 0;
        for (auto y = std::uint32_t(base - l.b); y < std::uint32_t(base + 2); ++y)
            for (auto x = std::uint32_t(l.x); x < std::uint32_t(l.x + 30 * l.b); ++x) {
                const std::uint8_t* px = &shot.bytes[(std::size_t{y} * shot.width + x) * 4];
                if (px[0] > 180 && px[1] < 130 && px[2] < 110) ++red;
            }
        return red;
    }

    town_program::ProgramWindow program;
};

TEST_P(ConsoleProgram, ACheatRunsAndTheMapKeysComeBackAfterClosing) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, float(GetParam().w), town_program::click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    gfx::input_mut().mouse = {2, 2};
    town_program::settle_size(task, GetParam().w, GetParam().h);
    ui::console::Console& console = console_of(app);
    ASSERT_FALSE(console.open);

    press(task, SDLK_BACKQUOTE, "~");
    ASSERT_TRUE(console.open);
    EXPECT_EQ(console.line, "");
    EXPECT_EQ(
        console.log,
        (std::vector<LogLine>{{"Cheat console: help lists the commands; ~ or Esc closes it.", 1}}));

    const std::int32_t gold = app.game->gold;
    enter(task, "gold 500");
    EXPECT_EQ(app.game->gold, gold + 500);
    ASSERT_EQ(console.log.size(), 3u);
    EXPECT_EQ(console.log[1], (LogLine{"> gold 500", 0}));
    EXPECT_EQ(console.log[2], (LogLine{"Gold: " + std::to_string(gold + 500) + ".", 1}));
    EXPECT_EQ(console.history, (std::vector<std::string>{"gold 500"}));

    enter(task, "nosuch");
    ASSERT_EQ(console.log.size(), 5u);
    EXPECT_EQ(console.log[3], (LogLine{"> nosuch", 0}));
    EXPECT_EQ(console.log[4], (LogLine{rules::cheats::parse("nosuch").error().message(), 2}));
    ASSERT_TRUE(task.frame());
    {
        const gfx::Image shot = screen();
        EXPECT_GT(red_pixels(shot, 4), 20) << "the error is red";
        EXPECT_EQ(red_pixels(shot, 2), 0) << "the result is not";
    }

    // The open console takes the keys: the spell book's key types its letter
    // and the key help's F1 does nothing.
    press(task, SDLK_b, "b");
    EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    EXPECT_EQ(console.line, "b");
    EXPECT_TRUE(ui::hotkeys::context_of(app).input_taken);
    press(task, SDLK_F1);
    EXPECT_FALSE(app.help_open);
    press(task, SDLK_BACKSPACE);
    EXPECT_EQ(console.line, "");

    // The reviewed look: the help's lines scrolled back to the oldest, four
    // completions with their hints, the second picked (the completion of one
    // command word never offers more than two, so the rows are set here).
    enter(task, "help");
    for (int i = 0; i < 6; ++i) press(task, SDLK_PAGEUP);
    EXPECT_EQ(console.scroll, console.log.size() - 9);
    type_only("g");
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(console.suggestions.size(), 2u);
    for (const auto& s : rules::cheats::suggestions("s", {})) console.suggestions.push_back(s);
    press(task, SDLK_DOWN);
    press(task, SDLK_DOWN);
    EXPECT_EQ(console.pick, std::optional<std::size_t>(1));
    gfx::input_mut().mouse = {2, GetParam().h - 2.0f};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    const std::uint32_t shot_h = GetParam().dp > 0 ? 1100 : std::uint32_t(GetParam().h);
    gfx_test::same_as_reviewed(gfx_test::screen_top_left(std::uint32_t(GetParam().w), shot_h),
                               std::string("ui/dialogs/console-") + GetParam().name + ".png");

    // A click on the line puts the caret there.
    const ui::console::Layout l = ui::console::current_layout(4);
    const float field_x = l.x + ui::widgets::kit::measure("> ", l.b);
    town_program::click(task, {field_x + 1, l.input.y + l.input.h / 2});
    EXPECT_EQ(console.edit.cursor, 0u);
    EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);

    // A held key goes to the line, not to the map's scrolling.
    sdl_events::key(SDLK_LEFT, true);
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    EXPECT_FALSE(ui::widgets::HELD_KEY.slot());
    EXPECT_FALSE(ui::widgets::REPEAT_KEY.slot());
    sdl_events::key(SDLK_LEFT, false);
    ASSERT_TRUE(task.frame());

    // A tap on the map below the panel closes it, and the map takes nothing
    // from that tap.
    const ui::console::Layout shown = ui::console::current_layout(console.suggestions.size());
    const float below = shown.panel.y + shown.panel.h;
    const auto path_before = app.game->path;
    const auto pos_before = app.game->pos;
    town_program::click(task, {GetParam().w / 2.0f, below + (GetParam().h - below) / 2});
    EXPECT_FALSE(console.open);
    EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    EXPECT_EQ(app.game->path, path_before);
    EXPECT_EQ(app.game->pos, pos_before);
    press(task, SDLK_BACKQUOTE, "~");
    ASSERT_TRUE(console.open);

    // "~" closes it; the line stays, the map's keys work again.
    press(task, SDLK_BACKQUOTE, "~");
    EXPECT_FALSE(console.open);
    EXPECT_EQ(console.line, "g");
    EXPECT_FALSE(ui::hotkeys::context_of(app).input_taken);
    press(task, SDLK_b, "b");
    EXPECT_EQ(app.screen.id(), ui::ScreenId::SpellBook);
    EXPECT_EQ(console.line, "g");
}

// The console bound to C, 5, Space and F11 on the desktop window, each key
// held over two frames and tapped within one. "wait without end" is on E, so
// that a letter reaching the map would start a wait (and "a" would open the
// hero and army window).
class ConsoleKey : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(program.open(1280, 800));
        ui::text_probe::detail::FORCE_ON.slot() = true;
    }
    void TearDown() override {
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        ui::keymap::reset();
        i18n::set_lang(i18n::Lang::En);
        program.close();
    }
    static bool drawn(std::string_view text) {
        const auto& log = ui::text_probe::LOG.slot();
        return std::any_of(log.begin(), log.end(),
                           [&](const ui::text_probe::Drawn& d) { return d.text == text; });
    }

    town_program::ProgramWindow program;
};

TEST_F(ConsoleKey, AKeyThatTypesGoesIntoTheLineAnFKeyClosesIt) {
    struct Case {
        SDL_Keycode code;
        ui::keymap::KeyCode bound;
        const char* text;  // what the key types; none for F11
        const char* closes;
    };
    const Case cases[] = {
        {SDLK_c, 'C', "c", "~"},
        {SDLK_5, '5', "5", "~"},
        {SDLK_SPACE, ' ', " ", "~"},
        {SDLK_F11, *ui::keymap::key_code("F11"), nullptr, "F11"},
    };
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, town_program::click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    gfx::input_mut().mouse = {2, 2};
    town_program::settle_size(task, 1280, 800);
    ui::console::Console& console = app.console;
    const rules::game::Game& game = *app.game;

    for (const Case& c : cases) {
        for (const bool quick : {false, true}) {
            SCOPED_TRACE(std::string(ui::keymap::display(c.bound)) + (quick ? ", tapped" : ""));
            const auto key = [&](SDL_Keycode code, const char* text) {
                quick ? quick_tap(task, code, text) : press(task, code, text);
            };
            ui::keymap::reset();
            {
                const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
                ui::keymap::assign(*map, ui::keymap::Action::Console, c.bound);
                ui::keymap::assign(*map, ui::keymap::Action::EndlessWait, 'E');
            }
            console.log.clear();
            console.history.clear();
            const auto minutes = game.clock.minutes;

            key(c.code, c.text);
            ASSERT_TRUE(console.open);
            EXPECT_EQ(console.line, "");
            const std::string help = std::string("Cheat console: help lists the commands; ") +
                                     c.closes + " or Esc closes it.";
            EXPECT_TRUE(drawn(help)) << help;

            for (const char ch : std::string_view("peace")) {
                const char typed[2] = {ch, 0};
                key(SDL_Keycode(ch), typed);
            }
            key(c.code, c.text);
            if (!c.text) {
                EXPECT_FALSE(console.open) << "a key that types nothing closes it";
                EXPECT_EQ(console.line, "peace");
                console.line.clear();
                console.edit = {};
                continue;
            }
            ASSERT_TRUE(console.open);
            EXPECT_EQ(console.line, std::string("peace") + c.text);
            key(SDLK_RETURN, nullptr);
            const std::string ran =
                "> " + std::string(base::unicode::trim(std::string("peace") + c.text));
            ASSERT_GE(console.log.size(), 2u);
            EXPECT_EQ(console.log[1], (LogLine{ran, 0}));
            EXPECT_TRUE(drawn(ran)) << ran;
            EXPECT_TRUE(console.open);
            EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
            EXPECT_FALSE(game.endless_wait);
            EXPECT_EQ(game.clock.minutes, minutes);
            key(SDLK_ESCAPE, nullptr);
            EXPECT_FALSE(console.open);
        }
    }

    // The help line in Russian names the same key.
    ui::keymap::reset();
    {
        const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
        ui::keymap::assign(*map, ui::keymap::Action::Console, '5');
    }
    i18n::set_lang(i18n::Lang::Ru);
    app.lang = i18n::Lang::Ru;
    console.log.clear();
    press(task, SDLK_5, "5");
    ASSERT_TRUE(console.open);
    EXPECT_TRUE(drawn("Консоль читов: help выводит список команд; ~ или Esc закрывает её."));
    press(task, SDLK_BACKQUOTE, "ё");
    EXPECT_FALSE(console.open) << "the grave accent's key closes it whatever it types";
}

// Presses that reach one frame each act on the console's line, in their
// order: three Backspace presses take three characters, three Left presses
// move the caret by three, three Delete presses take three after it, and a
// letter pressed while Backspace is still down is typed after it.
TEST_F(ConsoleKey, EveryPressInABurstReachesTheLine) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, town_program::click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    gfx::input_mut().mouse = {2, 2};
    town_program::settle_size(task, 1280, 800);
    ui::console::Console& console = app.console;
    press(task, SDLK_BACKQUOTE, "~");
    ASSERT_TRUE(console.open);
    type_only("abcdefghij");
    for (int i = 0; i < 4 && console.line.empty(); ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(console.line, "abcdefghij");
    struct Step {
        const char* what;
        SDL_Keycode key;
        const char* want;
    };
    const Step steps[] = {
        {"Backspace", SDLK_BACKSPACE, "abcdefg"},
        {"Left", SDLK_LEFT, "abcdefg"},
        {"Delete", SDLK_DELETE, "abcd"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (int i = 0; i < 3; ++i) {
            sdl_events::key(step.key, true);
            sdl_events::key(step.key, false);
        }
        for (int i = 0; i < 40 && console.line != step.want; ++i) ASSERT_TRUE(task.frame());
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(task.frame());
        EXPECT_EQ(console.line, step.want);
    }
    EXPECT_EQ(console.edit.cursor, 4u);
    // A letter pressed before Backspace is let go comes after it.
    sdl_events::key(SDLK_BACKSPACE, true);
    sdl_events::key(SDLK_x, true);
    type_only("x");
    sdl_events::key(SDLK_BACKSPACE, false);
    sdl_events::key(SDLK_x, false);
    for (int i = 0; i < 40 && console.line != "abcx"; ++i) ASSERT_TRUE(task.frame());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(task.frame());
    EXPECT_EQ(console.line, "abcx");
}

INSTANTIATE_TEST_SUITE_P(Screens, ConsoleProgram,
                         ::testing::Values(ConsoleScreen{1280, 800, 0.0f, "desktop"},
                                           ConsoleScreen{1080, 2340, 2.75f, "phone"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace console_program_tests
}  // namespace
