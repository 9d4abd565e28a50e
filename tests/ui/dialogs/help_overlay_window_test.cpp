// The key help overlay: its fitting, units and layout as values, and drawn
// in a real offscreen window driven by pushed SDL events: tapping a tile,
// the click rules that close it or not, and the desktop and portrait touch
// layouts against their reviewed pictures. Last, F1 opens it in the whole
// program, and on the world map it names each action with its key after a
// rebinding.
#include "ui/dialogs/help_overlay.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/pan_fake.h"
#include "ui/input/focus.h"
#include "ui/input/hotkeys.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/menu/options/options_state.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"
#include "ui/windows/town/town_program.h"

namespace {

namespace hk = ui::hotkeys;
namespace w = ui::widgets;
namespace input = ui::input;
using hk::HelpPlace;

// Compares top and bottom only, since the content scrolls up and down. A tile cut by either edge
// does not count as in view.
bool tile_in_view(gfx::Rect r, gfx::Rect view) {
    return r.y >= view.y && r.y + r.h <= view.y + view.h;
}

// Every character half the size wide.
const w::TextSeam HALF_WIDE_TEXT{
    [](std::string_view text, float size) {
        // The width comes from the byte count, so "every character" holds for plain ASCII text
        // only: 19 characters at size 10 are 95 wide.
        return w::TextSize{static_cast<float>(text.size()) * size * 0.5f, size, size * 0.8f};
    },
    [](std::string_view, float, float, float, gfx::Color) {}};

TEST(HelpOverlay, FitWordsLowersTheSizeInFivePercentSteps) {
    // Replaces text measuring for the whole process, so the pointer has to be set back to null at
    // the end, or later tests would measure with it too.
    w::SEAM.slot() = &HALF_WIDE_TEXT;
    // 20 characters at 10 are 100 wide.
    const auto fits = hk::fit_words("aaaa bbbb cccc dddd", 100, 10, 1);
    EXPECT_FLOAT_EQ(fits.size, 10);
    EXPECT_EQ(fits.lines.size(), 1u);
    // One more word makes 21 characters, 105 wide at size 10. A single step to 9.5 gives 99.75,
    // which fits.
    const auto smaller = hk::fit_words("aaaa bbbb cccc dddd e", 100, 10, 1);
    EXPECT_NEAR(smaller.size, 9.5f, 1e-4f);
    EXPECT_EQ(smaller.lines.size(), 1u);
    // With two lines allowed, breaking comes before shrinking: the 29 characters split into 95 and
    // 45, so the size stays at 10.
    const auto two = hk::fit_words("aaaa bbbb cccc dddd eeee ffff", 100, 10, 2);
    EXPECT_FLOAT_EQ(two.size, 10);
    EXPECT_EQ(two.lines.size(), 2u);
    // Never fitting: one line at 60 % of the size.
    const std::string word(100, 'x');
    // One word alone is 500 wide at size 10 and still 300 at size 6. The fitting gives up at that
    // floor and returns the whole text unbroken.
    const auto none = hk::fit_words(word + " " + word + " " + word, 100, 10, 2);
    EXPECT_NEAR(none.size, 6.0f, 1e-4f);
    ASSERT_EQ(none.lines.size(), 1u);
    EXPECT_EQ(none.lines[0], word + " " + word + " " + word);
    w::SEAM.slot() = nullptr;
}

TEST(HelpOverlay, UnitsOfTheThreeScales) {
    // A density of 0 means no touch. Both units then equal the scale of 1.3, and the text factor
    // of 1.25 has no effect.
    const hk::Units desk = hk::units(1280, 720, 1.3f, 0, 1.25f, 60);
    EXPECT_FALSE(desk.touch);
    EXPECT_FLOAT_EQ(desk.u, 1.3f);
    EXPECT_FLOAT_EQ(desk.t, 1.3f);
    // Landscape touch: f = min(1268 / 480, 656 / 211) = 2.64; s = min(f, dp 2.2)
    // = 2.2, snapped to 2; the text unit 2 x 1.25 = 2.5 stays.
    const hk::Units wide = hk::units(1280, 720, 1.0f, 2.2f, 1.25f, 60);
    EXPECT_TRUE(wide.touch);
    EXPECT_FALSE(wide.portrait);
    EXPECT_FLOAT_EQ(wide.u, 2.0f);
    EXPECT_FLOAT_EQ(wide.t, 2.5f);
    // With a text factor of 1 the text unit is the same as the snapped layout unit, 2.
    const hk::Units same = hk::units(1280, 720, 1.0f, 2.2f, 1.0f, 60);
    EXPECT_FLOAT_EQ(same.t, same.u);
    // Upright, the layout unit is the scale passed in, 1.5, and the text unit becomes 0.875 * 1.5
    // * 1.5 = 1.96875. The density of 3 only makes this a touch screen.
    const hk::Units tall = hk::units(720, 1280, 1.5f, 3, 1.5f, 60);
    EXPECT_TRUE(tall.portrait);
    EXPECT_FLOAT_EQ(tall.u, 1.5f);
    EXPECT_FLOAT_EQ(tall.t, 0.875f * 1.5f * 1.5f);
}

TEST(HelpOverlay, SevenTilesInThreeColumnsTakeThreeRows) {
    hk::LayoutIn in;
    in.w = 1280;
    in.h = 720;
    in.main_tiles = 7;
    in.text_rows = 2;
    in.area = {0, 0, 1280, 720};
    const hk::Layout l = hk::layout(in);
    ASSERT_EQ(l.columns, 3u);
    ASSERT_EQ(l.main.size(), 7u);
    // Collecting the distinct top edges counts the rows without relying on how the tiles are
    // ordered.
    std::vector<float> tops;
    for (const auto& r : l.main) tops.push_back(r.y);
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    EXPECT_EQ(tops.size(), 3u);
    EXPECT_FLOAT_EQ(l.main[6].x, l.main[0].x) << "the seventh starts the third row";
    EXPECT_FLOAT_EQ(l.text_top, 4 + 3 * (l.tile_h + l.gap));
    EXPECT_FLOAT_EQ(l.row_y[1] - l.row_y[0], 24);
    // Below the tiles come 30 units before the text rows, 24 for each of the two rows, and 6 + 6
    // at the end.
    EXPECT_FLOAT_EQ(l.content_h, l.text_top + 30 + 2 * 24 + 6 + 6);
    // 880 wide, 14 margins and 8 gaps: (880 - 42 - 16) / 3.
    EXPECT_FLOAT_EQ(l.tile_w, (880.0f - 42 - 16) / 3);
    EXPECT_FLOAT_EQ(l.tile_h, 60);

    // Narrow or tall screens take two columns; the closed second group
    // stands as a toggle below the main rows.
    in.w = 700;
    in.second_tiles = 4;
    const hk::Layout narrow = hk::layout(in);
    EXPECT_EQ(narrow.columns, 2u);
    ASSERT_TRUE(narrow.toggle);
    EXPECT_FLOAT_EQ(narrow.toggle->y, 4 + 4 * (narrow.tile_h + narrow.gap) + 6);
    EXPECT_TRUE(narrow.second.empty());
    in.second_open = true;
    const hk::Layout open = hk::layout(in);
    ASSERT_EQ(open.second.size(), 4u);
    // The opened group starts one tile and one gap below the toggle. Its four tiles fill two rows,
    // and the text moves down by as much.
    EXPECT_FLOAT_EQ(open.second[0].y, narrow.toggle->y + narrow.tile_h + narrow.gap);
    EXPECT_FLOAT_EQ(open.text_top, open.second[0].y + 2 * (open.tile_h + open.gap));
}

// --- Drawn ------------------------------------------------------------------

class OverlayWindow : public ::testing::Test {
  protected:
    pan_test::Frame pan_frame;
    static constexpr int W = 960;
    static constexpr int H = 720;

