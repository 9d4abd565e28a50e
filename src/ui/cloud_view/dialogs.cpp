/*
 * Draws the cloud dialogs and the Hub offer anew each frame and acts on a button press in the
 * frame that reports it. `open` picks a dialog by writing PANEL, and `modal` sets it back to
 * NO_DIALOG once `dialog` returns true. The offer takes its own path: `check_list` compares the
 * synced list with what is installed and fills OFFER_ASKING, and `remember` records the answered
 * list so that it is not asked about again. The shared cells carry their own mutexes. A staged
 * scene replaces all of this with fixed content and submits no job.
 */
#include "ui/cloud_view/dialogs.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "cloud/account.h"
#include "gfx/window.h"
#include "hub/installed.h"
#include "hub/jobs.h"
#include "hub/source.h"
#include "net/remote_config/config.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/cloud/store.h"
#include "ui/cloud_view/view.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/install/map_import.h"
#include "ui/kit/widgets/fields.h"

namespace ui::cloud_view {

// Needs its explicit start value: a value-initialized cell would hold 0, which is LINK, and the
// link dialog would be up from the first frame.
Guarded<std::uint8_t> PANEL{{}, NO_DIALOG};
Guarded<std::string> TYPED;
Guarded<std::optional<Offer>> OFFER_ASKING;
// The key of the list `check_list` looked at last, none before the first check. It lasts for this
// run, while OFFER_FILE keeps the answered key across runs.
Guarded<std::optional<std::string>> OFFER_CHECKED;

namespace {

namespace fs = std::filesystem;

const std::string SAMPLE_KEY = "5f3a9c0e1b7d2468ace013579bdf2468a1c3e5f7092b4d6f8e0a1c3b5d7f9e11";

// Returns a copy, so that the lock is held for the copying alone and not while the caller draws or
// writes the same cell.
template <class T>
T read(Guarded<T>& cell) {
    std::lock_guard lock(cell.lock);
    return cell.value;
}

// T is deduced from both arguments, so a caller must pass the cell's exact type: clearing
// OFFER_ASKING takes a spelled-out `std::optional<Offer>()`, as a bare nullopt would not compile.
template <class T>
void write(Guarded<T>& cell, T value) {
    std::lock_guard lock(cell.lock);
    cell.value = std::move(value);
}

std::string trimmed_typed() {
    return std::string(base::unicode::trim(read(TYPED)));
}

std::string rtrim(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == '\t'))
        text.pop_back();
    return text;
}

// The field on the last, empty line of a frame with `n` lines.
void field(const gfx::Rect& inner, std::size_t n, std::string_view label) {
    const float k = chrome::k();
    const float s = display::DP.load() > 0.0f ? 2.5f : 1.0f;
    const float x = inner.x + 24 * k * s;
    // With n = 2, as in the code dialog, the offset is 34 + 20 - 2 = 52 units, then scaled by k
    // and s.
    const float y = inner.y + (34 + 20 * (static_cast<float>(n) - 1) - 2) * k * s;
    // The widget edits TYPED.value in place, so the lock is held through the call. It must be free
    // again on return, since `dialog` reads TYPED after the buttons and the mutex is not
    // recursive.
    std::lock_guard lock(TYPED.lock);
    (void)widgets::text_field_sized(label, x, y, inner.w - 48 * k * s, 24 * k * s, TYPED.value,
                                    false, 17);
}

