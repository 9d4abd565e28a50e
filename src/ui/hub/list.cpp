/*
 * Turns the hub's catalogue into the rows on screen and handles the input over them. visible()
 * filters and sorts, and visible_now() keeps its result in the view, so an unchanged frame reuses
 * the same pointers into the catalogue. list_pane() runs a frame in a fixed order: it settles
 * view.scroll from wheel, drag and scrollbar, then resolves a tap against that scroll, then draws.
 * With nothing to list it draws message() instead of rows. Scroll is counted in whole rows, and
 * the pick is held as an entry id, so it does not depend on where the entry stands in the list.
 */
#include "ui/hub/list.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "gfx/draw.h"
#include "rules/save/folders.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/frame_state.h"
#include "ui/hub/pane.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::hub_view {

namespace {

// Lower-cases only the text, so the query has to come in lower-cased already, as query_of() makes
// it; a capital letter left in the query would find nothing.
bool has(std::string_view text, std::string_view query) {
    return rules::save::lower_full(text).find(query) != std::string::npos;
}

bool text_has(const ::hub::Text& text, std::string_view query) {
    return has(text.ru, query) || has(text.en, query);
}

}  // namespace

// Tab 3 and any higher number fall to the default and let mods through, so an out-of-range tab
// still gives a list.
bool tab_lets(std::uint64_t tab, ::hub::Kind kind) {
    switch (tab) {
        case 0:
            return true;
        case 1:
            return kind == ::hub::Kind::Map;
        case 2:
            return kind == ::hub::Kind::Campaign;
        default:
            return kind == ::hub::Kind::Mod;
    }
}

// A search of nothing but whitespace becomes an empty query, which matches() takes as no filter at
// all.
std::string query_of(std::string_view search) {
    return rules::save::lower_full(base::unicode::trim(search));
}

// A required id is searched even when the catalogue has no entry for it; the title is tried only
// when the entry is found. The search goes one level deep: what a required entry itself requires
// is not looked at.
bool matches(const ::hub::Catalog& catalog, const ::hub::Entry& entry, std::string_view query) {
    if (query.empty()) return true;
    if (text_has(entry.title, query) || has(entry.author, query)) return true;
    for (const auto& id : entry.requires_) {
        if (has(id, query)) return true;
        if (const ::hub::Entry* needed = catalog.entry(id);
            needed && text_has(needed->title, query))
            return true;
    }
    return false;
}

// The result points into catalog.entries, so it holds only while that catalogue lives and its
// entries stay where they are.
std::vector<const ::hub::Entry*> visible(const ::hub::Catalog& catalog, std::uint64_t tab,
                                         std::string_view search, const ::hub::Date& today) {
    const std::string query = query_of(search);
    std::vector<const ::hub::Entry*> out;
    for (const auto& entry : catalog.entries) {
        if (entry.visible_on(today) && tab_lets(tab, entry.kind) && matches(catalog, entry, query))
            out.push_back(&entry);
    }
    // Entries that by_rating() holds equal keep their catalogue order, so the rows don't change
    // places between rebuilds.
    std::stable_sort(out.begin(), out.end(), [](const ::hub::Entry* a, const ::hub::Entry* b) {
        return ::hub::by_rating(*a, *b) < 0;
    });
    return out;
}

// Returns a reference to the view's own cache: a later call may refill it, so it is not to be kept
// past the frame.
const std::vector<const ::hub::Entry*>& visible_now(HubView& view, const ::hub::Date& today) {
    ListCache& cache = view.list_cache;
    const ::hub::Catalog* catalog = view.shown();
    if (!catalog) {
        // Clearing the flag as well as the entries forces a rebuild once a catalogue is there
        // again, even if tab, search, date and generation all compare equal.
        cache.valid = false;
        cache.entries.clear();
        return cache.entries;
    }
    // The generation stands for the catalogue here: the cached pointers lead into it, so replacing
    // the catalogue without a new generation would leave them dangling. The search is compared as
    // typed, so a trailing space costs a rebuild that gives the same rows.
    if (cache.valid && cache.generation == view.catalog_generation && cache.tab == view.tab &&
        cache.search == view.search && cache.today == today)
        return cache.entries;
    cache.entries = visible(*catalog, view.tab, view.search, today);
    cache.valid = true;
    cache.generation = view.catalog_generation;
    cache.tab = view.tab;
    cache.search = view.search;
    cache.today = today;
    return cache.entries;
}

// Zero when all entries fit. Otherwise the bar's width plus 4 units, 2 on either side of the bar:
// at u = 1 that is 16 on the desktop and 28 on mobile. The bar's width is worked out again in
// list_pane(), and the two must agree.
float scrollbar_room(std::size_t entries, const ListLayout& layout) {
    if (entries <= layout.rows) return 0;
    return 4 * layout.u + (layout.mobile ? 24 : 12) * layout.u;
}

