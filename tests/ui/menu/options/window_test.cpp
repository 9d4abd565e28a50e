// The options window drawn offscreen with the embedded faces and no install:
// the snapshot and its restoring by every way of cancelling, Apply and Enter
// keeping, the pinned help over frames, the text-size fitting, the touch
// layout's pieces, the key bindings window's listening; the tabs saved as
// pictures for review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/menu/options/options_controls.h"
#include "ui/menu/options/options_services.h"
#include "ui/menu/options/options_state.h"
#include "ui/menu/options/options_touch.h"
#include "ui/menu/options/options_window.h"
#include "ui/menu/options/services_fake.h"
#include "ui/shell/forget_window.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"

namespace {
namespace options_window_tests {

namespace mm = ui::main_menu;
using ui::audio::Settings;

// The offscreen picture's size in pixels. Expectations rest on it: the 700 in the large-text
// fitting test is SH, and each row of a picture is SW pixels long.
constexpr int SW = 1000;
constexpr int SH = 700;

// Turns on the cloud answers so the Cloud tab has something to show; the rest stays as quiet as in
// the base.
struct Services : options_test::QuietServices {
    bool cloud = true;
    bool cloud_allowed() override { return cloud; }
    bool cloud_on() override { return true; }
    bool cloud_account() override { return true; }
    // The cloud service's own texts, in the interface language.
    static bool ru() { return i18n::lang() == i18n::Lang::Ru; }
    // The language is read at each call, so a test that calls set_lang between frames gets the new
    // text in the next picture.
    std::string cloud_state_line() override {
        return ru() ? "Синхронизировано 2 минуты назад" : "Synced 2 minutes ago";
    }
    std::string cloud_space_line() override { return ru() ? "3,2 МБ из 50 МБ" : "3.2 MB of 50 MB"; }
};

// Runs the real window one frame at a time against global slots (scale, screen, input, options
// state, key bindings). Those slots outlive a test, so SetUp puts them in a known state and
// TearDown puts them back. The tests edit `settings` directly in place of moving controls, then
// check what closing the window does to it.
class OptionsWindow : public chrome_test::WindowSuite<SW, SH> {
  protected:
    void SetUp() override {
        chrome_test::builtin_faces(ui::ka_font::FontMode::Modern);
        chrome_test::reset_chrome();
        // The slot holds a plain pointer to this fixture's member, so TearDown must null it before
        // the fixture is destroyed.
        ui::chrome::detail::PRELOADER.slot() = &store;
        ui::display::WINDOW_K.store(1.0f);
        // Zero gives the desktop layout; the touch tests store a positive value to get larger grab
        // margins and the touch layout.
        ui::display::DP.store(0.0f);
        ui::display::TEXT_SIZE.store(1.0f);
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        mm::reset_options_state();
        use = std::make_unique<mm::UseServices>(services);
        ui::game_import::TARGET.slot().reset();  // the Other tab's import row: its note
        ui::keymap::reset();
        ui::keymap::LISTENING.slot().reset();
        i18n::set_lang(i18n::Lang::En);
        clear_input();
    }
    void TearDown() override {
        // Pending loads finish before the chrome is reset and the slot is cleared, while the store
        // they belong to still exists.
        store.wait_idle();
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        ui::frame_state::SCREEN.slot() = {};
        ui::display::WINDOW_K.store(0.0f);
        ui::display::DP.store(0.0f);
        ui::display::TEXT_SIZE.store(1.0f);
        ui_test::forget_faces();
        use.reset();
        mm::reset_options_state();
        ui::keymap::reset();
        i18n::set_lang(i18n::Lang::En);
        clear_input();
    }
    static void clear_input() {
        ui::widgets::OUTSIDE_TAP.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;
        ui::widgets::BLOCKED.slot() = false;
        ui::widgets::POINTER.slot().reset();
        ui::input::STATE.slot() = {};
    }

