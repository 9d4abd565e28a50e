/*
 * Runs one frame of the hub screen in a fixed order: take the workers' answers without waiting,
 * lay out the window, draw the list side and the picked entry, then the bottom bar and the status
 * line. HubView carries the screen's state between frames. poll_fetch and poll_job update it
 * before any pointer into the catalogue is taken, so the drawing below works on this frame's data.
 * The layout is computed afresh each frame and handed down, while clicks and typed text change the
 * view directly. Job errors become translated notices in the view, which the status line draws.
 */
#include "ui/hub/frame.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/hub/layout.h"
#include "ui/hub/list.h"
#include "ui/hub/pane.h"
#include "ui/hub/picked.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/install/launch.h"
#include "ui/kit/chrome/pill.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/text/ka_font.h"

namespace ui::hub_view {

namespace {

// The search field's clear button.
constexpr std::uint64_t SEARCH_CLEAR_ID = 0x6875622d636c72ull;  // "hub-clr"

// The one answer a worker sends; a worker gone without one counts as no
// answer, so its receiver is dropped rather than held for ever.
template <class T>
std::optional<T> take(Rx<T>& rx) {
    // rx must be set on entry, as both callers check: it is dereferenced at once.
    auto got = rx->try_recv();
    // A worker may send and close between the first try and the closed check, so a closed channel
    // is read once more; otherwise its answer would be lost with the receiver.
    if (!got && rx->closed()) got = rx->try_recv();
    // The reset also tells the caller what an empty result means: rx still set is an answer
    // pending, rx unset a worker gone without one.
    if (got || rx->closed()) rx.reset();
    return got;
}

// The frame's layout, from the screen and the display values.
struct Frame {
    Layout l;
    gfx::Rect inner;
    bool closed = false;
};

}  // namespace

std::string stall_text() {
    return i18n::fill(i18n::tr("The hub's download stopped: no data for {seconds} seconds. Check "
                               "the internet or try again later."),
                      {{"seconds", std::int64_t{30}}});
}

// Translates the reason and passes the subject through. The forms are tried in order: a fixed
// reason at the end, a damaged list, an unmet need, a needed-by list. An error that fits none
// comes back unchanged, so a reason missing from REASONS shows untranslated.
std::string error_text(std::string_view error) {
    // Longer reasons before those they end with.
    static constexpr std::string_view REASONS[] = {
        "the file in the archive does not match the catalog",
        "the file does not match the catalog",
        "the archive's size and SHA-256 are not in the catalog",
        "not a file name the hub may use",
        "not a path inside the hub folder",
        "only a mod may be an archive",
        "not in the hub",
        "mods need each other in a circle",
        "mods need each other",
        "two files of one mod differ only in case",
        "not a file name a mod may use",
        "not a mod id",
        "not installed",
    };
    for (const std::string_view reason : REASONS) {
        // The subject needs at least one character before the ": ", and the size test comes first
        // so the subtraction cannot wrap. "a.zip: not installed" has 20 characters and its reason
        // 13: the two at index 5 are ": ", so "a.zip: " is kept. "a needs b, which is not
        // installed" has "s " there and goes on to the needs form.
        if (error.size() > reason.size() + 2 && error.ends_with(reason) &&
            error.substr(error.size() - reason.size() - 2, 2) == ": ") {
            return std::string(error.substr(0, error.size() - reason.size())) +
                   std::string(i18n::tr(reason));
        }
    }
    constexpr std::string_view DAMAGED = ": damaged or missing: ";
    if (const auto at = error.find(DAMAGED); at != std::string_view::npos && at > 0) {
        // The + 2 keeps the ": " with the subject: in "m: damaged or missing: x, y" the match is
        // at 1, "m: " stays and "x, y" fills the names.
        return std::string(error.substr(0, at + 2)) +
               i18n::fill(i18n::tr("damaged or missing: {names}"),
                          {{"names", std::string(error.substr(at + DAMAGED.size()))}});
    }
    // "{mod} needs {other}, which is not installed"
    constexpr std::string_view NEEDS = " needs ";
    constexpr std::string_view ABSENT = ", which is not installed";
    // ends_with is tested before the suffix length is subtracted, so that cannot wrap, and the
    // strict comparison leaves the second name at least one character. For "a needs b, which is
    // not installed", at is 1, from is 8 and the name's length 33 - 24 - 8 = 1.
    if (const auto at = error.find(NEEDS); at != std::string_view::npos && at > 0 &&
                                           error.ends_with(ABSENT) &&
                                           at + NEEDS.size() < error.size() - ABSENT.size()) {
        const std::size_t from = at + NEEDS.size();
        return i18n::fill(
            i18n::tr("{mod} needs {other}, which is not installed"),
            {{"mod", std::string(error.substr(0, at))},
             {"other", std::string(error.substr(from, error.size() - ABSENT.size() - from))}});
    }
    constexpr std::string_view NEEDED = ": needed by ";
    if (const auto at = error.find(NEEDED); at != std::string_view::npos && at > 0) {
        return std::string(error.substr(0, at + 2)) +
               i18n::fill(i18n::tr("needed by {names}"),
                          {{"names", std::string(error.substr(at + NEEDED.size()))}});
    }
    return std::string(error);
}

void poll_fetch(HubView& view) {
    if (!view.fetch) return;
    auto got = take(view.fetch);
    if (!got) {
        // A receiver still set means the answer may come in a later frame; an unset one means take
        // found the worker gone.
        if (!view.fetch) view.worker_lost(true);
        return;
    }
    if (*got) {
        // Later visits open on it.
        launch::keep(**got);
        view.offline = false;
        view.unread.reset();
        const ::hub::Catalog* shown = view.shown();
        if (!shown || !(*shown == **got)) {
            // keep_pick reads the new catalogue, so it has to run before the move into show on the
            // next line.
            view.picked = keep_pick(view.picked, **got);
            view.show(std::move(*got));
        }
    } else if (view.shown()) {
        diag::log("hub: the catalog is not fetched, the saved list stays: " + got->error());
        view.mark_offline(got->error());
    } else {
        // With nothing shown yet there is no saved list to fall back on, so the error itself is
        // handed to show.
        view.show(std::move(*got));
    }
    view.refresh_updates();
}

void poll_job(HubView& view) {
    if (!view.job) return;
    auto got = take(view.job);
    if (!got) return;
    // An install carries a list of ids, the other outcomes a single id; the choice is made at
    // compile time because each type has just one of the two members.
    const bool done = std::visit(
        [](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, ::hub::jobs::Done::Installed>)
                return v.ids.has_value();
            else
                return v.id.has_value();
        },
        got->value);
    const bool removal = std::holds_alternative<::hub::jobs::Done::Removed>(got->value);
    if (done && !removal) audio::cue(audio::Cue::Kind::ButtonDown);
    // Done after a failed job too, since an error does not prove that nothing was changed on the
    // way.
    if (view.hub) view.installed = view.hub->installed();
    view.refresh_updates();
    view.mods_changed = true;
    std::optional<std::string> error;
    std::string text;
    if (auto* installed = std::get_if<::hub::jobs::Done::Installed>(&got->value)) {
        if (installed->ids) {
            text = i18n::fill(i18n::tr("Installed: {names}"),
                              {{"names", view.titles(*installed->ids)}});
        } else {
            error = installed->ids.error();
        }
    } else if (auto* removed = std::get_if<::hub::jobs::Done::Removed>(&got->value)) {
        if (removed->id) {
            text =
                i18n::fill(i18n::tr("Removed: {names}"), {{"names", view.titles({*removed->id})}});
        } else {
            error = removed->id.error();
        }
    } else if (auto* updated = std::get_if<::hub::jobs::Done::Updated>(&got->value)) {
        if (updated->id) {
            text =
                i18n::fill(i18n::tr("Updated: {names}"), {{"names", view.titles({*updated->id})}});
            view.updated.push_back(*updated->id);
        } else {
            error = updated->id.error();
        }
    }
    if (error) {
        // The bare word "stalled" is a marker, not a readable reason, so it is matched exactly and
        // replaced by the full text.
        view.notice = Notice{*error == "stalled" ? stall_text() : error_text(*error), true};
    } else {
        view.notice = Notice{std::move(text), false};
    }
}

