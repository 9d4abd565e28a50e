/*
 * Lays out, draws and answers one frame of the scenario choice. The kept marks and the current mod
 * go through build_lists into rows, and the picked row feeds the list, the card and the button row
 * in turn. What outlives the frame (marks, pick, scroll, open card, open rules window) sits in the
 * per-thread slots, so one frame's clicks shape the next. The first action to fill the result
 * wins, and the rest of the window is still drawn before it is returned.
 */
#include "ui/games/new_game/screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/utf8.h"
#include "ka/install/maps.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/snapshot.h"
#include "ui/display/window_layout.h"
#include "ui/games/new_game/bar.h"
#include "ui/games/new_game/card.h"
#include "ui/games/new_game/list.h"
#include "ui/games/new_game/panel.h"
#include "ui/games/new_game/rules_window.h"
#include "ui/games/new_game/state.h"
#include "ui/games/new_game/window.h"
#include "ui/games/scenario_list.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/text/ka_font.h"

namespace ui::new_game {

namespace {

// Label colours of "...": LIGHT while there is a row to act on, GREY while the list is empty.
constexpr gfx::Color LIGHT{1.0f, 0.98f, 0.94f, 1.0f};
constexpr gfx::Color GREY{0.6f, 0.6f, 0.58f, 1.0f};

// The install's own window text is used in Russian alone, and a missing or empty one falls through
// to the translation of `english`.
std::string screen_own_or(std::string_view section, std::string_view key,
                          std::string_view english) {
    if (i18n::lang() == i18n::Lang::Ru)
        if (auto t = chrome::window_text(section, key); t && !t->empty()) return *t;
    return std::string(i18n::tr(english));
}

// A marble button with its label; true when clicked while enabled.
bool screen_marble_button(gfx::Rect r, std::string_view label, bool enabled, gfx::Color colour) {
    const widgets::ButtonFlags f = widgets::button_state(r, enabled);
    chrome::marble_frame(r, enabled, f.down, f.hovered);
    ka_font::with_face(ka_font::Face::Body, [&] { chrome::button_label(r, label, colour); });
    if (f.clicked && enabled) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        return true;
    }
    return false;
}

// Guards the kept choices before they reach build_lists: with top 7, a kept 9 or -1 becomes 0,
// while 7 stays.
std::int64_t in_range(std::int64_t v, std::int64_t top) {
    return v >= 0 && v <= top ? v : 0;
}

// A group answers to its head's name or to that of any member, so asking for one chapter finds its
// campaign's row. An empty prefix matches every group.
bool holds_prefix(std::span<const ScenarioEntry> entries, const Group& g, std::string_view want) {
    if (entries[g.head].name.starts_with(want)) return true;
    return std::any_of(g.members.begin(), g.members.end(),
                       [&](std::size_t m) { return entries[m].name.starts_with(want); });
}

}  // namespace

SelectButtons select_buttons(gfx::Rect window, float u, float buttons_y, float s, bool portrait) {
    // At the right end of the drop-downs' row; a row of their own under the
    // choice row when the text is larger.
    const float bh = 28.0f * s;
    // At s = 1 the row starts one unit above `buttons_y`. At s = 1.5 it starts 42 + 12 + 39 + 6 =
    // 99 units below it, the room that window_video_h adds for larger text.
    const float row_y =
        s > 1.0f ? buttons_y + 28.0f * s + 12.0f + 26.0f * s + 6.0f : buttons_y - 1.0f;
    const float bw = 94.0f * s;
    SelectButtons out;
    out.cancel = {window.x + (582.0f - bw) * u, window.y + row_y * u, bw * u, bh * u};
    out.next = {out.cancel.x - (bw + 6.0f) * u, out.cancel.y, bw * u, bh * u};
    // Portrait draws no "Next", so "..." takes its place beside "Cancel". At s = 1 it starts at
    // unit 442 there and at 342 otherwise, six units short of its neighbour.
    const float more_x = portrait ? out.cancel.x : out.next.x;
    out.more = {more_x - (40.0f * s + 6.0f) * u, out.cancel.y, 40.0f * s * u, bh * u};
    return out;
}