    // What the player does in one frame.
    struct Act {
        // Copied to both the pressed and the held keys of the frame, so a key named here goes down
        // in that frame; the next frame replaces both lists.
        std::vector<gfx::Key> keys;
        std::optional<gfx::Vec2> press;    // the left button goes down here
        std::optional<gfx::Vec2> release;  // the left button comes up here
        bool outside_tap = false;
    };
    // One frame of the window; its answer and the picture.
    bool frame() { return frame(Act{}); }
    // Input is written after next_frame and before the window is drawn, because the window reads
    // it while drawing. Returns true when the window closed in this frame. With `in_game` set the
    // window is drawn as over a game, with a close button in its title bar.
    bool frame(const Act& act, bool in_game = false) {
        gfx::next_frame();
        gfx::clear_background({60 / 255.0f, 30 / 255.0f, 12 / 255.0f, 1});
        gfx::Input& in = gfx::input_mut();
        in.pressed = act.keys;
        in.held = act.keys;
        in.buttons_pressed = in.buttons_released = in.buttons_held = 0;
        // A press takes precedence when an Act holds both a press and a release, so a full click
        // needs two frames, as in click().
        if (act.press) {
            in.mouse = *act.press;
            in.buttons_pressed = in.buttons_held = 1;
        } else if (act.release) {
            in.mouse = *act.release;
            in.buttons_released = 1;
        } else {
            // With no button in play the pointer goes to the top left corner, so a point from an
            // earlier frame can't hover over a control in this one.
            in.mouse = {1, 1};
        }
        ui::widgets::OUTSIDE_TAP.slot() = act.outside_tap;
        ui::widgets::SWALLOWED.slot() = false;
        // Emptied before drawing so that back() is a window of this frame and not a leftover.
        ui::chrome::DRAWN_WINDOWS.slot().clear();
        const bool closed = mm::options_window(settings, true, in_game, *handed);
        shot = gfx::read_screen();
        return closed;
    }
    // A press and a release on a point over two frames; the second's answer.
    bool click(gfx::Vec2 at) {
        (void)frame({.press = at});
        // Controls such as the close button act on the release, so this second answer tells
        // whether the click closed the window.
        return frame({.release = at});
    }
    // The last frame's picture (its top left w × h) against the reviewed one.
    void same_as_reviewed(const std::string& name, int w = SW, int h = SH) {
        // The screen is SW wide even when a test lays out a smaller one, so the part is cut out
        // row by row. With w = 480, row 1 starts at byte 4000 (1000 × 4) and gives 1920 bytes.
        gfx::Image part{std::uint32_t(w), std::uint32_t(h), {}};
        for (int y = 0; y < h; ++y) {
            const auto row = shot.bytes.begin() + std::ptrdiff_t(y) * SW * 4;
            part.bytes.insert(part.bytes.end(), row, row + std::ptrdiff_t(w) * 4);
        }
        gfx_test::same_as_reviewed(part, "ui/menu/options/" + name + ".png");
    }
    // The window's content rectangle as the last frame drew it.
    gfx::Rect content() {
        // Derived from the window's outer rectangle by taking off the title bar and the borders.
        // At k = 1 the content starts 2 right and 27 below the outer corner and is 4 narrower and
        // 29 lower in height. Empty when no window was drawn, so callers check the width or the
        // list first.
        const auto& drawn = ui::chrome::DRAWN_WINDOWS.slot();
        if (drawn.empty()) return {};
        const gfx::Rect r = drawn.back();
        const float k = ui::chrome::k();
        const float g = std::round(26.0f * k);
        return {r.x + 2.0f * k, r.y + g + 1.0f, r.w - 4.0f * k, r.h - g - 3.0f * k};
    }

