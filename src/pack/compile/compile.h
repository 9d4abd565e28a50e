// The package compiler: one map of a package, with all of the package's
// units and items, as the older game's model — a scenario, rows of its unit
// and item tables — and the name tables through which the package story
// refers to units, items, armies and buildings.
//
// Every operation reads only its arguments and keeps no state, so maps may
// be compiled on several threads at once. A failure is a report of errors
// only: all unit and item failures together, else the first failure of the
// map (all terrain problems together).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ka/data/items.h"
#include "ka/data/units.h"
#include "ka/kam.h"
#include "pack/compile/ext.h"
#include "pack/load/package.h"

namespace ka::install {
struct KaInstall;
}

namespace pack::compile {

// What a compile borrows of the older game's tables.
struct KaTables {
    std::span<const ka::data::UnitDef> units;
    std::span<const ka::data::ArtefactDef> items;
    // An older-game unit id's picture frame, or none.
    std::function<std::optional<std::size_t>(std::uint32_t)> picture_frame;
};

template <class T>
using Failing = base::Result<T, std::string>;

// The package's texts in one language, the others as the fallback.
class Texts {
  public:
    Texts(const load::Package& package, std::string lang)
        : package_(&package), lang_(std::move(lang)) {}
    // The text of `key` in the chosen language, else in the first language
    // in code order that has it.
    Failing<std::string> get(std::string_view key) const;

  private:
    const load::Package* package_;
    std::string lang_;
};

// A package id -> 200 plus its place in the package's list; the first of
// two equal ids keeps its number. Keys borrow the package's id texts.
using Numbers = std::map<std::string_view, std::uint32_t, std::less<>>;
Numbers unit_ids(const load::Package& package);
Numbers item_ids(const load::Package& package);

// The unit number of a troop's or a leader's unit reference.
Failing<std::uint32_t> unit_of(std::string_view reference, const Numbers& units);

// A package unit's row with the older-game unit at the root of its bases.
struct UnitRow {
    ka::data::UnitDef row;
    std::uint32_t root = 0;
};
Failing<UnitRow> unit_def(const load::Package& package, const Numbers& units,
                          const KaTables& tables, const Texts& texts, std::string_view id,
                          std::uint32_t depth);
Failing<ka::data::ArtefactDef> item_def(const load::Package& package, const Numbers& items,
                                        const KaTables& tables, const Texts& texts,
                                        std::string_view id, std::uint32_t depth);

// Where each `[[object]]` entry of the map file went in the scenario.
struct ObjectOrder {
    std::string text;                  // the map text; filled by keep_object_text
    std::vector<std::uint32_t> order;  // per entry in file order: its object's index
    bool sorted = true;                // objects sorted by cell
    bool operator==(const ObjectOrder&) const = default;
};

// The compiled map's names, exact text: the later of two equal army,
// battle or building ids wins, the earlier unit or item.
class MapNames : public resolve::Resolve {
  public:
    std::map<std::string, std::uint8_t, std::less<>> battles;
    std::map<std::string, std::uint32_t, std::less<>> units;
    std::map<std::string, std::uint32_t, std::less<>> items;
    std::map<std::string, std::uint8_t, std::less<>> armies;
    std::map<std::string, std::uint16_t, std::less<>> buildings;

    std::optional<std::uint32_t> unit(std::string_view name) const override;
    std::optional<std::uint32_t> item(std::string_view name) const override;
    std::optional<std::uint8_t> army(std::string_view name) const override;
    std::optional<std::uint16_t> building(std::string_view name) const override;
};

struct Compiled {
    ka::kam::Scenario scenario;
    std::vector<ka::data::UnitDef> units;
    std::vector<ka::data::ArtefactDef> items;
    // (new unit id, picture frame of its root) where the frame is known.
    std::vector<std::pair<std::uint32_t, std::size_t>> unit_pictures;
    ObjectOrder object_order;
    MapNames names;
};

// The package's units and items, then map `map_id`, without the package
// check.
Outcome<Compiled> compile_map(const load::Package& package, const KaTables& tables,
                              std::string_view lang, std::string_view map_id);
// The studio's compile from the install's tables: the footprint test of
// the map's buildings, then compile_map.
Outcome<Compiled> compile_drawn(const load::Package& package, const ka::install::KaInstall& install,
                                std::string_view lang, std::string_view map_id);

// --- The map conversion -------------------------------------------------------

// Six troop slots of the first six entries: (unit, level - 1, count), a
// level of 0 staying 0.
Failing<std::array<std::uint8_t, 18>> troop_slots(std::span<const map::TroopSpec> troops,
                                                  const Numbers& units);

// The faction code of "player", "ally", "neighbour" or "enemy" (1 to 4).
std::optional<std::uint8_t> faction_code(std::string_view faction);

struct Converted {
    ka::kam::Scenario scenario;
    std::vector<std::uint32_t> positions;  // of the objects, per `[[object]]` entry
};
// `map`, the file `file` of map `id`, as a scenario.
Outcome<Converted> scenario_of(const load::Package& package, const Numbers& units,
                               const Texts& texts, std::string_view file, std::string_view id,
                               const map::MapFile& map);

// --- Buildings and objects ------------------------------------------------------

std::optional<std::uint8_t> building_code(std::string_view type);
// (width, height) of a type's building without `size`.
std::optional<std::pair<std::uint32_t, std::uint32_t>> default_footprint(std::string_view type);

struct OrderedObjects {
    std::vector<ka::kam::Object> objects;  // in scenario order
    std::vector<std::uint32_t> positions;  // per entry in file order
};
// Sorted stably by (y, x) when `sort` is set, else in file order.
OrderedObjects order_objects(std::vector<ka::kam::Object> objects, bool sort);

// Keeps the text of map `map_id`'s file in `compiled` (invalid UTF-8 as
// U+FFFD; empty when the file is missing). An unknown map changes nothing.
void keep_object_text(const load::Package& package, Compiled& compiled, std::string_view map_id);

// The objects of a TOML fragment of `[[object]]` tables, in its order.
Failing<std::vector<ka::kam::Object>> objects_of_fragment(std::string_view file,
                                                          std::string_view text);

}  // namespace pack::compile
