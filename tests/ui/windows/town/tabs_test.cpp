// The tab buttons: the made Store tab on a synthetic picture and bitmap
// font, its cache and its failures, the pixel compositing, and the drawn
// fallback.
#include "ui/windows/town/tabs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "ka/gfx.h"
#include "ui/text/ka_font.h"
#include "ui/windows/town/tab_art_fixture.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {
namespace {

namespace kf = ui::ka_font;
using tab_art_test::BACK;
using tab_art_test::block_font;
using tab_art_test::INK;
using tab_art_test::tab_picture;

std::array<std::uint8_t, 4> at(const ka::gfx::Image& img, std::uint32_t x, std::uint32_t y) {
    const auto* p = &img.rgba[(std::size_t{y} * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(OverPixel, CompositesOverAnyAlpha) {
    std::array<std::uint8_t, 4> clear{0, 0, 0, 0};
    bv::over_pixel(clear.data(), 0.5f, 0.25f, 1.0f, 0.6f);
    EXPECT_EQ(clear, (std::array<std::uint8_t, 4>{128, 64, 255, 153}))
        << "a transparent pixel takes the colour at the alpha";
    std::array<std::uint8_t, 4> opaque{255, 0, 0, 255};
    bv::over_pixel(opaque.data(), 0.0f, 0.0f, 1.0f, 0.5f);
    EXPECT_EQ(opaque, (std::array<std::uint8_t, 4>{128, 0, 128, 255}));
    std::array<std::uint8_t, 4> kept{9, 9, 9, 0};
    bv::over_pixel(kept.data(), 1.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(kept, (std::array<std::uint8_t, 4>{9, 9, 9, 0})) << "nothing over nothing";
}

TEST(TabLabelCoverage, CapitalsTwentySixTallCentredOn129) {
    const kf::BitmapFont font = block_font();
    const auto cov = bv::tab_label_coverage(font, "Store", 256, 100);
    ASSERT_TRUE(cov);
    ASSERT_EQ(cov->size(), 256u * 100u);
    const auto c = [&](int x, int y) { return (*cov)[static_cast<std::size_t>(y) * 256 + x]; };
    // u = 26 / 8: the ink rows run from 62 - 26 = 36 to the baseline 62.
    EXPECT_FLOAT_EQ(c(90, 50), 1.0f);
    EXPECT_FLOAT_EQ(c(90, 20), 0.0f);
    EXPECT_FLOAT_EQ(c(90, 70), 0.0f);
    EXPECT_FLOAT_EQ(c(129 - 60, 50), 0.0f) << "left of the label";
    // Centred: the coverage is symmetric about x 129 within rounding.
    float left = 0, right = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 256; ++x) (x < 129 ? left : right) += c(x, y);
    EXPECT_NEAR(left, right, 0.05f * (left + right));

    EXPECT_FALSE(bv::tab_label_coverage(font, "Stowe", 256, 100)) << "a glyph the font lacks";
    kf::BitmapFont no_h = font;
    no_h.glyphs.erase(U'H');
    EXPECT_FALSE(bv::tab_label_coverage(no_h, "Store", 256, 100));
    kf::BitmapFont low = font;
    low.baseline = 2;  // the cap top at the line's height: no finite scale
    EXPECT_FALSE(bv::tab_label_coverage(low, "Store", 256, 100));
}

TEST(StoreTab, RelabelsWithTheSampledInk) {
    const kf::BitmapFont font = block_font();
    const auto made = bv::relabelled(tab_picture(256, 100), "Store", font);
    ASSERT_TRUE(made);
    // The old label erased; the rest of the picture kept.
    EXPECT_EQ(at(*made, 55, 50)[3], 0);
    EXPECT_EQ(at(*made, 30, 50), BACK);
    EXPECT_EQ(at(*made, 128, 80), BACK);
    // The new word in the old ink, at the ink's alpha.
    EXPECT_EQ(at(*made, 90, 50), INK);
    // A rim just outside the word: black at the rim's alpha, under the
    // word's soft edge.
    const auto cov = *bv::tab_label_coverage(font, "Store", 256, 100);
    bool rimmed = false;
    for (std::uint32_t x = 60; x < 90 && !rimmed; ++x) {
        const std::size_t i = 50 * 256 + x;
        if (cov[i] < 0.5f && cov[i + 1] >= 0.5f) {
            std::array<std::uint8_t, 4> want{BACK[0], BACK[1], BACK[2], 0};
            bv::over_pixel(want.data(), 0, 0, 0, 1.0f);
            bv::over_pixel(want.data(), INK[0] / 255.0f, INK[1] / 255.0f, INK[2] / 255.0f, cov[i]);
            EXPECT_EQ(at(*made, x, 50), want);
            EXPECT_LT(at(*made, x, 50)[0], INK[0]);
            rimmed = true;
        }
    }
    EXPECT_TRUE(rimmed);

    // No bright ink in the box: nothing to copy.
    ka::gfx::Image dull = tab_picture(256, 100);
    for (std::size_t i = 0; i < dull.rgba.size(); i += 4)
        dull.rgba[i] = dull.rgba[i + 1] = dull.rgba[i + 2] = 5;
    EXPECT_FALSE(bv::relabelled(dull, "Store", font));
    // A picture smaller than the label box is never read or written there.
    EXPECT_FALSE(bv::relabelled(tab_picture(200, 60), "Store", font));
    EXPECT_FALSE(bv::relabelled(tab_picture(213, 100), "Store", font));
    EXPECT_FALSE(bv::relabelled(tab_picture(256, 71), "Store", font));
    EXPECT_TRUE(bv::relabelled(tab_picture(214, 72), "Store", font));
}

class StoreTabs : public Town {
  protected:
    void SetUp() override {
        Town::SetUp();
        kf::MODE.slot() = kf::FontMode::Original;
        (*kf::FONTS.slot().borrow())[static_cast<std::size_t>(kf::Face::Caption)] =
            std::optional<kf::BitmapFont>(block_font());
        bv::TAB_TEXTURES.slot() = &textures;
    }
    void TearDown() override {
        *kf::FONTS.slot().borrow() = {};
        kf::MODE.slot() = kf::FontMode::Original;
        Town::TearDown();
    }
    void picture(std::string_view prefix, std::uint32_t w, std::uint32_t h) {
        std::vector<chrome_test::Px> px;
        const ka::gfx::Image img = tab_picture(w, h);
        for (std::size_t i = 0; i < img.rgba.size(); i += 4)
            px.push_back({img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], 255});
        art(std::string(prefix) + "2_RUS", piece_test::bmp_of(w, h, px));
    }
    gfx::RecordingTextures textures;
};

TEST_F(StoreTabs, OneTexturePerStateAndLabel) {
    picture("TB-", 256, 100);
    picture("TBd", 256, 100);
    use_install();
    for (int frame = 0; frame < 20; ++frame) {
        EXPECT_TRUE(bv::store_tab("TB-", "Store"));
        EXPECT_TRUE(bv::store_tab("TBd", "Store"));
    }
    ASSERT_EQ(textures.made.size(), 2u);
    EXPECT_EQ(textures.made[0].width, 256u);
    EXPECT_EQ(textures.made[0].filter, gfx::Filter::Linear);
    // A label the font lacks fails for that language only, remembered.
    EXPECT_FALSE(bv::store_tab("TB-", "Склад"));
    EXPECT_FALSE(bv::store_tab("TB-", "Склад"));
    EXPECT_TRUE(bv::store_tab("TB-", "Store"));
    EXPECT_EQ(textures.made.size(), 2u);
    EXPECT_EQ(bv::STORE_TABS.slot().size(), 3u);
    // No hovered art: a failure, kept.
    EXPECT_FALSE(bv::store_tab("TBo", "Store"));
    EXPECT_EQ(bv::STORE_TABS.slot().size(), 4u);
}

TEST_F(StoreTabs, FallbacksWithModernFontsAndSmallArt) {
    picture("TB-", 200, 60);
    use_install();
    EXPECT_FALSE(bv::store_tab("TB-", "Store")) << "a 200 x 60 picture";
    bv::STORE_TABS.slot().clear();
    kf::MODE.slot() = kf::FontMode::Modern;
    picture("TBd", 256, 100);
    EXPECT_FALSE(bv::store_tab("TBd", "Store")) << "TrueType fonts: always the fallback";
    EXPECT_TRUE(textures.made.empty());

    // The fallback drawn: the label twice, outlines in the unselected colour.
    bv::TAB_TEXTURES.slot() = nullptr;
    input(away());
    const gfx::Rect r{10, 10, 232, 88};
    EXPECT_FALSE(bv::tab_button("Store", bv::BuildingTab::Store, r, false));
    int labels = 0;
    for (const auto& s : log()) labels += s.kind == ui::paint::Kind::Text && s.text == "Store";
    EXPECT_EQ(labels, 2);
}

TEST(TabArt, PrefixesAndNumbers) {
    EXPECT_EQ(bv::tab_prefix(true, true, false), "TBd");
    EXPECT_EQ(bv::tab_prefix(false, false, true), "TBd");
    EXPECT_EQ(bv::tab_prefix(false, true, false), "TBo");
    EXPECT_EQ(bv::tab_prefix(false, false, false), "TB-");
    EXPECT_EQ(bv::tab_art(bv::BuildingTab::Hall), 1);
    EXPECT_EQ(bv::tab_art(bv::BuildingTab::Sanctuary), 5);
    EXPECT_EQ(bv::tab_art(bv::BuildingTab::Exit), 6);
    EXPECT_FALSE(bv::tab_art(bv::BuildingTab::Store));
    EXPECT_FALSE(bv::tab_art(bv::BuildingTab::Tribute));
    EXPECT_FALSE(bv::tab_art(bv::BuildingTab::Ships));
}

}  // namespace
}  // namespace town_test
