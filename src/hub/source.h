// Where the hub's catalogue and item files come from, and the local folder
// where the hub keeps its cache, installed items and downloads.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"

namespace hub {

struct AdRef;
struct Catalog;
struct FileRef;
struct HolidayRef;
struct Installed;
struct Root;
struct Got;
struct MapRepair;
enum class Kind : std::uint8_t;

struct Source {
    // The remote hub addresses of the remote configuration.
    struct Mirrors {
        bool operator==(const Mirrors&) const = default;
    };
    // One base address: it begins "https://" and never ends with "/".
    struct Url {
        std::string base;
        bool operator==(const Url&) const = default;
    };
    // A local folder with the catalogue and the files under its paths.
    struct Folder {
        std::filesystem::path path;
        bool operator==(const Folder&) const = default;
    };
    // The built-in mock hub, in "mock-hub" of the hub folder.
    struct Mock {
        bool operator==(const Mock&) const = default;
    };

    std::variant<Mirrors, Url, Folder, Mock> value;

    // From MORVEK_HUB (unset or not valid UTF-8: absent) and whether
    // MORVEK_SNAPSHOT is set (to anything, the empty text included); read
    // afresh on every call.
    static Source from_env();
    // Blank (after trimming white space): Mock with the snapshot flag, else
    // Mirrors; "mock": Mock; "https://…": Url without trailing slashes; any
    // other text: Folder.
    static Source from_setting(std::optional<std::string_view> setting, bool snapshot);

    // What the hub screen shows: the primary hub address, the base address,
    // the folder, or "mock".
    std::string label() const;

    bool operator==(const Source&) const = default;
};

// Waits between two files or items of one operation; empty: sleeps.
using Pacer = std::function<void(std::chrono::milliseconds)>;

// The hub folder and the source; workers get their own copy. Everything here
// blocks on the disk or the network.
struct Hub {
    using Bytes = std::vector<std::uint8_t>;
    // Gives success or an error text for a downloaded file.
    using Check = std::function<base::Result<void, std::string>(const std::filesystem::path&)>;

    // Renames a folder; empty: `std::filesystem::rename`. Tests make it fail.
    using Renamer = std::function<std::error_code(const std::filesystem::path& from,
                                                  const std::filesystem::path& to)>;

    std::filesystem::path dir;
    Source source;
    Pacer pace;
    Renamer rename_dir;

    // The catalogue and single files (hub/fetch.h).
    base::Result<Root, std::string> root() const;
    base::Result<Catalog, std::string> catalog() const;
    base::Result<Catalog, std::string> fetch_catalog() const;
    std::optional<Catalog> cached_catalog() const;
    std::optional<std::filesystem::file_time_type> cache_time() const;
    base::Result<std::vector<FileRef>, std::string> catalog_files(std::string_view id,
                                                                  std::string_view version,
                                                                  std::string_view lang) const;
    base::Result<Bytes, std::string> fetch(std::string_view name) const;

    // The installed-items record (hub/installed.h).
    Installed installed() const;
    static base::Result<void, std::string> save_installed(const std::filesystem::path& hub_dir,
                                                          const Installed& installed);

    // The preview's cached file, downloaded and checked when not yet there
    // (hub/previews.h).
    base::Result<std::filesystem::path, std::string> cache_preview(const FileRef& file) const;

    // The catalogue's promo copied into the promo root: true for a new copy,
    // false when its "ad.ini" is already the record's (hub/ads.h).
    base::Result<bool, std::string> install_ad(const AdRef& ad,
                                               const std::filesystem::path& root) const;

    // Checked downloads (hub/download.h).
    base::Result<void, std::string> download(std::string_view address,
                                             const std::filesystem::path& destination,
                                             std::uint64_t cap,
                                             std::optional<std::uint64_t> expected) const;
    base::Result<void, std::string> download_checked(const FileRef& file,
                                                     const std::filesystem::path& destination,
                                                     std::uint64_t cap,
                                                     std::optional<std::uint64_t> expected,
                                                     const Check& check) const;
    base::Result<Bytes, std::string> wrapped_from(const FileRef& file, std::string_view address,
                                                  const std::filesystem::path& wrapper, bool direct,
                                                  bool more) const;
    base::Result<std::vector<std::pair<FileRef, Got>>, std::string> fetch_files(
        std::string_view id, Kind kind, const std::vector<FileRef>& files,
        const std::filesystem::path& downloads) const;

    // Installs, updates and removals (hub/install.h).
    base::Result<std::vector<std::string>, std::string> install(const Catalog& catalog,
                                                                std::string_view id,
                                                                bool russian) const;
    base::Result<std::vector<std::string>, std::string> write_mod(
        const std::filesystem::path& hub_dir, std::string_view id,
        const std::vector<std::pair<FileRef, Got>>& files) const;
    base::Result<void, std::string> remove(const Catalog& catalog, std::string_view id) const;

    // Repairs of installed maps and mods (hub/repair.h).
    MapRepair repair_maps() const;
    base::Result<bool, std::string> repair_mod(std::string_view id) const;

    // The holiday pack (hub/holiday.h): the number of files downloaded, 0
    // when every listed file is in place already.
    base::Result<std::uint32_t, std::string> install_holiday(const HolidayRef& holiday) const;

    // Sleeps `gap` through `pace`, or for real without one.
    void wait(std::chrono::milliseconds gap) const;
};

// MORVEK_HUB_DIR when set and not empty (as it is), else "morvek/hub" in the
// user's configuration folder; none without one.
std::optional<std::filesystem::path> local_dir();

std::filesystem::path maps_dir(const std::filesystem::path& hub_dir);

// The remote configuration's hub addresses, those whose host is not held
// back first, each part in the configured order.
std::vector<std::string> mirror_order();
// The first address of `mirror_order`; empty when there is none.
std::string mirrors_primary();

}  // namespace hub
