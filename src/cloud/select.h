// The two choices of a push that are pure computation: which local saves
// belong in the cloud, and which of this device's older server saves to
// delete so that one more fits. Plus the cloud mark of a local save.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wire/cloud.h"

namespace cloud::select {

inline constexpr std::uint64_t MAX_SAVES = 400;         // saves per account
inline constexpr std::uint64_t QUOTA_BYTES = 20971520;  // 20 MiB per account

// The cloud mark of a local save in a sync report.
enum class SaveState : std::uint8_t {
    InCloud = 0,    // its content is on the server as a save of this device
    Waiting = 1,    // chosen for the cloud, not there yet
    LocalOnly = 2,  // not chosen
};

// A local save that could go to the cloud.
struct Candidate {
    std::string path;
    std::string raw_sha256;      // of the save file's bytes
    std::uint64_t saved_at = 0;  // seconds since 1970
    std::uint64_t size = 0;      // of its packed body
    bool pinned = false;
    morvek_wire::cloud::SaveKind kind = morvek_wire::cloud::SaveKind::Manual;
    bool operator==(const Candidate&) const = default;
};

// One of this device's saves on the server that may be deleted.
struct Spare {
    std::string id;
    std::string raw_sha256;
    std::uint64_t saved_at = 0;
    std::uint64_t size = 0;  // packed, counted against the quota
    bool operator==(const Spare&) const = default;
};

// What make_room must bring within the limits.
struct Limits {
    std::uint64_t own_saves = 0;  // this device's saves on the server
    std::uint64_t per_device = 0;
    std::uint64_t all_saves = 0;  // the account's saves on the server
    std::uint64_t max_saves = MAX_SAVES;
    std::uint64_t used_bytes = 0;
    std::uint64_t quota_bytes = QUOTA_BYTES;
    bool operator==(const Limits&) const = default;
};

// The paths of the candidates to keep in the cloud, in upload order: pinned
// first, then session saves, then the newest, then by path; each content
// once, at most `count` of them and `bytes` in all (a candidate too large is
// passed over for smaller ones after it).
std::vector<std::string> choose(std::span<const Candidate> candidates, std::uint64_t count,
                                std::uint64_t bytes);

// The spares to delete, oldest first (equal times by id), so that a save of
// `size` bytes fits: the fewest from the front that bring every limit within
// reach, an empty list when it fits already; none when it does not fit even
// with all of them gone.
std::optional<std::vector<Spare>> make_room(std::span<const Spare> spares, Limits limits,
                                            std::uint64_t size);

}  // namespace cloud::select
