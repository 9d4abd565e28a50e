// The modal frame's layout and the notice window's closing with a stand-in
// for the faces, and the map import's notices after writing.
#include "ui/install/map_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/support.h"
#include "ui/chrome/styled_window.h"
#include "ui/display.h"
#include "ui/frame_state.h"
#include "ui/paint.h"
#include "ui/pointer.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/text.h"

namespace {
namespace map_import_ui_tests {

namespace mi = ui::map_import;
using testing_support::TempDir;
using testing_support::write_file;

constexpr float SW = 800;
constexpr float SH = 600;

// Every character 7 pixels wide at any size; nothing drawn.
class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        seam.measure = [](std::string_view text, float size) {
            return gfx::TextSize{float(text.size()) * 7.0f, size, size};
        };
        seam.draw = [](std::string_view, float, float, float, gfx::Color) {};
        ui::widgets::SEAM.slot() = &seam;
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {SW, SH, 1.0f};
        ui::paint::LOG.slot() = std::vector<ui::paint::Shape>{};
        mi::MODAL.slot().reset();
    }
    void TearDown() override {
        ui::widgets::SEAM.slot() = nullptr;
        ui::frame_state::SCREEN.slot() = {};
        ui::paint::LOG.slot().reset();
        ui::widgets::OUTSIDE_TAP.slot() = false;
        ui::widgets::BLOCKED.slot() = false;
        mi::MODAL.slot().reset();
        scale.reset();
    }
    // The window's height for these lines.
    static float height(const mi::Lines& lines) {
        ui::chrome::DRAWN_WINDOWS.slot().clear();
        mi::frame_bar("Title", lines, std::nullopt, true);
        EXPECT_FALSE(ui::chrome::DRAWN_WINDOWS.slot().empty());
        return ui::chrome::DRAWN_WINDOWS.slot().empty() ? 0
                                                        : ui::chrome::DRAWN_WINDOWS.slot().back().h;
    }
    ui::widgets::TextSeam seam;
    std::unique_ptr<ui::display::WindowScale> scale;
};

TEST_F(FrameTest, TheWindowGrowsByALinePerWrappedLine) {
    const float one = height({"short"});
    EXPECT_FLOAT_EQ(one, 44 + 92 + 20);
    // 412 pixels for the text: 58 characters a line.
    const std::string words = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk ";
    EXPECT_FLOAT_EQ(height({words + words}), one + 20);
    EXPECT_FLOAT_EQ(height({words + words + words + words}), one + 60);
    std::string long_text;
    for (int i = 0; i < 60; ++i) long_text += words;
    EXPECT_FLOAT_EQ(height({long_text}), SH - 16);
}

TEST_F(FrameTest, TwoButtonsAreRightAligned) {
    const gfx::Rect c{100, 100, 400, 200};
    const auto rects = mi::button_rects(c, 2);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_FLOAT_EQ(rects[1].x + rects[1].w, c.x + c.w - 24);
    EXPECT_FLOAT_EQ(rects[1].x - (rects[0].x + rects[0].w), 12);
    EXPECT_FLOAT_EQ(rects[0].w, 150);
    EXPECT_FLOAT_EQ(rects[0].h, 28);
    EXPECT_FLOAT_EQ(rects[0].y, c.y + c.h - 40);

    // The density mode centres the row: 375 wide, 30 apart, 88 high.
    ui::display::DP.store(2.0f);
    const gfx::Rect wide{0, 0, 1000, 300};
    const auto dense = mi::button_rects(wide, 2);
    ui::display::DP.store(0.0f);
    ASSERT_EQ(dense.size(), 2u);
    EXPECT_FLOAT_EQ(dense[0].x, 110);
    EXPECT_FLOAT_EQ(dense[0].w, 375);
    EXPECT_FLOAT_EQ(dense[1].x, 110 + 375 + 30);
    EXPECT_FLOAT_EQ(dense[0].h, 88);
    EXPECT_FLOAT_EQ(dense[0].y, 300 - 88 - 30);
}

TEST_F(FrameTest, TheBarFillsItsPart) {
    mi::draw_bar({10, 10, 200, 14}, 0.25f);
    const auto& shapes = *ui::paint::LOG.slot();
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_FLOAT_EQ(shapes[1].rect.w, 50);
    mi::draw_bar({10, 10, 200, 14}, 3.0f);
    EXPECT_FLOAT_EQ(shapes[4].rect.w, 200);
}

TEST(MapImportNotices, WrittenMapsAndWarnings) {
    TempDir tmp;
    const auto folder = tmp / "Maps";
    std::vector<ka::map_import::Map> maps(2);
    maps[0].file_name = "one.KAm";
    maps[0].bytes = {1, 2, 3};
    maps[1].file_name = "two.KAm";
    maps[1].bytes = {4};
    write_file(folder / "two.KAm", "old");
    const auto written = mi::write(folder, maps, false, {"a warning"});
    EXPECT_EQ(written, std::vector<std::string>{"one.KAm"});
    ASSERT_TRUE(mi::MODAL.slot().has_value());
    const auto& notice = std::get<mi::Notice>(*mi::MODAL.slot());
    EXPECT_EQ(notice.title, "Add a map…");
    EXPECT_EQ(notice.lines, (mi::Lines{"Maps added: 1", "one.KAm", "a warning"}));

    EXPECT_EQ(mi::write(folder, maps, false, {}), std::nullopt);
    EXPECT_EQ(std::get<mi::Notice>(*mi::MODAL.slot()).lines,
              mi::Lines{"Nothing was added: the maps are already in the game."});
    mi::MODAL.slot().reset();

    using K = ka::map_import::ImportError::Kind;
    EXPECT_EQ(mi::import_error({K::TooBig, "big.zip"}),
              "«big.zip» is too big to be a Kovendar Ages map.");
    EXPECT_EQ(mi::import_error({K::WrongKind, ""}), "Pick a .KAm file or a .zip archive.");
}

TEST(MapImportNotices, APickedFileOverItsLimitIsTooBig) {
    TempDir tmp;
    const auto big = tmp / "maps.KAm";
    {
        std::ofstream out(big, std::ios::binary);
        out.seekp((16 << 20) + 10);
        out.put('x');
    }
    mi::take_picked({big, false}, tmp / "Maps", nullptr);
    ASSERT_TRUE(mi::MODAL.slot().has_value());
    EXPECT_EQ(std::get<mi::Notice>(*mi::MODAL.slot()).lines,
              mi::Lines{"«maps.KAm» is too big to be a Kovendar Ages map."});
    mi::MODAL.slot().reset();
}

}  // namespace map_import_ui_tests
}  // namespace
