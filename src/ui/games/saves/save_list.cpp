/*
 * Lists the save files, fills in their headers over several frames and turns saves into display
 * text. LoadView::make and refresh take a bare listing; fill_metas is then called again and again
 * until it sets metas_done, and the list gets its final order only at that point. Until then a
 * save may have no header yet, and row_of gives it a placeholder row. Both time formats add
 * local_offset, so a fixed clock frees them from the machine's time zone.
 */
#include "ui/games/saves/save_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <span>

#include "rules/save/folders.h"
#include "rules/save/meta_cache.h"
#include "runtime/i18n.h"
#include "ui/core/clock.h"
#include "ui/games/saves/cloud.h"
#include "ui/kit/chrome/window_texts.h"

namespace ui::saves {

namespace {

rules::save::SaveKind kind_of(bool autosaves) {
    return autosaves ? rules::save::SaveKind::Auto : rules::save::SaveKind::Manual;
}

// A non-empty MORVEK_SNAPSHOT counts as a fixed clock too; one that is set but empty does not.
bool clock_fixed() {
    if (clock::fixed_step()) return true;
    const char* shot = std::getenv("MORVEK_SNAPSHOT");
    return shot && *shot;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to the proleptic Gregorian date.
Civil civil_of(std::int64_t days) {
    // Moves the origin to 1 March of year 0, so a leap day comes last in the counted year. Day 0
    // becomes 719468: era 4, day 135080 of that era, year 369 in it, day 306 of that year.
    days += 719468;
    // The 146096 taken from a negative count makes the division round down instead of toward zero,
    // which keeps doe within 0 to 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March here, so mp 10 and 11 are January and February of the next calendar
    // year. Day 306 gives mp 10, hence month 1, day 1 and year 369 + 1600 + 1 = 1970.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
    return {y, m, d};
}

// "07" becomes "7" and "10" stays as it is; a string of zeros alone becomes empty.
std::string strip_zeros(std::string s) {
    const std::size_t at = s.find_first_not_of('0');
    return at == std::string::npos ? std::string() : s.substr(at);
}

// HH:MM of the instant in local time.
std::string hhmm(std::uint64_t secs) {
    // The clamp keeps the remainder below from going negative when a western offset is added to an
    // instant near 0.
    const std::int64_t t =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(secs) + local_offset(secs));
    const std::int64_t in_day = t % 86400;
    char out[8];
    std::snprintf(out, sizeof out, "%02d:%02d", static_cast<int>(in_day / 3600),
                  static_cast<int>(in_day % 3600 / 60));
    return out;
}

}  // namespace

std::vector<rules::save::ListedSave> listed(bool autosaves, std::size_t* damaged) {
    // Cleared before the folder check, so the early return does not leave an old count with the
    // caller.
    if (damaged) *damaged = 0;
    const auto games = rules::save::games_dir();
    if (!games) return {};
    return rules::save::list_files(*games, kind_of(autosaves), damaged);
}

std::string damaged_line(std::size_t damaged) {
    if (damaged == 0) return {};
    return i18n::fill(i18n::tr("Damaged saves not listed: {n}. The log names each."),
                      {{"n", damaged}});
}

LoadView LoadView::make(bool from_menu) {
    LoadView v;
    v.from_menu = from_menu;
    v.auto_tab = LAST_TAB.slot();
    v.saves = listed(v.auto_tab, &v.damaged);
    if (v.saves.empty()) {
        v.auto_tab = !v.auto_tab;
        v.saves = listed(v.auto_tab, &v.damaged);
        if (v.saves.empty()) {
            // Both tabs are empty, so the remembered one comes back. It is listed again because
            // the damaged count now held belongs to the other tab.
            v.auto_tab = !v.auto_tab;
            v.saves = listed(v.auto_tab, &v.damaged);
        }
    }
    return v;
}

void LoadView::refresh() {
    saves = listed(auto_tab, &damaged);
    // The new entries may lack headers, so fill_metas has to run again and ask the reader even if
    // the page has not moved.
    asked_from.reset();
    metas_done = false;
}

std::vector<std::size_t> ask_order(std::size_t count, std::size_t first_row) {
    std::vector<std::size_t> out;
    out.reserve(count);
    // Clamped so that a first row past the end gives an empty page and then all rows from 0. With
    // 30 rows and first row 12 the order is 12 to 23, 24 to 29, 0 to 11.
    const std::size_t first = std::min(first_row, count);
    const std::size_t page_end = std::min(first + PAGE_ROWS, count);
    for (std::size_t i = first; i < page_end; ++i) out.push_back(i);
    for (std::size_t i = page_end; i < count; ++i) out.push_back(i);
    for (std::size_t i = 0; i < first; ++i) out.push_back(i);
    return out;
}

std::size_t fill_metas(std::vector<rules::save::ListedSave>& saves,
                       std::optional<std::size_t>& asked_from, bool& metas_done,
                       std::size_t first_row, std::size_t* selected) {
    if (metas_done) return 0;
    std::vector<rules::save::MetaState> states;
    // One state for each save at the same index; the removal below erases from both vectors to
    // keep them matched.
    states.reserve(saves.size());
    for (auto& s : saves) states.push_back(s.fill());

    // Failed saves leave, the last first.
    std::size_t removed_before = 0;
    std::size_t removed = 0;
    // Going backwards leaves the earlier indices unchanged, so i can be compared with the
    // selection as it was on entry. With row 5 selected and rows 2, 5 and 7 failed, one removal
    // counts and the selection becomes 4, the save that followed the removed one.
    for (std::size_t i = saves.size(); i-- > 0;) {
        if (states[i] != rules::save::MetaState::Failed) continue;
        ++removed;
        if (selected && i < *selected) ++removed_before;
        saves.erase(saves.begin() + static_cast<std::ptrdiff_t>(i));
        states.erase(states.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (selected) {
        *selected -= std::min(*selected, removed_before);
        *selected = saves.empty() ? 0 : std::min(*selected, saves.size() - 1);
    }

    const bool pending = std::any_of(states.begin(), states.end(),
                                     [](auto s) { return s == rules::save::MetaState::Pending; });
    if (pending) {
        // An empty asked_from differs from any row, so the first call asks. Later frames on the
        // same page do not repeat the request.
        if (asked_from != first_row) {
            asked_from = first_row;
            std::vector<rules::save::ListedSave> ask;
            for (std::size_t i : ask_order(saves.size(), first_row)) {
                if (states[i] == rules::save::MetaState::Pending) ask.push_back(saves[i]);
            }
            rules::save::want_metas(ask);
        }
        return removed;
    }

    metas_done = true;
    std::optional<std::filesystem::path> kept;
    // Sorting moves the rows, so the selected save is remembered by its path. A selection on row 0
    // is not: it stays on the top row, whichever save lands there.
    if (selected && *selected >= 1 && *selected + 1 <= saves.size()) kept = saves[*selected].path;
    rules::save::sort_listed(saves);
    if (!selected) return removed;
    *selected = 0;
    if (!kept) return removed;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        if (saves[i].path == *kept) {
            *selected = i;
            break;
        }
    }
    return removed;
}

Row row_of(const rules::save::ListedSave& save, Cloud& c) {
    Row r;
    r.pinned = save.pinned;
    // Without a header only the file's own data can be shown, so its modification time stands in
    // and the cloud is not asked.
    if (!save.meta) {
        r.title = "\u2026";
        r.time = time_line(save.modified_secs);
        r.busy = true;
        return r;
    }
    const rules::save::SaveMeta& m = *save.meta;
    // Only these two names go through the catalogue; other names are shown as stored.
    if (m.name == "Last session" || m.name == "Quick save") {
        r.title = std::string(i18n::tr(std::string_view(m.name)));
    } else {
        r.title = m.name;
    }
    r.detail = m.cheats ? i18n::fill(i18n::tr("{title} (cheats)"), {{"title", m.title}}) : m.title;
    r.time = time_line(m.saved_at);
    if (!c.allowed()) return r;
    if (auto side = c.side_of(save.path); side && !side->empty()) {
        r.detail += " \u2014 " + *side + ", " + hhmm(m.saved_at);
    }
    switch (c.mark_of(save.path.string())) {
        case CloudMark::InCloud:
            r.cloud = 0;
            break;
        case CloudMark::Waiting:
            // The waiting mark shows only while the worker state is 2; otherwise the row carries
            // no mark.
            r.cloud = c.worker_state() == 2 ? 1 : 3;
            break;
        case CloudMark::OnlyHere:
            r.time += " \u00b7 ";
            r.time += i18n::tr("not in the cloud");
            break;
        case CloudMark::Unknown:
            break;
    }
    return r;
}

std::int64_t local_offset(std::uint64_t secs) {
    if (clock_fixed()) return 0;
    const auto t = static_cast<std::time_t>(secs);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    // Reading the local calendar fields as if they were UTC makes the difference to the input the
    // offset, daylight saving included. Three hours east, instant 0 reads back as 10800.
    const std::time_t back = timegm(&local);
    if (back == static_cast<std::time_t>(-1)) return 0;
    return static_cast<std::int64_t>(back) - static_cast<std::int64_t>(t);
}

std::string time_line(std::uint64_t secs) {
    const std::int64_t t =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(secs) + local_offset(secs));
    const Civil c = civil_of(t / 86400);
    const std::int64_t in_day = t % 86400;
    char text[64];
    std::snprintf(text, sizeof text, "%lld-%02u-%02u %02d:%02d", static_cast<long long>(c.year),
                  c.month, c.day, static_cast<int>(in_day / 3600),
                  static_cast<int>(in_day % 3600 / 60));
    const std::string whole(text);
    const std::size_t blank = whole.find(' ');
    const std::string date = whole.substr(0, blank);
    const std::string clock_part = whole.substr(blank + 1);
    // The clamp above rules out a negative year, so the first '-' is the one after the year.
    // Instant 5400 at offset 0 gives 1970, "1", "1" and "01:30".
    const std::size_t d1 = date.find('-');
    const std::size_t d2 = date.find('-', d1 + 1);
    const std::string year = date.substr(0, d1);
    const std::string month = strip_zeros(date.substr(d1 + 1, d2 - d1 - 1));
    const std::string day = strip_zeros(date.substr(d2 + 1));
    const std::string when =
        i18n::fill(i18n::tr("{year} y, {month} m, {day} d, {clock}"),
                   {{"year", year}, {"month", month}, {"day", day}, {"clock", clock_part}});
    return i18n::fill(i18n::tr("Time: {date}"), {{"date", when}});
}

std::string own(std::string_view section, std::string_view key, std::string_view english) {
    if (i18n::lang() == i18n::Lang::Ru) {
        if (auto t = chrome::window_text(section, key); t && !t->empty()) return *t;
    }
    return std::string(i18n::tr(english));
}

}  // namespace ui::saves
