// The program's version: three numbers, ordered numerically, read from a
// release tag and from the MORVEK_UPDATE_AS override.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace update {

// The version built into this program.
inline constexpr std::string_view BUILT_VERSION = "1.7.1";

struct Version {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;

    // White space around it and one leading lower-case "v" allowed; exactly
    // three parts of decimal digits (an optional leading "+"), each at most
    // 4294967295.
    static std::optional<Version> parse(std::string_view text);
    // "1.7.1".
    std::string text() const;

    auto operator<=>(const Version&) const = default;
};

// MORVEK_UPDATE_AS when it reads as a version, else BUILT_VERSION; read
// again at every call.
Version current();

}  // namespace update
