/*
 * Keeps the diagnostic codes in one compile-time table and answers lookups from it. Both functions
 * hand out views of that table instead of copies, so their results stay valid for the whole run
 * and callers own nothing. The problem row of the diagnostics calls the lookup with a stored code
 * and keeps the pointer it gets, null included.
 */
#include "pack/diag/codes.h"

#include <array>

namespace pack::codes {

namespace {

// The array size is part of the type: a thirteenth entry does not compile until the 12 is raised,
// and a size larger than the list would leave blank entries at the end. Neighbouring string
// literals join without a separator, so each line break in an explanation has to be written as
// "\n".
constexpr std::array<Entry, 12> ENTRIES = {{
    {"D001", "dialog choice jumps to an unknown node",
     "A choice in a dialog names a node that the dialog does not have, so the\n"
     "player would be sent nowhere.\n"
     "Fix: spell the node id as it is written in the dialog, or add that node.\n"
     "Example: choice = { text = \"Leave\", goto = \"bye\" } needs a node named bye."},
    {"D002", "more than 5 dialog choices",
     "A dialog node offers more than 5 choices. The original game's window has room for 5,\n"
     "and the rest would not be shown.\n"
     "Fix: move some choices to a follow-up node, or merge similar ones."},
    {"M001", "map entry is outside the map",
     "A map entry (a unit, a building or a start point) has coordinates outside the map's\n"
     "width and height.\n"
     "Fix: move the entry inside the map. Coordinates start at 0 in the top left corner."},
    {"M002", "buildings overlap",
     "Two buildings cover the same tiles, so one of them cannot be placed.\n"
     "Fix: move one of the buildings, or shrink its footprint."},
    {"P001", "TOML syntax error",
     "A file is not valid TOML, so Morvek cannot read it. The line in the message is where\n"
     "the parser stopped; the real mistake is often just before it.\n"
     "Common causes: a missing quote, a missing \"]\" in a table name, or two keys\n"
     "with the same name in one table."},
    {"T001", "unknown trigger event",
     "A trigger's `when` names an event that Morvek does not have.\n"
     "Fix: use an event from `morvek-pack schema`, or check the spelling.\n"
     "Example: when = \"on_turn_start\" (not \"turn_start\")."},
    {"T002", "unknown trigger condition",
     "A condition in a trigger's `if` list is not one of the known conditions.\n"
     "Fix: use a condition from `morvek-pack schema`, or check the spelling."},
    {"T003", "unknown trigger action",
     "An action in a trigger's `then` list is not one of the known actions.\n"
     "Fix: use an action from `morvek-pack schema`, or check the spelling."},
    {"T004", "unknown name in a trigger",
     "A trigger refers to a unit, item, army, building or text key that the package or the\n"
     "install does not define.\n"
     "Fix: use the id of an existing entry. Install names are written as ka:<name>,\n"
     "for example unit = \"ka:knight\"."},
    {"T005", "action not supported yet",
     "This action (victory_to, travel, end_campaign, hero_figure or army_figure) is not\n"
     "supported yet in Morvek packages, and neither is start_battle with `rules = "
     "\"lua:\u2026\"`\n"
     "(a field battle). start_battle with `rules = \"ka\"` is supported: a KA battle with\n"
     "that army. The package cannot use the rest.\n"
     "Fix: remove the action, or replace it with one that is supported (see\n"
     "`morvek-pack schema`)."},
    {"V001", "unknown variable",
     "A trigger or dialog reads or sets a variable that no file declares.\n"
     "Fix: declare the variable in the package's variables file, or fix its name.\n"
     "Example: [variables] gold = 0 declares gold."},
    {"V002", "variable used with the wrong kind",
     "A variable is used as the wrong kind of value, for example a number is compared\n"
     "with a text, or a flag is increased.\n"
     "Fix: use the variable as its declared kind, or change its declaration."},
}};

}  // namespace

// The span covers the constant array itself, so its length follows the array size.
std::span<const Entry> entries() {
    return ENTRIES;
}

// Scans from the top, so the first of two equal codes would win. "T004" is found at the ninth
// entry, while "t004" runs through the table and gives null.
const Entry* find(std::string_view code) {
    // Codes of another length, such as "" or "T04", end here without a scan. A longer code added
    // to the table would never be found unless this check changes too.
    if (code.size() != 4) return nullptr;
    for (const Entry& e : ENTRIES)
        if (e.code == code) return &e;
    // A well-formed code without an entry is an ordinary result, so callers test for null before
    // they read a title.
    return nullptr;
}

}  // namespace pack::codes
