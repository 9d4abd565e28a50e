// A line mixing Latin and Devanagari drawn as the widget kit draws it: the
// primary face's runs by the platform layer, the others by the fallback
// chain, one pen across both and one baseline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/text.h"
#include "support/support.h"
#include "ui/text/fonts.h"
#include "ui/text/script_font.h"

namespace {

namespace sf = ui::script_font;

// One window serves the whole suite. Each test starts from a black frame and a new chain made with
// an empty list of system files, so the runs cannot depend on the fonts the machine has. The chain
// is dropped in TearDown, while the window is still open.
class LayerAndChain : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(200, 40)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        gfx::next_frame();
        gfx::clear_background(gfx::BLACK);
        *sf::CHAIN.slot().borrow() = sf::Chain::make({}, nullptr);
    }
    void TearDown() override { *sf::CHAIN.slot().borrow() = std::nullopt; }
};

TEST_F(LayerAndChain, MixedLineOnOneBaseline) {
    const auto primary_bytes = ui::fonts::face(0);
    const auto font = gfx::Font::from_bytes(primary_bytes);
    ASSERT_TRUE(font);
    const std::string line = "Om नमस्ते, Morvek";
    std::vector<sf::ScriptRun> runs;
    std::size_t primary = 0;
    {
        // sf::draw below is given only a face index and no chain, so the borrow is kept to this
        // block and has ended by then. The primary's index is asked for so that a run naming that
        // face can be told from a fallback.
        auto chain = sf::CHAIN.slot().borrow();
        runs = sf::runs(**chain, primary_bytes, line);
        primary = *(*chain)->primary(primary_bytes);
    }
    // Latin, Devanagari, Latin: "Om " is bytes 0 to 3, and the word after it takes 18 bytes, six
    // code points of three bytes each.
    ASSERT_EQ(runs.size(), 3u);
    float pen = 4.0f;
    float latin_end = 0.0f;
    for (const sf::ScriptRun& run : runs) {
        const std::string_view piece =
            std::string_view(line).substr(run.start, run.end - run.start);
        // A run without a font belongs to the primary face, and a run may also name the primary by
        // its index. Both go to the layer.
        if (run.font && *run.font != primary) {
            pen += sf::draw(*run.font, piece, pen, 28.0f, 16, gfx::WHITE);
        } else {
            gfx::draw_text(*font, piece, pen, 28.0f, {.size = 16.0f});
            pen += gfx::measure_text(*font, piece, 16.0f).width;
            // The pen starts at 4 and only grows, so 0 means not yet set, and only the first Latin
            // run is recorded.
            if (latin_end == 0.0f) latin_end = pen;
        }
    }
    const gfx::Image screen = gfx::read_screen();
    // The Latin "Om" sits on the baseline: its last inked row is row 27.
    std::int32_t bottom = -1;
    // Only the columns of the first Latin run are scanned, which keeps the Devanagari and the
    // comma, which hangs below the baseline, out of the result. Rows go downwards, so the last hit
    // is the lowest inked row; -1 means no ink at all.
    for (std::uint32_t y = 0; y < screen.height; ++y) {
        for (std::uint32_t x = 4; x < static_cast<std::uint32_t>(latin_end); ++x) {
            if ((screen.pixel(x, y) >> 24) > 64) bottom = static_cast<std::int32_t>(y);
        }
    }
    EXPECT_EQ(bottom, 27);
    EXPECT_GT(pen, 100.0f);
    EXPECT_LT(pen, 196.0f);

    if (const char* dir = std::getenv("MORVEK_TEST_PNG_DIR")) {
        ASSERT_TRUE(gfx::write_png(std::filesystem::path(dir) / "layer_and_chain.png", screen));
    }
    const std::filesystem::path reference =
        testing_support::data_dir() / "ui" / "text" / "faces" / "layer_and_chain.png";
    // Without a stored picture the present drawing becomes the reference and the test is skipped,
    // so look at the new file before keeping it.
    if (!std::filesystem::exists(reference)) {
        ASSERT_TRUE(gfx::write_png(reference, screen));
        GTEST_SKIP() << "wrote " << reference;
    }
    auto stored = gfx::read_png(reference);
    ASSERT_TRUE(stored) << stored.error();
    // The loop below indexes both pictures with the same offsets, so the sizes must agree first.
    ASSERT_EQ(stored->width, screen.width);
    ASSERT_EQ(stored->height, screen.height);
    std::size_t differ = 0;
    // Four bytes to a pixel, the alpha left out. The break counts a pixel once however many of its
    // channels differ.
    for (std::size_t i = 0; i < screen.bytes.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int{screen.bytes[i + c]} - int{stored->bytes[i + c]}) > 24) {
                ++differ;
                break;
            }
        }
    }
    // Half a percent of the pixels may differ: 40 of the 8000 on a 200 x 40 screen.
    EXPECT_LE(differ, screen.bytes.size() / 4 / 200) << "pixels differing from " << reference;
}

}  // namespace
