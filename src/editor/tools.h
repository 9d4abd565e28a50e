// The editing tools: pointer gestures on the map turned into commands. A
// stroke of painting, placing or erasing objects, and a move of a record,
// are one undo step each; every other gesture is one command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "editor/command.h"

namespace editor::doc {
struct EditorDoc;
}
namespace editor::palette {
struct Palette;
}

namespace editor::tools {

enum class TerrainMode : std::uint8_t { Brush, Fill, Rectangle };

namespace tool {
struct Terrain {
    TerrainMode mode = TerrainMode::Brush;
    std::uint32_t brush = 1;
    std::uint8_t surface = 0;
    bool operator==(const Terrain&) const = default;
};
// Selects and moves records.
struct Pick {
    bool operator==(const Pick&) const = default;
};
struct Objects {
    std::uint32_t brush = 1;
    std::uint8_t object_class = 0;
    std::uint8_t sprite = 0;
    bool operator==(const Objects&) const = default;
};
struct Erase {
    std::uint32_t brush = 1;
    command::EraseFilter filter = command::EraseFilter::Everything;
    bool operator==(const Erase&) const = default;
};
struct Building {
    std::uint8_t kind = 0;
    std::uint8_t picture_type = 0;
    std::uint8_t variant = 0;
    bool operator==(const Building&) const = default;
};
struct Army {
    bool operator==(const Army&) const = default;
};
struct Point {
    bool lantern = false;  // else an event point
    bool operator==(const Point&) const = default;
};
// Picks a hero class's start cell.
struct HeroStart {
    std::uint8_t hero_class = 0;  // 0 Knight, 1 Archmage, 2 Ranger
    bool operator==(const HeroStart&) const = default;
};
}  // namespace tool

using Tool = std::variant<tool::Terrain, tool::Pick, tool::Objects, tool::Erase, tool::Building,
                          tool::Army, tool::Point, tool::HeroStart>;

struct Cell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Cell&) const = default;
};

namespace drag {
// The grab offset is the record's stored position less the pressed cell.
struct Move {
    doc::Placed record;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    bool operator==(const Move&) const = default;
};
struct Stroke {
    Cell last;  // where the stroke was last applied
    bool operator==(const Stroke&) const = default;
};
struct Rectangle {
    Cell start;
    bool operator==(const Rectangle&) const = default;
};
struct Idle {
    bool operator==(const Idle&) const = default;
};
}  // namespace drag

using Drag = std::variant<drag::Move, drag::Stroke, drag::Rectangle, drag::Idle>;

struct ToolState {
    std::optional<std::string> message;  // the last refusal of `run`, translated
    Tool tool = tool::Pick{};
    std::optional<doc::Placed> selection;
    Drag drag = drag::Idle{};

    // Applies the command without a merge key: the id it created, or none
    // with the refusal in `message`.
    std::optional<std::uint32_t> run(doc::EditorDoc& doc, command::Command command);
    // The left button went down on a cell; nothing happens off the map.
    void press(doc::EditorDoc& doc, const palette::Palette& palette, std::int32_t x,
               std::int32_t y);
    // The pointer reached another cell with the button held.
    void drag_to(doc::EditorDoc& doc, std::int32_t x, std::int32_t y);
    // The button was let go over the cell.
    void release(doc::EditorDoc& doc, std::int32_t x, std::int32_t y);
    // Deletes the selected record, which is no longer selected either way.
    void delete_selected(doc::EditorDoc& doc);
};

// The cells from the first (not included) to the second, each a neighbour
// of the one before; ties step diagonally.
std::vector<Cell> line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

}  // namespace editor::tools
