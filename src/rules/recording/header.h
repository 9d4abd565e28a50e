// The head record of a replay file: under which conditions a game was
// recorded (program version, rules and install fingerprints, map, platform,
// rule settings, experimental rules, interface language).
#pragma once

#include "base/result.h"
#include "record/fwd.h"
#include "rules/content/content.h"
#include "rules/recording/snapshot.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rules::game {
struct Game;
}

namespace rules::recording::header {

// The program's version, in the header and in the rules fingerprint.
inline constexpr std::string_view MORVEK_VERSION = "1.7.1";
// The record's format number.
inline constexpr std::uint32_t HEADER_FORMAT = 1;
// "{os} {arch} {bits}-bit" of this build.
std::string platform();

// Written with every key in this order, absent values as null. Reading
// needs every key but "map", "map_hash" (absent or null: none) and
// "language" (absent: empty); other keys are skipped, a repeated key fails.
struct ReplayHeader {
    std::uint32_t format = HEADER_FORMAT;
    std::string morvek;
    std::uint64_t rules = 0;    // rules_fingerprint of `experimental`
    std::uint64_t install = 0;  // install_hash of the install
    std::optional<std::string> map;
    std::optional<std::uint64_t> map_hash;
    std::string platform;
    snapshot::Settings settings;
    content::ExperimentalRules experimental;
    std::string language;  // "ru" or "en"

    // The header of a running game: its map reference when it is played on
    // a map file, its rules and settings, this thread's interface language.
    static ReplayHeader of(const game::Game& game, std::uint64_t install);

    bool operator==(const ReplayHeader&) const = default;
};

void to_json(record::Writer& out, const ReplayHeader& v);
bool from_json(record::Reader& in, ReplayHeader& v);

// FNV-1a 64 of "morvek 1.7.1 rules " and the rules' compact JSON.
std::uint64_t rules_fingerprint(const content::ExperimentalRules& rules);

// FNV-1a 64 of "{name}\n{size}\n" for every listed map of the install, in
// listing order; the listing's or the file system's error text.
base::Result<std::uint64_t, std::string> install_hash(const std::filesystem::path& install);

}  // namespace rules::recording::header
