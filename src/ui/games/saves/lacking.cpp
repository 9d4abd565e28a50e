/*
 * Works out what to tell a player whose save lacks units or items, and turns that state into the
 * record the failure box draws. A state begins with the mod the save names, with a background
 * check of the installed mods, or with no known mod; its offer then decides the message, the
 * action's label and the note. The check and the download each run on a detached thread that
 * shares a channel with the caller. box_of looks only at whether such a channel is present, never
 * at what it carries.
 */
#include "ui/games/saves/lacking.h"

#include <charconv>
#include <utility>
#include <variant>

#include "base/thread.h"
#include "hub/jobs.h"
#include "rules/game/map_refs.h"
#include "runtime/i18n.h"

namespace ui::lacking {

namespace sm = hub::save_mod;

// The text is a snapshot in the language of the call, so this must run again after the name, ids,
// title or offer changes. Other offers clear it, and the load screen then shows the plain load
// error instead.
void Lacking::refresh_message() {
    const auto filled = [&](std::string_view templ) {
        return i18n::fill(templ, {{"name", name}, {"ids", ids}, {"title", title}});
    };
    if (std::holds_alternative<sm::Offer::UseInstalled>(offer.value)) {
        message = filled(
            i18n::tr("The save «{name}» uses units or items that are not in your game ({ids}). It "
                     "was made with the mod «{title}»."));
    } else if (std::holds_alternative<sm::Offer::Download>(offer.value)) {
        message = filled(
            i18n::tr("The save «{name}» uses units or items that are not in your game ({ids}). It "
                     "was made with the mod «{title}», which you do not have."));
    } else {
        message.reset();
    }
}

Lacking Lacking::of_load(const std::string& save, const rules::save::SaveError& error,
                         const std::optional<std::filesystem::path>& hub_dir,
                         const std::optional<std::filesystem::path>& base_dir) {
    Lacking l;
    l.save = save;
    l.name = error.text;
    l.ids = error.unknown.text();
    if (error.save_mod) {
        // A mod recorded in the save settles the need at once, so no thread is started.
        l.need = sm::Need{sm::Need::Recorded{*error.save_mod}};
        return l;
    }
    if (hub_dir && base_dir)
        l.check = start_check(*hub_dir, *base_dir, {error.unknown.units, error.unknown.items});
    // Reached with a folder missing as well as with a thread that did not start. Without a need
    // here box_of would keep the box busy with no work under way to end it.
    if (!l.check) l.need = sm::Need{sm::Need::Unknown{}};
    return l;
}

Lacking Lacking::scene(const std::string& save, sm::Offer offer, std::string title, bool question) {
    Lacking l;
    l.save = save;
    l.name = std::filesystem::path(save).stem().string();
    l.ids = rules::map_refs::Unknown{{104, 105, 106}, {35}}.text();
    l.title = std::move(title);
    l.offer = std::move(offer);
    l.confirm = question;
    // A need has to be set, or box_of would show the staged box as busy with its buttons disabled.
    l.need = sm::Need{sm::Need::Unknown{}};
    l.refresh_message();
    return l;
}

// The pointer reaches into `offer`, so it must not be kept past a change of the offer.
const std::string* offered_id(const sm::Offer& offer) {
    if (const auto* use = std::get_if<sm::Offer::UseInstalled>(&offer.value)) return &use->id;
    if (const auto* download = std::get_if<sm::Offer::Download>(&offer.value)) return &download->id;
    return nullptr;
}

DownloadRx start_download(const std::filesystem::path& hub_dir, const std::string& id) {
    auto channel = base::make_channel<base::Result<void, std::string>>();
    // Read on the caller's thread and passed by value, so a later change of language does not
    // touch a running download.
    const bool russian = i18n::lang() == i18n::Lang::Ru;
    auto thread = base::try_spawn("lacking-download", [tx = channel, dir = hub_dir, id, russian] {
        hub::jobs::missing_mod(tx, dir, id, russian);
    });
    if (!thread) return nullptr;
    thread->detach();
    return channel;
}

CheckRx start_check(const std::filesystem::path& hub_dir, const std::filesystem::path& base_dir,
                    sm::Ids wanted) {
    auto channel = base::make_channel<std::vector<std::string>>();
    // Everything is captured by value because the detached thread outlives this call; the shared
    // channel stays valid even if the caller drops its own pointer.
    auto thread = base::try_spawn("lacking-check",
                                  [tx = channel, hub_dir, base_dir, wanted = std::move(wanted)] {
                                      // Closes the channel when the worker's scope ends, after the
                                      // answer was sent, so the receiver can tell that nothing
                                      // more will come.
                                      struct Close {
                                          base::Channel<std::vector<std::string>>& c;
                                          ~Close() { c.close(); }
                                      } close{*tx};
                                      tx->send(sm::installed_matching(hub_dir, base_dir, wanted));
                                  });
    if (!thread) return nullptr;
    thread->detach();
    return channel;
}

std::string megabytes(std::uint64_t bytes) {
    // to_chars ignores the locale: always a point.
    char text[32];
    // Decimal megabytes: 12,345,678 bytes give "12.3". Even the largest count needs only 16
    // characters, so the buffer cannot run out.
    const auto done =
        std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / 1'000'000.0,
                      std::chars_format::fixed, 1);
    return std::string(text, done.ptr);
}

saves::LackingBox box_of(const std::optional<Lacking>& state, bool switching) {
    saves::LackingBox box;
    // Without a state the box has no offer and is not busy, which makes it the plain failure box.
    if (!state) return box;
    const Lacking& l = *state;
    std::optional<std::string> progress;
    // The first work that applies gives the text: the check, then the download, then the switch,
    // which counts only while the app is still switching.
    if (l.check) {
        progress = std::string(i18n::tr("Checking the installed mods…"));
    } else if (l.download) {
        progress = std::string(i18n::tr("Downloading the mod…"));
    } else if (l.preparing && switching) {
        progress = std::string(i18n::tr("Preparing the mod…"));
    }
    const auto* download = std::get_if<sm::Offer::Download>(&l.offer.value);
    // The label is set for every offer; one that names no mod keeps the button but leaves it
    // disabled through `action_ready`.
    box.action =
        std::string(download ? i18n::tr("Download and start") : i18n::tr("Start with the mod"));
    box.action_ready = offered_id(l.offer) != nullptr;
    std::optional<std::string> reason;
    if (const auto* absent = std::get_if<sm::Offer::NotInCatalog>(&l.offer.value)) {
        reason = i18n::fill(i18n::tr("The mod «{id}» is not in the catalog"), {{"id", absent->id}});
    } else if (std::holds_alternative<sm::Offer::Unknown>(l.offer.value)) {
        reason = std::string(i18n::tr("Unknown which mod made this save"));
    }
    // Running work hides a reason, and a reason hides the last error.
    box.note = progress ? progress : reason ? reason : l.error;
    if (l.confirm) {
        box.question =
            i18n::fill(i18n::tr("Download «{title}» ({mb} MB) and load the save with it?"),
                       {{"title", l.title}, {"mb", megabytes(download ? download->bytes : 0)}});
    }
    box.detail = l.message;
    box.offer = true;
    // A missing need counts as busy even without progress, so nothing can be clicked before the
    // check's answer was taken.
    box.busy = progress.has_value() || !l.need;
    return box;
}

}  // namespace ui::lacking
