/*
 * Pins the vocabulary table `ENTRIES` and the word lookup `nearest` that offers a suggestion for a
 * misspelt name. The table is one flat list in three blocks, so the first test checks it by
 * position and the helpers below pick rows out by section or by name. `keys_of` turns a row's keys
 * into short strings, which keeps the expected rows readable. The last test passes its own
 * candidate lists to `nearest`, since the answer depends on which names are offered and in what
 * order.
 */
#include "pack/vocab/vocab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using pack::vocab::ENTRIES;
using pack::vocab::Form;
using pack::vocab::Section;

// Keeps table order, which matters twice: the first test compares the whole list of actions, and
// `nearest` settles ties by the order of its candidates.
std::vector<std::string_view> names_of(Section section) {
    std::vector<std::string_view> out;
    for (const auto& e : ENTRIES)
        if (e.section == section) out.push_back(e.name);
    return out;
}

TEST(PackVocab, EventsThenConditionsThenActions) {
    // 14 events, 10 conditions and 31 actions. ASSERT, because a shorter table would make the read
    // of `ENTRIES[54]` below run past its end.
    ASSERT_EQ(ENTRIES.size(), 55u);
    for (std::size_t i = 0; i < ENTRIES.size(); ++i) {
        // Indexes 0 to 13 are events, 14 to 23 conditions and 24 to 54 actions. Adding an event
        // moves both bounds, the total and the index 54; adding a condition moves the second
        // bound, the total and the 54.
        const Section want = i < 14   ? Section::Event
                             : i < 24 ? Section::Condition
                                      : Section::Action;
        EXPECT_EQ(ENTRIES[i].section, want) << ENTRIES[i].name;
    }
    EXPECT_EQ(names_of(Section::Action), (std::vector<std::string_view>{"set",
                                                                        "add",
                                                                        "random_var",
                                                                        "dialog",
                                                                        "give_gold",
                                                                        "give_item",
                                                                        "give_unit",
                                                                        "give_xp",
                                                                        "spawn_army",
                                                                        "remove_army",
                                                                        "start_battle",
                                                                        "teleport_hero",
                                                                        "teleport_army",
                                                                        "set_faction",
                                                                        "set_relation",
                                                                        "add_units",
                                                                        "cast_on_army",
                                                                        "remove_spells",
                                                                        "remove_spell_from_book",
                                                                        "army_goal",
                                                                        "army_speed",
                                                                        "hero_figure",
                                                                        "army_figure",
                                                                        "remove_unit",
                                                                        "victory",
                                                                        "defeat",
                                                                        "travel",
                                                                        "ending",
                                                                        "quest",
                                                                        "complete_quest",
                                                                        "restore_army"}));
    for (const auto& e : ENTRIES) {
        // Comparing two bools checks both directions: an event must have the event form, and
        // nothing else may have it.
        EXPECT_EQ(e.value.form == Form::Event, e.section == Section::Event) << e.name;
        EXPECT_FALSE(e.description.empty()) << e.name;
        // Examples are written as inline TOML tables, with a space inside each brace.
        EXPECT_TRUE(e.example.starts_with("{ ") && e.example.ends_with(" }")) << e.name;
        // Also two-way: `restore_army` must have aliases and no other entry may. Giving another
        // entry an alias means changing this line.
        EXPECT_EQ(e.aliases.empty(), e.name != "restore_army") << e.name;
    }
    // 54 is the last index, where `restore_army` stands. The aliases are copied into a vector so
    // that they can be compared with a list.
    EXPECT_EQ(std::vector<std::string_view>(ENTRIES[54].aliases.begin(), ENTRIES[54].aliases.end()),
              (std::vector<std::string_view>{"heal_army", "heal_squad", "restore_squad"}));
}

// `name` must be one that the table holds, since the search result is dereferenced as it is. The
// reference is to the row in `ENTRIES` itself, not to a copy.
const pack::vocab::Entry& entry(std::string_view name) {
    return *std::find_if(ENTRIES.begin(), ENTRIES.end(),
                         [&](const auto& e) { return e.name == name; });
}

// "name: form[ noun][ = default][ required]" for each key.
std::vector<std::string> keys_of(const pack::vocab::Entry& e) {
    std::vector<std::string> out;
    for (const auto& k : e.keys) {
        // The form is printed as the number behind the enum. Expected strings get theirs from
        // `form()`, so reordering `Form` changes both sides alike and no test has to know the
        // numbers.
        std::string s = std::string(k.name) + ": " + std::to_string(static_cast<int>(k.value.form));
        if (!k.value.noun.empty()) s += " " + std::string(k.value.noun);
        // The bounds are printed for a range alone; a key of another form shows nothing of its
        // `min` and `max`.
        if (k.value.form == Form::Range)
            s += " " + std::to_string(k.value.min) + ".." + std::to_string(k.value.max);
        // A key without a default prints no " = " at all, so a missing default and an empty one
        // look different.
        if (k.default_) s += " = " + std::string(*k.default_);
        if (k.required) s += " required";
        out.push_back(s);
    }
    return out;
}

// Must print a form the same way `keys_of` does, or no expected row would match.
std::string form(Form f) {
    return std::to_string(static_cast<int>(f));
}

