/*
 * Installs catalogue items with what they need, removes them, and tells whether an installed one
 * is out of date. An install works through a plan of ids: each item's files are fetched into a
 * downloads folder, put in place as map files or as a mod folder, and then recorded before the
 * next item starts. Install and removal hold one process-wide lock from start to end and read the
 * installed record under it. The update test compares the digests kept from the install with those
 * the catalogue lists now.
 */
#include "hub/install.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/text_case.h"
#include "hub/download.h"
#include "hub/files.h"
#include "hub/mods/layers.h"
#include "hub/mods/store.h"
#include "hub/mods/unpack.h"
#include "hub/names.h"
#include "hub/plan.h"
#include "ka/kam.h"

namespace hub {
namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}

bool is_map_kind(Kind kind) {
    return kind == Kind::Map || kind == Kind::Campaign;
}

// A name ending ".KAm" in any letter case.
bool is_map_name(std::string_view name) {
    // The length test means that a bare ".kam" is not a map name, while "a.KAM" is.
    return name.size() > 4 && base::ascii::lower(name.substr(name.size() - 4)) == ".kam";
}

// The installed item other than `id` that already has the map file `place`
// ("maps/NAME", compared ASCII case-blind).
std::optional<std::string> owner_of(const Installed& installed, std::string_view id,
                                    std::string_view place) {
    const std::string key = base::ascii::lower(place);
    for (const auto& [other, entry] : installed.entries) {
        if (other == id) continue;
        for (const auto& file : entry.files) {
            if (base::ascii::lower(file) == key) return other;
        }
    }
    return std::nullopt;
}

