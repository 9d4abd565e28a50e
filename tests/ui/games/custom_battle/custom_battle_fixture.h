// Scripted frames of the custom battle set-up screen in a hidden window: the
// demo content, the embedded faces, no install art (the drawn fallbacks) or
// fixture window art, the fixed clock, and the drawn texts to aim at.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "gfx/texture.h"
#include "rules/battle/custom.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "settings/settings.h"
#include "support/support.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/games/custom_battle/setup.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/shell/forget_window.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/language.h"
#include "ui/text/script_font.h"
#include "ui/text/text_probe.h"

namespace custom_battle_test {

namespace cb = ui::custom_battle;

// What the mouse button does in a single frame; a click takes a Press frame and then a Release
// frame.
enum class Click { None, Press, Release };

// What one frame's input holds.
struct In {
    // Outside the window, so a frame without a position hovers nothing.
    gfx::Vec2 at{-10, -10};
    Click click = Click::None;
    // Keys that go down in this frame; run adds them to the held ones as well, so they needn't be
    // listed twice.
    std::vector<gfx::Key> pressed;
    std::vector<gfx::Key> held;
    std::u32string chars;
    float wheel = 0.0f;
};

// A test calls run or one of its wrappers, which draws one whole frame from view, session,
// content, assets and settings, then reads the texts that frame logged to find its next target.
// Much of the interface's state is global, so SetUp and TearDown must set and clear the same
// things, or one test would leak into the next.
template <int W, int H>
class SetupScreenAt : public chrome_test::WindowSuite<W, H> {
  protected:
    void SetUp() override {
        chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = &store;
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(W), float(H), 1.0f};
        ui::language::reset_for_tests();
        reset_widgets();
        // The clock is held and starts at frame 600; from there it moves only by run's one step a
        // frame or by a test's own addition.
        ui::clock::SHOT.store(true);
        ui::clock::FRAMES.store(600);
        // Without the forced log, drawn, shown, middle and corner would have nothing to search.
        ui::text_probe::detail::FORCE_ON.slot() = true;
        session = rules::custom::Session::make(content);
    }
    void TearDown() override {
        // The store is a member that a global slot points to. Its work is finished first, and the
        // slot is set to null below before the fixture goes away.
        store.wait_idle();
        reset_widgets();
        ui::clock::SHOT.store(false);
        ui::clock::FRAMES.store(0);
        ui::text_probe::detail::FORCE_ON.slot() = false;
        // SetUp leaves the text size and the language's final choice alone, so a test that changes
        // them relies on this to put them back.
        ui::display::TEXT_SIZE.store(1.0f);
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
        ui_test::forget_faces();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
    }
    // Runs at both ends of a test, so focus, popups, captured buttons, cues and logged texts
    // neither come in from the test before nor go on to the one after.
    static void reset_widgets() {
        ui::widgets::FOCUS.slot().reset();
        ui::widgets::POPUP.slot().reset();
        ui::widgets::PICKED.slot().reset();
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        ui::widgets::LATER.slot().clear();
        ui::widgets::HINT_SHOWN.slot().reset();
        ui::audio::CUES.slot().clear();
        ui::text_probe::LOG.slot().clear();
    }

    // Window art of the project's own making.
    void fixture_art() {
        // Writes below Graphics in the temporary install folder, making the subfolders first.
        const auto put = [&](const std::string& relative, const std::string& bytes) {
            const std::filesystem::path at = install.path() / "Graphics" / relative;
            std::filesystem::create_directories(at.parent_path());
            testing_support::write_file(at, bytes);
        };
        put("Windows/Win-marble.lit", chrome_test::bmp(16, 16, {120, 122, 132, 255}));
        put("Windows/Win-paper.lit", chrome_test::bmp(16, 16, {190, 170, 130, 255}));
        ui::chrome::set_install(install.path());
    }

