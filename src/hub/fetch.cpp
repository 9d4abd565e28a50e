/*
 * Gets the hub's catalogue, keeps a copy of it for remote sources and works out the addresses its
 * files can be fetched from. Hub::fetch_catalog calls Hub::catalog, which reads the index from the
 * mirrors, one URL or a folder, and then stores the result through write_cache. For remote sources
 * the relative paths are joined to a base before the catalogue is returned, so later downloads
 * need not know which address answered. The cache holds one catalogue, marked with a key for its
 * source, and is read back only under the same key. catalog_files and file_sources then pick an
 * item's files and order their addresses.
 */
#include "hub/fetch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/overload.h"
#include "base/regular_file.h"
#include "base/utf8.h"
#include "hub/files.h"
#include "hub/json_object.h"
#include "hub/mock.h"
#include "hub/names.h"
#include "net/http/curl.h"
#include "net/http/requests.h"
#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "record/record.h"
#include "runtime/diag.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The catalogue cache as it is read and written.
struct CacheRead {
    // The cache_key of the source the catalogue came from; read_cache refuses the file when it
    // differs.
    std::string source;
    Catalog catalog;
};
constexpr auto CACHE_READ =
    record::table<CacheRead>("CacheRead", record::key("source", &CacheRead::source),
                             record::key("catalog", &CacheRead::catalog));
HUB_RECORD_CODEC(CacheRead, CACHE_READ)

constexpr std::string_view LATEST = "/releases/latest/download";
// The first request counts: two throttled answers are followed by another request, a third is
// returned as the error.
constexpr int FETCH_TRIES = 3;

// A view without a copy: it must not outlive `bytes` or a change to them.
std::string_view text_of(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Must hold for exactly the sources to which cache_key gives a key, since fetch_catalog
// dereferences that key after asking this.
bool remote(const Source& source) {
    return std::holds_alternative<Source::Mirrors>(source.value) ||
           std::holds_alternative<Source::Url>(source.value);
}

fs::path cache_dir(const fs::path& hub_dir) {
    return hub_dir / "cache";
}

// The characters a release tag may have before it is put into an address. A slash, a percent sign
// or a space is refused.
bool tag_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

void rebase_path(std::string& address, std::string_view base) {
    address = resolve(base, address);
}

// A file of the folder root, at most `cap` bytes.
base::Result<Bytes, FetchError> read_from_folder(const fs::path& root, std::string_view name,
                                                 std::uint64_t cap) {
    // Refused before anything is opened; a folder hub is read by relative paths only.
    if (name.starts_with("https://") || !safe_path(name)) {
        return base::err(FetchError{std::string(name) + ": not a path inside the hub folder"});
    }
    auto opened = open_in_folder(root, name);
    if (!opened) return base::err(FetchError{std::move(opened.error().text)});
    const int fd = *opened;
    // Closes the descriptor on every return below, the error returns included.
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return base::err(FetchError{std::string(name) + ": " +
                                    std::error_code(errno, std::generic_category()).message()});
    }
    // Spares reading a file already known to be over the limit; a file of exactly `cap` bytes
    // passes. The `true` marks the error as too long, which fetch_files turns into a mismatch.
    if (static_cast<std::uint64_t>(st.st_size) > cap)
        return base::err(FetchError{std::string(name) + ": the file is too long", true});
    Bytes bytes;
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            return base::err(FetchError{std::string(name) + ": " +
                                        std::error_code(errno, std::generic_category()).message()});
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        // The file can grow after it was measured, so the limit is held while reading too. With a
        // cap of 100,000, full reads give 65,536 and then 131,072 bytes, and the second is
        // refused; the excess is never more than one buffer.
        if (bytes.size() > cap) {
            return base::err(FetchError{std::string(name) + ": the file is too long", true});
        }
    }
    return bytes;
}

