// The TrueType fallback chain with the embedded faces and Debian's font
// files: runs, the system font search, shaping and glyphs drawn under the
// offscreen driver.
#include "ui/text/script_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "gfx/gfx.h"
#include "gfx/text.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/text/fonts.h"

namespace {

namespace sf = ui::script_font;
using sf::ScriptRun;

constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Reads {
    std::vector<std::string> paths;
    sf::ReadFile reader() {
        return [this](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
            paths.push_back(path);
            if (!std::filesystem::exists(path)) return std::nullopt;
            return sf::Chain::make().read(path);
        };
    }
};

class ScriptChain : public ::testing::Test {
  protected:
    Reads reads;
    sf::Chain chain = sf::Chain::make({"/nonexistent/font.ttf", DEJAVU}, reads.reader());
};

TEST_F(ScriptChain, EmbeddedFallbacksInOrder) {
    EXPECT_EQ(chain.fallback_names(),
              (std::vector<std::string>{"PT Sans", "Noto Sans", "Noto Sans Devanagari"}));
    EXPECT_EQ(sf::system_font_files().size(), 15u);
}

TEST(SystemFonts, TakenFromTheFontConfigurationByPathThenByName) {
    const std::vector<std::string> wanted = {
        "/usr/share/fonts/a/One.ttf", "/usr/share/fonts/b/Two.ttf", "/usr/share/fonts/c/Three.ttf"};
    // No configuration: every listed file is tried.
    EXPECT_EQ(sf::installed(wanted, std::nullopt), wanted);
    // Its own path first, else a file of the same name elsewhere; a name
    // that only ends alike is not the same file.
    const std::vector<std::string> known = {"/home/u/.fonts/Three.ttf", "/opt/x/AnotherTwo.ttf",
                                            "/usr/share/fonts/a/One.ttf",
                                            "/usr/share/fonts/z/One.ttf"};
    EXPECT_EQ(sf::installed(wanted, known),
              (std::vector<std::string>{"/usr/share/fonts/a/One.ttf", "/home/u/.fonts/Three.ttf"}));
    EXPECT_TRUE(sf::installed(wanted, std::vector<std::string>{}).empty());
}

TEST(SystemFonts, TheTestsSeeOnlyTheFontsOfSetup) {
    // The test process's own font configuration (tests/support) lists only
    // the setup's font folders.
    const auto known = gfx::system_font_files();
    ASSERT_TRUE(known);
    EXPECT_TRUE(std::binary_search(known->begin(), known->end(), std::string(DEJAVU)));
    for (const std::string& file : *known)
        EXPECT_TRUE(file.starts_with("/usr/share/fonts/truetype/paratype/") ||
                    file.starts_with("/usr/share/fonts/truetype/noto/") ||
                    file.starts_with("/usr/share/fonts/truetype/dejavu/"))
            << file;
}

TEST_F(ScriptChain, CoveredTextsGiveNoRuns) {
    const auto serif = ui::fonts::face(0);
    EXPECT_TRUE(sf::runs(chain, serif, "Hello, world").empty());
    EXPECT_TRUE(sf::runs(chain, serif, "Привет, мир\n").empty());
    EXPECT_TRUE(sf::runs(chain, serif, "").empty());
    EXPECT_EQ(chain.faces.size(), 4u);  // the primary added once
    EXPECT_TRUE(sf::runs(chain, serif, "café").empty());
    EXPECT_EQ(chain.faces.size(), 4u);
    EXPECT_EQ(chain.faces.back().font_name, "the current font");
    const std::vector<std::uint8_t> junk(100, 7);
    EXPECT_TRUE(sf::runs(chain, junk, "नमस्ते").empty());
    EXPECT_EQ(chain.faces.size(), 4u);
}

TEST_F(ScriptChain, TitleFaceTakesAccentedLettersFromPtSans) {
    const std::string text = "café";
    EXPECT_EQ(sf::runs(chain, ui::fonts::face(2), text),
              (std::vector<ScriptRun>{{0, 3, std::nullopt}, {3, 5, 0}}));
}

TEST_F(ScriptChain, DevanagariRuns) {
    const std::string word = "नमस्ते";
    const auto serif = ui::fonts::face(0);
    EXPECT_EQ(sf::runs(chain, serif, word), (std::vector<ScriptRun>{{0, word.size(), 2}}));
    // A primary with the letters still shapes them itself.
    const auto own = chain.primary(ui::fonts::noto_devanagari());
    ASSERT_TRUE(own);
    EXPECT_EQ(sf::runs(chain, ui::fonts::noto_devanagari(), word),
              (std::vector<ScriptRun>{{0, word.size(), own}}));
    // Spaces join the run before them both ways.
    const std::string two = word + " " + word;
    EXPECT_EQ(sf::runs(chain, serif, two), (std::vector<ScriptRun>{{0, two.size(), 2}}));
    const std::string mixed = "Om " + word;
    EXPECT_EQ(sf::runs(chain, serif, mixed),
              (std::vector<ScriptRun>{{0, 3, std::nullopt}, {3, mixed.size(), 2}}));
    EXPECT_TRUE(reads.paths.empty());
}

// The white space after a right-to-left run leaves it for the run after
// (or one of its own), so that it is drawn where it was typed; a space
// inside the run, and the space after a left-to-right run, stay.
TEST_F(ScriptChain, ARightToLeftRunEndsBeforeItsTrailingSpace) {
    const auto serif = ui::fonts::face(0);
    const std::string hebrew = "\u05e9\u05dc\u05d5\u05dd";
    const std::string line = "Hebrew " + hebrew + " mixed";
    const auto runs = sf::runs(chain, serif, line);
    ASSERT_EQ(runs.size(), 3u);
    ASSERT_TRUE(runs[1].font);
    const std::size_t h = 7 + hebrew.size();
    EXPECT_EQ(runs,
              (std::vector<ScriptRun>{
                  {0, 7, std::nullopt}, {7, h, runs[1].font}, {h, line.size(), std::nullopt}}));
    const std::string two = hebrew + " " + hebrew + "  ";
    EXPECT_EQ(sf::runs(chain, serif, two),
              (std::vector<ScriptRun>{{0, 2 * hebrew.size() + 1, runs[1].font},
                                      {2 * hebrew.size() + 1, two.size(), std::nullopt}}));
    const std::string word = "नमस्ते";
    const std::string left = word + " Om";
    EXPECT_EQ(sf::runs(chain, serif, left),
              (std::vector<ScriptRun>{{0, word.size() + 1, 2},
                                      {word.size() + 1, left.size(), std::nullopt}}));
}

TEST_F(ScriptChain, SystemFontsSearchedOncePerCharacter) {
    testing::internal::CaptureStderr();
    // The white chess king: in DejaVu Sans, not in the embedded faces.
    const auto found = sf::runs(chain, ui::fonts::face(0), "K♔");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(found.size(), 2u);
    ASSERT_TRUE(found[1].font);
    EXPECT_EQ(chain.faces[*found[1].font].font_name, DEJAVU);
    EXPECT_NE(err.find(std::string("system font for U+2654: ") + DEJAVU), std::string::npos) << err;
    EXPECT_EQ(reads.paths, (std::vector<std::string>{"/nonexistent/font.ttf", DEJAVU}));
    // A character no file has: one search, then no file access again.
    reads.paths.clear();
    const std::string nowhere = "\U000E0100x";  // not in any of these faces
    EXPECT_EQ(sf::runs(chain, ui::fonts::face(0), nowhere).front().font, std::nullopt);
    EXPECT_TRUE(chain.unfound.contains(U'\U000E0100'));
    EXPECT_TRUE(reads.paths.empty());  // both files were tried already
    EXPECT_EQ(chain.fallback_names().back(), DEJAVU);
}

TEST_F(ScriptChain, ShapedCacheEmptiedAbove4096) {
    auto dummy = std::make_shared<const sf::Shaped>();
    for (std::uint16_t i = 0; i < 4096; ++i) chain.shaped_cache[{0, i, "x"}] = dummy;
    chain.shaped(0, "ab", 20);
    EXPECT_EQ(chain.shaped_cache.size(), 4097u);
    chain.shaped(0, "abc", 20);
    EXPECT_EQ(chain.shaped_cache.size(), 1u);
    const auto a = chain.shaped(0, "abc", 20);
    EXPECT_EQ(a, chain.shaped(0, "abc", 20));
    EXPECT_EQ(a->glyphs.size(), 3u);
    EXPECT_GT(a->advance, 20.0f);
    EXPECT_GT(a->top, 10.0f);
    EXPECT_LE(a->bottom, 0.0f);
    EXPECT_EQ(a->glyphs[1].cluster, 1u);
}

TEST(ScriptFont, PixelSizes) {
    EXPECT_EQ(sf::pixel_size(14.0f, 1.5f), 21);
    EXPECT_EQ(sf::pixel_size(13.0f, 1.25f), 17);
    EXPECT_EQ(sf::pixel_size(14.0f, 1.0f), 14);
    EXPECT_EQ(sf::pixel_size(1e9f, 1.0f), 65535);
}

TEST(ScriptFont, RasterizerCoversASquare) {
    sf::Rasterizer raster(4, 4);
    // A 2 x 2 square from (1, 1), either winding.
    raster.line(1, 1, 3, 1);
    raster.line(3, 1, 3, 3);
    raster.line(3, 3, 1, 3);
    raster.line(1, 3, 1, 1);
    const auto a = raster.alphas();
    EXPECT_EQ(a,
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0}));
    sf::Rasterizer half(2, 1);
    half.line(0.5f, 0, 0.5f, 1);
    half.line(1.5f, 1, 1.5f, 0);
    EXPECT_EQ(half.alphas(), (std::vector<std::uint8_t>{128, 128}));
}

