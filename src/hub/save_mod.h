// Which hub mod a save that lacks units or items was made with, and what
// the player is offered for it: an installed mod to switch to, or a
// download from the catalogue. A mod id from a save is only ever a key,
// compared byte for byte with installed or catalogue ids. Logs nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/save/format.h"

namespace hub {
struct Catalog;
struct Installed;
}  // namespace hub

namespace hub::save_mod {

// Unit and item ids: those a save needs, or those a set of tables has.
struct Ids {
    std::vector<std::uint32_t> units;
    std::vector<std::uint32_t> items;
    bool operator==(const Ids&) const = default;
};

struct Need {
    struct Recorded {
        rules::save::SaveMod mod;
        bool operator==(const Recorded&) const = default;
    };
    struct OnlyMatch {
        std::string id;
        bool operator==(const OnlyMatch&) const = default;
    };
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };
    std::variant<Recorded, OnlyMatch, Unknown> value;
    bool operator==(const Need&) const = default;
};

struct Offer {
    struct UseInstalled {
        std::string id;
        bool operator==(const UseInstalled&) const = default;
    };
    struct Download {
        std::string id;
        std::uint64_t bytes = 0;
        bool operator==(const Download&) const = default;
    };
    struct NotInCatalog {
        std::string id;
        bool operator==(const NotInCatalog&) const = default;
    };
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };
    std::variant<UseInstalled, Download, NotInCatalog, Unknown> value;
    bool operator==(const Offer&) const = default;
};

// The installed mods whose tables, layered over the base folder, hold every
// wanted id, in id order; one mod's tables in memory at a time.
std::vector<std::string> installed_matching(const std::filesystem::path& hub_dir,
                                            const std::filesystem::path& base_dir,
                                            const Ids& wanted);

// Whether every wanted unit is among the units `has`, and every wanted item
// among its items.
bool covers(const Ids& has, const Ids& wanted);

Need need(const std::optional<rules::save::SaveMod>& recorded,
          const std::vector<std::string>& matching);

Offer offer(const Need& need, bool installed, std::optional<std::uint64_t> size);

// The bytes of the mod's install plan: the sizes of each planned entry's
// files for the language; none when the id is no mod of the catalogue or
// the plan fails.
std::optional<std::uint64_t> download_size(const Catalog& catalog, const Installed& installed,
                                           std::string_view id, std::string_view lang);

}  // namespace hub::save_mod