    // Window art, and portraits and item icons of two-colour squares.
    void fixture_pictures() {
        fixture_art();
        const auto square = [](std::array<std::uint8_t, 3> fill, std::array<std::uint8_t, 3> edge) {
            gfx::Image img;
            img.width = img.height = 16;
            for (std::uint32_t y = 0; y < 16; ++y)
                for (std::uint32_t x = 0; x < 16; ++x) {
                    // The edge is two pixels thick on a side of 16: x = 1 and x = 14 take the edge
                    // colour, x = 2 and x = 13 the fill.
                    const auto& c = x < 2 || y < 2 || x > 13 || y > 13 ? edge : fill;
                    img.bytes.insert(img.bytes.end(), {c[0], c[1], c[2], 255});
                }
            return gfx::Texture::from_image(img);
        };
        // One copy of the content serves both pointers; changing the fixture's content afterwards
        // doesn't reach it.
        const auto shared = std::make_shared<const rules::content::Content>(content);
        assets.content = shared;
        assets.png_content = shared;
        std::uint8_t n = 0;
        // The colour follows the unit's place in the list: the first is (60, 90, 200), the second
        // (77, 90, 185). The casts wrap past a byte, so the thirteenth's red is 264 - 256 = 8.
        for (const std::int32_t unit : rules::custom::choices(content)) {
            assets.unit_pngs[std::uint32_t(unit)] =
                square({std::uint8_t(60 + 17 * n), 90, std::uint8_t(200 - 15 * n)}, {30, 30, 40});
            ++n;
        }
        // The green goes from 120 to 219 and so never wraps; items whose numbers are 12 apart look
        // the same.
        for (const auto& d : content.items())
            assets.item_pngs[d.global_index] =
                square({200, std::uint8_t(120 + 9 * (d.global_index % 12)), 60}, {80, 50, 20});
    }

    // One frame; the answer, with the picture in `shot`.
    cb::SetupAnswer run(const In& in = {}) {
        // The order matters: input and the per-frame flags are set before the screen is drawn,
        // put-off drawing follows it, and the picture is read only after the flush. The log is
        // cleared at the start, so it holds this frame's texts alone.
        gfx::next_frame();
        gfx::clear_background({0.18f, 0.2f, 0.24f, 1.0f});
        gfx::Input& input = gfx::input_mut();
        input = {};
        input.mouse = in.at;
        input.wheel = {0.0f, in.wheel};
        input.pressed = in.pressed;
        input.held = in.held;
        // A key that has just gone down is also held, as is the mouse button in a Press frame.
        for (const gfx::Key key : in.pressed) input.held.push_back(key);
        input.chars = in.chars;
        if (in.click == Click::Press) {
            input.buttons_pressed = 1;
            input.buttons_held = 1;
        } else if (in.click == Click::Release) {
            input.buttons_released = 1;
        }
        ui::widgets::SWALLOWED.slot() = false;
        ui::widgets::BLOCKED.slot() = false;
        ui::widgets::CLAIMED.slot() = false;
        ui::text_probe::LOG.slot().clear();
        ui::chrome::DRAWN_WINDOWS.slot().clear();
        const cb::SetupAnswer answer = cb::frame(view, session.setup, content, assets, settings);
        // Draws what widgets put off until the rest was done, so it lies on top; its texts land in
        // the same log.
        ui::widgets::draw_later();
        ui::widgets::fields_end_frame();
        gfx::flush();
        // Nothing of this frame's input is left for code that reads it between frames.
        input = {};
        ui::clock::FRAMES.fetch_add(1);
        shot = gfx::read_screen();
        return answer;
    }
    // A press and its release on the same spot; the release's answer.
    cb::SetupAnswer click(gfx::Vec2 at) {
        // Hovers one frame before pressing. The whole click is three frames, and the clock moves
        // on by three.
        run({at, Click::None});
        run({at, Click::Press});
        return run({at, Click::Release});
    }
    // The key is down for this one frame only; the next run starts from empty input, modifiers
    // included.
    cb::SetupAnswer key(gfx::Key k, std::vector<gfx::Key> held = {}) {
        In in;
        in.pressed = {k};
        in.held = std::move(held);
        return run(in);
    }
    cb::SetupAnswer type(std::u32string chars) {
        In in;
        in.chars = std::move(chars);
        return run(in);
    }

