/*
 * Keeps the hub's record of installed items as JSON, with a table for each record type that drives
 * both reading and writing. Reading turns every failure it is told of into an empty record, while
 * saving reports failures and first sets aside a file it can't parse. Nothing is held in memory
 * between calls, so a change means reading the record, editing it and saving it whole. The
 * language map is built from the same record laid over the cached catalogue.
 */
#include "hub/installed.h"

#include <cerrno>
#include <optional>
#include <system_error>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "base/text_case.h"
#include "hub/fetch.h"
#include "hub/files.h"
#include "hub/json_object.h"
#include "record/record.h"

namespace hub {
namespace {

namespace fs = std::filesystem;

// An entry lacking "version", "kind" or "files" fails to read, and the whole record with it; the
// other keys may be absent.
constexpr auto INSTALLED_ENTRY = record::table<InstalledEntry>(
    "InstalledEntry", record::key("version", &InstalledEntry::version),
    record::key("kind", &InstalledEntry::kind),
    record::key("lang", &InstalledEntry::lang).or_default(),
    record::key("title", &InstalledEntry::title).or_default(),
    record::key("requires", &InstalledEntry::requires_).or_default(),
    record::key("files", &InstalledEntry::files),
    record::key("sources", &InstalledEntry::sources).or_default());

constexpr auto INSTALLED =
    record::table<Installed>("Installed", record::key("entries", &Installed::entries).or_default());

fs::path record_path(const fs::path& hub_dir) {
    return hub_dir / "installed.json";
}

}  // namespace

HUB_RECORD_CODEC(InstalledEntry, INSTALLED_ENTRY)
HUB_RECORD_CODEC(Installed, INSTALLED)

bool Installed::has(std::string_view id) const {
    // The map has no transparent comparison, so the view is copied into a string for the lookup;
    // ids match byte for byte, case included.
    return entries.find(std::string(id)) != entries.end();
}

Installed read_installed(const fs::path& hub_dir) {
    const auto text = base::read_regular(record_path(hub_dir), CATALOG_CAP);
    if (!text) return {};
    auto record = record::from_text<Installed>(*text);
    if (!record) return {};
    return std::move(*record);
}

Installed Hub::installed() const {
    return read_installed(dir);
}

base::Result<void, std::string> Hub::save_installed(const fs::path& hub_dir,
                                                    const Installed& installed) {
    const fs::path path = record_path(hub_dir);
    // A record that no longer reads is kept aside, so that what it held is
    // not lost when this one replaces it: a damaged one copied, a pipe or a
    // file past the bound moved whole, never read.
    const auto text = base::read_regular(path, CATALOG_CAP);
    if (!text && text.error().kind == base::ReadError::Kind::System) {
        // ENOENT is the first save, with nothing to keep. Any other system error stops here,
        // before a record that couldn't be looked at is overwritten.
        if (text.error().code != ENOENT) return base::err("installed.json: " + text.error().text());
    } else if (!text) {
        std::error_code moved;
        // The rename doesn't open the file, so a pipe can't block it; an "installed.json.bad" file
        // from before is replaced.
        fs::rename(path, hub_dir / "installed.json.bad", moved);
        if (moved) return base::err("installed.json.bad: " + moved.message());
    } else if (!record::from_text<Installed>(*text)) {
        // Copying leaves the damaged file in place, so when the copy fails the save ends with the
        // old record untouched.
        if (auto kept = write_file(hub_dir / "installed.json.bad", *text); !kept) {
            return base::err("installed.json.bad: " + kept.error());
        }
    }
    if (auto written = write_file(path, record::to_text(installed, {.pretty = true})); !written) {
        return base::err("installed.json: " + written.error());
    }
    return {};
}

std::map<std::string, std::string> cached_file_langs(const fs::path& hub_dir) {
    std::map<std::string, std::string> langs;
    if (const auto key = cache_key(Source::from_env())) {
        if (const auto catalog = read_cache(hub_dir, *key)) {
            for (const auto& entry : catalog->entries) {
                for (const auto& file : entry.files) {
                    // Later assignments overwrite earlier ones, so the catalogue has to be walked
                    // before the installed entries. If the catalogue's last "A.KAm" is "ru" and
                    // the installed one is "en", "a.kam" ends as "en".
                    if (file.lang) langs[base::ascii::lower(file.name)] = *file.lang;
                }
            }
        }
    }
    // The files of one name in several languages are told apart by the one
    // that was installed.
    for (const auto& [id, entry] : read_installed(hub_dir).entries) {
        for (const auto& file : entry.sources) {
            if (file.lang) langs[base::ascii::lower(file.name)] = *file.lang;
        }
    }
    return langs;
}

}  // namespace hub
