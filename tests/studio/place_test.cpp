// Placing map entries on temporary packages: the tables written, the ids
// made free per kind, the name text's language file, one undo step, and
// nothing left behind by a failure.
#include <gtest/gtest.h>

#include "runtime/i18n.h"
#include "studio/place.h"
#include "studio/toml/toml.h"
#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace place_test {

namespace fs = std::filesystem;
using namespace studio;
using place::NewEntry;

const std::string MAP = "maps/m/map.toml";

// A small package on disk, opened as a workspace. The folder is declared before the workspace and
// so outlives it on destruction.
struct Fixture {
    testing_support::TempDir tmp;
    Workspace ws;
    explicit Fixture(const std::string& map = "title = \"t\"\n",
                     const std::vector<std::pair<std::string, std::string>>& files = {}) {
        put("package.toml", "id = \"p\"\n");
        put(MAP, map);
        for (const auto& [rel, text] : files) put(rel, text);
        // Opened last, once the files are there, and dereferenced unchecked. A map that does not
        // parse still opens, which AnUnparseableMapChangesNothing relies on.
        ws = std::move(*Workspace::open(tmp.path()));
    }
    void put(const std::string& rel, const std::string& text) {
        fs::create_directories((tmp / rel).parent_path());
        testing_support::write_file(tmp / rel, text);
    }
    // Reads the workspace's current text, unsaved edits included. The file must exist there; tests
    // that expect it may be missing call text_of themselves.
    std::string text(const std::string& rel) { return *ws.text_of(rel); }
};

// The interface language for one scope.
struct InLanguage {
    // Initialised before the constructor body sets the slot, so it holds the earlier value. An
    // empty optional is restored as such, meaning no override.
    std::optional<i18n::Lang> saved = i18n::OVERRIDE.slot();
    explicit InLanguage(i18n::Lang lang) { i18n::OVERRIDE.slot() = lang; }
    ~InLanguage() { i18n::OVERRIDE.slot() = saved; }
};

// Buildings and armies get an id and a name text. Points and objects get neither, so their id is
// empty, the language file stays as it was and the label ends in a space.
TEST(StudioPlace, EachKindWritesItsTableAndLabel) {
    struct Case {
        NewEntry entry;
        std::optional<std::string> id;
        std::string table;
        std::string label;
    };
    const Case cases[] = {
        {place::Building{4, 7, "village"}, "village_1",
         "[[building]]\nid = \"village_1\"\ntype = \"village\"\nname = "
         "\"m.building.village_1.name\"\ncell = [4, 7]\nfaction = \"neighbour\"\n",
         "add building village_1"},
        {place::Army{0, 2, "feudal"}, "army_1",
         "[[army]]\nid = \"army_1\"\nname = \"m.army.army_1.name\"\ncell = [0, 2]\nfaction = "
         "\"neighbour\"\nmodel = \"feudal\"\ntroops = [{ unit = \"ka:militiaman\", level = 1, "
         "count = 3 }]\n",
         "add army army_1"},
        {place::Point{9, 9}, std::nullopt, "[[point]]\ncell = [9, 9]\nradius = 3\nactive = true\n",
         "add point "},
        {place::Object{3, 1, "trees"}, std::nullopt,
         "[[object]]\nkind = \"trees\"\ncell = [3, 1]\n", "add object "},
    };
    // A new fixture for each case keeps the ids starting at 1 and the undo history at one step.
    for (const Case& c : cases) {
        InLanguage en(i18n::Lang::En);
        Fixture f("title = \"t\"\n", {{"texts/en.toml", "# en\n"}});
        const auto id = f.ws.place("m", c.entry);
        ASSERT_TRUE(id) << id.error();
        EXPECT_EQ(*id, c.id);
        EXPECT_EQ(f.text(MAP), "title = \"t\"\n\n" + c.table);
        ASSERT_EQ(f.ws.history.undo.size(), 1u);
        EXPECT_EQ(f.ws.history.undo.back().label, c.label);
        if (c.id) {
            // Takes the kind out of the label: in "add building village_1" it starts at 4, after
            // "add ", and the next space is at 12, giving 8 characters, "building".
            const std::string kind = c.label.substr(4, c.label.find(' ', 4) - 4);
            EXPECT_EQ(f.text("texts/en.toml"),
                      "# en\n\n[m." + kind + "." + *c.id + "]\nname = \"" + *c.id + "\"\n");
        } else {
            EXPECT_EQ(f.text("texts/en.toml"), "# en\n");
        }
        // One undo must take back both the map table and the name text.
        ASSERT_TRUE(f.ws.undo());
        EXPECT_EQ(f.text(MAP), "title = \"t\"\n");
        EXPECT_EQ(f.text("texts/en.toml"), "# en\n");
    }
}

