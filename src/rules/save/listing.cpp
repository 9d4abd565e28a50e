/*
 * Finds the save files of a games folder and turns them into sorted rows, keeps the pins, and
 * moves or deletes saves. Directory scans go through files_in, which pairs each path with its
 * stamp; the header cache is asked with that pair, so a header holds only for the file state it
 * was read at. by_time reads missing headers itself, while list_files leaves them pending for
 * ListedSave::fill and sort_listed. Pins live in a text file beside the saves, so code that moves
 * a save reads the old pins first and sets the pin again at the new place. Changes to the two text
 * files are serialised by one recursive lock.
 */
#include "rules/save/listing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/thread.h"
#include "base/utf8.h"
#include "ka/install/maps.h"
#include "ka/kam.h"
#include "rules/save/files.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/platform.h"

namespace rules::save {

namespace fs = std::filesystem;

namespace {

// Every read-modify-write of "pinned.txt" and "moved.txt" holds it.
std::recursive_mutex STORE_LOCK;

// Guards LISTER. It is held only while the function is copied or replaced, never while a lister
// runs.
std::mutex LISTER_LOCK;
MapLister LISTER;

// The newer modification time first, an absent one after a present one.
int newer_first(const FileStamp& a, const FileStamp& b) {
    // Two absent times also compare equal here, so past this line at most one of the two is absent
    // and the last line may dereference both.
    if (a.modified_ns == b.modified_ns) return 0;
    if (!a.modified_ns) return 1;
    if (!b.modified_ns) return -1;
    return *a.modified_ns > *b.modified_ns ? -1 : 1;
}

// The ".mvsave" files of a folder with their stamps, unordered; the entries
// without a stamp (a dangling link) go to `unstamped` with the reason.
std::vector<StampedFile> files_in(
    const fs::path& folder, std::vector<std::pair<fs::path, std::string>>* unstamped = nullptr) {
    // A folder that cannot be opened, such as one not created yet, gives an empty list and no
    // error.
    std::vector<StampedFile> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return out;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path& path = it->path();
        // The comparison is exact and looks at the last extension only: "a.mvsave.tmp" has the
        // extension ".tmp" and is passed over, and so is a file named just ".mvsave", which has no
        // extension by the rules of std::filesystem.
        if (path.extension() != ".mvsave") continue;
        // Cleared so that a value read after a failed stamp_of comes from that call and not from
        // earlier work; EIO stands in when the call left none.
        errno = 0;
        if (auto stamp = stamp_of(path)) {
            out.emplace_back(path, *stamp);
        } else if (unstamped) {
            const int why = errno != 0 ? errno : EIO;
            std::string reason = std::strerror(why);
            std::error_code lec;
            // The entry was just listed, so ENOENT can mean a link whose target is gone.
            // symlink_status looks at the link itself, where status would follow it and fail
            // again.
            if (why == ENOENT && fs::is_symlink(fs::symlink_status(path, lec))) {
                reason =
                    "a link to " + fs::read_symlink(path, lec).string() + ", which does not exist";
            }
            unstamped->emplace_back(path, std::move(reason));
        }
    }
    return out;
}

// Equal times fall back to the path, the greater first, because a directory is read in no fixed
// order and the list would otherwise change between calls.
void newest_first(std::vector<StampedFile>& files) {
    std::sort(files.begin(), files.end(), [](const StampedFile& a, const StampedFile& b) {
        if (const int t = newer_first(a.second, b.second); t != 0) return t < 0;
        return b.first < a.first;
    });
}

// The file name when it is UTF-8.
std::optional<std::string> utf8_name(const fs::path& path) {
    // A name that is not strict UTF-8 gives none. Such a save can still be listed, but it is never
    // shown as pinned, and neither the claim nor the adoption moves it.
    std::string name = path.filename().string();
    if (name.empty()) return std::nullopt;
    for (std::size_t pos = 0; pos < name.size();) {
        if (!base::unicode::next_strict(name, pos)) return std::nullopt;
    }
    return name;
}

// The header for the stamp from the cache, else read and remembered.
std::optional<SaveMeta> meta_at(const fs::path& file) {
    auto meta = read_meta(file);
    if (!meta) return std::nullopt;
    return std::move(*meta);
}

// The built-in world belongs to every install. A map must match in both file name and hash, so a
// map of the same name with other content does not count. A package game matches nothing here and
// stays where it is.
bool belongs(const ScenarioRef& scenario, const MapHashes& maps) {
    if (std::holds_alternative<Demo>(scenario)) return true;
    const auto* map = std::get_if<MapRef>(&scenario);
    if (map == nullptr) return false;
    return std::any_of(maps.begin(), maps.end(), [&](const auto& m) {
        return m.first == map->file && m.second == map->hash;
    });
}

// The install's map files with the hashes of their bytes; files that cannot
// be read (not a regular file, longer than a map) are skipped, a listing that
// fails gives none.
MapHashes listed_maps(const fs::path& install) {
    MapHashes out;
    auto maps = ka::install::list_maps(install);
    if (!maps) return out;
    for (const auto& map : *maps) {
        if (auto bytes = ka::kam::read_map_file(map.path))
            out.emplace_back(map.name, fnv1a(*bytes));
    }
    return out;
}

}  // namespace

