// Where the hub's catalogue and item files come from, and the local folder
// where the hub keeps its cache, installed items and downloads.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hub {

struct Source {
    // The remote hub addresses of the remote configuration.
    struct Mirrors {
        bool operator==(const Mirrors&) const = default;
    };
    // One base address: it begins "https://" and never ends with "/".
    struct Url {
        std::string base;
        bool operator==(const Url&) const = default;
    };
    // A local folder with the catalogue and the files under its paths.
    struct Folder {
        std::filesystem::path path;
        bool operator==(const Folder&) const = default;
    };
    // The built-in mock hub, in "mock-hub" of the hub folder.
    struct Mock {
        bool operator==(const Mock&) const = default;
    };

    std::variant<Mirrors, Url, Folder, Mock> value;

    // From MORVEK_HUB (unset or not valid UTF-8: absent) and whether
    // MORVEK_SNAPSHOT is set (to anything, the empty text included); read
    // afresh on every call.
    static Source from_env();
    // Blank (after trimming white space): Mock with the snapshot flag, else
    // Mirrors; "mock": Mock; "https://…": Url without trailing slashes; any
    // other text: Folder.
    static Source from_setting(std::optional<std::string_view> setting, bool snapshot);

    // What the hub screen shows: the primary hub address, the base address,
    // the folder, or "mock".
    std::string label() const;

    bool operator==(const Source&) const = default;
};

// The hub folder and the source; workers get their own copy.
struct Hub {
    std::filesystem::path dir;
    Source source;
};

// MORVEK_HUB_DIR when set and not empty (as it is), else "morvek/hub" in the
// user's configuration folder; none without one.
std::optional<std::filesystem::path> local_dir();

std::filesystem::path maps_dir(const std::filesystem::path& hub_dir);

// The remote configuration's hub addresses, those whose host is not held
// back first, each part in the configured order.
std::vector<std::string> mirror_order();
// The first address of `mirror_order`; empty when there is none.
std::string mirrors_primary();

}  // namespace hub