// With top 100, row 40 and scroll 3, a tap at y 185 is floor(85 / 40) = 2 rows down, so index 5;
// with only 5 entries that is past the end and gives none. The pane's bottom and sides are not
// tested here, list_pane() does that.
std::optional<std::size_t> row_at(float y, const ListLayout& layout, std::uint64_t scroll,
                                  std::size_t entries) {
    if (y < layout.top || layout.row <= 0) return std::nullopt;
    const std::uint64_t index =
        static_cast<std::uint64_t>(std::floor((y - layout.top) / layout.row)) + scroll;
    if (index >= entries) return std::nullopt;
    return static_cast<std::size_t>(index);
}

}  // namespace ui::hub_view

// The pane: drawn after the model above, in the same namespace.
namespace ui::hub_view {

namespace {

constexpr gfx::Color GOLDEN{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color BRIGHT{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color BEIGE{0.85f, 0.8f, 0.68f, 1.0f};
constexpr gfx::Color RED{1.0f, 0.33f, 0.25f, 1.0f};
constexpr gfx::Color PICKED_ROW{0.12f, 0.2f, 0.62f, 0.75f};
constexpr gfx::Color HOVERED_ROW{1.0f, 0.85f, 0.5f, 0.12f};

void row_content(const HubView& view, const ::hub::Catalog& catalog, const ::hub::Entry& entry,
                 const ListLayout& l, gfx::Rect r, bool picked) {
    const float u = l.u;
    const float t = l.t;
    // A waiting update takes the place of the state that state() would give.
    const State status = view.updates.contains(entry.id)
                             ? State{std::string(i18n::tr("Update available")), GOLDEN}
                             : state(catalog, view.installed, entry);
    const float title_size = l.narrow ? std::round(16 * u * t) : l.body;
    const float second_size = l.narrow ? std::round(14 * u * t) : l.small;
    const float title_offset = l.narrow ? 23 : 15;
    std::string cut;
    float given_up = 0;
    // Off the narrow layout the status shares the first line with the title. It is cut to half the
    // row at most, and the title gives up its width plus a gap: in a 400 wide row at u = 1, a
    // status 90 wide leaves the title 400 - 12 - 98 = 290.
    if (!l.narrow && !status.text.empty()) {
        cut = widgets::ellipsize(status.text, r.w / 2, l.small);
        given_up = 8 * u + widgets::measure(cut, l.small).width;
    }
    widgets::text_fit(entry.title.get(i18n::lang()), r.x + 6 * u, r.y + title_offset * u * t,
                      r.w - 12 * u - given_up, title_size, picked ? GOLDEN : BRIGHT);
    const float second_y = r.y + (l.narrow ? 44 : 29) * u * t;
    // The narrow row has no room beside the title, so the status replaces the kind and author
    // line; that line returns when there is no status.
    if (l.narrow && !status.text.empty()) {
        chrome::shadow_text(widgets::ellipsize(status.text, r.w - 12 * u, second_size), r.x + 6 * u,
                            second_y, second_size, status.color);
    } else {
        std::string line = kind_name(entry.kind) + " · " + entry.author;
        if (entry.rating) {
            line += " · +" + std::to_string(entry.rating->up) + " / -" +
                    std::to_string(entry.rating->down);
        }
        widgets::text_fit(line, r.x + 6 * u, second_y, r.w - 12 * u, second_size, BEIGE);
    }
    if (!l.narrow && !cut.empty()) {
        chrome::shadow_text(cut, r.x + r.w - 6 * u - widgets::measure(cut, l.small).width,
                            r.y + 15 * u * t, l.small, status.color);
    }
}

// Tells apart a catalogue not yet answered, one that failed, and one that loaded but gave no rows.
void message(HubView& view, const ListLayout& l) {
    const float x = l.left + 12 * l.u;
    const float y = l.top + 26 * l.u;
    if (!view.catalog) {
        chrome::shadow_text(i18n::tr("Reading the hub…"), x, y, l.body, BRIGHT);
        return;
    }
    if (!*view.catalog) {
        const std::string& e = view.catalog->error();
        // A failed worker's text is shown as it is. The address error is recognised by its exact
        // wording, so a change to that wording where it is produced would drop it to the general
        // message.
        const std::string text =
            view.worker_failed ? e
            : e == "no address answered for the catalog"
                ? std::string(i18n::tr("The catalog can't be read from any address (GitHub, the "
                                       "Morvek server). Check the internet."))
                : i18n::fill(i18n::tr("The hub can't be read: {e}"), {{"e", e}});
        const auto lines = widgets::wrap(text, l.width - 24 * l.u, l.body);
        for (std::size_t n = 0; n < lines.size(); ++n)
            chrome::shadow_text(lines[n], x, y + static_cast<float>(n) * 20 * l.u, l.body, RED);
        // The reader itself failed: it starts again from here.
        if (view.worker_failed) {
            // The button goes right under the wrapped text, 20 units a line, so a longer error
            // pushes it down. It stays disabled while a job or a fetch is running.
            const float top = y + static_cast<float>(lines.size()) * 20 * l.u;
            if (widgets::button(x, top, 160 * l.u * l.t, 30 * l.u * l.t, i18n::tr("Try again"),
                                !view.job && !view.fetch))
                view.reload();
        }
        return;
    }
    chrome::shadow_text(base::unicode::trim(view.search).empty()
                            ? i18n::tr("Nothing here yet.")
                            : i18n::tr("Nothing matches the search."),
                        x, y, l.body, BRIGHT);
}

}  // namespace

// With nothing picked yet, any entry counts as a new pick. A second tap on the picked row makes no
// sound but still opens the details again.
void pick(HubView& view, const ::hub::Entry& entry) {
    if (view.picked != entry.id) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        view.picked = entry.id;
    }
    view.details_open = true;
}

void list_pane(HubView& view, const ListLayout& l) {
    const float u = l.u;
    const gfx::Rect box{l.left, l.top, l.width, l.height};
    chrome::surface_alpha(box, chrome::SurfaceKind::BoxPaper, 1.0f);
    chrome::text_box_sides(box);
    chrome::text_box_frame(box);
    const ::hub::Catalog* catalog = view.shown();
    const std::vector<const ::hub::Entry*>& entries = visible_now(view, today());
    const std::size_t n = entries.size();
    const float room = scrollbar_room(n, l);
    const gfx::Rect area{l.left, l.top, l.width - room, l.height};
    // The furthest first row: 12 entries with 8 rows give 4. The test comes first because the
    // subtraction is unsigned and would wrap round for a short list.
    const std::uint64_t most = n > l.rows ? n - l.rows : 0;
    // 1-4: the swipe area, the wheel one row a frame, the drag and the bar.
    input::swipe_area(area, {3, l.row});
    if (!widgets::BLOCKED.slot() && widgets::pointer_in_rect(area)) {
        // The wheel moves view.scroll before drag_frame() reads it; the other way round, the value
        // taken back from the drag would undo the step.
        const float wheel = widgets::wheel();
        if (wheel < 0 && view.scroll < most) view.scroll += 1;
        if (wheel > 0 && view.scroll > 0) view.scroll -= 1;
    }
    const Drag drag = drag_frame(view.list_drag, area, static_cast<float>(view.scroll), l.row,
                                 static_cast<float>(most), frame_state::screen_h() * 12 / 1080);
    // Raised to zero before the cast, since a negative float has no defined unsigned value, then
    // held to `most` in case the list got shorter since the last frame.
    view.scroll = std::min<std::uint64_t>(
        static_cast<std::uint64_t>(std::max(0.0f, std::round(drag.value))), most);
    const float bar = (l.mobile ? 24 : 12) * u;
    (void)widgets::scrollbar({l.left + l.width - 2 * u - bar, l.top + 2 * u, bar, l.height - 4 * u},
                             view.scroll, l.rows, n);
    // Held once more after the scrollbar, because the tap and the row loop both index from this
    // value.
    view.scroll = std::min(view.scroll, most);
    // 5: a tap picks the row under the press.
    const bool inside = drag.at.x >= area.x && drag.at.x < area.x + area.w && drag.at.y >= area.y &&
                        drag.at.y < area.y + area.h;
    // The area leaves out the scrollbar's strip, so a tap on the bar picks no row.
    if (drag.tap && inside) {
        if (const auto index = row_at(drag.at.y, l, view.scroll, n)) pick(view, *entries[*index]);
    }
    // Without a catalogue visible_now() returns an empty list, so this return also keeps the loop
    // from dereferencing a null catalogue.
    if (n == 0) {
        message(view, l);
        return;
    }
    // Both limits are needed: a list shorter than the pane ends at n, a longer one after l.rows
    // rows.
    for (std::uint64_t i = 0; i < l.rows && view.scroll + i < n; ++i) {
        const ::hub::Entry& entry = *entries[view.scroll + i];
        const gfx::Rect r{l.left + 2 * u, l.top + u + static_cast<float>(i) * l.row,
                          l.width - 4 * u - room, l.row - 2 * u};
        const bool picked = view.picked == entry.id;
        if (picked) {
            gfx::draw_rectangle(r.x, r.y, r.w, r.h, PICKED_ROW);
        } else if (!widgets::BLOCKED.slot() && widgets::pointer_in_rect(r)) {
            gfx::draw_rectangle(r.x, r.y, r.w, r.h, HOVERED_ROW);
        }
        ka_font::legacy_metrics_if(l.narrow,
                                   [&] { row_content(view, *catalog, entry, l, r, picked); });
    }
}

}  // namespace ui::hub_view