// Asks only the caches, under the stamp the row was listed with, and never opens the file. Pending
// means that neither a header nor a failure is known for that stamp yet, so the caller can ask
// again later; a header once taken is kept.
MetaState ListedSave::fill() {
    if (meta) return MetaState::Ready;
    if (auto hit = cached_meta(path, stamp)) {
        meta = std::move(*hit);
        return MetaState::Ready;
    }
    return failed_meta(path, stamp) ? MetaState::Failed : MetaState::Pending;
}

std::vector<StampedFile> files_of(const fs::path& games, SaveKind kind) {
    auto files = files_in(games / sub_dir(kind));
    newest_first(files);
    return files;
}

std::vector<SaveEntry> by_time(const fs::path& games, SaveKind kind) {
    const fs::path folder = games / sub_dir(kind);
    const auto files = files_in(folder);
    const auto pinned = pins(folder);
    // Holds pointers into `files`, which must not change until the threads are joined.
    std::vector<const StampedFile*> uncached;
    for (const auto& f : files) {
        if (!cached_meta(f.first, f.second)) uncached.push_back(&f);
    }
    const unsigned cpus = std::thread::hardware_concurrency();
    if (uncached.size() >= 2 && cpus >= 2) {
        const std::size_t threads = std::min<std::size_t>(cpus, 8);
        // Rounded up so that the chunks cover the whole list: 10 files on 4 processors give chunks
        // of 3, as 0-3, 3-6, 6-9 and 9-10. With 20 files and 8 threads the chunk is also 3, and
        // only 7 threads start.
        const std::size_t chunk = (uncached.size() + threads - 1) / threads;
        std::vector<std::thread> running;
        for (std::size_t at = 0; at < uncached.size(); at += chunk) {
            const std::size_t end = std::min(uncached.size(), at + chunk);
            try {
                // `at` and `end` are captured by value because the loop changes them while earlier
                // threads run. The threads share `uncached` for reading only and deliver their
                // results through the header cache.
                running.emplace_back([&uncached, at, end] {
                    (void)base::run_root([&] {
                        for (std::size_t i = at; i < end; ++i) {
                            const auto& [path, stamp] = *uncached[i];
                            if (auto meta = read_meta_uncached(path)) {
                                remember_meta(path, stamp, *meta);
                            }
                        }
                    });
                });
            } catch (const std::system_error&) {
                break;  // the files left are read one by one below
            }
        }
        // The threads use locals of this function, and destroying a std::thread that is still
        // joinable ends the program, so all are joined before going on.
        for (auto& t : running) t.join();
    }
    // The stamp is kept beside the entry only to break ties in the sort below; the result drops
    // it.
    struct Row {
        SaveEntry entry;
        FileStamp stamp;
    };
    std::vector<Row> rows;
    for (const auto& [path, stamp] : files) {
        auto meta = cached_meta(path, stamp);
        // Reached for a lone uncached file, on a single processor, for chunks that got no thread
        // and for headers a thread could not read. A save whose header still cannot be read is
        // left out of the list.
        if (!meta) {
            auto read = read_meta(path);
            if (!read) continue;
            meta = std::move(*read);
        }
        const auto name = utf8_name(path);
        const bool is_pinned = name && pinned.contains(*name);
        rows.push_back({{std::move(*meta), path, is_pinned}, stamp});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // The time in the header leads, since a copied file can get a new modification time while
        // its header stays the same. The file time and then the path settle equal seconds.
        if (a.entry.meta.saved_at != b.entry.meta.saved_at) {
            return a.entry.meta.saved_at > b.entry.meta.saved_at;
        }
        if (const int t = newer_first(a.stamp, b.stamp); t != 0) return t < 0;
        return b.entry.path < a.entry.path;
    });
    std::vector<SaveEntry> out;
    out.reserve(rows.size());
    for (auto& r : rows) out.push_back(std::move(r.entry));
    return out;
}

