/*
 * Builds and refreshes what the hub screen shows. Opening takes the run's newest catalogue when
 * there is one and otherwise goes through `reload`, which puts up the saved catalogue and leaves
 * the reading of the hub to a detached thread that answers over the `fetch` channel. The catalogue
 * is replaced through `show`, so that the list cache is dropped with it. The update marks depend
 * on both `installed` and the catalogue shown, so `refresh_updates` has to run after those two are
 * set.
 */
#include "ui/hub/view.h"

#include <utility>
#include <variant>

#include "base/thread.h"
#include "hub/install.h"
#include "hub/plan.h"
#include "net/remote_config/config.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/hub/frame.h"
#include "ui/install/launch.h"
#include "ui/map/sky/holiday.h"

namespace ui::hub_view {

namespace {

constexpr gfx::Color PLAIN{0.96f, 0.91f, 0.76f, 1.0f};

// Falls back to the id for a null catalogue or an id it lacks. Returns a copy, so the text
// outlives the catalogue.
std::string title_of(const ::hub::Catalog* catalog, const std::string& id) {
    const ::hub::Entry* entry = catalog ? catalog->entry(id) : nullptr;
    return entry ? std::string(entry->title.get(i18n::lang())) : id;
}

std::string joined(const ::hub::Catalog* catalog, const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) {
        if (!out.empty()) out += ", ";
        out += title_of(catalog, id);
    }
    return out;
}

// A hub read over the network, whose failure is most likely the connection.
bool remote(const ::hub::Source& source) {
    return std::holds_alternative<::hub::Source::Mirrors>(source.value) ||
           std::holds_alternative<::hub::Source::Url>(source.value);
}

}  // namespace

::hub::Date today() {
    const remote_config::Date d = holiday::today();
    return {d.year, d.month, d.day};
}

// A pick whose entry is gone or hidden today falls through to the first visible one in catalogue
// order, so a result names an entry of this very catalogue.
std::optional<std::string> keep_pick(const std::optional<std::string>& picked,
                                     const ::hub::Catalog& catalog) {
    const ::hub::Date now = today();
    if (picked) {
        if (const ::hub::Entry* entry = catalog.entry(*picked); entry && entry->visible_on(now))
            return picked;
    }
    for (const auto& entry : catalog.entries)
        if (entry.visible_on(now)) return entry.id;
    return std::nullopt;
}

State state(const ::hub::Catalog& catalog, const ::hub::Installed& installed,
            const ::hub::Entry& entry) {
    const bool is_installed = installed.has(entry.id);
    if (entry.requires_.empty()) {
        if (is_installed) {
            // The word agrees with the kind, as "Installed" does not in Russian.
            const std::string_view kind = entry.kind == ::hub::Kind::Mod        ? "mod"
                                          : entry.kind == ::hub::Kind::Campaign ? "campaign"
                                                                                : "map";
            return {std::string(i18n::tr_ctx(kind, "Installed")), {0.55f, 0.88f, 0.45f, 1.0f}};
        }
        return {std::string(), PLAIN};
    }
    std::vector<std::string> missing;
    if (!is_installed) {
        // The plan ends with the entry itself. For a map needing mods A and B, with A installed
        // and a plan of {B, map}, dropping the last id leaves {B} and the row reads "Needs mod:"
        // with B's title. When the map alone is planned nothing is missing, and the row falls
        // through to "For mods:".
        auto plan = ::hub::plan_install(catalog, installed, entry.id);
        if (!plan) return {std::string(i18n::tr("Can't be installed")), {1.0f, 0.33f, 0.25f, 1.0f}};
        missing.assign(plan->begin(), plan->end());
        if (!missing.empty()) missing.pop_back();  // the entry itself
    }
    if (!missing.empty()) {
        const std::string_view templ =
            missing.size() == 1 ? i18n::tr("Needs mod: {names}") : i18n::tr("Needs mods: {names}");
        return {i18n::fill(templ, {{"names", joined(&catalog, missing)}}),
                {1.0f, 0.82f, 0.42f, 1.0f}};
    }
    // Reached by an installed entry too: one with requirements names its mods here instead of
    // reading "Installed".
    const std::string_view templ =
        entry.requires_.size() == 1 ? i18n::tr("For mod: {names}") : i18n::tr("For mods: {names}");
    return {i18n::fill(templ, {{"names", joined(&catalog, entry.requires_)}}), PLAIN};
}

