// The main menu's geometry and scripted frames of the menu without a window.
#include "ui/menu/main_menu.h"

#include <gtest/gtest.h>

#include "../input/input_fixture.h"
#include "../kit/fake_text.h"
#include "../shell/forget_window.h"
#include "base/panic.h"
#include "menu_services_fake.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/requests.h"
#include "ui/core/scale.h"
#include "ui/input/focus.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/menu/language_picker.h"
#include "ui/menu/options/options_apply.h"
#include "ui/text/language.h"

namespace {

namespace mm = ui::main_menu;

mm::Frame frame_of(float w, float h, float k, float dp = 0, bool side = false) {
    mm::Frame f;
    f.w = w;
    f.h = h;
    f.k = k;
    f.dp = dp;
    f.side_tiles = side;
    return f;
}

TEST(MainMenuGeometry, DesktopOvals) {
    // 4:3 (and wider): no offset; oval centres at 232 + 92 i units.
    const mm::Frame wide = frame_of(1024, 768, 1.0f);
    for (std::uint32_t i = 0; i < 5; ++i) {
        const gfx::Rect r = mm::oval_rect_of(wide, i);
        EXPECT_FLOAT_EQ(r.x, 512 - 107);
        EXPECT_FLOAT_EQ(r.y + r.h / 2, 232 + 92.0f * i);
        EXPECT_FLOAT_EQ(r.w, 214);
        EXPECT_FLOAT_EQ(r.h, 112);
    }
    // A tall desktop window: the column moves down by half the extra height.
    const gfx::Rect tall = mm::oval_rect_of(frame_of(800, 1000, 1.0f), 0);
    EXPECT_FLOAT_EQ(tall.y, 232 - 56 + 140);
    // Not taller than 720 k: no offset either.
    EXPECT_FLOAT_EQ(mm::oval_rect_of(frame_of(800, 700, 1.0f), 0).y, 176);
    EXPECT_THROW((void)mm::oval_rect_of(wide, 5), base::Panic);
}

TEST(MainMenuGeometry, PortraitMenuClamps) {
    ui::display::TEXT_SIZE.store(1.0f);
    // A roomy phone: the gap is held at 20 k and the block centred.
    mm::UprightMenu u = mm::portrait_menu(1080, 2400, 1.0f, 2.75f, 40, 0);
    EXPECT_FLOAT_EQ(u.scale, 1.6f);
    const float H = 112 * 1.6f;
    EXPECT_FLOAT_EQ(u.ovals[0].h, H);
    EXPECT_FLOAT_EQ(u.ovals[1].y - u.ovals[0].y, H + 20);
    EXPECT_FLOAT_EQ(u.ovals[0].x, 540 - 107 * 1.6f);
    const float bottom = 2400 - 16;
    EXPECT_FLOAT_EQ(u.tiles_top, bottom - 68 * 2.75f);
    EXPECT_FLOAT_EQ(u.block_bottom, bottom - 68 * 2.75f - 12);
    EXPECT_FLOAT_EQ(u.title_y, u.ovals[0].y - 144);
    EXPECT_FLOAT_EQ(u.tiles[1].x - u.tiles[0].x, u.tiles[0].w + 8 * 2.75f);
    // A short screen: the gap floors at 6 k and the first oval at the top limit.
    u = mm::portrait_menu(600, 900, 1.0f, 1.0f, 0, 100);
    EXPECT_FLOAT_EQ(u.ovals[1].y - u.ovals[0].y, H + 6);
    EXPECT_FLOAT_EQ(u.ovals[0].y, 100 + 144);
}

TEST(MainMenuGeometry, BlockBudgetAndSidewaysTiles) {
    mm::Frame f = frame_of(1080, 2400, 1.0f, 2.75f);
    f.inset_top = 30;
    EXPECT_FLOAT_EQ(mm::upright_block_budget_of(f), 2400 - 48 * 2.75f - 1186 - 30);
    EXPECT_EQ(mm::upright_block_budget_of(frame_of(1280, 800, 1.0f)),
              std::numeric_limits<float>::max());
    EXPECT_EQ(mm::upright_block_budget_of(frame_of(2400, 1080, 1.0f, 2.75f)),
              std::numeric_limits<float>::max());
    // Sideways: tiles only while the frame's side tiles are on.
    EXPECT_FALSE(mm::upright_menu_of(frame_of(2400, 1080, 1.0f, 2.0f)));
    const auto side = mm::upright_menu_of(frame_of(2400, 1080, 1.0f, 2.0f, true));
    ASSERT_TRUE(side);
    EXPECT_FLOAT_EQ(side->scale, 1.0f);
    const float right = 2400 - 24;
    const float x = (1200 + 445 + 16 + right) / 2;
    EXPECT_FLOAT_EQ(side->tiles[0].x, x);
    EXPECT_FLOAT_EQ(side->tiles[0].w, right - x);
    EXPECT_FLOAT_EQ(side->tiles[0].h, std::min(136.0f, ((1076 - 36 - 26 - 8) - 64) / 5.0f));
    EXPECT_FLOAT_EQ(side->tiles[1].y - side->tiles[0].y, side->tiles[0].h + 16);
    EXPECT_EQ(side->ovals[2], mm::desktop_oval(2, 2400, 1080, 1.0f));
}

TEST(MainMenuGeometry, OvalEdgeAndNotFoundBox) {
    const mm::Frame f = frame_of(1024, 768, 1.0f);
    EXPECT_FLOAT_EQ(mm::oval_edge_of(f, 0, 100), 0.0f);
    EXPECT_FLOAT_EQ(mm::oval_edge_of(f, 170, 190), 512 + 107);
    EXPECT_FLOAT_EQ(mm::oval_edge_of(f, 176 + 112, 300), 512 + 107);  // touches oval 1 only
    EXPECT_FLOAT_EQ(mm::oval_edge_of(f, 0, 176), 0.0f);               // ends where oval 0 starts
    mm::NotFoundBox b = mm::not_found_box_of(f);
    EXPECT_FLOAT_EQ(b.left, 16);
    EXPECT_FLOAT_EQ(b.width, 405 - 32);
    EXPECT_FLOAT_EQ(b.bottom, 768 - 60);
    b = mm::not_found_box_of(frame_of(200, 768, 1.0f));
    EXPECT_FLOAT_EQ(b.width, 120);
    const mm::Frame phone = frame_of(1080, 2400, 1.0f, 2.75f);
    b = mm::not_found_box_of(phone);
    EXPECT_FLOAT_EQ(b.width, 1080 - 32);
    EXPECT_FLOAT_EQ(b.bottom, mm::upright_menu_of(phone)->title_y - 16);
    // Grown text grows the panel's buttons to its width: its shade (10 units
    // beyond the box) keeps clear of the ovals.
    for (const float t : {1.25f, 1.5f}) {
        ui::display::TEXT_SIZE.store(t);
        for (const auto& [w, h] : {std::pair{800.0f, 600.0f}, std::pair{1280.0f, 800.0f}}) {
            const mm::Frame at = frame_of(w, h, h / 720);
            b = mm::not_found_box_of(at);
            EXPECT_LE(b.left + b.width + 10 * at.k, mm::oval_rect_of(at, 0).x - 10 * at.k)
                << w << "x" << h << " at text size " << t;
        }
    }
    ui::display::TEXT_SIZE.store(1.0f);
}

TEST(MainMenuLabels, WrapKeepsDoubledSpaces) {
    paint_test::FakeText text;  // half the size a character
    // Size 10: 5 pixels a character.
    EXPECT_EQ(mm::wrap_label("aa  bb", 100, 10), std::vector<std::string>{"aa  bb"});
    EXPECT_EQ(mm::wrap_label("aa  bb", 20, 10), (std::vector<std::string>{"aa ", "bb"}));
    EXPECT_EQ(mm::wrap_label("  lead", 100, 10), std::vector<std::string>{"lead"});
    EXPECT_EQ(mm::wrap_label("averyverylongword x", 30, 10),
              (std::vector<std::string>{"averyverylongword", "x"}));
    EXPECT_TRUE(mm::wrap_label("", 30, 10).empty());
    EXPECT_EQ(mm::label_lines("aa bb", 100, 10, false), std::vector<std::string>{"aa bb"});
    EXPECT_EQ(mm::label_lines("aa bb", 100, 10, true), std::vector<std::string>{"aa bb"});
    EXPECT_EQ(mm::label_lines("aa bb", 20, 10, false), (std::vector<std::string>{"aa", "bb"}));
    // Two lines at 14 stay at 14; more drop to 13.
    EXPECT_FLOAT_EQ(mm::upright_label("aaa bbb", 25, 1).size, 14);
    EXPECT_FLOAT_EQ(mm::upright_label("aa bb cc", 14, 1).size, 13);
}

TEST(MainMenuLabels, VersionAndStatus) {
    const bool shot = ui::clock::SHOT.load();
    ui::clock::SHOT.store(true);
    EXPECT_EQ(mm::version_label(), "v0.0.0");
    ui::clock::SHOT.store(false);
    const bool fixed = ui::clock::fixed::FIXED.load();
    ui::clock::fixed::FIXED.store(false);
    EXPECT_EQ(mm::version_label(), "v1.7.1");
    ui::clock::fixed::FIXED.store(fixed);
    ui::clock::SHOT.store(shot);
    EXPECT_EQ(mm::forced_status("online"), 1);
    EXPECT_EQ(mm::forced_status("offline"), 2);
    EXPECT_EQ(mm::forced_status("off"), 3);
    EXPECT_EQ(mm::forced_status("unknown"), 0);
    EXPECT_EQ(mm::forced_status("Online"), std::nullopt);
    EXPECT_EQ(mm::forced_status(std::nullopt), std::nullopt);
    // The server status's states in the menu's numbers.
    EXPECT_EQ(mm::menu_status(0), 1);
    EXPECT_EQ(mm::menu_status(1), 2);
    EXPECT_EQ(mm::menu_status(2), 3);
    EXPECT_EQ(mm::menu_status(3), 0);
    EXPECT_EQ(mm::menu_status(4), std::nullopt);
}

// Frames of the menu at 1024 x 768 with fed input and no install.
class MenuFrames : public ui_test::InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        // No window art: the menu draws as without an install, whatever an
        // earlier program left.
        ui_test::forget_window();
        ui::frame_state::SCREEN.slot() = {1024, 768, 1.0f};
        mm::HOVERED.slot().reset();
        ui::audio::CUES.slot().clear();
        ui::widgets::PICKED.slot().reset();
        ui::widgets::POPUP.slot().reset();
        ui::new_game::MOD_REQUEST.slot().reset();
        ui::paint::LOG.slot() = std::vector<ui::paint::Shape>{};
    }
    void TearDown() override {
        ui::paint::LOG.slot().reset();
        ui::widgets::POPUP.slot().reset();
        ui::new_game::MOD_REQUEST.slot().reset();
        InputTest::TearDown();
    }
    // One menu frame over the input set since the last; then a new framework frame.
    std::uint8_t run(const mm::Mods& mods = {}) {
        ui::input::begin_frame({});
        const std::uint8_t answer = mm::frame(false, mods, std::nullopt, false, services);
        next();
        return answer;
    }
    menu_test::FakeMenu services;
    void point(gfx::Rect r) { in().mouse = {r.x + r.w / 2, r.y + r.h / 2}; }
    std::vector<ui::audio::Cue::Kind> cues() {
        std::vector<ui::audio::Cue::Kind> out;
        for (const auto& c : ui::audio::CUES.slot()) out.push_back(c.kind);
        ui::audio::CUES.slot().clear();
        return out;
    }
    paint_test::FakeText text;
};

