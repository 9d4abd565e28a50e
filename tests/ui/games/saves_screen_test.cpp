// The question box, the exit dialogs, the battle exit window and the
// saves-folder move's windows in a real offscreen window driven by pushed
// SDL events, with the embedded faces; with and without fixture art, read
// back and compared with reviewed pictures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../shell/sdl_events.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/saves/exit_dialog.h"
#include "ui/games/saves/question_box.h"
#include "ui/games/saves_move/state.h"
#include "ui/games/saves_move/windows.h"
#include "ui/games/screen.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/install/map_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/widgets/button.h"
#include "ui/shell/app/app.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"

namespace {

namespace saves_screen_tests {

using sdl_events::key;
using sdl_events::mouse;
using sdl_events::push;

namespace saves = ui::saves;
namespace sm = ui::saves_move;
namespace w = ui::widgets;
using saves::Answer;
using saves::ExitChoice;

// The button positions worked out in the fixture and the reviewed pictures both depend on this
// size, so a change here needs new pictures as well.
constexpr int SW = 800;
constexpr int SH = 600;

// Fixture for windows that keep their state in process-wide slots. A test pushes SDL events, runs
// a frame that draws one window, and then looks at the answer, the slots or the pixels. What a
// test may change in the slots is put back on both sides of it, so the tests do not depend on the
// order they run in.
class SavesScreen : public chrome_test::WindowSuite<SW, SH> {
  protected:
    void SetUp() override {
        i18n::set_lang(i18n::Lang::En);
        chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
        chrome_test::reset_chrome();
        // The slot holds a bare pointer to this fixture's own store, so TearDown has to clear it
        // before the store is destroyed.
        ui::chrome::detail::PRELOADER.slot() = &store;
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        clean();
        sm::reset_for_tests();
        // Nothing left over from an earlier test's events, nor its pointer
        // over a button.
        gfx::next_frame();
        // The blanking comes after next_frame, which takes in the events still waiting. The other
        // way round, an old key or pointer position would be back in the first frame of the test.
        gfx::input_mut() = {};
        ui::input::STATE.slot() = {};
        ui::input::begin_frame({});
        gfx::flush();
    }
    void TearDown() override {
        clean();
        sm::reset_for_tests();
        // Lets work already handed to the store finish while the store is still reachable through
        // its slot; the slot is cleared two lines further on.
        store.wait_idle();
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
        // Drops the fonts made for this test's faces and scale, so that the next test builds its
        // own.
        for (auto& f : w::OWN_FONTS.slot()) f.reset();
        for (auto& d : w::OWN_DATA.slot()) d.reset();
        for (auto& f : w::FACE_FONTS.slot()) f.reset();
        w::FONT.slot().reset();
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        i18n::set_lang(i18n::Lang::En);
    }
    // Covers the flags, text size and density that tests set by hand. An ASSERT that leaves a test
    // early skips the lines that put them back, and this call makes up for it.
    static void clean() {
        w::BLOCKED.slot() = false;
        w::SWALLOWED.slot() = false;
        w::OUTSIDE_TAP.slot() = false;
        w::CLAIMED.slot() = false;
        w::BUTTON_CAPTURE.slot().reset();
        ui::audio::CUES.slot().clear();
        ui::display::TEXT_SIZE.store(1.0f);
        ui::display::DP.store(0.0f);
    }