HubView HubView::make() {
    HubView view;
    if (const auto dir = ::hub::local_dir())
        view.hub = ::hub::Hub{*dir, ::hub::Source::from_env(), {}, {}};
    if (view.hub) {
        if (auto newest = launch::newest()) {
            view.installed = view.hub->installed();
            view.offline = false;
            view.unread.reset();
            // The pick is taken from `*newest` before the next line moves it away, and the marks
            // follow `show` because they are worked out against the catalogue shown.
            view.picked = keep_pick(std::nullopt, *newest);
            view.show(CatalogResult(std::move(*newest)));
            view.refresh_updates();
            return view;
        }
    }
    view.reload();
    return view;
}

HubView HubView::on_mods() {
    HubView view = make();
    view.tab = 3;
    return view;
}

void HubView::show(std::optional<CatalogResult> next) {
    worker_failed = false;
    catalog = std::move(next);
    catalog_generation += 1;
    // The cached rows are raw pointers to entries, which would dangle once the catalogue they
    // point into is replaced.
    list_cache.valid = false;
}

const ::hub::Catalog* HubView::shown() const {
    // Two layers to open: the optional is empty before anything is read, and the result inside may
    // hold an error. Both give null. A pointer from here is good until the next `show`.
    return catalog && *catalog ? &**catalog : nullptr;
}

void HubView::reload() {
    // 1
    if (!hub) {
        show(CatalogResult(base::err(std::string(i18n::tr("No folder for the hub.")))));
        return;
    }
    // 2: what the line under the list says is this reading's answer, not
    // an earlier job's.
    notice.reset();
    // The thread works on this copy and not on the view, which the UI thread goes on changing.
    const ::hub::Hub copy = *hub;
    installed = copy.installed();
    offline = false;
    unread.reset();
    // 3: a catalogue shown stays until the new one arrives.
    if (!shown()) {
        if (auto saved = copy.cached_catalog()) {
            picked = keep_pick(picked, *saved);
            show(CatalogResult(std::move(*saved)));
        } else {
            show(std::nullopt);
        }
    }
    // 4
    refresh_updates();
    // 5: an earlier download's answer is never seen.
    auto channel = base::make_channel<CatalogResult>();
    auto thread = base::try_spawn("", [tx = channel, copy] {
        // An exception ends the thread without an answer: the channel
        // closes, and the frame tells so.
        struct Close {
            base::Channel<CatalogResult>& c;
            ~Close() { c.close(); }
        } close{*tx};
        tx->send(copy.fetch_catalog());
    });
    // Dropped before the thread is checked: if it did not start, the receiver of the previous
    // download must not stay behind and deliver.
    fetch.reset();
    if (!thread) {
        diag::log("hub: the catalog reader did not start: " + thread.error());
        worker_lost(false);
        return;
    }
    // The lambda holds its own share of the channel, so the thread can still send after the screen
    // has closed.
    thread->detach();
    fetch = std::move(channel);
}

void HubView::worker_lost(bool started) {
    if (started) diag::log("hub: the catalog reader ended without an answer");
    const std::string why(started ? i18n::tr("Reading the hub stopped without an answer.")
                                  : i18n::tr("Reading the hub could not start."));
    // A catalogue on screen is kept and marked offline, not replaced by the error. The reason is
    // stored for a local source alone; for a remote one `unread` stays empty.
    if (shown()) {
        offline = true;
        unread.reset();
        if (hub && !remote(hub->source)) unread = why;
        return;
    }
    show(CatalogResult(base::err(why)));
    // Set after `show`, which clears this flag.
    worker_failed = true;
}

void HubView::mark_offline(std::string_view why) {
    offline = true;
    unread.reset();
    if (hub && !remote(hub->source))
        unread = i18n::fill(i18n::tr("The hub can't be read: {e}"), {{"e", error_text(why)}});
}

void HubView::refresh_updates() {
    // Rebuilt from nothing, so the marks of removed items go away; without a hub or a catalogue
    // the set stays empty.
    updates.clear();
    const ::hub::Catalog* c = shown();
    if (!hub || !c) return;
    const std::string_view lang = i18n::lang() == i18n::Lang::Ru ? "ru" : "en";
    for (const auto& [id, entry] : installed.entries) {
        (void)entry;
        if (::hub::update_available(hub->dir, *c, installed, id, lang)) updates.insert(id);
    }
}

std::string HubView::titles(const std::vector<std::string>& ids) const {
    return joined(shown(), ids);
}

void HubView::stage(std::uint64_t to_tab, std::optional<std::string> id) {
    tab = std::min<std::uint64_t>(to_tab, 3);
    // Read before `id` is moved from on the next line.
    details_open = id.has_value();
    picked = std::move(id);
    if (const ::hub::Catalog* c = shown()) picked = keep_pick(picked, *c);
    refresh_updates();
}

void HubView::search_for_snapshot(std::string text) {
    search = std::move(text);
}

}  // namespace ui::hub_view
