// The main hall: the offers' rows and their list picture, picking, taking
// and the description box.
#include "ui/windows/town/main_hall.h"

#include <gtest/gtest.h>

#include "rules/script/run.h"
#include "ui/windows/town/hall_fixture.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {
namespace {

namespace kf = ui::ka_font;

// Face 2 a bitmap face of blocks for every character the titles use.
kf::BitmapFont title_font() {
    // The 16 characters cover "Task" plus any number. Glyph i owns sheet columns 6i to 6i + 5, so
    // 'T' at index 1 starts at column 6 and its ink fills columns 7 to 10. A title with a new
    // character needs it added here, or the font has no glyph for it.
    const std::u32string chars = U"HTask 0123456789";
    kf::BitmapFont f;
    f.sheet_width = static_cast<std::uint32_t>(6 * chars.size());
    f.sheet_height = 10;
    f.coverage.assign(std::size_t{f.sheet_width} * f.sheet_height, 0);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        f.glyphs[chars[i]] = kf::Glyph{static_cast<std::uint32_t>(6 * i), 0, 6, 10};
        for (std::uint32_t y = 2; y < 10; ++y)
            for (std::uint32_t x = 1; x < 5; ++x) f.coverage[y * f.sheet_width + 6 * i + x] = 255;
    }
    // The ink fills rows 2 to 9, so it ends on the baseline at 10 and stands 8 pixels high, which
    // is the cap height below.
    f.baseline = 10;
    f.cap_height = 8;
    return f;
}

// Font mode, faces and textures sit in slots outside the fixture, so they are set again for every
// test. GoogleTest builds a new fixture each time, which lets the counts in textures start at
// zero.
class Hall : public Town {
  protected:
    void SetUp() override {
        Town::SetUp();
        kf::MODE.slot() = kf::FontMode::Original;
        (*kf::FONTS.slot().borrow())[static_cast<std::size_t>(kf::Face::Body)] =
            std::optional<kf::BitmapFont>(title_font());
        art("Win-paper", chrome_test::bmp(64, 64, {200, 180, 140, 255}));
        use_install();
        bv::HALL_TEXTURES.slot() = &textures;
    }
    // Empties every face, not just the one set above, before the base fixture is torn down.
    void TearDown() override {
        *kf::FONTS.slot().borrow() = {};
        Town::TearDown();
    }
    // Needs a frame that listed offers to have run first, because the slot is dereferenced
    // unchecked. The reference follows the slot, so after another run() it shows the new rows.
    const bv::HallListKey& key() const { return bv::HALL_LIST.slot()->first; }
    // The window's list area rows: the row rectangles the key's offsets give.
    gfx::Vec2 row_point(std::int32_t offset) const {
        // The list picture is anchored to the bottom of the lower content, so its top is found by
        // going up the key's height. The last 10 is half a 20 pixel row: with the bottom at 700, a
        // height of 200 and offset 40, the point is at y = 550.
        const gfx::Rect w = ui::window_layout::window();
        const gfx::Rect L = ui::window_layout::lower_content(ui::window_layout::Frame::now(), 0, w);
        const float bottom = L.y + L.h;
        const float top = bottom - static_cast<float>(key().height);
        return {L.x + L.w / 2, top + static_cast<float>(offset) + 10};
    }
    gfx::RecordingTextures textures;
};

TEST_F(Hall, FewRowsAreCentred) {
    rules::game::Game g = hall_game(3);
    bv::BuildingView view;
    input(away());
    EXPECT_FALSE(run(g, view));
    ASSERT_TRUE(bv::HALL_LIST.slot());
    ASSERT_EQ(key().rows.size(), 3u);
    EXPECT_EQ(key().rows[0].text, "Task 1");
    EXPECT_EQ(key().rows[0].ink, (std::array<std::uint8_t, 3>{0, 0, 100})) << "a quest";
    EXPECT_EQ(key().rows[2].ink, (std::array<std::uint8_t, 3>{100, 0, 100})) << "a rumour";
    EXPECT_EQ(key().rows[1].offset - key().rows[0].offset, 20);
    const std::int32_t above = key().rows[0].offset;
    // Subtracting 20 more takes off the last row itself, leaving the space under it. An odd
    // remainder cannot be split evenly, for example 41 into 20 and 21, hence the tolerance of 1.
    const std::int32_t below = static_cast<std::int32_t>(key().height) - key().rows[2].offset - 20;
    EXPECT_NEAR(above, below, 1);
    EXPECT_TRUE(drew("Quests and rumours:"));
}