    // One frame of `draw` over a plain backdrop, after the pushed events.
    template <class F>
    static auto frame(F draw) {
        // The order is fixed: the pushed events are taken in, the interface's input is begun from
        // them, the claim of the last frame is dropped, and only then does the window draw. The
        // result of draw is kept in a variable, so draw must return a value.
        gfx::next_frame();
        ui::input::begin_frame({});
        w::CLAIMED.slot() = false;
        gfx::clear_background({90 / 255.0f, 110 / 255.0f, 130 / 255.0f, 1});
        auto out = draw();
        gfx::flush();
        return out;
    }
    // Reads the pixels back after frame has flushed, so the picture holds all that was drawn. The
    // inner lambda returns 0 because frame cannot store a void result.
    template <class F>
    static gfx::Image shot(F draw) {
        frame([&] {
            draw();
            return 0;
        });
        return gfx::read_screen();
    }
    static void same_as_reviewed(const gfx::Image& shot, const std::string& name) {
        gfx_test::same_as_reviewed(shot, "ui/games/saves/" + name + ".png");
    }
    static gfx::Vec2 middle(gfx::Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    // The question box's content rectangle, as its window gets it.
    static gfx::Rect question_content() {
        // This runs a whole frame of its own, which uses up events already pushed. Tests therefore
        // ask for the rectangles first and push the mouse or key events afterwards.
        return frame([] {
            return ui::chrome::window_styled(saves::question_rect(), "Q", 0, false, {}, 1.0f)
                .content;
        });
    }
    // The Yes and No buttons at text size g (k is 1).
    static std::pair<gfx::Rect, gfx::Rect> answer_buttons(float g) {
        // The buttons stand 10 above the content's bottom edge and 8 to either side of its middle.
        // At g = 1 they are 90 by 28, at g = 1.5 they are 135 by 42; the two distances do not grow
        // with the text.
        const gfx::Rect c = question_content();
        const float top = c.y + c.h - 10 - 28 * g;
        const float mid = c.x + c.w / 2;
        return {{mid - 8 - 90 * g, top, 90 * g, 28 * g}, {mid + 8, top, 90 * g, 28 * g}};
    }
    // A press and a release over a point, a frame each; the answers.
    template <class F>
    static auto click(gfx::Vec2 at, F draw) {
        // Press and release need separate frames, since the buttons answer on the release. Callers
        // look at the second value of the pair for the answer.
        mouse(at, true);
        auto down = frame(draw);
        mouse(at, false);
        auto up = frame(draw);
        return std::make_pair(down, up);
    }

    // The app look's window and its row of buttons at k = 1 on a desktop.
    static gfx::Rect app_window() {
        // With this factor the window is 594.375 by 483.75 and its left edge is at 102.8125. It is
        // centred in the height left over by the bar, and the max keeps its top on the screen
        // should that height be too small.
        const float opx = 0.9375f;
        const float w = 634 * opx;
        const float h = 516 * opx;
        const float y = std::max(0.0f, (SH - ui::chrome::bar_height() - h) / 2);
        return {(SW - w) / 2, y, w, h};
    }
    // Takes positions 0 to 4 from left to right. The first four follow each other with a gap of 5,
    // so button 2 starts at 102.8125 + 9.375 + 155 + 155 = 422.1875. The last one is placed from
    // the right edge instead. The top lies 43.125 above the window's bottom, which centres a
    // button of 33.75 in a band of 52.5.
    static gfx::Rect app_button(std::size_t i) {
        const gfx::Rect win = app_window();
        const float widths[] = {150, 150, 86, 84, 84};
        float x = win.x + 9.375f;
        for (std::size_t j = 0; j < i; ++j) x += widths[j] + 5;
        if (i == 4) x = win.x + win.w - 9.375f - 84;
        const float top = win.y + win.h - (56 * 0.9375f + 33.75f) / 2;
        return {x, top, widths[i], 33.75f};
    }

    // Must stay above the store, which is built from it: members are initialised in the order they
    // are declared.
    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    ka::preload::Preloader store{seam, false};
    // Held by pointer so that it can be made in SetUp and ended in TearDown, at a chosen point
    // among the other resets.
    std::unique_ptr<ui::display::WindowScale> scale;
    testing_support::TempDir install;
};

// Counts the pixels of r for which the test on red, green and blue holds. The rectangle is cut to
// the image, and fractional edges are rounded down, with the right and bottom ones left out. The
// test is a plain function pointer, so only lambdas without captures fit.
std::size_t pixels_like(const gfx::Image& img, gfx::Rect r, bool (*like)(int, int, int)) {
    std::size_t n = 0;
    for (auto y = std::uint32_t(std::max(0.0f, r.y));
         y < std::uint32_t(r.y + r.h) && y < img.height; ++y)
        for (auto x = std::uint32_t(std::max(0.0f, r.x));
             x < std::uint32_t(r.x + r.w) && x < img.width; ++x) {
            // Red is in the highest byte of a pixel; the shift drops the lowest byte, which takes
            // no part in the comparison.
            const std::uint32_t px = img.pixel(x, y) >> 8;
            if (like(int(px >> 16), int((px >> 8) & 0xff), int(px & 0xff))) ++n;
        }
    return n;
}

TEST_F(SavesScreen, TheQuestionShowsThreeLinesAndOrangeMarks) {
    const auto box = [](const char* text, bool markup) {
        return shot([&] { (void)saves::question_box("Question", text, markup); });
    };
    // Three and four lines must give the same bytes, while two must differ. The second check shows
    // that the third line is really drawn and that the first did not pass on two empty boxes.
    const gfx::Image three = box("First line\nSecond line\nThird line", false);
    const gfx::Image four = box("First line\nSecond line\nThird line\nFourth line", false);
    const gfx::Image two = box("First line\nSecond line", false);
    EXPECT_EQ(three.bytes, four.bytes) << "the fourth line is not shown";
    EXPECT_NE(three.bytes, two.bytes);
    same_as_reviewed(four, "question_plain");

    const gfx::Rect c = question_content();
    // A strip 20 high that starts 8 below the content's top, so that only the first line of text
    // is counted.
    const gfx::Rect first_row{c.x, c.y + 8, c.w, 20};
    const auto orange = [](int r, int g, int b) {
        return r > 200 && g > 130 && g < 200 && b < 120;
    };
    // The two texts differ in the mark that opens the first line and in its wording. Finding no
    // orange at all in the starred one shows that the colour comes from the mark and not from the
    // window behind the text.
    const gfx::Image marked = box("^@Orange line\n^Plain line\nA paragraph", true);
    const gfx::Image starred = box("^*White line\n^Plain line\nA paragraph", true);
    EXPECT_GT(pixels_like(marked, first_row, orange), 10u);
    EXPECT_EQ(pixels_like(starred, first_row, orange), 0u);
    same_as_reviewed(marked, "question_markup");
}

TEST_F(SavesScreen, TheQuestionsKeys) {
    const auto ask = [] { return saves::question_box("Question", "Sure?", false); };
    // A click on Yes and Escape in the one frame: yes is tested first.
    const auto [yes_rect, no_rect] = answer_buttons(1.0f);
    // The press alone gives no answer. The release and Escape then reach the same frame, where Yes
    // and No would both apply, and the button wins.
    mouse(middle(yes_rect), true);
    EXPECT_EQ(frame(ask), std::nullopt);
    mouse(middle(yes_rect), false);
    key(SDLK_ESCAPE, true);
    EXPECT_EQ(frame(ask), Answer::Yes);
    key(SDLK_ESCAPE, false);
    EXPECT_EQ(frame(ask), std::nullopt);
    EXPECT_EQ(click(middle(no_rect), ask).second, Answer::No);

    // An empty answer means that the key must leave the question open.
    struct Case {
        SDL_Keycode code;
        std::optional<Answer> answer;
    };
    const Case cases[] = {
        {SDLK_TAB, std::nullopt},  {SDLK_UP, std::nullopt},   {SDLK_DOWN, std::nullopt},
        {SDLK_F10, std::nullopt},  {SDLK_LALT, std::nullopt}, {SDLK_RALT, std::nullopt},
        {SDLK_ESCAPE, Answer::No}, {SDLK_n, Answer::No},      {SDLK_RETURN, Answer::Yes},
        {SDLK_SPACE, Answer::Yes}, {SDLK_y, Answer::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.code));
        // The release gets a frame of its own, so that no case starts with the key of the case
        // before it still down.
        key(c.code, true);
        EXPECT_EQ(frame(ask), c.answer);
        key(c.code, false);
        EXPECT_EQ(frame(ask), std::nullopt);
    }
    // Blocked or swallowed input gives no key answer.
    for (bool* flag : {&w::BLOCKED.slot(), &w::SWALLOWED.slot()}) {
        *flag = true;
        // The release is also played while the flag is set, so that nothing of this key press is
        // left once the flag is cleared.
        key(SDLK_RETURN, true);
        EXPECT_EQ(frame(ask), std::nullopt);
        key(SDLK_RETURN, false);
        frame(ask);
        *flag = false;
    }
}

TEST_F(SavesScreen, TheLargerTextSizeGrowsTheBoxAndItsButtons) {
    ui::display::TEXT_SIZE.store(1.5f);
    // The box has to grow along with its buttons, whose sizes are checked next: 90 * 1.5 = 135 and
    // 28 * 1.5 = 42.
    EXPECT_FLOAT_EQ(saves::question_rect().h, 164.0f);
    const auto [yes_rect, no_rect] = answer_buttons(1.5f);
    EXPECT_FLOAT_EQ(yes_rect.w, 135.0f);
    EXPECT_FLOAT_EQ(yes_rect.h, 42.0f);
    const auto ask = [] { return saves::question_box("Question", "Sure?", false); };
    // A point the plain button would miss: 130 to the left of Yes's right end.
    EXPECT_EQ(click({yes_rect.x + 5, yes_rect.y + 38}, ask).second, Answer::Yes);
    // The same for No from its other side: the point lies 130 from the left edge and 38 down,
    // outside 90 by 28 but inside 135 by 42.
    EXPECT_EQ(click({no_rect.x + no_rect.w - 5, no_rect.y + 38}, ask).second, Answer::No);
    same_as_reviewed(shot(ask), "question_large_text");
}

TEST_F(SavesScreen, TheAppLooksRestartAsksFirst) {
    using Exit = ui::games::ExitAnswer;
    // The menu outlives the frames, and its restart flag is what remembers between them that the
    // question is up.
    ui::screens::Menu menu;
    const auto dialog = [&] { return ui::games::exit_dialog(menu, "Leave the game", "Warning"); };
    EXPECT_EQ(frame(dialog), std::nullopt);
    same_as_reviewed(gfx::read_screen(), "exit_app_look");
    // Restart: nothing this frame, the question from the next one.
    EXPECT_EQ(click(middle(app_button(2)), dialog).second, std::nullopt);
    EXPECT_TRUE(menu.restart);
    EXPECT_EQ(frame(dialog), std::nullopt);
    same_as_reviewed(gfx::read_screen(), "exit_restart_question");
    // The frame run in here draws only a bare window, not the dialog, so the pending question is
    // untouched by it.
    auto [yes_rect, no_rect] = answer_buttons(1.0f);
    EXPECT_EQ(click(middle(no_rect), dialog).second, std::nullopt);
    EXPECT_FALSE(menu.restart) << "No clears the question";
    EXPECT_EQ(click(middle(app_button(2)), dialog).second, std::nullopt);
    // The flag has to go down together with the answer, or the next frame would ask again.
    EXPECT_EQ(click(middle(yes_rect), dialog).second, Exit::Restart) << "Yes gives Restart";
    EXPECT_FALSE(menu.restart);

    // Escape in the question answers no and does not close.
    menu.restart = true;
    key(SDLK_ESCAPE, true);
    EXPECT_EQ(frame(dialog), std::nullopt);
    key(SDLK_ESCAPE, false);
    EXPECT_FALSE(menu.restart);
    // A second frame after the release shows that the Escape which answered the question is not
    // used again to close the dialog under it.
    EXPECT_EQ(frame(dialog), std::nullopt);

    // The other buttons by their positions; Cancel and Escape close.
    EXPECT_EQ(click(middle(app_button(0)), dialog).second, Exit::Quit);
    EXPECT_EQ(click(middle(app_button(1)), dialog).second, Exit::ToMenu);
    EXPECT_EQ(click(middle(app_button(3)), dialog).second, Exit::Photo);
    EXPECT_EQ(click(middle(app_button(4)), dialog).second, Exit::Dismissed);
    for (bool* flag : {&w::BLOCKED.slot(), &w::SWALLOWED.slot()}) {
        *flag = true;
        // Escape is pressed and released with the flag up, so that the dialog never sees it as a
        // fresh press afterwards.
        key(SDLK_ESCAPE, true);
        EXPECT_EQ(frame(dialog), std::nullopt) << "held-back input does not close";
        key(SDLK_ESCAPE, false);
        frame(dialog);
        *flag = false;
    }
    // The same key with both flags down does close the dialog, so the empty answers above were due
    // to the flags.
    key(SDLK_ESCAPE, true);
    EXPECT_EQ(frame(dialog), Exit::Dismissed);
    key(SDLK_ESCAPE, false);
    frame(dialog);
}

TEST_F(SavesScreen, TheBattleLookKeepsBlankLines) {
    // Two line breaks in a row must give an empty entry between the paragraphs. Were it dropped,
    // the gap after the first line of the warning pictured below would be lost.
    const auto lines = frame([] { return saves::paragraph_lines("One\n\nTwo", 500, 13); });
    EXPECT_EQ(lines, (std::vector<std::string>{"One", "", "Two"}));
    bool restart = false;
    const gfx::Image plain = shot([&] {
        (void)saves::exit_dialog(
            "Ways out of the battle",
            "Attention!\n\nYou cannot go back to the map without finishing the battle!", restart,
            true, false, true);
    });
    same_as_reviewed(plain, "exit_battle_look");
}

TEST_F(SavesScreen, TheBattleExitWindowWithArtAndWithout) {
    // Passed by reference into each window below; setting it to true brings up the restart
    // question without a click.
    bool restart = false;
    // Without the older game's art: the plain battle look.
    EXPECT_TRUE(saves::battle_exit_plain());
    const gfx::Image without =
        shot([&] { (void)saves::battle_exit_dialog(restart, true, std::nullopt); });
    same_as_reviewed(without, "battle_exit_plain");
    EXPECT_EQ(ui::display::WINDOW_K.load(), 1.0f) << "the window scale is put back";

    // Fixture art: the battle picture, buttons and corners of plain colours.
    const auto art = [&](const std::string& name, std::uint32_t w, std::uint32_t h,
                         chrome_test::Px px) {
        // Writes a BMP under the .lit name in the folder Graphics/Windows of the temporary
        // install, and makes that folder on first use.
        const std::filesystem::path at = install.path() / "Graphics" / "Windows" / (name + ".lit");
        std::filesystem::create_directories(at.parent_path());
        testing_support::write_file(at, chrome_test::bmp(w, h, px));
    };
    art("S_Battle", 620, 420, {70, 40, 30, 255});
    art("Btn3Up", 160, 36, {40, 60, 120, 255});
    art("Btn2Up", 128, 36, {40, 90, 60, 255});
    art("Btn1Up", 96, 36, {110, 50, 50, 255});
    for (const char* corner :
         {"Corner_Frame-LU", "Corner_Frame-RU", "Corner_Frame-LD", "Corner_Frame-RD"})
        art(corner, 12, 12, {220, 200, 120, 255});
    // From here on the install is known and holds the art, so the same call that gave true above
    // now gives false.
    ui::chrome::set_install(install.path());
    EXPECT_FALSE(saves::battle_exit_plain());
    const auto window = [&] { return saves::battle_exit_dialog(restart, true, std::nullopt); };
    // The first frame asks for the art and the wait lets the loading finish. A picture taken
    // straight away could still lack the battle picture or the corners.
    frame(window);
    store.wait_idle();
    const gfx::Image with = shot([&] { (void)window(); });
    same_as_reviewed(with, "battle_exit_window");
    {
        // The variable lasts only for this block; the window tests further down need the art look
        // again.
        testing_support::EnvVar scene("MORVEK_SCENE_BATTLE_EXIT", "plain");
        EXPECT_TRUE(saves::battle_exit_plain());
    }
    {
        testing_support::EnvVar scene("MORVEK_SCENE_BATTLE_EXIT", "Plain");
        EXPECT_FALSE(saves::battle_exit_plain()) << "only the exact word";
    }
    EXPECT_FALSE(ui::ka_font::NATIVE_METRICS.slot()) << "the switch is put back";

    // Escape closes; under the restart question it answers no.
    key(SDLK_ESCAPE, true);
    // The second field tells whether the window closes. It is true for Escape here and false for
    // the same key while the question is up, where only the restart flag is cleared.
    EXPECT_EQ(frame(window), (saves::ExitResult{std::nullopt, true}));
    key(SDLK_ESCAPE, false);
    frame(window);
    restart = true;
    const gfx::Image asking = shot([&] { (void)window(); });
    same_as_reviewed(asking, "battle_exit_question");
    key(SDLK_ESCAPE, true);
    EXPECT_EQ(frame(window), (saves::ExitResult{std::nullopt, false}));
    key(SDLK_ESCAPE, false);
    EXPECT_FALSE(restart);
    frame(window);
}

// The offer window's content rectangle for a message, as modal frames it
// with the mouse (buttons 28 high).
gfx::Rect offer_content(const std::optional<std::string>& message) {
    // The lines must be the same as those of the offer window, because the frame is laid out
    // around them and the click points are measured from its content.
    ui::map_import::Lines lines{std::string(
        i18n::tr("In version 1.5.0 Morvek keeps its files in the app's folder. To move the saves, "
                 "maps and mods, pick the Morvek folder in the device storage."))};
    if (message) lines.push_back(*message);
    // Each filler line holds a zero-width space, so it is not an empty string and still shows
    // nothing. For the sizes given here there are two of them.
    for (int i = 0; i < sm::blank_lines(1, 1, 28); ++i) lines.emplace_back("\u200b");
    return ui::map_import::frame_bar("Saves from an older release", lines, std::nullopt, false)
        .content;
}

TEST_F(SavesScreen, TheMoveWindows) {
    sm::STATE.slot() = sm::Offer{true, std::nullopt};
    const auto modal = [] {
        sm::modal();
        return 0;
    };
    same_as_reviewed(shot(modal), "move_offer");
    // "Pick the Morvek folder" twice shows its message once.
    for (int i = 0; i < 2; ++i) {
        const auto* offer = std::get_if<sm::Offer>(&sm::STATE.slot());
        ASSERT_TRUE(offer);
        // Worked out anew in each round: the second time the offer carries a message, so the
        // window has one more line and its buttons lie elsewhere.
        const gfx::Rect c = frame([&] { return offer_content(offer->message); });
        // Measured from the bottom: 14 of margin, 28 for the lower button, 12 of gap and 28 for
        // this one, so its top is 82 above the content's bottom edge.
        const gfx::Rect pick{c.x + 24, c.y + c.h - 14 - 28 - 12 - 28, c.w - 48, 28};
        click(middle(pick), modal);
        // Fetched again because the click may have put a new value into the state, which would
        // leave the earlier pointer out of date.
        offer = std::get_if<sm::Offer>(&sm::STATE.slot());
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->message, "The folder picker did not open.");
        EXPECT_TRUE(offer->automatic);
    }
    EXPECT_FALSE(ui::audio::CUES.slot().empty()) << "the click cue";
    same_as_reviewed(shot(modal), "move_offer_message");
    // "Not now" closes.
    {
        const gfx::Rect c = frame([] { return offer_content("The folder picker did not open."); });
        // The lower of the two buttons, with its top 14 + 28 = 42 above the content's bottom edge.
        click(middle({c.x + 24, c.y + c.h - 14 - 28, c.w - 48, 28}), modal);
        EXPECT_FALSE(sm::open());
    }