std::optional<Screen> scenario_select_screen(const std::vector<ScenarioEntry>& entries,
                                             bool install_present, const Mods& mods,
                                             const std::optional<std::string>& current_mod,
                                             bool busy, bool portrait, BarPort& port,
                                             float* window_top) {
    // While the rules window is open it has the whole frame: no list is built and no button below
    // reads input. `window_top` is left unwritten here and on the plain-list path.
    if (RULES_OPEN.slot()) {
        main_menu::draw_backdrop();
        rules_window();
        return std::nullopt;
    }
    if (!install_present || !chrome::win("Win-marble"))
        return screens::scenario_select(entries, install_present);
    main_menu::draw_backdrop();

    const float s = std::max(display::TEXT_SIZE.load(), 1.0f);
    // The scale is worked out before Win::open and from the same two flags, so both reckon with
    // one window height. Changing a flag in one call means changing it in the other.
    window_layout::KeepScale keep;
    (void)window_layout::window_scale(false, 594.0f, window_video_h(s, true, portrait));
    const Win w =
        Win::open(screen_own_or("NewGame", "Title", "Scenario for a new game"), true, portrait);
    const float u = w.k;
    if (window_top) *window_top = w.rect.y;

    // The marks are loaded on the first frame that finds the slot empty. The lists are built from
    // a copy, so they rest on one state for the whole frame, while the panel and the bar are
    // handed the slot's own value.
    auto& kept = MARKS.slot();
    if (!kept) kept = load_marks();
    const Marks marks = *kept;
    // A kept language counts only as 0, 1 or 2; otherwise the interface language decides, 1 for
    // Russian and 2 for the rest.
    const std::int64_t lang = marks.lang && *marks.lang >= 0 && *marks.lang < 3
                                  ? *marks.lang
                                  : (i18n::lang() == i18n::Lang::Ru ? 1 : 2);
    ListChoice choice;
    choice.lang = lang;
    choice.show = in_range(marks.show, 7);
    choice.order = in_range(marks.order, 3);
    choice.mod = current_mod;
    if (auto t = chrome::window_text("Tutorial", "Tutorial_MapName"))
        choice.tutorial = ka::install::map_stem(base::unicode::trim(*t));
    Lists lists = build_lists(entries, marks, choice);

    // Staging of the base game's section, once a run.
    if (!lists.base.empty() && !snapshot::BASE_MAPS_SHOWN.load()) {
        // Any value of the variable uses up the staging, even one that is neither "open" nor
        // "end". This has to run before BASE_OPEN is read for the rows below.
        if (const auto staged = snapshot::env_text("MORVEK_SCENE_BASE_MAPS")) {
            snapshot::BASE_MAPS_SHOWN.store(true);
            if (*staged == "open" || *staged == "end") {
                // Both values ask for the largest offset, but "end" leaves the section closed.
                SCROLL.slot() = std::numeric_limits<float>::max();
                BASE_OPEN.slot() = *staged == "open";
            }
        }
    }
    // The base rows go after the main ones, and `main_rows` keeps the border: with 12 main and 5
    // base rows, positions 12 to 16 are the base section. Moving the rows out leaves `lists.base`
    // at its old size, so its empty() still tells below whether there is a section.
    std::vector<Row> shown = std::move(lists.main);
    const std::size_t main_rows = shown.size();
    if (BASE_OPEN.slot())
        for (Row& r : lists.base) shown.push_back(std::move(r));

    // The request is taken out of its slot whether or not a row matches, so it is tried once. Base
    // rows are searched only while their section is open, and the first match wins.
    if (auto want = std::exchange(PICK.slot(), std::nullopt)) {
        for (std::size_t p = 0; p < shown.size(); ++p) {
            if (!holds_prefix(entries, shown[p].first, *want)) continue;
            PICKED.slot() = p;
            // The map picked inside the former group means nothing in the new one.
            PICKED_MAP.slot().reset();
            if (snapshot::env_text("MORVEK_SCENE_CARD") == std::optional<std::string>("1"))
                open_card();
            break;
        }
    }
    // The list may have shrunk since the pick was made, by a filter or a closed section. Position
    // 9 of 4 rows becomes 3, and an empty list gives 0; the reference writes it back to the slot.
    std::size_t& picked = PICKED.slot();
    picked = shown.empty() ? 0 : std::min(picked, shown.size() - 1);

    std::optional<Screen> result;
    const float b = w.buttons_y;
    // In portrait the list runs from 31 units down to 11 above the button row: with b = 443, from
    // 31 to 432.
    const gfx::Rect list_rect = portrait ? gfx::Rect{w.rect.x + 8.0f * u, w.rect.y + 31.0f * u,
                                                     w.rect.w - 16.0f * u, (b - 11.0f - 31.0f) * u}
                                         : panel_rect({w.rect.x, w.rect.y}, u, b);
    // The card page replaces the list in the same rectangle. With no rows there is no group to
    // show, so the list is drawn even if CARD is set.
    const bool page = portrait && CARD.slot() && !shown.empty();
    if (page) {
        switch (card_page(entries, shown[picked].first, list_rect, u, busy, false)) {
            case PageAnswer::Close:
                CARD.slot() = false;
                break;
            case PageAnswer::Start:
                result = Screen(screens::ClassSelect{shown[picked].first.head});
                break;
            case PageAnswer::Stay:
                break;
        }
    } else {
        PanelIn in;
        in.shown = shown;
        in.main_rows = main_rows;
        in.has_base = !lists.base.empty();
        in.entries = entries;
        in.marks = &*kept;
        in.mod = current_mod;
        in.rect = list_rect;
        in.u = u;
        in.s = s;
        in.portrait = portrait;
        const PanelOut out = list_panel(in);
        if (out.start) result = Screen(screens::ClassSelect{*out.start});
        if (out.open_card) open_card();
        if (!portrait && !shown.empty()) {
            // Read anew because list_panel has run since the clamp above.
            const std::size_t p = std::min(PICKED.slot(), shown.size() - 1);
            scenario_card(entries, shown[p].first, p, {w.rect.x, w.rect.y}, u, b);
        }
    }

    BarIn bar;
    bar.window = w.rect;
    bar.u = u;
    bar.buttons_y = b;
    bar.s = s;
    bar.lang = lang;
    bar.show = choice.show;
    bar.order = choice.order;
    bar.marks = &*kept;
    bar.mods = mods;
    bar.current_mod = current_mod;
    bar.busy = busy;
    bar.portrait = portrait;
    choice_bar(bar, port);

    const SelectButtons at = select_buttons(w.rect, u, b, s, portrait);
    const gfx::Rect &more = at.more, &next = at.next, &cancel = at.cancel;

    const bool any = !shown.empty();
    // A start already decided this frame beats "...". Otherwise the frame ends here, "Next" and
    // "Cancel" are not drawn, and the rules window takes over from the next frame.
    if (screen_marble_button(more, "...", any, any ? LIGHT : GREY) && !result) {
        RULES_OPEN.slot() = true;
        widgets::draw_later();
        return std::nullopt;
    }
    // The click is only noted here and weighed last, after "Next".
    const bool cancel_clicked = screen_marble_button(
        cancel, screen_own_or("Buttons", "Cancel", "Cancel"), true, chrome::LABEL_ENABLED);
    if (!portrait) {
        const bool enabled = any && !busy;
        const bool clicked =
            screen_marble_button(next, screen_own_or("Buttons", "Next", "Next"), enabled,
                                 enabled ? chrome::LABEL_ENABLED : chrome::LABEL_DISABLED);
        // Enter does what "Next" does, under the same conditions, and not while widgets are
        // blocked.
        const bool enter =
            enabled && !result && !widgets::BLOCKED.slot() && widgets::enter_pressed();
        if ((clicked || enter) && !result) {
            // A click has already sounded inside screen_marble_button; Enter has not.
            if (enter) audio::cue(audio::Cue::Kind::ButtonDown);
            if (PICKED.slot() < shown.size())
                result = Screen(screens::ClassSelect{shown[PICKED.slot()].first.head});
        }
    }
    // Leaving for the main menu comes last, so a start chosen in the same frame is kept.
    if (!result && (cancel_clicked || w.closed || widgets::key(widgets::keys::ESCAPE)))
        result = Screen(screens::MainMenu{});
    widgets::draw_later();
    return result;
}

}  // namespace ui::new_game