using CueKind = ui::audio::Cue::Kind;

TEST_F(MenuFrames, HoverSoundsOnceAndAClickAnswersTheCode) {
    const float k = ui::chrome::k();
    const gfx::Rect first = mm::desktop_oval(0, 1024, 768, k);
    point(first);
    EXPECT_EQ(run(), mm::NOTHING);
    EXPECT_EQ(mm::HOVERED.slot(), 0u);
    EXPECT_EQ(cues(), std::vector<CueKind>{CueKind::MenuSelect});
    EXPECT_EQ(run(), mm::NOTHING);
    EXPECT_TRUE(cues().empty());
    // A click on "Authors".
    point(mm::desktop_oval(3, 1024, 768, k));
    run();
    cues();
    button(gfx::MouseButton::Left, true);
    run();
    button(gfx::MouseButton::Left, false);
    EXPECT_EQ(run(), 3);
    EXPECT_EQ(cues(), std::vector<CueKind>{CueKind::MenuPress});
    // Off every oval the hover is forgotten.
    in().mouse = {5, 5};
    run();
    EXPECT_FALSE(mm::HOVERED.slot());
}

TEST_F(MenuFrames, FirstOvalWinsWhereTheyOverlap) {
    // A tiny window: ovals overlap; the pointer inside 0 and 1 hovers 0.
    ui::frame_state::SCREEN.slot() = {1024, 768, 1.0f};
    const float k = ui::chrome::k();
    const gfx::Rect a = mm::desktop_oval(0, 1024, 768, k);
    in().mouse = {a.x + 10, a.y + a.h - 1};
    run();
    EXPECT_EQ(mm::HOVERED.slot(), 0u);
}

