// The Inspector's field model: keys and types, shown texts, typed inputs.
#include "studio/inspect.h"

#include <gtest/gtest.h>

#include <map>

#include "pack/map/map.h"
#include "studio/splice.h"

namespace {
namespace inspect_test {

using namespace studio::inspect;
using studio::edit::Kind;
using studio::edit::Locator;

// set and reset take a locator and no map text, so these entries need not exist anywhere for the
// key and input tests. GUARDS and HERO are also used against real text further down.
const Locator GUARDS{"maps/m1/map.toml", Kind::Army, "guards", 0};
const Locator HERO{"maps/m1/map.toml", Kind::Hero, std::nullopt, 0};
const Locator POINT{"maps/m1/map.toml", Kind::Point, std::nullopt, 0};
const Locator VILLAGE{"maps/m1/map.toml", Kind::Building, "village", 0};
const Locator STONE{"maps/m1/map.toml", Kind::Object, std::nullopt, 0};

TEST(StudioInspect, KnownKeysAndTypes) {
    // Keys are matched by kind and by exact case: gold belongs to an army, Gold does not, and a
    // hero has no id. reset and set make the same check first and answer with the same message.
    EXPECT_TRUE(known(Kind::Army, "gold"));
    EXPECT_EQ(known(Kind::Hero, "id").error(), "[[hero]] has no key `id`");
    EXPECT_EQ(known(Kind::Army, "Gold").error(), "[[army]] has no key `Gold`");
    EXPECT_EQ(reset(HERO, "id").error(), "[[hero]] has no key `id`");
    EXPECT_EQ(set(HERO, "id", "x").error(), "[[hero]] has no key `id`");
    // The type follows the kind and the key together, and it decides how set reads typed text: a
    // Cell becomes a move, an Int is held to a range, Raw is taken as a TOML value and Text is
    // quoted.
    EXPECT_EQ(ty_of(Kind::Hero, "cell"), Ty::Cell);
    EXPECT_EQ(ty_of(Kind::Building, "gold_max"), Ty::Int);
    EXPECT_EQ(ty_of(Kind::Point, "active"), Ty::Bool);
    EXPECT_EQ(ty_of(Kind::Building, "garrison"), Ty::Raw);
    EXPECT_EQ(ty_of(Kind::Object, "sprite"), Ty::Int);
    EXPECT_EQ(ty_of(Kind::Object, "kind"), Ty::Text);
    // The label names the entry by its kind and id; it is what a reader of the undo list would see
    // for this edit.
    const auto r = reset(GUARDS, "gold");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->label(), "remove gold from army guards");
}

TEST(StudioInspect, TypedInputs) {
    // One row per typed text. The three shapes of change and the error are folded into one result
    // string, so a single comparison covers them all.
    struct Case {
        const Locator* loc;
        std::string key;
        std::string typed;
        std::string result;  // the new value's text, "move x y", "list n", or the error
    };
    // An army's gold refused: the range the game plays (the map's reader
    // takes 32 bits, the world reads 16, signed), then the text as typed.
    const std::string U32 = "`gold` plays from 0 to 32767, not ";
    // Numbers are trimmed and may have one leading plus, but the error quotes the text untrimmed,
    // as for " 1_000 ". The rows sit on both sides of each limit: 32767 for gold and mana, 65535
    // for gold_max and income, 255 for radius and sprite. A cell takes exactly two whole numbers,
    // with or without brackets, and may be negative; 2147483648 is one more than a signed 32-bit
    // number holds. Names keep their outer spaces and get their quotes escaped, while true and
    // false must be in lower case.
    const std::vector<Case> cases = {
        {&GUARDS, "gold", " 42 ", "42"},
        {&GUARDS, "gold", "+7", "7"},
        {&GUARDS, "gold", "32767", "32767"},
        {&GUARDS, "gold", "32768", U32 + "\"32768\""},
        {&GUARDS, "gold", "4294967295", U32 + "\"4294967295\""},
        {&GUARDS, "gold", "4294967296", U32 + "\"4294967296\""},
        {&GUARDS, "gold", "-1", U32 + "\"-1\""},
        {&GUARDS, "gold", "-9223372036854775808", U32 + "\"-9223372036854775808\""},
        {&GUARDS, "gold", "", U32 + "\"\""},
        {&GUARDS, "gold", "-", U32 + "\"-\""},
        {&GUARDS, "gold", " 1_000 ", U32 + "\" 1_000 \""},
        {&GUARDS, "gold", "4.5", U32 + "\"4.5\""},
        {&GUARDS, "gold", "0x10", U32 + "\"0x10\""},
        {&GUARDS, "gold", "99999999999999999999999", U32 + "\"99999999999999999999999\""},
        {&GUARDS, "gold", "+-1", U32 + "\"+-1\""},
        {&HERO, "gold", "32767", "32767"},
        {&HERO, "gold", "40000", "`gold` plays from 0 to 32767, not \"40000\""},
        {&HERO, "mana", "32767", "32767"},
        {&HERO, "mana", "40000", "`mana` plays from 0 to 32767, not \"40000\""},
        {&HERO, "mana", "-5", "`mana` plays from 0 to 32767, not \"-5\""},
        {&VILLAGE, "gold_max", "65535", "65535"},
        {&VILLAGE, "income", "65536",
         "`income` takes a whole number from 0 to 65535, not \"65536\""},
        {&POINT, "radius", "255", "255"},
        {&POINT, "radius", "256", "`radius` takes a whole number from 0 to 255, not \"256\""},
        {&STONE, "sprite", "255", "255"},
        {&STONE, "sprite", "rock", "`sprite` takes a whole number from 0 to 255, not \"rock\""},
        {&STONE, "kind", "7", "\"7\""},
        {&POINT, "active", "True", "`active` takes true or false, not \"True\""},
        {&POINT, "active", " false ", "false"},
        {&GUARDS, "cell", "[3, 4]", "move 3 4"},
        {&GUARDS, "cell", "3,4", "move 3 4"},
        {&GUARDS, "cell", " 3 , 4 ", "move 3 4"},
        {&GUARDS, "cell", "[[3, 4]]", "move 3 4"},
        {&GUARDS, "cell", "-1, 2", "move -1 2"},
        {&GUARDS, "cell", "3", "`cell` takes x, y, not \"3\""},
        {&GUARDS, "cell", "1, 2, 3", "`cell` takes x, y, not \"1, 2, 3\""},
        {&GUARDS, "cell", "a, 2", "`cell` takes x, y, not \"a, 2\""},
        {&GUARDS, "cell", "3.5, 4", "`cell` takes x, y, not \"3.5, 4\""},
        {&GUARDS, "cell", "2147483648, 0", "`cell` takes x, y, not \"2147483648, 0\""},
        {&GUARDS, "name", "  spaced  ", "\"  spaced  \""},
        {&GUARDS, "name", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {&GUARDS, "troops", " [1, 2] ", "list 2"},
        {&GUARDS, "leader", "{ unit = \"x\", name = \"n\" }", "{ unit = \"x\", name = \"n\" }"},
    };
    for (const Case& c : cases) {
        // The change is a variant: a cell gives a Move, a list of troops a SetList, and the other
        // keys here a Set. An input that is refused gives an error and no edit.
        const auto r = set(*c.loc, c.key, c.typed);
        std::string got;
        if (!r) {
            got = r.error();
        } else if (const auto* m = std::get_if<studio::edit::Move>(&r->change)) {
            got = "move " + std::to_string(m->x) + " " + std::to_string(m->y);
            // A Move carries no key, so its locator is compared instead.
            EXPECT_EQ(m->locator, *c.loc);
        } else if (const auto* l = std::get_if<studio::edit::SetList>(&r->change)) {
            got = "list " + std::to_string(l->values.size());
            EXPECT_EQ(l->key, c.key);
        } else {
            // Last alternative expected here; std::get throws if set ever returns another kind of
            // change, so a new kind cannot pass unnoticed.
            const auto& s = std::get<studio::edit::Set>(r->change);
            EXPECT_EQ(s.key, c.key);
            got = s.value.text();
        }
        EXPECT_EQ(got, c.result) << c.key << " = [" << c.typed << "]";
    }
    // The wording after the prefix is left open: the test asks that the key is named and that some
    // reason follows it.
    const auto words = set(GUARDS, "troops", "two words");
    ASSERT_FALSE(words);
    EXPECT_TRUE(words.error().starts_with("`troops`: ")) << words.error();
    EXPECT_GT(words.error().size(), std::string("`troops`: ").size());
}

TEST(StudioInspect, FieldsOfAnEntry) {
    // Each value is spelled in a way that a parse and reprint would lose: uneven spaces in the
    // cell, a comment after it, a comment and a line break inside the troops. The leader is a
    // sub-table instead of an inline value.
    const std::string text =
        "[[army]]\nid = \"guards\"\nname = \"say \\\"hi\\\"\"\ncell = [ 3,  4 ]  # here\ngold = "
        "100\n"
        "troops = [ # two\n  1, 2 ]\n[army.leader]\nunit = \"x\"\n";
    // The list has one field for each known key of the kind, whether the entry sets it or not, so
    // its size does not depend on the text.
    const auto fields = fields_of(text, GUARDS);
    ASSERT_EQ(fields.size(), studio::edit::known_keys(Kind::Army).size());
    std::map<std::string_view, std::optional<std::string>> by_key;
    for (const Field& f : fields) by_key[f.key] = f.value;
    EXPECT_EQ(fields[0].key, "id");
    EXPECT_EQ(fields[2].ty, Ty::Cell);
    // Strings are shown decoded, without quotes or escapes. Other values are shown as the file
    // spells them: the comment inside the troops stays, the one after the cell is left out.
    EXPECT_EQ(by_key["id"], "guards");
    EXPECT_EQ(by_key["name"], "say \"hi\"");
    EXPECT_EQ(by_key["cell"], "[ 3,  4 ]");
    EXPECT_EQ(by_key["gold"], "100");
    EXPECT_EQ(by_key["troops"], "[ # two\n  1, 2 ]");
    EXPECT_EQ(by_key["leader"], std::nullopt) << "a sub-table shows no value";
    EXPECT_EQ(by_key["ship"], std::nullopt);

    // The first text is not valid TOML, the second is valid but has no army. Both must still give
    // the full list of keys, with no values, instead of an error.
    for (const std::string& unreadable :
         {std::string("[[army]\n"), std::string("[[point]]\nid = \"p\"\n")}) {
        const auto none = fields_of(unreadable, GUARDS);
        ASSERT_EQ(none.size(), studio::edit::known_keys(Kind::Army).size());
        EXPECT_EQ(none[9].key, "battle");
        for (const Field& f : none) EXPECT_FALSE(f.value) << f.key;
    }
}

// Every key of every kind of entry, each set: a reset either leaves a map
// the game's reader takes or is refused, as for the army's cell.
TEST(StudioInspect, AResetNeverBreaksTheMap) {
    // A full map, so that each reset has something to remove. Each known key of the five kinds has
    // to appear here; a key added to known_keys must be added to this text as well.
    const std::string map =
        "title = \"m1.title\"\nstart_date = \"1300-04-01\"\n"
        "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
        "victory = { kind = \"defeat_all\" }\n\n"
        "[hero]\ncell = [5, 5]\nclasses = [\"knight\"]\ngold = 500\nmana = 10\n"
        "troops = [{ unit = \"guard\", count = 5 }]\n\n"
        "[[building]]\nid = \"fort\"\ntype = \"castle\"\nname = \"m1.fort\"\n"
        "description = \"m1.fort.about\"\ncell = [10, 10]\nsize = [2, 2]\n"
        "faction = \"enemy\"\nincome = 100\ngold_max = 900\n"
        "garrison = [{ unit = \"guard\", count = 2 }]\n"
        "recruit = [{ unit = \"guard\", start = 1, max = 4 }]\n\n"
        "[[army]]\nid = \"guards\"\nname = \"m1.guards\"\ncell = [30, 30]\n"
        "faction = \"enemy\"\nmodel = \"bandits\"\nship = \"pirates\"\ngold = 50\n"
        "troops = [{ unit = \"guard\", count = 8 }]\n"
        "leader = { unit = \"guard\", name = \"m1.boss\" }\nbattle = \"plain\"\n\n"
        "[[point]]\nid = \"well\"\ncell = [7, 7]\nradius = 2\nactive = true\n\n"
        "[[object]]\nkind = \"tree\"\ncell = [8, 8]\nsprite = 3\n";
    // The map must be readable before anything is removed, or a failure below would say nothing
    // about the reset.
    ASSERT_TRUE(pack::map::read(map)) << pack::map::read(map).error().message;
    // The building here is fort, so VILLAGE cannot be used: the locator has to match an entry of
    // this text for the edit to apply.
    const std::map<Kind, Locator> entries = {
        {Kind::Hero, HERO},
        {Kind::Building, {"maps/m1/map.toml", Kind::Building, "fort", 0}},
        {Kind::Army, GUARDS},
        {Kind::Point, POINT},
        {Kind::Object, {"maps/m1/map.toml", Kind::Object, std::nullopt, 0}},
    };
    std::size_t removed = 0;
    for (const auto& [kind, loc] : entries) {
        for (const std::string_view key : studio::edit::known_keys(kind)) {
            const auto r = reset(loc, key);
            // Refusal and required must agree in both directions: a required key is refused, and
            // any other key gives an edit.
            EXPECT_EQ(!r, required(kind, key)) << loc.name() << " " << key;
            if (!r) continue;
            // Applied to the full map each time, so one key is missing at a time and removals do
            // not add up.
            const auto text = studio::edit::apply_to_text(map, *r);
            ASSERT_TRUE(text) << loc.name() << " " << key << ": " << text.error();
            // An unchanged text would mean that the key was not in the map and that the reset
            // tested nothing.
            EXPECT_NE(*text, map) << loc.name() << " " << key;
            const auto read = pack::map::read(*text);
            // The streamed message is evaluated only on failure, so read.error() is not called on
            // a map that was read.
            EXPECT_TRUE(read) << loc.name() << " without " << key << ": " << read.error().message;
            ++removed;
        }
    }
    // Guards against a loop that passes because nearly every reset was refused.
    EXPECT_GT(removed, 10u);
    EXPECT_EQ(reset(GUARDS, "cell").error(),
              "[[army]] cannot be without `cell`: it has no base value");
}

}  // namespace inspect_test
}  // namespace
