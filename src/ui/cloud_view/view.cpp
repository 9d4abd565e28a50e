/*
 * Turns the cloud store's state into what the interface shows: the texts of the options rows and
 * the link dialog, and the lines of the cloud tab. `view` and `cloud_tab` ask `staged` first and
 * take a snapshot of the store only when no scene is set. From there functions such as
 * `state_line`, `space_line` and `cloud_lines` build the result from their arguments, so staged
 * and live data get the same formatting. `toggle` and `sync_now` go the other way and act on the
 * store.
 */
#include "ui/cloud_view/view.h"

#include <locale.h>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwctype>
#include <map>
#include <string_view>

#include "base/utf8.h"
#include "net/remote_config/config.h"
#include "runtime/i18n.h"
#include "ui/cloud/store.h"
#include "ui/core/clock.h"

namespace ui::cloud_view {
namespace {

constexpr std::uint64_t STAGED_USED = 3145728;
constexpr std::uint64_t STAGED_SYNCED = 1700000000;
constexpr std::string_view STAGED_CODE = "K7QM-4TXP";
constexpr std::string_view STAGED_REFUSED =
    "save meta: map: too long (the limit is 128 characters, this one has 131)";
constexpr std::size_t DETAIL_CHARS = 200;

std::string tr(std::string_view english) {
    return std::string(i18n::tr(english));
}

// The text cut to its first 200 characters and "…".
std::string cut(const std::string& text) {
    std::size_t pos = 0;
    std::size_t chars = 0;
    // Counts characters, not bytes, and `pos` moves by whole characters, so the cut does not split
    // a multi-byte one. A text of exactly 200 characters ends the loop at its end and comes back
    // unchanged, without the "…".
    while (pos < text.size() && chars < DETAIL_CHARS) {
        (void)base::unicode::next_lossy(text, pos);
        ++chars;
    }
    if (pos >= text.size()) return text;
    return text.substr(0, pos) + "…";
}

std::uint64_t unix_now() {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    // A system clock set before 1970 gives 0 and not a huge unsigned number.
    return secs > 0 ? static_cast<std::uint64_t>(secs) : 0;
}

// The seconds that local time is ahead of UTC at the moment `secs`, so the summer time rule of
// that date applies. It is 0 when either conversion fails, which makes `hhmm` show UTC.
std::int64_t local_offset(std::int64_t secs) {
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm local{};
    std::tm utc{};
    if (!localtime_r(&t, &local) || !gmtime_r(&t, &utc)) return 0;
    // Both broken-down times as seconds of a proleptic day count.
    const auto days = [](const std::tm& tm) {
        // The year is taken to start in March, so January and February belong to the year before
        // and the leap day falls at the year's end.
        const std::int64_t y = tm.tm_year + 1900LL - (tm.tm_mon < 2 ? 1 : 0);
        // Division rounds toward zero, so a negative year is shifted by 399 first to land in the
        // era below. An era is 400 years, or 146097 days.
        const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
        const std::int64_t yoe = y - era * 400;
        const std::int64_t m = tm.tm_mon + 1;
        // Days since 1 March: that day itself gives (0 + 2) / 5 + 1 - 1 = 0, and 1 April gives 155
        // / 5 + 1 - 1 = 31.
        const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + tm.tm_mday - 1;
        const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe;
    };
    const auto total = [&](const std::tm& tm) {
        return days(tm) * 86400 + tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec;
    };
    // The day count's origin cancels out here. Going through full days also keeps the result right
    // across midnight or a month's end: 23:30 UTC on the 31st against 02:30 local on the 1st gives
    // 10800.
    return total(local) - total(utc);
}

// The characters the upper-case mapping gives for `c`.
void append_upper(std::string& out, char32_t c) {
    // Handled apart because its upper case is two letters, while towupper_l gives one character
    // for one.
    if (c == U'ß') {
        out += "SS";
        return;
    }
    // Made once and kept for the life of the process. A locale of its own makes the mapping
    // independent of the one the process has set; it is null where "C.UTF-8" does not exist, and
    // the ranges below take over.
    static const locale_t UTF8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    char32_t upper = c;
    if (UTF8) {
        upper = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), UTF8));
    } else if ((c >= U'a' && c <= U'z') || (c >= U'а' && c <= U'я')) {
        // Covers a–z and а–я, whose capitals lie 0x20 lower: U+0430 becomes U+0410.
        upper = c - 0x20;
    } else if (c >= U'ѐ' && c <= U'џ') {
        // The letters from U+0450 to U+045F have their capitals 0x50 lower: ё, U+0451, becomes
        // U+0401.
        upper = c - 0x50;
    }
    base::unicode::append(out, upper);
}

