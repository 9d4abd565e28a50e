// The hub screen's state while it is open: the hub client, the catalogue
// shown, the installed items and their update marks, the tab, search, pick
// and scroll of the screen, the picked entry's picture, the notice line, and
// the receivers of the catalogue download, the running job and the picture
// download. UI thread only; every worker owns copies of what it needs and
// reports one message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "hub/catalog.h"
#include "hub/installed.h"
#include "hub/jobs.h"
#include "hub/source.h"
#include "ui/kit/scroll_panes.h"

namespace ui::hub_view {

template <class T>
using Rx = std::shared_ptr<base::Channel<T>>;

using CatalogResult = base::Result<::hub::Catalog, std::string>;

// The picked entry's picture: its download, the key "id:sha256" of the
// picture shown, and the loaded texture.
struct Preview {
    Rx<base::Result<std::filesystem::path, std::string>> rx;
    std::string key;
    std::optional<gfx::Texture> texture;
};

struct Notice {
    std::string text;
    bool error = false;
};

// An item's status in its list row.
struct State {
    std::string text;
    gfx::Color color;
    bool operator==(const State&) const = default;
};

// The visible list as last built, with what it was built from.
struct ListCache {
    bool valid = false;
    std::uint64_t generation = 0;
    std::uint64_t tab = 0;
    std::string search;
    ::hub::Date today;
    std::vector<const ::hub::Entry*> entries;
};

struct HubView {
    Rx<::hub::jobs::Done> job;  // one job at a time
    Rx<CatalogResult> fetch;
    std::optional<Preview> preview;
    std::string search;
    // The items updated during this visit, taken by the shell on leaving.
    std::vector<std::string> updated;
    std::optional<::hub::Hub> hub;  // none without a hub folder
    std::optional<std::string> picked;
    std::optional<std::string> details_for;
    std::optional<Notice> notice;
    // None while nothing is read yet; the error text when reading failed.
    std::optional<CatalogResult> catalog;
    // The error shown is the catalogue worker's own: it ended without an
    // answer or could not start, and the list offers to try again.
    bool worker_failed = false;
    PaneDrag list_drag;
    PaneDrag details_drag;
    ::hub::Installed installed;
    std::uint64_t tab = 0;  // 0 all, 1 maps, 2 campaigns, 3 mods
    std::uint64_t scroll = 0;
    std::set<std::string> updates;
    float details_scroll = 0.0f;
    float details_height = 0.0f;
    bool details_open = false;
    bool offline = false;
    // While `offline`, for a hub that is no download (a folder, the mock):
    // the line saying why its catalogue cannot be read, in place of "No
    // connection".
    std::optional<std::string> unread;
    bool mods_changed = false;
    // Counts the catalogues shown (`show`); the list's cache is keyed by it.
    std::uint64_t catalog_generation = 0;
    ListCache list_cache;

    // Shows another catalogue state (a catalogue, an error, or none).
    void show(std::optional<CatalogResult> next);

    // Starts the picked entry's install, update or removal as the one job,
    // unless the saves are being moved (a log line then) or there is no hub
    // or catalogue.
    enum class Job : std::uint8_t { Install, Update, Remove };
    void start(Job kind);

    // The screen as it opens: this run's newest catalogue (the launch's, or
    // the last one a visit downloaded) shown at once when there is one, else
    // `reload`.
    static HubView make();
    // The same on the Mods tab.
    static HubView on_mods();

    // Clears the notice, reads the installed items again and starts a
    // catalogue download; the saved catalogue stands in while none is shown.
    void reload();
    // The catalogue worker is gone without an answer (`started` false: it
    // never ran): logged, and shown in words unless a saved catalogue is.
    void worker_lost(bool started);
    // The catalogue could not be read while one is shown: marked offline,
    // with the reason kept when the hub is a folder or the mock.
    void mark_offline(std::string_view why);
    void refresh_updates();
    // The entries' titles in the interface language (the id when the
    // catalogue has none), joined by ", ".
    std::string titles(const std::vector<std::string>& ids) const;
    // Staging: the tab (at most 3) with the entry picked and its details
    // open; the search text.
    void stage(std::uint64_t tab, std::optional<std::string> id);
    void search_for_snapshot(std::string text);

    // The catalogue shown, when one is.
    const ::hub::Catalog* shown() const;
};

// Today as the catalogue's dates go.
::hub::Date today();

// The picked id when its entry is visible today, else the first entry
// visible today; none when no entry is.
std::optional<std::string> keep_pick(const std::optional<std::string>& picked,
                                     const ::hub::Catalog& catalog);

// The entry's status: what it needs or is for, installed, or nothing.
State state(const ::hub::Catalog& catalog, const ::hub::Installed& installed,
            const ::hub::Entry& entry);

}  // namespace ui::hub_view