    void SetUp() override {
        ASSERT_TRUE(gfx_test::open_test_window(W, H));
        // Keys or buttons held in an earlier test would otherwise still count as down.
        input::STATE.slot() = {};
        ui::fonts::load([](const char*) { return std::optional<std::string>{}; },
                        [](std::string_view) {});
        // The font look of a new run: a program run leaves the player's.
        saved_mode = std::exchange(ui::ka_font::MODE.slot(), ui::ka_font::FontMode::Original);
        saved_face = std::exchange(ui::ka_font::FACE.slot(), ui::ka_font::Face::Sans);
        saved_metrics = std::exchange(ui::ka_font::NATIVE_METRICS.slot(), false);
        ui::frame_state::SCREEN.slot() = {float(W), float(H), 1.0f};
        ui::keymap::reset();
        clear();
        gfx::next_frame();
    }
    // Everything that belongs to the window is dropped before close_window at the end. FONTS_READY
    // goes false together with the fonts, since a flag left true would promise fonts that are
    // gone.
    void TearDown() override {
        clear();
        input::STATE.slot() = {};
        ui::display::DP.store(0);
        ui::frame_state::SCREEN.slot() = {};
        w::FONT.slot().reset();
        w::FACE_FONTS.slot() = {};
        w::OWN_FONTS.slot() = {};
        w::OWN_DATA.slot() = {};
        w::FONTS_READY.slot() = false;
        ui::ka_font::MODE.slot() = saved_mode;
        ui::ka_font::FACE.slot() = saved_face;
        ui::ka_font::NATIVE_METRICS.slot() = saved_metrics;
        gfx::close_window();
    }
    ui::ka_font::FontMode saved_mode{};
    ui::ka_font::Face saved_face{};
    bool saved_metrics = false;
    // These slots outlive both the window and the test, so SetUp and TearDown both empty them: one
    // protects this test, the other the next.
    static void clear() {
        hk::SCROLL.slot() = 0;
        hk::SECONDARY_OPEN.slot() = false;
        ui::hotkeys::KEYS_ASKED.slot() = false;
        w::CLAIMED.slot() = false;
        w::BLOCKED.slot() = false;
        w::SCROLL_DRAG.slot().reset();
        w::BUTTON_CAPTURE.slot().reset();
        w::OUTSIDE_TAP.slot() = false;
    }
    // SDL copies the event into its queue, so a local one may be pushed. The call returns 1 only
    // when the event was really added, not filtered out or failed.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // The motion goes first, so the pointer is already at the point when the button event arrives.
    // Coordinates lose their fraction.
    static void mouse(float x, float y, bool down) {
        SDL_Event m{};
        m.type = SDL_MOUSEMOTION;
        m.motion.x = static_cast<int>(x);
        m.motion.y = static_cast<int>(y);
        push(m);
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        push(e);
    }
    // One frame over a plain backdrop; whether the overlay closes.
    bool frame(HelpPlace place, const hk::HotkeyContext& ctx = {}, bool opened_now = false) {
        gfx::next_frame();
        // Takes in the events pushed since the last frame, so mouse and push have to be called
        // before frame.
        input::begin_frame({});
        // A claim left from the previous frame would still stand, since the slot keeps its value
        // between frames.
        w::CLAIMED.slot() = false;
        gfx::clear_background({0.25f, 0.4f, 0.3f, 1.0f});
        const bool closes = hk::help_overlay(place, ctx, opened_now);
        gfx::flush();
        return closes;
    }
    // A press and a release on the point: the answers of both frames.
    std::pair<bool, bool> click(HelpPlace place, gfx::Vec2 at, const hk::HotkeyContext& ctx = {}) {
        mouse(at.x, at.y, true);
        // The two answers are kept apart because some clicks close the overlay at the press and
        // others only at the release.
        const bool down = frame(place, ctx);
        mouse(at.x, at.y, false);
        const bool up = frame(place, ctx);
        return {down, up};
    }

