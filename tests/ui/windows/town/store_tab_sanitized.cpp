// The Store tab's label code on pictures smaller than its label box, built
// with its own copy of the tab code under AddressSanitizer: a picture of
// 200 x 60, and ones of at most 213 x 71 (the box is 44..213 x 29..71), fail
// to be made and draw the fallback without a read or write past their pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ka/gfx.h"
#include "ka/preload.h"
#include "support/support.h"
#include "ui/input/input.h"
#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/fake_text.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"
#include "ui/windows/town/tab_art_fixture.h"
#include "ui/windows/town/tabs.h"

namespace {
namespace store_tab_sanitized {

namespace bv = ui::building_view;
namespace kf = ui::ka_font;
using tab_art_test::block_font;
using tab_art_test::tab_picture;

struct Size {
    std::uint32_t w;
    std::uint32_t h;
};
// Every picture here is too small for the box on one side or both.
constexpr Size SMALL[] = {{200, 60}, {213, 71}, {213, 72}, {214, 71}, {213, 100}, {256, 71}};

TEST(StoreTabSanitized, SmallPicturesAreNeverReadOutsideTheirPixels) {
    const kf::BitmapFont font = block_font();
    for (const Size s : SMALL) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        EXPECT_FALSE(bv::relabelled(tab_picture(s.w, s.h), "Store", font));
        // The label measured into the picture's own size: the ink the box
        // would hold is cut at the picture's edges.
        const auto cov = bv::tab_label_coverage(font, "Store", s.w, s.h);
        ASSERT_TRUE(cov);
        EXPECT_EQ(cov->size(), std::size_t{s.w} * s.h);
    }
    EXPECT_TRUE(bv::relabelled(tab_picture(214, 72), "Store", font)) << "the smallest that fits";
}

// The tab's art from a fixture install, no window: the paint log and a fake
// text face stand in for the drawing.
class StoreTabArt : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::chrome::detail::PRELOADER.slot() = &store;
        ui::paint::LOG.slot().emplace();
        kf::MODE.slot() = kf::FontMode::Original;
        (*kf::FONTS.slot().borrow())[static_cast<std::size_t>(kf::Face::Caption)] =
            std::optional<kf::BitmapFont>(block_font());
        bv::STORE_TABS.slot().clear();
        bv::TAB_TEXTURES.slot() = &textures;
        gfx::input_mut() = {};
        gfx::input_mut().mouse = {2, 2};
        ui::input::begin_frame({});
    }
    void TearDown() override {
        store.wait_idle();
        bv::STORE_TABS.slot().clear();
        bv::TAB_TEXTURES.slot() = nullptr;
        *kf::FONTS.slot().borrow() = {};
        ui::paint::LOG.slot().reset();
        *ui::chrome::CHROME.slot().borrow() = std::nullopt;
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        gfx::input_mut() = {};
    }
    // Graphics/Windows/TB-2_RUS.lit of a fresh install: the tab picture.
    void install_picture(Size s) {
        const testing_support::TempDir& dir =
            *installs.emplace_back(std::make_unique<testing_support::TempDir>());
        std::vector<chrome_test::Px> px;
        const ka::gfx::Image img = tab_picture(s.w, s.h);
        for (std::size_t i = 0; i < img.rgba.size(); i += 4)
            px.push_back({img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], 255});
        const auto at = dir.path() / "Graphics" / "Windows" / "TB-2_RUS.lit";
        std::filesystem::create_directories(at.parent_path());
        testing_support::write_file(at, piece_test::bmp_of(s.w, s.h, px));
        ui::chrome::set_install(dir.path());
        bv::STORE_TABS.slot().clear();
    }

    paint_test::FakeText fake_text;
    std::vector<std::unique_ptr<testing_support::TempDir>> installs;
    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    ka::preload::Preloader store{seam, false};
    gfx::RecordingTextures textures;
};

TEST_F(StoreTabArt, SmallArtDrawsTheFallback) {
    for (const Size s : SMALL) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        install_picture(s);
        ASSERT_TRUE(ui::chrome::image("Windows/TB-2_RUS.lit")) << "the art is there";
        EXPECT_FALSE(bv::store_tab("TB-", "Store"));
        ui::paint::LOG.slot()->clear();
        EXPECT_FALSE(bv::tab_button("Store", bv::BuildingTab::Store, {10, 10, 232, 88}, false));
        int labels = 0;
        for (const auto& shape : *ui::paint::LOG.slot())
            labels += shape.kind == ui::paint::Kind::Text && shape.text == "Store";
        EXPECT_EQ(labels, 2) << "the fallback's label and its shadow";
    }
    EXPECT_TRUE(textures.made.empty());
    // The same art at the box's size is made.
    install_picture({214, 72});
    EXPECT_TRUE(bv::store_tab("TB-", "Store"));
    EXPECT_EQ(textures.made.size(), 1u);
}

}  // namespace store_tab_sanitized
}  // namespace
