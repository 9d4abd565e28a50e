// Placing one new entry on a map: its table with the default keys, an id
// free among the entries of its kind, and for buildings and armies a name
// text in a language file, all as one undo step.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"
#include "studio/place_entry.h"

namespace studio {
class Workspace;
}

namespace studio::place {

// Appends the entry to "maps/<map_id>/map.toml" (and a building's or army's
// name text to a language file) as one undo step labelled "add <kind> <id>";
// the new id, none for points and objects. On an error nothing stays.
base::Result<std::optional<std::string>, std::string> place(Workspace& ws,
                                                            const std::string& map_id,
                                                            const NewEntry& entry);
// The entry's table, one key a line; the empty id when none is given.
std::string fragment(std::string_view map_id, const NewEntry& entry,
                     const std::optional<std::string>& id);
// base + "_" + the first n from 1 not taken.
std::string unique_id(std::string_view base, const std::set<std::string>& taken);

}  // namespace studio::place