// "status.json" of the own server, when it answers UTF-8 text.
std::optional<std::string> own_status(const fs::path& hub_dir) {
    const std::string address = mirror::hosts()->mirror_base() + "/status.json";
    // Accepts any text that parses as a record; whether it names a usable tag is left to
    // pinned_base.
    const update::Accept json = [](std::span<const std::uint8_t> body) {
        return record::parse(
                   std::string_view(reinterpret_cast<const char*>(body.data()), body.size()))
            .has_value();
    };
    auto body = update::fetch_cached(address, STATUS_SECONDS,
                                     cache_dir(hub_dir) / "copy-status.json", json, CATALOG_CAP);
    // Every failure becomes none, and pinned_base then keeps the address as it is, so a missing
    // status does not fail the catalogue.
    if (!body) return std::nullopt;
    const std::string_view text = text_of(*body);
    if (!base::unicode::is_valid(text)) return std::nullopt;
    return std::string(text);
}

// The catalogue from the first remote hub address that gives one.
base::Result<Catalog, std::string> mirror_fetch(const fs::path& hub_dir) {
    std::error_code ec;
    // A failure is ignored here: the folder only holds copies, and the catalogue may still be had
    // without them.
    fs::create_directories(cache_dir(hub_dir), ec);  // the stored copies' folder
    // A body counts only when it parses as a whole catalogue, so an error page sent in its place
    // is not accepted.
    const update::Accept catalog = [](std::span<const std::uint8_t> body) {
        return Catalog::parse(
                   std::string_view(reinterpret_cast<const char*>(body.data()), body.size()))
            .has_value();
    };
    for (const auto& address : mirror_order()) {
        const Getter get = [&](std::string_view name) -> base::Result<Bytes, std::string> {
            const std::string request = resolve(address, name);
            // Named after the index and not the address: all addresses share these two copies,
            // while the two index forms stay apart.
            const char* copy =
                request.ends_with("index-v2.json") ? "copy-index-v2.json" : "copy-index.json";
            return update::fetch_cached(request, CATALOG_SECONDS, cache_dir(hub_dir) / copy,
                                        catalog, CATALOG_CAP);
        };
        auto got = read_index(get);
        if (!got) {
            diag::log(fmt::format("hub catalog: {}: {}", address, got.error()));
            // An address fails only after both index forms have failed there; then the next one is
            // asked.
            continue;
        }
        std::string base = address;
        // An address ending in "latest" can lead to another release later on. For the own server
        // the base is therefore tied to the release its status names, when it names one.
        if (mirror::Host::of(address) == mirror::Host::Own && address.ends_with(LATEST)) {
            base = pinned_base(address, own_status(hub_dir));
        }
        // Done before returning, while the address that answered is still known.
        rebase(*got, base);
        diag::log(fmt::format("hub catalog: from {}", address));
        return got;
    }
    // The reason for each address is in the log only.
    return base::err(std::string("no address answered for the catalog"));
}

}  // namespace

// `pace`, when set, takes the place of the real sleep and is given the same gap.
void Hub::wait(std::chrono::milliseconds gap) const {
    if (pace) {
        pace(gap);
    } else {
        std::this_thread::sleep_for(gap);
    }
}

// Mirrors share one fixed key whichever address answered, so the cache stays valid when another
// mirror answers next time. A Url source is keyed by its base. The generic case takes the rest,
// which have no cache.
std::optional<std::string> cache_key(const Source& source) {
    return std::visit(
        base::Overload{
            [](const Source::Mirrors&) -> std::optional<std::string> {
                return std::string("mirrors");
            },
            [](const Source::Url& url) -> std::optional<std::string> { return url.base; },
            [](const auto&) -> std::optional<std::string> { return std::nullopt; },
        },
        source.value);
}

