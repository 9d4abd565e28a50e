// The edits of a map: one `Command` for every change the editor makes,
// applied through `EditorDoc::apply_merging` (editor/doc.h), and the small
// record functions the panels and the commands share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ka/kam.h"

namespace rules::content {
class Content;
}

namespace editor::doc {

// A building, army or point by its 1-based place in its list.
namespace placed {
struct Building {
    std::uint16_t id = 0;
    bool operator==(const Building&) const = default;
};
struct Army {
    std::uint8_t id = 0;
    bool operator==(const Army&) const = default;
};
struct Point {
    std::uint8_t id = 0;
    bool operator==(const Point&) const = default;
};
}  // namespace placed

using Placed = std::variant<placed::Building, placed::Army, placed::Point>;

}  // namespace editor::doc

namespace editor::command {

// The record lists of a scenario, as bits of a mask in this order.
inline constexpr std::uint8_t TERRAIN = 1;
inline constexpr std::uint8_t OBJECTS = 2;
inline constexpr std::uint8_t BUILDINGS = 4;
inline constexpr std::uint8_t ARMIES = 8;
inline constexpr std::uint8_t POINTS = 16;
inline constexpr std::uint8_t EVENTS = 32;
inline constexpr std::uint8_t SETTINGS = 64;

// The scenario's texts, named characters and whole header.
struct Settings {
    std::string title;
    std::string description;
    std::string campaign_name;
    std::string next_map;
    std::vector<ka::kam::NamedCharacter> named_characters;
    ka::kam::Header header;
    bool operator==(const Settings&) const = default;
};

// Which objects an erase takes: all, hills, mountains and stones (classes
// 1 to 8), or trees and thickets (every other class).
enum class EraseFilter : std::uint8_t { Everything, Massifs, Vegetation };

// A brush of size n covers n × n cells around its centre (CellRect::brush).
struct PaintTerrain {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t brush = 0;
    std::uint8_t surface = 0;
};
struct FillTerrain {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint8_t surface = 0;
};
struct TerrainRectangle {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::uint8_t surface = 0;
};
struct PlaceObjects {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t brush = 0;
    std::uint8_t object_class = 0;
    std::uint8_t sprite = 0;
};
struct EraseObjects {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t brush = 0;
    EraseFilter filter = EraseFilter::Everything;
};
// Anchored at its bottom-right cell.
struct PlaceBuilding {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t kind = 0;
    std::uint8_t picture_type = 0;
    std::uint8_t variant = 0;
};
struct MoveBuilding {
    std::uint16_t id = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};
struct DeleteBuilding {
    std::uint16_t id = 0;
};
struct EditBuilding {
    std::unique_ptr<ka::kam::Building> building;
    std::uint16_t id = 0;
};
struct PlaceArmy {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};
struct MoveArmy {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t id = 0;
};
struct DeleteArmy {
    std::uint8_t id = 0;
};
struct EditArmy {
    std::unique_ptr<ka::kam::Army> army;
    std::uint8_t id = 0;
};
struct PlacePoint {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    bool lantern = false;
};
struct MovePoint {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t id = 0;
};
struct DeletePoint {
    std::uint8_t id = 0;
};
struct EditPoint {
    std::unique_ptr<ka::kam::Point> point;
    std::uint8_t id = 0;
};
struct EditSettings {
    std::unique_ptr<Settings> settings;
};
struct AddNamedCharacter {
    std::string name;
    std::uint8_t unit = 0;
};
struct RemoveNamedCharacter {
    std::uint8_t id = 0;
};
struct NewEvent {
    std::uint8_t kind = 0;
};
struct DuplicateEvent {
    std::uint16_t id = 0;
};
struct DeleteEvent {
    std::uint16_t id = 0;
};
struct EditEvent {
    std::unique_ptr<ka::kam::Event> event;
    std::uint16_t id = 0;
};
struct AttachEvent {
    doc::Placed holder;
    std::uint16_t event = 0;
};
struct DetachEvent {
    doc::Placed holder;
    std::uint16_t event = 0;
};

using Command =
    std::variant<PaintTerrain, FillTerrain, TerrainRectangle, PlaceObjects, EraseObjects,
                 PlaceBuilding, MoveBuilding, DeleteBuilding, EditBuilding, PlaceArmy, MoveArmy,
                 DeleteArmy, EditArmy, PlacePoint, MovePoint, DeletePoint, EditPoint, EditSettings,
                 AddNamedCharacter, RemoveNamedCharacter, NewEvent, DuplicateEvent, DeleteEvent,
                 EditEvent, AttachEvent, DetachEvent>;

// "Paint terrain", "Edit army" and the like: an English literal.
std::string_view label(const Command& command);

// The lists the command may change, as a mask of the bits above. Attaching
// and detaching touch the holder's list: an army's is none of them, and the
// events stand in for it (the command is then refused).
std::uint8_t touched(const Command& command);

}  // namespace editor::command

namespace editor::records {

// The first min(slots, count) slots.
std::span<const std::uint16_t> used_events(std::span<const std::uint16_t> slots,
                                           std::uint8_t count);

// Writes `id` into the first free slot and raises the count; false when the
// slots are full, the id is 0 or already among the used slots.
bool add_event(std::span<std::uint16_t> slots, std::uint8_t& count, std::uint16_t id);

// Takes out the used slot `index`, the later used slots moving up and the
// count dropping to the used length less one; false past the used slots.
bool remove_event(std::span<std::uint16_t> slots, std::uint8_t& count, std::size_t index);

// Goods slot 0 to 5 of the building, in both of its goods fields (the 8-bit
// one takes the low byte); later slots are ignored.
void set_goods(ka::kam::Building& building, std::size_t slot, std::uint16_t item);

// The tactical worth of the army's troops and leader at their levels; units
// the content lacks count 0.
std::int64_t army_strength(const ka::kam::Army& army, const rules::content::Content& content);

}  // namespace editor::records
