/*
 * Builds the table of story words at compile time and finds the nearest word for a misspelt one.
 * Small builders make value kinds, these go into named key lists, and event, cond and action join
 * a list with a name, a description and an example into an entry. Entries hold spans and views,
 * not copies, so the lists they point to are constants at namespace scope. The table states the
 * form of single values; rules that link several keys, such as "give one of them", appear only in
 * the descriptions. At run time nearest reads the names and aliases of the table and changes
 * nothing.
 */
#include "pack/vocab/vocab.h"

#include <algorithm>

#include "pack/vocab/closest.h"

namespace pack::vocab {

namespace {

// For forms that need no further data; noun, bounds and words keep their empty defaults.
constexpr ValueKind of(Form form) {
    return ValueKind{form};
}
// The noun says what the name refers to, so id("building") and id("army") share a form and differ
// only in this text.
constexpr ValueKind id(std::string_view noun) {
    return ValueKind{Form::Id, noun};
}
// The fields are filled by position, with {} standing in for the noun. Swapped bounds would still
// compile, so min has to come first.
constexpr ValueKind range(std::int64_t min, std::int64_t max) {
    return ValueKind{Form::Range, {}, min, max};
}
// Keeps only a span over the words, so the array passed in must outlive the table; the callers
// pass constants of this file.
constexpr ValueKind one_of(std::span<const std::string_view> words) {
    return ValueKind{Form::OneOf, {}, 0, 0, words};
}

// Has no default, since a required key is never left out of a valid table.
constexpr Key required(std::string_view name, ValueKind value) {
    return Key{name, value, std::nullopt, true};
}
// Neither required nor given a default: leaving the key out is allowed, and no value is put in its
// place.
constexpr Key optional(std::string_view name, ValueKind value) {
    return Key{name, value, std::nullopt, false};
}
// The default is held as text whatever the form, as in "5" for a number or "true" for a boolean.
// Nothing here checks it against the value kind, so the two must be kept in step by hand.
constexpr Key with_default(std::string_view name, ValueKind value, std::string_view default_) {
    return Key{name, value, default_, false};
}

// Shared by the conditions var and gold, which choose different defaults from it; both defaults
// must stay in this list.
constexpr std::array<std::string_view, 6> COMPARISONS = {"==", "!=", "<", "<=", ">", ">="};
// Serves the key `of` of three actions, each with the default "army", so that word has to remain
// here.
constexpr std::array<std::string_view, 2> ARMY_OR_BUILDING = {"army", "building"};
// Used for `towards` alone; the `faction` keys take Form::Faction instead and do not read this
// list.
constexpr std::array<std::string_view, 4> SIDES = {"player", "ally", "neighbour", "enemy"};
// A list of one word makes "player" the only value that restore_army takes.
constexpr std::array<std::string_view, 1> PLAYER = {"player"};
// These are not entries of their own. They are read in nearest, which answers with restore_army
// when a word is close to one of them.
constexpr std::array<std::string_view, 3> RESTORE_ARMY_ALIASES = {"heal_army", "heal_squad",
                                                                  "restore_squad"};

// One constant for the nine key lists that take a garrison, so a change to its form or to its
// being optional reaches all of them.
constexpr Key GARRISON = optional("garrison", id("building"));

// Events.
constexpr std::array<Key, 1> AT_PLACE = {required("at", of(Form::Place))};
// Shared by hero_enters_building, building_captured and building_lost; a key added here is added
// to all three events.
constexpr std::array<Key, 1> BUILDING = {required("building", id("building"))};
// Shared by army_defeated and hero_meets_army.
constexpr std::array<Key, 1> ARMY = {required("army", id("army"))};
// Both are required, so a choice is always named together with its dialog.
constexpr std::array<Key, 2> DIALOG_CHOICE = {required("dialog", id("dialog")),
                                              required("choice", id("choice"))};
constexpr std::array<Key, 1> VAR = {required("var", id("variable"))};
// Both places are optional because an event with neither stands for any arrival of that army.
constexpr std::array<Key, 3> ARMY_ARRIVES = {required("army", id("army")),
                                             optional("at", of(Form::Cell)),
                                             optional("building", id("building"))};

// Conditions.
constexpr std::array<Key, 2> VAR_KEYS = {with_default("op", one_of(COMPARISONS), "=="),
                                         required("value", of(Form::VarValue))};
// A cell and not a place: the form has no [x, y, w, h] area here, unlike the value of hero_at.
constexpr std::array<Key, 1> ARMY_AT = {required("at", of(Form::Cell))};
// With the default "true" a condition that omits `value` asks for the character's presence; value
// = false turns the question round.
constexpr std::array<Key, 4> HAS_NAMED_UNIT = {
    required("unit", of(Form::Unit)), with_default("in", of(Form::Holder), "player"), GARRISON,
    with_default("value", of(Form::Bool), "true")};
constexpr std::array<Key, 2> HAS_ITEM = {with_default("in", of(Form::Holder), "player"), GARRISON};
// The default differs from that of var: gold = 100 alone means at least 100, while a var without
// `op` is compared for equality.
constexpr std::array<Key, 1> GOLD = {with_default("op", one_of(COMPARISONS), ">=")};
constexpr std::array<Key, 1> ARMY_ALIVE = {with_default("value", of(Form::Bool), "true")};
constexpr std::array<Key, 1> BUILDING_OWNER = {required("faction", of(Form::Faction))};
// With `all` left out, one unit holding the spell is enough.
constexpr std::array<Key, 3> HAS_SPELL = {with_default("in", of(Form::Holder), "player"), GARRISON,
                                          with_default("all", of(Form::Bool), "false")};

// Actions.
constexpr std::array<Key, 1> SET = {required("value", of(Form::VarValue))};
// The limits are optional one by one, so a variable can be bounded on one side only. With max = 5,
// adding 1 to a variable at 5 leaves it at 5.
constexpr std::array<Key, 3> ADD = {required("value", of(Form::Int)),
                                    optional("min", of(Form::Int)), optional("max", of(Form::Int))};
// Unlike the limits of add, both bounds are required, as there is no value to draw without them.
// Their order is not expressed in this list.
constexpr std::array<Key, 2> RANDOM_VAR = {required("min", of(Form::Int)),
                                           required("max", of(Form::Int))};
// The default holder is "pack", where the other holder keys of this file default to "player".
constexpr std::array<Key, 2> GIVE_ITEM = {with_default("to", of(Form::Holder), "pack"), GARRISON};
constexpr std::array<Key, 1> GIVE_UNIT = {optional("named", id("named character"))};
constexpr std::array<Key, 2> GIVE_XP = {with_default("to", of(Form::Holder), "player"), GARRISON};
// Here `model` is a number from 0 to 12 with 5 as the default; in ARMY_FIGURE the key of the same
// name takes a model name. An army has no default place, side or troops, so those three are
// required.
constexpr std::array<Key, 4> SPAWN_ARMY = {
    required("at", of(Form::Cell)), required("faction", of(Form::Faction)),
    with_default("model", range(0, 12), "5"), required("troops", of(Form::Units))};
constexpr std::array<Key, 1> START_BATTLE = {required("rules", of(Form::Rules))};
// Both keys are optional because either one can give the destination, and marking one required
// would rule out the other. `to` is a building id here, not a holder as in GIVE_ITEM.
constexpr std::array<Key, 2> TELEPORT_ARMY = {optional("at", of(Form::Cell)),
                                              optional("to", id("building"))};
// `of` decides whether the id under set_faction is read as an army or as a building, so a building
// has to be named as such: of = "building".
constexpr std::array<Key, 2> SET_FACTION = {with_default("of", one_of(ARMY_OR_BUILDING), "army"),
                                            required("faction", of(Form::Faction))};
// Has the same `of` as SET_FACTION. The value runs over seven whole numbers, -3 to 3, with 0 in
// the middle.
constexpr std::array<Key, 3> SET_RELATION = {with_default("of", one_of(ARMY_OR_BUILDING), "army"),
                                             required("towards", one_of(SIDES)),
                                             required("value", range(-3, 3))};
// `garrison` is optional here since it only matters when the value of add_units is the word
// "garrison".
constexpr std::array<Key, 3> ADD_UNITS = {required("troops", of(Form::Units)),
                                          with_default("of", one_of(ARMY_OR_BUILDING), "army"),
                                          GARRISON};
// `minutes` is optional because permanent = true takes its place. When given it starts at 1, so a
// spell of 0 minutes is outside the range.
constexpr std::array<Key, 4> CAST_ON_ARMY = {with_default("in", of(Form::Holder), "player"),
                                             GARRISON, optional("minutes", range(1, 100000)),
                                             with_default("permanent", of(Form::Bool), "false")};
constexpr std::array<Key, 1> REMOVE_SPELLS = {GARRISON};
// The six keys are alternatives, so none can be marked required. `clear` has no default either: a
// filled-in value would count as a second goal beside the one written.
constexpr std::array<Key, 6> ARMY_GOAL = {
    optional("go_to", of(Form::Cell)),    optional("go_to_building", id("building")),
    optional("follow", of(Form::Target)), optional("patrol", of(Form::Cells)),
    optional("attack", of(Form::Target)), optional("clear", of(Form::Bool))};
// Step time is 100 / percent of the normal: 50 doubles it, 150 brings it to two thirds, and the
// limits 10 and 1000 give ten times and one tenth. The lower limit also keeps 0 out of that
// division.
constexpr std::array<Key, 1> ARMY_SPEED = {required("percent", range(10, 1000))};
// Either key can give the figure, so both are optional; the choice of exactly one is left to the
// description.
constexpr std::array<Key, 2> ARMY_FIGURE = {optional("unit", of(Form::Unit)),
                                            optional("model", of(Form::Model))};
constexpr std::array<Key, 2> REMOVE_UNIT = {with_default("in", of(Form::Holder), "player"),
                                            GARRISON};
// Without `next` the victory names no following map.
constexpr std::array<Key, 1> VICTORY = {optional("next", id("map"))};
// `at` is the name of a point on the target map and so plain text, not the [x, y] cell that the
// same key means in most other lists.
constexpr std::array<Key, 1> TRAVEL = {optional("at", of(Form::Text))};
// Both texts are required even when the quest is already active, so an update always replaces the
// two together.
constexpr std::array<Key, 2> QUEST = {required("title", of(Form::Text)),
                                      required("text", of(Form::Text))};

// Takes no value kind, because an event is named under the key `event` and its name is not a key
// itself. Conditions and actions are written the other way, with the name as the key: { gold = 100
// }.
constexpr Entry event(std::string_view name, std::span<const Key> keys,
                      std::string_view description, std::string_view example) {
    return Entry{name, Section::Event, of(Form::Event), keys, {}, description, example};
}
// The value kind describes what follows the condition's own name; `keys` lists only what may stand
// beside it.
constexpr Entry cond(std::string_view name, ValueKind value, std::span<const Key> keys,
                     std::string_view description, std::string_view example) {
    return Entry{name, Section::Condition, value, keys, {}, description, example};
}
// Differs from cond in the section alone, so an entry built with the wrong one still compiles but
// lands in the wrong part of the language.
constexpr Entry action(std::string_view name, ValueKind value, std::span<const Key> keys,
                       std::string_view description, std::string_view example) {
    return Entry{name, Section::Action, value, keys, {}, description, example};
}

// Works on its own copy of the entry and returns it, so aliases can be added without another
// parameter on the three builders. restore_army is the one entry that uses it.
constexpr Entry with_aliases(Entry e, std::span<const std::string_view> aliases) {
    e.aliases = aliases;
    return e;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; constexpr alone would
// keep it local to this file. The size is written out there and here, so adding an entry means
// changing both numbers.
constexpr std::array<Entry, 55> ENTRIES = {{
    event("game_start", {},
          "The story starts, and the opening dialogs wait for the map's first moment.",
          R"({ event = "game_start" })"),
    event("day_start", {}, "Each midnight.", R"({ event = "day_start" })"),
    event("week_start", {},
          "Each midnight of a day that is a multiple of 7 from year 0 (the clock has no weeks).",
          R"({ event = "week_start" })"),
    event("new_moon", {},
          "Each midnight of a day that is a multiple of 28 from year 0 (no moon is modelled).",
          R"({ event = "new_moon" })"),
    event("hero_enters", AT_PLACE, "The hero steps onto a cell, or into an area.",
          R"({ event = "hero_enters", at = [12, 7] })"),
    event("hero_enters_building", BUILDING, "The hero enters a building.",
          R"({ event = "hero_enters_building", building = "castle" })"),
    event("army_defeated", ARMY, "The player beats that army in a battle.",
          R"({ event = "army_defeated", army = "guard" })"),
    event("building_captured", BUILDING,
          "The hero takes that building, by walking in or by beating its garrison.",
          R"({ event = "building_captured", building = "castle" })"),
    event("building_lost", BUILDING,
          "A building the player owned changes owner, by the AI or by a set_faction.",
          R"({ event = "building_lost", building = "mill" })"),
    event("sim_victory", {},
          "Developer only: morvek-pack sim --auto-win-after raises it before a map's victory, the "
          "game never does.",
          R"({ event = "sim_victory" })"),
    event("dialog_choice", DIALOG_CHOICE, "The player picks that choice of that dialog.",
          R"({ event = "dialog_choice", dialog = "gate", choice = "pay" })"),
    event("var_changed", VAR, "That variable changes its value.",
          R"({ event = "var_changed", var = "dread" })"),
    event("army_arrives", ARMY_ARRIVES,
          "An army with an army_goal reaches its cell or walks into its building (at or "
          "building, or neither for any arrival).",
          R"({ event = "army_arrives", army = "guard", at = [4, 5] })"),
    event("hero_meets_army", ARMY,
          "The hero steps onto that army or it greets him: its triggers run before any battle, "
          "and one that fires means no battle.",
          R"({ event = "hero_meets_army", army = "patrol" })"),

    cond("var", id("variable"), VAR_KEYS,
         "A variable compares with a value (true or false variables take only == and !=).",
         R"({ var = "dread", op = ">=", value = 3 })"),
    cond("random", range(0, 100), {},
         "True with that percent, drawn from the package's own generator.", R"({ random = 30 })"),
    cond("hero_at", of(Form::Place), {}, "The hero stands on that cell, or in that area.",
         R"({ hero_at = [3, 4, 2, 2] })"),
    cond("army_at", id("army"), ARMY_AT, "The army is on the map at that cell.",
         R"({ army_at = "guard", at = [5, 6] })"),
    cond("has_named_unit", id("named character"), HAS_NAMED_UNIT,
         "A named character of that unit type is alive in that army or garrison (value = false: "
         "he is not there).",
         R"({ has_named_unit = "kord", unit = "ka:swordsman", in = "player" })"),
    cond("has_item", of(Form::Item), HAS_ITEM,
         "The item is in the pack, or worn by that holder's units (a garrison's pack too).",
         R"({ has_item = "ka:item/viking_sword", in = "player" })"),
    cond("gold", of(Form::Int), GOLD, "The hero's gold compares with that number.",
         R"({ gold = 100, op = ">=" })"),
    cond("army_alive", id("army"), ARMY_ALIVE,
         "The army stands on the map and is not beaten (value = false: it is gone).",
         R"({ army_alive = "guard", value = false })"),
    cond("building_owner", id("building"), BUILDING_OWNER, "The building belongs to that faction.",
         R"({ building_owner = "castle", faction = "player" })"),
    cond("has_spell", of(Form::Spell), HAS_SPELL,
         "A unit holds the spell in a slot that has not run out (all = true: every unit does).",
         R"({ has_spell = "ka:spell/fireball", in = "rebels", all = true })"),

    action("set", id("variable"), SET,
           "The variable gets that value, and its change fires var_changed.",
           R"({ set = "held", value = true })"),
    action("add", id("variable"), ADD,
           "A number variable grows by value, clamped to min and max when they are given.",
           R"({ add = "crown", value = 1, min = -5, max = 5 })"),
    action("random_var", id("variable"), RANDOM_VAR,
           "A number variable gets a random value from min to max.",
           R"({ random_var = "dice", min = 1, max = 6 })"),
    action("dialog", id("dialog"), {}, "Opens the dialog, its choices shown at once.",
           R"({ dialog = "gate" })"),
    action("give_gold", of(Form::Int), {},
           "The hero's gold changes: a negative number takes gold, never below 0.",
           R"({ give_gold = 50 })"),
    action("give_item", of(Form::Item), GIVE_ITEM,
           "The item goes to a holder (the pack by default), or with garrison to a building's "
           "troops, else its pack.",
           R"({ give_item = "ka:item/viking_sword", to = "named:kord" })"),
    action("give_unit", of(Form::Unit), GIVE_UNIT,
           "A unit joins the hero's army, which drops its weakest unit when full, as in KA.",
           R"({ give_unit = "ka:swordsman", named = "kord" })"),
    action("give_xp", of(Form::Int), GIVE_XP,
           "Experience goes to a holder's units (the hero's army by default), or with garrison to "
           "a building's troops.",
           R"({ give_xp = 50, to = "rebels" })"),
    action(
        "spawn_army", id("army"), SPAWN_ARMY,
        "A new AI army appears on the map, steered by army_goal; an id already in use spawns "
        "nothing.",
        R"({ spawn_army = "rebels", at = [5, 6], faction = "enemy", troops = ["ka:swordsman"] })"),
    action("remove_army", id("army"), {}, "The army leaves the map (an event can bring it back).",
           R"({ remove_army = "rebels" })"),
    action("start_battle", id("army"), START_BATTLE,
           "The army meets the hero now, in that battle: ka, or a field battle run by a script.",
           R"({ start_battle = "guard", rules = "ka" })"),
    action("teleport_hero", of(Form::Cell), {}, "The hero's army moves to that cell.",
           R"({ teleport_hero = [10, 5] })"),
    action("teleport_army", id("army"), TELEPORT_ARMY,
           "The army moves to a cell (at) or into a building (to); give one of them.",
           R"({ teleport_army = "rebels", to = "castle" })"),
    action("set_faction", id("army or building"), SET_FACTION,
           R"(The army (or the building, with of = "building") changes faction.)",
           R"({ set_faction = "castle", of = "building", faction = "enemy" })"),
    action("set_relation", id("army or building"), SET_RELATION,
           "The army (or building) has that relation towards a side, from -3 to 3.",
           R"({ set_relation = "rebels", towards = "player", value = -3 })"),
    action(
        "add_units", id(R"(army, or "garrison")"), ADD_UNITS,
        R"(Units join an army, or a building's troops with add_units = "garrison" and garrison = "<building>".)",
        R"({ add_units = "rebels", troops = ["ka:archer"] })"),
    action("cast_on_army", of(Form::Spell), CAST_ON_ARMY,
           "The spell goes into each unit's slot for minutes, or for good with permanent = true.",
           R"({ cast_on_army = "ka:spell/fireball", in = "rebels", minutes = 120 })"),
    action(
        "remove_spells", of(Form::Holder), REMOVE_SPELLS,
        R"(Every spell of the holder's units goes; with garrison and the value "garrison", those of a building's troops.)",
        R"({ remove_spells = "rebels" })"),
    action("remove_spell_from_book", of(Form::Spell), {}, "The hero's spell book drops that spell.",
           R"({ remove_spell_from_book = "ka:spell/fireball" })"),
    action("army_goal", id("army"), ARMY_GOAL,
           "The army walks to one goal (give exactly one key) instead of the AI's own choice; "
           "clear = true gives it back to the AI.",
           R"({ army_goal = "ghost", patrol = [[4, 5], [9, 5]] })"),
    action("army_speed", id("army"), ARMY_SPEED,
           "The army's steps take 100 divided by percent of their time (100 is the normal pace).",
           R"({ army_speed = "ghost", percent = 150 })"),
    action("hero_figure", of(Form::Figure), {},
           "The hero is drawn with a unit's map figure, or an army model's, and that stays saved.",
           R"({ hero_figure = { model = "bandits" } })"),
    action("army_figure", id("army"), ARMY_FIGURE,
           "The army is drawn with a unit's map figure or an army model's (give one of unit and "
           "model).",
           R"({ army_figure = "rebels", model = "bandits" })"),
    action("remove_unit", id("named character"), REMOVE_UNIT,
           "The named character leaves that holder, and his worn items go to the pack.",
           R"({ remove_unit = "kord", in = "guard" })"),
    action("victory", of(Form::Bool), VICTORY,
           "The scenario ends in victory; with next, the campaign goes to that map.",
           R"({ victory = true, next = "gavan" })"),
    action("defeat", of(Form::Bool), {}, "The scenario ends in defeat.", R"({ defeat = true })"),
    action("travel", id("map"), TRAVEL,
           "The campaign leaves this map for that one, at the point named by at (else its start), "
           "without a victory.",
           R"({ travel = "gavan", at = "gate" })"),
    action("ending", id("dialog"), {}, "The dialog shows, then the campaign ends with it.",
           R"({ ending = "end_free" })"),
    action("quest", id("quest"), QUEST,
           "An active diary entry is added, or its texts are updated when the id is already "
           "active.",
           R"({ quest = "ford", title = "ford.quest.title", text = "ford.quest.text" })"),
    action("complete_quest", id("quest"), {},
           "That diary entry moves to the completed ones, dated now (nothing when it is not "
           "active).",
           R"({ complete_quest = "ford" })"),
    with_aliases(action("restore_army", one_of(PLAYER), {},
                        "The hero's squad is healed to full and its fallen stand up again, for "
                        "nothing.",
                        R"({ restore_army = "player" })"),
                 RESTORE_ARMY_ALIASES),
}};

// For example, "heal_amy" is 7 edits from restore_army but 1 from its alias heal_army, so the
// answer is restore_army if that name is among the candidates. The result is a view of a
// candidate's characters, also when an alias matched, and lives no longer than they do.
std::optional<std::string_view> nearest(std::string_view word,
                                        std::span<const std::string_view> candidates) {
    std::optional<std::string_view> best;
    // Starting at 4 with a strict comparison admits distances 0 to 3. The bound is fixed and does
    // not grow with the word, unlike the limit in closest.
    std::size_t best_distance = 4;
    // `against` is the text measured and `name` the answer given for it; they differ only for
    // aliases.
    const auto consider = [&](std::string_view against, std::string_view name) {
        const std::size_t d = triggers::edit_distance(word, against);
        if (d < best_distance) {
            best = name;
            best_distance = d;
        }
    };
    // Runs before the aliases so that a candidate wins a tie with an alias.
    for (const std::string_view c : candidates) consider(c, c);
    for (const Entry& e : ENTRIES) {
        const auto it = std::find(candidates.begin(), candidates.end(), e.name);
        // An entry whose name the caller did not offer is skipped with its aliases, so the answer
        // is always one of the candidates.
        if (it == candidates.end()) continue;
        for (const std::string_view alias : e.aliases) consider(alias, *it);
    }
    // Stays empty when nothing lies within 3 edits, which includes an empty candidate list.
    return best;
}

}  // namespace pack::vocab
