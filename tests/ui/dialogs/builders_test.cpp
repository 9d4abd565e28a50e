// The dialog builders: the daily report, victory and defeat, with the older
// game's Russian texts winning over the catalogue when present.
#include "ui/core/dialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "ka/preload.h"
#include "rules/content/content.h"
#include "rules/day/battle.h"
#include "rules/game/events.h"
#include "rules/game/start.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/kit/chrome/window_art.h"

namespace {

namespace dialog = ui::dialog;
using dialog::Dialog;
using dialog::Resource;
using rules::game::DayReport;
using Rows = std::vector<std::pair<Resource, std::string>>;

// Gives each test its own new game over the built-in content, so unit names and numbers come from
// the game and need not be written out.
struct Builders : ::testing::Test {
    Builders() {
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    }
    rules::game::Game game;
};

TEST_F(Builders, DayReports) {
    struct Case {
        const char* name;
        DayReport report;
        bool fail;
        Rows rows;
    };
    // The warning depends on gold plus income against wages: 100 + 0 is short of 150, while 100 +
    // 50 just covers it. Amounts of zero get no row, which is why the first case has none at all
    // and the second lacks income.
    const Case cases[] = {
        {"zero day", {}, false, {}},
        {"short of wages",
         {.income = 0, .wages = 150, .gold = 100},
         true,
         {{Resource::Gold, "Gold = 100"}, {Resource::Wages, "Wages - 150"}}},
        {"income covers",
         {.income = 50, .wages = 150, .gold = 100},
         false,
         {{Resource::Gold, "Gold = 100"},
          {Resource::Income, "Income + 50"},
          {Resource::Wages, "Wages - 150"}}},
        // 32-bit addition would wrap to a negative sum and report a failure.
        {"gold near 2^31",
         {.income = 100, .wages = 5, .gold = 2147483600},
         false,
         {{Resource::Gold, "Gold = 2147483600"},
          {Resource::Income, "Income + 100"},
          {Resource::Wages, "Wages - 5"}}},
        {"mana rows",
         {.mana_wages = -3, .gold = 1, .mana_total = 7},
         false,
         {{Resource::Gold, "Gold = 1"}, {Resource::Mana, "Mana = 7"}}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure inside the loop.
        SCOPED_TRACE(c.name);
        const Dialog d = Dialog::day_report(game, c.report);
        EXPECT_EQ(d.title, "Report on resources, income and expenses");
        // The text is optional, so the test stops here if it is missing, before the dereferences
        // below.
        ASSERT_TRUE(d.text);
        EXPECT_EQ(d.text->find("\r\n\r\n^@Your gold and income do not cover the wages.") !=
                      std::string::npos,
                  c.fail);
        // No case pays mana wages above zero; the last one has -3, which must not bring up the
        // mana sentence.
        EXPECT_EQ(d.text->find("Mana today"), std::string::npos);
        EXPECT_EQ(d.resources, c.rows);
        EXPECT_FALSE(d.note);
        EXPECT_TRUE(d.report && d.chime);
    }
}

TEST_F(Builders, DayReportLinesAndNote) {
    // The unit is listed twice by its global index, so the report has to look up the name and
    // repeat it without merging duplicates.
    const std::uint32_t unit = game.content->units().front().global_index;
    const Dialog d = Dialog::day_report(
        game, {.wages = 1, .mana_wages = 4, .unpaid = 2, .deserted = {unit, unit}, .gold = 5});
    const std::string name = game.content->units().front().name;
    // The paragraphs come in a fixed order: the introduction, the mana paid, then the deserters.
    // Gold of 5 covers wages of 1, so there is no warning among them.
    EXPECT_EQ(*d.text,
              "^The report shows your gold, the daily income of your castles and the "
              "wages paid to your army.\r\n^Mana today: - 4 paid to elementals.\r\n^Left "
              "the army unpaid: " +
                  name + ", " + name + ".");
    // The number comes from unpaid, not from the length of the deserted list, though both are 2
    // here.
    EXPECT_EQ(d.note, "2 unpaid units refuse to fight until they are paid.");
}

TEST_F(Builders, Victories) {
    using rules::game::Won;
    struct Case {
        const char* name;
        Won won;
        std::string text;
        Rows rows;
    };
    const std::string beaten = "^*The battle is over, and your enemy, ";
    // A name made of blanks counts as no name: the army becomes Unknown army, the same as for
    // BeatNobody, and the fortress has no owner. An army beaten without any gain adds the sentence
    // about experience, while gaining mana adds the one about the surrendered troops. The flag of
    // BeatGarrison picks between ruins and fortress.
    const Case cases[] = {
        {"gold only",
         {.beat = rules::game::BeatArmy{"Orcs"}, .gold = 120},
         beaten + "Orcs, is beaten!",
         {{Resource::Gold, "Gold +120"}}},
        {"nothing gained",
         {.beat = rules::game::BeatArmy{"  \t"}},
         beaten + "Unknown army, is beaten!\r\n\r\n^This battle brought you nothing but new battle "
                  "experience.",
         {}},
        {"mana with gold",
         {.beat = rules::game::BeatNobody{}, .gold = 5, .mana = 9},
         beaten +
             "Unknown army, is beaten!\r\n\r\n^|Grateful for your mercy, the surrendered troops "
             "pray for you.",
         {{Resource::Gold, "Gold +5"}, {Resource::Mana, "Mana +9"}}},
        {"ruins of a ruler",
         {.items = {3}, .beat = rules::game::BeatGarrison{"Ur", true}},
         "^*You have plundered the ruins where Ur ruled.",
         {}},
        {"ownerless fortress",
         {.items = {3}, .beat = rules::game::BeatGarrison{" ", false}},
         "^*You have taken a fortress that had no owner. Now you will put it in order!",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Dialog> d = Dialog::victory(c.won);
        // The result is optional, so it is checked before the dereferences below.
        ASSERT_TRUE(d);
        EXPECT_EQ(d->title, "Victory over the enemy!");
        EXPECT_EQ(d->text, c.text);
        EXPECT_EQ(d->resources, c.rows);
        EXPECT_EQ(d->items, c.won.items);
        EXPECT_TRUE(d->chime);
    }
    // Withdrawing or losing gives no victory dialog at all, so a caller has to handle the empty
    // result.
    EXPECT_FALSE(Dialog::victory(rules::game::Withdrew{}));
    EXPECT_FALSE(Dialog::victory(rules::game::Lost{}));
    // Items left behind are told in the note, apart from the main text.
    EXPECT_EQ(Dialog::victory(Won{.left_behind = 3})->note,
              "3 items were left behind: the pack is full.");
}

TEST_F(Builders, DefeatAndPlainDialogs) {
    const Dialog lost = Dialog::defeat_dialog(false);
    EXPECT_EQ(lost.title, "Defeat in battle!");
    EXPECT_EQ(lost.text,
              "^Your enemy proved stronger than your army, and you lost this "
              "battle.\r\n\r\n^@You let your hero perish, and the game on this scenario "
              "cannot go on.");
    // The argument of defeat_dialog arrives as can_load; the defeat and chime flags are set
    // without a save too.
    EXPECT_TRUE(lost.defeat && lost.chime && !lost.can_load);
    EXPECT_FALSE(lost.picture);  // no install art
    EXPECT_TRUE(Dialog::defeat_dialog(true).can_load);

    const Dialog plain = Dialog::make("Watch the record");
    Dialog want;
    want.title = "Watch the record";
    EXPECT_EQ(plain.title, want.title);
    // make() fills in the title and leaves these members empty or false.
    EXPECT_FALSE(plain.text || plain.note || plain.caption || plain.picture || plain.tip ||
                 plain.event || plain.not_before);
    // The four marks @, ^, | and * are removed wherever they stand, and the letters between them
    // stay.
    EXPECT_EQ(dialog::strip_marks("a@b^c|d*e"), "abcde");
}

// The older game's Russian window texts (cp1251) of a temporary install.
class OlderTexts : public Builders {
  protected:
    // The game was already built by the base constructor, so the language and install set here
    // affect the dialogs, not its creation.
    void SetUp() override {
        *ui::chrome::CHROME.slot().borrow() = std::nullopt;
        // The slot keeps a plain pointer to this fixture's member, so TearDown has to clear it
        // before the fixture is destroyed.
        ui::chrome::detail::PRELOADER.slot() = &store;
        i18n::OVERRIDE.slot() = i18n::Lang::Ru;
        // "Отчёт" for the title, a report text with marks, "Злато" for gold.
        testing_support::write_file(
            install / "Rus_KovendarAges.ini",
            "[Event]\r\nResourceTitle=\xce\xf2\xf7\xb8\xf2\r\nResourceReport=^A@b|c*d\r\n"
            "Resource0=\xc7\xeb\xe0\xf2\xee\r\nResource1=\r\nDefeatTitle=Fell\r\n");
        // Comes last, once the preloader, the language and the file on disk are in place.
        ui::chrome::set_install(install.path());
    }
    // Undoes the shared state, so that later tests see neither the Russian texts nor this install.
    void TearDown() override {
        i18n::OVERRIDE.slot().reset();
        *ui::chrome::CHROME.slot().borrow() = std::nullopt;
        ui::chrome::WARM.slot().clear();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
    }
    testing_support::TempDir install;
    // Declared after install and therefore destroyed before it.
    ka::preload::Preloader store{std::make_shared<ka::preload::Seam>(), false};
};

TEST_F(OlderTexts, WinOverTheCatalogue) {
    const Dialog d = Dialog::day_report(game, {.gold = 3, .mana_total = 2});
    EXPECT_EQ(d.title, "Отчёт");
    // The file has ^A@b|c*d: the leading ^ is kept, while the marks inside the text are dropped.
    EXPECT_EQ(d.text, "^Abcd");
    // The empty older text counts as missing: the catalogue's word.
    EXPECT_EQ(d.resources, (Rows{{Resource::Gold, "Злато = 3"},
                                 {Resource::Mana, std::string(i18n::tr("Mana")) + " = 2"}}));
    // Makes sure that a Russian word exists. If tr() returned the English one, the comparison
    // above would prove nothing about the catalogue.
    EXPECT_NE(std::string(i18n::tr("Mana")), "Mana");
    // The file has no entry for experience, so the word comes from the catalogue.
    EXPECT_EQ(dialog::resource_word(Resource::Experience), i18n::tr("Experience"));
    EXPECT_NE(dialog::resource_word(Resource::Experience), "Experience");
    // The older title wins here too, while the victory title below is not in the file and falls
    // back to the catalogue.
    EXPECT_EQ(Dialog::defeat_dialog(true).title, "Fell");
    EXPECT_EQ(Dialog::victory(rules::game::Won{})->title, i18n::tr("Victory over the enemy!"));
    EXPECT_NE(Dialog::victory(rules::game::Won{})->title, "Victory over the enemy!");
}

}  // namespace