namespace {

// Draws the window as well as measuring it, and overwrites the shared window scale, so it belongs
// once in a frame and after frame() has made its KeepScale.
Frame lay_out() {
    const float dp = display::DP.load();
    const bool mobile = dp > 0;
    const float u = mobile ? dp : chrome::k();
    const float t = std::max(1.0f, display::TEXT_SIZE.load());
    display::WINDOW_K.store(mobile ? u : 0.0f);
    Screen screen;
    screen.width = frame_state::screen_w();
    screen.height = frame_state::screen_h();
    screen.u = u;
    screen.mobile = mobile;
    if (mobile) {
        // Read on mobile only: window_rect uses neither the insets nor the bar height on the
        // desktop.
        const display::Insets insets = display::safe_insets();
        screen.inset_left = insets.left;
        screen.inset_top = insets.top;
        screen.inset_right = insets.right;
        screen.bar_height = chrome::bar_height();
    }
    const chrome::Styled styled =
        chrome::window_styled(window_rect(screen), i18n::tr("Maps and mods"), 0, true, std::nullopt,
                              chrome::grown_title_factor());
    Frame f;
    f.inner = styled.content;
    f.closed = styled.closed;
    f.l = layout(f.inner, u, t, mobile);
    return f;
}

// The index is what view.tab stores, so reordering LABELS changes the meaning of the stored value.
void tabs(HubView& view, const Layout& l) {
    static constexpr const char* LABELS[] = {"All", "Maps", "Campaigns", "Mods"};
    const float cell = l.list_width / static_cast<float>(l.tabs_per_row);
    for (std::uint64_t i = 0; i < 4; ++i) {
        // A cell includes its gap, so buttons are one gap narrower. With two per row, tab 3 lands
        // in column 1 of row 1; with four, in column 3 of row 0.
        const float x = l.left + static_cast<float>(i % l.tabs_per_row) * cell;
        const float y = l.top + static_cast<float>(i / l.tabs_per_row) * (l.control + l.gap);
        const float w = cell - l.gap;
        const bool current = view.tab == i;
        bool clicked = false;
        if (l.mobile) {
            clicked = widgets::button_sounding(x, y, w, l.control, i18n::tr(LABELS[i]), true,
                                               audio::Cue::Kind::ButtonDown, 0);
            if (current) paint::outline({x - 3, y - 3, w + 6, l.control + 6}, 3, colour::golden);
        } else {
            clicked = widgets::toggle_button(x, y, w, l.control, i18n::tr(LABELS[i]), current);
        }
        // Clicking the current tab keeps the scroll; another tab starts at the top, as the old
        // offset belonged to a different list.
        if (clicked && !current) {
            view.tab = i;
            view.scroll = 0;
        }
    }
}

// The search field; whether it took this frame's Escape.
bool search(HubView& view, const Layout& l, gfx::Rect inner) {
    const float k = l.u * l.t;
    gfx::Rect field;
    if (l.narrow) {
        // One control's width and a gap are left free for the square clear button.
        field = {l.left, l.top + l.header + l.gap, l.list_width - l.control - l.gap, l.control};
    } else {
        const float x = l.left + 150 * k + 140 * k + l.gap;
        // The field starts after Refresh and leaves room for its clear button and 220·k at the
        // right. With u and t 1 and a desktop content area from 0 to 900, x is 304 and the width
        // 328: the field ends at 632 and the button spans 636 to 666.
        field = {x, l.bar_top, (inner.x + inner.w - 10 * l.u - 220 * k - l.gap - x) - l.bar - l.gap,
                 l.bar};
    }
    const auto& focus = widgets::FOCUS.slot();
    // Taken before the field is drawn, so the Escape test below goes by the focus the frame began
    // with.
    const bool focused = focus && focus->id == widgets::field_id("hub-search");
    const float size = l.mobile ? std::round(16 * k) : 17.0f;
    const bool changed = ka_font::legacy_metrics_if(l.mobile, [&] {
        return widgets::text_field_sized("hub-search", field.x, field.y, field.w, field.h,
                                         view.search, false, size);
    });
    if (changed) view.scroll = 0;
    if (placeholder_shown(view.search, focused)) search_placeholder(field, size, l.u, l.mobile);
    if (!view.search.empty() &&
        chrome::close_button(field.x + field.w + l.gap, field.y, field.h, false, SEARCH_CLEAR_ID)) {
        view.search.clear();
        view.scroll = 0;
    }
    if (focused && widgets::esc_pressed()) {
        view.search.clear();
        view.scroll = 0;
        // Tells frame() that this Escape is spent, or the same key press would also leave the
        // screen.
        return true;
    }
    return false;
}

// The job's state: on the narrow layout in its own line over the bar; on
// the wide ones in the line under the list and the picked pane, across the
// window, in place of the hub's place, for the bar's middle is the search
// field's.
void status(const HubView& view, const Layout& l, gfx::Rect inner) {
    // One message at a time, by priority: a running job hides the last notice, and a notice hides
    // the offline lines.
    const bool running = view.job && view.catalog;
    if (l.narrow) {
        const float y = l.bar_top - 22 * l.u;
        if (running) {
            chrome::shadow_text(i18n::tr("Downloading…"), l.left, y, l.body, colour::golden);
        } else if (view.notice) {
            widgets::text_fit(view.notice->text, l.left, y, l.list_width, l.body,
                              view.notice->error ? colour::red : colour::green);
        } else if (view.offline && view.unread) {
            widgets::text_fit(*view.unread, l.left, y, l.list_width, l.body, colour::red);
        } else if (view.offline) {
            widgets::text_fit(i18n::tr("No connection: showing the saved list."), l.left, y,
                              l.list_width, l.body, colour::golden);
        }
        return;
    }
    const float under = l.list_top + l.list_height + 18 * l.u;
    // Notices and read errors may be long, so they get the window's width; the shorter lines below
    // stay within the list's.
    const float across = inner.x + inner.w - 10 * l.u - l.left;
    if (running) {
        chrome::shadow_text(i18n::tr("Downloading…"), l.left, under, l.body, colour::golden);
    } else if (view.notice) {
        widgets::text_fit(view.notice->text, l.left, under, across, l.body,
                          view.notice->error ? colour::red : colour::green);
    } else if (view.offline && view.unread) {
        widgets::text_fit(*view.unread, l.left, under, across, l.body, colour::red);
    } else if (view.offline) {
        widgets::text_fit(i18n::tr("No connection: showing the saved list."), l.left, under,
                          l.list_width, l.small, colour::golden);
    } else if (!l.mobile && view.hub) {
        widgets::text_fit(
            i18n::fill(i18n::tr("Hub: {place}"), {{"place", view.hub->source.label()}}), l.left,
            under, l.list_width, l.small, colour::dim_beige);
    }
}

}  // namespace

