/*
 * Writes games to the games folder as manual saves, quick saves, autosaves, map slots and the
 * session file, and picks the file each one goes to. A game becomes a header and JSON, which are
 * packed and stored; an autosave and its map slot share the same packed bytes. An autosave can
 * also be packed and stored on a background thread, whose handle is kept under a lock. The
 * autosave and map slot entry points first wait for that thread, while the storing steps it runs
 * itself must not.
 */
#include "rules/save/writers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "base/thread.h"
#include "rules/game/game.h"
#include "rules/save/files.h"
#include "rules/save/folders.h"
#include "rules/save/listing.h"
#include "rules/save/meta_cache.h"
#include "runtime/diag.h"
#include "runtime/platform.h"

namespace rules::save {

namespace fs = std::filesystem;

namespace {

std::mutex PENDING_LOCK;
std::optional<base::Thread> PENDING_WRITE;

SaveResult<void> make_dirs(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return base::err(SaveError::io(ec.message()));
    return {};
}

bool file_exists(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as a file
    // and its name is not reused.
    return fs::exists(fs::symlink_status(path, ec));
}

std::uint64_t now_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

SaveResult<std::string> pack_game(const SaveMeta& meta, const game::Game& game) {
    auto json = encode_json(meta, game);
    if (!json) return base::err(json.error());
    return pack_with(*json, SAVE_LEVEL);
}

// The first `count` code points of a valid UTF-8 text.
std::string first_chars(const std::string& text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size(); ++at) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut never
        // splits one. For "aéb" and a count of 2 the loop stops at the b, byte 3, and returns
        // "aé".
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (seen++ == count) break;
    }
    return text.substr(0, at);
}

// The manual save's file: the name's slug unless that file holds another save
// (or none that reads), else the slug cut to leave room for "-2", "-3", … at
// the first name that is free or already holds a save of this name.
Path manual_target(const Path& manual, std::string_view name) {
    const std::string base = slug(name);
    for (std::uint64_t n = 1;; ++n) {
        // The suffix is ASCII, so its size is also its length in characters: for n = 12 the slug
        // is cut to SLUG_CHARS - 3.
        const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
        Path candidate =
            manual / (first_chars(base, SLUG_CHARS - suffix.size()) + suffix + ".mvsave");
        if (!file_exists(candidate)) return candidate;
        const auto meta = read_meta(candidate);
        if (meta && meta->name == name) return candidate;
    }
}

}  // namespace

SaveResult<Path> write(const Path& games, bool autosave, std::string_view name,
                       const game::Game& game) {
    if (autosave) return write_autosave(games, name, game, std::nullopt);
    if (name == QUICK_SAVE_NAME) return quick_save(games, game);
    const Path manual = games / "manual";
    if (auto made = make_dirs(manual); !made) return base::err(made.error());
    const Path target = manual_target(manual, name);
    if (is_pinned(target)) return base::err(SaveError::of(SaveError::Kind::Pinned));
    std::size_t unpinned = 0;
    for (const auto& e : list(games, SaveKind::Manual)) {
        if (e.meta.name != QUICK_SAVE_NAME && !e.pinned) ++unpinned;
    }
    // The limit only stops new files: with MANUAL_SAVES unpinned saves present, saving again under
    // an existing name still works. Quick saves and pinned saves were not counted.
    if (!file_exists(target) && unpinned >= MANUAL_SAVES) {
        return base::err(SaveError::of(SaveError::Kind::TooMany));
    }
    return put(target, name, game);
}

