// Getting the hub's catalogue from its source: the root that relative names
// are resolved against, the index files (the newer one first), the walk over
// the remote hub addresses with stored copies for conditional requests, the
// own server's copy pinned to the release it names, relative addresses made
// absolute, and the last good catalogue kept on disk. The `Hub` members
// declared in hub/source.h are defined here and in hub/download.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "hub/catalog.h"
#include "hub/source.h"

namespace hub {

// What a hub's relative names are resolved against: a base address, or a
// folder they are read from as files.
struct Root {
    struct Url {
        std::string base;
        bool operator==(const Url&) const = default;
    };
    struct Folder {
        std::filesystem::path path;
        bool operator==(const Folder&) const = default;
    };
    std::variant<Url, Folder> value;
    bool operator==(const Root&) const = default;
};

// Time limits of the catalogue files and of "status.json", in seconds.
inline constexpr std::uint32_t CATALOG_SECONDS = 60;
inline constexpr std::uint32_t STATUS_SECONDS = 10;
// The most a catalogue or "status.json" answer may hold: far above any real
// catalogue, so only a broken or hostile server reaches it.
inline constexpr std::uint64_t CATALOG_CAP = 32ull << 20;
// The most the catalogue cache may hold. It holds a catalogue read under
// CATALOG_CAP, written again with every relative address made whole and the
// cache key beside it, which four times that cap leaves room for.
inline constexpr std::uint64_t CACHE_CAP = 4 * CATALOG_CAP;

// Gives one named file's bytes or an error text.
using Getter =
    std::function<base::Result<std::vector<std::uint8_t>, std::string>(std::string_view)>;

// "index-v2.json" when it parses and validates, else (with a log line)
// "index.json".
base::Result<Catalog, std::string> read_index(const Getter& get);

// The own server's address pinned to the release tag of the status text's
// "catalog" (ASCII letters, digits, ".", "-" and "_"): ".../releases/latest/download"
// becomes ".../releases/download/TAG". Any other case leaves it as it is.
std::string pinned_base(std::string_view address, std::optional<std::string_view> status);

// Every relative address of the catalogue's entries, game, promo and holiday
// pack resolved on `base`; mirror lists and every other field untouched.
void rebase(Catalog& catalog, std::string_view base);

// The catalogue cache "cache/index.json": {"source": key, "catalog": ...},
// compact. "cache: " and the writer's error on failure; a text past
// CACHE_CAP is not written.
base::Result<void, std::string> write_cache(const std::filesystem::path& hub_dir,
                                            std::string_view key, const Catalog& catalog);
// The cached catalogue when it was written under `key` and still validates
// (rebased on the key when that is an address); nothing is logged. A file
// past CACHE_CAP or not a regular file gives none without being read.
std::optional<Catalog> read_cache(const std::filesystem::path& hub_dir, std::string_view key);

// The cache key of a source: the base address of `Url`, "mirrors" for
// `Mirrors`; none for the local sources.
std::optional<std::string> cache_key(const Source& source);

// The addresses to try for a file, GitHub's first, then the own server's,
// then the others, each with its mirror copies, none twice.
std::vector<std::string> file_addresses(const FileRef& file);

// As `file_addresses`, each with whether it is the file's own `path` or a
// mirror copy of it (so serving what `path` serves) rather than one of its
// `mirrors`.
struct Address {
    std::string url;
    bool of_path = false;
    bool operator==(const Address&) const = default;
};
std::vector<Address> file_sources(const FileRef& file);

}  // namespace hub

namespace hub {

// Why a limited fetch failed; `too_long` when the answer passed the limit.
struct FetchError {
    std::string text;
    bool too_long = false;
};

// `Hub::fetch` of `name` with its answer (or file) limited to `cap` bytes.
base::Result<std::vector<std::uint8_t>, FetchError> fetch_at_most(const Hub& hub,
                                                                  std::string_view name,
                                                                  std::uint64_t cap);

}  // namespace hub
