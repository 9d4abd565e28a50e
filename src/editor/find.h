// The editor's find: the hero starts, buildings, armies, points, events and
// map objects that a query names, either "#" and a number (the records with
// that number) or words that must all occur in a record's texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/validate/validate.h"
#include "ka/kam.h"
#include "runtime/search.h"

namespace editor::palette {
struct Names;
}

namespace editor::find {

// The most hits one search gives.
inline constexpr std::size_t MAX_HITS = 500;

// One searchable record.
struct Record {
    std::string place_text;  // 'Building 3', translated
    std::string name;        // the record's own name, may be empty
    std::vector<std::pair<std::string_view, std::string>> fields;  // translated label, text
    validate::Place place;
    std::uint32_t id = 0;  // 0 for a hero start
};

struct Hit {
    std::optional<search::Range> highlight;  // bytes of `label`
    std::string label;                       // 'Building 3: Castle Gorn'
    std::optional<std::string> detail;       // 'goods: Sword of kings'
    validate::Place place;
    bool operator==(const Hit&) const = default;
};

// The hits of the query, in record order (by number, or with the records of
// a digits-only query's number first), at most MAX_HITS.
std::vector<Hit> find(const ka::kam::Scenario& scenario, const palette::Names& names,
                      std::string_view query);

// The units of the troop slots that hold one, joined with ", ".
std::string troop_names(const palette::Names& names, std::span<const ka::kam::TroopSlot, 6> slots);

}  // namespace editor::find
