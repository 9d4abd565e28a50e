/*
 * Checks how units and items are read from TOML, both from a single text through `read_units` and
 * from a whole file set through `units` and `items`. The file sets are built in memory by
 * `files_of`; the readers hand back the entries and put problems into a `Report` that the caller
 * passes in. `unit_failure` condenses a failing read to one string, so a table of cases can
 * compare line, message and hint together. The expected messages are exact: rewording one, or
 * reordering the keys of a spec, means changing the texts here too.
 */
#include "pack/load/content.h"

#include <gtest/gtest.h>

#include "pack/load/load.h"

namespace {

using pack::content::UnitSpec;
using pack::diag::Severity;
using pack::files::Files;
using pack::refs::Alias;

// The order matters twice: the message lists the keys this way, and an entry written as an array
// fills its fields in the same order, so `hits` is the sixth value and `evasion` the nineteenth.
const std::string UNIT_KEYS =
    "expected one of `id`, `base`, `name`, `description`, `cost`, `hits`, `attack_blow`, "
    "`attack_shot`, `magic_power`, `defence_blow`, `defence_shot`, `protect_life`, "
    "`protect_death`, `protect_elemental`, `initiative`, `manevres`, `regen`, `vampirism`, "
    "`evasion`";

Files files_of(const std::vector<std::pair<std::string, std::string>>& files) {
    Files f;
    // The text is copied byte for byte, so a test can also pass content that is not UTF-8.
    for (const auto& [p, text] : files) f.insert(p, pack::files::Bytes(text.begin(), text.end()));
    return f;
}

// The one diagnostic of reading `text` as a units file: "line: message (hint)".
std::string unit_failure(const std::string& text) {
    const Files f = files_of({{"units/a.toml", text}});
    pack::diag::Report r;
    // A file that fails gives no units at all, even when an entry before the bad one reads well.
    EXPECT_TRUE(pack::content::units(f, r).empty());
    // With no diagnostic, or with several, the count is returned instead; it equals no expected
    // text, so the failed comparison shows it.
    if (r.items.size() != 1) return "diagnostics: " + std::to_string(r.items.size());
    const auto& d = r.items[0];
    std::string out = (d.line ? std::to_string(*d.line) : "-") + ": " + d.message;
    if (d.hint) out += " (" + *d.hint + ")";
    return out;
}

TEST(PackUnits, ReadsEntriesWithTheirLines) {
    const auto f = pack::content::read_units(
        "# knights\n[[unit]]\nid = \"guard\"\nbase = \"ka:knight\"\nname = \"unit.guard\"\n\n"
        "[[unit]]\nid = \"elite\"\nbase = \"guard\"\nname = \"unit.elite\"\n"
        "description = \"unit.elite.d\"\nhits = -5\nevasion = 2147483647\ncost = -2147483648\n");
    ASSERT_TRUE(f) << f.error().message;
    ASSERT_EQ(f->unit.size(), 2u);
    EXPECT_EQ(f->unit[0].value, (UnitSpec{.id = "guard",
                                          .base = Alias{Alias::Kind::Unit, "knight"},
                                          .name = "unit.guard"}));
    const UnitSpec& elite = f->unit[1].value;
    // A base without the `ka:` prefix reads as `Own`, while `ka:knight` in the first entry reads
    // as an `Alias`.
    EXPECT_EQ(elite.base, pack::refs::Ref{pack::refs::Own{"guard"}});
    EXPECT_EQ(elite.description, "unit.elite.d");
    EXPECT_EQ(elite.hits, -5);
    // Both ends of the i32 range must be kept exactly; one more, 2147483648, is an error in the
    // table of failures below.
    EXPECT_EQ(elite.evasion, 2147483647);
    EXPECT_EQ(elite.cost, -2147483648);
    // A key that is left out stays empty, so it can be told from a written 0.
    EXPECT_EQ(elite.attack_blow, std::nullopt);
    const Files files = files_of({{"units/a.toml",
                                   "[[unit]]\nid = \"a\"\nbase = \"ka:knight\"\n"
                                   "name = \"n\"\n\n  [[unit]]\nid = \"b\"\n"
                                   "base = \"a\"\nname = \"n\"\n"}});
    pack::diag::Report r;
    const auto units = pack::content::units(files, r);
    EXPECT_TRUE(r.items.empty());
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].file, "units/a.toml");
    EXPECT_EQ(units[0].line, 1u);
    EXPECT_EQ(units[1].line, 6u);
    EXPECT_EQ(units[1].value.id, "b");
}

TEST(PackUnits, AcceptsTheInlineAndTheArrayForms) {
    // The array entry gives four strings and then 1 to 15 for `cost` to `evasion`, which makes
    // `hits` 2 and `evasion` 15. The twentieth value lies past the last field and is ignored.
    const auto f = pack::content::read_units(
        "unit = [ { id = \"a\", base = \"ka:knight\", name = \"n\" },\n"
        "  [\"b\", \"ka:unit/archer\", \"n\", \"d\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, "
        "14, "
        "15, \"unread\"] ]\n");
    ASSERT_TRUE(f) << f.error().message;
    ASSERT_EQ(f->unit.size(), 2u);
    EXPECT_EQ(f->unit[1].value.hits, 2);
    EXPECT_EQ(f->unit[1].value.evasion, 15);
    // An array that is too short is an error, even though these three values cover the keys a
    // table must have.
    EXPECT_EQ(unit_failure("unit = [[\"b\", \"ka:knight\", \"n\"]]\n"),
              "1: invalid length 3, expected struct UnitSpec with 19 elements");
}