base::Result<Root, std::string> Hub::root() const {
    return std::visit(base::Overload{
                          [](const Source::Mirrors&) -> base::Result<Root, std::string> {
                              // One address stands for all mirrors here; only mirror_fetch goes
                              // through the whole list.
                              return Root{Root::Url{mirrors_primary()}};
                          },
                          [](const Source::Url& url) -> base::Result<Root, std::string> {
                              return Root{Root::Url{url.base}};
                          },
                          [](const Source::Folder& folder) -> base::Result<Root, std::string> {
                              return Root{Root::Folder{folder.path}};
                          },
                          [this](const Source::Mock&) -> base::Result<Root, std::string> {
                              const fs::path folder = dir / "mock-hub";
                              std::error_code ec;
                              // Built only when its index is missing, so an existing mock folder
                              // is used again. An error while looking counts as missing.
                              if (!fs::is_regular_file(folder / "index.json", ec)) {
                                  if (auto built = mock::build(folder); !built) {
                                      return base::err("mock hub: " + built.error());
                                  }
                              }
                              return Root{Root::Folder{folder}};
                          },
                      },
                      source.value);
}

// Reads one named file from whatever root the hub has. A folder is read once; a URL is asked again
// while it throttles. The error tells a file over `cap` apart from other failures, because
// fetch_files words that case differently.
base::Result<Bytes, FetchError> fetch_at_most(const Hub& hub, std::string_view name,
                                              std::uint64_t cap) {
    auto root = hub.root();
    if (!root) return base::err(FetchError{std::move(root.error())});
    if (const auto* folder = std::get_if<Root::Folder>(&root->value)) {
        return read_from_folder(folder->path, name, cap);
    }
    const std::string address = resolve(std::get<Root::Url>(root->value).base, name);
    for (int attempt = 1;; ++attempt) {
        auto got = update::fetch(address, CATALOG_SECONDS, cap);
        if (got) return std::move(*got);
        if (attempt < FETCH_TRIES && mirror::is_throttle(got.error())) {
            diag::log(fmt::format("hub: {}: throttled, another try after the host's pause: {}",
                                  name, got.error()));
            continue;
        }
        // Worked out before the next line moves the text away.
        const bool too_long = got.error() == update::TOO_BIG;
        return base::err(FetchError{std::move(got.error()), too_long});
    }
}

// The same read under the catalogue's limit, without the too-long mark.
base::Result<Bytes, std::string> Hub::fetch(std::string_view name) const {
    auto got = fetch_at_most(*this, name, CATALOG_CAP);
    if (!got) return base::err(std::move(got.error().text));
    return std::move(*got);
}

// Prefers index-v2.json and falls back to index.json both when the first cannot be had and when it
// does not parse. If the fallback fails as well, the caller gets its error, and the reason against
// v2 is only logged.
base::Result<Catalog, std::string> read_index(const Getter& get) {
    std::string why;
    if (auto v2 = get("index-v2.json")) {
        auto catalog = Catalog::parse(text_of(*v2));
        if (catalog) return catalog;
        why = std::move(catalog.error());
    } else {
        why = std::move(v2.error());
    }
    diag::log(fmt::format("hub: index-v2.json is not used ({}), reading index.json", why));
    auto v1 = get("index.json");
    if (!v1) return base::err(std::move(v1.error()));
    return Catalog::parse(text_of(*v1));
}

base::Result<Catalog, std::string> Hub::catalog() const {
    if (std::holds_alternative<Source::Mirrors>(source.value)) return mirror_fetch(dir);
    // Asked first so that a root that cannot be had, such as a mock hub that fails to build, is
    // reported once and not as two failed index reads.
    if (auto root_of = root(); !root_of) return base::err(std::move(root_of.error()));
    auto got = read_index([this](std::string_view name) { return fetch(name); });
    if (got) {
        // Only a URL's paths are joined to a base. A folder's stay relative, as Hub::download and
        // read_from_folder demand.
        if (const auto* url = std::get_if<Source::Url>(&source.value)) rebase(*got, url->base);
    }
    return got;
}

