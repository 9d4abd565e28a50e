/*
 * Checks how package.toml becomes a Manifest: defaults, each key, the place and wording of
 * failures, and the separate rules for versions and requirements. Most texts are built from
 * MINIMAL by adding or removing a line, so the expected line numbers follow from its six lines.
 * manifest::read returns the manifest or an error, while manifest::of looks the file up in a
 * package and puts a failure into the report.
 */
#include "pack/load/manifest.h"

#include <gtest/gtest.h>

namespace {

using pack::manifest::Manifest;

constexpr std::string_view MINIMAL =
    "id = \"elves\"\nversion = \"0.1.0\"\nformat = 1\ntitle = \"Elves\"\n"
    "author = \"Ann\"\nlicense = \"MIT\"\n";

// The diagnostic of reading `text` as package.toml, as "line: message (hint)".
std::string failure(std::string_view text) {
    pack::files::Files f;
    f.insert("package.toml", pack::files::Bytes(text.begin(), text.end()));
    pack::diag::Report r;
    EXPECT_EQ(pack::manifest::of(f, r), std::nullopt);
    // Any other number of diagnostics is returned as text, so a mismatch shows the count instead
    // of indexing into the list.
    if (r.items.size() != 1) return "diagnostics: " + std::to_string(r.items.size());
    const auto& d = r.items[0];
    EXPECT_EQ(d.file, "package.toml");
    EXPECT_EQ(d.severity, pack::diag::Severity::Error);
    std::string out = (d.line ? std::to_string(*d.line) : "-") + ": " + d.message;
    if (d.hint) out += " (" + *d.hint + ")";
    return out;
}

// Compared word for word inside the messages, so a new or moved manifest key must be entered here
// in the same place.
const std::string KEYS =
    "expected one of `id`, `version`, `format`, `title`, `description`, `author`, `license`, "
    "`base`, `requires`, `rules`, `imported_from`";

TEST(PackManifest, AMinimalManifestTakesItsDefaults) {
    const auto m = pack::manifest::read(MINIMAL);
    ASSERT_TRUE(m) << m.error().message;
    // The field is requires_ because `requires` is a keyword in C++20; the key in the file has no
    // underscore.
    EXPECT_EQ(*m, (Manifest{.id = "elves",
                            .version = "0.1.0",
                            .format = 1,
                            .title = "Elves",
                            .description = std::nullopt,
                            .author = "Ann",
                            .license = "MIT",
                            .base = "hearth-update",
                            .requires_ = {},
                            .rules = "ka",
                            .imported_from = std::nullopt}));
    EXPECT_EQ(pack::manifest::default_base(), "hearth-update");
    EXPECT_EQ(pack::manifest::default_rules(), "ka");
}

TEST(PackManifest, ReadsEveryKey) {
    const auto m = pack::manifest::read(
        std::string(MINIMAL) +
        "description = \"d\"\nbase = \"rizorudur\"\nrequires = [\"a@1\", \"b@*\"]\n"
        "rules = \"lua\"\nimported_from = \"x.KAm\"\n");
    ASSERT_TRUE(m) << m.error().message;
    EXPECT_EQ(m->description, "d");
    EXPECT_EQ(m->base, "rizorudur");
    EXPECT_EQ(m->requires_, (std::vector<std::string>{"a@1", "b@*"}));
    EXPECT_EQ(m->rules, "lua");
    EXPECT_EQ(m->imported_from, "x.KAm");
    // Values are read, not judged.
    const auto loose = pack::manifest::read(
        "id = \"\"\nversion = \"v1\"\nformat = 4294967295\ntitle = \"\"\nauthor = \"\"\n"
        "license = \"mit\"\n");
    ASSERT_TRUE(loose) << loose.error().message;
    // The largest u32. One more, 4294967296, is refused in the next test.
    EXPECT_EQ(loose->format, 4294967295u);
}

TEST(PackManifest, FailuresAreReportedAtTheirPlace) {
    const std::string base = std::string(MINIMAL);
    // The line is passed with its line feed, so no blank line stays behind. It must occur in
    // MINIMAL: otherwise find gives npos and erase throws.
    const auto without = [&](std::string_view line) {
        std::string s = base;
        s.erase(s.find(line), line.size());
        return s;
    };
    struct Case {
        std::string text, want;
    };
    const std::vector<Case> cases = {
        {without("format = 1\n") + "format = -1\n", "6: invalid value: integer `-1`, expected u32"},
        {without("format = 1\n") + "format = 4294967296\n",
         "6: invalid value: integer `4294967296`, expected u32"},
        {without("format = 1\n") + "format = 1.5\n",
         "6: invalid type: floating point `1.5`, expected u32"},
        {without("format = 1\n") + "format = \"1\"\n",
         "6: invalid type: string \"1\", expected u32"},
        {without("author = \"Ann\"\n"), "1: missing field `author`"},
        {"\n\n" + without("id = \"elves\"\n") + "\n", "1: missing field `id`"},
        {without("author = \"Ann\"\n") + "titel = \"x\"\n",
         "6: unknown field `titel`, " + KEYS + " (did you mean `title`?)"},
        {base + "licence = \"MIT\"\n",
         "7: unknown field `licence`, " + KEYS + " (did you mean `license`?)"},
        {base + "imported = \"x\"\n", "7: unknown field `imported`, " + KEYS},
        {base + "name = \"x\"\n", "7: unknown field `name`, " + KEYS + " (did you mean `base`?)"},
        {base + "[package]\nid = \"x\"\n", "7: unknown field `package`, " + KEYS},
        {base + "requires = \"a@1\"\n", "7: invalid type: string \"a@1\", expected a sequence"},
        {base + "requires = [\"a@1\", 2]\n", "7: invalid type: integer `2`, expected a string"},
        {"id = \"a\"\r\nversion = \"1\"\r\nformat = -1\r\n",
         "3: invalid value: integer `-1`, expected u32"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.text), c.want) << c.text;
    // A syntax error is the parser's, at its line.
    EXPECT_EQ(failure(base + "id = \"again\"\n").substr(0, 3), "7: ");
}

// A package without package.toml gives no manifest and no diagnostic, so a caller that needs one
// has to report that itself.
TEST(PackManifest, AMissingOrUnreadableFileGivesNone) {
    pack::files::Files f;
    pack::diag::Report r;
    EXPECT_EQ(pack::manifest::of(f, r), std::nullopt);
    EXPECT_TRUE(r.items.empty());
    f.insert("package.toml", pack::files::Bytes(MINIMAL.begin(), MINIMAL.end()));
    EXPECT_TRUE(pack::manifest::of(f, r));
    EXPECT_TRUE(r.items.empty());
}

// Leading zeros pass, but there must be exactly three runs, none empty, with nothing before or
// after them.
TEST(PackManifest, VersionsAreThreeRunsOfDigits) {
    for (const char* yes : {"1.0.0", "01.2.3", "0.0.0", "10.20.30"})
        EXPECT_TRUE(pack::manifest::valid_version(yes)) << yes;
    for (const char* no : {"1.0", "1.0.0.0", "v1.0.0", "1..0", "1.0.0-beta", "", "1.0.x", "..."})
        EXPECT_FALSE(pack::manifest::valid_version(no)) << no;
}

// An entry is split at `@` into id and requirement, and both are returned as written, operator
// included: `b2@>=2.3.4` gives `b2` and `>=2.3.4`.
TEST(PackManifest, Requirements) {
    using Pair = std::pair<std::string, std::string>;
    for (const char* ok : {"elves@*", "elves-pack@^1.0", "a@1", "b2@>=2.3.4", "c@~0.9", "d@<=1",
                           "e@>1.2", "f@<3", "g@=1.0.0"}) {
        const auto r = pack::manifest::parse_requirement(ok);
        ASSERT_TRUE(r) << ok << ": " << r.error();
        const std::string_view s = ok;
        EXPECT_EQ(*r, (Pair{std::string(s.substr(0, s.find('@'))),
                            std::string(s.substr(s.find('@') + 1))}));
    }
    // The checks run in order: first the `@`, then the id, then the requirement. So `Elves`
    // without an `@` is told about the form and not about its capital letter, and `elves@` has a
    // good id and fails on the requirement.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"elves-pack", "`elves-pack`: write it as id@version, e.g. elves-pack@^1.0"},
        {"Elves@1.0", "`Elves` is not a package id: use lowercase letters, digits and - only"},
        {"@1.0", "`` is not a package id: use lowercase letters, digits and - only"},
        {"Elves", "`Elves`: write it as id@version, e.g. elves-pack@^1.0"},
        {"elves@",
         "`` is not a version requirement: use *, or an operator and a version such as "
         "^1.0"},
    };
    for (const auto& [entry, want] : bad)
        EXPECT_EQ(pack::manifest::parse_requirement(entry).error(), want) << entry;
    // A requirement is `*` alone, or at most one operator followed by one to three runs of digits.
    // A space, a trailing dot, a fourth run or a suffix is refused.
    for (const char* req : {"^", "^1.", "1.2.3.4", "^x", "==1", "*1", ">= 1", "1.0-beta"})
        EXPECT_EQ(pack::manifest::parse_requirement(std::string("a@") + req).error(),
                  "`" + std::string(req) +
                      "` is not a version requirement: use *, or an operator and a version such "
                      "as ^1.0")
            << req;
}

}  // namespace
