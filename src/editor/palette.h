// What the editor offers to place: the map object sprites and building
// pictures of the older game's art (or fixed tables without it), the
// buildings' sizes, the labels of building types and object classes, and the
// unit, item and spell names of the game's content.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ka/kam.h"

namespace ka::gfx {
struct ObjectSprites;
}
namespace rules::content {
class Content;
}

namespace editor::palette {

// A map object sprite: the object's class and its sprite number in the class.
struct ObjectPicture {
    std::uint8_t object_class = 0;
    std::uint8_t sprite = 0;
    auto operator<=>(const ObjectPicture&) const = default;
};

// A building picture and the building's size in cells.
struct BuildingPicture {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t picture_type = 0;  // 0 to 15, numbered as the building types
    std::uint8_t variant = 0;
    bool operator==(const BuildingPicture&) const = default;
};

// A building's size in cells.
struct Size {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    bool operator==(const Size&) const = default;
};

struct Palette {
    std::vector<ObjectPicture> objects;      // by class, then sprite; no repeats
    std::vector<BuildingPicture> buildings;  // by type, then variant; one each
    bool from_art = false;

    // The objects and buildings of the art's sprite records: group 0 gives
    // objects, group 1 buildings with their 8-byte size block; records with
    // codes or sizes past a byte are skipped, and the first record of a
    // picture wins.
    static Palette from_sprites(const ka::gfx::ObjectSprites& sprites);
    // The named object classes with a few sprites each, and variant 0 of
    // every building picture type but 0 at its default size.
    static Palette fallback();

    // The distinct classes of `objects`, ascending.
    std::vector<std::uint8_t> classes() const;
    bool has_object(std::uint8_t object_class, std::uint8_t sprite) const;
    // The first building picture of that type and variant.
    std::optional<BuildingPicture> picture(std::uint8_t picture_type, std::uint8_t variant) const;
    // That picture's size, else the type's default square.
    Size footprint(std::uint8_t picture_type, std::uint8_t variant) const;

    bool operator==(const Palette&) const = default;
};

// The side of the square a building of a picture type takes without a picture.
std::uint8_t default_size(std::uint8_t picture_type);

// "Palace" to "Obelisk" for types 0 to 15, else "Unknown building"; translated.
std::string_view building_type_label(std::uint8_t kind);
// "Grass hills" and the other named classes, else 'Class 7'; translated.
std::string object_class_label(std::uint8_t object_class);

// One entry of a name list or a picker.
struct Choice {
    std::string label;
    std::uint32_t id = 0;
    bool operator==(const Choice&) const = default;
};

// The building pickers' rows: each building's number and '#3 Name', or
// '#3 Town' (the type's label) when the trimmed name is empty.
std::vector<Choice> building_choices(const ka::kam::Scenario& scenario);

// The content's names in its order: units and items by their ids, spells
// by their 1-based place in the spell list.
struct Names {
    std::vector<Choice> units;
    std::vector<Choice> items;
    std::vector<Choice> spells;

    static Names from_content(const rules::content::Content& content);

    // "(none)" for 0, the first entry's label with the id, else the word (an
    // English literal) followed by ' #37'; translated.
    static std::string name(std::span<const Choice> list, std::uint32_t id, std::string_view word);

    bool operator==(const Names&) const = default;
};

}  // namespace editor::palette