std::vector<SaveEntry> list(const fs::path& games, SaveKind kind) {
    // Saves still being written must be on disk before the folder is scanned, or they would be
    // missing from the list.
    finish_pending_writes();
    auto entries = by_time(games, kind);
    // The partition has to be stable: it keeps the time order of by_time inside the pinned and the
    // unpinned group.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const SaveEntry& e) { return e.pinned; });
    return entries;
}

std::vector<ListedSave> list_files(const fs::path& games, SaveKind kind, std::size_t* unlisted) {
    finish_pending_writes();
    const fs::path folder = games / sub_dir(kind);
    const auto pinned = pins(folder);
    std::vector<std::pair<fs::path, std::string>> unstamped;
    auto files = files_in(folder, &unstamped);
    newest_first(files);
    // These entries have no stamp, so the failure is recorded under an empty one.
    for (const auto& [path, reason] : unstamped) remember_failed(path, {}, SaveError::io(reason));
    std::size_t left_out = unstamped.size();
    std::vector<ListedSave> rows;
    for (auto& [path, stamp] : files) {
        // The failure counts for this stamp only, so a file that has been written anew gets a row
        // again.
        if (failed_meta(path, stamp)) {
            ++left_out;
            continue;
        }
        ListedSave row;
        row.meta = cached_meta(path, stamp);
        row.path = path;
        row.stamp = stamp;
        // A time at or before 1970 leaves modified_secs at 0, since a negative value cast to
        // unsigned would become a huge one and sort first. Otherwise the fraction is cut:
        // 5'900'000'000 ns gives 5.
        if (stamp.modified_ns && *stamp.modified_ns > 0) {
            row.modified_secs = static_cast<std::uint64_t>(*stamp.modified_ns / 1'000'000'000);
        }
        const auto name = utf8_name(path);
        row.pinned = name && pinned.contains(*name);
        rows.push_back(std::move(row));
    }
    // The order here rests on file times alone, as headers may be pending; sort_listed orders by
    // the headers.
    std::stable_partition(rows.begin(), rows.end(), [](const ListedSave& r) { return r.pinned; });
    if (unlisted) *unlisted = left_out;
    return rows;
}

void sort_listed(std::vector<ListedSave>& rows) {
    // Both values are seconds since 1970, so ready and pending rows can be compared. A row's key
    // may change when its header arrives, and the rows then need sorting again.
    const auto time_key = [](const ListedSave& r) {
        return r.meta ? r.meta->saved_at : r.modified_secs;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const ListedSave& a, const ListedSave& b) {
        if (a.pinned != b.pinned) return a.pinned;
        if (time_key(a) != time_key(b)) return time_key(a) > time_key(b);
        if (const int t = newer_first(a.stamp, b.stamp); t != 0) return t < 0;
        return b.path < a.path;
    });
}

// A missing or unreadable file means no pins. Blank lines are skipped and repeated names collapse
// in the set.
std::set<std::string> pins(const fs::path& folder) {
    std::set<std::string> out;
    const auto text = base::read_text(folder / "pinned.txt", SETTINGS_CAP);
    if (!text) return out;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        line = base::unicode::trim(line);
        if (line.empty()) continue;
        std::error_code ec;
        // A name whose file is gone is dropped here, so the next set_pinned also drops it from the
        // file. Callers that move saves must therefore read the pins before the move.
        if (fs::is_regular_file(folder / fs::path(line), ec)) out.emplace(line);
    }
    return out;
}

