/*
 * Gathers the conditions a game is recorded under into one head record and maps that record to
 * JSON through a key table. `of` copies what the game holds, adds this build's platform text and
 * the rules fingerprint, and takes the install hash ready-made from its caller. Both fingerprints
 * work the same way: they join their inputs into one text and hash it with FNV-1a 64, so any
 * change in that text's layout changes the results.
 */
#include "rules/recording/header.h"

#include "ka/install/maps.h"
#include "record/record.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"

#include <system_error>
#include <variant>

namespace rules::recording::header {

namespace {

// A further field that is not optional needs `or_default` like `language`, or heads written before
// it was added no longer read.
constexpr auto REPLAY_HEADER = record::table<ReplayHeader>(
    "ReplayHeader", record::key("format", &ReplayHeader::format),
    record::key("morvek", &ReplayHeader::morvek), record::key("rules", &ReplayHeader::rules),
    record::key("install", &ReplayHeader::install), record::key("map", &ReplayHeader::map),
    record::key("map_hash", &ReplayHeader::map_hash),
    record::key("platform", &ReplayHeader::platform),
    record::key("settings", &ReplayHeader::settings),
    record::key("experimental", &ReplayHeader::experimental),
    record::key("language", &ReplayHeader::language).or_default());

constexpr std::string_view OS_NAME =
#if defined(__linux__)
    "linux";
#elif defined(_WIN32)
    "windows";
#elif defined(__APPLE__)
    "macos";
#else
    "unknown";
#endif

constexpr std::string_view ARCH_NAME =
#if defined(__x86_64__) || defined(_M_X64)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#elif defined(__i386__)
    "x86";
#else
    "unknown";
#endif

}  // namespace

RECORD_CODEC(ReplayHeader, REPLAY_HEADER)

std::string platform() {
    // The bits come from the pointer size, not the architecture name: 8-byte pointers give "linux
    // x86_64 64-bit".
    return std::string(OS_NAME) + " " + std::string(ARCH_NAME) + " " +
           std::to_string(sizeof(void*) * 8) + "-bit";
}

ReplayHeader ReplayHeader::of(const game::Game& game, std::uint64_t install) {
    ReplayHeader h;
    if (game.origin) {
        // A game with another kind of origin, or none, leaves both map fields empty.
        if (const auto* map = std::get_if<save::MapRef>(&*game.origin)) {
            h.map = map->file;
            h.map_hash = map->hash;
        }
    }
    h.format = HEADER_FORMAT;
    h.morvek = std::string(MORVEK_VERSION);
    h.rules = rules_fingerprint(game.experimental);
    // The qualifier is needed: inside this member function plain `platform` names the string
    // field.
    h.platform = header::platform();
    h.settings = snapshot::settings_of(game);
    h.experimental = game.experimental;
    h.language = std::string(i18n::lang().code());
    h.install = install;
    return h;
}

std::uint64_t rules_fingerprint(const content::ExperimentalRules& rules) {
    std::string text = "morvek ";
    text += MORVEK_VERSION;
    text += " rules ";
    record::append_text(text, rules);
    return record::fnv1a64(text);
}

// Map contents are not read: a 10-byte map listed as "a" adds "a\n10\n". One failing size fails
// the whole hash, so a partial list never yields a value.
base::Result<std::uint64_t, std::string> install_hash(const std::filesystem::path& install) {
    const auto maps = ka::install::list_maps(install);
    if (!maps) return base::err(maps.error().message());
    std::string text;
    for (const auto& m : *maps) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(m.path, ec);
        if (ec) return base::err(ec.message());
        text += m.name;
        text += '\n';
        text += std::to_string(size);
        text += '\n';
    }
    return record::fnv1a64(text);
}

}  // namespace rules::recording::header
