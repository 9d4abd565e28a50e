/*
 * Wraps the hub's blocking operations in functions meant for a worker thread. The channel jobs run
 * their body through one helper that turns an escaping exception into a log line and then closes
 * the channel, so a waiting receiver isn't left hanging. The offer has no channel: its outcome
 * shows only in the log, and its starter tells just whether the thread began. Jobs given a folder
 * instead of a hub build their own from the environment's source.
 */
#include "hub/jobs.h"

#include <exception>
#include <utility>

#include "base/thread.h"
#include "hub/install.h"
#include "hub/installed.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"

namespace hub::jobs {

namespace {

// Runs `body`; whatever happens, the channel is closed afterwards, so a
// body that ends abnormally leaves it closed and unsent.
template <class T, class F>
void closing(const Tx<T>& tx, F&& body) {
    // An exception that left a thread's function would end the whole program, and would also skip
    // the close below.
    try {
        body();
    } catch (const std::exception& e) {
        diag::log(std::string("hub job: ended abnormally: ") + e.what());
    } catch (...) {
        diag::log("hub job: ended abnormally");
    }
    tx->close();
}

Hub hub_at(std::filesystem::path dir) {
    return Hub{std::move(dir), Source::from_env(), {}, {}};
}

}  // namespace

void install(Tx<Done> tx, std::string id, bool russian, Hub hub, Catalog catalog) {
    // Capturing by reference works because `closing` runs the body before it returns, while the
    // parameters still live. The install's result is sent whole, success or error alike.
    closing(tx, [&] { tx->send(Done{Done::Installed{hub.install(catalog, id, russian)}}); });
}

void update(Tx<Done> tx, std::string id, bool russian, Hub hub, Catalog catalog) {
    closing(tx, [&] {
        auto got = hub.install(catalog, id, russian);
        if (got) {
            // The list of ids that the install returns is dropped; the screen gets back the id it
            // asked for.
            tx->send(Done{Done::Updated{id}});
        } else {
            tx->send(Done{Done::Updated{base::err(std::move(got.error()))}});
        }
    });
}

void remove(Tx<Done> tx, std::string id, Hub hub, Catalog catalog) {
    closing(tx, [&] {
        auto got = hub.remove(catalog, id);
        if (got) {
            tx->send(Done{Done::Removed{id}});
        } else {
            tx->send(Done{Done::Removed{base::err(std::move(got.error()))}});
        }
    });
}

void missing_mod(Tx<base::Result<void, std::string>> tx, std::filesystem::path hub_dir,
                 std::string id, bool russian) {
    closing(tx, [&] {
        const Hub hub = hub_at(std::move(hub_dir));
        const auto catalog = hub.cached_catalog();
        // A missing catalogue is sent as an error, so the receiver can tell it from a job that
        // broke off and closed its channel unsent.
        if (!catalog) {
            tx->send(base::err(std::string(i18n::tr("The mod catalog is not loaded."))));
            return;
        }
        auto got = hub.install(*catalog, id, russian);
        if (got) {
            tx->send({});
        } else {
            tx->send(base::err(std::move(got.error())));
        }
    });
}

void hub_offer(std::filesystem::path hub_dir, std::vector<std::string> ids, bool russian) {
    try {
        const Hub hub = hub_at(std::move(hub_dir));
        const auto catalog = hub.cached_catalog();
        if (!catalog) {
            diag::log("hub offer: the catalog is not loaded");
            return;
        }
        // The one catalogue read above serves all ids. An error result moves on to the next id,
        // but an exception ends the loop and the remaining ids aren't tried.
        for (const auto& id : ids) {
            if (auto got = hub.install(*catalog, id, russian); !got)
                diag::log("hub offer: " + id + ": " + got.error());
        }
    } catch (const std::exception& e) {
        diag::log(std::string("hub job: ended abnormally: ") + e.what());
    }
}

bool start_hub_offer(std::filesystem::path hub_dir, std::vector<std::string> ids, bool russian) {
    // The thread owns its folder and ids, so the caller's may go at once; `mutable` lets the
    // lambda move them on into the call.
    auto thread = base::try_spawn(
        "hub-offer", [dir = std::move(hub_dir), ids = std::move(ids), russian]() mutable {
            hub_offer(std::move(dir), std::move(ids), russian);
        });
    if (!thread) {
        diag::log("hub offer: the worker cannot start: " + thread.error());
        return false;
    }
    // Nothing joins the worker, so true means only that it started, not that an item was
    // installed.
    thread->detach();
    return true;
}

void english_maps(Tx<base::Result<bool, std::string>> tx, std::filesystem::path hub_dir,
                  std::optional<Catalog> catalog) {
    closing(tx, [&] {
        const std::string id = ENGLISH_MAPS;
        // No catalogue, or one without the pack, is not an error: the answer is the same false as
        // for a pack that is already current.
        if (!catalog || catalog->entry(id) == nullptr) {
            tx->send(false);
            return;
        }
        const Hub hub = hub_at(std::move(hub_dir));
        const Installed installed = hub.installed();
        const bool has = installed.has(id);
        // The comparison is asked only for an installed pack; a missing one goes straight to the
        // download.
        if (has && !update_available(hub.dir, *catalog, installed, id, "en")) {
            diag::log("english maps: " + id + " is installed and the same as the catalog");
            tx->send(false);
            return;
        }
        diag::log("english maps: " + id + " " +
                  (has ? "differs from the catalog; it is downloaded again" : "is downloaded"));
        // False for `russian` asks for the English files, matching the "en" compared above.
        auto got = hub.install(*catalog, id, false);
        if (!got) {
            tx->send(base::err(std::move(got.error())));
            return;
        }
        diag::log("english maps: " + id + " is installed");
        tx->send(true);
    });
}

}  // namespace hub::jobs
