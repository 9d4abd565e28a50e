// Which items an install brings, requirements first, and which installed
// items need a given one. Pure: a catalogue and the installed record only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace hub {

struct Catalog;
struct Installed;

// Why no plan can be made, with the id concerned.
struct PlanError {
    enum class Kind : std::uint8_t {
        NotInHub,  // the walk reached an id the catalogue does not list
        Cycle,     // the id was reached again while its requirements were planned
    };
    Kind kind = Kind::NotInHub;
    std::string id;

    // "{id}: not in the hub" or "{id}: mods need each other".
    std::string text() const;
    bool operator==(const PlanError&) const = default;
};

// The requested item last, each requirement before the items needing it
// (depth first, post-order), each id once; requirements already installed
// are neither planned nor looked into. The root is planned even when it is
// installed.
base::Result<std::vector<std::string>, PlanError> plan_install(const Catalog& catalog,
                                                               const Installed& installed,
                                                               std::string_view id);

// The installed items (ascending, the id itself left out) whose current
// catalogue entry requires `id` directly.
std::vector<std::string> needed_by(const Catalog& catalog, const Installed& installed,
                                   std::string_view id);

}  // namespace hub