std::string heading(const std::string& label) {
    if (label.empty()) return tr("Another device");
    std::size_t pos = 0;
    const char32_t first = base::unicode::next_lossy(label, pos);
    std::string out;
    append_upper(out, first);
    // Only the first character changes: "телефон" becomes "Телефон". `pos` now points past it,
    // however many bytes it took.
    out += label.substr(pos);
    return out;
}

std::string title_of(const wire::SaveMeta& meta) {
    // The quick save's and the session's names mark them and are shown
    // translated, as in this device's own list.
    if (meta.name == "Quick save" || meta.name == "Last session") return tr(meta.name);
    if (!meta.name.empty()) return meta.name;
    // A save without a name is titled by its kind, so the nameless session in `sample_list` shows
    // as "Continue".
    switch (meta.kind) {
        case wire::SaveKind::Manual:
            return tr("Private save");
        case wire::SaveKind::Quick:
            return tr("Quick save");
        case wire::SaveKind::Session:
            return tr("Continue");
    }
    // Reached only by a kind that is none of the enumerators above.
    return tr("Private save");
}

View staged_view(const std::string& scene) {
    using cloud::CloudState;
    View v;
    v.on = scene != "off";
    v.has_account = true;
    // The state for any scene not named below. Such a scene, "off" included, changes nothing here,
    // and `state_line` and `space_line` look at `on` first.
    WorkerState state{CloudState::Ready, STAGED_SYNCED};
    std::optional<cloud::api::CloudError> error;
    std::uint64_t used = STAGED_USED;
    if (scene == "full") {
        state = {CloudState::CloudFull, std::nullopt};
        used = 20971520;
    } else if (scene == "failed") {
        state = {CloudState::SyncFailed, std::nullopt};
        error = cloud::api::Refused{std::string(STAGED_REFUSED)};
        v.detail = failure_detail(error);
    } else if (scene == "offline") {
        state = {CloudState::NoConnection, std::nullopt};
    } else if (scene == "working") {
        state = {CloudState::Syncing, std::nullopt};
    } else if (scene == "link") {
        v.link_code = std::string(STAGED_CODE);
        // Ten minutes from now, matching the validity the link dialog states.
        v.link_until = unix_now() + 600;
    }
    v.state_text = state_line(v.on, state, error);
    v.space_text = space_line(v.on, used);
    return v;
}

}  // namespace

std::optional<std::string> staged() {
    // Both variables must be set. For this one its presence is enough; the value is not read.
    if (!std::getenv("MORVEK_SNAPSHOT")) return std::nullopt;
    const char* scene = std::getenv("MORVEK_SCENE_CLOUD");
    // A scene name that is not valid UTF-8 counts as no scene.
    if (!scene || !base::unicode::is_valid(scene)) return std::nullopt;
    return std::string(scene);
}

View view() {
    if (auto scene = staged()) return staged_view(*scene);
    View v;
    v.on = cloud_store::on();
    if (auto shared = cloud_store::snapshot()) {
        v.state_text =
            state_line(v.on, WorkerState{shared->state, shared->synced_at}, shared->last_error);
        v.space_text = space_line(v.on, shared->used_bytes);
        // The detail is filled for this state alone, so an error still held in the snapshot does
        // not show once the state has moved on.
        if (shared->state == cloud::CloudState::SyncFailed)
            v.detail = failure_detail(shared->last_error);
        if (shared->link) {
            v.link_code = shared->link->code;
            v.link_until = shared->link->expires_at;
        }
    } else {
        // Without a snapshot the rows read "Not synced yet" and 0.0 MB, or "Off" for both when the
        // cloud is off.
        v.state_text = state_line(v.on, std::nullopt, std::nullopt);
        v.space_text = space_line(v.on, 0);
    }
    v.has_account = cloud_store::has_account();
    return v;
}

std::string state_line(bool on, const std::optional<WorkerState>& state,
                       const std::optional<cloud::api::CloudError>& last_error) {
    using cloud::CloudState;
    namespace api = cloud::api;
    // Off wins over any state the worker still reports.
    if (!on) return tr("Off");
    if (!state) return tr("Not synced yet");
    switch (state->state) {
        case CloudState::Syncing:
            return tr("Syncing…");
        case CloudState::NoConnection:
            return tr("No connection");
        case CloudState::CloudFull:
            return tr("The cloud is full");
        case CloudState::SyncFailed: {
            // The variant holds one alternative, so at most one test below sets the reason. It
            // stays empty for no error or for another alternative, and the line is then the plain
            // "Sync error".
            std::string_view reason;
            if (last_error) {
                if (std::holds_alternative<api::Conflict>(*last_error)) reason = "conflict";
                if (std::holds_alternative<api::NotFound>(*last_error)) reason = "no such save";
                if (std::holds_alternative<api::Unauthorized>(*last_error))
                    reason = "key not accepted";
                if (std::holds_alternative<api::Refused>(*last_error)) reason = "request refused";
                if (std::holds_alternative<api::BadAnswer>(*last_error))
                    reason = "bad server answer";
            }
            if (reason.empty()) return tr("Sync error");
            return i18n::fill(i18n::tr("Sync error: {reason}"), {{"reason", tr(reason)}});
        }
        case CloudState::NoAccount:
        case CloudState::Ready:
            break;
    }
    // NoAccount and Ready both end up here: what matters is whether there is a time of a last
    // sync.
    if (state->synced_at) {
        return i18n::fill(i18n::tr("Synced {time}"),
                          {{"time", hhmm(static_cast<std::int64_t>(*state->synced_at))}});
    }
    return tr("Not synced yet");
}