    // The order of these members matters: the store is built from the seam and `handed` points at
    // `services`, so each must come after what it uses. Destruction runs the other way, so `use`
    // goes before the services it was given.
    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    ka::preload::Preloader store{seam, false};
    Services services;
    // Changes just the argument frame() passes; `use` keeps the services it was made with.
    mm::OptionServices* handed = &services;  // what the window is handed
    std::unique_ptr<mm::UseServices> use;
    Settings settings;
    gfx::Image shot;
};

TEST_F(OptionsWindow, EveryWayOfCancellingRestoresTheWholeRecord) {
    const struct {
        const char* what;
        Act act;
    } ways[] = {{"Escape", {.keys = {gfx::Key::Escape}}},
                {"Back", {.keys = {gfx::Key::Back}}},
                {"outside tap", {.outside_tap = true}}};
    for (const auto& way : ways) {
        // A fresh record for each way, since the first frame below takes the snapshot that
        // cancelling must bring back.
        settings = Settings{};
        EXPECT_FALSE(frame()) << way.what;
        ASSERT_TRUE(mm::OPENED_WITH.slot());
        // Three fields of different types, so a restore that missed part of the record would show
        // in the comparison with the defaults.
        settings.map_tilt = true;
        settings.music_volume = 0.1f;
        settings.frame_cap = 60;
        EXPECT_TRUE(frame(way.act)) << way.what;
        EXPECT_EQ(settings, Settings{}) << way.what;
        EXPECT_FALSE(mm::OPENED_WITH.slot());
    }
    // The close button of the window over a game.
    settings = Settings{};
    EXPECT_FALSE(frame({}, true));
    settings.map_tilt = true;
    settings.music_volume = 0.1f;
    settings.frame_cap = 60;
    ASSERT_FALSE(ui::chrome::DRAWN_WINDOWS.slot().empty());
    const gfx::Rect w = ui::chrome::DRAWN_WINDOWS.slot().back();
    const float k = ui::chrome::k();
    // The centre of the close button: 14 units in from the right edge and 13 down, half the
    // 26-unit title bar.
    const gfx::Vec2 close{w.x + w.w - 14.0f * k, w.y + 13.0f * k};
    // The press alone must leave the window open; the release on the same point closes it and
    // restores the record.
    EXPECT_FALSE(frame({.press = close}, true));
    EXPECT_TRUE(frame({.release = close}, true));
    EXPECT_EQ(settings, Settings{});
}

// Enter is the key tried here; the Apply button is clicked in the next test.
TEST_F(OptionsWindow, ApplyAndEnterKeepTheEdits) {
    EXPECT_FALSE(frame());
    settings.frame_cap = 30;
    EXPECT_TRUE(frame({.keys = {gfx::Key::Enter}}));
    EXPECT_EQ(settings.frame_cap, 30u);
    EXPECT_FALSE(mm::OPENED_WITH.slot());
}

TEST_F(OptionsWindow, TheButtonsAtTheBottom) {
    EXPECT_FALSE(frame());
    const float k = ui::chrome::k();
    const gfx::Rect c = content();
    ASSERT_GT(c.w, 0.0f);
    // Undoes the offset added by content(), which gives back the window's outer top edge.
    const float top = c.y - std::round(26.0f * k) - 1.0f;
    const float by = top + (mm::window_units_high(1.0f) - 10.0f - 16.0f) * k;
    // At k = 1 Cancel is aimed at 58 left of the content's right edge, and Apply 97 further left,
    // at 155. These points follow the layout of the bottom row and must move with it.
    const gfx::Vec2 cancel{c.x + c.w - 14.0f * k - 44.0f * k, by};
    const gfx::Vec2 apply{cancel.x - 97.0f * k, by};
    settings.sfx_volume = 0.3f;
    EXPECT_TRUE(click(cancel));
    EXPECT_EQ(settings.sfx_volume, Settings{}.sfx_volume);
    // The window closed on Cancel, so a new frame opens it again and takes a new snapshot before
    // the next edit.
    EXPECT_FALSE(frame());
    settings.sfx_volume = 0.3f;
    EXPECT_TRUE(click(apply));
    EXPECT_EQ(settings.sfx_volume, 0.3f);
}

// Enter normally closes the window. When it arrives in the same frame as the release on a tab, the
// tab switches and the window stays; Enter alone in the next frame closes it and returns the group
// to General.
TEST_F(OptionsWindow, EnterInTheFrameOfATabClickStays) {
    EXPECT_FALSE(frame());
    const gfx::Rect c = content();
    const float k = ui::chrome::k();
    const float top = c.y - std::round(26.0f * k) - 1.0f;
    const gfx::Vec2 map_tab{c.x + 80.0f * k, top + (35.0f + 34.0f + 14.0f) * k};
    EXPECT_FALSE(frame({.press = map_tab}));
    Act release{.keys = {gfx::Key::Enter}, .release = map_tab};
    EXPECT_FALSE(frame(release));
    EXPECT_EQ(mm::GROUP.slot(), mm::Group::Map);
    EXPECT_TRUE(frame({.keys = {gfx::Key::Enter}}));
    EXPECT_EQ(mm::GROUP.slot(), mm::Group::General);
}

TEST_F(OptionsWindow, EscapeFirstClosesAPinnedHelp) {
    mm::open_group(mm::Group::Map);
    EXPECT_FALSE(frame());
    // Pins a help from code, without a click on its "?". The first Escape is then spent on the
    // help and the second closes the window.
    mm::scene_help("MapView");
    EXPECT_FALSE(frame({.keys = {gfx::Key::Escape}}));
    EXPECT_FALSE(mm::HELP_PINNED.slot());
    EXPECT_TRUE(frame({.keys = {gfx::Key::Escape}}));
}

TEST_F(OptionsWindow, AClickOutsideEveryHelpClosesItAndGoesNoFurther) {
    mm::open_group(mm::Group::Map);
    EXPECT_FALSE(frame());
    ASSERT_FALSE(mm::HELP_SPOTS.slot().empty());
    // The spots are recorded while drawing, so a frame must have been drawn with this tab open
    // before one can be taken.
    const gfx::Rect spot = mm::HELP_SPOTS.slot().front();
    const gfx::Vec2 on{spot.x + spot.w / 2, spot.y + spot.h / 2};
    (void)click(on);
    ASSERT_TRUE(mm::HELP_PINNED.slot());
    same_as_reviewed("pinned_help");
    const Settings before = settings;
    (void)frame({.press = gfx::Vec2{500, 690}});
    // The press is enough to close the help; no release has been sent yet. The settings are
    // compared to show that the press reached no control beneath.
    EXPECT_FALSE(mm::HELP_PINNED.slot());
    EXPECT_EQ(settings, before);
    (void)click(on);
    EXPECT_TRUE(mm::HELP_PINNED.slot());
    (void)click(on);  // the same "?" again closes it
    EXPECT_FALSE(mm::HELP_PINNED.slot());
}

TEST_F(OptionsWindow, LargeTextFitsTheWindowToTheScreenForTheFrame) {
    ui::display::TEXT_SIZE.store(1.5f);
    ui::display::WINDOW_K.store(1.3f);
    float seen = 0.0f;
    // Records the scale in force while the General tab is being drawn, as language_label is called
    // from inside the window's drawing. The import row is left empty.
    struct Peek : Services {
        float* seen;
        void import_row(gfx::Rect, bool) override {}
        std::string language_label() override {
            *seen = ui::chrome::k();
            return "English";
        }
    } peek;
    peek.seen = &seen;
    handed = &peek;
    EXPECT_FALSE(frame());
    // At scale 1.3 a window 562 units high would need about 731 pixels of the 700, so the drawing
    // scale drops to 700 / 562, about 1.246. The stored WINDOW_K must still read 1.3 afterwards:
    // the fitting lasts for the frame. At normal text size 1.3 fits and is used as it is.
    EXPECT_NEAR(seen, 700.0f / 562.0f, 1e-4f);
    EXPECT_EQ(ui::display::WINDOW_K.load(), 1.3f);
    ui::display::TEXT_SIZE.store(1.0f);
    EXPECT_FALSE(frame());
    EXPECT_EQ(seen, 1.3f);
    // `peek` is local to this test, so the fixture must not keep pointing at it.
    handed = &services;
}

TEST_F(OptionsWindow, ReopeningAfterApplyAndAfterKeptClosing) {
    mm::open_group(mm::Group::Map);
    EXPECT_FALSE(frame());
    mm::ADV_SCROLL.slot() = 40.0f;
    EXPECT_FALSE(frame());
    // Proves that the Map pane is long enough to hold a scroll of 40; otherwise clamping would
    // make the later checks meaningless.
    ASSERT_EQ(mm::ADV_SCROLL.slot(), 40.0f);
    // Kept closing drops the snapshot and returns to the General tab but leaves the scroll,
    // whereas after the close by Enter below the scroll is zero.
    mm::close_options_kept(services);
    EXPECT_EQ(mm::GROUP.slot(), mm::Group::General);
    EXPECT_EQ(mm::ADV_SCROLL.slot(), 40.0f);
    EXPECT_FALSE(mm::OPENED_WITH.slot());
    EXPECT_FALSE(frame());
    EXPECT_TRUE(frame({.keys = {gfx::Key::Enter}}));
    EXPECT_EQ(mm::ADV_SCROLL.slot(), 0.0f);
}

TEST_F(OptionsWindow, EveryTabAsAPicture) {
    settings.map_tilt = settings.map_first_person = true;
    settings.map_light = ui::daylight::LightMode::Cycle;
    const std::pair<mm::Group, const char*> tabs[] = {
        {mm::Group::General, "general"}, {mm::Group::Map, "map"},     {mm::Group::Battle, "battle"},
        {mm::Group::Screen, "screen"},   {mm::Group::Other, "other"}, {mm::Group::Cloud, "cloud"}};
    for (const auto& [group, name] : tabs) {
        mm::open_group(group);
        (void)frame();
        (void)frame();  // the pane's content height lags a frame
        same_as_reviewed(name);
        // The window's marble middle differs from the backdrop.
        EXPECT_NE(shot.pixel(SW / 2, SH / 2) >> 8, shot.pixel(2, 2) >> 8) << name;
    }
    i18n::set_lang(i18n::Lang::Ru);
    // General, Map and Other are repeated in Russian.
    for (const auto& [group, name] : {tabs[0], tabs[1], tabs[4]}) {
        mm::open_group(group);
        (void)frame();
        (void)frame();
        same_as_reviewed(std::string(name) + "_russian");
    }
}

TEST_F(OptionsWindow, TouchLayouts) {
    ui::display::DP.store(1.5f);
    for (const auto& [w, h, name] :
         {std::tuple{480, 700, "touch_tall"}, std::tuple{1000, 480, "touch_wide"}}) {
        // Shrinks the layout while the offscreen surface keeps its size, which is why the
        // comparison is given w and h.
        ui::frame_state::SCREEN.slot() = {float(w), float(h), 1.0f};
        mm::open_group(mm::Group::General);
        (void)frame();
        (void)frame();
        same_as_reviewed(name, w, h);
        mm::open_group(mm::Group::Map);
        (void)frame();
        (void)frame();
        same_as_reviewed(std::string(name) + "_map", w, h);
    }
    i18n::set_lang(i18n::Lang::Ru);
    ui::frame_state::SCREEN.slot() = {480.0f, 700.0f, 1.0f};
    mm::open_group(mm::Group::General);
    (void)frame();
    (void)frame();
    same_as_reviewed("touch_tall_russian", 480, 700);
    // Touch frames must leave the stored window scale as they found it.
    EXPECT_EQ(ui::display::WINDOW_K.load(), 1.0f);
}

TEST_F(OptionsWindow, TouchPieces) {
    const float u = 1.0f;
    const auto six = mm::tab_grid(6, 0, 0, 300, u);
    EXPECT_EQ(six[2].w, six[3].w);
    // Six tabs make two rows of three equal ones, the second starting at 50. With five, the two in
    // the second row are wider, with a gap of 6 between them.
    EXPECT_EQ(six[3].y, 50.0f);
    const auto five = mm::tab_grid(5, 0, 0, 300, u);
    EXPECT_GT(five[3].w, five[0].w);
    EXPECT_EQ(five[4].x, five[3].w + 6.0f);
    // Six tabs of 40 with five gaps of 2 need 250, and the column is 200 high, so 50 overflow.
    const mm::TabColumn col = mm::tab_column(6, {0, 0, 150, 200}, u);
    EXPECT_EQ(col.tabs[1].y - col.tabs[0].h, 2.0f);
    EXPECT_EQ(col.tabs[0].h, 40.0f);
    EXPECT_EQ(col.overflow, 50.0f);
    // Two buttons of 110 and a gap of 8 need 228. In 200 they shrink to (200 − 8) / 2 = 96 each;
    // in 300 they keep their width.
    EXPECT_EQ(mm::bottom_row_widths(200, {110, 110}, 8), (std::vector<float>{96, 96}));
    EXPECT_EQ(mm::bottom_row_widths(300, {110, 110}, 8), (std::vector<float>{110, 110}));
    EXPECT_EQ(mm::check_row_height(3, u), 64.0f);
    EXPECT_EQ(mm::check_row_height(1, 2.0f), 68.0f);
    mm::TAB_SCROLL.slot() = 80.0f;
    // The stored scroll of 80 is held to the overflow: 50 here, and 0 when all the tabs fit.
    EXPECT_EQ(mm::tab_column_scroll({0, 0, 150, 200}, 50.0f, u), 50.0f);
    EXPECT_EQ(mm::tab_column_scroll({0, 0, 150, 200}, 0.0f, u), 0.0f);
}

TEST_F(OptionsWindow, GeneralChecksFollowTheOlderGameWithoutIt) {
    const auto checks = mm::general_checks(settings);
    ASSERT_EQ(checks.size(), 4u);
    EXPECT_EQ(checks[1].label, "Turn off hints");
    EXPECT_FALSE(checks[1].value);
    EXPECT_TRUE(checks[2].value);
    EXPECT_TRUE(checks[3].value);
}

TEST_F(OptionsWindow, KeysWindowListensAndCloses) {
    mm::open_keys();
    EXPECT_FALSE(frame());
    EXPECT_TRUE(mm::KEYS_OPEN.slot());
    // Set directly in place of a click on the action's row.
    ui::keymap::LISTENING.slot() = ui::keymap::Action::Minimap;
    EXPECT_FALSE(frame());
    same_as_reviewed("keys_listening");
    i18n::set_lang(i18n::Lang::Ru);
    EXPECT_FALSE(frame());
    same_as_reviewed("keys_listening_russian");
    i18n::set_lang(i18n::Lang::En);
    EXPECT_FALSE(frame({.keys = {gfx::Key::Home}}));  // no name: still listening
    EXPECT_TRUE(ui::keymap::LISTENING.slot());
    EXPECT_FALSE(frame({.keys = {gfx::Key::F12}}));
    EXPECT_FALSE(ui::keymap::LISTENING.slot());
    // The new key works at once in the live map, while the settings store the change by name; the
    // one entry shows that unchanged actions are not written.
    EXPECT_EQ(ui::keymap::key(ui::keymap::Action::Minimap), 0xffc9u);
    ASSERT_EQ(settings.keys.size(), 1u);
    EXPECT_EQ(settings.keys[0], (std::pair<std::string, std::string>{"Minimap", "F12"}));
    ui::keymap::LISTENING.slot() = ui::keymap::Action::Journal;
    EXPECT_FALSE(frame({.keys = {gfx::Key::Escape}}));  // cancels the listening only
    EXPECT_FALSE(ui::keymap::LISTENING.slot());
    EXPECT_TRUE(mm::KEYS_OPEN.slot());
    EXPECT_FALSE(frame({.keys = {gfx::Key::Escape}}));  // closes, back to the options
    EXPECT_FALSE(mm::KEYS_OPEN.slot());
    EXPECT_FALSE(frame());

    // Opened from the help, the same window has no options to go back to, so Escape makes frame()
    // return true and BACK_TO_HELP is set.
    mm::open_keys_from_help();
    EXPECT_FALSE(frame());
    EXPECT_TRUE(frame({.keys = {gfx::Key::Escape}}));  // closes the options, edits kept
    EXPECT_TRUE(mm::BACK_TO_HELP.slot());
    EXPECT_EQ(settings.keys.size(), 1u);
}

TEST_F(OptionsWindow, KeyMapCases) {
    using ui::keymap::Action;
    ui::keymap::Bindings b = ui::keymap::defaults();
    // J belongs to Journal, so the two actions swap and Journal receives Minimap's old M.
    ui::keymap::assign(b, Action::Minimap, 'J');
    EXPECT_EQ(b[Action::Journal], static_cast<ui::keymap::KeyCode>('M'));
    b = ui::keymap::defaults();
    ui::keymap::assign(b, Action::QuickSave, ui::keymap::default_key(Action::EndlessWait));
    EXPECT_EQ(b[Action::EndlessWait], ui::keymap::default_key(Action::QuickSave));
    b = ui::keymap::defaults();
    // This pair may share a key: QuickSave keeps its own where the cases above would have swapped.
    ui::keymap::assign(b, Action::EndEndlessWait, ui::keymap::default_key(Action::QuickSave));
    EXPECT_EQ(b[Action::QuickSave], ui::keymap::default_key(Action::QuickSave));
    // The assignments were made to the local copy `b`, so the live map still has nothing that
    // differs from the defaults.
    EXPECT_TRUE(ui::keymap::stored().empty());
}

TEST_F(OptionsWindow, DefaultsEmptiesTheKeys) {
    (*ui::keymap::BINDINGS.slot().borrow_mut())[ui::keymap::Action::Photo] = 'Q';
    // The live map and the saved list are separate, so both are given the changed key and both are
    // checked after the click.
    settings.keys = {{"Photo", "Q"}};
    mm::open_keys();
    EXPECT_FALSE(frame());
    const gfx::Rect c = content();
    const float k = ui::chrome::k();
    // At k = 1 this is 40 in from the content's left edge and 29 up from its bottom.
    const gfx::Vec2 defaults{c.x + 40.0f * k, c.y + c.h - 14.0f * k - 15.0f * k};
    (void)click(defaults);
    EXPECT_TRUE(settings.keys.empty());
    EXPECT_EQ(ui::keymap::key(ui::keymap::Action::Photo),
              ui::keymap::default_key(ui::keymap::Action::Photo));
}

}  // namespace options_window_tests
}  // namespace

