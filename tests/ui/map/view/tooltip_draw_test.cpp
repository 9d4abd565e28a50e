// The map tooltip as it is drawn, read from the paint log over a
// fixed-advance face: the army grid of each formation shape, the panel's
// title, grid, lines and heading, the choice of tooltip under the pointer,
// an army's screen point and the hero's box in the tilted view.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/gl_fixture.h"
#include "ka/data/units.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/world/world.h"
#include "ui/kit/fake_text.h"
#include "ui/kit/paint.h"
#include "ui/map/view/tooltips.h"

namespace {

namespace wv = ui::world_view;
using ui::paint::Kind;
using ui::paint::Shape;
using wv::Ink;

// Index shared by the one unit definition and the troops made here, so a troop's unit can be found
// in the content.
constexpr std::uint32_t UNIT = 3;

// Content holding a single unit type; the two arguments choose the formation, which is what the
// grid's shape is derived from.
std::shared_ptr<const rules::content::Content> content_with(bool three_rows, std::uint8_t cols) {
    ka::data::UnitDef unit;
    unit.global_index = UNIT;
    // The base for the wound strip: a troop with 10 hurt has lost 10 / 40, a quarter, of its face.
    unit.hits = 40;
    return std::make_shared<const rules::content::Content>(
        std::vector<ka::data::UnitDef>{unit}, std::vector<ka::data::ArtefactDef>{},
        std::vector<ka::data::SpellDef>{}, ka::data::GlobalOptions{}, three_rows, cols);
}

// A troop is fallen once `died_at` holds a time; which time makes no difference to these tests, so
// 1 will do.
rules::world::Troop troop(rules::formation::Row row, std::uint8_t col, std::int32_t hurt = 0,
                          bool fallen = false) {
    rules::world::Troop t;
    t.unit = rules::content::UnitId(UNIT);
    t.slot = {row, col};
    t.hurt = hurt;
    if (fallen) t.died_at = 1;
    return t;
}

// The shapes drawn by `draw`.
template <class Draw>
std::vector<Shape> drawn(Draw&& draw) {
    // Starts from an empty list, so shapes left by an earlier draw can't be counted with these.
    ui::paint::LOG.slot() = std::vector<Shape>{};
    draw();
    // The list is moved out before the slot is reset, since the reset destroys whatever the slot
    // still holds.
    std::vector<Shape> out = std::move(*ui::paint::LOG.slot());
    ui::paint::LOG.slot().reset();
    return out;
}

// The cells' 1-pixel outlines.
std::vector<gfx::Rect> cells(const std::vector<Shape>& shapes) {
    // Cells are known only by this exact colour, the outline kind and thickness 1. A grid drawn in
    // another rule colour would count as having no cells.
    const gfx::Color rule{204.0f / 255, 204.0f / 255, 214.0f / 255, 1.0f};
    std::vector<gfx::Rect> out;
    for (const Shape& s : shapes)
        if (s.kind == Kind::Outline && s.color == rule && s.thickness == 1.0f)
            out.push_back(s.rect);
    return out;
}

// Keeps opaque text only, in paint order. The tests lean on that order: the title is at index 0
// and the first line at index 1.
std::vector<Shape> texts(const std::vector<Shape>& shapes) {
    std::vector<Shape> out;
    for (const Shape& s : shapes)
        if (s.kind == Kind::Text && s.color.a == 1.0f) out.push_back(s);
    return out;
}

using FormationGrid = gfx_test::GlTest;

// Draws each grid with no troops at all, so the cells counted come from the formation's shape and
// not from who stands in it. The origin (10, 20) and the scale 1.5 show up any offset or length
// left unscaled.
TEST_F(FormationGrid, CellsAndHeightOfEachShape) {
    struct Case {
        bool three_rows;
        std::uint8_t cols;
        // Rows first, then columns, as drawn; `cells` is their product.
        wv::GridShape shape;
        std::size_t cells;
    };
    const Case cases[] = {
        {false, 5, {2, 5}, 10}, {false, 3, {2, 3}, 6}, {true, 5, {3, 5}, 15},
        {true, 4, {2, 6}, 12},  // 4 and 6 columns of three rows: 2 rows of 6
        {true, 6, {2, 6}, 12},
    };
    for (const Case& c : cases) {
        rules::game::Game game;
        game.content = content_with(c.three_rows, c.cols);
        EXPECT_EQ(wv::grid_shape(game.content->formation()), c.shape) << c.cols;
        float height = 0;
        const auto shapes =
            drawn([&] { height = wv::formation_grid(game, nullptr, {}, false, 10, 20, 1.5f); });
        const std::vector<gfx::Rect> r = cells(shapes);
        EXPECT_EQ(r.size(), c.cells) << c.three_rows << " " << int(c.cols);
        // Rows are 56 units apart and the gap of 8 after the last is dropped: two rows give 1.5 *
        // 104 = 156, three give 1.5 * 160 = 240.
        EXPECT_FLOAT_EQ(height, 1.5f * (static_cast<float>(c.shape.rows) * 56 - 8));
        for (const gfx::Rect& cell : r) {
            EXPECT_FLOAT_EQ(cell.w, 72.0f);
            // A cell is 48 units wide and columns are 56 apart, so at 1.5 each left edge lies a
            // whole number of 84-pixel steps from x = 10.
            EXPECT_FLOAT_EQ(std::fmod(cell.x - 10, 84.0f), 0.0f);
            EXPECT_GE(cell.y, 20.0f);
            EXPECT_LE(cell.y + cell.h, 20.0f + height);
        }
    }
}

// Scale 1 at the origin lets the expected rectangles be read directly in grid units.
TEST_F(FormationGrid, FirstRowLowestWithWoundsAndTheFallen) {
    rules::game::Game game;
    game.content = content_with(false, 5);
    using rules::formation::Row;
    const std::vector<rules::world::Troop> troops = {troop(Row::Front, 0, 10),
                                                     troop(Row::Back, 4, 0, true)};
    const auto shapes = drawn([&] { wv::formation_grid(game, nullptr, troops, true, 0, 0, 1); });
    std::vector<gfx::Rect> fills;
    for (const Shape& s : shapes)
        if (s.kind == Kind::Fill) fills.push_back(s.rect);
    // A quarter of the front troop's 46-pixel face lost, its cell at the
    // bottom left; the fallen back troop veiled, top right.
    EXPECT_NE(std::find(fills.begin(), fills.end(), gfx::Rect{1, 57 + 46 - 11.5f, 46, 11.5f}),
              fills.end());
    // Column 4 starts at 4 * 56 = 224, and the face lies 1 pixel inside its outline, hence 225 and
    // a side of 46.
    EXPECT_NE(std::find(fills.begin(), fills.end(), gfx::Rect{4 * 56 + 1, 1, 46, 46}), fills.end());
    const std::vector<gfx::Rect> r = cells(shapes);
    // The front troop's cell starts at y = 56, the second row down, so the front row is drawn
    // below the back one.
    EXPECT_NE(std::find(r.begin(), r.end(), gfx::Rect{0, 56, 48, 48}), r.end());
}

// Lays a tooltip out around one point but paints it at a corner the test picks. Expected positions
// are therefore that corner plus an offset, whatever place the layout chose.
struct TooltipDraw : gfx_test::GlTest {
    TooltipDraw() { game.content = content_with(false, 5); }
    std::vector<Shape> draw(const wv::Tooltip& tip, gfx::Vec2 corner) {
        const wv::TipLayout l = wv::layout_tooltip(tip, screen, {640, 400});
        // Kept so that a test can compare what was painted with the panel's width and height.
        layout = l;
        return drawn([&] { wv::draw_tooltip_laid(game, nullptr, tip, l, screen, corner); });
    }
    rules::game::Game game;
    wv::TipScreen screen{.width = 1280, .height = 800, .bar = 80};
    wv::TipLayout layout;
    // Not used by name: it has to be alive while text is measured, for the widths to be
    // predictable.
    paint_test::FakeText face;
};

TEST_F(TooltipDraw, WhereTitleGridLinesAndHeadingGo) {
    using rules::formation::Row;
    struct Case {
        const char* what;
        wv::Tooltip tip;
        float first_line;  // the first line's baseline below the corner
        std::size_t grid_cells;
        std::optional<float> heading;  // the heading's baseline
    };
    wv::Tooltip army{.title = "Raiders", .lines = {{"Leader", Ink::Label}, {"Grok", Ink::Strong}}};
    army.troops = {troop(Row::Front, 2)};
    // This flag puts the grid right under the title, with the lines after it.
    army.show_grid = true;
    wv::Tooltip place{.title = "Oakford", .lines = {{"Owner", Ink::Label}}};
    wv::Tooltip castle = place;
    // A heading set here moves the grid to the bottom of the panel, below the lines; `show_grid`
    // stays off.
    castle.defenders = "The garrison's defenders:";
    castle.troops = {troop(Row::Back, 1)};
    // The castle's heading, worked through: 198 - 114 = 84 is the grid's top, 84 - 23 = 61 the
    // heading's top, and its baseline lies 12 lower, at 73.
    const Case cases[] = {
        // Under the title (37), the grid of 104 and 8 more, then a 12-unit line.
        {"an army", army, 37 + 104 + 8 + 12, 10, std::nullopt},
        {"a place", place, 37 + 12, 0, std::nullopt},
        // Lines 15 + 37 + 10 + 15 + 104 + 17: the grid 114 above the bottom,
        // the heading 8 + 15 above it.
        {"a castle", castle, 37 + 12, 10, 198.0f - 114 - 23 + 12},
    };
    for (const Case& c : cases) {
        const std::vector<Shape> shapes = draw(c.tip, {100, 50});
        const std::vector<Shape> t = texts(shapes);
        // Stops the test here, as the checks below index the first two texts.
        ASSERT_GE(t.size(), 2u) << c.what;
        EXPECT_EQ(t[0].text, c.tip.title) << c.what;
        // The title centred on the panel.
        EXPECT_FLOAT_EQ(t[0].rect.x + t[0].rect.w / 2, 100 + layout.width / 2) << c.what;
        EXPECT_EQ(t[1].text, c.tip.lines[0].first) << c.what;
        EXPECT_FLOAT_EQ(t[1].rect.y, 50 + c.first_line) << c.what;
        EXPECT_EQ(cells(shapes).size(), c.grid_cells) << c.what;
        const auto head = std::find_if(t.begin(), t.end(), [](const Shape& s) {
            return s.text == "The garrison's defenders:";
        });
        // Must be an assertion that stops: past it, a wanted heading means `head` can be
        // dereferenced.
        ASSERT_EQ(head != t.end(), c.heading.has_value()) << c.what;
        if (c.heading) {
            // The heading's expected place was counted up from this height, so the sum is checked
            // first.
            EXPECT_FLOAT_EQ(layout.height, 198.0f);
            EXPECT_FLOAT_EQ(head->rect.y, 50 + *c.heading) << c.what;
            // The rule over the heading, 5 above its top, 2 in from the sides.
            const float top = 50 + *c.heading - 12 - 5;
            const auto rule = std::find_if(shapes.begin(), shapes.end(), [&](const Shape& s) {
                return s.kind == Kind::Line && s.points.size() == 2 && s.points[0].y == top;
            });
            ASSERT_NE(rule, shapes.end()) << c.what;
            EXPECT_FLOAT_EQ(rule->points[0].x, 102.0f);
            EXPECT_FLOAT_EQ(rule->points[1].x, 100 + layout.width - 2);
        }
    }
}

// 40 lines need 37 + 40 * 15 + 10 = 647 units, more than the cap of 512, so some can't be drawn.
TEST_F(TooltipDraw, LinesPastTheCapAreLeftOut) {
    wv::Tooltip tip{.title = "Lore"};
    for (int i = 0; i < 40; ++i) tip.lines.emplace_back("line " + std::to_string(i), Ink::Lore);
    const std::vector<Shape> t = texts(draw(tip, {0, 0}));
    ASSERT_FALSE(t.empty());
    EXPECT_FLOAT_EQ(layout.height, 512.0f);
    // 15 units a line from 37; the last one drawn ends 2 above the bottom.
    const std::size_t shown = t.size() - 1;
    EXPECT_EQ(shown, 31u);
    EXPECT_EQ(t.back().text, "line 30");
}

TEST_F(TooltipDraw, ALongTitleIsShortened) {
    wv::Tooltip tip{.title = std::string(80, 'w')};
    const std::vector<Shape> t = texts(draw(tip, {0, 0}));
    ASSERT_FALSE(t.empty());
    // The panel is 348 wide, so a title this long is cut to leave at least 8 units over.
    EXPECT_LE(t[0].rect.w, 340.0f);
    EXPECT_NE(t[0].text.find("…"), std::string::npos);
}

}  // namespace
