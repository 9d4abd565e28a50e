/*
 * Combines this device's marks and settings with the server's, and orders program versions. Both
 * merges start from a copy of the local entries and let remote ones in key by key, leaving the
 * inputs unchanged. The version comparison splits each text into numbers first and compares those.
 */
#include "cloud/merge.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/utf8.h"
#include "net/decimal.h"

namespace cloud::merge {
namespace {

namespace wire = morvek_wire::cloud;

// The pieces of a version as numbers; none when a piece is no number.
std::optional<std::vector<std::uint64_t>> pieces(std::string_view version) {
    std::vector<std::uint64_t> out;
    while (true) {
        const auto dot = version.find('.');
        // Once no dot is left, `dot` is npos and substr takes the whole rest, so the last piece
        // passes the same check as the others.
        const auto number = net::decimal(base::unicode::trim(version.substr(0, dot)), UINT64_MAX);
        if (!number) return std::nullopt;
        out.push_back(*number);
        if (dot == std::string_view::npos) return out;
        version.remove_prefix(dot + 1);
    }
}

}  // namespace

wire::Marks merge_marks(const wire::Marks& local, const wire::Marks& remote, std::uint64_t now) {
    wire::Marks merged;
    merged.schema = 1;
    merged.updated_at = std::max({now, local.updated_at, remote.updated_at});
    merged.maps = local.maps;
    for (const auto& [key, theirs] : remote.maps) {
        const auto [at, added] = merged.maps.try_emplace(key, theirs);
        if (added) continue;
        const wire::MarkRecord& ours = at->second;
        // A smaller `level` ranks better, so the numeric order of the levels decides here. Dates
        // compare as text, and equal ones keep the local record.
        const bool better = theirs.level < ours.level;
        const bool later = theirs.level == ours.level && theirs.date > ours.date;
        if (better || later) at->second = theirs;
    }
    return merged;
}

wire::SyncedSettings merge_settings(const wire::SyncedSettings& local,
                                    const wire::SyncedSettings& remote) {
    wire::SyncedSettings merged;
    merged.schema = 1;
    merged.values = local.values;
    for (const auto& [key, theirs] : remote.values) {
        const auto [at, added] = merged.values.try_emplace(key, theirs);
        // A tie goes to the remote value: with both changed at 100, the server's copy wins.
        if (!added && theirs.changed_at >= at->second.changed_at) at->second = theirs;
    }
    return merged;
}

bool newer_version(std::string_view version, std::string_view against) {
    const auto mine = pieces(version);
    const auto theirs = pieces(against);
    if (!mine || !theirs) return false;
    const std::size_t count = std::max(mine->size(), theirs->size());
    for (std::size_t i = 0; i < count; ++i) {
        // Padding with 0 makes "1.2" equal to "1.2.0", while "1.10" beats "1.9" because 10 > 9.
        const std::uint64_t a = i < mine->size() ? (*mine)[i] : 0;
        const std::uint64_t b = i < theirs->size() ? (*theirs)[i] : 0;
        if (a != b) return a > b;
    }
    return false;
}

}  // namespace cloud::merge
