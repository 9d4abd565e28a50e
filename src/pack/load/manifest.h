// The package's manifest, "package.toml" at its top: what the package is,
// its version and format, its author and licence, the edition and rule set
// it is made for and the packages it needs. The reader takes any value of
// the right kind; what the values may be is the package check's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "pack/diag/diag.h"
#include "pack/files/files.h"
#include "pack/toml/toml.h"

namespace pack::manifest {

std::string default_base();   // "hearth-update"
std::string default_rules();  // "ka"

struct Manifest {
    std::string id;
    std::string version;
    std::uint32_t format = 0;
    std::string title;
    std::optional<std::string> description;
    std::string author;
    std::string license;
    std::string base = default_base();
    std::vector<std::string> requires_;  // the key `requires`, as written, in file order
    std::string rules = default_rules();
    std::optional<std::string> imported_from;
    bool operator==(const Manifest&) const = default;
};

// Reads the text of "package.toml".
toml::Read<Manifest> read(std::string_view text);

// The manifest of a package's files: none when "package.toml" is missing,
// is not UTF-8 or does not read (the last two reported).
std::optional<Manifest> of(const files::Files& files, diag::Report& report);

// Three dot-separated runs of ASCII digits ("1.0.0", "01.2.3").
bool valid_version(std::string_view text);

// One `requires` entry, id "@" requirement, as (id, requirement as written),
// or the refusal's text.
base::Result<std::pair<std::string, std::string>, std::string> parse_requirement(
    std::string_view entry);

}  // namespace pack::manifest