    // Room for the buttons: two blank lines with the mouse, three on a touch
    // screen of density 2 (buttons 88 high).
    EXPECT_EQ(sm::blank_lines(1, 1, 28), 2);
    EXPECT_EQ(sm::blank_lines(1, 2.5f, 88), 3);
    ui::display::DP.store(2.0f);
    sm::STATE.slot() = sm::Offer{false, std::nullopt};
    same_as_reviewed(shot(modal), "move_offer_touch");
    // Back to the mouse layout before the remaining windows are pictured.
    ui::display::DP.store(0.0f);

    // The total comes first in Counts, so this is 40 done out of 100.
    sm::STATE.slot() = sm::Moving{false, sm::Counts{100, 40}};
    same_as_reviewed(shot(modal), "move_progress");
    sm::STATE.slot() = sm::Done{sm::summary({3, 0, 0, 0, false})};
    same_as_reviewed(shot(modal), "move_summary");
    key(SDLK_RETURN, true);
    frame(modal);
    key(SDLK_RETURN, false);
    EXPECT_FALSE(sm::open()) << "OK closes the summary";
}

// The progress window's bar: full at 150 of 100 and at a total of 0.
TEST_F(SavesScreen, AFullBarPastTheEnd) {
    // Allows 3 steps either way in each channel around the bar's colour.
    const auto gold = [](int r, int g, int b) {
        return std::abs(r - 217) <= 3 && std::abs(g - 166) <= 3 && std::abs(b - 64) <= 3;
    };
    // Despite the name, the bar is at 40 of 100. A full one should have 2.5 times as much gold,
    // and the check for more than twice leaves room for the bar's edges.
    const gfx::Image half = shot([] { sm::moving_window(sm::Counts{100, 40}); });
    // The staged text is cut to 100 of 100 when it is read, so the bar must end at its frame.
    const gfx::Image over = shot([] { sm::moving_window(sm::copy_fake("copying:150").value()); });
    const gfx::Image none = shot([] { sm::moving_window(sm::Counts{0, 0}); });
    const gfx::Rect all{0, 0, float(SW), float(SH)};
    const std::size_t full = pixels_like(over, all, gold);
    EXPECT_GT(full, pixels_like(half, all, gold) * 2);
    // With a total of 0 there is no share to work out; the bar must show exactly as much gold as
    // the full one.
    EXPECT_EQ(pixels_like(none, all, gold), full);
    same_as_reviewed(over, "move_progress_full");
}

}  // namespace saves_screen_tests
}  // namespace