class ScriptDraw : public sharp_test::SharpWindow {};

TEST_F(ScriptDraw, GlyphTexturesAndDrawnText) {
    *sf::CHAIN.slot().borrow() = sf::Chain::make({}, nullptr);
    std::size_t pt_sans = 0;
    {
        auto chain = sf::CHAIN.slot().borrow();
        auto shaped = (*chain)->shaped(pt_sans, " ", 20);
        ASSERT_EQ(shaped->glyphs.size(), 1u);
        EXPECT_FALSE((*chain)->glyph(pt_sans, shaped->glyphs[0].glyph, 20));  // no outline
    }
    const float advance = sf::draw(pt_sans, "Ab Жж", 2.0f, 20.0f, 16, gfx::WHITE);
    EXPECT_GT(advance, 30.0f);
    const std::size_t textures = gfx::live_textures();
    sf::draw(2, "नमस्ते", 2.0f, 40.0f, 16, gfx::WHITE);
    const std::size_t after = gfx::live_textures();
    EXPECT_GT(after, textures);
    sf::draw(2, "नमस्ते", 2.0f, 40.0f, 16, gfx::WHITE);
    EXPECT_EQ(gfx::live_textures(), after);  // the second draw makes no texture
    const gfx::Image screen = gfx::read_screen();
    std::uint32_t lit = 0;
    for (std::uint32_t y = 0; y < 48; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) lit += (screen.pixel(x, y) >> 24) > 128 ? 1 : 0;
    }
    EXPECT_GT(lit, 40u);
    if (const char* dir = std::getenv("MORVEK_TEST_PNG_DIR")) {
        ASSERT_TRUE(gfx::write_png(std::filesystem::path(dir) / "script_font.png", screen));
    }
    *sf::CHAIN.slot().borrow() = std::nullopt;
}

}  // namespace
