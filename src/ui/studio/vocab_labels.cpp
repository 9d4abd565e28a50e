/*
 * Turns the story language's words into translated labels. Four constant tables pair each word
 * with an English text; a lookup walks a table from its start and translates the text it finds at
 * the moment of the call, so nothing is cached and there is no order of calls to keep. A word
 * without a row comes back as it is, so it still shows, only raw.
 */
#include "ui/studio/vocab_labels.h"

#include <array>
#include <span>
#include <utility>

#include "runtime/i18n.h"

namespace ui::studio::vocab_labels {

namespace {

using Label = std::pair<std::string_view, std::string_view>;

// The declared size must equal the number of rows: one row too many does not compile, and one too
// few leaves a pair of empty strings at the end, which an empty word would match.
constexpr std::array<Label, 14> EVENTS{{
    {"game_start", "Game starts"},
    {"day_start", "A new day starts"},
    {"week_start", "A new week starts"},
    {"new_moon", "New moon"},
    {"hero_enters", "Hero enters a place"},
    {"hero_enters_building", "Hero enters a building"},
    {"army_defeated", "Army is defeated"},
    {"building_captured", "Building is captured"},
    {"building_lost", "Building is lost"},
    {"sim_victory", "Simulated victory"},
    {"dialog_choice", "Player picks a dialog choice"},
    {"var_changed", "A variable changes"},
    {"army_arrives", "Army arrives"},
    {"hero_meets_army", "Hero meets an army"},
}};

constexpr std::array<Label, 10> CONDITIONS{{
    {"var", "Variable check"},
    {"random", "Random chance"},
    {"hero_at", "Hero is at a place"},
    {"army_at", "Army is at a place"},
    {"has_named_unit", "Has a named unit"},
    {"has_item", "Has an item"},
    {"gold", "Gold check"},
    {"army_alive", "Army is alive"},
    {"building_owner", "Building's owner"},
    {"has_spell", "Has a spell"},
}};

constexpr std::array<Label, 31> ACTIONS{{
    {"set", "Set a variable"},
    {"add", "Add to a variable"},
    {"random_var", "Random value into a variable"},
    {"dialog", "Open a dialog"},
    {"give_gold", "Give gold"},
    {"give_item", "Give an item"},
    {"give_unit", "Give a unit"},
    {"give_xp", "Give experience"},
    {"spawn_army", "Spawn an army"},
    {"remove_army", "Remove an army"},
    {"start_battle", "Start a battle"},
    {"teleport_hero", "Teleport the hero"},
    {"teleport_army", "Teleport an army"},
    {"set_faction", "Change faction"},
    {"set_relation", "Set relation"},
    {"add_units", "Add units"},
    {"cast_on_army", "Cast a spell on an army"},
    {"remove_spells", "Remove spells"},
    {"remove_spell_from_book", "Remove a spell from the book"},
    {"army_goal", "Army goal"},
    {"army_speed", "Army speed"},
    {"hero_figure", "Hero's figure"},
    {"army_figure", "Army's figure"},
    {"remove_unit", "Remove a unit"},
    {"victory", "Victory"},
    {"defeat", "Defeat"},
    {"travel", "Travel to a map"},
    {"ending", "Ending"},
    {"quest", "Add a quest"},
    {"complete_quest", "Complete a quest"},
    {"restore_army", "Restore an army"},
}};

// main_label() also searches this table with kind words, so a key equal to a kind word replaces
// that kind's own label there. Two do: "var" gives "Variable" instead of "Variable check", and
// "dialog" gives "Dialog" instead of "Open a dialog".
constexpr std::array<Label, 41> ARGS{{
    {"op", "Comparison"},
    {"at", "Place"},
    {"to", "To"},
    {"of", "Of kind"},
    {"in", "Held by"},
    {"all", "All"},
    {"min", "Minimum"},
    {"max", "Maximum"},
    {"var", "Variable"},
    {"unit", "Unit"},
    {"army", "Army"},
    {"next", "Next map"},
    {"text", "Text"},
    {"none", "none"},
    {"value", "Value"},
    {"named", "Named unit"},
    {"model", "Model"},
    {"go_to", "Go to"},
    {"clear", "Clear the goal"},
    {"title", "Title"},
    {"rules", "Rules"},
    {"troops", "Troops"},
    {"choice", "Choice"},
    {"follow", "Follow"},
    {"patrol", "Patrol"},
    {"attack", "Attack"},
    {"dialog", "Dialog"},
    {"faction", "Faction"},
    {"minutes", "Minutes"},
    {"towards", "Towards"},
    {"percent", "Percent"},
    {"building", "Building"},
    {"garrison", "Garrison"},
    {"permanent", "Permanent"},
    {"go_to_building", "Go to a building"},
    // The names of argument groups.
    {"dest", "Destination"},
    {"goal", "Goal"},
    {"holder", "Holder"},
    {"figure", "Looks like"},
    {"until", "Lasts"},
    {"where", "Where"},
}};

// The first match wins, so a word entered twice in a table would show its first label.
std::string label_in(std::span<const Label> table, std::string_view word) {
    for (const Label& l : table)
        if (l.first == word) return std::string(i18n::tr(l.second));
    return std::string(word);
}

}  // namespace

// A wrong group raises no error, the word is merely sought in another table: "gold" gives "Gold
// check" in group 1, but in group 2 it has no row and comes back as "gold".
std::string kind_label(std::uint8_t group, std::string_view word) {
    if (group == 0) return label_in(EVENTS, word);
    if (group == 1) return label_in(CONDITIONS, word);
    return label_in(ACTIONS, word);
}

std::string arg_label(std::string_view key) {
    return label_in(ARGS, key);
}

// Goes from the special case to the general one: "set" in group 2 gives "Variable" at once, "var"
// in group 1 gives "Variable" from ARGS, and "give_gold" in group 2, not being an argument key,
// falls through to "Give gold".
std::string main_label(std::uint8_t group, std::string_view word) {
    // The actions whose main value names a variable.
    if (group >= 2 && (word == "set" || word == "add" || word == "random_var"))
        return std::string(i18n::tr("Variable"));
    // label_in() would not do here: on a miss it returns the word itself, and the kind's own table
    // would never be tried.
    for (const Label& l : ARGS)
        if (l.first == word) return std::string(i18n::tr(l.second));
    return kind_label(group, word);
}

}  // namespace ui::studio::vocab_labels