namespace {
namespace options_controls_tests {

namespace mm = ui::main_menu;

// Reuses the window's fixture for its faces, scale and clean slots, but draws single controls
// without the window around them.
class OptionControls : public options_window_tests::OptionsWindow {
  protected:
    // One frame with the left button going down at `at`, then `draw`.
    template <class F>
    auto pressed_at(gfx::Vec2 at, F&& draw) {
        // The frame starts first, then the input is set, then `draw` runs, so the control sees the
        // press in its own frame. Its result is handed back unchanged.
        gfx::next_frame();
        gfx::Input& in = gfx::input_mut();
        in.mouse = at;
        in.buttons_pressed = in.buttons_held = 1;
        in.buttons_released = 0;
        in.pressed.clear();
        return draw();
    }
};

TEST_F(OptionControls, KnobEdgesAndTheGrabBand) {
    const gfx::Rect r{100, 100, 300, 18};
    const float kw = mm::knob_width(18);
    EXPECT_EQ(kw, 32.0f);
    // A value is where the knob's centre lies along the width less one knob, 300 − 32 = 268. For
    // 0.25 the centre is at 100 + 67 + 16 = 183. Points beyond either end clamp to 0 or 1.
    for (const float v : {0.0f, 0.25f, 1.0f})
        EXPECT_FLOAT_EQ(mm::slider_value_at(r, r.x + v * (r.w - kw) + kw / 2), v);
    EXPECT_EQ(mm::slider_value_at(r, 0), 0.0f);
    EXPECT_EQ(mm::slider_value_at(r, 1000), 1.0f);
    gfx::next_frame();
    gfx::clear_background(gfx::BLACK);
    (void)mm::slider(r, 1.0f);
    const gfx::Image img = gfx::read_screen();
    // At value 1 the knob covers x from 368 to 400, so 399 and 370 match while 360 shows the
    // groove. The shift drops the lowest byte of the pixel from the comparison.
    EXPECT_EQ(img.pixel(399, 109) >> 8, img.pixel(370, 109) >> 8);  // the knob ends at x + w
    EXPECT_NE(img.pixel(399, 109) >> 8, img.pixel(360, 109) >> 8);
    EXPECT_EQ(mm::grab_margin(20), 4.0f);
    ui::display::DP.store(2.0f);
    // Touch widens the band around the slider from 4 to 30 pixels, so the press at y = 71 still
    // counts for a slider whose top is at 100.
    EXPECT_EQ(mm::grab_margin(20), 30.0f);
    // A press 29 pixels above the slider still takes it.
    const auto v = pressed_at({250, 100 - 29}, [&] {
        return mm::slider({100, 100, 300, 20}, 0.0f);
    });
    ASSERT_TRUE(v);
    ui::display::DP.store(0.0f);
}

TEST_F(OptionControls, ArrowsStayWithinTheEnds) {
    const gfx::Rect r{100, 100, 600, 30};
    const float a = 17.0f;
    // The left arrow begins at 50.5% of the row, 403, so its centre is 411.5; the right one ends 6
    // short of the row's end, with its centre at 685.5.
    const gfx::Vec2 left{100 + 0.505f * 600 + a / 2, 100 + 15};
    const gfx::Vec2 right{100 + 600 - 6 - a / 2, 100 + 15};
    // A full step would give 0.02 − 0.05 = −0.03, and on the other side 0.98 + 0.05 = 1.03; both
    // stop at the end of the range.
    EXPECT_EQ(pressed_at(left, [&] { return mm::option_slider_step(r, "A", 0.02f, 15, 0.05f); }),
              std::optional<float>(0.0f));
    EXPECT_EQ(pressed_at(right, [&] { return mm::option_slider_step(r, "A", 0.98f, 15, 0.05f); }),
              std::optional<float>(1.0f));
}

TEST_F(OptionControls, ALongWordStacksTheLabelAboveItsButton) {
    gfx::next_frame();
    mm::RowStyle st;
    st.scale = 1;
    st.row_height = 28;
    st.gap = 8;
    st.text_size = 14;
    st.line_height = 17;
    st.button_min = 170;
    // With 500 to share, the label and button fit side by side: the button stays at y = 100 and
    // the cursor moves on by the row height and the gap, to 136.
    mm::RowCursor side{100, 500, 100};
    const mm::RowButton a = mm::labelled_row_help(side, st, "Short", "Go", std::nullopt);
    EXPECT_EQ(side.y, 100 + 28 + 8);
    EXPECT_EQ(a.button.y, 100);
    // In 240 the button's least width of 170 leaves at most 70 for a word that can't be broken.
    // The button drops below the label's line to 121, and the cursor ends at 121 + 28 + 8 = 157.
    mm::RowCursor stacked{100, 240, 100};
    const mm::RowButton b = mm::labelled_row_help(
        stacked, st, "Unbreakablewordthatnevercanfitbesideitsbutton", "Go", std::nullopt);
    EXPECT_EQ(b.button.y, 100 + 4 + 17);
    EXPECT_EQ(stacked.y, b.button.y + 28 + 8);
}

TEST_F(OptionControls, ThePaneClipsInPhysicalPixelsAndLagsAFrame) {
    // Rounding goes outwards so no edge pixel is cut off: 10.7 × 1.5 = 16.05 gives 16, while a
    // width of 150.15 gives 151.
    const gfx::IRect c = mm::physical_clip({10.7f, 20.2f, 100.1f, 50.01f}, 1.5f);
    EXPECT_EQ(c.x, 16);
    EXPECT_EQ(c.y, 30);
    EXPECT_EQ(c.w, 151);
    EXPECT_EQ(c.h, 76);
    gfx::next_frame();
    mm::ADV_SCROLL.slot() = 500.0f;
    const float top = mm::pane_begin({100, 100, 400, 300}, 40, 1);
    EXPECT_EQ(top, 100.0f);  // nothing measured yet: no scrolling
    EXPECT_TRUE(ui::sharp::retain::CLIP.slot().set);
    EXPECT_TRUE(mm::ADV_VIEW.slot());
    // Records the content's height, 1000, for the next frame to clamp with, and releases the clip
    // set by pane_begin. Each begin needs its end, or later drawing would stay clipped.
    mm::pane_end(top, top + 1000);
    EXPECT_FALSE(ui::sharp::retain::CLIP.slot().set);
    EXPECT_FALSE(mm::ADV_VIEW.slot());
    EXPECT_EQ(mm::ADV_BOTTOM.slot(), 1000.0f);
    gfx::next_frame();
    mm::ADV_SCROLL.slot() = 5000.0f;
    // Content of 1000 in a view of 300 can scroll by 700 at most, so 5000 is cut to that and the
    // content starts at −600.
    EXPECT_EQ(mm::pane_begin({100, 100, 400, 300}, 40, 1), 100.0f - 700.0f);  // clamped
    mm::pane_end(0, 0);
}

TEST_F(OptionControls, HoverShowsAHelpOnlyWithAPointer) {
    mm::RowStyle st;
    st.scale = 1;
    st.row_height = 28;
    st.gap = 8;
    // The row spans 100 to 600, so this point lies on the "?" at its right end.
    ui::widgets::POINTER.slot() = gfx::Vec2{590, 110};
    gfx::next_frame();
    mm::help_button(100, 500, st, 100, "Help text");
    EXPECT_EQ(mm::HELP_HOVER.slot(), std::optional<std::string>("Help text"));
    // Cleared so that the second check can't pass or fail on the first call's text.
    mm::HELP_HOVER.slot().reset();
    // The same pointer over the same button must now set no hover help, since this kind of row
    // ignores hovering.
    st.kind = 1;
    mm::help_button(100, 500, st, 100, "Help text");
    EXPECT_FALSE(mm::HELP_HOVER.slot());
    ui::widgets::POINTER.slot().reset();
}

}  // namespace options_controls_tests
}  // namespace