    // Where the overlay puts the place's main tiles on this screen (desktop),
    // and its content view.
    struct Placed {
        // Places on the screen at scroll 0. Once the content has been scrolled, these rectangles
        // no longer match what is drawn.
        std::vector<gfx::Rect> tiles;
        gfx::Rect view;
        gfx::Vec2 change_keys;  // the middle of "Change the keys…"
    };
    // Repeats the overlay's own arithmetic for the desktop scale, so a change of its header,
    // footer or units has to be made here too, or the clicks miss their targets.
    Placed placed(HelpPlace place, bool waiting) {
        hk::HotkeyContext ctx;
        ctx.endless_wait = waiting;
        const float k = ui::chrome::k();
        hk::LayoutIn in;
        in.w = W;
        in.h = H;
        // The fourth argument, density 0, selects the desktop layout.
        in.units = hk::units(W, H, k, 0, 1, 0);
        in.world_map = place == HelpPlace::WorldMap;
        in.main_tiles = hk::tiles(place).size();
        in.text_rows = hk::text_rows(place).size();
        in.area = {0, 0, float(W), float(H)};
        const hk::Layout l = hk::layout(in);
        // The window's content rectangle, as the overlay's own window gets it.
        gfx::next_frame();
        const gfx::Rect inner = ui::chrome::window_grown(l.window, "Keys", 0, true).content;
        // The window was run only to learn its content rectangle. Its drawing is flushed here, and
        // the next call of frame clears the screen over it.
        gfx::flush();
        Placed p;
        const float top = inner.y + 52 * k;
        // From the content height this takes 52 units at the top, 48 at the bottom and the
        // layout's own bottom strip. What remains is the part that scrolls.
        p.view = {inner.x, top, inner.w, inner.y + inner.h - 48 * k - l.bottom - top};
        p.change_keys = {inner.x + inner.w / 2, inner.y + inner.h - 40 * k - l.bottom / 2};
        // Layout rectangles count from the content's left edge and from the top of the scrolling
        // view, so each axis gets its own offset.
        for (const gfx::Rect& r : l.main)
            p.tiles.push_back({r.x + inner.x, r.y + p.view.y, r.w, r.h});
        return p;
    }
    static gfx::Vec2 centre(gfx::Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    static void shot(const std::string& name) {
        // Pictures are written only when the variable names a folder. Without it this does
        // nothing, and it compares nothing in either case.
        if (const char* dir = std::getenv("MORVEK_TEST_SHOTS")) {
            ASSERT_TRUE(gfx::write_png(std::filesystem::path(dir) / name, gfx::read_screen()));
        }
    }
};

TEST_F(OverlayWindow, ATappedTilesKeyReachesTheScreenNextFrame) {
    const Placed p = placed(HelpPlace::WorldMap, false);
    const auto tiles = hk::tiles(HelpPlace::WorldMap);
    // The key checked further down is Space, so the test stops if the first tile is a different
    // one.
    ASSERT_EQ(tiles[0].label, "Space");
    EXPECT_FALSE(frame(HelpPlace::WorldMap));
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/dialogs/help/help_desktop.png");
    if (std::getenv("MORVEK_TEST_SHOTS")) {
        // The Russian picture is for looking at only. The language is set back at once, because
        // the later steps use the English layout.
        i18n::set_lang(i18n::Lang::Ru);
        frame(HelpPlace::WorldMap);
        shot("help_overlay_desktop_ru.png");
        i18n::set_lang(i18n::Lang::En);
    }
    const auto [down, up] = click(HelpPlace::WorldMap, centre(p.tiles[0]));
    EXPECT_FALSE(down) << "the press on a tile keeps the overlay";
    EXPECT_TRUE(up) << "the tile's click closes it";
    // The tile does not act by itself. It hands its key on, which counts as pressed for exactly
    // one frame: the second begin_frame below already finds it gone.
    input::begin_frame({});
    EXPECT_TRUE(input::is_key_pressed(' ')) << "the screen sees Space in the next frame";
    input::begin_frame({});
    EXPECT_FALSE(input::is_key_pressed(' '));

    // "Change the keys…" asks the frame for the keys page and closes.
    frame(HelpPlace::WorldMap);
    const auto [keys_down, keys_up] = click(HelpPlace::WorldMap, p.change_keys);
    EXPECT_FALSE(keys_down);
    EXPECT_TRUE(keys_up);
    EXPECT_TRUE(ui::hotkeys::KEYS_ASKED.slot());
}

TEST_F(OverlayWindow, WhichClicksClose) {
    const Placed p = placed(HelpPlace::WorldMap, true);
    frame(HelpPlace::WorldMap);
    // Empty space inside the window, left of the tiles.
    EXPECT_TRUE(click(HelpPlace::WorldMap, {p.view.x + 4, p.view.y + 10}).first);
    // Not in the frame the overlay was opened by a click.
    mouse(p.view.x + 4, p.view.y + 10, true);
    // A press at this spot closes the overlay on any other frame. Here it must not, or the click
    // that opened the overlay would shut it at once.
    EXPECT_FALSE(frame(HelpPlace::WorldMap, {}, true));
    mouse(p.view.x + 4, p.view.y + 10, false);
    // Lets the release through as well, so that no button is still held when the next part starts.
    frame(HelpPlace::WorldMap, {}, true);

    // A disabled tile (quick save during an endless wait) counts as a tile
    // and does nothing.
    const auto tiles = hk::tiles(HelpPlace::WorldMap);
    hk::HotkeyContext waiting;
    waiting.endless_wait = true;
    // The index found here also fits p.tiles, because both lists follow the order of hk::tiles for
    // the same place.
    std::size_t save = 0;
    while (save < tiles.size() && tiles[save].action != ui::keymap::Action::QuickSave) ++save;
    ASSERT_LT(save, tiles.size());
    ASSERT_TRUE(tile_in_view(p.tiles[save], p.view)) << "the quick-save tile shows unscrolled";
    const auto [down, up] = click(HelpPlace::WorldMap, centre(p.tiles[save]), waiting);
    // The press does not close it, which shows that the point counts as a tile and not as empty
    // space; the release does not either, which shows that the tile is dead.
    EXPECT_FALSE(down);
    EXPECT_FALSE(up);
    input::begin_frame({});
    EXPECT_FALSE(input::is_key_pressed(0xffc2)) << "no F5 pressed";

    // The scrollbar strip, when the content overflows.
    const float k = ui::chrome::k();
    // The point lies 17 units in from the right edge and 20 above the lower end of the view, so a
    // press there moves the content down from the top.
    const gfx::Vec2 bar{p.view.x + p.view.w - 17 * k, p.view.y + p.view.h - 20 * k};
    const auto [bar_down, bar_up] = click(HelpPlace::WorldMap, bar);
    EXPECT_FALSE(bar_down);
    EXPECT_FALSE(bar_up);
    EXPECT_GT(hk::SCROLL.slot(), 0.0f) << "the bar moved the content";

    // Esc closes, and every close starts the next opening at the top with
    // the second group hidden.
    hk::SECONDARY_OPEN.slot() = true;
    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    push(esc);
    EXPECT_TRUE(frame(HelpPlace::WorldMap));
    EXPECT_EQ(hk::SCROLL.slot(), 0.0f);
    EXPECT_FALSE(hk::SECONDARY_OPEN.slot());
    // The key is let go and taken in by a frame, so Esc does not remain held in the input state.
    esc.type = SDL_KEYUP;
    push(esc);
    frame(HelpPlace::WorldMap);
}

TEST_F(OverlayWindow, PortraitTouchShowsTheScreensButtonsOnRequest) {
    // SetUp opened a 960 x 720 window, which is replaced here by an upright one. The screen size
    // and the density have to be set to match by hand; TearDown clears both.
    gfx::close_window();
    ASSERT_TRUE(gfx_test::open_test_window(540, 960));
    ui::frame_state::SCREEN.slot() = {540, 960, 1.0f};
    ui::display::DP.store(1.5f);
    EXPECT_FALSE(frame(HelpPlace::WorldMap));
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/dialogs/help/help_portrait.png");
    hk::SECONDARY_OPEN.slot() = true;
    // Far larger than any content, so the next frame has to bring it down to the real end. The
    // step back by 900 below counts on that corrected value.
    hk::SCROLL.slot() = 1e6f;  // to the end: the toggle, the second group, the text rows
    EXPECT_FALSE(frame(HelpPlace::WorldMap));
    EXPECT_TRUE(hk::SECONDARY_OPEN.slot());
    shot("help_overlay_portrait_end.png");
    // Back up to the toggle and the open second group.
    hk::SCROLL.slot() = std::max(0.0f, hk::SCROLL.slot() - 900.0f);
    EXPECT_FALSE(frame(HelpPlace::WorldMap));
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/dialogs/help/help_portrait_open.png");
    EXPECT_EQ(ui::display::WINDOW_K.load(), 0.0f) << "the window scale is put back";
    // The picture is dimmed around the window and holds the window's face.
    const gfx::Image screen = gfx::read_screen();
    const std::uint32_t corner = screen.pixel(2, 2);
    EXPECT_LT((corner >> 8) & 0xffu, 0.6 * 0.4 * 255) << std::hex << corner;
}

// --- In the program ---------------------------------------------------------

TEST(HelpInTheProgram, F1OpensTheOverlay) {
    // The last argument 1 replaces a driver that is already set, so this test does not open a
    // visible window.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 720;
    auto opened = gfx::open_window(config);
    ASSERT_TRUE(opened) << opened.error();
    testing_support::TempDir tmp;
    // Saves go to a temporary folder and not to the player's. The variable is set before the
    // program starts and is dropped before the folder, which was made first.
    testing_support::EnvVar saves("MORVEK_SAVE_DIR", (tmp.path() / "saves").string());
    const ui::TaskHooks h = ui_test::quiet_hooks();
    {
        // The host and the program live in an inner block, so both are gone before the window is
        // closed.
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, h);
        task.startup();
        ASSERT_TRUE(task.frame());
        const ui::Picture before = host.read_back();
        SDL_Event f1{};
        f1.type = SDL_KEYDOWN;
        f1.key.keysym.sym = SDLK_F1;
        ASSERT_EQ(SDL_PushEvent(&f1), 1);
        // Waits for up to three frames and stops at the first one that shows the overlay, so the
        // test does not depend on the exact frame.
        for (int i = 0; i < 3 && !task.app().help_open; ++i) ASSERT_TRUE(task.frame());
        EXPECT_TRUE(task.app().help_open);
        f1.type = SDL_KEYUP;
        ASSERT_EQ(SDL_PushEvent(&f1), 1);
        // Three more frames after the release: a help screen shown only while the key is down
        // would have closed by now.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
        EXPECT_TRUE(task.app().help_open) << "the overlay stays up once the key is let go";
        const ui::Picture after = host.read_back();
        if (const char* dir = std::getenv("MORVEK_TEST_SHOTS"))
            (void)ui::write_png(after, std::filesystem::path(dir) / "help_overlay_program.png");
        // Closed again, the menu behind shows at full strength; open, its
        // corner is dimmed to 55 % (the menu's backdrop still fades in, so the
        // open frame is compared with a later one).
        SDL_Event esc{};
        esc.type = SDL_KEYDOWN;
        esc.key.keysym.sym = SDLK_ESCAPE;
        ASSERT_EQ(SDL_PushEvent(&esc), 1);
        for (int i = 0; i < 3 && task.app().help_open; ++i) ASSERT_TRUE(task.frame());
        EXPECT_FALSE(task.app().help_open);
        ASSERT_TRUE(task.frame());
        const ui::Picture closed = host.read_back();
        // The second byte of the first pixel is the green of the picture's corner.
        const auto green = [](const ui::Picture& p) { return int{p.pixels[1]}; };
        // A black corner would make the comparison below pass without any dimming, since 0 is less
        // than 0 * 0.7 + 2.
        EXPECT_GT(green(before), 0);
        // Dimming to 55 % must stay under a limit of 70 % plus 2 for rounding: a corner of 100
        // would drop to 55, with 72 allowed.
        EXPECT_LT(green(after), green(closed) * 0.7 + 2);
    }
    gfx::close_window();
}

// A text row of the keys list as drawn: its keys and what they do on one
// baseline.
bool row_drawn(std::string_view keys, std::string_view what) {
    // Pairs every logged drawing of the keys with every logged description, since the same key
    // name may also be drawn elsewhere. Texts must be equal in full, so "F4" does not match "F4 /
    // F5".
    const auto& log = ui::text_probe::LOG.slot();
    for (const ui::text_probe::Drawn& k : log) {
        if (k.text != keys) continue;
        for (const ui::text_probe::Drawn& d : log)
            if (d.text == what && std::abs(d.y - k.y) < 0.5f && d.x > k.x) return true;
    }
    return false;
}

// Each case rebinds keys, opens the overlay and scrolls through all of it. It notes which rows
// appeared and which forbidden ones did, and judges only after the scrolling ends.
TEST(HelpInTheProgram, TheWorldMapsKeysNameEachActionWithItsBoundKey) {
    using ui::keymap::Action;
    constexpr std::string_view PHOTO = "photo mode: the game stands still, the camera is free";
    constexpr std::string_view STOP =
        "stop (a walk after its step, a wait at once); drop the route shown";
    struct Case {
        const char* name;
        // Changes made on top of the default keys; an empty list tests the defaults themselves.
        std::vector<std::pair<Action, ui::keymap::KeyCode>> bound;
        std::vector<std::pair<std::string_view, std::string_view>> rows;  // drawn as text
        // Rows that must never show up, mostly the wording from before the rebinding or one half
        // of a joined row.
        std::vector<std::pair<std::string_view, std::string_view>> not_rows;
    };
    // Takes the value without a check, so it is meant for key names the keymap knows.
    const auto F = [](const char* name) { return *ui::keymap::key_code(name); };
    const Case cases[] = {
        {"defaults",
         {},
         {{"F4 / F5", "wait without end / stop waiting"}},
         {{"F4", "wait without end"}}},
        {"quick save on F6, wait without end on E",
         {{Action::QuickSave, F("F6")}, {Action::EndlessWait, 'E'}},
         {{"E", "wait without end"}},
         {{"E / F5", "wait without end / stop waiting"}, {"F5", "stop waiting"}}},
        {"photo mode on Space: its tile, and the stop on the right click alone",
         {{Action::Photo, ' '}},
         {{"Right click", STOP}},
         {{"Space", PHOTO}, {"Right click / Space", STOP}}},
        {"the minimap on =: the zoom row names no \"+\"",
         {{Action::Minimap, '='}},
         {{"Wheel, -", "zoom"}},
         {{"Wheel, + / -", "zoom"}, {"Wheel, +", "zoom"}}},
    };
    town_program::ProgramWindow program;
    ASSERT_TRUE(program.open(1280, 1024));
    // Switched on before the program draws, because row_drawn can find only texts that were
    // logged.
    ui::text_probe::detail::FORCE_ON.slot() = true;
    {
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        town_program::start_demo(task, 1280, town_program::click);
        // A failed ASSERT inside a helper leaves only that helper, so the test has to ask for it
        // and stop here itself.
        ASSERT_FALSE(HasFatalFailure());
        ui::App& app = task.app();
        // The corner keeps the pointer away from the window, so that it does not hover over
        // anything while the size settles.
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(task, 1280, 1024);
        // Press and release each get a frame of their own, so the program sees the key go down and
        // come up again.
        const auto tap = [&](gfx::Key key) {
            ui_test::press_key(key);
            ASSERT_TRUE(task.frame());
            ui_test::release_key(key);
            ASSERT_TRUE(task.frame());
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Starts every case from the defaults, so the bindings of one case do not add to those
            // of the next.
            ui::keymap::reset();
            {
                // The inner block ends this borrow before the next frame, in which the program
                // reads the bindings itself.
                const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
                for (const auto& [action, key] : c.bound) ui::keymap::assign(*map, action, key);
            }
            tap(gfx::Key::F1);
            ASSERT_TRUE(app.help_open);
            // The text rows scrolled through with the wheel, each seen once.
            std::vector<bool> seen(c.rows.size()), wrong(c.not_rows.size());
            // The pointer has to be over the list for the wheel to scroll it.
            gfx::input_mut().mouse = {640, 600};
            for (int i = 0; i < 40; ++i) {
                // Set again for every frame, one notch down each time. The 40 notches are meant to
                // reach the end of the list.
                gfx::input_mut().wheel = {0, -1};
                ASSERT_TRUE(task.frame());
                // A row is in view for only part of the scrolling, so one sighting in any frame is
                // enough and is never taken back.
                for (std::size_t j = 0; j < c.rows.size(); ++j)
                    if (row_drawn(c.rows[j].first, c.rows[j].second)) seen[j] = true;
                for (std::size_t j = 0; j < c.not_rows.size(); ++j)
                    if (row_drawn(c.not_rows[j].first, c.not_rows[j].second)) wrong[j] = true;
            }
            gfx::input_mut().mouse = {2, 2};
            for (std::size_t j = 0; j < c.rows.size(); ++j)
                EXPECT_TRUE(seen[j]) << c.rows[j].first << "  " << c.rows[j].second;
            for (std::size_t j = 0; j < c.not_rows.size(); ++j)
                EXPECT_FALSE(wrong[j]) << c.not_rows[j].first << "  " << c.not_rows[j].second;
            // Every case must end closed: the next F1 then opens a new overlay, which starts at
            // the top again because closing resets the scroll.
            tap(gfx::Key::Escape);
            ASSERT_FALSE(app.help_open);
        }
    }
    // The program has ended with the block above. The recording, its log and the key bindings
    // outlive it and are put back by hand for the tests that follow.
    ui::text_probe::detail::FORCE_ON.slot() = false;
    ui::text_probe::LOG.slot().clear();
    ui::keymap::reset();
    program.close();
}

}  // namespace
