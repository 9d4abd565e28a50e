// A map file read for a list of maps: everything but a large scenario
// picture, which is neither unpacked nor kept.
#pragma once

#include <filesystem>
#include <span>

#include "base/result.h"
#include "ka/error.h"
#include "ka/kam.h"

namespace ka::kam {

struct MapScan {
    // Without its scenario picture; without its event pictures too when not
    // `whole`.
    Scenario scenario;
    bool has_picture = false;  // the map holds a scenario picture of its own
    // False: unpacking stopped at a scenario picture larger than an event's,
    // once its first bytes showed its size within the bound; the event
    // pictures after it and whatever else follows were not read.
    bool whole = true;
};

// As read_map, refusing what it refuses up to the scenario picture, and the
// picture whose header declares a size past the bound, without unpacking a
// picture larger than an event's: what follows it is then left unread.
base::Result<MapScan, KaError> scan_map(std::span<const std::uint8_t> bytes);
// read_map_file, then scan_map.
base::Result<MapScan, KaError> scan_map_file(const std::filesystem::path& path);

}  // namespace ka::kam