TEST(PackUnits, AFileThatDoesNotReadIsOneErrorAtItsPlace) {
    const std::string head = "[[unit]]\nid = \"a\"\nbase = \"ka:knight\"\nname = \"n\"\n";
    struct Case {
        std::string text, want;
    };
    const std::vector<Case> cases = {
        {head + "hit = 3\n", "5: unknown field `hit`, " + UNIT_KEYS + " (did you mean `hits`?)"},
        {head + "defense_blow = 3\n",
         "5: unknown field `defense_blow`, " + UNIT_KEYS + " (did you mean `defence_blow`?)"},
        {head + "attack = 3\n", "5: unknown field `attack`, " + UNIT_KEYS},
        {head + "hits = 2147483648\n", "5: invalid value: integer `2147483648`, expected i32"},
        {head + "hits = 7.5\n", "5: invalid type: floating point `7.5`, expected i32"},
        {head + "hits = \"40\"\n", "5: invalid type: string \"40\", expected i32"},
        {head + "hits = true\n", "5: invalid type: boolean `true`, expected i32"},
        {head + "name2 = 1\n[[unit]]\nid = 5\n",
         "5: unknown field `name2`, " + UNIT_KEYS + " (did you mean `name`?)"},
        {"\n[[unit]]\nid = \"a\"\nbase = \"ka:knight\"\n", "2: missing field `name`"},
        {"[[unit]]\nbase = \"ka:knight\"\n", "1: missing field `id`"},
        {"[[unit]]\nid = \"a\"\nname = \"n\"\nbase = \"ka:Knight\"\n",
         "4: `ka:Knight`: the alias must be lowercase letters, digits and _"},
        {"[[unit]]\nid = \"a\"\nname = \"n\"\nbase = 3\n",
         "4: invalid type: integer `3`, expected a string"},
        {"[[units]]\nid = \"a\"\n", "1: unknown field `units`, expected `unit`"},
        {"[unit]\nid = \"a\"\n", "1: invalid type: map, expected a sequence"},
        {"unit = \"x\"\n", "1: invalid type: string \"x\", expected a sequence"},
        {head + "[[unit]]\nid = 'b'\nbase = 'x'\nname = 'n'\nhits = 1\nhits = 2\n",
         "10: Error while parsing key-value pair: cannot redefine existing integer 'hits'"},
    };
    for (const Case& c : cases) EXPECT_EQ(unit_failure(c.text), c.want) << c.text;
}

TEST(PackUnits, ChoosesTheTomlFilesUnderUnits) {
    const std::string unit = "[[unit]]\nid = \"a\"\nbase = \"ka:knight\"\nname = \"n\"\n";
    // The folder name and the extension are matched with their case, so `Units/a.toml` and
    // `unitsa.toml` are passed over silently and `Knights.TOML` gets a warning. `Castle.UGS` is
    // passed over without one, and an empty .toml file is valid and holds no units.
    const Files f = files_of({{"units/readme.txt", "x"},
                              {"units/Knights.TOML", unit},
                              {"units/Castle.UGS", "x"},
                              {"units/empty.toml", ""},
                              {"units/heroes/knights.toml", unit},
                              {"units/bad.toml", unit + "hit = 1\n"},
                              {"units/bin.toml", "id = \"\xff\""},
                              {"units/z.toml", unit},
                              {"Units/a.toml", unit},
                              {"unitsa.toml", unit}});
    pack::diag::Report r;
    const auto units = pack::content::units(f, r);
    std::vector<std::string> from;
    for (const auto& u : units) from.push_back(u.file);
    // `units/bad.toml` starts with a well-formed entry but adds nothing, and its failure does not
    // stop the files after it.
    EXPECT_EQ(from, (std::vector<std::string>{"units/heroes/knights.toml", "units/z.toml"}));
    std::vector<std::string> got;
    // Thirty characters are enough to tell the messages apart without repeating the key list.
    for (const auto& d : r.items)
        got.push_back(d.file + (d.severity == Severity::Warning ? " warning: " : " error: ") +
                      d.message.substr(0, 30));
    EXPECT_EQ(got, (std::vector<std::string>{
                       "units/Knights.TOML warning: not read: units and items are ",
                       "units/bad.toml error: unknown field `hit`, expected ",
                       "units/bin.toml error: not UTF-8 text",
                       "units/readme.txt warning: not read: units and items are "}));
}

TEST(PackItems, ReadsFiveKeys) {
    // `hits` is a key of units but not of items, so it must be refused here.
    const Files f = files_of(
        {{"items/relics.toml",
          "[[item]]\nid = \"relic\"\nbase = \"ka:item/family_relic\"\nname = \"item.relic\"\n"
          "description = \"item.relic.d\"\ncost = 900\n"},
         {"items/bad.toml",
          "[[item]]\nid = \"x\"\nbase = \"ka:item/ruby\"\nname = \"n\"\nhits = 1\n"},
         {"items/old.txt", ""}});
    pack::diag::Report r;
    const auto items = pack::content::items(f, r);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value,
              (pack::content::ItemSpec{.id = "relic",
                                       .base = Alias{Alias::Kind::Item, "family_relic"},
                                       .name = "item.relic",
                                       .description = "item.relic.d",
                                       .cost = 900}));
    ASSERT_EQ(r.items.size(), 2u);
    // Diagnostics follow the path order, `items/bad.toml` before `items/old.txt`, not the kind of
    // problem.
    EXPECT_EQ(r.items[0].message,
              "unknown field `hits`, expected one of `id`, `base`, `name`, `description`, `cost`");
    EXPECT_EQ(r.items[0].line, 5u);
    // No item key is close enough to `hits` to be suggested.
    EXPECT_EQ(r.items[0].hint, std::nullopt);
    EXPECT_EQ(r.items[1].message, "not read: units and items are .toml files");
}

}  // namespace