SaveResult<Path> quick_save(const Path& games, const game::Game& game) {
    const Path manual = games / "manual";
    if (auto made = make_dirs(manual); !made) return base::err(made.error());
    std::vector<SaveEntry> quick;
    std::vector<const SaveEntry*> unpinned;
    for (auto& e : by_time(games, SaveKind::Manual)) {
        if (e.meta.name == QUICK_SAVE_NAME) quick.push_back(std::move(e));
    }
    // Pointers into `quick` are taken only after it is full, since a growing vector would move its
    // entries.
    for (const auto& e : quick) {
        if (!e.pinned) unpinned.push_back(&e);
    }
    Path target;
    if (unpinned.size() < QUICK_SAVES) {
        // Takes the lowest free number. Pinned quick saves keep theirs, and the check on disk also
        // passes over files that are not among the listed quick saves.
        for (std::uint64_t n = 1;; ++n) {
            Path candidate = manual / ("Quick_save-" + std::to_string(n) + ".mvsave");
            const bool taken = std::any_of(quick.begin(), quick.end(), [&](const SaveEntry& e) {
                return platform::same_path(e.path, candidate);
            });
            if (!taken && !file_exists(candidate)) {
                target = std::move(candidate);
                break;
            }
        }
    } else {
        // Overwrites the last save within the limit and removes those after it in by_time order.
        // If QUICK_SAVES were 3 with five unpinned, index 2 would be rewritten and 3 and 4
        // deleted, leaving three.
        target = unpinned[QUICK_SAVES - 1]->path;
        for (std::size_t i = QUICK_SAVES; i < unpinned.size(); ++i) {
            std::error_code ec;
            fs::remove(unpinned[i]->path, ec);
        }
    }
    return put(target, QUICK_SAVE_NAME, game);
}

std::optional<Path> quick_save_path(const Path& games) {
    finish_pending_writes();
    for (const auto& e : by_time(games, SaveKind::Manual)) {
        if (e.meta.name == QUICK_SAVE_NAME) return e.path;
    }
    return std::nullopt;
}

SaveResult<Path> write_autosave(const Path& games, std::string_view name, const game::Game& game,
                                std::optional<std::string> foe) {
    // An earlier background autosave must land first, or it could finish later and replace this
    // newer game.
    finish_pending_writes();
    auto meta = meta_of(game, SaveKind::Auto, name);
    if (!meta) return base::err(meta.error());
    const bool battle = foe.has_value();
    if (foe) meta->battle_foe = std::move(foe);
    auto bytes = pack_game(*meta, game);
    if (!bytes) return base::err(bytes.error());
    auto path = store_autosave(games, *meta, *bytes, battle);
    if (!path) return path;
    // A game without a slot key gets the autosave alone. If the slot fails, the error is returned
    // although the autosave is already stored.
    if (const auto key = map_slot_key(game)) {
        if (auto slot = store_slot(games, *key, *meta, *bytes); !slot) {
            return base::err(slot.error());
        }
    }
    return path;
}

// The background writer runs this on its own thread, so it must not call finish_pending_writes,
// which would make that thread join itself. The same holds for store_slot.
SaveResult<Path> store_autosave(const Path& games, const SaveMeta& meta, std::string_view bytes,
                                bool battle) {
    const Path folder = games / "auto";
    if (auto made = make_dirs(folder); !made) return base::err(made.error());
    std::vector<SaveEntry> candidates;
    for (auto& e : by_time(games, SaveKind::Auto)) {
        // Pinned autosaves and the session save are neither replaced nor counted towards
        // AUTOSAVES.
        if (!e.pinned && e.meta.name != SESSION_NAME) candidates.push_back(std::move(e));
    }
    // Without `battle`, name and title must agree. With it the title is ignored: for a save
    // against foe A, one of the same name with foe A or no foe is replaced, and one with foe B is
    // kept.
    const auto matches = [&](const SaveMeta& c) {
        if (c.name != meta.name) return false;
        if (!battle) return c.title == meta.title;
        if (meta.battle_foe) return !c.battle_foe || c.battle_foe == meta.battle_foe;
        return !c.battle_foe;
    };
    std::optional<Path> target;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (matches(it->meta)) {
            target = it->path;
            break;
        }
    }
    // With no match and a full list, the entry at the limit is reused, so the count does not grow.
    if (!target && candidates.size() >= AUTOSAVES) target = candidates[AUTOSAVES - 1].path;
    if (!target) {
        const std::uint64_t ms = now_ms();
        for (unsigned n = 0;; ++n) {
            char name[64];
            // The time is padded to 15 digits so that names sort by time: 1234 ms gives
            // 000000000001234-00.mvsave, and a second file in the same millisecond gets -01. The
            // longest result, with 20 digits of time and 10 of counter, takes 39 bytes with the
            // terminator.
            std::snprintf(name, sizeof name, "%015llu-%02u.mvsave",
                          static_cast<unsigned long long>(ms), n);
            if (!file_exists(folder / name)) {
                target = folder / name;
                break;
            }
        }
    }
    return put_bytes(*target, meta, bytes);
}