// Sorting makes the result independent of file order, and equal digests are kept, so the number of
// files counts too.
std::vector<std::string> lower_digests(const std::vector<const FileRef*>& files) {
    std::vector<std::string> out;
    for (const FileRef* f : files) out.push_back(base::ascii::lower(f->sha256));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// One mutex serves every caller in the process. It is not recursive: code that already holds the
// lock must not call `Hub::install` or `Hub::remove`, which take it themselves.
std::unique_lock<std::mutex> writer_lock() {
    static std::mutex lock;
    return std::unique_lock<std::mutex>(lock);
}

std::vector<const FileRef*> install_files(const Entry& entry, std::string_view lang) {
    const auto has = [&](std::string_view code) {
        return std::any_of(entry.files.begin(), entry.files.end(),
                           [&](const FileRef& f) { return f.lang && *f.lang == code; });
    };
    // With files for "de" and neutral ones only, a request for "en" fails both tests here and the
    // loop below picks the "de" set.
    if (has(lang) || has("ru")) return entry.files_for(lang);
    // Only other languages: the first one named, rather than the neutral
    // files alone.
    for (const FileRef& f : entry.files) {
        if (f.lang) return entry.files_for(*f.lang);
    }
    return entry.files_for(lang);
}

// Gives the ids of the plan on success. Items are recorded one by one, so when a later item fails,
// the earlier ones stay installed and recorded.
base::Result<std::vector<std::string>, std::string> Hub::install(const Catalog& catalog,
                                                                 std::string_view id,
                                                                 bool russian) const {
    const auto held = writer_lock();
    auto plan = plan_install(catalog, read_installed(dir), id);
    if (!plan) return base::err(plan.error().text());
    const std::string lang = russian ? "ru" : "en";
    const fs::path downloads = dir / "downloads";
    // Clears what an interrupted run may have left; the guard below does the same on every way
    // out. It is declared after the lock, so it runs while the lock is still held.
    remove_tree(downloads);
    struct Clean {
        const fs::path& downloads;
        ~Clean() { remove_tree(downloads); }
    } clean{downloads};
    const bool remote = std::holds_alternative<Source::Mirrors>(source.value) ||
                        std::holds_alternative<Source::Url>(source.value);

    for (std::size_t pos = 0; pos < plan->size(); ++pos) {
        if (pos > 0 && remote) wait(FILE_GAP);
        const Entry& entry = *catalog.entry((*plan)[pos]);
        std::vector<FileRef> files;
        for (const FileRef* f : install_files(entry, lang)) files.push_back(*f);

        const bool map_kind = is_map_kind(entry.kind);
        if (map_kind) {
            // Read again for each item, because items earlier in this plan may have just added map
            // files of their own. The test comes before the fetch, so a clash costs no download.
            const Installed now = read_installed(dir);
            for (const auto& f : files) {
                const std::string place = "maps/" + f.name;
                if (const auto owner = owner_of(now, entry.id, place)) {
                    return base::err(place + ": already installed by " + *owner);
                }
            }
        }
        auto got = fetch_files(entry.id, entry.kind, files, downloads);
        if (!got) return base::err(std::move(got.error()));

        std::vector<std::string> written;
        if (map_kind) {
            // Every map is read as one before any file of the item goes in.
            for (const auto& [file, data] : *got) {
                const auto* bytes = std::get_if<Got::Bytes>(&data.value);
                if (!bytes) return base::err(file.path + ": only a mod may be an archive");
                if (!is_map_name(file.name)) continue;
                if (auto map = ka::kam::Scenario::from_file_bytes(bytes->bytes); !map)
                    return base::err(file.path + ": not a map: " + map.error().message());
            }
            for (const auto& [file, data] : *got) {
                // The pointer needs no test here: the loop above has already returned if any file
                // was an archive.
                const auto* bytes = std::get_if<Got::Bytes>(&data.value);
                const std::string place = "maps/" + file.name;
                if (auto put = write_file(dir / place, bytes->bytes); !put) {
                    return base::err(place + ": " + put.error());
                }
                written.push_back(place);
            }
        } else {
            auto mod = write_mod(dir, entry.id, *got);
            if (!mod) return base::err(std::move(mod.error()));
            written = std::move(*mod);
        }

        InstalledEntry record;
        record.version = entry.version;
        record.kind = entry.kind;
        record.title = entry.title;
        record.requires_ = entry.requires_;
        // The first file with a language names the record's language. When all files are neutral
        // none is set, and `update_available` falls back to the language its caller gives.
        for (const auto& f : files) {
            if (f.lang) {
                record.lang = *f.lang;
                break;
            }
        }
        record.files = std::move(written);
        if (map_kind) {
            // Map items keep their file records here; a mod's are kept in its manifest, where
            // `installed_sources` looks for them.
            for (const auto& [file, data] : *got) record.sources.push_back(file);
        }
        Installed installed = read_installed(dir);
        installed.entries[entry.id] = std::move(record);
        if (auto saved = save_installed(dir, installed); !saved) return base::err(saved.error());
    }
    return std::move(*plan);
}

// Builds the mod's new files in "files.tmp", then swaps them with the installed ones by renames,
// so a failure while building leaves the old files untouched. It takes no lock itself and relies
// on `install` holding it. The result lists paths relative to the hub folder.
base::Result<std::vector<std::string>, std::string> Hub::write_mod(
    const fs::path& hub_dir, std::string_view id,
    const std::vector<std::pair<FileRef, Got>>& files) const {
    // Uses the `rename_dir` callback when one is set, else the plain file system rename; both
    // report failure through an error code.
    const auto rename = [this](const fs::path& from, const fs::path& to) {
        if (rename_dir) return rename_dir(from, to);
        std::error_code ec;
        fs::rename(from, to, ec);
        return ec;
    };
    const fs::path mod = mods::mod_dir(hub_dir, id);
    const fs::path temp = mod / "files.tmp";
    remove_tree(temp);
    std::error_code ec;
    // A first install that fails leaves no folder of the mod behind.
    const bool had_mod = fs::exists(fs::symlink_status(mod, ec));
    const auto clean = [&] {
        remove_tree(temp);
        if (!had_mod) remove_tree(mod);
    };
    fs::create_directories(temp, ec);
    if (ec) {
        clean();
        return base::err(temp.string() + ": " + ec.message());
    }
    const auto fail =
        [&](std::string error) -> base::Result<std::vector<std::string>, std::string> {
        clean();
        return base::err(std::move(error));
    };

    std::vector<std::string> names;
    for (const auto& [file, data] : files) {
        if (const auto* archive = std::get_if<Got::Archive>(&data.value)) {
            auto unpacked = mods::unpack_zip(archive->path, temp);
            std::error_code ignored;
            // The archive is deleted whether or not unpacking worked; its contents are no longer
            // needed from there.
            fs::remove(archive->path, ignored);
            if (!unpacked) return fail(std::move(unpacked.error()));
            names.insert(names.end(), unpacked->begin(), unpacked->end());
            continue;
        }
        // Tested before the name is joined to the temporary folder, so a refused name never
        // becomes a path.
        if (!safe_mod_file_name(file.name))
            return fail(file.name + ": not a file name a mod may use");
        if (auto put = write_file(temp / file.name, std::get<Got::Bytes>(data.value).bytes); !put) {
            return fail(file.name + ": " + put.error());
        }
        names.push_back(file.name);
    }
    // Has to come before the listing, so that the manifest entries are made from the files as they
    // will be installed.
    mods::compress_pictures(temp);
    auto listed = mods::mod_files(temp);
    if (!listed) return fail(std::move(listed.error()));
    auto entries = mods::manifest_files(*listed);
    if (!entries) return fail(std::move(entries.error()));

    // The old files go aside until the new ones and their manifest are in
    // place, and come back when a step fails.
    const fs::path final_dir = mods::mod_files_dir(hub_dir, id);
    const fs::path old = mod / "files.old";
    // A leftover "files.old" with files in it would make the rename below fail.
    remove_tree(old);
    const bool had_old = fs::exists(fs::symlink_status(final_dir, ec));
    if (had_old) {
        if (const auto moved = rename(final_dir, old)) {
            return fail(final_dir.string() + ": " + moved.message());
        }
    }
    // The new folder is removed first because a rename cannot replace a folder that still has
    // files in it. Without old files there is nothing to restore.
    const auto put_back = [&] {
        if (!had_old) return;
        remove_tree(final_dir);
        (void)rename(old, final_dir);
    };
    if (const auto moved = rename(temp, final_dir)) {
        // Restoring comes before `fail`, whose cleaning removes just the temporary folder when the
        // mod was there before, and the whole mod folder when it was not.
        put_back();
        return fail(final_dir.string() + ": " + moved.message());
    }
    mods::Manifest manifest;
    manifest.files = std::move(*entries);
    for (const auto& [file, data] : files) manifest.sources.push_back(file);
    // The manifest is written after the files are in place; if that fails, the files are undone
    // too, so new files do not stay beside an old manifest.
    if (auto written = mods::write_manifest(hub_dir, id, manifest); !written) {
        if (had_old) {
            put_back();
        } else {
            remove_tree(final_dir);
        }
        return fail(std::move(written.error()));
    }
    // From here the new files and manifest are both in place, so the way back can go.
    remove_tree(old);

    std::vector<std::string> out;
    out.reserve(names.size());
    // A file "a.png" of the mod "snow" is listed as "mods/snow/files/a.png".
    for (const auto& name : names) out.push_back(fmt::format("mods/{}/files/{}", id, name));
    return out;
}

// Refuses while other items need this one. An id that is not installed counts as success, and the
// record is not written.
base::Result<void, std::string> Hub::remove(const Catalog& catalog, std::string_view id) const {
    const auto held = writer_lock();
    Installed installed = read_installed(dir);
    if (const auto needing = needed_by(catalog, installed, id); !needing.empty()) {
        return base::err(std::string(id) + ": needed by " + joined(needing));
    }
    const auto it = installed.entries.find(std::string(id));
    if (it == installed.entries.end()) return {};
    // Moved out before the erase, which destroys the map's element, because the kind and the file
    // list are still needed below.
    const InstalledEntry entry = std::move(it->second);
    installed.entries.erase(it);
    // A whole tree is deleted here, so the id must pass `safe_id` before it becomes part of a
    // path. Otherwise the recorded files go one by one, each tested with `safe_path`.
    if (entry.kind == Kind::Mod && safe_id(id)) {
        remove_tree(mods::mod_dir(dir, id));
    } else {
        for (const auto& path : entry.files) {
            if (!safe_path(path)) continue;
            std::error_code ignored;
            fs::remove(dir / path, ignored);
        }
    }
    return save_installed(dir, installed);
}

bool update_available(const fs::path& hub_dir, const Catalog& catalog, const Installed& installed,
                      std::string_view id, std::string_view lang) {
    const Entry* entry = catalog.entry(id);
    const auto it = installed.entries.find(std::string(id));
    if (!entry || it == installed.entries.end()) return false;
    // The language recorded at install wins over the caller's: an item installed as "ru" is
    // compared with the "ru" files even when `lang` is "en".
    const std::string_view code = it->second.lang.empty() ? lang : it->second.lang;
    return entry_needs_update(*entry, code, installed_sources(hub_dir, installed, id));
}

std::optional<std::vector<FileRef>> installed_sources(const fs::path& hub_dir,
                                                      const Installed& installed,
                                                      std::string_view id) {
    const auto it = installed.entries.find(std::string(id));
    if (it == installed.entries.end()) return std::nullopt;
    if (it->second.kind == Kind::Mod) {
        auto manifest = mods::read_manifest(hub_dir, id);
        if (!manifest) return std::nullopt;
        return std::move(manifest->sources);
    }
    // An empty list is given as none, which `entry_needs_update` takes as a reason to update.
    if (it->second.sources.empty()) return std::nullopt;
    return it->second.sources;
}

bool entry_needs_update(const Entry& entry, std::string_view lang,
                        const std::optional<std::vector<FileRef>>& records) {
    if (!records) return true;
    std::vector<const FileRef*> kept;
    for (const auto& f : *records) kept.push_back(&f);
    // Only digests decide: a file renamed or moved to another address with the same content is no
    // update, while an added or dropped file is.
    return lower_digests(install_files(entry, lang)) != lower_digests(kept);
}

}  // namespace hub