TEST_F(Hall, OneTextureUntilTheKeyChanges) {
    rules::game::Game g = hall_game(30);
    bv::BuildingView view;
    for (int i = 0; i < 10; ++i) {
        input(away());
        run(g, view);
    }
    EXPECT_EQ(textures.made.size(), 1u);
    EXPECT_EQ(textures.made[0].filter, gfx::Filter::Nearest);
    // The wheel over the list scrolls one row a frame: a new picture.
    const gfx::Vec2 over = row_point(key().rows[2].offset);
    next();
    in().mouse = over;
    in().wheel = {0, -1};
    ui::input::begin_frame({});
    run(g, view);
    EXPECT_EQ(view.hall_top, 1u);
    EXPECT_EQ(key().rows[0].text, "Task 2");
    EXPECT_EQ(textures.made.size(), 2u);
    // Moving the pointer off the list must not remake the picture, so the count stays at two.
    input(away());
    run(g, view);
    EXPECT_EQ(textures.made.size(), 2u);
}

// The centre of "Take quest" in this frame's window.
gfx::Vec2 take_point() {
    const gfx::Rect w = ui::window_layout::window();
    const gfx::Rect L = ui::window_layout::lower_content(ui::window_layout::Frame::now(), 0, w);
    // Left edge plus half the width, as fractions of the lower content. In an area of 1000 x 500
    // at the origin this gives about (870, 52). The fractions must follow the button's place in
    // the window.
    return {L.x + (0.7471f + 0.2459f / 2) * L.w, L.y + (0.0313f + 0.144f / 2) * L.h};
}

TEST_F(Hall, APickSurvivesScrollingAndARefusedTake) {
    rules::game::Game g = hall_game(30, true);
    // The question waits: the offers are listed but cannot be taken yet.
    EXPECT_FALSE(rules::script::run_script(g).empty());
    bv::BuildingView view;
    input(away());
    run(g, view);
    ASSERT_FALSE(key().rows.empty());
    const gfx::Vec2 second = row_point(key().rows[1].offset);
    input(second, true);
    run(g, view);
    const bv::HallPick pick = view.hall_pick;
    EXPECT_TRUE(pick.on);
    input(away());
    run(g, view);
    // Starts at the row count, meaning no row is selected, so the assertion fails if no highlight
    // is found.
    std::size_t selected = key().rows.size();
    for (std::size_t i = 0; i < key().rows.size(); ++i)
        if (key().rows[i].selected) selected = i;
    ASSERT_EQ(selected, 1u);

    next();
    // The point was worked out before scrolling and stays fixed on screen. Here it only has to lie
    // over the list for the wheel to count; the pick itself moves from row 1 to row 0.
    in().mouse = second;
    in().wheel = {0, -1};
    ui::input::begin_frame({});
    run(g, view);
    EXPECT_EQ(view.hall_pick, pick) << "scrolling keeps the pick";
    EXPECT_TRUE(key().rows[0].selected) << "its highlight moves up a row";

    click(g, view, take_point());
    EXPECT_EQ(notice, "Not offered here.");
    EXPECT_EQ(view.hall_pick, pick) << "a refused take keeps the pick";
    EXPECT_TRUE(map.handled.empty());
}

TEST_F(Hall, TakingAnOfferHandsItsEventsToTheMap) {
    rules::game::Game g = hall_game(4);
    bv::BuildingView view;
    input(away());
    run(g, view);
    input(row_point(key().rows[0].offset), true);
    run(g, view);
    ASSERT_TRUE(view.hall_pick.on);
    // A stale notice is planted so that its clearing can be seen, and the cues are emptied so that
    // the first one found comes from this click.
    notice = "old";
    map.events = ui::ScreenId::Hero;
    ui::audio::CUES.slot().clear();
    auto r = click(g, view, take_point());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::Hero>()) << "the events' screen is the pane's result";
    EXPECT_FALSE(view.hall_pick.on);
    EXPECT_FALSE(notice);
    ASSERT_EQ(map.handled.size(), 1u);
    EXPECT_FALSE(map.handled[0].empty());
    ASSERT_FALSE(ui::audio::CUES.slot().empty());
    EXPECT_EQ(ui::audio::CUES.slot()[0].kind, ui::audio::Cue::Kind::ButtonDown);
}

TEST_F(Hall, ALongDescriptionScrolls) {
    rules::game::Game g = game_in(place(LocationKind::Tavern, "The Boar"));
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "A long evening of songs and stories, line " + std::to_string(i) + ". ";
    g.world.locations[1].description = text;
    bv::BuildingView view;
    input(away());
    EXPECT_FALSE(run(g, view));
    EXPECT_EQ(view.text_top, 0u);
    const gfx::Rect w = ui::window_layout::window();
    const gfx::Rect L = ui::window_layout::lower_content(ui::window_layout::Frame::now(), 0, w);
    // One wheel step in each of three frames, with the pointer in the middle of the lower content,
    // moves the text three lines.
    for (int i = 0; i < 3; ++i) {
        next();
        in().mouse = {L.x + L.w / 2, L.y + L.h / 2};
        in().wheel = {0, -1};
        ui::input::begin_frame({});
        run(g, view);
    }
    EXPECT_EQ(view.text_top, 3u);
    EXPECT_FALSE(bv::HALL_LIST.slot()) << "no offers: no list picture";
}

}  // namespace
}  // namespace town_test
