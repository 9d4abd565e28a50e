// The new-game window and its drop-down, the run-mark lines and ticks, the
// scenario card and the choice bar, in offscreen frames and as values.
#include <algorithm>

#include "new_game_fixture.h"
#include "ui/core/snapshot.h"
#include "ui/games/new_game/bar.h"
#include "ui/games/new_game/card.h"
#include "ui/games/new_game/run_marks.h"
#include "ui/games/new_game/window.h"
#include "ui/games/scenarios.h"
#include "ui/input/focus.h"
#include "ui/install/map_import.h"
#include "ui/kit/paint.h"
#include "ui/menu/menu_art_fixture.h"
#include "ui/text/text.h"

namespace {
namespace new_game_parts_tests {

using namespace new_game_test;
using rules::marks::Level;
using rules::marks::RunMark;

// A text size below 1 counts as 1, so 0.5 gives the same 482 as 1.0. The second flag, which the
// choice bar tests pass as true, adds 38 units at size 1 (520) and grows with the text: 598 at
// 1.5.
TEST(NewGameWindow, Heights) {
    EXPECT_EQ(ng::window_video_h(1.0f, false, false), 482.0f);
    EXPECT_EQ(ng::window_video_h(0.5f, false, false), 482.0f);
    EXPECT_EQ(ng::window_video_h(1.5f, true, false), 598.0f);
    EXPECT_EQ(ng::window_video_h(1.0f, true, false), 482.0f + 38.0f);
}

// Level and reason are set independently of each other, so a case can pair the same reason with
// several levels. Settings stay empty unless the case passes them.
RunMark mark_of(Level level, rules::marks::Reason reason,
                std::vector<std::pair<std::string, std::string>> settings = {}) {
    RunMark m;
    m.level = level;
    m.reason = std::move(reason);
    m.settings = std::move(settings);
    return m;
}

TEST(RunMarks, LinesForEveryReasonAndLevel) {
    using rules::marks::Cheat;
    using rules::marks::Rule;
    using rules::marks::Setting;
    // Two of the three values carry a bracketed suffix and "Hard" does not. The cases need that
    // mix: at Fixes the line lists just the two suffixed settings, while at Yellow all three get a
    // line of their own.
    const std::vector<std::pair<std::string, std::string>> three = {
        {"Difficulty", "Hard"}, {"Speed", "Maximum (Morvek)"}, {"Fog", "Kept (Morvek)"}};
    struct Case {
        RunMark mark;
        std::vector<std::string> lines;
    };
    // The fallbacks matter as much as the full lines. A Cheat without a name drops the brackets,
    // and a Fixes setting whose list holds nothing but plain "Hard" falls back to the name in the
    // reason, "Speed".
    const Case cases[] = {
        {mark_of(Level::Green, rules::marks::Honest{}), {"Completed honestly"}},
        {mark_of(Level::Red, Cheat{}), {"Completed with cheats"}},
        {mark_of(Level::Red, Cheat{"gold"}), {"Completed with cheats (gold)"}},
        {mark_of(Level::Fixes, Rule{"Faster AI"}), {"Completed with Morvek's rules: Faster AI"}},
        {mark_of(Level::Yellow, Rule{"Free units"}),
         {"Completed with experimental rules: Free units"}},
        {mark_of(Level::Fixes, Setting{"Speed"}, three),
         {"Completed with Morvek's rules: Speed — Maximum (Morvek), Fog — Kept (Morvek)"}},
        {mark_of(Level::Fixes, Setting{"Speed"}, {{"Difficulty", "Hard"}}),
         {"Completed with Morvek's rules: Speed"}},
        {mark_of(Level::Grey, Setting{"Speed"}),
         {"Completed with settings not as in the original: Speed"}},
        {mark_of(Level::Yellow, Setting{"Speed"}, three),
         {"Completed with settings not as in the original:", "Difficulty — Hard",
          "Speed — Maximum (Morvek)", "Fog — Kept (Morvek)"}},
        {mark_of(Level::Grey, rules::marks::Unknown{}),
         {"Completed; the game's history is unknown (an old save)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ng::mark_lines(c.mark), c.lines);
}

TEST(RunMarks, TheTickAndTheFixesLetter) {
    // Spelled as bytes because the Cyrillic letter looks the same as a Latin M in an editor. D0 9C
    // decodes to 0x10 * 64 + 0x1C = 0x41C.
    EXPECT_EQ(ng::FIXES_LETTER, "\xd0\x9c");  // U+041C
    std::vector<std::string> texts;
    const ui::widgets::TextSeam seam{
        [](std::string_view text, float size) {
            return ui::widgets::TextSize{float(text.size()) * size * 0.5f, size, size * 0.8f};
        },
        [&](std::string_view text, float, float, float, gfx::Color) { texts.emplace_back(text); }};
    // The slot holds a bare pointer to a local, so it must be cleared before this test returns.
    ui::widgets::SEAM.slot() = &seam;
    auto& log = ui::paint::LOG.slot();
    for (std::uint8_t level = 0; level < 5; ++level) {
        // A fresh log for each level drops the shapes of the level before, so the count of two
        // strokes below belongs to this level alone.
        log.emplace();
        texts.clear();
        ng::mark_tick(level, 10, 20, 10, 10, 14);
        std::size_t lines = 0;
        for (const auto& s : *log) {
            if (s.kind != ui::paint::Kind::Line) continue;
            ++lines;
            EXPECT_EQ(s.color, ng::tick_colour(level));
            EXPECT_FLOAT_EQ(s.thickness, 1.8f);
        }
        EXPECT_EQ(lines, 2u) << int(level);
        const bool letter = std::find(texts.begin(), texts.end(), ng::FIXES_LETTER) != texts.end();
        // The loop goes over levels 0 to 4, and level 1 is the one that must show the letter; at
        // the other four the search has to come up empty.
        EXPECT_EQ(letter, level == 1) << int(level);
    }
    // Both slots outlive the test. Without these resets later drawing would go on filling the log
    // and would call through a pointer to a seam that is gone.
    log.reset();
    ui::widgets::SEAM.slot() = nullptr;
    // Levels 0 and 1 share a colour, so the letter checked above is what tells their ticks apart.
    EXPECT_EQ(ng::tick_colour(1), ng::tick_colour(0));
    EXPECT_EQ(ng::tick_colour(4), (gfx::Color{1.0f, 0.38f, 0.34f, 1.0f}));
}

class Parts : public NewGameScreen {
  protected:
    // The list's entry of the map written to a file: the card reads the
    // picture from there, the entry keeps none.
    ui::ScenarioEntry listed(const std::string& name, const ka::kam::Scenario& map) {
        const auto file = saves.path() / (name + ".KAm");
        const auto payload = map.to_payload();
        // EXPECT and a guard are used because gtest's ASSERT macros return without a value and so
        // can't stand in a function that returns one.
        EXPECT_TRUE(payload);
        if (payload) load_test::write_bytes(file, *payload);
        auto entry = ui::load_entry({name, file}, std::nullopt);
        // The last condition proves the point of the helper: the loaded entry has its scenario but
        // no picture, so a card that shows one must have gone back to the file.
        EXPECT_TRUE(entry && entry->scenario && !entry->scenario->picture);
        // After a failed load the caller gets an empty entry instead of a dereferenced empty
        // optional; the EXPECT above has already failed the test.
        return entry ? std::move(*entry) : ui::ScenarioEntry{};
    }
};

TEST_F(Parts, ButtonsRowStaysAt443) {
    // Larger text makes the window taller, yet the buttons row keeps its place. Comparing the
    // height with window_video_h ties the opened window to the plain function tested in Heights.
    for (const float t : {1.0f, 1.5f, 2.0f}) {
        ui::display::TEXT_SIZE.store(t);
        ng::Win w;
        frame([&] { w = ng::Win::open("Scenario", false, false); });
        EXPECT_EQ(w.buttons_y, 443.0f) << t;
        EXPECT_EQ(w.rect.h, ng::window_video_h(t, false, false)) << t;
        EXPECT_FALSE(w.closed);
    }
    // The text size is shared by the whole process, so it goes back to 1 for the tests that
    // follow.
    ui::display::TEXT_SIZE.store(1.0f);
}

TEST_F(Parts, DropDownPicksByIdAndTheCurrentIsNoChange) {
    const std::vector<std::string> labels = {"One", "Two", "Three"};
    const auto id = ui::widgets::field_id("morvek:scenario-show");
    ng::ViewChoice a, b;
    // Both controls are drawn in one frame with the same labels, so the id is the one thing that
    // can route a pick to the right control. Their current indexes are 1 and 0.
    const auto both = [&] {
        a = ng::view_choice_at(1, {20, 20, 140, 28}, "morvek:scenario-show", 1, labels);
        b = ng::view_choice_at(1, {200, 20, 140, 28}, "morvek:scenario-order", 0, labels);
    };
    // Picking the entry that is already current still uses up the pick, so the slot is empty
    // afterwards, but it is not reported as a change.
    ui::widgets::PICKED.slot() = ui::widgets::Picked{id, 1};
    frame(both);
    EXPECT_FALSE(a.changed);
    EXPECT_EQ(a.index, 1u);
    EXPECT_FALSE(ui::widgets::PICKED.slot());
    // Key 2 would be a valid choice for both lists. The first takes it and moves from 1 to 2; the
    // second must stay unchanged.
    ui::widgets::PICKED.slot() = ui::widgets::Picked{id, 2};
    frame(both);
    EXPECT_TRUE(a.changed);
    EXPECT_EQ(a.index, 2u);
    EXPECT_FALSE(b.changed);
    // A current index past the end shows nothing and still opens the list.
    click([&] { ng::view_choice_at(1, {20, 20, 140, 28}, "x", 9, labels); }, {40, 30});
    // ASSERT rather than EXPECT, as the next lines dereference the slot.
    ASSERT_TRUE(ui::widgets::POPUP.slot());
    EXPECT_EQ(ui::widgets::POPUP.slot()->id, ui::widgets::field_id("x"));
    EXPECT_EQ(ui::widgets::POPUP.slot()->items.size(), 3u);
    EXPECT_EQ(ui::audio::CUES.slot().size(), 1u);
}

TEST(ScenarioCard, TitlesAndPreviews) {
    // The titles are loaded with the marks *, |, @ and ^, which card_title strips before it puts
    // its own "^*" in front. "**The|Vale@^" becomes "^*TheVale".
    std::vector<ui::ScenarioEntry> es = {entry("m1", "**The|Vale@^"), entry("m2", "*|@^* "),
                                         entry("c1", "Chapter", "  Saga^  ")};
    EXPECT_EQ(ng::card_title(es, {{}, 0}), "^*TheVale");
    // With its marks gone this title is a single space, and the space stays: a map's own title is
    // not trimmed.
    EXPECT_EQ(ng::card_title(es, {{}, 1}), "^* ");
    // With the group's first member set, the title comes from the third fixture argument, trimmed
    // at both ends: "  Saga^  " gives "Saga". With it empty, the same entry gives its own title,
    // "Chapter".
    EXPECT_EQ(ng::card_title(es, {{2}, 2}), "^*Saga");
    EXPECT_EQ(ng::card_title(es, {{}, 2}), "^*Chapter");

    const auto big = entry("big", "Big", "", 120, 120);
    const auto preview = ng::preview_of(*big.scenario);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width, 120u);
    EXPECT_EQ(preview->height, 120u);
    // Cell (60, 60): code (15 + 10) % 16 = 9; cell (60, 54): 15 + 9 = 24 % 16 = 8;
    // cell (63, 0) holds 15.
    const auto px = [&](std::uint32_t x, std::uint32_t y) {
        // The preview holds four bytes per pixel, row after row. Pixel (60, 0) starts at byte 240
        // and the second row at byte 480.
        const std::size_t i = (std::size_t{y} * 120 + x) * 4;
        return std::array<std::uint8_t, 4>{preview->rgba[i], preview->rgba[i + 1],
                                           preview->rgba[i + 2], preview->rgba[i + 3]};
    };
    EXPECT_EQ(px(60, 0), (std::array<std::uint8_t, 4>{250, 250, 255, 255}));
    EXPECT_EQ(px(0, 0), (std::array<std::uint8_t, 4>{120, 170, 200, 255}));
    EXPECT_EQ(px(56, 0), (std::array<std::uint8_t, 4>{230, 234, 240, 255}));

    // Each bad input is made from a fresh copy of the good map, so one thing is wrong at a time:
    // first terrain one element too short for 120 by 120, then a width of 0. Both must give no
    // preview.
    auto short_terrain = *big.scenario;
    short_terrain.terrain.pop_back();
    EXPECT_FALSE(ng::preview_of(short_terrain));
    auto empty = *big.scenario;
    empty.header.width = 0;
    EXPECT_FALSE(ng::preview_of(empty));

    auto pictured = *big.scenario;
    // The bytes start like a BMP but end inside its header, so decoding has to fail with an empty
    // result.
    pictured.picture = std::vector<std::uint8_t>{'B', 'M', 0, 1, 2};
    EXPECT_FALSE(ng::picture_of(pictured));
    const std::string bmp = chrome_test::bmp(8, 4, {200, 10, 10, 255});
    pictured.picture = std::vector<std::uint8_t>(bmp.begin(), bmp.end());
    const auto picture = ng::picture_of(pictured);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 8u);
    EXPECT_EQ(picture->rgba.size(), 8u * 4 * 4);

    // A picture over 4096 on a side (a hub's map may declare one in a few
    // bytes) is no picture, in either coding; 4096 is drawn.
    const auto lit = [](std::uint32_t w, std::uint32_t h) {
        // Sixteen header bytes, then three per pixel: lit(4097, 1) is 16 + 12291 = 12307 bytes.
        // The cast comes first so that the product is computed in size_t.
        std::vector<std::uint8_t> b(16 + std::size_t{w} * h * 3, 128);
        for (int i = 0; i < 4; ++i) {
            // Width and height are stored low byte first at offsets 4 and 8: 4097 is 0x1001, so
            // its bytes are 01 10 00 00.
            b[4 + i] = static_cast<std::uint8_t>(w >> (8 * i));
            b[8 + i] = static_cast<std::uint8_t>(h >> (8 * i));
        }
        // Four characters are copied, not three: the terminating zero is part of the mark and must
        // replace the 128 that filled byte 3.
        std::copy_n("LIT", 4, b.begin());
        b[12] = 4;  // raw pixels
        return b;
    };
    const auto as_bytes = [](const std::string& text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    // The strips are one pixel thick, so it is the length of a side that gets them refused, not
    // the amount of data. Both directions are tried, as a check of the width alone would let 1 by
    // 4097 through.
    const std::vector<std::pair<std::vector<std::uint8_t>, bool>> sized{
        {lit(4097, 1), false},
        {lit(1, 4097), false},
        {lit(4096, 1), true},
        {as_bytes(chrome_test::bmp(4097, 1, {1, 2, 3, 255})), false},
        {as_bytes(chrome_test::bmp(1, 4096, {1, 2, 3, 255})), true},
    };
    for (const auto& [bytes, shown] : sized) {
        pictured.picture = bytes;
        EXPECT_EQ(ng::picture_of(pictured).has_value(), shown) << bytes.size();
    }
}

TEST(ScenarioCard, DescWheelAndLimit) {
    // The tops of lines that are 20, 32, 14, 14 and 14 high. The last line starts at 80 and the
    // text ends at 94.
    const std::vector<float> offsets = {0, 20, 52, 66, 80};
    struct Case {
        float current, wheel, want;
    };
    // One wheel event moves one line, whatever its size: -3 from 20 gives 52, not 80. From 60,
    // between two lines, it goes to the neighbour on that side, 52 or 66. An offset of 20.005
    // counts as standing on 20, so scrolling back reaches 0 rather than 20 again.
    const Case cases[] = {{0, 1, 0},   {0, -1, 20}, {20, -3, 52}, {52, 2, 20},    {80, -1, 80},
                          {66, 0, 66}, {60, 1, 52}, {60, -1, 66}, {20.005f, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ng::desc_wheel(offsets, c.current, c.wheel), c.want)
            << c.current << " " << c.wheel;

    const std::vector<float> heights = {20, 32, 14, 14, 14};
    // The limit is the first line top from which the rest fits. In 200 units the whole 94 fits, so
    // there is nothing to scroll.
    EXPECT_EQ(ng::desc_lines(heights, 200).limit, 0.0f);
    EXPECT_EQ(ng::desc_lines(heights, 60).offsets, offsets);
    EXPECT_EQ(ng::desc_lines(heights, 60).limit, 52.0f);  // 42 units from there
    // From 66 exactly 28 units remain, and an exact fit counts as fitting; otherwise the limit
    // would be 80.
    EXPECT_EQ(ng::desc_lines(heights, 28).limit, 66.0f);
}

TEST_F(Parts, TheCardFallsBackToThePreviewAndResetsItsOffsetPerGroup) {
    std::vector<ui::ScenarioEntry> es = {entry("m1", "One", "", 40, 40), entry("m2", "Two")};
    auto broken = *es[0].scenario;
    broken.picture = std::vector<std::uint8_t>{'B', 'M', 9, 9};
    es[0] = listed("m1", broken);
    // The text has to be much taller than its area, or the scroll limit would be 0 and the wheel
    // steps below would not move it.
    std::string long_text;
    for (int i = 0; i < 40; ++i) long_text += "A long description line that wraps. ";
    ng::SCENE_TEXT.slot() = long_text;
    // Returns a frame body for group g. The group is captured by value because the parameter is
    // gone by the time the returned lambda runs.
    const auto draw = [&](std::size_t g) {
        return [&, g] {
            const ng::Win w = ng::Win::open("Scenario", false, false);
            ng::scenario_card(es, {{}, g}, g, {w.rect.x, w.rect.y}, w.k, w.buttons_y);
        };
    };
    frame(draw(0));
    // The picture slot remembers the entry it tried but holds no texture, and the preview of the
    // same 40-wide map takes its place.
    EXPECT_EQ(ng::PICTURE.slot().entry, 0u);
    EXPECT_FALSE(ng::PICTURE.slot().texture);
    ASSERT_TRUE(ng::PREVIEW.slot().texture);
    EXPECT_EQ(ng::PREVIEW.slot().texture->width(), 40u);

    // The wheel over the text moves one line: past the one-line title's 32.
    const ng::Win w = ng::Win::open("Scenario", false, false);
    const gfx::Vec2 over{w.rect.x + 400.0f, w.rect.y + 300.0f};
    frame(draw(0), over, Click::None, -1.0f);
    EXPECT_EQ(ng::DESC_SCROLL.slot().offset, 32.0f);
    frame(draw(0), over, Click::None, -1.0f);
    // The second step goes past one description line of 14: 32 + 14 = 46.
    EXPECT_EQ(ng::DESC_SCROLL.slot().offset, 46.0f);
    EXPECT_EQ(ng::DESC_SCROLL.slot().group, 0u);
    // Another group starts at the top, and so does the first one when it is drawn again: the 46 is
    // not kept for a return.
    frame(draw(1), over);
    EXPECT_EQ(ng::DESC_SCROLL.slot().offset, 0.0f);
    EXPECT_EQ(ng::PREVIEW.slot().entry, 1u);
    frame(draw(0), over);
    EXPECT_EQ(ng::DESC_SCROLL.slot().offset, 0.0f);
}

TEST_F(Parts, ReviewedCards) {
    fixture_art();
    std::vector<ui::ScenarioEntry> es = {entry("m1", "The *Valley*", "", 48, 48),
                                         entry("m2", "The Painted Hills")};
    auto pictured = *es[1].scenario;
    // Sky over hills.
    const std::string bmp = menu_art::bitmap(80, 40, [](std::uint32_t x, std::uint32_t y) {
        const bool hill = y > 22 + (x % 20 < 10 ? x % 10 : 10 - x % 10);
        return hill ? menu_art::Rgb{60, std::uint8_t(120 + y), 50}
                    : menu_art::Rgb{std::uint8_t(90 + 2 * y), 150, 220};
    });
    pictured.picture = std::vector<std::uint8_t>(bmp.begin(), bmp.end());
    es[1] = listed("m2", pictured);
    // Entry 0 has no picture and shows its preview; entry 1 shows the picture read from its file.
    // The two reviewed images cover both ways to fill the card.
    for (std::size_t g : {0u, 1u}) {
        const auto shot = frame([&] {
            const ng::Win w = ng::Win::open("Scenario for a new game", true, false);
            ng::scenario_card(es, {{}, g}, g, {w.rect.x, w.rect.y}, w.k, w.buttons_y);
        });
        same_as_reviewed(shot, g == 0 ? "card_preview.png" : "card_picture.png");
    }
}

TEST_F(Parts, TheCardPageGoesBackOrStarts) {
    std::vector<ui::ScenarioEntry> es = {entry("m1", "One", "", 40, 40)};
    const gfx::Rect area{20, 20, 400, 560};
    ng::PageAnswer answer = ng::PageAnswer::Stay;
    bool busy = true;
    // busy is captured by reference, so changing it between clicks changes what the next frame is
    // given.
    const auto page = [&] { answer = ng::card_page(es, {{}, 0}, area, 1.0f, busy, false); };
    ng::open_card();
    frame(page);
    EXPECT_EQ(answer, ng::PageAnswer::Stay);
    EXPECT_GT(ng::CARD_H.slot(), 0.0f);
    // The page's bottom row is split between two buttons: this point, (320, 570), lies on the one
    // that starts, and x = 80 further down on the one that goes back.
    const gfx::Vec2 next{area.x + 300, area.y + area.h - 10};
    click(page, next);
    EXPECT_EQ(answer, ng::PageAnswer::Stay);  // no start while a mod switch is prepared
    busy = false;
    click(page, next);
    EXPECT_EQ(answer, ng::PageAnswer::Start);
    click(page, {area.x + 60, area.y + area.h - 10});
    EXPECT_EQ(answer, ng::PageAnswer::Close);
    // Going back also clears the measured height, so the next opening does not begin with the
    // height of the card before it.
    EXPECT_FALSE(ng::CARD.slot());
    EXPECT_EQ(ng::CARD_H.slot(), 0.0f);
    ng::open_card();
    // The last argument closes the page without a click, even in the first frame after opening.
    frame([&] { answer = ng::card_page(es, {{}, 0}, area, 1.0f, false, true); });
    EXPECT_EQ(answer, ng::PageAnswer::Close);
}

class Bar : public NewGameScreen {
  protected:
    // Tests set the mods and the busy flag in base; the rest is filled in here from the opened
    // window and the marks. The placement is kept in places, so a test has to draw once before it
    // can aim a click at a control.
    void draw() {
        const ng::Win w = ng::Win::open("Scenario for a new game", true, false);
        ng::BarIn in = base;
        in.window = w.rect;
        in.buttons_y = w.buttons_y;
        in.u = w.k;
        auto& m = ng::MARKS.slot();
        // The marks are loaded once and then kept, so a later draw sees what the bar wrote into
        // the slot. The bar gets a pointer into it, which needs the slot to stay filled during the
        // call.
        if (!m) m = ng::load_marks();
        in.marks = &*m;
        // An absent language is shown as index 2, "English" in the list checked further down. This
        // is for display and must not end up in the settings.
        in.lang = m->lang.value_or(2);
        in.show = m->show;
        in.order = m->order;
        places = ng::bar_places(in, 0, !in.mods.empty());
        ng::choice_bar(in, bar_port);
    }
    // Plants an answer as if the open list had given it, then draws one frame so that the control
    // with this id can take it.
    void pick(std::string_view id, std::int64_t key) {
        ui::widgets::PICKED.slot() = ui::widgets::Picked{ui::widgets::field_id(id), key};
        frame([&] { draw(); });
    }
    // Moves the list away from its defaults, so that at_top can tell a real reset from values that
    // were never touched.
    void moved() {
        ng::PICKED.slot() = 3;
        ng::PICKED_MAP.slot() = 7;
        ng::SCROLL.slot() = 45;
    }
    void at_top() const {
        EXPECT_EQ(ng::PICKED.slot(), 0u);
        EXPECT_FALSE(ng::PICKED_MAP.slot());
        EXPECT_EQ(ng::SCROLL.slot(), 0.0f);
    }
    ng::BarIn base;
    ng::BarPlaces places;
};

TEST_F(Bar, AnOrderChangeKeepsTheLanguageAbsentALanguageChangeStoresIt) {
    moved();
    pick(ng::ORDER_ID, 2);
    at_top();
    auto stored = ui::language::Settings::load();
    EXPECT_EQ(stored.scenario_order, 2);
    EXPECT_FALSE(stored.scenario_lang);
    moved();
    pick(ng::LANG_ID, 0);
    at_top();
    stored = ui::language::Settings::load();
    EXPECT_EQ(stored.scenario_lang, 0);
    // The language change writes the settings again and must carry the order stored a moment ago.
    EXPECT_EQ(stored.scenario_order, 2);
    pick(ng::SHOW_ID, 7);
    EXPECT_EQ(ui::language::Settings::load().scenario_show, 7);
    // The new value has to reach the slot as well as the stored settings, because draw reads the
    // slot and does not load again.
    EXPECT_EQ(ng::MARKS.slot()->show, 7);
}

TEST_F(Bar, NoModsNoModControlNoRequest) {
    // Without mods the control is not drawn, so nobody takes the pick and no request appears.
    pick(ng::MOD_ID, 1);
    EXPECT_FALSE(ng::MOD_REQUEST.slot());
    base.mods = {{"hub-one", "First mod"}, {"hub-two", "Second mod"}};
    moved();
    // Key 0 stands for no mod and the mods count from 1, so key 2 is the second entry, "hub-two".
    pick(ng::MOD_ID, 2);
    ASSERT_TRUE(ng::MOD_REQUEST.slot());
    EXPECT_EQ(*ng::MOD_REQUEST.slot(), std::optional<std::string>{"hub-two"});
    at_top();
    base.current_mod = "hub-two";
    pick(ng::MOD_ID, 0);
    ASSERT_TRUE(ng::MOD_REQUEST.slot());
    // The request is an optional inside an optional. The outer one says that something was asked
    // for; an empty inner one asks to play without a mod.
    EXPECT_EQ(*ng::MOD_REQUEST.slot(), std::nullopt);
}

// A staged scene's ask opens the mod list without a click, once.
TEST_F(Bar, StagedModListOpensOnce) {
    base.mods = {{"hub-one", "First mod"}};
    bar_port.mod_list = true;
    frame([&] { draw(); });
    ASSERT_TRUE(ui::widgets::POPUP.slot());
    // One mod gives two items, as the choice of no mod is listed too.
    EXPECT_EQ(ui::widgets::POPUP.slot()->items.size(), 2u);
    // The list is closed by hand and the bar drawn again: if the ask were not used up, the list
    // would come back.
    ui::widgets::POPUP.slot().reset();
    frame([&] { draw(); });
    EXPECT_FALSE(ui::widgets::POPUP.slot());
}

TEST_F(Bar, WhilePreparingAddAMapIsDisabled) {
    base.mods = {{"hub-one", "First mod"}};
    base.busy = true;
    std::vector<std::string> texts;
    const ui::widgets::TextSeam seam{
        [](std::string_view text, float size) {
            return ui::widgets::TextSize{float(text.size()) * size * 0.5f, size, size * 0.8f};
        },
        [&](std::string_view text, float, float, float, gfx::Color) { texts.emplace_back(text); }};
    ui::widgets::SEAM.slot() = &seam;
    // This frame fills in places; the click point below is computed from it.
    frame([&] { draw(); });
    const gfx::Vec2 on_add{places.add.x + 20, places.add.y + 10};
    click([&] { draw(); }, on_add);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Preparing the mod…"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Mod: First mod"), texts.end());
    // The click landed on the control but left no request behind, which is what disabled means
    // here.
    EXPECT_FALSE(ui::map_import::REQUESTED.slot());
    base.busy = false;
    // Labels gathered while busy must go, or the search below could match text from earlier
    // frames.
    texts.clear();
    click([&] { draw(); }, on_add);
    EXPECT_TRUE(ui::map_import::REQUESTED.slot());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Mod: No mod"), texts.end());
    // The request and the seam live in slots beyond this test. The seam also points at locals that
    // are about to go.
    ui::map_import::REQUESTED.slot() = false;
    ui::widgets::SEAM.slot() = nullptr;
}

TEST_F(Bar, ExperimentalNoteAndTheOpenList) {
    fixture_art();
    // A non-zero inherited count is what the note in the reviewed picture depends on.
    ng::EXPERIMENTAL.slot().inherited = 1;
    base.mods = {{"hub-one", "First mod"}};
    frame([&] { draw(); });
    click([&] { draw(); }, {places.lang.x + 20, places.lang.y + 10});
    ASSERT_TRUE(ui::widgets::POPUP.slot());
    // The shared language filter's labels, by index.
    const std::vector<ui::widgets::PopupItem> langs = {
        {0, "All languages"}, {1, "Русский"}, {2, "English"}};
    EXPECT_EQ(ui::widgets::POPUP.slot()->items, langs);
    // The open list is painted after the bar, so it lies on top of the controls it covers.
    const auto shot = frame([&] {
        draw();
        ui::widgets::popup_frame();
    });
    same_as_reviewed(shot, "bar_open_list.png");
    ui::widgets::POPUP.slot().reset();
}

}  // namespace new_game_parts_tests
}  // namespace
