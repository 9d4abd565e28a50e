/*
 * Runs one frame of the window for a place on the map, from the backdrop to the screen that should
 * follow. The frame function draws the map, lets it handle pending script events, and then picks
 * the harbour window, the village window or the general window with tabs. The general window draws
 * its frames and tab buttons before the chosen pane, then the side panel and notice, and decides
 * last whether to close. The state kept between frames is in the BuildingView, which is rebuilt on
 * a tab change and copied into an army screen so that the player can come back to it.
 */
#include "ui/windows/town/building_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gfx/window.h"
#include "rules/day/buildings.h"
#include "rules/economy/offers.h"
#include "rules/script/run.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/pan.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/text/font_slots.h"
#include "ui/text/text.h"
#include "ui/windows/town/barracks.h"
#include "ui/windows/town/garrison.h"
#include "ui/windows/town/main_hall.h"
#include "ui/windows/town/market.h"
#include "ui/windows/town/spell_shop.h"
#include "ui/windows/town/store.h"
#include "ui/windows/town/tabs.h"
#include "ui/windows/town/unit_info.h"
#include "ui/windows/town/village.h"

namespace ui::building_view {

namespace {

using rules::town::Tab;

// Converts by number, so both enums must keep the same values for the same tabs.
BuildingTab of(Tab t) {
    return static_cast<BuildingTab>(static_cast<std::uint8_t>(t));
}

bool listed(const rules::town::Tabs& tabs, BuildingTab tab) {
    for (const Tab t : tabs.view())
        if (of(t) == tab) return true;
    return false;
}

// A place without a name of its own is titled by its kind.
std::string title_of(const rules::world::Location& place) {
    if (!place.name.empty()) return place.name;
    return std::string(rules::world::label(place.kind));
}

// Steps 4 to 11: the general window with its tab column.
std::optional<Screen> general(Frame& in, BuildingView& view, const rules::town::Tabs& tabs,
                              std::optional<Screen> events_result,
                              std::optional<Screen> backdrop_result) {
    rules::game::Game& game = in.game;
    // The events just handled may have taken away the tab that was open, so the view falls back to
    // the first one listed. The list can't be empty here, as the caller has already left in that
    // case.
    if (!listed(tabs, view.tab)) switch_to(view, of(tabs.view()[0]));

    const gfx::Rect w = window_layout::window();
    const float k = chrome::k();
    const bool is_tall = tall_layout();
    const std::uint8_t stack = window_layout::STACK.slot();
    const rules::world::Location* place = location_here(game);
    const std::string title = place ? title_of(*place) : std::string();
    const chrome::Lifted lifted = chrome::lifted_title(w, chrome::grown_title_factor());
    const chrome::Styled styled =
        chrome::window_styled(lifted.rect, title, 0, true,
                              gfx::Color{0.827451f, 0.894118f, 0.631373f, 1.0f}, lifted.grow);

    // The frame around the lower pane. In the tall layout its height in the window depends on the
    // stacking, and stacking 3 goes without it.
    if (!(is_tall && stack == 3)) {
        float x = 248 * k;
        float y = 327.35f * k;
        if (is_tall) {
            x = 2 * k;
            const float ys[4] = {327.35f, 747.35f, 606.0f, 327.35f};
            y = ys[std::min<std::uint8_t>(stack, 3)] * k;
        }
        chrome::silver_frame(
            gfx::Rect{w.x + x + 2 * k, w.y + y + 2 * k, 586 * k - 4 * k, 270.65f * k - 4 * k}, k);
    }
    if (is_tall && stack == 2) {
        const gfx::Rect pic{w.x + 2 * k, w.y + 28 * k, 586 * k, 270.65f * k};
        if (place && building_picture(*place, pic))
            chrome::silver_frame(
                gfx::Rect{pic.x + 2 * k, pic.y + 2 * k, pic.w - 4 * k, pic.h - 4 * k}, k);
    }

    // The tab column and its buttons.
    const std::size_t n = tabs.count;
    std::vector<gfx::Rect> rects;
    gfx::Rect exit_rect;
    if (!is_tall) {
        const TabColumn col = tab_column(w, n, k);
        chrome::paper_panel(col.column);
        chrome::silver_frame(col.column, std::max(k, 1.0f));
        rects = col.tabs;
        exit_rect = col.exit;
    } else {
        // The tabs share 586 units with gaps of 4. Four tabs are (586 - 12) / 4 = 143.5 wide and
        // start at 2, 149.5, 297 and 444.5, so the last one ends at 588.
        const float tw = (586.0f - 4.0f * static_cast<float>(n - 1)) / static_cast<float>(n);
        for (std::size_t i = 0; i < n; ++i)
            rects.push_back(gfx::Rect{w.x + k * (2 + static_cast<float>(i) * (tw + 4)),
                                      w.y + w.h - 140 * k, tw * k, 64 * k});
        exit_rect = gfx::Rect{w.x + 177.8f * k, w.y + w.h - 70 * k, 234.4f * k, 64 * k};
        // The paper reaches from 4 units above the tab row to 4 below the Exit button.
        const float t0 = rects.empty() ? exit_rect.y : rects[0].y;
        chrome::paper_panel(gfx::Rect{w.x + 2 * k, t0 - 4 * k, w.w - 4 * k,
                                      exit_rect.y + exit_rect.h + 4 * k - t0});
    }
    bool over_tabs = widgets::pointer_in_rect(exit_rect);
    for (const gfx::Rect& r : rects) over_tabs = over_tabs || widgets::pointer_in_rect(r);
    // Pointing at a tab or at Exit puts the side sheet away.
    if (over_tabs) view.side_sheet = SideSheet{};

    // Read once, before the panes can change the selection. While something is selected, the tabs
    // and the Exit button are drawn but their clicks are ignored.
    const bool in_hand = view.selection.side != Selection::Side::None;
    for (std::size_t i = 0; i < n; ++i) {
        const BuildingTab t = of(tabs.view()[i]);
        const bool clicked = tab_button(tab_label(t), t, rects[i], t == view.tab);
        if (clicked && t != view.tab && !in_hand) {
            audio::cue(audio::Cue::Kind::CastSpell);
            // The view is replaced before the pane is drawn, so the new tab's pane appears in this
            // same frame. Anything set for the new tab must come after this call, as the trade
            // side does below.
            switch_to(view, t);
            in.notice.reset();
            if (t == BuildingTab::Market) {
                const auto goods = rules::game::market_here(game);
                const bool empty = !goods || goods->empty();
                // A market with no goods opens on side 1, one with goods on side 0.
                view.trade_side = empty ? 1 : 0;
            } else if (t == BuildingTab::Garrison) {
                rules::town::open_garrison(game);
            }
        }
    }
    const bool exit_clicked =
        tab_button(tab_label(BuildingTab::Exit), BuildingTab::Exit, exit_rect, false);

    // The pane of the tab shown.
    std::optional<Screen> pane_result;
    // Store and Garrison never ask for another screen. Market and Sanctuary are skipped when the
    // events have already asked for one, and tabs without a case here leave the pane empty.
    switch (view.tab) {
        case BuildingTab::Hall:
            pane_result = main_hall(in, w, view);
            break;
        case BuildingTab::Store:
            store(in, w, view);
            break;
        case BuildingTab::Barracks:
            pane_result = barracks(in, w, view);
            break;
        case BuildingTab::Garrison:
            if (in.assets) garrison(game, *in.assets, w, view, in.notice);
            break;
        case BuildingTab::Market:
            if (!events_result) pane_result = market(in, w, view);
            break;
        case BuildingTab::Sanctuary:
            if (!events_result) pane_result = spell_shop(in, w, view);
            break;
        default:
            break;
    }
    // A screen asked for by the events takes precedence over the pane's.
    if (events_result) pane_result.reset();

    // The side panel: its frame, and the sheet of the unit shown.
    // The frame and its lines are those of the current stacking in the tall
    // layout (the phone market frames its description box).
    const std::uint8_t cls = is_tall ? stack : std::uint8_t{0};
    // The phone market's panes, and so its frames, stand below all of the
    // title band.
    const gfx::Rect framed = is_tall && stack == 3 ? market_phone_area(w) : w;
    // The wide layout uses class 0, whatever the stacking slot holds.
    const gfx::Rect up = window_layout::upper(window_layout::Frame::now(), cls, framed);
    chrome::silver_frame(gfx::Rect{up.x + 2 * k, up.y + 2 * k, up.w - 4 * k, up.h - 4 * k}, k);
    if (in.assets) side_panel(game, *in.assets, view, w);

    const window_layout::Frame f = window_layout::Frame::now();
    for (const auto& line : window_layout::frame_lines(f, cls, framed, chrome::opx()))
        chrome::silver_line(line.x0, line.y0, line.x1, line.y1, chrome::opx());
    widgets::draw_later();
    if (in.notice) {
        const gfx::Rect lower = window_layout::lower_content(f, cls, w);
        // Under the window, centred on the pane strip; raised where the clip
        // above the bar would cut it.
        float top = w.y + w.h + 6;
        if (pan::COVER.slot()) top = pan::above_bar(top, 30);
        notice_box(*in.notice, lower.x + lower.w / 2, top, 1.0f);
    }

    // Closing.
    const bool filter_keys = std::exchange(FILTER_KEYS.slot(), false);
    bool close = false;
    // Escape works in two stages: the first press drops the selection, and the next one closes the
    // window. The window's own close control works even with a selection, unlike the Exit button.
    if (!filter_keys && !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot() &&
        widgets::esc_pressed()) {
        if (view.selection.side != Selection::Side::None)
            view.selection = Selection{};
        else
            close = true;
    } else if ((exit_clicked && !in_hand) || styled.closed) {
        close = true;
    }
    // Results are ranked: closing comes first, then the events' screen, the pane's, and last the
    // backdrop's.
    if (close) {
        in.notice.reset();
        return Screen(screens::WorldMap{});
    }
    if (events_result) return events_result;
    if (pane_result) return pane_result;
    return with_back(std::move(backdrop_result), view);
}

}  // namespace

// A square screen counts as wide.
bool tall_layout() {
    return display::DP.load() > 0 && frame_state::screen_h() > frame_state::screen_w();
}

// Null when the hero is at no location or the index is out of range, so callers must check before
// using it.
const rules::world::Location* location_here(const rules::game::Game& game) {
    if (!game.location || *game.location >= game.world.locations.size()) return nullptr;
    return &game.world.locations[static_cast<std::size_t>(*game.location)];
}

// Starts a new view for the tab and carries over only the three tribute fields. Selection, side
// sheet, card animation and trade side go back to their defaults, and the market filter loses the
// keyboard focus if it had it.
void switch_to(BuildingView& view, BuildingTab tab) {
    auto& focus = widgets::FOCUS.slot();
    if (focus && focus->id == widgets::field_id("market:filter")) focus.reset();
    BuildingView fresh;
    fresh.tribute_gold = view.tribute_gold;
    fresh.tribute_mana = view.tribute_mana;
    fresh.tribute_taken = view.tribute_taken;
    fresh.tab = tab;
    view = std::move(fresh);
}

// None when the index is out of range or the rules give no window for the place.
std::optional<BuildingView> new_view(const rules::game::Game& game, rules::game::LocationIndex at) {
    if (at >= game.world.locations.size()) return std::nullopt;
    const auto tab = rules::town::window_at(game, at);
    if (!tab) return std::nullopt;
    BuildingView view;
    view.tab = of(*tab);
    return view;
}

std::optional<Screen> with_back(std::optional<Screen> result, const BuildingView& view) {
    if (!result) return result;
    // Only an army screen is changed: it receives a copy of the view to return to. With nothing
    // selected the copy's index is set to 0, so no old index travels along.
    if (auto* army = result->get<screens::Army>()) {
        BuildingView back = view;
        if (back.selection.side == Selection::Side::None) back.selection.index = 0;
        army->back_building = std::move(back);
    }
    return result;
}

std::string tab_label(BuildingTab tab) {
    switch (tab) {
        case BuildingTab::Hall:
            return std::string(i18n::tr("Main hall"));
        case BuildingTab::Barracks:
            return std::string(i18n::tr("Barracks"));
        case BuildingTab::Garrison:
            return std::string(i18n::tr("Garrison"));
        case BuildingTab::Store:
            return std::string(i18n::tr("Store"));
        case BuildingTab::Market:
            return std::string(i18n::tr("Market"));
        case BuildingTab::Sanctuary:
            return std::string(i18n::tr("Sanctuary"));
        case BuildingTab::Tribute:
            return std::string(i18n::tr("Tribute"));
        case BuildingTab::Ships:
            return std::string(i18n::tr("Ships"));
        // Exit shares the fallback below with values that have no case.
        case BuildingTab::Exit:
            break;
    }
    return std::string(i18n::tr("Exit"));
}

TabColumn tab_column(const gfx::Rect& window, std::size_t n, float k) {
    TabColumn out;
    out.column = gfx::Rect{window.x + 2 * k, window.y + 27 * k, 244 * k, 571 * k};
    const gfx::Rect& c = out.column;
    const float bw = std::min(c.w - 12 * k, 232 * k);
    const float bh = 88 * k;
    const float x = c.x + (c.w - bw) / 2;
    // Tabs stand 94 units apart until the column gets crowded, then share what is left above Exit.
    // With k = 1, four tabs could have 463 / 4 = 115.75 and keep 94, while five get 92.6. Taking n
    // as at least 1 avoids a division by zero.
    const float step = std::min(
        88 * k + 6 * k, (c.h - 88 * k - 20 * k) / static_cast<float>(std::max<std::size_t>(n, 1)));
    for (std::size_t i = 0; i < n; ++i)
        out.tabs.push_back(gfx::Rect{x, c.y + 5 * k + static_cast<float>(i) * step, bw, bh});
    out.exit = gfx::Rect{x, c.y + c.h - 88 * k - 5 * k, bw, bh};
    return out;
}

// False while the village still has an offer open, because the offer's dialog is shown in place of
// the window.
bool village_window_up(const rules::game::Game& game) {
    return location_here(game) && rules::town::tabs_here(game).has(Tab::Tribute) &&
           !rules::economy::village_offer(game);
}

std::optional<Screen> frame(Frame in, BuildingView& view) {
    rules::game::Game& game = in.game;

    // 1. The map behind the window.
    std::optional<Screen> backdrop_result;
    if (rules::town::tabs_here(game).has(Tab::Tribute)) {
        in.map.backdrop(true);
    } else {
        // The scale override lasts only for this block, so the window drawn later isn't affected
        // by it.
        const display::WindowScale scale(0.0f);
        backdrop_result = in.map.backdrop(false);
    }

    // 2. The scenario's events of the last frame's actions.
    std::optional<Screen> events_result;
    // Events are handled before the tabs are read for the window, since they can change what the
    // place offers.
    auto events = rules::script::drain_events(game);
    if (!events.empty()) events_result = in.map.handle_events(std::move(events));

    // 3. Which window.
    const rules::town::Tabs tabs = rules::town::tabs_here(game);
    if (tabs.empty()) return Screen(screens::WorldMap{});
    // Only a place with nothing but ships gets the harbour window; ships next to other tabs go to
    // the general one.
    if (tabs.count == 1 && tabs.list[0] == Tab::Ships)
        return harbour_window(in, view, std::move(events_result), std::move(backdrop_result));
    if (tabs.has(Tab::Tribute)) {
        if (const auto offer = rules::economy::village_offer(game)) {
            // One offer dialog in the queue is enough, so no second one is added while it waits.
            // The view then gives way to the events' screen or the world map.
            const bool queued = std::any_of(in.dialogs.begin(), in.dialogs.end(),
                                            [](const dialog::Dialog& d) { return d.offer; });
            if (!queued) in.dialogs.push_back(offer_dialog(game, *offer, false));
            if (events_result) return events_result;
            return Screen(screens::WorldMap{});
        }
        return village_window(in, view, std::move(events_result), std::move(backdrop_result));
    }
    return general(in, view, tabs, std::move(events_result), std::move(backdrop_result));
}

}  // namespace ui::building_view