bool frame(HubView& view) {
    // 1
    poll_fetch(view);
    // Both polls precede view.shown(), because an answer can replace the catalogue that its
    // pointer leads into.
    poll_job(view);
    // 2
    main_menu::draw_backdrop();
    // 3, 4: the window's scale goes back however the frame ends.
    const window_layout::KeepScale keep;
    // KeepScale must already exist here, since lay_out stores a new scale.
    const Frame f = lay_out();
    const Layout& l = f.l;
    const ::hub::Catalog* catalog = view.shown();
    const ::hub::Entry* picked = catalog && view.picked ? catalog->entry(*view.picked) : nullptr;
    // Fixed before the list is drawn, so the bar below matches what this frame drew; details
    // opened by a click in the list appear from the next frame.
    const bool details_mode = l.narrow && view.details_open && view.picked;
    // 5, 6
    bool escape_used = false;
    if (!details_mode) {
        tabs(view, l);
        escape_used = search(view, l, f.inner);
        ListLayout list;
        list.left = l.left;
        list.top = l.list_top;
        list.width = l.list_width;
        list.height = l.list_height;
        list.row = l.row;
        list.rows = l.rows;
        list.u = l.u;
        list.t = l.t;
        list.body = l.body;
        list.small = l.small;
        list.mobile = l.mobile;
        list.narrow = l.narrow;
        list_pane(view, list);
    }
    // 7: the list pane may have picked another entry.
    catalog = view.shown();
    picked = catalog && view.picked ? catalog->entry(*view.picked) : nullptr;
    if (picked && (!l.narrow || details_mode)) {
        // A copy, because the pane also gets the mutable view and the pointer would not survive a
        // change of catalogue.
        const ::hub::Entry entry = *picked;
        picked_pane(view, entry, l, f.inner);
    }
    // 8
    bool leave = false;
    // The close button works regardless, while Escape counts only if nothing blocked or swallowed
    // input and the search did not use it.
    if (f.closed || (!widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot() &&
                     widgets::esc_pressed() && !escape_used)) {
        widgets::FOCUS.slot().reset();
        leave = true;
    }
    // 9
    const float k = l.u * l.t;
    if (details_mode) {
        if (widgets::button(l.left, l.bar_top, 140 * k, l.bar, i18n::tr("To the list"), true))
            view.details_open = false;
    } else {
        // Two halves and the gap between them fill the list's width exactly.
        const float half = (l.list_width - l.gap) / 2;
        const float bw = l.narrow ? half : 140 * k;
        const float refresh_x = l.narrow ? l.left + l.gap + half : l.left + 150 * k;
        if (widgets::button(l.left, l.bar_top, bw, l.bar, i18n::tr("Back"), true)) leave = true;
        // Disabled while a job or download is pending, so a reload never starts from here with an
        // answer still awaited.
        if (widgets::button(refresh_x, l.bar_top, bw, l.bar, i18n::tr("Refresh"),
                            !view.job && !view.fetch))
            view.reload();
    }
    status(view, l, f.inner);
    // 10
    return leave;
}

}  // namespace ui::hub_view
