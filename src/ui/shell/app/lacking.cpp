// The app's side of the missing-mod box: the clicks and answers of the box,
// the two workers' answers, the offer worked out from the hub, the switch
// to the mod and the save loaded again with it, and the played mod handed
// to the saves.
#include <utility>
#include <variant>

#include "hub/catalog.h"
#include "hub/installed.h"
#include "hub/save_mod.h"
#include "hub/source.h"
#include "net/remote_config/config.h"
#include "rules/save/format.h"
#include "runtime/i18n.h"
#include "ui/games/saves/lacking.h"
#include "ui/games/scenarios.h"
#include "ui/map/sky/holiday.h"
#include "ui/shell/app/app.h"

namespace ui {

namespace sm = hub::save_mod;

namespace {

// Takes a worker's answer without waiting: none while it still works; a
// value sent just before the close is still taken.
template <class T>
std::optional<std::optional<T>> taken(const std::shared_ptr<base::Channel<T>>& rx) {
    auto got = rx->try_recv();
    if (got) return got;
    if (!rx->closed()) return std::nullopt;
    return std::optional<std::optional<T>>(rx->try_recv());
}

}  // namespace

void App::poll_lacking() {
    // 1: the clicks of the last frame.
    const bool start = std::exchange(lacking.action_clicked, false);
    const std::optional<bool> answer = std::exchange(lacking.answer, std::nullopt);
    if (answer && lacking_state) {
        lacking::Lacking& l = *lacking_state;
        l.confirm = false;
        const auto* download = std::get_if<sm::Offer::Download>(&l.offer.value);
        if (*answer && download) {
            l.error.reset();
            if (const auto dir = hub::local_dir())
                l.download = lacking::start_download(*dir, download->id);
        }
    }
    // 2: the box lasts while the load-failure message does.
    if (!load_error) lacking_state.reset();
    if (start && lacking_state) {
        lacking::Lacking& l = *lacking_state;
        if (const auto* use = std::get_if<sm::Offer::UseInstalled>(&l.offer.value)) {
            l.preparing = true;
            l.error.reset();
            choose_mod(use->id);
        } else if (std::holds_alternative<sm::Offer::Download>(l.offer.value)) {
            l.error.reset();
            l.confirm = true;
        }
    }
    // 3: the workers.
    if (lacking_state && lacking_state->check) {
        if (auto got = taken(lacking_state->check)) {
            lacking_state->check.reset();
            lacking_state->need = sm::need(std::nullopt, got->value_or(std::vector<std::string>{}));
            lacking_refresh();
        }
    }
    if (lacking_state && lacking_state->download) {
        if (auto got = taken(lacking_state->download)) {
            lacking::Lacking& l = *lacking_state;
            l.download.reset();
            const auto failed = [&l](std::string_view e) {
                l.error = i18n::fill(i18n::tr("The mod could not be downloaded: {e}."), {{"e", e}});
            };
            if (!*got) {
                failed(i18n::tr("The download stopped unexpectedly."));
            } else if (!**got) {
                failed((*got)->error());
            } else if (const auto* download = std::get_if<sm::Offer::Download>(&l.offer.value)) {
                l.preparing = true;
                choose_mod(download->id);
            }
        }
    }
    // 4: the box of this state.
    lacking = lacking_box_now();
}

void App::lacking_refresh() {
    if (!lacking_state || !lacking_state->need) return;
    lacking::Lacking& l = *lacking_state;
    const sm::Need& need = *l.need;
    // 1: the installed items and the catalogue as listed today.
    const auto dir = hub::local_dir();
    const hub::Installed installed = dir ? hub::read_installed(*dir) : hub::Installed{};
    std::optional<hub::Catalog> catalog;
    if (dir) {
        if (auto cached = hub::Hub{*dir, hub::Source::from_env(), {}, {}}.cached_catalog()) {
            const auto today = holiday::today();
            catalog = std::move(*cached).listed_on(hub::Date{today.year, today.month, today.day});
        }
    }
    // 2: a named mod, installed or in the catalogue; its id is only a key.
    bool is_installed = false;
    std::optional<std::uint64_t> size;
    if (const auto* recorded = std::get_if<sm::Need::Recorded>(&need.value)) {
        const std::string& id = recorded->mod.id;
        const auto it = installed.entries.find(id);
        is_installed = it != installed.entries.end() && it->second.kind == hub::Kind::Mod;
        if (catalog) {
            size = sm::download_size(*catalog, installed, id,
                                     i18n::lang() == i18n::Lang::Ru ? "ru" : "en");
        }
    }
    // 3-4: the offer and its title.
    l.offer = sm::offer(need, is_installed, size);
    l.title.clear();
    const std::string* id = lacking::offered_id(l.offer);
    if (const auto* absent = std::get_if<sm::Offer::NotInCatalog>(&l.offer.value)) id = &absent->id;
    if (id) {
        const i18n::Lang lang = i18n::lang();
        if (const auto it = installed.entries.find(*id); it != installed.entries.end()) {
            l.title = std::string(it->second.title.get(lang));
        } else if (const hub::Entry* entry = catalog ? catalog->entry(*id) : nullptr) {
            l.title = std::string(entry->title.get(lang));
        }
        if (l.title.empty()) l.title = *id;
    }
    // 5: the message.
    l.refresh_message();
}

saves::LackingBox App::lacking_box_now() const {
    return lacking::box_of(lacking_state, mod_switch.has_value());
}

void App::lacking_switched() {
    if (!lacking_state || !lacking_state->preparing) return;
    lacking::Lacking& l = *lacking_state;
    l.preparing = false;
    const std::string* id = lacking::offered_id(l.offer);
    if (!id) return;
    if (active_mod == *id) {
        const std::string save = l.save;
        table.games.load_game(*this, save);
    } else if (notice) {
        l.error = std::move(*notice);
        notice.reset();
    }
}

void App::record_played_mod() {
    std::optional<rules::save::SaveMod> played;
    if (active_mod) {
        if (const auto dir = hub::local_dir()) {
            const hub::Installed installed = hub::read_installed(*dir);
            if (const auto it = installed.entries.find(*active_mod); it != installed.entries.end())
                played = rules::save::SaveMod{it->first, it->second.version};
        }
    }
    rules::save::set_played_mod(std::move(played));
}

}  // namespace ui
