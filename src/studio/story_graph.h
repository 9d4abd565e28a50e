// The story of one map: its triggers and the dialogs they can reach, with
// the node ids the studio remembers a selection by and each trigger's event
// in one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/triggers/pack_story.h"

namespace pack::load {
struct Package;
}

namespace studio::story_graph {

enum class NodeKind : std::uint8_t { Dialog = 0, Trigger = 1 };

struct Node {
    std::string id;  // "d:" or "t:" and the dialog's or trigger's id
    std::string label;
    std::string detail;  // a trigger's event text
    std::string file;
    NodeKind kind = NodeKind::Dialog;
    bool refused = false;  // a dialog of its file that the reader refused
    bool operator==(const Node&) const = default;
};

struct Story {
    std::string map;
    std::vector<Node> nodes;  // the dialogs, then the triggers
};

// The map's triggers (those of the map and those without `map`) and the
// dialogs they open, wait on or end with, those defined in the map's
// dialogs file, and those reached from their choices; a dialog so named
// that the reader refused comes after the others, marked.
Story build(const pack::load::Package& package, std::string_view map);
// "t:" and the trigger's id.
std::string trigger_id(std::string_view id);
// The event's kind word and its arguments: "hero_enters Cell(3, 4)".
std::string event_text(const pack::triggers::Event& event);

}  // namespace studio::story_graph