// Draws one dialog; true when it closes this frame.
bool dialog(std::uint8_t kind, bool staged) {
    std::string title;
    map_import::Lines lines;
    std::vector<std::string_view> labels;
    const char* field_id = nullptr;
    std::string code;
    bool had_account = false;
    if (kind == LINK) {
        title = i18n::tr("Link a device");
        // One copy of the view serves the whole frame, so the code that Copy puts on the clipboard
        // is the one drawn.
        const View v = view();
        code = v.link_code.value_or("");
        lines.push_back(std::string(i18n::tr("Code for the other device")) + ": " +
                        (v.link_code ? code : std::string(i18n::tr("Making a code…"))));
        // Without a code the line is empty but still there, so the dialog has four lines before
        // and after the code arrives.
        lines.push_back(v.link_code ? std::string(i18n::tr("Valid for 10 minutes, once. Until")) +
                                          " " + hhmm(static_cast<std::int64_t>(v.link_until))
                                    : std::string());
        lines.emplace_back(i18n::tr("On the other device:"));
        lines.emplace_back(i18n::tr("Settings, Other, Cloud saves, Enter a code."));
        labels = {i18n::tr("Copy"), i18n::tr("Close")};
    } else if (kind == ENTER_CODE) {
        title = i18n::tr("Enter a code");
        // The empty string must stay last: it is the room that `field` draws into.
        lines = {std::string(i18n::tr("Type the code shown on the other device.")), ""};
        field_id = "cloud-code";
        labels = {i18n::tr("Link"), i18n::tr("Cancel")};
    } else if (kind == PHRASE) {
        title = i18n::tr("Recovery phrase");
        std::optional<std::string> key;
        // A staged dialog shows a fixed key and reads nothing from the cloud folder. Otherwise the
        // key is loaded again for each frame drawn.
        if (staged) {
            key = SAMPLE_KEY;
            had_account = true;
        } else {
            if (auto dir = cloud_store::cloud_dir()) key = cloud::account::load_key(*dir);
            had_account = cloud_store::has_account();
        }
        lines = {std::string(i18n::tr("Write it down.")),
                 std::string(i18n::tr("On a new device it brings the account back."))};
        for (auto& line : phrase_lines(key)) lines.push_back(std::move(line));
        lines.emplace_back();
        field_id = "cloud-phrase";
        labels = {i18n::tr("Restore"), i18n::tr("Close")};
    } else {
        title = i18n::tr("Delete the account?");
        lines = {std::string(i18n::tr("The server deletes the account and every save of it. The "
                                      "saves on this device stay.")),
                 std::string(i18n::tr("This cannot be undone."))};
        labels = {i18n::tr("Delete"), i18n::tr("Cancel")};
    }
    const auto framed = map_import::frame_bar(title, lines, std::nullopt, true);
    if (field_id) field(framed.content, lines.size(), field_id);
    const auto pressed = map_import::buttons(framed.content, labels);
    // Index 0 is the acting button in each dialog: Copy, Link, Restore or Delete. Index 1 just
    // closes, and a staged dialog does not act at all.
    if (pressed == std::size_t{0} && !staged) {
        if (kind == LINK && !code.empty()) gfx::set_clipboard_text(code);
        if (kind == ENTER_CODE) {
            const std::string typed = trimmed_typed();
            if (!typed.empty()) cloud_store::submit(cloud::Job::redeem(typed), false);
        }
        if (kind == PHRASE) restore(read(TYPED), had_account, cloud_store::cloud_dir());
        if (kind == DELETE_ACCOUNT) cloud_store::submit(cloud::Job::Kind::DeleteAccount, false);
    }
    // Any press closes the dialog, whatever its action came to.
    return pressed.has_value() || framed.closed || map_import::dismissed();
}

}  // namespace

std::string offer_key(const morvek_wire::cloud::HubList& list) {
    std::vector<std::string> lines;
    for (const auto& item : list.items) lines.push_back(item.id + " " + item.version);
    // Sorting makes the key independent of the list's order: "b 2" and "a 1" give "a 1\nb 2"
    // either way round. The version is part of a line, so a new version of an item makes a new
    // key.
    std::sort(lines.begin(), lines.end());
    std::string key;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) key += "\n";
        key += lines[i];
    }
    return key;
}

std::optional<std::string> check_offer(const fs::path& cloud_dir) {
    auto text = base::read_regular(cloud_dir / OFFER_FILE, base::RECORD_CAP);
    if (!text) return std::nullopt;
    return std::move(*text);
}

void check_list(const morvek_wire::cloud::HubList& list, const std::optional<fs::path>& hub_dir,
                const std::optional<fs::path>& cloud_dir) {
    std::string key = offer_key(list);
    {
        // `modal` comes here each frame with a list, so an unchanged one must cost no more than
        // building its key. The block ends before the folders are read, so that no file access
        // happens under the lock.
        std::lock_guard lock(OFFER_CHECKED.lock);
        if (OFFER_CHECKED.value == key) return;
        OFFER_CHECKED.value = key;
    }
    if (!hub_dir) return;
    const hub::Installed installed = hub::read_installed(*hub_dir);
    std::vector<std::string> missing;
    for (const auto& item : list.items) {
        // Only the id is asked for, so an item installed in another version does not count as
        // missing.
        if (!installed.has(item.id)) missing.push_back(item.id);
    }
    if (missing.empty()) return;
    std::optional<std::string> remembered;
    if (cloud_dir) remembered = check_offer(*cloud_dir);
    // Trailing white space is dropped from the file's text, so a newline at its end does not bring
    // the offer back.
    if (remembered && rtrim(*remembered) == key) return;
    write(OFFER_ASKING, std::optional<Offer>(Offer{std::move(missing), std::move(key)}));
}

void remember(const Offer& offer, const fs::path& cloud_dir) {
    std::error_code ec;
    // The error is not looked at: if the folder cannot be made, the write below fails too and is
    // logged.
    fs::create_directories(cloud_dir, ec);
    if (auto written = base::write_atomically(cloud_dir / OFFER_FILE, offer.key); !written) {
        diag::log("cloud: the Hub offer is not remembered: " + written.error().text);
    }
}

void start_install(const fs::path& hub_dir, std::vector<std::string> names, std::string lang) {
    // The language is reduced to a flag, true only for the code "ru".
    hub::jobs::hub_offer(hub_dir, std::move(names), lang == "ru");
}