std::string space_line(bool on, std::uint64_t used_bytes) {
    if (!on) return tr("Off");
    // Tenths of a MiB, rounded to nearest.
    const std::uint64_t tenths = (used_bytes * 10 + 524288) / 1048576;
    char used[32];
    std::snprintf(used, sizeof used, "%llu.%llu", static_cast<unsigned long long>(tenths / 10),
                  static_cast<unsigned long long>(tenths % 10));
    return i18n::fill(i18n::tr("Using {used} of 20 MB"), {{"used", std::string(used)}});
}

std::string failure_detail(const std::optional<cloud::api::CloudError>& last_error) {
    namespace api = cloud::api;
    // The longer form of the reasons in `state_line`. Conflict, Refused and BadAnswer carry a
    // text, which `cut` limits so that a long one cannot flood the help.
    if (!last_error) return tr("Sync error");
    if (const auto* e = std::get_if<api::Conflict>(&*last_error))
        return tr("Conflict") + ": " + cut(e->text);
    if (const auto* e = std::get_if<api::Refused>(&*last_error))
        return tr("Request refused") + ": " + cut(e->text);
    if (const auto* e = std::get_if<api::BadAnswer>(&*last_error))
        return tr("Bad server answer") + ": " + cut(e->text);
    if (std::holds_alternative<api::NotFound>(*last_error)) return tr("No such save");
    if (std::holds_alternative<api::Unauthorized>(*last_error)) return tr("Key not accepted");
    return tr("Sync error");
}

std::string state_help(const std::optional<std::string>& detail) {
    const std::string quota =
        tr("The cloud holds 20 MB per account: delete old saves to upload new ones.");
    // The advice to press the button belongs to a failure, so without a detail only the quota
    // sentence is shown.
    if (!detail) return quota;
    return *detail + "\n" + tr("The game does not try again by itself: press «Sync now».") + "\n" +
           quota;
}

std::string hhmm(std::int64_t secs) {
    // With a fixed-step clock the time is shown in UTC, so the text does not depend on the
    // machine's time zone.
    const std::int64_t offset = clock::fixed_step() ? 0 : local_offset(secs);
    std::int64_t t = (secs + offset) % 86400;
    // The remainder of a negative number is negative: -60 becomes 86340 and shows as 23:59. From
    // here t lies in 0 to 86399, so the text is five characters and fits the buffer.
    if (t < 0) t += 86400;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(t / 3600),
                  static_cast<int>(t % 3600 / 60));
    return text;
}

void toggle() {
    if (cloud_store::on()) {
        cloud_store::turn_off();
    } else {
        cloud_store::turn_on();
    }
}

void sync_now() {
    // Does nothing while the cloud is off, so the button cannot start a sync then.
    if (cloud_store::on()) cloud_store::submit(cloud::Job::Kind::Sync, true);
}

bool cloud_tab_shown() {
    if (staged()) return true;
    if (!remote_config::cloud_allowed()) return false;
    return cloud_store::has_account();
}

CloudTab cloud_tab(std::uint64_t stamp) {
    CloudTab tab;
    if (auto scene = staged()) {
        if (*scene == "cloud-loading") tab.loading = true;
        if (*scene == "cloud-offline") tab.offline = true;
        // These three scenes show a tab without lines. Any other scene gets the sample list.
        if (*scene == "cloud-empty" || *scene == "cloud-loading" || *scene == "cloud-offline")
            return tab;
        const auto [offers, too_new] = sample_list();
        tab.lines = cloud_lines(offers, too_new);
        // The id must be one in `sample_list`, or no line would match it.
        if (*scene == "cloud-downloading") tab.downloading = "phone-1";
        return tab;
    }
    const auto shared = cloud_store::snapshot();
    if (!shared) {
        // No snapshot yet means that the list is still to come, so the tab shows as loading and
        // not as empty.
        tab.loading = true;
        return tab;
    }
    return tab_of(*shared, stamp);
}

