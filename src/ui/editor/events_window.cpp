/*
 * Runs one frame of a modal window in immediate mode: it draws the filters, the list, the buttons
 * and the pane, and gathers at most one action from them. The filters live in the screen's events
 * state, and the list of ids is built anew from them each frame. Only after the drawing is the
 * action carried out, as a document command, a deletion with or without a question, a status text
 * or a close. The modal slot is claimed at the start, so a later branch can empty it or put a
 * question there. A click on a list row takes effect last.
 */
#include "ui/editor/events_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/utf8.h"
#include "editor/doc.h"
#include "editor/events.h"
#include "ka/kam.h"
#include "runtime/i18n.h"
#include "ui/core/frame_state.h"
#include "ui/editor/events.h"
#include "ui/editor/form.h"
#include "ui/editor/screen.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::editor::events {

namespace {

namespace ev = ::editor::events;
namespace command = ::editor::command;

constexpr gfx::Color DIM{0.0f, 0.0f, 0.0f, 0.55f};
constexpr gfx::Color WINDOW{0.10f, 0.095f, 0.09f, 0.98f};
constexpr gfx::Color TITLE{0.95f, 0.78f, 0.30f, 1.0f};
constexpr gfx::Color LABEL{0.93f, 0.90f, 0.82f, 1.0f};
constexpr gfx::Color HINT{0.65f, 0.62f, 0.55f, 1.0f};
constexpr gfx::Color LIST{0.07f, 0.07f, 0.065f, 1.0f};
constexpr gfx::Color PICKED{0.45f, 0.34f, 0.16f, 1.0f};
constexpr gfx::Color HOVER{0.25f, 0.2f, 0.13f, 1.0f};

// New and Duplicate are greyed out once the map holds this many events.
constexpr std::size_t MAX_EVENTS = 5000;
// The deletion question names at most this many references and only counts the rest.
constexpr std::size_t LISTED_REFS = 6;

// A group outside the six colours gets the hint colour instead of reading past the table.
gfx::Color group_colour(std::uint8_t g) {
    constexpr gfx::Color GROUPS[] = {{0.55f, 0.55f, 0.55f, 1.0f}, {0.35f, 0.7f, 0.35f, 1.0f},
                                     {0.35f, 0.5f, 0.9f, 1.0f},   {0.9f, 0.8f, 0.3f, 1.0f},
                                     {0.85f, 0.35f, 0.3f, 1.0f},  {0.7f, 0.4f, 0.8f, 1.0f}};
    return g < std::size(GROUPS) ? GROUPS[g] : HINT;
}

// Cut from the end, whole characters at a time, to the width at size 16.
void cut(std::string& text, float width) {
    while (!text.empty() && widgets::measure(text, 16.0f).width > width) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut steps back to its lead
        // byte. For a final "é" (C3 A9) it starts on A9, moves to C3 and erases both.
        std::size_t end = text.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.erase(end);
    }
}

// Builds "⟨id⟩ ⟨first letter of the kind⟩  ⟨title⟩", with the id padded to four places. The buffer
// holds the largest id too: 65535 takes five characters and the closing zero.
std::string row_label(const ka::kam::Event& e, std::uint16_t id) {
    char number[8];
    std::snprintf(number, sizeof number, "%4u", static_cast<unsigned>(id));
    const std::string_view kind = ev::kind_label(e.kind);
    std::size_t first = 0;
    // Takes the kind's first character whole, as a translated label may begin with a letter of
    // several bytes. An empty label shows as "?".
    if (!kind.empty()) {
        first = 1;
        while (first < kind.size() && (static_cast<unsigned char>(kind[first]) & 0xC0) == 0x80)
            ++first;
    }
    std::string out = number;
    out += ' ';
    out += kind.empty() ? std::string_view("?") : kind.substr(0, first);
    out += "  ";
    out += base::unicode::trim(e.title_text());
    return out;
}

