// The choice lists in both interface languages: the shared shape and each
// member's labels.
#include "ui/kit/choices.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ka/data/spells.h"
#include "rules/content/content.h"
#include "rules/day/casting.h"
#include "runtime/i18n.h"

namespace {

namespace choices = ui::choices;
using choices::Choice;

// Runs the body with this thread's language set, then clears it.
template <class F>
void in_lang(i18n::Lang lang, F body) {
    // The override is cleared afterwards, not put back to an earlier value, so calls must not be
    // nested: the inner one would leave the rest of the outer body without its language. A failed
    // ASSERT inside a lambda body returns only from that lambda, so the clearing still runs.
    i18n::OVERRIDE.slot() = lang;
    body();
    i18n::OVERRIDE.slot().reset();
}

// The values have gaps and are listed out of order below, so a list that used positions in place
// of values, or sorted them, would fail.
enum class Mode : std::uint8_t { Walk = 3, Sail = 9 };

// `records` takes the value and the label; the extra field shows that a table row may carry more
// than those two.
struct EventKind {
    std::uint8_t value;
    std::string_view label;
    int arguments;
};

TEST(Choices, SharedShapeKeepsValuesAndOrderAndFallsBackToEnglish) {
    // "Options" has a Russian entry and the other label has none, so one table covers both the
    // translation and the fallback to the text as written.
    static constexpr choices::Labelled<Mode> modes[] = {{Mode::Sail, "Options"},
                                                        {Mode::Walk, "not in the catalogue"}};
    static constexpr std::string_view plain_labels[] = {"Options", "not in the catalogue"};
    static constexpr EventKind kinds[] = {{40, "not in the catalogue", 2}, {7, "Options", 0}};
    const struct {
        i18n::Lang lang;
        std::string options;
    } cases[] = {{i18n::Lang::En, "Options"}, {i18n::Lang::Ru, "Настройки"}};
    for (const auto& c : cases) {
        in_lang(c.lang, [&] {
            EXPECT_EQ(choices::labelled(modes),
                      (std::vector<Choice<Mode>>{{Mode::Sail, c.options},
                                                 {Mode::Walk, "not in the catalogue"}}));
            // Plain labels are numbered upwards from the given base: with 10, the two entries get
            // 10 and 11.
            EXPECT_EQ(
                choices::plain(plain_labels, 10),
                (std::vector<Choice<std::int64_t>>{{10, c.options}, {11, "not in the catalogue"}}));
            EXPECT_EQ(choices::records(kinds), (std::vector<Choice<std::uint8_t>>{
                                                   {40, "not in the catalogue"}, {7, c.options}}));
        });
    }
    EXPECT_TRUE(choices::plain({}, 5).empty());
}

TEST(Choices, ABuiltListKeepsItsLabelsUntilBuiltAgain) {
    static constexpr std::string_view labels[] = {"Options"};
    std::vector<Choice<std::int64_t>> list;
    // Labels are translated when the list is built and stored as text. A list kept across a change
    // of language therefore shows the old one until it is built again.
    in_lang(i18n::Lang::Ru, [&] { list = choices::plain(labels, 0); });
    in_lang(i18n::Lang::En, [&] {
        EXPECT_EQ(list[0].label, "Настройки");
        EXPECT_EQ(choices::plain(labels, 0)[0].label, "Options");
    });
}

TEST(Choices, MapPointsNameTheirKindAndPlace) {
    // Each point holds its number, its kind and its x and y. Kind 8 reads as a lantern, while
    // kinds 9 and 0 both read as an event point. The number becomes the value of the choice, so it
    // is kept even where numbers are skipped, as from 4 to 12.
    const choices::MapPoint points[] = {{3, 9, 12, 40}, {4, 8, 0, 7}, {12, 0, 65535, 1}};
    in_lang(i18n::Lang::En, [&] {
        EXPECT_EQ(choices::map_points(points),
                  (std::vector<Choice<std::uint32_t>>{{3, "#3 event point (12, 40)"},
                                                      {4, "#4 lantern (0, 7)"},
                                                      {12, "#12 event point (65535, 1)"}}));
    });
    in_lang(i18n::Lang::Ru, [&] {
        const auto list = choices::map_points(points);
        // The size is asserted first because the lines below index into the list.
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0].label, "#3 точка события (12, 40)");
        EXPECT_EQ(list[1].label, "#4 фонарь (0, 7)");
    });
}