CloudTab tab_of(const cloud::Shared& shared, std::uint64_t stamp) {
    CloudTab tab;
    tab.lines = cloud_lines(shared.offers, shared.too_new);
    tab.downloading = shared.downloading;
    tab.downloaded = shared.downloaded;
    tab.download_failed = shared.download_failed;
    // `stamp` is the list serial the caller holds. With stamp 4, a serial of 4 means that no new
    // list has come and a serial of 5 that one has.
    const bool fresh = shared.list_serial != stamp;
    // Waiting ends with a new list or with a failure. After SyncFailed neither `loading` nor
    // `offline` is set, while the lines of the list already held are filled in every case.
    tab.loading = !fresh && shared.state != cloud::CloudState::NoConnection &&
                  shared.state != cloud::CloudState::SyncFailed;
    tab.offline = !fresh && shared.state == cloud::CloudState::NoConnection;
    return tab;
}

std::vector<CloudLine> cloud_lines(const std::vector<wire::SaveEntry>& offers,
                                   const std::vector<wire::SaveEntry>& too_new) {
    // Pointers into the two arguments, which outlive this function's use of them; the flag marks
    // the entries from `too_new`. The lines returned hold their own copies.
    std::vector<std::pair<const wire::SaveEntry*, bool>> all;
    all.reserve(offers.size() + too_new.size());
    for (const auto& e : offers) all.emplace_back(&e, false);
    for (const auto& e : too_new) all.emplace_back(&e, true);
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        // Newest first. Equal times fall back to the id, so the order does not depend on the order
        // the entries came in.
        if (a.first->meta.saved_at != b.first->meta.saved_at)
            return a.first->meta.saved_at > b.first->meta.saved_at;
        return a.first->id < b.first->id;
    });
    std::vector<std::string> devices;
    // Devices are listed in the order of their newest save. In the sample list "newer-1" is the
    // newest, so 9f01 comes first, with "newer-1" and "pc-1", and then b2c4 with "phone-1" and
    // "phone-2": two headings and four saves.
    for (const auto& [e, _] : all) {
        if (std::find(devices.begin(), devices.end(), e->meta.device_id) == devices.end())
            devices.push_back(e->meta.device_id);
    }
    std::vector<CloudLine> lines;
    for (const auto& device : devices) {
        bool first = true;
        for (const auto& [e, newer] : all) {
            // Grouping goes by device id, not by label, so two devices with the same name keep
            // separate headings.
            if (e->meta.device_id != device) continue;
            // The heading takes the label of the device's newest save, so a renamed device shows
            // its latest name.
            if (first) lines.emplace_back(Device{heading(e->meta.device)});
            first = false;
            lines.emplace_back(
                Save{title_of(e->meta), e->meta.map, e->id, e->meta.saved_at, newer});
        }
    }
    return lines;
}

wire::SaveEntry canned_entry(std::string id, std::string device_id, std::string device,
                             std::string name, std::string map, wire::SaveKind kind,
                             std::uint64_t saved_at, std::string morvek) {
    wire::SaveEntry e;
    e.id = std::move(id);
    e.meta.schema = 1;
    e.meta.game = "ka";
    e.meta.map = std::move(map);
    e.meta.kind = kind;
    e.meta.device_id = std::move(device_id);
    e.meta.device = std::move(device);
    e.meta.name = std::move(name);
    e.meta.saved_at = saved_at;
    e.meta.morvek = std::move(morvek);
    return e;
}

// The staged tab's entries, as (offers, too_new). They cover two devices, a save without a name
// and one in the second list, so that the grouping, the titles by kind and the `newer` flag all
// appear. The times are fixed, which keeps the order the same on each run.
std::pair<std::vector<wire::SaveEntry>, std::vector<wire::SaveEntry>> sample_list() {
    using wire::SaveKind;
    const std::string harbour = "Серая Гавань";
    std::vector<wire::SaveEntry> offers{
        canned_entry("phone-1", "b2c4", "телефон", "Перед штурмом", harbour, SaveKind::Manual,
                     1700003600, "1.5.2"),
        canned_entry("phone-2", "b2c4", "телефон", "", "Северный перевал", SaveKind::Session,
                     1699900000, "1.5.2"),
        canned_entry("pc-1", "9f01", "ПК", "Осада замка", "Долина ветров", SaveKind::Manual,
                     1699800000, "1.5.2")};
    std::vector<wire::SaveEntry> newer{canned_entry("newer-1", "9f01", "ПК", "Новая кампания",
                                                    harbour, SaveKind::Manual, 1700100000,
                                                    "99.0.0")};
    return {std::move(offers), std::move(newer)};
}

}  // namespace ui::cloud_view
