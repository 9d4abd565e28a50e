/*
 * Checks the diagnostics: how a `Report` collects them and turns them into text, how
 * `ImportedWarnings` folds repeated ones before they reach a report, and how `problem_row`
 * prepares one for display. The table of codes links the last two steps, since a diagnostic
 * carries just the code's text and `problem_row` looks the entry up. The language override is
 * shared state, so the test that changes it has to put it back.
 */
#include "pack/diag/diag.h"

#include <gtest/gtest.h>

#include "pack/diag/codes.h"
#include "runtime/i18n.h"

namespace {

using pack::diag::Diagnostic;
using pack::diag::Report;
using pack::diag::Severity;

TEST(PackReport, WritesEveryFormAndTheCountLine) {
    EXPECT_EQ(Report{}.to_text(), "0 errors, 0 warnings\n");
    Report r;
    // The calls cover the combinations of code, file, line, key and hint. A part that is absent
    // takes its punctuation with it, so an empty file with a key gives `error[V001]: [vars.dread]:
    // ...` with no stray colon.
    r.push_at(Severity::Warning, "T004", "units/a.toml", 12, "unit.x", "no unit `ka:x`",
              std::string("check the alias"));
    r.push(Severity::Error, "", std::nullopt, "the package has no map");
    r.push(Severity::Warning, "texts/en.toml", std::nullopt, std::string("not read"));
    r.push_at(Severity::Error, "V001", "", std::nullopt, "vars.dread", "unknown variable");
    r.push_at(Severity::Warning, "P001", "maps/a/map.toml", std::nullopt, "hero", "bad");
    r.error_hint("package.toml", 3, "format is 2; this Morvek reads format 1", "set format = 1");
    EXPECT_EQ(r.to_text(),
              "warning[T004]: units/a.toml:12 [unit.x]: no unit `ka:x` (hint: check the alias)\n"
              "error: the package has no map\n"
              "warning: texts/en.toml: not read\n"
              "error[V001]: [vars.dread]: unknown variable\n"
              "warning[P001]: maps/a/map.toml [hero]: bad\n"
              "error: package.toml:3: format is 2; this Morvek reads format 1 (hint: set format = "
              "1)\n"
              "3 errors, 3 warnings\n");
    // One error takes the singular, while zero, as in the empty report above, takes the plural.
    Report one;
    one.push(Severity::Error, "a", 1, "x");
    one.warning_hint("b", std::nullopt, "y", "z");
    one.warning_hint("c", std::nullopt, "y", "z");
    EXPECT_TRUE(one.to_text().ends_with("\n1 error, 2 warnings\n"));
}

TEST(PackReport, KeepsEveryDiagnosticInOrder) {
    Report r;
    r.push(Severity::Error, "a", 1, "same");
    r.push(Severity::Error, "a", 1, "same");
    // A report does not merge equal diagnostics; folding is left to `ImportedWarnings`.
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0], r.items[1]);
    EXPECT_EQ(r.items[0].code, std::nullopt);
    EXPECT_EQ(r.items[0].key, std::nullopt);
}

TEST(PackImportedWarnings, FoldsRepeatsIntoACountLine) {
    pack::diag::ImportedWarnings w("coast");
    // The first argument is the group and also the plural wording of the count line; the last is
    // the full message, used when the group stays at one.
    w.record("armies without a leader", "give each army a leader", 7, "army 3",
             "army 3 has no leader");
    w.record("unknown buildings", "remove them", 9, "building 1", "building 1 is unknown");
    w.record("armies without a leader", "other hint", 11, "army 5", "army 5 has no leader");
    w.record("armies without a leader", "other hint", 12, "army 6", "army 6 has no leader");
    Report r;
    w.flush("maps/coast/map.toml", r);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].message,
              "map `coast`: 3 armies without a leader, as in the original map (first at army 3)");
    EXPECT_EQ(r.items[0].line, 7u);
    EXPECT_EQ(r.items[0].hint, "give each army a leader");
    EXPECT_EQ(r.items[0].file, "maps/coast/map.toml");
    EXPECT_EQ(r.items[0].severity, Severity::Warning);
    EXPECT_EQ(r.items[1].message, "building 1 is unknown");
    EXPECT_EQ(r.items[1].line, 9u);
    // Flushing empties the collector, so a second flush adds nothing.
    w.flush("maps/coast/map.toml", r);
    EXPECT_EQ(r.items.size(), 2u);
}

TEST(PackCodes, FindIsExact) {
    // A fixed count, to be raised together with the table when a code is added.
    ASSERT_EQ(pack::codes::entries().size(), 12u);
    const auto* t004 = pack::codes::find("T004");
    ASSERT_NE(t004, nullptr);
    EXPECT_EQ(t004->title, "unknown name in a trigger");
    EXPECT_TRUE(t004->explanation.ends_with("for example unit = \"ka:knight\"."));
    // Neither another case nor a shorter or longer code may match.
    for (const char* code : {"t004", "T04", "T0040", "", "X999"})
        EXPECT_EQ(pack::codes::find(code), nullptr) << code;
    for (const auto& e : pack::codes::entries()) {
        // Comparing addresses means `find` must point into the table itself, and it also fails if
        // two entries share a code.
        EXPECT_EQ(pack::codes::find(e.code), &e);
        EXPECT_FALSE(e.explanation.ends_with("\n")) << e.code;
    }
}

TEST(PackProblemRow, LabelColourLocationAndCode) {
    Diagnostic d{.file = "units/a.toml",
                 .message = "m",
                 .hint = std::nullopt,
                 .code = "T004",
                 .key = "unit.x",
                 .line = 4,
                 .severity = Severity::Warning};
    auto row = pack::diag::problem_row(d);
    EXPECT_EQ(row.label, "Warning");
    EXPECT_EQ(row.colour, (pack::diag::Rgba{232, 176, 79, 255}));
    EXPECT_EQ(row.location, "units/a.toml:4 [unit.x]");
    ASSERT_NE(row.code, nullptr);
    EXPECT_EQ(row.code->code, "T004");

    d = Diagnostic{.file = "", .message = "m", .key = "vars.x", .severity = Severity::Error};
    row = pack::diag::problem_row(d);
    EXPECT_EQ(row.label, "Error");
    EXPECT_EQ(row.colour, (pack::diag::Rgba{224, 90, 90, 255}));
    EXPECT_EQ(row.location, "[vars.x]");
    EXPECT_EQ(row.code, nullptr);

    // The severity is left out and counts as an error, which the Russian label below relies on. A
    // code that is not in the table gives no entry, but the row is still made.
    d = Diagnostic{.file = "a", .message = "m", .code = "Z123"};
    EXPECT_EQ(pack::diag::problem_row(d).location, "a");
    EXPECT_EQ(pack::diag::problem_row(d).code, nullptr);

    // The slot outlives this test, so its value is copied and restored at the end. The checks in
    // between are EXPECT, because a failing ASSERT would return before the restore.
    const auto saved = i18n::OVERRIDE.slot();
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(pack::diag::problem_row(d).label, "Ошибка");
    d.severity = Severity::Warning;
    EXPECT_EQ(pack::diag::problem_row(d).label, "Предупреждение");
    i18n::OVERRIDE.slot() = saved;
}

}  // namespace