bool is_pinned(const fs::path& save) {
    const auto name = utf8_name(save);
    return name && pins(save.parent_path()).contains(*name);
}

// None means either success or nothing to do, as for a name that is not UTF-8.
std::optional<std::string> set_pinned(const fs::path& save, bool on) {
    const auto name = utf8_name(save);
    const fs::path folder = save.parent_path();
    if (!name || folder.empty()) return std::nullopt;
    // Held from the reading of the names to the writing, so that two changes cannot overwrite each
    // other. adopt_moved already holds it when it calls this function, hence the recursive mutex.
    const std::lock_guard lock(STORE_LOCK);
    auto names = pins(folder);
    if (on) {
        names.insert(*name);
    } else {
        names.erase(*name);
    }
    std::string text;
    for (const auto& n : names) {
        text += n;
        text += '\n';
    }
    return store_file(folder / "pinned.txt", text, "pinned.txt.tmp");
}

std::optional<std::string> delete_save(const fs::path& save) {
    // The link to the replay stands in the header, so it is read before the file goes. An
    // unreadable header does not stop the deletion, but its replay is then left alone.
    std::optional<std::string> replay;
    if (auto meta = read_meta(save); meta && meta->replay) replay = meta->replay->file;
    std::error_code ec;
    // fs::remove returns false without an error code when there was no file; that case is reported
    // as ENOENT.
    if (!fs::remove(save, ec) || ec) {
        return ec ? ec.message() : std::string(std::strerror(ENOENT));
    }
    if (auto error = set_pinned(save, false)) return error;
    const fs::path games = save.parent_path().parent_path();
    // The replay's name comes out of the save's JSON and is joined to a path below, so only the
    // plain name form is accepted, which has no folder part.
    if (!replay || !replay_name_ok(*replay) || save.parent_path().empty() || games.empty()) {
        return std::nullopt;
    }
    for (const char* sub : {"manual", "auto", "maps"}) {
        for (const auto& [path, stamp] : files_in(games / sub)) {
            const auto meta = meta_at(path);
            if (meta && meta->replay && meta->replay->file == *replay) return std::nullopt;
        }
    }
    // The save is already gone, so a failure to remove the replay is not reported.
    fs::remove(games / "replays" / *replay, ec);
    return std::nullopt;
}

void set_map_lister(MapLister lister) {
    const std::lock_guard lock(LISTER_LOCK);
    LISTER = std::move(lister);
}

MapHashes install_maps(const fs::path& install) {
    MapLister lister;
    {
        // The function is copied under the lock and called after it is released, so a slow listing
        // does not block set_map_lister.
        const std::lock_guard lock(LISTER_LOCK);
        lister = LISTER;
    }
    return lister ? lister(install) : listed_maps(install);
}

void claim_old_saves(const fs::path& root, const fs::path& games, const fs::path& install) {
    const MapHashes maps = install_maps(install);
    for (const SaveKind kind : {SaveKind::Manual, SaveKind::Auto}) {
        const fs::path to = games / sub_dir(kind);
        std::error_code ec;
        fs::create_directories(to, ec);
        if (ec) continue;
        // Taken before the first rename, as pins() forgets names whose files have left the folder.
        const auto old_pins = pins(root / sub_dir(kind));
        for (const auto& entry : by_time(root, kind)) {
            if (!belongs(entry.meta.scenario, maps)) continue;
            const auto name = utf8_name(entry.path);
            if (!name) continue;
            fs::rename(entry.path, to / *name, ec);
            if (ec) continue;
            if (old_pins.contains(*name)) (void)set_pinned(to / *name, true);
        }
    }
}

