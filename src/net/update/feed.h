// The release feed: its records (GitHub's list-releases reply), the release
// chosen from it with its notes, the checksum list "SHA256SUMS", the feed's
// fetch over its addresses and the update check's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "net/update/version.h"
#include "record/fwd.h"

namespace update {

// This build's program asset and the feed's kept copy.
inline constexpr std::string_view PROGRAM_ASSET = "morvek";
inline constexpr std::string_view FEED_COPY = "update-feed.json";
inline constexpr std::uint32_t FEED_LIMIT_SECONDS = 20;

struct ApiAsset {
    std::string name;
    std::string browser_download_url;
    std::optional<std::string> archive;  // "zip" is the one kind used
    std::optional<std::string> member;   // the program's name inside it
    bool operator==(const ApiAsset&) const = default;
};
void to_json(record::Writer& out, const ApiAsset& v);
bool from_json(record::Reader& in, ApiAsset& v);

struct ApiRelease {
    std::string tag_name;
    std::string html_url;
    bool draft = false;
    bool prerelease = false;
    std::optional<std::string> body;
    std::vector<ApiAsset> assets;
    bool operator==(const ApiRelease&) const = default;
};
void to_json(record::Writer& out, const ApiRelease& v);
bool from_json(record::Reader& in, ApiRelease& v);

// One block of release notes.
struct Note {
    enum class Kind : std::uint8_t { Version, Heading, Bullet, Paragraph };
    Kind kind = Kind::Paragraph;
    std::string text;         // all but Version
    update::Version version;  // Version only

    static Note of_version(update::Version v) { return {Kind::Version, {}, v}; }
    static Note heading(std::string t) { return {Kind::Heading, std::move(t), {}}; }
    static Note bullet(std::string t) { return {Kind::Bullet, std::move(t), {}}; }
    static Note paragraph(std::string t) { return {Kind::Paragraph, std::move(t), {}}; }
    bool operator==(const Note&) const = default;
};

// The release chosen for the update.
struct Release {
    std::string page;                   // the release's web page
    std::string url;                    // the chosen asset's address
    std::string asset;                  // the chosen asset's file name
    std::string sums;                   // the checksum list's address
    std::vector<Note> notes;            // of every newer release, newest first
    std::optional<std::string> member;  // the program inside a zip asset
    update::Version version;
    bool operator==(const Release&) const = default;
};

struct UpToDate {
    bool operator==(const UpToDate&) const = default;
};
// Up to date, a release, or the error text.
using FeedResult = base::Result<std::variant<UpToDate, Release>, std::string>;

// The newest published release newer than `running` that offers `asset`
// (version-named, plain, or inside a zip) and a checksum list.
FeedResult parse_releases(std::span<const std::uint8_t> body, Version running,
                          std::string_view asset);
std::vector<Note> parse_notes(std::string_view body);
// "morvek-{v}-linux" for "morvek" (and the other platforms' names).
std::optional<std::string> versioned_asset(std::string_view asset, Version v);

// The digest of `name` in a sha256sum list, lower-cased; the first line wins.
std::optional<std::string> sum_for(std::string_view list, std::string_view name);
// As sum_for over bytes read as UTF-8; else "SHA256SUMS has no {name}".
base::Result<std::string, std::string> expected_sum(std::span<const std::uint8_t> list,
                                                    std::string_view name);
// "SHA-256 {actual} is not the release's {expected}" on a mismatch.
base::Result<void, std::string> check_sum(std::span<const std::uint8_t> bytes,
                                          std::string_view expected);

// The feed from the first of `addresses` (usable hosts first) that gives a
// readable answer, through the kept copy "update-feed.json" of the cache
// folder; the last error ("no address" for none).
FeedResult feed_from(const std::vector<std::string>& addresses, std::string_view asset,
                     Version running);

// Starts the thread "update check" unless a check or an install is under
// way or done; it fetches the remote configuration's feed and sets the
// status to UpToDate, CheckFailed or Available.
void check();

}  // namespace update