SaveResult<Path> store_slot(const Path& games, std::string_view key, const SaveMeta& meta,
                            std::string_view bytes) {
    const Path path = map_slot_path(games, key);
    if (auto made = make_dirs(path.parent_path()); !made) return base::err(made.error());
    return put_bytes(path, meta, bytes);
}

SaveResult<Path> write_map_slot(const Path& games, std::string_view name, const game::Game& game) {
    finish_pending_writes();
    const auto key = map_slot_key(game);
    // Unlike write_autosave, which skips the slot, this fails when the game has no key, and does
    // so before encoding anything.
    if (!key) return base::err(SaveError::of(SaveError::Kind::NoScenario));
    auto meta = meta_of(game, SaveKind::Auto, name);
    if (!meta) return base::err(meta.error());
    auto bytes = pack_game(*meta, game);
    if (!bytes) return base::err(bytes.error());
    return store_slot(games, *key, *meta, *bytes);
}

std::optional<std::pair<Path, SaveMeta>> map_slot(const Path& games, std::string_view key) {
    finish_pending_writes();
    Path path = map_slot_path(games, key);
    auto meta = read_meta(path);
    if (!meta) return std::nullopt;
    return std::pair<Path, SaveMeta>(std::move(path), std::move(*meta));
}

SaveResult<void> write_autosave_in_background(const Path& games, std::string_view name,
                                              const game::Game& game) {
    finish_pending_writes();
    auto meta = meta_of(game, SaveKind::Auto, name);
    if (!meta) return base::err(meta.error());
    // Encoded on the calling thread, so the game may change as soon as this returns; the new
    // thread owns copies of what it needs and does the packing and the disk work.
    auto json = encode_json(*meta, game);
    if (!json) return base::err(json.error());
    auto key = map_slot_key(game);
    auto thread = base::try_spawn("autosave", [games, meta = std::move(*meta),
                                               json = std::move(*json), key = std::move(key)] {
        // The caller no longer waits for a result, so a failure on this thread can only be logged.
        const auto fail = [](const SaveError& e) { diag::log("autosave: " + message(e)); };
        auto bytes = pack_with(json, SAVE_LEVEL);
        if (!bytes) return fail(bytes.error());
        if (auto path = store_autosave(games, meta, *bytes, false); !path) {
            return fail(path.error());
        }
        if (key) {
            if (auto slot = store_slot(games, *key, meta, *bytes); !slot) {
                return fail(slot.error());
            }
        }
    });
    if (!thread) {
        diag::log("autosave: " + thread.error());
        return {};
    }
    std::optional<base::Thread> old;
    {
        const std::lock_guard lock(PENDING_LOCK);
        old = std::exchange(PENDING_WRITE, std::move(*thread));
    }
    return {};
}

void finish_pending_writes() {
    std::optional<base::Thread> pending;
    {
        const std::lock_guard lock(PENDING_LOCK);
        pending = std::exchange(PENDING_WRITE, std::nullopt);
    }
    if (!pending) return;
    if (!pending->join()) diag::log("autosave: the writer thread panicked");
}

// write_session needs only this header and text, not the game, so it can run after the game has
// moved on.
SaveResult<std::pair<SaveMeta, std::string>> session_json(const game::Game& game) {
    auto meta = meta_of(game, SaveKind::Auto, SESSION_NAME);
    if (!meta) return base::err(meta.error());
    auto json = encode_json(*meta, game);
    if (!json) return base::err(json.error());
    return std::pair<SaveMeta, std::string>(std::move(*meta), std::move(*json));
}

SaveResult<Path> write_session(const Path& games, const SaveMeta& meta, std::string_view json) {
    if (auto made = make_dirs(games / "auto"); !made) return base::err(made.error());
    const Path target = session_path(games);
    auto bytes = pack_with(json, SAVE_LEVEL);
    if (!bytes) return base::err(bytes.error());
    if (auto error = store_file(target, *bytes, "session.tmp")) {
        return base::err(SaveError::io(std::move(*error)));
    }
    // Caching the header under the new stamp spares the next read_meta from opening the file.
    if (const auto stamp = stamp_of(target)) remember_meta(target, *stamp, meta);
    // Written last: when packing or storing the session fails, the function has already returned
    // and the marker is untouched.
    if (auto error = store_file(session_marker(games), "", "session.live.tmp")) {
        return base::err(SaveError::io(std::move(*error)));
    }
    return target;
}

}  // namespace rules::save
