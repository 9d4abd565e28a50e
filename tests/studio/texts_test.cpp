// Language text files: a new file's layout, the edit of one key, key parts.
#include "studio/texts.h"

#include <gtest/gtest.h>

namespace {
namespace texts_test {

using studio::texts::bare;
using studio::texts::empty_file;
using studio::texts::set_cell;

// The comment that opens each new text file. It ends in a line break, and each group adds its own
// blank line before its header.
const std::string HEAD =
    "# Texts of one language: one key = \"text\" per line, grouped by its dotted parts.\n";

// A key's last dotted part becomes the name and the parts before it the header. For b.y, a.x, b.x,
// a.x the groups come out as [a] with x and [b] with x, y: sorted, the repeated a.x written once.
// A part with a space is quoted in the header.
TEST(StudioTexts, EmptyFileGroupsSortedKeys) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, HEAD},
        {{"m1.army.a1.name"}, HEAD + "\n[m1.army.a1]\nname = \"\"\n"},
        {{"b.y", "a.x", "b.x", "a.x"}, HEAD + "\n[a]\nx = \"\"\n\n[b]\nx = \"\"\ny = \"\"\n"},
        {{"m1.my army.name"}, HEAD + "\n[m1.\"my army\"]\nname = \"\"\n"},
        {{"title", "a.x"}, HEAD + "\n[a]\nx = \"\"\ntitle = \"\"\n"},
        {{"top"}, HEAD + "top = \"\"\n"},
    };
    for (const auto& [keys, text] : cases) EXPECT_EQ(empty_file(keys), text);
}

TEST(StudioTexts, EveryNewFileParsesWithItsKeys) {
    // Keys are split at dots alone; quotes, backslashes and control characters are ordinary parts
    // of a name. They have to be escaped in the headers, and the lookups below use the raw names
    // to show that parsing undoes the escaping.
    const std::vector<std::string> keys = {"m1.building.b1.name", "m1.army.\x01odd.name",
                                           "m1.army.\"q\\\".name", "x.y"};
    const std::string text = empty_file(keys);
    auto doc = studio::toml::Document::parse(text);
    ASSERT_TRUE(doc) << text;
    const studio::toml::Table& army = *doc->root().get("m1")->table->get("army")->table;
    EXPECT_TRUE(army.get("\x01odd"));
    EXPECT_TRUE(army.get("\"q\\\""));
}

TEST(StudioTexts, BareParts) {
    // Only ASCII letters, digits, - and _ go unquoted. An empty part needs quotes to exist at all,
    // a dot would otherwise split the part in two, and ё is quoted although it is printable.
    for (const auto& [part, written] : std::vector<std::pair<std::string, std::string>>{
             {"guards", "guards"},
             {"a-b_9", "a-b_9"},
             {"two words", "\"two words\""},
             {"", "\"\""},
             {"a.b", "\"a.b\""},
             {"ё", "\"ё\""},
             {"say \"hi\"", "\"say \\\"hi\\\"\""},
             {"back\\slash", "\"back\\\\slash\""},
             {"tab\there", "\"tab\\there\""},
             {"bell\x07", "\"bell\\u0007\""},
         })
        EXPECT_EQ(bare(part), written) << part;
}

TEST(StudioTexts, SetCellAddressesTheKeysTable) {
    const auto [path, edit] = set_cell("ru", "m1.building.b1.name", "Замок");
    EXPECT_EQ(path, "texts/ru.toml");
    const auto& set = std::get<studio::doc::Set>(edit);
    ASSERT_EQ(set.path.size(), 3u);
    EXPECT_EQ(set.path[0].name, "m1");
    EXPECT_EQ(set.path[2].name, "b1");
    // The path names plain tables, so no entry of an array of tables is picked.
    EXPECT_EQ(set.path[1].pick.type, studio::doc::EntryPick::Type::None);
    EXPECT_EQ(set.key, "name");
    EXPECT_EQ(set.value.string, "Замок");
    // An existing key gets only its value replaced and keeps the comment behind it. In the file
    // without the table, below, the same edit writes the header as well.
    const auto applied =
        studio::doc::apply_text(HEAD + "\n[m1.building.b1]\nname = \"\"   # new\n", edit);
    ASSERT_TRUE(applied);
    EXPECT_EQ(*applied, HEAD + "\n[m1.building.b1]\nname = \"Замок\"   # new\n");
    const auto fresh = studio::doc::apply_text(HEAD, edit);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(*fresh, HEAD + "\n[m1.building.b1]\nname = \"Замок\"\n");

    const auto [top_path, top] = set_cell("en", "title", "T");
    EXPECT_EQ(top_path, "texts/en.toml");
    // A key without dots belongs to the root table, so its path is empty.
    EXPECT_TRUE(std::get<studio::doc::Set>(top).path.empty());
}

}  // namespace texts_test
}  // namespace