// Only the entry for all languages follows the interface language; the two language names stay the
// same in both.
TEST(Choices, LanguageFilterNamesEachLanguageInItsOwn) {
    in_lang(i18n::Lang::En, [] {
        EXPECT_EQ(choices::language_filter(),
                  (std::vector<Choice<std::uint8_t>>{
                      {0, "All languages"}, {1, "Русский"}, {2, "English"}}));
    });
    in_lang(i18n::Lang::Ru, [] {
        EXPECT_EQ(
            choices::language_filter(),
            (std::vector<Choice<std::uint8_t>>{{0, "Все языки"}, {1, "Русский"}, {2, "English"}}));
    });
}

TEST(Choices, HubLanguageNames) {
    using Names = std::vector<Choice<std::string>>;
    const std::vector<std::string> en_de = {"en", "de"};
    // Codes are matched by exact case: "EN" finds no name and is shown as it stands, like the
    // unknown "de". The machine translation note, asked for by the flag, does not appear on "de"
    // either.
    const std::vector<std::string> ru_en = {"ru", "en", "EN"};
    in_lang(i18n::Lang::En, [&] {
        EXPECT_EQ(choices::language_names(en_de, true),
                  (Names{{"en", "English (machine translation)"}, {"de", "de"}}));
        EXPECT_EQ(choices::language_names(ru_en, false),
                  (Names{{"ru", "Russian"}, {"en", "English"}, {"EN", "EN"}}));
    });
    in_lang(i18n::Lang::Ru, [&] {
        EXPECT_EQ(choices::language_names(en_de, true),
                  (Names{{"en", "Английский (машинный перевод)"}, {"de", "de"}}));
        EXPECT_EQ(choices::language_names(ru_en, false),
                  (Names{{"ru", "Русский"}, {"en", "Английский"}, {"EN", "EN"}}));
    });
}

TEST(Choices, SpellLinesShowTimeLeftAndTheShareOfTroops) {
    std::vector<ka::data::SpellDef> spells(2);
    spells[0].id = 4;
    spells[0].name = "Благословение";
    spells[1].id = 7;
    spells[1].name = "Haste";
    const rules::content::Content content({}, {}, spells, {}, true, 6);
    using rules::magic::SpellLine;
    // Times count in minutes: 300 left is 5 h, and 3000 is 50 h, shown as 2 d 2 h. A time of
    // PERMANENT_FROM shows as ∞. The share of troops appears only when the spell covers fewer than
    // all, so 5 of 5 is left out and 2 of 5 is shown. The line for spell 99 is dropped without a
    // gap.
    constexpr std::uint64_t now = 1000;
    const std::vector<SpellLine> lines = {
        {4, false, now + 300, 5, 5},                    // all troops
        {99, false, now + 300, 1, 5},                   // no such spell
        {7, false, now + 3000, 2, 5},                   // two of five
        {4, true, rules::magic::PERMANENT_FROM, 1, 1},  // lasting
        {7, true, rules::magic::PERMANENT_FROM, 1, 3},
    };
    in_lang(i18n::Lang::En, [&] {
        // The spell names come from the content and not from the catalogue, so they read the same
        // in both languages.
        EXPECT_EQ(choices::spell_lines(lines, content, now),
                  (std::vector<std::string>{"Благословение (5 h)", "Haste (2 d 2 h, 2 of 5)",
                                            "Благословение (∞)", "Haste (∞, 1 of 3)"}));
    });
    in_lang(i18n::Lang::Ru, [&] {
        EXPECT_EQ(choices::spell_lines(lines, content, now),
                  (std::vector<std::string>{"Благословение (5 ч)", "Haste (2 дн. 2 ч, 2 из 5)",
                                            "Благословение (∞)", "Haste (∞, 1 из 3)"}));
    });
    EXPECT_TRUE(choices::spell_lines({}, content, now).empty());
}

}  // namespace