// Replaces "latest" in a release address with the tag under "catalog" in the status text. No
// status, another address ending, text that does not parse, or a tag that is missing, empty or has
// a refused character all leave the address unchanged.
std::string pinned_base(std::string_view address, std::optional<std::string_view> status) {
    if (!status || !address.ends_with(LATEST)) return std::string(address);
    const auto value = record::parse(*status);
    if (!value) return std::string(address);
    const record::Value* tag = value->find("catalog");
    const std::string* text = tag ? tag->as_string() : nullptr;
    if (text == nullptr || text->empty()) return std::string(address);
    for (const char c : *text) {
        if (!tag_char(c)) return std::string(address);
    }
    // The cut keeps "/releases": with tag "v5", "…/releases/latest/download" loses its last 16
    // characters and becomes "…/releases/download/v5".
    constexpr std::size_t LATEST_PART = std::string_view("/latest/download").size();
    return std::string(address.substr(0, address.size() - LATEST_PART)) + "/download/" + *text;
}

// Joins the catalogue's own paths to `base` in place. A new field that holds a path must be added
// here, or it stays relative for remote sources. The mirrors of a file are not touched.
void rebase(Catalog& catalog, std::string_view base) {
    for (auto& entry : catalog.entries) {
        if (entry.preview) rebase_path(entry.preview->path, base);
        if (entry.picture) rebase_path(entry.picture->path, base);
        for (auto& file : entry.files) rebase_path(file.path, base);
    }
    if (catalog.game) rebase_path(catalog.game->url, base);
    if (catalog.ad) rebase_path(catalog.ad->image, base);
    if (catalog.holiday) {
        rebase_path(catalog.holiday->music, base);
        if (catalog.holiday->hover) rebase_path(catalog.holiday->hover->path, base);
        if (catalog.holiday->sleigh) {
            for (auto& file : *catalog.holiday->sleigh) rebase_path(file.path, base);
        }
    }
}

base::Result<void, std::string> write_cache(const fs::path& hub_dir, std::string_view key,
                                            const Catalog& catalog) {
    const CacheRead cache{std::string(key), catalog};
    const std::string text = record::to_text(cache);
    // Refused on writing because read_cache reads with the same limit. The shift turns bytes into
    // MiB: 4,194,304 >> 20 is 4.
    if (text.size() > CACHE_CAP)
        return base::err(fmt::format("cache: the text is larger than {} MiB", CACHE_CAP >> 20));
    if (auto written = write_file(cache_dir(hub_dir) / "index.json", text); !written) {
        return base::err("cache: " + written.error());
    }
    return {};
}

// Gives none for a cache that is missing, unreadable, from another source or no longer valid; the
// caller cannot tell these apart.
std::optional<Catalog> read_cache(const fs::path& hub_dir, std::string_view key) {
    const auto text = base::read_regular(cache_dir(hub_dir) / "index.json", CACHE_CAP);
    if (!text) return std::nullopt;
    auto cache = record::from_text<CacheRead>(*text);
    if (!cache || cache->source != key) return std::nullopt;
    // Decoding the record does not go through Catalog::parse, so the catalogue's rules are applied
    // here.
    auto catalog = Catalog::checked(std::move(cache->catalog));
    if (!catalog) return std::nullopt;
    // A Url source's key is its base. The key "mirrors" is no address, and that catalogue was
    // already rebased before it was written.
    if (key.starts_with("https://")) rebase(*catalog, key);
    return std::move(*catalog);
}

base::Result<Catalog, std::string> Hub::fetch_catalog() const {
    auto got = catalog();
    if (got && remote(source)) {
        // The key is present because `remote` held. A failed write is only logged, since the
        // fetched catalogue is good without it.
        if (auto written = write_cache(dir, *cache_key(source), *got); !written) {
            diag::log("hub: the catalog cache is not written: " + written.error());
        }
    }
    return got;
}

