// Every file the hub installs, downloaded and checked against the size and
// SHA-256 its catalogue gives: one address to a file (with retries while the
// server throttles), one file record over all its addresses, and all files
// of one item, kept in memory or, for a mod's own zip, in the downloads
// folder. The `Hub` members are declared in hub/source.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <variant>
#include <vector>

#include "hub/catalog.h"
#include "hub/source.h"

namespace hub {

// The cap of every download of `Hub::fetch_files` (256 MiB).
inline constexpr std::uint64_t DOWNLOAD_CAP = 268'435'456;
// The gap before each further file of an item from a remote source.
inline constexpr std::chrono::milliseconds FILE_GAP{400};

// One file of `Hub::fetch_files`, checked: its bytes, or the path of a
// mod's zip in the downloads folder.
struct Got {
    struct Bytes {
        std::vector<std::uint8_t> bytes;
        bool operator==(const Bytes&) const = default;
    };
    struct Archive {
        std::filesystem::path path;
        bool operator==(const Archive&) const = default;
    };
    std::variant<Bytes, Archive> value;
    bool operator==(const Got&) const = default;
};

}  // namespace hub
