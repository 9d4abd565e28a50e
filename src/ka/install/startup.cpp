/*
 * Finds the game folder, checks its files and loads the install, either in the caller's thread or
 * on a worker that sends the result through a channel. An early step can leave the found folder in
 * a shared cell; the next load empties that cell, and a load that finds it empty searches for
 * itself. Failures are recorded in a second cell for other code to read, and a third holds the mod
 * store that picks the folder to load. Each cell is a function-local static with its own mutex.
 */
#include "ka/install/startup.h"

#include <fmt/format.h>

#include <mutex>
#include <utility>

#include "ka/stored/compress.h"
#include "ka/text.h"
#include "runtime/diag.h"

namespace ka::install {
namespace {

// The early location, taken by the first load.
struct Located {
    std::mutex lock;
    // Kept apart from the folder because a search that found nothing counts too: true with no
    // folder makes the next load report a missing install without searching again.
    bool located = false;
    std::optional<Path> folder;
};
Located& LOCATED() {
    static Located l;
    return l;
}

struct ProblemCell {
    std::mutex lock;
    std::optional<Problem> value;
};
ProblemCell& PROBLEM() {
    static ProblemCell p;
    return p;
}

struct ModStoreCell {
    std::mutex lock;
    // Never null: a null passed to set_mod_store becomes a default store, so callers use the
    // pointer unchecked.
    std::shared_ptr<const ModStore> store = std::make_shared<ModStore>();
};
ModStoreCell& MOD_STORE() {
    static ModStoreCell c;
    return c;
}

void start_compression(const Path& folder, const Startup& startup) {
    ka::stored::compress_owned_in_background(folder, platform::unpack_dir(startup.sys));
}

std::string shown_folder(const Path& p) {
    return text::lossy_utf8(p.native());
}

}  // namespace

void set_problem(std::optional<Problem> p) {
    auto& cell = PROBLEM();
    const std::lock_guard lock(cell.lock);
    cell.value = std::move(p);
}

std::optional<Problem> problem() {
    auto& cell = PROBLEM();
    const std::lock_guard lock(cell.lock);
    return cell.value;
}

void set_mod_store(std::shared_ptr<const ModStore> store) {
    auto& cell = MOD_STORE();
    const std::lock_guard lock(cell.lock);
    cell.store = store ? std::move(store) : std::make_shared<ModStore>();
}

std::shared_ptr<const ModStore> mod_store() {
    auto& cell = MOD_STORE();
    const std::lock_guard lock(cell.lock);
    // The returned copy keeps the store alive for the caller even if another one is set meanwhile.
    return cell.store;
}

bool begin_load(const Startup& startup) {
    const auto folder = locate(startup.sys, startup.env);
    bool wait = false;
    if (folder) {
        set_base_dir(*folder);
        start_compression(*folder, startup);
        const auto store = mod_store();
        if (const auto hub = store->hub_dir())
            wait = store->install_waits_for_conversion(*hub, *folder);
    }
    auto& l = LOCATED();
    // Locked only after the search and the store's answers are done, so none of that work runs
    // under the mutex.
    const std::lock_guard lock(l.lock);
    l.located = true;
    l.folder = folder;
    return wait;
}

base::Result<KaInstall, KaError> load_from_env(const Startup& startup) {
    bool located = false;
    std::optional<Path> folder;
    {
        auto& l = LOCATED();
        const std::lock_guard lock(l.lock);
        // Taking the values also resets the cell, so the early location serves one load and a
        // retry searches afresh.
        located = std::exchange(l.located, false);
        folder = std::exchange(l.folder, std::nullopt);
    }
    if (!located) {
        folder = locate(startup.sys, startup.env);
        // An early location has already started the compression, so only a search made here starts
        // it.
        if (folder) start_compression(*folder, startup);
    }
    if (!folder) {
        if (startup.sys.program && startup.sys.program->has_parent_path()) {
            const Path dir = startup.sys.program->parent_path();
            set_problem(NoInstall{dir, missing(dir)});
        } else {
            // Without a known program folder there is nothing to name, so an earlier reason is
            // cleared rather than left standing.
            set_problem(std::nullopt);
        }
        return base::err(KaError(KaError::NoInstall{}));
    }
    set_base_dir(*folder);
    // The check looks at the located folder itself, before the store may choose another one to
    // load.
    if (auto lacking = startup.guard(*folder)) {
        diag::log(fmt::format("install: {} lacks {} game file(s)", shown_folder(*folder),
                              lacking->size()));
        // The list is copied here because the returned error takes it by move afterwards.
        set_problem(MissingFiles{*folder, *lacking});
        return base::err(KaError(KaError::MissingFiles{std::move(*lacking)}));
    }
    const Path run = mod_store()->active_install_dir(*folder);
    auto loaded = KaInstall::load(run);
    if (!loaded) {
        const std::string text = loaded.error().message();
        diag::log("install failed to load: " + text);
        set_problem(LoadFailed{text});
        return loaded;
    }
    diag::log(fmt::format("install loaded: {} units, {} items, {} spells, {} maps",
                          loaded->units.size(), loaded->artefacts.size(), loaded->spells.size(),
                          loaded->maps.size()));
    return loaded;
}

base::Result<KaInstall, KaError> KaInstall::from_env() {
    return load_from_env(Startup{});
}

void install_load_body(base::Channel<LoadResult>& results, const Startup& startup) {
    (void)results.send(load_from_env(startup));
}

base::Result<base::Thread, std::string> start_install_load(
    std::shared_ptr<base::Channel<LoadResult>> results) {
    // The worker holds its own share of the channel, so the channel outlives a caller that drops
    // its pointer.
    return base::try_spawn("install-load", [results = std::move(results)] {
        // Closed however the body ends, so a loader that dies ends the wait too.
        struct Close {
            base::Channel<LoadResult>& channel;
            ~Close() { channel.close(); }
        } close{*results};
        install_load_body(*results);
    });
}

}  // namespace ka::install
