// Labels of the story language's words and argument keys.
#include <gtest/gtest.h>

#include <string>

#include "pack/vocab/vocab.h"
#include "runtime/i18n.h"
#include "studio/story.h"
#include "ui/studio/vocab_labels.h"

namespace {

using ui::studio::vocab_labels::arg_label;
using ui::studio::vocab_labels::kind_label;

// A label is found by group and word together, and a pair that has none gives the word back
// unchanged. So "day_start" is labelled in group 0 but returned as it is in group 1, and "Gold"
// differs from "gold" because case counts. Group 7 answers for "victory" just as group 2 does.
TEST(StudioVocabLabels, WordsAreLabelledOnlyInTheirOwnGroup) {
    const struct {
        std::uint8_t group;
        const char* word;
        const char* label;
    } cases[] = {
        {0, "day_start", "A new day starts"},
        {1, "day_start", "day_start"},
        {2, "victory", "Victory"},
        {7, "victory", "Victory"},
        {1, "Gold", "Gold"},
        {1, "gold", "Gold check"},
        {2, "gold", "gold"},
        {2, "dialog", "Open a dialog"},
        {1, "var", "Variable check"},
        {0, "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kind_label(c.group, c.word), c.label) << c.word;
}

// Argument keys have no group. An unknown key such as "Op" comes back unchanged, so "none" looks
// unlabelled here; it does have a label, whose English text is the same as the key, as its Russian
// text in the translation test shows.
TEST(StudioVocabLabels, ArgumentKeys) {
    const struct {
        const char* key;
        const char* label;
    } cases[] = {{"none", "none"},     {"key", "key"},      {"", ""},
                 {"dialog", "Dialog"}, {"var", "Variable"}, {"go_to_building", "Go to a building"},
                 {"op", "Comparison"}, {"Op", "Op"}};
    for (const auto& c : cases) EXPECT_EQ(arg_label(c.key), c.label) << c.key;
}

TEST(StudioVocabLabels, MainValuesTakeTheArgumentLabelElseTheKindLabel) {
    using ui::studio::vocab_labels::main_label;
    // Both lookups could answer here. The argument label "Variable" wins over the kind label
    // "Variable check", and on the next line "Dialog" wins over "Open a dialog".
    EXPECT_EQ(main_label(1, "var"), "Variable");
    EXPECT_EQ(main_label(2, "dialog"), "Dialog");
    EXPECT_EQ(main_label(2, "give_gold"), "Give gold");
    // "set" and "random_var" are named by what their main value holds, a variable, and not by the
    // word itself.
    EXPECT_EQ(main_label(2, "set"), "Variable");
    EXPECT_EQ(main_label(2, "random_var"), "Variable");
    EXPECT_EQ(main_label(1, "nosuch"), "nosuch");
    // Every main value and argument group of the story rows reads as words.
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    // The loop runs in Russian because a label is told from a missing one only by differing from
    // its key, and an English label may equal its key, as "none" does.
    for (const auto section :
         {::studio::story::Section::Condition, ::studio::story::Section::Action}) {
        const auto group = static_cast<std::uint8_t>(section);
        for (const ::studio::story::RowSpec& s : ::studio::story::specs(section)) {
            if (s.main) {
                EXPECT_NE(main_label(group, s.name), std::string(s.name)) << s.name;
            }
            for (const ::studio::story::ArgSpec& a : s.args) {
                // An argument without a group has nothing to label, and the empty key would come
                // back equal to itself and fail the check.
                if (!a.group.empty()) {
                    EXPECT_NE(arg_label(a.group), std::string(a.group)) << a.group;
                }
            }
        }
    }
    // The override outlives the test, so it is cleared here; the tests that expect English texts
    // would otherwise read Russian ones.
    i18n::OVERRIDE.slot() = std::nullopt;
}

// A word without a label comes back as itself, so inequality is the proof that one exists. An
// entry added to the vocabulary without a label fails here.
TEST(StudioVocabLabels, EveryWordOfTheStoryLanguageHasALabel) {
    for (const pack::vocab::Entry& e : pack::vocab::ENTRIES) {
        const auto group = static_cast<std::uint8_t>(e.section);
        EXPECT_NE(kind_label(group, e.name), std::string(e.name)) << e.name;
    }
}

TEST(StudioVocabLabels, LabelsAreTranslated) {
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(kind_label(0, "day_start"), "Начинается новый день");
    EXPECT_EQ(kind_label(2, "victory"), "Победа");
    EXPECT_EQ(arg_label("dialog"), "Диалог");
    EXPECT_EQ(arg_label("none"), "нет");
    EXPECT_EQ(kind_label(1, "day_start"), "day_start");
    // Every label has its Russian text.
    for (const pack::vocab::Entry& e : pack::vocab::ENTRIES) {
        const auto group = static_cast<std::uint8_t>(e.section);
        // Kept as a string of its own, so the Russian text is still at hand after the language is
        // switched.
        const std::string ru = kind_label(group, e.name);
        i18n::OVERRIDE.slot() = i18n::Lang::En;
        EXPECT_NE(ru, kind_label(group, e.name)) << e.name;
        // The next entry is read at the top of the loop, which must run in Russian again.
        i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    }
    i18n::OVERRIDE.slot() = std::nullopt;
}

}  // namespace
