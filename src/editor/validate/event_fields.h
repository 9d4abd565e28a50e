// The fields of the 171-byte event record that a Hearth Update opcode or a
// second edit may name, by the byte offset of the field's first byte, with
// the label (English, translated when shown) the event editor lists them by.
// Each entry of a group of two or three has its own offset, a group of four
// only its first; the fields the game does not interpret have none.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace editor::validate {

struct EventField {
    std::uint8_t offset = 0;
    std::string_view label;
};

inline constexpr std::array<EventField, 90> EVENT_FIELDS = {{
    {0, "Group"},
    {1, "Event type"},
    {2, "Start time"},
    {6, "Repeat period"},
    {8, "Active duration"},
    {10, "Hero archetype"},
    {11, "Squad count"},
    {13, "Army strength"},
    {15, "Army inactive"},
    {16, "Patrol army"},
    {17, "Patrol change"},
    {18, "Check current stats"},
    {19, "Level"},
    {21, "Gold (condition)"},
    {25, "Holiness and mana (condition)"},
    {29, "Check buildings"},
    {30, "Building 1"},
    {31, "Building 2"},
    {32, "Building 3"},
    {33, "Building 1 owner"},
    {34, "Building 2 owner"},
    {35, "Building 3 owner"},
    {36, "Check named squads"},
    {37, "Squad 1 unit"},
    {38, "Squad 2 unit"},
    {39, "Squad 3 unit"},
    {40, "Squad 1 name"},
    {41, "Squad 2 name"},
    {42, "Squad 3 name"},
    {43, "Squad 1 owner"},
    {44, "Squad 2 owner"},
    {45, "Squad 3 owner"},
    {46, "Check artefacts"},
    {47, "Artefact 1"},
    {48, "Artefact 2"},
    {49, "Artefact 3"},
    {50, "Artefact 1 owner"},
    {51, "Artefact 2 owner"},
    {52, "Artefact 3 owner"},
    {53, "Check defeated armies"},
    {54, "Defeated army 1"},
    {55, "Defeated army 2"},
    {56, "Check happened (yes)"},
    {57, "Happened (yes) 1"},
    {59, "Happened (yes) 2"},
    {61, "Check not happened"},
    {62, "Not happened 1"},
    {64, "Not happened 2"},
    {66, "Check beaten armies"},
    {67, "Beaten army 1"},
    {68, "Beaten army 2"},
    {69, "Check happened (no)"},
    {70, "Happened (no) 1"},
    {72, "Happened (no) 2"},
    {74, "Meet army"},
    {75, "Army active"},
    {76, "Ask a question"},
    {77, "Relative event"},
    {79, "Relative delay (hours)"},
    {81, "Spell on the player"},
    {82, "Picture"},
    {83, "Experience change"},
    {85, "Gold change"},
    {89, "Mana change"},
    {93, "Spell learned 1"},
    {97, "Unit added 1"},
    {101, "Added unit 1 name"},
    {105, "Unit removed 1"},
    {109, "Removed unit 1 name"},
    {113, "Artefact gained 1"},
    {117, "Artefact lost 1"},
    {121, "Army activated 1"},
    {122, "Army activated 2"},
    {123, "Army deactivated"},
    {124, "Quest completed"},
    {126, "Delay (hours)"},
    {128, "Lantern 1"},
    {136, "Removed units go to"},
    {137, "New hero class"},
    {138, "Chained event"},
    {140, "Subordinate"},
    {141, "Once"},
    {142, "Added units come from"},
    {143, "Move to the hero"},
    {144, "Show army"},
    {145, "Hero has 1 HP"},
    {146, "Army at home"},
    {147, "Battle with army"},
    {148, "No meeting"},
    {149, "Repeat after yes"},
}};

// Whether a value is the offset of one of `EVENT_FIELDS`.
constexpr bool is_event_field(std::int32_t offset) {
    return std::any_of(EVENT_FIELDS.begin(), EVENT_FIELDS.end(),
                       [&](const EventField& f) { return f.offset == offset; });
}

}  // namespace editor::validate