std::string question(const ka::kam::Scenario& scenario, std::uint16_t id,
                     const std::vector<ev::RefSite>& refs) {
    std::string list;
    for (std::size_t i = 0; i < refs.size() && i < LISTED_REFS; ++i) {
        if (i > 0) list += ", ";
        list += ev::display(refs[i]);
    }
    (void)scenario;
    // With six references or fewer the list is complete. With nine, six are named and the other
    // text says "3 more".
    if (refs.size() <= LISTED_REFS) {
        return i18n::fill(
            i18n::tr("Event {id} is still used by {list}. Delete it and clear those references?"),
            {{"id", id}, {"list", list}});
    }
    return i18n::fill(i18n::tr("Event {id} is still used by {list} and {more} more. Delete it "
                               "and clear those references?"),
                      {{"id", id}, {"list", list}, {"more", refs.size() - LISTED_REFS}});
}

}  // namespace

void window(EditorScreen& screen) {
    EventsState& st = screen.events_state;
    const ka::kam::Scenario& scenario = screen.doc.scenario;
    // Claims the slot before anything else runs, so the reset on closing and the question before a
    // deletion can overwrite it further down.
    screen.modal = modal::Events{};
    const float s = form::scale();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    paint::fill({0.0f, 0.0f, sw, sh}, DIM);
    // The width stays between 300 and 1180: a screen 1280 wide gives 1180 and a left edge at 50,
    // one 800 wide gives 760 and 20.
    const float W = std::min(std::max(sw - 40.0f, 300.0f), 1180.0f);
    const float H = std::max(sh - 60.0f, 300.0f);
    const float x = (sw - W) / 2.0f;
    const gfx::Rect r{x, 30.0f, W, H};
    paint::fill(r, WINDOW);
    paint::outline(r, 2.0f, TITLE);
    widgets::text(i18n::tr("Events"), x + 14.0f, 58.0f,
                  ka_font::native_size(ka_font::FACE.slot(), 24.0f), TITLE);
    // Esc closes the window only while no field has the focus and no popup is open; otherwise the
    // key is left to them. Closing returns at once, so no pane or list runs in that frame.
    if (widgets::button(x + W - 14.0f - 116.0f * s, 30.0f + H - 12.0f - 38.0f * s, 116.0f * s,
                        38.0f * s, i18n::tr_ctx("button", "Close"), true) ||
        (!widgets::FOCUS.slot() && !widgets::POPUP.slot() && widgets::esc_pressed())) {
        screen.modal.reset();
        return;
    }
    // Ids count from 1 and events may have been removed since the last frame. Dropping a number
    // out of range here is what lets the buttons and the pane below use the selection unchecked.
    if (st.selected && (*st.selected == 0 || *st.selected > scenario.events.size()))
        st.selected.reset();

    // Filters.
    const float x0 = x + 10.0f;
    const float L = std::min(0.34f * W, 330.0f);
    // Five buttons with four gaps of 4 between them fill the column, hence the 16 taken off.
    const float fw = (L - 16.0f) / 5.0f;
    const char* const kinds[] = {"All", "Global", "Local", "Quest", "Rumour"};
    for (std::uint8_t k = 0; k < 5; ++k) {
        // Button 0 stands for no filter. An empty optional equals no number, so without a filter
        // none of the other four is lit.
        const bool on = k == 0 ? !st.kind_filter : st.kind_filter == k;
        if (widgets::toggle_button(x0 + static_cast<float>(k) * (fw + 4.0f), 70.0f, fw, 26.0f * s,
                                   i18n::tr(kinds[k]), on)) {
            st.kind_filter = k == 0 ? std::nullopt : std::optional<std::uint8_t>(k);
            // Each filter change goes back to the top, as the old offset belonged to another list.
            st.list_scroll = 0;
        }
    }
    const float y1 = 70.0f + 26.0f * s + 6.0f;
    // Key -1 stands for no group filter, since 0 is a real group. Groups are stored from 0 but
    // shown from 1, so key 2 reads "Group 3".
    form::Options groups{{-1, std::string(i18n::tr("All groups"))}};
    for (std::int64_t g = 0; g < 6; ++g)
        groups.push_back({g, i18n::fill(i18n::tr("Group {n}"), {{"n", g + 1}})});
    const widgets::Choice group =
        widgets::dropdown("events:group", x0, y1, 120.0f,
                          st.group_filter ? std::int64_t{*st.group_filter} : -1, groups);
    if (group.changed) {
        // The range is tested before narrowing, because -1 cast to a byte would become 255 and
        // pass for a group.
        st.group_filter = group.value >= 0 && group.value < 6
                              ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(group.value))
                              : std::nullopt;
        st.list_scroll = 0;
    }
    widgets::text_fit(i18n::tr("Find"), x0 + 128.0f, y1 + 17.0f, 44.0f, 16.0f, HINT);
    if (widgets::text_field_sized("events:search", x0 + 174.0f, y1, L - 174.0f, 24.0f, st.search,
                                  false, 17.0f))
        st.list_scroll = 0;

    // The list.
    const std::vector<std::uint16_t> ids =
        ev::filtered(scenario, ev::EventFilter{st.search, st.kind_filter, st.group_filter});
    const float Ly = y1 + 32.0f;
    const float By = 30.0f + H - 20.0f - 30.0f * s;
    // The list ends 36 above the buttons, which leaves room for the count line drawn 18 above
    // them.
    const float Lh = 30.0f + H - 10.0f - Ly - 46.0f - 30.0f * s;
    // At least one row is counted even when the height left is tiny or negative; casting a
    // negative float to an unsigned type would be undefined.
    const auto n = static_cast<std::size_t>(std::max(std::floor(Lh / 24.0f), 1.0f));
    const gfx::Rect list{x0, Ly, L, Lh};
    // The wheel is ignored while a popup is open, so scrolling a dropdown that covers the list
    // doesn't move the list too.
    if (widgets::mouse_in(list) && !widgets::POPUP.slot()) {
        // Three rows a notch.
        const float notches = input::mouse_wheel().y;
        // A small movement still counts as a whole notch: 0.3 gives 3 rows and 2.0 gives 6. With
        // no movement neither branch below runs.
        const auto rows =
            3 * static_cast<std::size_t>(std::max(std::round(std::fabs(notches)), 1.0f));
        // The offset is unsigned, so scrolling up stops at 0 by comparison before the subtraction.
        if (notches > 0.0f) st.list_scroll = st.list_scroll >= rows ? st.list_scroll - rows : 0;
        if (notches < 0.0f) st.list_scroll += rows;
    }
    // Keeps the last page full: 100 ids with 20 rows allow an offset up to 80. This also catches a
    // list that became shorter through a filter or a deletion.
    st.list_scroll = std::min(st.list_scroll, ids.size() > n ? ids.size() - n : 0);
    paint::fill(list, LIST);
    // A row picked this frame is shown from the next: the pane of the event
    // on show runs once more, so a number being typed there is committed
    // into its own event (as a press elsewhere commits it).
    std::optional<std::uint16_t> picked;
    for (std::size_t k = 0; k < n && st.list_scroll + k < ids.size(); ++k) {
        const std::uint16_t id = ids[st.list_scroll + k];
        // The ids come from the filter and count from 1, while the vector counts from 0.
        const ka::kam::Event& e = scenario.events[id - 1u];
        const float t = Ly + 24.0f * static_cast<float>(k);
        const gfx::Rect row{x0, t, L, 23.0f};
        const bool over = widgets::mouse_in(row);
        if (st.selected == id) {
            paint::fill(row, PICKED);
        } else if (over) {
            paint::fill(row, HOVER);
        }
        paint::fill({x0 + 3.0f, t + 5.0f, 8.0f, 13.0f}, group_colour(e.group_colour));
        std::string label = row_label(e, id);
        cut(label, L - 20.0f);
        widgets::text(label, x0 + 15.0f, t + 17.0f, 16.0f, LABEL);
        if (over && widgets::clicked()) picked = id;
    }
    widgets::text(i18n::fill(i18n::tr("{shown} of {total} events"),
                             {{"shown", ids.size()}, {"total", scenario.events.size()}}),
                  x0, By - 18.0f, 15.0f, HINT);

    // The buttons, the first clicked acting; else the pane.
    const float bw = (L - 8.0f) / 3.0f;
    const bool room = scenario.events.size() < MAX_EVENTS;
    EventsAction act = action::None{};
    // The chain stops at a clicked button, so the buttons after it and the pane are not run in
    // that frame. That is how a single action is left.
    if (widgets::small_button(x0, By, bw, 30.0f * s, i18n::tr_ctx("event button", "New"), room)) {
        // The new event takes the filtered kind, or kind 1 without a filter.
        act = action::Apply{std::string(), command::NewEvent{st.kind_filter.value_or(1)}};
    } else if (widgets::small_button(x0 + bw + 4.0f, By, bw, 30.0f * s,
                                     i18n::tr_ctx("event button", "Duplicate"),
                                     room && st.selected.has_value())) {
        act = action::Apply{std::string(), command::DuplicateEvent{*st.selected}};
    } else if (widgets::small_button(x0 + 2.0f * (bw + 4.0f), By, bw, 30.0f * s,
                                     i18n::tr_ctx("event button", "Delete"),
                                     st.selected.has_value())) {
        act = action::Delete{*st.selected};
    } else {
        // The pane takes what the left column leaves of the width and ends above the Close button.
        const gfx::Rect pane{x0 + L + 14.0f, 70.0f, (x + W) - (x0 + L) - 26.0f,
                             H - 62.0f - 38.0f * s};
        if (!st.selected) {
            widgets::text_fit(i18n::tr("Pick an event from the list, or make a new one."), pane.x,
                              90.0f, pane.w, 17.0f, HINT);
        } else {
            // The installation's names are used when the screen has them, else its own set.
            act = properties(st, scenario,
                             screen.install_names ? *screen.install_names : screen.names,
                             *st.selected, pane);
        }
    }

    if (auto* apply = std::get_if<action::Apply>(&act)) {
        std::optional<std::string> key;
        // An empty label becomes no key at all, so New and Duplicate stand as separate steps and
        // don't merge with an earlier edit.
        if (!apply->label.empty()) key = std::move(apply->label);
        auto applied = screen.doc.apply_merging(std::move(apply->command), std::move(key));
        if (!applied) {
            screen.status = i18n::fill(i18n::tr("Refused: {e}."),
                                       {{"e", ::editor::doc::display(applied.error())}});
        } else if (applied->created) {
            // Only a command that made an event reports a number here. The new event is selected
            // and the filters are cleared, since any of them could hide it from the list.
            st.selected = static_cast<std::uint16_t>(*applied->created);
            st.search.clear();
            st.kind_filter.reset();
            st.group_filter.reset();
            screen.status = i18n::fill(i18n::tr("Event {id} made."), {{"id", *applied->created}});
        }
        // Runs after a refusal as well as after a success.
        screen.check_selection();
    } else if (const auto* del = std::get_if<action::Delete>(&act)) {
        // An event nothing refers to is deleted at once. Otherwise the question takes over the
        // modal slot and carries the deletion as its follow-up, so nothing changes until it is
        // answered.
        const std::vector<ev::RefSite> refs = ev::references_to(scenario, del->id);
        if (refs.empty()) {
            screen.run(then::DeleteEvent{del->id});
        } else {
            screen.modal =
                modal::Confirm{question(scenario, del->id, refs), then::DeleteEvent{del->id}};
        }
    } else if (auto* message = std::get_if<action::Message>(&act)) {
        screen.status = std::move(message->text);
    } else if (std::holds_alternative<action::Close>(act)) {
        screen.modal.reset();
    }
    // Set after the action, so the pane's edit above still went to the event that was on show. The
    // number is tested against the list's size again in the next frame.
    if (picked) st.selected = picked;
}

}  // namespace ui::editor::events
