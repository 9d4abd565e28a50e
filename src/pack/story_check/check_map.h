// The story checks against one map: the armies, buildings, cells and areas
// that the triggers working on the map, and the dialogs they open, name but
// the map does not have; a map army that the story also spawns; and an army
// at a building whose greeting never moves it out of the way.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pack/diag/diag.h"
#include "pack/load/package.h"
#include "rules/triggers/pack_story.h"

namespace pack::triggers {

// What the checks of one map know of it.
struct Scope {
    std::vector<std::string> opened;  // dialogs to examine, the last added first
    std::string map;
    const std::set<std::string>& armies;
    const std::set<std::string>& buildings;
    std::set<std::string> spawned;  // by spawn_army anywhere in the package
    diag::Report& report;
    std::int32_t width = 0;
    std::int32_t height = 0;

    void army(std::string_view file, std::uint32_t line, const std::string& name) const;
    void building(std::string_view file, std::uint32_t line, const std::string& name) const;
    // Cells are taken in 64 bits, so that an area's last cell is reported as
    // computed.
    void cell(std::string_view file, std::uint32_t line, std::string_view label, std::int64_t x,
              std::int64_t y) const;
    // An area's first and last cells.
    void place(std::string_view file, std::uint32_t line, std::string_view label,
               const CellOrArea& place) const;
    void cond(std::string_view file, std::uint32_t line, const Cond& cond) const;
    // Also pushes the dialog a `dialog` or `ending` action opens.
    void action(std::string_view file, std::uint32_t line, const Action& action);
};

// Whether a trigger works on the map: it names none, or this one.
bool works_on(const Trigger& trigger, std::string_view map);

void check_map_refs(const load::Package& package, std::string_view map, std::int32_t width,
                    std::int32_t height, const std::set<std::string>& armies,
                    const std::set<std::string>& buildings, diag::Report& report);

// One army of the map, as the map checker finds it.
struct Greeter {
    std::string army;
    std::uint32_t line = 0;    // of its entry in the map file
    bool at_building = false;  // on a building's footprint or next to it
};

void check_greeters(const load::Package& package, std::string_view map,
                    const std::vector<Greeter>& greeters, std::string_view map_file,
                    diag::Report& report);

}  // namespace pack::triggers
