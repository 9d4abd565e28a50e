/*
 * Turns a mod and the mods below it into a playable game folder, and picks the folder the game
 * runs from. prepare_mod is the centre: it describes the wanted result in a Stamp, reuses the
 * existing folder when its stamp and contents still agree, and otherwise builds in a temporary
 * folder that takes the old one's place. use_mod and active_install_dir wrap it with a second try
 * after the base's conversion and keep the active choice in step with the outcome. The last_played
 * file that use_mod writes gives keep_recent_game_folders its order.
 */
#include "hub/mods/prepare.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "hub/files.h"
#include "hub/installed.h"
#include "hub/mods/build.h"
#include "hub/mods/layers.h"
#include "hub/mods/store.h"
#include "hub/mods/unpack.h"
#include "hub/names.h"
#include "ka/files.h"
#include "ka/install/lookup.h"
#include "ka/stored/compress.h"
#include "net/http/sha256.h"
#include "record/record.h"
#include "runtime/diag.h"

namespace hub::mods {
namespace {

namespace fs = std::filesystem;

std::string digest_of_lines(std::vector<std::string> lines) {
    // The walk follows the file system's order, so sorting is what makes equal trees give equal
    // digests.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return update::sha256_hex(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// One line per file, then a digest over them all. With times a line is path, size and whole
// seconds, such as "a.map", 120, 5 joined by tabs; without them it is path and size.
base::Result<std::string, std::string> fingerprint(const Path& folder, bool with_time) {
    std::vector<TreeEntry> tree;
    if (auto walked = walk(folder, folder, tree); !walked) return base::err(walked.error());
    std::vector<std::string> lines;
    for (const auto& entry : tree) {
        if (entry.folder) continue;
        // The stamp holds this very digest and is written after it is taken, so counting the stamp
        // would make the next comparison fail.
        if (!with_time && entry.rel == "stamp.json") continue;
        struct stat st {};
        if (::stat(entry.path.c_str(), &st) != 0) {
            return base::err(entry.rel + ": " + std::strerror(errno));
        }
        if (with_time) {
            const long long seconds = st.st_mtim.tv_sec < 0 ? 0 : st.st_mtim.tv_sec;
            lines.push_back(fmt::format("{}\t{}\t{}", entry.rel, st.st_size, seconds));
        } else {
            lines.push_back(fmt::format("{}\t{}", entry.rel, st.st_size));
        }
    }
    return digest_of_lines(std::move(lines));
}

// Compares copies with `game` emptied, because prepare_mod knows the new folder's digest only
// after a build.
bool same_but_game(Stamp a, Stamp b) {
    a.game.clear();
    b.game.clear();
    return a == b;
}

base::Result<void, std::string> write_stamp(const Path& folder, const Stamp& stamp) {
    return write_fresh(folder / "stamp.json", record::to_text(stamp, {.pretty = true}));
}

}  // namespace

Path mod_game_dir(const Path& hub_dir, std::string_view id) {
    return mod_dir(hub_dir, id) / "game";
}

base::Result<std::string, std::string> base_fingerprint(const Path& folder) {
    return fingerprint(folder, true);
}

base::Result<std::string, std::string> game_fingerprint(const Path& folder) {
    return fingerprint(folder, false);
}

base::Result<void, std::string> write_fresh(const Path& path, std::string_view bytes) {
    std::error_code ignored;
    // Files in a game folder may be hard links into the base. Removing the name first cuts that
    // tie, so the base's file keeps its contents. The removal's own error is dropped; the write
    // decides the result.
    fs::remove(path, ignored);
    if (auto written = base::write_atomically(path, bytes); !written) {
        return base::err(path.string() + ": " + written.error().text);
    }
    return {};
}

base::Result<Path, std::string> prepare_mod(const Path& hub_dir, const Path& base,
                                            std::string_view id, const FolderRename& rename) {
    if (!safe_id(id)) return base::err(std::string(id) + ": not a mod id");
    // The base is fingerprinted by paths, sizes and times further down, which a conversion still
    // at work would change.
    ka::stored::wait_converted(base);
    auto damaged = damaged_files(hub_dir, id);
    if (!damaged) return base::err(std::move(damaged.error()));
    if (!damaged->empty()) {
        std::string names;
        for (const auto& name : *damaged) names += (names.empty() ? "" : ", ") + name;
        return base::err(fmt::format("{}: damaged or missing: {}", id, names));
    }
    const Installed installed = read_installed(hub_dir);
    auto chain = layer_chain(installed, id);
    if (!chain) return base::err(std::move(chain.error()));
    // Done for every layer before mod_files lists it, so that the stamp and the sources carry the
    // stored names left after this step.
    for (const auto& layer : *chain) {
        remove_tree(mod_dir(hub_dir, layer) / "archives");
        compress_pictures(mod_files_dir(hub_dir, layer));
    }

    // stamp.layers and sources grow together in chain order, lowest first; build relies on that
    // order for which layer wins.
    Stamp stamp;
    std::vector<LayerSource> sources;
    for (const auto& layer : *chain) {
        LayerStamp layer_stamp;
        layer_stamp.id = layer;
        // at() finds the layer because layer_chain took its ids from this same `installed`.
        layer_stamp.version = installed.entries.at(layer).version;
        auto files = mod_files(mod_files_dir(hub_dir, layer));
        if (!files) return base::err(std::move(files.error()));
        std::map<std::string, std::string> known;
        // damaged_files was asked about `id` alone, so only that mod's files take their sums from
        // the manifest. Files of lower layers, and files the manifest does not list, are read and
        // hashed.
        if (layer == id) {
            if (const auto manifest = read_manifest(hub_dir, id)) {
                for (const auto& f : manifest->files) known[f.path] = f.sha256;
            }
        }
        LayerSource source;
        for (const auto& f : *files) {
            std::string sum;
            // Looked up by logical path, so a picture stored as "x.ugs.lz4" is sought as "x.ugs".
            if (const auto it = known.find(f.logical); it != known.end()) {
                sum = it->second;
            } else {
                const auto bytes =
                    ka::stored::Stored{f.path, f.compressed}.read(ka::files::GAME_FILE_CAP);
                if (!bytes) {
                    return base::err(
                        fmt::format("{}: {}: {}", layer, f.logical, bytes.error().text));
                }
                sum = update::sha256_hex(*bytes);
            }
            layer_stamp.files.emplace_back(f.rel, std::move(sum));
            source.emplace_back(f.rel, f.path);
        }
        stamp.layers.push_back(std::move(layer_stamp));
        sources.push_back(std::move(source));
    }
    // These fields must be filled before the comparison below. The base's path and digest are part
    // of it, so a moved base or a changed file size or time there leads to a rebuild.
    stamp.base = base.string();
    auto base_files = base_fingerprint(base);
    if (!base_files) return base::err(std::move(base_files.error()));
    stamp.base_files = std::move(*base_files);
    stamp.layout = 2;

    const Path game = mod_game_dir(hub_dir, id);
    // Placed ahead of the reuse check so that it happens whether the folder is reused or built
    // anew.
    ka::install::set_overlay(game, base);
    // A matching stamp has two cases. With a recorded digest, the folder is reused only if its
    // present digest equals it. With none, the present digest is taken and written into the stamp.
    // Whatever does not return here falls through to a full build.
    if (const auto old = read_stamp(game); old && same_but_game(*old, stamp)) {
        std::error_code ec;
        if (!old->game.empty()) {
            const auto now = game_fingerprint(game);
            if (now && *now == old->game) return game;
        } else if (fs::is_directory(game, ec)) {
            if (auto now = game_fingerprint(game)) {
                Stamp completed = stamp;
                completed.game = std::move(*now);
                if (write_stamp(game, completed)) return game;
            }
        }
    }

    const Path temp = mod_dir(hub_dir, id) / "game.tmp";
    // build wants a missing or empty target, and an interrupted run may have left files here.
    remove_tree(temp);
    const auto built = [&]() -> base::Result<void, std::string> {
        if (auto done = build(base, sources, temp); !done) return done;
        auto now = game_fingerprint(temp);
        if (!now) return base::err(std::move(now.error()));
        // The digest is taken from the finished tree and the stamp written last, so a stamp in the
        // folder means build completed.
        stamp.game = std::move(*now);
        return write_stamp(temp, stamp);
    }();
    if (!built) {
        // The present game folder has not been touched yet, so a failed build leaves it as it was.
        remove_tree(temp);
        return base::err(built.error());
    }
    // The old folder goes only once its replacement is complete, and it must go first because a
    // folder cannot be renamed onto one that has contents.
    remove_tree(game);
    std::error_code ec;
    // An empty `rename` means the standard rename; a given one reports through the error code it
    // returns.
    if (rename) {
        ec = rename(temp, game);
    } else {
        fs::rename(temp, game, ec);
    }
    if (ec) return base::err(game.string() + ": " + ec.message());
    return game;
}

base::Result<Path, std::string> use_mod(const Path& hub_dir, const Path& base,
                                        std::optional<std::string_view> id) {
    if (!id) {
        if (auto cleared = write_active(hub_dir, std::nullopt); !cleared) {
            return base::err(std::move(cleared.error()));
        }
        return base;
    }
    auto prepared = prepare_mod(hub_dir, base, *id);
    // One more try after waiting for the base, since files may have changed under the first
    // attempt. A second failure is returned as it is.
    if (!prepared) {
        ka::stored::wait_converted(base);
        prepared = prepare_mod(hub_dir, base, *id);
        if (!prepared) return prepared;
    }
    // Written only after the folder is ready, so a mod that fails to prepare leaves the earlier
    // choice active.
    if (auto written = write_active(hub_dir, *id); !written) {
        return base::err(std::move(written.error()));
    }
    (void)base::write_atomically(mod_dir(hub_dir, *id) / "last_played", std::string_view{});
    return prepared;
}

// Falls back to the base whenever the mod cannot be used, and has no error result: reasons go to
// the log. On that route the active choice is cleared as well, so the next call goes straight to
// the base.
Path active_install_dir(const std::optional<Path>& hub_dir, const Path& base) {
    if (!hub_dir) return base;
    const auto active = active_mod(*hub_dir);
    if (!active) return base;
    const Installed installed = read_installed(*hub_dir);
    const auto it = installed.entries.find(*active);
    if (it == installed.entries.end() || it->second.kind != Kind::Mod) {
        diag::log(fmt::format("hub: the active mod {} is not installed; the base game is played",
                              *active));
        (void)write_active(*hub_dir, std::nullopt);
        return base;
    }
    auto prepared = prepare_mod(*hub_dir, base, *active);
    if (!prepared) {
        diag::log(
            fmt::format("hub: the active mod {} did not build ({}); once more after the "
                        "conversion",
                        *active, prepared.error()));
        ka::stored::wait_converted(base);
        prepared = prepare_mod(*hub_dir, base, *active);
    }
    if (!prepared) {
        diag::log(fmt::format("hub: the active mod {} does not build ({}); the base game is played",
                              *active, prepared.error()));
        (void)write_active(*hub_dir, std::nullopt);
        return base;
    }
    return *prepared;
}

// Tells whether active_install_dir would have to wait: prepare_mod begins with wait_converted, and
// it is reached only for an active mod that is installed.
bool install_waits_for_conversion(const Path& hub_dir, const Path& base) {
    const auto active = active_mod(hub_dir);
    if (!active) return false;
    const Installed installed = read_installed(hub_dir);
    const auto it = installed.entries.find(*active);
    return it != installed.entries.end() && it->second.kind == Kind::Mod &&
           ka::stored::is_converting(base);
}

void keep_recent_game_folders(const Path& hub_dir, std::size_t count) {
    std::error_code ec;
    fs::directory_iterator it(hub_dir / "mods", ec);
    if (ec) return;
    struct Folder {
        std::string name;
        std::optional<fs::file_time_type> played;
    };
    std::vector<Folder> folders;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code kind;
        if (!it->is_directory(kind) || kind) continue;
        Folder f{it->path().filename().string(), std::nullopt};
        std::error_code time;
        const auto played = fs::last_write_time(it->path() / "last_played", time);
        // A folder without a readable last_played file stays without a time and sorts behind those
        // that have one.
        if (!time) f.played = played;
        folders.push_back(std::move(f));
    }
    // Latest played first, then the never played, ties by name. With a played at 5, b never and c
    // at 9 the order is c, a, b, so a count of 2 drops b.
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) {
        if (a.played.has_value() != b.played.has_value()) return a.played.has_value();
        if (a.played && *a.played != *b.played) return *a.played > *b.played;
        return a.name < b.name;
    });
    const auto active = active_mod(hub_dir);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // The active mod is kept even beyond the count, so count + 1 folders may remain.
        if (i < count || (active && folders[i].name == *active)) continue;
        drop_game_folder(hub_dir, folders[i].name);
    }
}

}  // namespace hub::mods