    // The drawn text's record in the last frame.
    static std::optional<ui::text_probe::Drawn> drawn(std::string_view text) {
        // The text must match in full, and the first record wins where the same text was drawn
        // more than once.
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return d;
        return std::nullopt;
    }
    static bool shown(std::string_view text) { return drawn(text).has_value(); }
    // The record's y is the baseline, so half the ascent is taken off: y 100 with ascent 12 aims
    // at 94. A text that isn't drawn fails the test, and the point returned lies outside the
    // window.
    static gfx::Vec2 middle(std::string_view text) {
        const auto d = drawn(text);
        EXPECT_TRUE(d) << text << " is drawn";
        if (!d) return {-10, -10};
        return {d->x + d->width / 2, d->y - d->ascent / 2};
    }

    // The window's inner corner, from your army's header (drawn at X + 292,
    // Y + 26); T the lists' top.
    struct Corner {
        // `at` measures from the window's corner and `list` from the top of the lists; both take
        // unscaled distances and multiply them by k.
        float X = 0, Y = 0, T = 0, k = 1;
        gfx::Vec2 at(float x, float y) const { return {X + x * k, Y + y * k}; }
        gfx::Vec2 list(float x, float y) const { return {X + x * k, T + y * k}; }
    };
    Corner corner() {
        // Draws a frame with the pointer outside, so the corner fits the current scale and text
        // size. It must be asked for again after either changes.
        run();
        Corner c;
        c.k = ui::chrome::k();
        // Only the start of the header is compared, so text after it doesn't matter. If no header
        // is drawn, X and Y stay 0.
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with(std::string(i18n::tr("Your army (below)")))) {
                c.X = d.x - 292.0f * c.k;
                c.Y = d.y - 26.0f * c.k;
            }
        // Larger text pushes the lists down, smaller text doesn't pull them up: at size 1 they
        // start 40 below Y, at 1.5 they start 40 + 12 = 52 below, both times k.
        const float s = std::max(ui::display::TEXT_SIZE.load(), 1.0f);
        c.T = c.Y + (40.0f + 24.0f * (s - 1.0f)) * c.k;
        return c;
    }
    // The middle of army `side`'s row `j`, and of its small button at `dx`.
    static gfx::Vec2 row(const Corner& c, std::size_t side, std::size_t j, float dx = 100.0f) {
        // The armies' columns are 302 apart and rows 26 high. Side 1, row 2 with the default dx is
        // list(292 + 302 + 2 + 100, 1 + 52 + 12) = list(696, 65).
        return c.list(292.0f + 302.0f * float(side) + 2.0f + dx, 1.0f + 26.0f * float(j) + 12.0f);
    }
    // Values for row's dx, one for each small button in a row.
    static constexpr float MINUS = 186.0f, PLUS = 248.0f, CROSS = 272.0f;
    const std::vector<rules::custom::Pick>& army(std::size_t side) const {
        return session.setup.army(side);
    }

    rules::content::Content content = rules::content::Content::builtin();
    rules::custom::Session session;
    ui::assets::Assets assets;
    ui::audio::Settings settings;
    cb::SetupView view;
    gfx::Image shot;

    testing_support::TempDir install;
    // Declared before the store, which is built from it and is destroyed first.
    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    ka::preload::Preloader store{seam, false};
    std::unique_ptr<ui::display::WindowScale> scale;
};

using SetupScreen = SetupScreenAt<1280, 800>;

}  // namespace custom_battle_test