TEST_F(MenuFrames, EscapeExitsUnlessBlocked) {
    press(gfx::Key::Escape);
    EXPECT_EQ(run(), 4);
    ui::widgets::BLOCKED.slot() = true;
    press(gfx::Key::Escape);
    EXPECT_EQ(run(), mm::NOTHING);
    ui::widgets::BLOCKED.slot() = false;
    ui::widgets::SWALLOWED.slot() = true;
    press(gfx::Key::Escape);
    EXPECT_EQ(run(), mm::NOTHING);
    ui::widgets::SWALLOWED.slot() = false;
    ui::widgets::OUTSIDE_TAP.slot() = true;
    EXPECT_EQ(run(), 4);
    ui::widgets::OUTSIDE_TAP.slot() = false;
}

TEST_F(MenuFrames, AnEscapeOnlyTheMappersReportDoesNotExit) {
    // One frame whose mapped input holds an Escape press (`keyboard`: the
    // framework's own press as well).
    const auto mapped = [this](bool keyboard, bool outside_tap) {
        if (keyboard) press(gfx::Key::Escape);
        ui::input::begin_frame({});
        ui::input::STATE.slot().frame.keys = {{0xff1b, true, true, false}};
        ui::widgets::OUTSIDE_TAP.slot() = outside_tap;
        const std::uint8_t answer = mm::frame(false, {}, std::nullopt, false, services);
        ui::widgets::OUTSIDE_TAP.slot() = false;
        next();
        return answer;
    };
    EXPECT_EQ(mapped(false, false), mm::NOTHING);
    EXPECT_EQ(mapped(false, true), mm::NOTHING);
    EXPECT_EQ(mapped(true, false), 4);
    // A mapped Escape held from before (no press this frame) is no exception.
    ui::input::begin_frame({});
    ui::input::STATE.slot().frame.keys = {{0xff1b, false, true, false}};
    ui::widgets::OUTSIDE_TAP.slot() = true;
    EXPECT_EQ(mm::frame(false, {}, std::nullopt, false, services), 4);
    ui::widgets::OUTSIDE_TAP.slot() = false;
}