std::vector<std::string> phrase_lines(const std::optional<std::string>& key) {
    const std::string none(i18n::tr("No account on this device."));
    if (!key) return {none};
    auto phrase = cloud::account::phrase(*key);
    if (!phrase) return {none};
    std::vector<std::string> groups;
    std::string_view rest = *phrase;
    while (true) {
        const auto dash = rest.find('-');
        // With no dash left, `dash` is npos and substr takes the whole rest, so the last group is
        // added before the loop ends.
        groups.emplace_back(rest.substr(0, dash));
        if (dash == std::string_view::npos) break;
        rest.remove_prefix(dash + 1);
    }
    std::vector<std::string> lines;
    // Twelve groups, for example, become lines of five, five and two. The dashes are put back
    // inside a line only, not at its end.
    for (std::size_t i = 0; i < groups.size(); i += 5) {
        std::string line;
        for (std::size_t j = i; j < std::min(i + 5, groups.size()); ++j) {
            if (j > i) line += "-";
            line += groups[j];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void restore(std::string_view typed, bool had_account, const std::optional<fs::path>& cloud_dir) {
    const std::string_view t = base::unicode::trim(typed);
    if (t.empty() && !had_account) return;
    if (!cloud_dir) return;
    auto key = cloud::account::key_from_phrase(t);
    if (!key) {
        diag::log("cloud: the recovery phrase does not check out");
        return;
    }
    // The key has to be stored before anything else changes: if that fails, OFF_FILE stays and no
    // sync starts.
    if (!cloud::account::store_key(*cloud_dir, *key)) return;
    std::error_code ec;
    // A missing file is no error to `remove`, and the error_code overload keeps other failures
    // from throwing.
    fs::remove(*cloud_dir / cloud_store::OFF_FILE, ec);
    cloud_store::submit(cloud::Job::Kind::Sync, true);
}

void open(std::uint8_t dialog) {
    // The code and the phrase fields share TYPED, so text left from one dialog would show up in
    // the next without this.
    write(TYPED, std::string());
    // A value above DELETE_ACCOUNT, NO_DIALOG included, closes the panel.
    write(PANEL, dialog <= DELETE_ACCOUNT ? dialog : NO_DIALOG);
    // The link dialog needs a code, so the job is submitted on opening. A staged scene brings its
    // own.
    if (dialog == LINK && !staged()) cloud_store::submit(cloud::Job::Kind::Link, false);
}

std::uint8_t offer_window(const std::vector<std::string>& names) {
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) joined += (i ? ", " : "") + names[i];
    const map_import::Lines lines{
        i18n::fill(i18n::tr("Your other devices have Hub items not installed here: {names}"),
                   {{"names", joined}})};
    const auto framed =
        map_import::frame_bar(i18n::tr("Install the same?"), lines, std::nullopt, true);
    const auto pressed = map_import::buttons(framed.content, {i18n::tr("Install"), i18n::tr("No")});
    if (pressed == std::size_t{0}) return 1;
    if (pressed || framed.closed || map_import::dismissed()) return 0;
    return 2;
}

namespace {

std::optional<std::uint8_t> staged_dialog(const std::string& scene) {
    if (scene == "link") return LINK;
    if (scene == "enter") return ENTER_CODE;
    if (scene == "phrase") return PHRASE;
    if (scene == "delete") return DELETE_ACCOUNT;
    return std::nullopt;
}

}  // namespace

bool up() {
    // A staged scene decides alone: one such as "off" shows no dialog, whatever PANEL holds.
    if (auto scene = staged()) return *scene == "hub-offer" || staged_dialog(*scene).has_value();
    return read(PANEL) != NO_DIALOG || read(OFFER_ASKING).has_value();
}

void modal() {
    if (auto scene = staged()) {
        if (*scene == "hub-offer") {
            (void)offer_window({"demo-map", "demo-mod"});
        } else if (auto kind = staged_dialog(*scene)) {
            (void)dialog(*kind, true);
        }
        return;
    }
    // The check comes before OFFER_ASKING is read, so a new offer shows in the same frame. With
    // the cloud not allowed no list is checked, but an offer already waiting is still drawn.
    if (remote_config::cloud_allowed()) {
        if (auto list = cloud_store::hub_offer()) {
            check_list(*list, hub::local_dir(), cloud_store::cloud_dir());
        }
    }
    if (auto offer = read(OFFER_ASKING)) {
        const std::uint8_t answer = offer_window(offer->names);
        if (answer != 2) {
            // Install and No both end the offer and are both remembered, so a No holds until the
            // list's key changes.
            write(OFFER_ASKING, std::optional<Offer>());
            if (auto dir = cloud_store::cloud_dir()) remember(*offer, *dir);
            if (answer == 1) {
                if (auto hub_dir = hub::local_dir()) {
                    // The install gets a detached thread so that the frame does not wait for it.
                    // The lambda owns its copies of the folder, the names and the language,
                    // because `offer` can be gone while the thread still runs.
                    auto started = base::try_spawn(
                        "hub-offer", [dir = *hub_dir, names = offer->names,
                                      lang = std::string(i18n::lang().code())]() mutable {
                            start_install(dir, std::move(names), std::move(lang));
                        });
                    if (started) {
                        started->detach();
                    } else {
                        diag::log("hub offer: the install thread did not start");
                    }
                }
            }
        }
    }
    const std::uint8_t kind = read(PANEL);
    if (kind != NO_DIALOG && dialog(kind, false)) write(PANEL, NO_DIALOG);
}

}  // namespace ui::cloud_view
