// The scenario list as one frame builds it from the app's entries: groups
// (a campaign's chapters under its first map), the default order, the split
// of the base game's maps under a running mod, the filters and the order
// choice. Pure: nothing is drawn and no slot is touched.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/scenario_entry.h"
#include "ui/games/new_game/model.h"

namespace ui::new_game {

// One group per single map and per campaign start, in entry order; a
// campaign follows its next-map names (trimmed, a final ".KAm" in any case
// dropped, matched against the names in lower case) until a name is empty,
// matches nothing or comes round again. Later chapters make no group.
// `lower` holds each entry's name lower-cased, by index.
std::vector<Group> build_groups(std::span<const ScenarioEntry> entries,
                                std::span<const std::string> lower);

// The two lists of a frame: the main list and the base game's maps.
struct Lists {
    std::vector<Row> main;
    std::vector<Row> base;
};

struct ListChoice {
    std::int64_t lang = 0;
    std::int64_t show = 0;
    std::int64_t order = 0;
    std::optional<std::string> mod;  // the running mod
    std::string tutorial;            // the tutorial map's name, trimmed; may be empty
};

// The groups in the default order (stable), split, filtered and ordered.
Lists build_lists(std::span<const ScenarioEntry> entries, const Marks& marks,
                  const ListChoice& choice);

}  // namespace ui::new_game