TEST_F(MenuFrames, GreetingForcesNothing) {
    services.greeting = true;
    press(gfx::Key::Escape);
    EXPECT_EQ(run(), mm::NOTHING);
    EXPECT_EQ(services.greetings, 1);
}

TEST_F(MenuFrames, ModsLinkAndItsList) {
    const std::uint64_t id = ui::widgets::field_id(mm::MOD_LIST_ID);
    // No mods: "Mods", a list of the no-mod entry and "Get mods…".
    EXPECT_EQ(mm::mod_label({}, std::nullopt), "Mods");
    mm::mod_link_action({0, 0, 50, 20}, true, {}, std::nullopt, 1.0f, services);
    ASSERT_TRUE(ui::widgets::POPUP.slot());
    const auto& items = ui::widgets::POPUP.slot()->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].label, "Mod: No mod");
    EXPECT_EQ(items[1].label, "Get mods…");
    // "Get mods…" answers 7.
    ui::widgets::PICKED.slot() = ui::widgets::Picked{id, 1};
    EXPECT_EQ(mm::mod_link_action({0, 0, 50, 20}, false, {}, std::nullopt, 1.0f, services), 7);
    EXPECT_FALSE(ui::widgets::PICKED.slot());
    // With mods: the current one asks nothing, another asks its switch.
    const mm::Mods mods = {{"hills", "Hills"}, {"sea", "Sea"}};
    const mm::ModChoice choice = mm::mod_choice(mods, std::string("sea"), false);
    EXPECT_EQ(choice.selected, 2u);
    EXPECT_EQ(mm::mod_label(mods, choice), "Mod: Sea");
    ui::widgets::PICKED.slot() = ui::widgets::Picked{id, 2};
    EXPECT_EQ(mm::mod_link_action({}, false, mods, choice, 1.0f, services), mm::NOTHING);
    EXPECT_FALSE(ui::new_game::MOD_REQUEST.slot());
    ui::widgets::PICKED.slot() = ui::widgets::Picked{id, 1};
    const mm::ModChoice busy = mm::mod_choice(mods, std::string("sea"), true);
    EXPECT_EQ(mm::mod_label(mods, busy), "Preparing the mod…");
    mm::mod_link_action({}, false, mods, busy, 1.0f, services);
    EXPECT_FALSE(ui::new_game::MOD_REQUEST.slot());
    ui::widgets::PICKED.slot() = ui::widgets::Picked{id, 1};
    mm::mod_link_action({}, false, mods, choice, 1.0f, services);
    ASSERT_TRUE(ui::new_game::MOD_REQUEST.slot());
    EXPECT_EQ(*ui::new_game::MOD_REQUEST.slot(), std::optional<std::string>("hills"));
    ui::widgets::PICKED.slot() = ui::widgets::Picked{id, 0};
    mm::mod_link_action({}, false, mods, choice, 1.0f, services);
    EXPECT_EQ(*ui::new_game::MOD_REQUEST.slot(), std::optional<std::string>());
    EXPECT_EQ(services.resets, 2) << "each switch starts the scenario list over";
    // A staged scene's ask opens the list without a click, once.
    ui::widgets::POPUP.slot().reset();
    services.mod_list = true;
    mm::mod_link_action({0, 0, 50, 20}, false, mods, choice, 1.0f, services);
    EXPECT_TRUE(ui::widgets::POPUP.slot());
    ui::widgets::POPUP.slot().reset();
    mm::mod_link_action({0, 0, 50, 20}, false, mods, choice, 1.0f, services);
    EXPECT_FALSE(ui::widgets::POPUP.slot());
}

