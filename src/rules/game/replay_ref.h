// The link from a save into its replay file.
#pragma once

#include "record/fwd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rules::recording::file {

struct ReplayRef {
    std::string file;                  // the replay file's name, without folder
    std::uint64_t pos = 0;             // where recording continues
    std::optional<std::uint64_t> tag;  // the file's tag at `pos`, when known
    bool operator==(const ReplayRef&) const = default;
};

// {"file":…,"pos":…,"tag":…}; "tag" is left out when absent.
void to_json(record::Writer& out, const ReplayRef& v);
bool from_json(record::Reader& in, ReplayRef& v);

}  // namespace rules::recording::file
