/*
 * Finds damaged files of installed items and fetches them again. Maps and campaigns are judged by
 * damaged_of, which both the plain listing and repair_maps use; repair_mod relies on the mod
 * store's own check instead. Both repairs hold the writer lock throughout, pick their file list
 * from recorded sources or else the catalogue, and use the shared downloads folder, which they
 * clear before and after fetching.
 */
#include "hub/repair.h"

#include <array>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "hub/download.h"
#include "hub/files.h"
#include "hub/install.h"
#include "hub/installed.h"
#include "hub/mods/store.h"
#include "hub/mods/unpack.h"
#include "hub/names.h"
#include "hub/validate.h"
#include "runtime/diag.h"

namespace hub {
namespace {

namespace fs = std::filesystem;

// Tells only whether the file can be read, not whether its content is right. The last, short read
// sets both the fail and end flags, which ends the loop and counts as success; an empty file
// passes the same way. A file that cannot be opened, or a read error before the end, gives false.
bool reads_through(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::array<char, 64 * 1024> buffer{};
    while (in.read(buffer.data(), buffer.size())) {
    }
    return !in.bad() && in.eof();
}

// Recorded sources decide alone when there are any: check_sum yields an error text for a file that
// fails, and that marks it damaged. Source names are looked up under "maps", while the entry's
// files are paths relative to the hub folder. Names or paths that fail the safety test are
// skipped, so they are not reported as damaged.
std::vector<fs::path> damaged_of(const fs::path& hub_dir, const InstalledEntry& entry) {
    std::vector<fs::path> out;
    if (!entry.sources.empty()) {
        for (const auto& f : entry.sources) {
            if (!safe_name(f.name)) continue;
            const fs::path path = hub_dir / "maps" / f.name;
            if (check_sum(path, f.size, f.sha256, f.path)) out.push_back(path);
        }
        return out;
    }
    for (const auto& file : entry.files) {
        if (!safe_path(file)) continue;
        const fs::path path = hub_dir / file;
        if (!reads_through(path)) out.push_back(path);
    }
    return out;
}

bool is_map_item(const InstalledEntry& entry) {
    return entry.kind == Kind::Map || entry.kind == Kind::Campaign;
}

std::string joined_names(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

}  // namespace

std::vector<fs::path> damaged_map_files(const fs::path& hub_dir) {
    std::vector<fs::path> out;
    for (const auto& [id, entry] : read_installed(hub_dir).entries) {
        if (!is_map_item(entry)) continue;
        auto damaged = damaged_of(hub_dir, entry);
        out.insert(out.end(), damaged.begin(), damaged.end());
    }
    return out;
}

// One item's failure is noted and the loop goes on to the next, so a run can both repair and fail
// items. The whole item is fetched again even if one file of it is damaged.
MapRepair Hub::repair_maps() const {
    const auto held = writer_lock();
    MapRepair out;
    const fs::path downloads = dir / "downloads";
    for (const auto& [id, entry] : read_installed(dir).entries) {
        if (!is_map_item(entry) || damaged_of(dir, entry).empty()) continue;
        // Called on the spot, so an early return from any step ends this item only and its text
        // lands in failed.
        const auto repaired = [&]() -> base::Result<void, std::string> {
            std::vector<FileRef> files = entry.sources;
            // Entries without recorded sources get their list from the catalogue, for the
            // installed version and language; an empty language counts as "ru".
            if (files.empty()) {
                auto listed =
                    catalog_files(id, entry.version, entry.lang.empty() ? "ru" : entry.lang);
                if (!listed) return base::err(std::move(listed.error()));
                files = std::move(*listed);
            }
            remove_tree(downloads);
            auto got = fetch_files(id, entry.kind, files, downloads);
            // Cleared before the result is tested, so a failed fetch leaves no downloads behind
            // either.
            remove_tree(downloads);
            if (!got) return base::err(std::move(got.error()));
            for (const auto& [file, data] : *got) {
                const auto* bytes = std::get_if<Got::Bytes>(&data.value);
                if (!bytes) return base::err(file.path + ": only a mod may be an archive");
                if (auto put = write_file(dir / "maps" / file.name, bytes->bytes); !put) {
                    return base::err("maps/" + file.name + ": " + put.error());
                }
            }
            // The record is read again because earlier rounds of this loop may have saved new
            // sources; writing back the copy being walked would lose them. An id no longer in the
            // record is not added back.
            Installed now = read_installed(dir);
            if (const auto it = now.entries.find(id); it != now.entries.end()) {
                it->second.sources = files;
            }
            return save_installed(dir, now);
        }();
        if (repaired) {
            out.repaired.push_back(id);
        } else {
            out.failed.push_back(id + ": " + repaired.error());
        }
    }
    return out;
}

// Gives false when nothing is damaged, without touching the network, and true once the files have
// been written again. The damage check comes first, so its error is the one reported when both it
// and the record lookup would fail.
base::Result<bool, std::string> Hub::repair_mod(std::string_view id) const {
    const auto held = writer_lock();
    auto damaged = mods::damaged_files(dir, id);
    if (!damaged) return base::err(std::move(damaged.error()));
    if (damaged->empty()) return false;
    const Installed installed = read_installed(dir);
    const auto it = installed.entries.find(std::string(id));
    if (it == installed.entries.end() || it->second.kind != Kind::Mod) {
        return base::err(std::string(id) + ": not installed");
    }
    std::vector<FileRef> files;
    // The manifest's sources are preferred; the catalogue is asked only when the manifest cannot
    // be read.
    if (auto manifest = mods::read_manifest(dir, id)) {
        files = std::move(manifest->sources);
    } else {
        const auto& entry = it->second;
        auto listed = catalog_files(id, entry.version, entry.lang.empty() ? "ru" : entry.lang);
        if (!listed) return base::err(std::move(listed.error()));
        files = std::move(*listed);
    }
    const fs::path downloads = dir / "downloads";
    remove_tree(downloads);
    auto got = fetch_files(id, Kind::Mod, files, downloads);
    // A failed fetch is carried into the same result as a failed write. The downloads are thus
    // removed in one place, after write_mod has returned and before the outcome is tested.
    base::Result<std::vector<std::string>, std::string> written =
        got ? write_mod(dir, id, *got) : base::err(got.error());
    remove_tree(downloads);
    if (!written) return base::err(std::string(id) + ": " + written.error());
    // Reached only after a successful write, so a failed repair leaves the game folder alone.
    mods::drop_game_folder(dir, id);
    diag::log(
        fmt::format("hub: restored the damaged files of mod {}: {}", id, joined_names(*damaged)));
    return true;
}

}  // namespace hub