void adopt_moved(const fs::path& root, const fs::path& games, const fs::path& install) {
    // Held from the reading of "moved.txt" to its rewriting at the end; set_pinned and
    // write_waiting take it again inside.
    const std::lock_guard lock(STORE_LOCK);
    const auto lines = waiting_folders(root);
    if (lines.empty()) return;
    const MapHashes maps = install_maps(install);
    std::vector<std::string> kept;
    for (const auto& line : lines) {
        // An empty line stands for the root itself. An absolute path in the line replaces the
        // root, by the rules of the path operator.
        const fs::path folder = line.empty() ? root : root / line;
        // Without this skip a save could meet itself as the candidate with equal bytes and be
        // removed as a duplicate.
        if (platform::same_path(folder, games)) {
            kept.push_back(line);
            continue;
        }
        for (const SaveKind kind : {SaveKind::Manual, SaveKind::Auto}) {
            const fs::path from = folder / sub_dir(kind);
            const fs::path to = games / sub_dir(kind);
            const auto old_pins = pins(from);
            for (const auto& [path, stamp] : files_of(folder, kind)) {
                const auto name = utf8_name(path);
                if (!name) continue;
                const auto meta = meta_at(path);
                if (!meta || !belongs(meta->scenario, maps)) continue;
                const auto bytes = read_save(path);
                if (!bytes) continue;
                std::error_code ec;
                fs::create_directories(to, ec);
                if (ec) continue;
                // Tries numbered names until one is free or holds the same bytes. With two
                // different saves in the way, the third name is used. The test for 0 ends the loop
                // should the counter wrap.
                for (std::uint32_t n = 1; n != 0; ++n) {
                    const fs::path candidate = to / transfer::numbered_name(*name, n);
                    // The status of the link itself is asked, so a dangling link also counts as a
                    // taken name.
                    if (!fs::exists(fs::symlink_status(candidate, ec))) {
                        fs::rename(path, candidate, ec);
                        if (!ec && old_pins.contains(*name)) (void)set_pinned(candidate, true);
                        break;
                    }
                    // If the file in the way cannot be read, the two cannot be compared; the save
                    // stays in its old folder and keeps that folder listed.
                    const auto there = read_save(candidate);
                    if (!there) break;
                    if (*there == *bytes) {
                        fs::remove(path, ec);
                        break;
                    }
                }
            }
        }
        // Counts saves of other installs too, so the folder waits until a games folder they belong
        // to takes them.
        if (remaining(folder) > 0) {
            kept.push_back(line);
            continue;
        }
        // Single entries only: a folder that still holds anything stays.
        std::error_code ec;
        // "pinned.txt" has to go first because fs::remove takes a directory only when it is empty.
        // Errors are ignored, and the root itself is never removed.
        fs::remove(folder / "manual" / "pinned.txt", ec);
        fs::remove(folder / "manual", ec);
        fs::remove(folder / "auto" / "pinned.txt", ec);
        fs::remove(folder / "auto", ec);
        if (!line.empty()) fs::remove(folder, ec);
    }
    (void)write_waiting(root, kept);
}

// Empty lines are kept, unlike in pins(), because adopt_moved gives them a meaning. "a\n" is the
// one line "a", "a\n\n" is "a" and an empty line, and an empty file has no lines.
std::vector<std::string> waiting_folders(const fs::path& root) {
    std::vector<std::string> lines;
    const auto text = base::read_text(root / "moved.txt", SETTINGS_CAP);
    if (!text || text->empty()) return lines;
    std::string_view rest = *text;
    for (;;) {
        const auto lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        if (lf == std::string_view::npos) break;
        rest = rest.substr(lf + 1);
        if (rest.empty()) break;
    }
    return lines;
}

std::optional<std::string> write_waiting(const fs::path& root,
                                         const std::vector<std::string>& lines) {
    const std::lock_guard lock(STORE_LOCK);
    const fs::path file = root / "moved.txt";
    std::error_code ec;
    // An empty list is stored as no file at all, and a file already absent counts as success. A
    // list with one empty line is different: it is written as a single line feed and reads back
    // the same.
    if (lines.empty()) {
        fs::remove(file, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) return ec.message();
        return std::nullopt;
    }
    fs::create_directories(root, ec);
    if (ec) return ec.message();
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return store_file(file, text, "moved.txt.tmp");
}

// Counts by extension and stamp without reading headers, so damaged saves count and dangling links
// do not.
std::size_t remaining(const fs::path& folder) {
    return files_in(folder / "manual").size() + files_in(folder / "auto").size();
}

}  // namespace rules::save