// An id is the stem with the lowest free number from 1. A bare "village" uses up no number, and a
// gap is filled: with just village_2 taken the answer is village_1.
TEST(StudioPlace, IdsAreFreeAmongTheirOwnKind) {
    EXPECT_EQ(place::unique_id("village", {}), "village_1");
    EXPECT_EQ(place::unique_id("village", {"village", "village_1", "village_2"}), "village_3");
    EXPECT_EQ(place::unique_id("village", {"village_2"}), "village_1");
    // The ids are crossed on purpose: a building is called army_1 and an army village_1, so a
    // search across kinds would give other numbers.
    Fixture f(
        "[[building]]\nid = \"village_2\"\ntype = \"village\"\ncell = [1, 1]\n\n"
        "[[building]]\nid = \"army_1\"\ntype = \"x\"\ncell = [2, 2]\n\n"
        "[[army]]\nid = \"village_1\"\ncell = [3, 3]\n",
        {{"texts/en.toml", ""}});
    EXPECT_EQ(*f.ws.place("m", place::Building{5, 5, "village"}), "village_1");
    // village_1 was placed a line earlier and village_2 is in the file, so 3 is next.
    EXPECT_EQ(*f.ws.place("m", place::Building{6, 6, "village"}), "village_3");
    EXPECT_EQ(*f.ws.place("m", place::Army{7, 7, "feudal"}), "army_1");
    // An army's id comes from the word "army", not from its model, so "pagan" still continues the
    // count.
    EXPECT_EQ(*f.ws.place("m", place::Army{8, 8, "pagan"}), "army_2");
}

// With no language file at all, one is made for the interface language, here English, with a
// header comment ahead of the name.
TEST(StudioPlace, APackageWithoutLanguageFilesGainsOneUntilUndone) {
    InLanguage en(i18n::Lang::En);
    Fixture f;
    ASSERT_EQ(*f.ws.place("m", place::Building{1, 2, "village"}), "village_1");
    EXPECT_EQ(f.text("texts/en.toml"),
              "# Texts of one language: one key = \"text\" per line, grouped by its dotted "
              "parts.\n\n[m.building.village_1]\nname = \"village_1\"\n");
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    ASSERT_TRUE(f.ws.undo());
    EXPECT_EQ(f.text(MAP), "title = \"t\"\n");
    const auto after = f.ws.text_of("texts/en.toml");
    // After the undo the workspace may either forget the file or keep it empty; both are accepted,
    // as long as nothing counts as changed.
    EXPECT_TRUE(!after || after->empty());
    EXPECT_FALSE(f.ws.any_dirty());
    ASSERT_TRUE(f.ws.save_all());
    // Saving after the undo must not leave an empty language file on disk.
    EXPECT_FALSE(fs::exists(f.tmp / "texts/en.toml"));
}

// The interface is Russian but the package has German and French files. Both get the name, and no
// Russian file is added.
TEST(StudioPlace, TheNameGoesToEveryLanguageFileInOneStep) {
    InLanguage ru(i18n::Lang::Ru);
    Fixture f("title = \"t\"\n", {{"texts/de.toml", "# de\n"}, {"texts/fr.toml", "# fr\n"}});
    ASSERT_EQ(*f.ws.place("m", place::Army{1, 2, "feudal"}), "army_1");
    // Both files start with a five-byte comment line, which substr(5) cuts off so that one
    // expected text serves for the two.
    for (const char* file : {"texts/de.toml", "texts/fr.toml"})
        EXPECT_EQ(f.text(file).substr(5), "\n[m.army.army_1]\nname = \"army_1\"\n") << file;
    EXPECT_FALSE(f.ws.text_of("texts/ru.toml"));
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    ASSERT_TRUE(f.ws.undo());
    EXPECT_EQ(f.text("texts/de.toml"), "# de\n");
    EXPECT_EQ(f.text("texts/fr.toml"), "# fr\n");
}

TEST(StudioPlace, ATypeIsQuotedNotPasted) {
    Fixture f("title = \"t\"\n", {{"texts/en.toml", ""}});
    // A quote and a backslash both need escaping in a TOML string. Pasted in raw, the quote would
    // end the value early.
    const std::string type = "a\"b\\c";
    const auto id = f.ws.place("m", place::Building{1, 1, type});
    ASSERT_TRUE(id) << id.error();
    // The map is parsed again and its values compared, so the test does not depend on which way of
    // quoting was chosen.
    const auto doc = studio::toml::Document::parse(f.text(MAP));
    ASSERT_TRUE(doc);
    const auto& building = doc->root().get("building")->array.tables.front();
    EXPECT_EQ(building.get("type")->kv.value.string, type);
    // The first star unwraps the result and the second the optional id. The exact id is left open;
    // it must just match the one written.
    EXPECT_EQ(building.get("id")->kv.value.string, **id);
}

TEST(StudioPlace, AnUnparseableMapChangesNothing) {
    Fixture f("[[building]\n", {{"texts/en.toml", "# en\n"}});
    const auto id = f.ws.place("m", place::Building{1, 1, "village"});
    ASSERT_FALSE(id);
    EXPECT_NE(id.error().find("line 1"), std::string::npos) << id.error();
    EXPECT_EQ(f.text(MAP), "[[building]\n");
    EXPECT_EQ(f.text("texts/en.toml"), "# en\n");
    EXPECT_TRUE(f.ws.history.undo.empty());
    EXPECT_FALSE(f.ws.any_dirty());
}

}  // namespace place_test
}  // namespace