std::optional<Catalog> Hub::cached_catalog() const {
    const auto key = cache_key(source);
    if (!key) return std::nullopt;
    return read_cache(dir, *key);
}

// When the cache file was last written, whatever source its key names; none when the time cannot
// be read.
std::optional<fs::file_time_type> Hub::cache_time() const {
    std::error_code ec;
    const auto time = fs::last_write_time(cache_dir(dir) / "index.json", ec);
    if (ec) return std::nullopt;
    return time;
}

base::Result<std::vector<FileRef>, std::string> Hub::catalog_files(std::string_view id,
                                                                   std::string_view version,
                                                                   std::string_view lang) const {
    auto got = catalog();
    if (!got) {
        // Only a remote source falls back to its cache. If that gives nothing either, the error of
        // the live fetch is returned.
        auto cached = remote(source) ? cached_catalog() : std::nullopt;
        if (!cached) return base::err(std::move(got.error()));
        got = std::move(*cached);
    }
    const Entry* entry = got->entry(id);
    if (entry == nullptr) return base::err(std::string(id) + ": not in the hub");
    // Compared for equality, not order: a newer and an older hub version are both refused, since
    // their files would not be those installed.
    if (entry->version != version) {
        return base::err(fmt::format("{}: the hub has version {}, {} is installed", id,
                                     entry->version, version));
    }
    bool has_lang = false;
    for (const auto& file : entry->files) has_lang = has_lang || file.lang == lang;
    // When no file carries the wanted language, "ru" is used. For an unmarked file, one "ru" and
    // one "en", asking for "de" gives the unmarked file and the "ru" one.
    const std::string chosen = has_lang ? std::string(lang) : std::string("ru");
    std::vector<FileRef> files;
    for (const auto& file : entry->files) {
        if (!file.lang || *file.lang == chosen) files.push_back(file);
    }
    return files;
}

// Lists every address of a file once, in the order to try them, each marked with whether it serves
// what `path` serves. For a wrapped file that mark decides between unpacking the download and
// taking it as it is.
std::vector<Address> file_sources(const FileRef& file) {
    struct Candidate {
        std::string url;
        bool of_path;
    };
    std::vector<Candidate> candidates{{file.path, true}};
    for (const auto& mirror : file.mirrors) candidates.push_back({mirror, false});
    std::vector<Candidate> grouped;
    // Groups by host and keeps the catalogue's order within a group: a path on the own server with
    // mirrors on another host and on GitHub gives GitHub, own, other. A new kind of host must be
    // added here, or its addresses drop out.
    for (const auto kind : {mirror::Host::GitHub, mirror::Host::Own, mirror::Host::Other}) {
        for (const auto& c : candidates) {
            if (mirror::Host::of(c.url) == kind) grouped.push_back(c);
        }
    }
    const auto listed = [&](std::string_view url) {
        return std::find(file.mirrors.begin(), file.mirrors.end(), url) != file.mirrors.end();
    };
    std::vector<Address> out;
    for (const auto& c : grouped) {
        for (auto& url : mirror::expand(c.url, true)) {
            // The first appearance keeps its place and its mark. Later repeats, from the catalogue
            // or from expand, are dropped.
            const bool seen = std::find_if(out.begin(), out.end(), [&](const Address& a) {
                                  return a.url == url;
                              }) != out.end();
            if (seen) continue;
            // A copy of `path` serves what `path` serves, unless the catalogue
            // lists that very address among the mirrors.
            const bool of_path = url == file.path || (c.of_path && !listed(url));
            out.push_back({std::move(url), of_path});
        }
    }
    return out;
}

// The same addresses in the same order, without the marks.
std::vector<std::string> file_addresses(const FileRef& file) {
    std::vector<std::string> out;
    for (auto& a : file_sources(file)) out.push_back(std::move(a.url));
    return out;
}

}  // namespace hub