// Checks a few rows in full, chosen to cover required keys, defaults, nouns, ranges and word
// lists. Descriptions and examples are compared letter for letter, so a change of wording in the
// table has to be made here too.
TEST(PackVocab, RowsAsWritten) {
    const auto& hero_enters = entry("hero_enters");
    EXPECT_EQ(hero_enters.description, "The hero steps onto a cell, or into an area.");
    EXPECT_EQ(hero_enters.example, R"({ event = "hero_enters", at = [12, 7] })");
    EXPECT_EQ(keys_of(hero_enters),
              (std::vector<std::string>{"at: " + form(Form::Place) + " required"}));

    const auto& has_spell = entry("has_spell");
    // `value` describes what is written against the entry's own name, here the spell; `keys`
    // describes the pairs beside it, such as `in` and `all`.
    EXPECT_EQ(has_spell.value.form, Form::Spell);
    EXPECT_EQ(
        has_spell.description,
        "A unit holds the spell in a slot that has not run out (all = true: every unit does).");
    EXPECT_EQ(has_spell.example,
              R"({ has_spell = "ka:spell/fireball", in = "rebels", all = true })");
    EXPECT_EQ(keys_of(has_spell),
              (std::vector<std::string>{"in: " + form(Form::Holder) + " = player",
                                        "garrison: " + form(Form::Id) + " building",
                                        "all: " + form(Form::Bool) + " = false"}));

    const auto& give_xp = entry("give_xp");
    EXPECT_EQ(give_xp.value.form, Form::Int);
    EXPECT_EQ(give_xp.description,
              "Experience goes to a holder's units (the hero's army by default), or with garrison "
              "to a building's troops.");
    EXPECT_EQ(give_xp.example, R"({ give_xp = 50, to = "rebels" })");
    EXPECT_EQ(keys_of(give_xp),
              (std::vector<std::string>{"to: " + form(Form::Holder) + " = player",
                                        "garrison: " + form(Form::Id) + " building"}));

    const auto& army_goal = entry("army_goal");
    EXPECT_EQ(army_goal.value.form, Form::Id);
    // The noun says what an id refers to: in the example, "ghost" is the id of an army.
    EXPECT_EQ(army_goal.value.noun, "army");
    EXPECT_EQ(army_goal.description,
              "The army walks to one goal (give exactly one key) instead of the AI's own choice; "
              "clear = true gives it back to the AI.");
    EXPECT_EQ(army_goal.example, R"({ army_goal = "ghost", patrol = [[4, 5], [9, 5]] })");
    // None of the six keys is marked required and none has a default. The rule that exactly one
    // must be given stands in the description; the key rows do not express it.
    EXPECT_EQ(keys_of(army_goal),
              (std::vector<std::string>{
                  "go_to: " + form(Form::Cell), "go_to_building: " + form(Form::Id) + " building",
                  "follow: " + form(Form::Target), "patrol: " + form(Form::Cells),
                  "attack: " + form(Form::Target), "clear: " + form(Form::Bool)}));

    // Index 2 is the third key, so moving the keys of `spawn_army` breaks this line. The string
    // reads as a range from 0 to 12 with 5 as default.
    EXPECT_EQ(keys_of(entry("spawn_army"))[2], "model: " + form(Form::Range) + " 0..12 = 5");
    // `keys_of` does not print a key's word list, so the comparison operators are checked directly
    // on the first key of `var`.
    const auto& op = entry("var").keys[0];
    EXPECT_EQ(std::vector<std::string_view>(op.value.words.begin(), op.value.words.end()),
              (std::vector<std::string_view>{"==", "!=", "<", "<=", ">", ">="}));
    // A noun can be a phrase with quotes of its own, hence the raw string.
    EXPECT_EQ(entry("add_units").value.noun, R"(army, or "garrison")");
}

TEST(PackVocab, NearestWordBelowFourThenByAlias) {
    // Both lists are named locals because the cases hold spans, which do not own their elements;
    // the vectors have to outlive the loop.
    const std::vector<std::string_view> events = names_of(Section::Event);
    // A short list in a chosen order rather than the full set of actions. `set` stands before
    // `add` for the tie case.
    const std::vector<std::string_view> actions = {"set",     "add",    "give_gold",   "give_xp",
                                                   "victory", "defeat", "restore_army"};
    struct Case {
        std::string_view word;
        std::span<const std::string_view> among;
        std::optional<std::string_view> want;
    };
    // Distance counts single-letter edits, and a change of case is one, so `Game_start` is 1 away
    // from `game_start`. `sxxx` reaches `set` in 3: two letters replaced and one dropped. `sd` is
    // 2 from both `set` and `add`, and the earlier one wins. `restore_squad` is 5 from
    // `restore_army`, past the limit, so it is found by its alias. With no candidates there is no
    // answer.
    const Case cases[] = {
        {"hero_enter", events, "hero_enters"},
        {"Game_start", events, "game_start"},
        {"zzzzzzzzzz", events, std::nullopt},
        {"give_gol", actions, "give_gold"},
        // Distance 3 is near enough, 4 is not.
        {"sxxx", actions, "set"},
        {"sxxxx", actions, std::nullopt},
        // The earlier of two at the same distance.
        {"sd", actions, "set"},
        {"heal_army", actions, "restore_army"},
        {"heal_squad", actions, "restore_army"},
        {"restore_squad", actions, "restore_army"},
        // An alias counts only for an entry among the candidates.
        {"heal_army", events, std::nullopt},
        {"x", {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pack::vocab::nearest(c.word, c.among), c.want) << c.word;
}

}  // namespace
