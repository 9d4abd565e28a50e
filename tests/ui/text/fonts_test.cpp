#include "ui/text/fonts.h"

#include <gtest/gtest.h>

#include <map>

#include "support/support.h"
#include "ui/text/font_slots.h"

namespace {

// Fill env first, then call load(); a name not in the map counts as unset.
struct FontRun {
    std::map<std::string, std::string> env;
    std::vector<std::string> lines;
    void load() {
        ui::fonts::load(
            [this](const char* name) -> std::optional<std::string> {
                auto it = env.find(name);
                if (it == env.end()) return std::nullopt;
                return it->second;
            },
            [this](std::string_view l) { lines.emplace_back(l); });
    }
};

TEST(Fonts, EmbeddedFacesInTheirRoles) {
    FontRun run;
    run.load();
    EXPECT_TRUE(run.lines.empty());
    const auto& faces = ui::widgets::FACE_FONTS.slot();
    // The first two slots share a family, so the Bold style of slot 1 is checked separately below.
    const char* families[] = {"PT Serif", "PT Serif", "PT Sans Caption", "PT Serif Caption"};
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(faces[i]) << i;
        EXPECT_EQ(faces[i]->family, families[i]) << i;
        EXPECT_GT(faces[i]->glyphs, 300) << i;  // Latin and Cyrillic
    }
    EXPECT_EQ(faces[1]->style, "Bold");
    ASSERT_TRUE(ui::widgets::FONT.slot());
    EXPECT_EQ(ui::widgets::FONT.slot()->family, "PT Sans");
    EXPECT_TRUE(ui::widgets::FONTS_READY.slot());
    for (const auto& own : ui::widgets::OWN_FONTS.slot()) EXPECT_FALSE(own);
}

TEST(Fonts, PlayerFilesAndTheirFailures) {
    testing_support::TempDir tmp;
    testing_support::write_file(tmp / "junk.ttf", "not a font at all");
    // The embedded bold face written out as a file serves as a valid player's font.
    auto bold = ui::fonts::face(1);
    testing_support::write_file(tmp / "bold.ttf", std::string(bold.begin(), bold.end()));
    FontRun run;
    std::string missing = (tmp / "missing.ttf").string();
    run.env = {{"MORVEK_FONT", missing},
               {"MORVEK_FONT_BOLD", (tmp / "bold.ttf").string()},
               {"MORVEK_FONT_TITLE", (tmp / "junk.ttf").string()},
               {"MORVEK_FONT_SUBTITLE", tmp.path().string()}};
    run.load();
    // Four variables, three lines: the bold file loads and is silent, while the missing file, the
    // junk and the folder each log one.
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0], "MORVEK_FONT=" + missing + ": No such file or directory");
    // Only the start is compared, as the rest is the font parser's wording.
    EXPECT_TRUE(run.lines[1].starts_with("MORVEK_FONT_TITLE: ")) << run.lines[1];
    EXPECT_EQ(run.lines[2], "MORVEK_FONT_SUBTITLE=" + tmp.path().string() + ": Is a directory");
    const auto& own = ui::widgets::OWN_FONTS.slot();
    const auto& data = ui::widgets::OWN_DATA.slot();
    EXPECT_FALSE(own[0]);
    EXPECT_FALSE(data[0]);
    ASSERT_TRUE(own[1]);
    EXPECT_EQ(own[1]->style, "Bold");
    ASSERT_TRUE(data[1]);
    EXPECT_EQ(data[1]->size(), bold.size());
    EXPECT_FALSE(own[2]);
    EXPECT_FALSE(data[2]);
    // The main font falls back to the embedded PT Sans.
    ASSERT_TRUE(ui::widgets::FONT.slot());
    EXPECT_EQ(ui::widgets::FONT.slot()->family, "PT Sans");
}

TEST(Fonts, ThePlayersBodyFontIsTheMainFont) {
    testing_support::TempDir tmp;
    // A serif face, so that it cannot be mistaken for the PT Sans used by default.
    auto serif = ui::fonts::face(3);
    testing_support::write_file(tmp / "body.ttf", std::string(serif.begin(), serif.end()));
    FontRun run;
    run.env = {{"MORVEK_FONT", (tmp / "body.ttf").string()}};
    run.load();
    ASSERT_TRUE(ui::widgets::FONT.slot());
    EXPECT_EQ(ui::widgets::FONT.slot()->family, "PT Serif Caption");
    // It stays usable after the file is gone: the slot owns its bytes.
    std::filesystem::remove(tmp / "body.ttf");
    EXPECT_TRUE(ui::widgets::Font::from_bytes(ui::widgets::FONT.slot()->bytes));
}

}  // namespace
