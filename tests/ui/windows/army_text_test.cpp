// The older game's "Army" texts: Russian from the install's interface file,
// the English literal or nothing otherwise.
#include "ui/windows/army_text.h"

#include <gtest/gtest.h>

#include <memory>

#include "ka/preload.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/text/language.h"

namespace {

namespace chrome = ui::chrome;
namespace iv = ui::items_view;
using rules::formation::Formation;
using rules::formation::Row;

// Each case starts and ends with the process-wide slots cleared, so an install, a language or a
// preloader from one test can't leak into the next.
class ArmyText : public ::testing::Test {
  protected:
    void SetUp() override {
        *chrome::CHROME.slot().borrow() = std::nullopt;
        ui::language::reset_for_tests();
        // The slot holds a bare pointer to this fixture's member, so TearDown has to null it
        // before the store is destroyed.
        chrome::detail::PRELOADER.slot() = &store;
    }
    void TearDown() override {
        // Cases switch to Russian, and the language is global, so English is put back here for the
        // tests that follow.
        i18n::set_lang(i18n::Lang::En);
        *chrome::CHROME.slot().borrow() = std::nullopt;
        chrome::WARM.slot().clear();
        ui::language::reset_for_tests();
        chrome::detail::PRELOADER.slot() = nullptr;
    }
    // Takes the body of the section alone, since the header is put in front here. The file is
    // written before the folder is handed to set_install.
    void install(const std::string& army) {
        testing_support::write_file(root / "Rus_KovendarAges.ini", "[Army]\r\n" + army);
        chrome::set_install(root.path());
    }

    testing_support::TempDir root;
    ka::preload::Preloader store{std::make_shared<ka::preload::Seam>(), false};
};

const std::string ARMY =
    "Title=Army title\r\nLine1=front\r\nLine2=back\r\nLine3=flank\r\n"
    "Take #NAME1\r\nAbout #NAME1 and #NAME1 again\r\nPlain\r\n";

TEST_F(ArmyText, RussianFromTheInstallElseTheLiteralOrNothing) {
    install(ARMY);
    const Formation f{true, 6};
    // English: the literal, never the older game's lines.
    EXPECT_EQ(iv::army_text("Title", "The hero's characteristics and army"),
              "The hero's characteristics and army");
    // The install does have this line, so the empty answer comes from the language alone.
    EXPECT_EQ(iv::army_line(0, "Bob"), std::nullopt);
    EXPECT_EQ(iv::row_text(f, Row::Front, 2), std::nullopt);

    i18n::set_lang(i18n::Lang::Ru);
    EXPECT_EQ(iv::army_text("Title", "The hero's characteristics and army"), "Army title");
    // The section has no Dismiss key, so the literal comes back through the translation table.
    EXPECT_EQ(iv::army_text("Dismiss", "Dismiss"), i18n::tr("Dismiss")) << "a missing key";
    EXPECT_EQ(iv::army_line(0, "Bob"), "Take \"Bob\"");
    EXPECT_EQ(iv::army_line(1, "Bob"), "About \"Bob\" and \"Bob\" again");
    EXPECT_EQ(iv::army_line(2, "Bob"), "Plain");
    EXPECT_EQ(iv::army_line(3, "Bob"), std::nullopt) << "past the section's lines";

    // By the cell's display position: 1 to 4 the first line, 7 to 10 the
    // second, anything else the third.
    struct Cell {
        Formation f;
        Row row;
        std::uint8_t col;
        const char* want;
    };
    // At six columns, front columns 0 and 5 fall outside the span 1 to 4. At four columns, column
    // 0 is already inside it.
    const Cell cells[] = {
        {f, Row::Front, 1, "front"},
        {f, Row::Front, 4, "front"},
        {f, Row::Front, 0, "flank"},
        {f, Row::Front, 5, "flank"},
        {f, Row::Back, 1, "back"},
        {f, Row::Back, 4, "back"},
        {f, Row::Reserve, 2, "flank"},
        {f, Row::Reserve, 3, "flank"},
        {Formation{true, 4}, Row::Front, 0, "front"},
        {Formation{true, 4}, Row::Reserve, 1, "flank"},
        {Formation{false, 5}, Row::Back, 0, "flank"},
        {Formation{false, 5}, Row::Back, 3, "back"},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(iv::row_text(c.f, c.row, c.col), c.want)
            << static_cast<int>(c.row) << " " << int{c.col} << " of " << int{c.f.cols};
}

// Russian alone is not enough: without an install the lines are empty and a title is the
// translated literal.
TEST_F(ArmyText, NoInstallGivesNoLines) {
    i18n::set_lang(i18n::Lang::Ru);
    EXPECT_EQ(iv::army_line(0, "Bob"), std::nullopt);
    EXPECT_EQ(iv::row_text(Formation{true, 6}, Row::Front, 1), std::nullopt);
    EXPECT_EQ(iv::army_text("Title", "Title"), i18n::tr("Title"));
}

}  // namespace