// The language picker's hint shows only while hints are on.
TEST_F(MenuFrames, PickerHintFollowsTheHintSwitch) {
    const gfx::Rect r{100, 100, 160, 30};
    for (const bool hints : {false, true}) {
        SCOPED_TRACE(hints);
        ui::widgets::HINTS.slot() = hints;
        ui::widgets::HINT_SHOWN.slot().reset();
        point(r);
        ui::input::begin_frame({});
        ui::language::picker_box(r);
        next();
        EXPECT_EQ(ui::widgets::HINT_SHOWN.slot().has_value(), hints);
    }
    ui::widgets::HINT_SHOWN.slot().reset();
}

TEST_F(MenuFrames, OneShrinkForAllTiles) {
    // An upright phone whose "Maps and mods" is wider than a tile: every
    // tile's label is drawn at the same, smaller size.
    ui::frame_state::SCREEN.slot() = {400, 900, 1.0f};
    ui::display::DP.store(1.0f);
    run();
    std::vector<float> sizes;
    for (const auto& s : *ui::paint::LOG.slot()) {
        if (s.kind != ui::paint::Kind::Text) continue;
        for (std::string_view label : {"Custom", "Maps", "Editor", "Discord", "Mods"})
            if (s.text.rfind(label, 0) == 0) sizes.push_back(s.rect.h);
    }
    ASSERT_FALSE(sizes.empty());
    for (float s : sizes) EXPECT_FLOAT_EQ(s, sizes[0]);
    EXPECT_LT(sizes[0], 14.0f);
}

}  // namespace
