/*
 * Runs the army window one frame at a time: squad() first settles animations whose time is up,
 * then draws the panes and takes their input, and last decides which screen follows. Slides, card
 * effects and promotions outlive the frame in per-game slots and are compared with one clock
 * reading. The panes share one ArmyLayout and one Notes, so their call order passes data as well
 * as setting drawing depth. The shared BLOCKED flag gates input around the tree window and card
 * effects.
 */
#include "ui/windows/army/army_window.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "base/num.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/battle/tree/state.h"
#include "ui/battle/tree/window.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/input/pointer_trackers.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/cursor.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/windows/army/army_parts.h"
#include "ui/windows/army_text.h"
#include "ui/windows/hero/bottom_row.h"
#include "ui/windows/items_view.h"
#include "ui/windows/town/building_view.h"

namespace ui::items_view {

namespace army_frame {

constexpr gfx::Color DIVIDER{0.8f, 0.8f, 0.84f, 1.0f};

// Puts BLOCKED back as it was when the tree window blocked it.
struct TreeBlock {
    explicit TreeBlock(bool open) : open(open), saved(widgets::BLOCKED.slot()) {
        if (open) widgets::BLOCKED.slot() = true;
    }
    void restore() {
        if (open) widgets::BLOCKED.slot() = saved;
        // Makes a second call do nothing, so the destructor cannot overwrite a change made to
        // BLOCKED after squad() has already restored it.
        open = false;
    }
    ~TreeBlock() { restore(); }
    bool open;
    bool saved;
};

// The resets of every way out of the window.
void leaving() {
    // CARD_FX, PROMO and CONFIRM are not reset here, so they outlast the window; the slide, the
    // drag and the filter text do not.
    FILTER.slot().clear();
    unit_drag::drag() = unit_drag::Drag{};
    SLIDE.slot().reset();
    PANEL_UNIT.slot().reset();
}

std::optional<Screen> closed(std::optional<std::string>& notice, const screens::Army& page) {
    leaving();
    notice.reset();
    if (page.back_building) return Screen(screens::Building{*page.back_building});
    return Screen(screens::WorldMap{});
}

// Esc or the key bound to HeroArmy closes the window, unless input is blocked or swallowed.
// squad() skips this call when the pack search took the keys.
bool army_closing_keys() {
    if (widgets::BLOCKED.slot() || widgets::SWALLOWED.slot()) return false;
    if (widgets::esc_pressed()) return true;
    const auto own = static_cast<input::KeyCode>(keymap::key(keymap::Action::HeroArmy));
    return input::is_key_pressed(own);
}

// Centres a square of 55 window units on the pointer and hides the cursor. It runs after the
// tooltips so that the item lies over them.
void army_carried_item(const ArmyFrame& in, float k) {
    if (!in.game.held_item) return;
    const gfx::Vec2 at = widgets::pointer();
    const float side = 55 * k;
    in.assets.draw_item(*in.game.held_item, at.x - side / 2, at.y - side / 2, side);
    cursor::slots().want = cursor::NONE;
}

}  // namespace army_frame

using namespace army_frame;

std::int64_t now_ms() {
    return base::sat_cast<std::int64_t>(clock::now() * 1000.0);
}

std::int64_t promotion_duration(const rules::content::Content& content, rules::content::UnitId from,
                                rules::content::UnitId to) {
    double e = 0;
    if (const ka::data::UnitDef* def = content.try_unit(from)) {
        const auto& ups = def->upgrades;
        for (std::size_t i = 0; i < ups.size(); ++i) {
            if (ups[i].target && *ups[i].target == to.value) {
                // Entries count from 1 with the second as the middle, so i = 0, 1, 2 give e =
                // -106, 0, 106. As 20449 is 143 squared, e = 0 gives 7 * 143 + 500 = 1501, and 106
                // either way gives about 7 * 178 + 500 = 1746. With no matching entry e stays 0,
                // the middle length.
                e = (static_cast<double>(i + 1) - 2.0) * 106.0;
                break;
            }
        }
    }
    return static_cast<std::int64_t>(std::llround(7.0 * std::sqrt(e * e + 20449.0))) + 500;
}

// Slots 0 and 1 both give column 0, slot 2 gives 1, and higher slots give 2. The fallback index is
// capped at 2 too.
std::uint8_t option_column(const rules::content::Content& content, rules::content::UnitId from,
                           rules::content::UnitId to, std::size_t index) {
    if (const ka::data::UnitDef* def = content.try_unit(from))
        for (const auto& up : def->upgrades)
            if (up.target && *up.target == to.value)
                return up.slot == 0 ? 0 : static_cast<std::uint8_t>(std::min<int>(up.slot, 3) - 1);
    return static_cast<std::uint8_t>(std::min<std::size_t>(index, 2));
}

PromoLook promo_look(std::int64_t t, std::int64_t d) {
    PromoLook out;
    // The time after the first 500 ms; the floor of 1 keeps the divisions below defined when d is
    // 500 or less.
    const std::int64_t d1 = std::max<std::int64_t>(d - 500, 1);
    // Frames up to 15 fill the first 500 ms and 16 to 49 the rest: with d = 1501, t = 250 gives 7,
    // t = 500 gives 16 and t = 1501 gives 49.
    std::int64_t f = t < 500 ? std::min<std::int64_t>(15, 15 * t / 500) : 16 + 33 * (t - 500) / d1;
    out.frame = static_cast<std::int32_t>(std::clamp<std::int64_t>(f, 0, 49));
    out.glow = t < 400 ? static_cast<std::int32_t>((400 - t) * 160 / 400) : 0;
    if (t < 500) {
        out.lift = 0.0f;
    } else if (t < d) {
        const std::int64_t p = std::min<std::int64_t>(1000, 1000 * (t - 500) / d1);
        // An ease in whole numbers: e grows by 1, 2, 3, 2, then 1 per step of p, and the pieces
        // meet at 100, 300, 700 and 900. It ends at 2200, hence the divisor below; p = 500 gives
        // 1100, half the way.
        std::int64_t e = 0;
        if (p <= 100)
            e = p;
        else if (p <= 300)
            e = 2 * p - 100;
        else if (p < 700)
            e = 3 * p - 400;
        else if (p == 700)
            e = 1700;
        else if (p < 900)
            e = 2 * p + 300;
        else
            e = 2100 + (p > 900 ? p - 900 : 0);
        const std::int64_t q = e * d1 / 2200;
        out.lift = static_cast<float>(static_cast<double>(q) / static_cast<double>(d1));
    } else {
        out.lift = 1.0f;
    }
    // The flash is a triangle over the last 200 ms: 0 at d - 200, 200 at d - 100, and 0 again at
    // d.
    std::int64_t a = 0;
    if (t > d - 200 && t <= d - 100)
        a = 2 * (t - (d - 200));
    else if (t > d - 100 && t <= d)
        a = 2 * (d - t);
    out.flash = static_cast<std::int32_t>(std::clamp<std::int64_t>(a, 0, 255));
    return out;
}

ArmyLayout army_layout() {
    ArmyLayout l;
    const float k = chrome::k();
    l.k = k;
    l.window = window_layout::window();
    const float T = std::max(display::TEXT_SIZE.load(), 1.0f);
    l.t = (T - 1) * 30;
    l.t2 = (T - 1) * 34;
    l.portrait = building_view::tall_layout();
    if (l.portrait) {
        const float offsets[3] = {0, 420, 278.65f};
        l.stack = offsets[std::min<std::uint8_t>(window_layout::STACK.slot(), 2)];
        l.pane_left = 12;
        l.title_x = 162;
        l.grid_left = 2;
        l.check_left = 328;
    }
    const float x = l.window.x;
    const float y = l.window.y;
    const gfx::Vec2 origin{x, y};
    l.group_row = {x + l.pane_left * k, y + (30.985111f + l.stack) * k, 568 * k,
                   (l.t + 30) * 0.9950367f * k};
    // The top moves down by t and the height loses as much, so the bottom stays at 296: text size
    // 1.5 gives t = 15 and a pack from 81 to 296. The dismiss panel grows upward by t2 from the
    // same bottom.
    l.pack = window_layout::at(origin, 258, 66 + l.t, 568, 230 - l.t);
    l.tree_pane = {x + l.pane_left * k, y + (53.870956f + l.stack) * k, 300 * k, 240.79889f * k};
    l.dismiss_panel = window_layout::at(origin, 570, 234 - l.t2, 256, 62 + l.t2);
    l.hint = {x + l.grid_left * k, y + (298.65f + l.stack) * k, 586 * k, 28.7f * k};
    l.formation = {x + l.grid_left * k, y + (327.35f + l.stack) * k, 586 * k, 270.65f * k};
    return l;
}

std::optional<Screen> squad(ArmyFrame in, screens::Army& page) {
    rules::game::Game& game = in.game;
    // The content tables stay alive for the frame whatever the clicks do.
    const std::shared_ptr<const rules::content::Content> content = game.content;
    const std::int64_t now = now_ms();

    // 1. Nothing under the open tree window reacts.
    TreeBlock tree(evo_tree::OPEN.slot().has_value());

    // 2. The map and the game bar behind the window.
    std::optional<Screen> bar;
    {
        // Lives only for the backdrop call and is gone before army_layout() measures the window.
        const display::WindowScale zero(0.0f);
        bar = in.side.backdrop();
    }

    // 3. Indices the squad no longer holds.
    const std::size_t n = game.squad.size();
    // These indices persist between frames while the squad can shrink, so they are checked before
    // the panes use them.
    if (page.picked_unit && *page.picked_unit >= n) page.picked_unit.reset();
    if (page.selected_unit && *page.selected_unit >= n) page.selected_unit.reset();

    // 4. The slide.
    if (auto& slide = SLIDE.slot()) {
        // A slide ends on time, or at once when its index is past the squad. The pick goes with
        // it, so the sheet falls back to PANEL_UNIT or the hero.
        if (slide->unit >= n || now - slide->start_ms >= slide->duration_ms) {
            slide.reset();
            page.picked_unit.reset();
        }
    }

    // 5. The card effect, and the dismissal waiting at its end.
    {
        CardFx& fx = CARD_FX.slot();
        if (fx.then != CardFx::IDLE) {
            if (fx.unit < n && now - fx.start_ms < fx.duration_ms) {
                widgets::BLOCKED.slot() = true;
            } else {
                // The slot is emptied before the call, so the dismissal is asked for once. With
                // start_ms = 1000 and duration_ms = 600, 1599 still blocks and 1600 ends. An index
                // past the squad ends the effect early but still reaches dismiss_now().
                const CardFx ended = std::exchange(fx, CardFx{});
                if (ended.then == CardFx::DISMISS) dismiss_now(in, page, ended);
            }
        }
    }

    // 6. The promotion.
    promotion_step(in, page, now);

    // 7. The window.
    const ArmyLayout l = army_layout();
    const float k = l.k;
    const gfx::Rect& w = l.window;
    const std::string title = army_text("Title", "The hero's characteristics and army");
    // In portrait the sheet's band starts 28 units down, under a title band
    // of the desktop height.
    const float grow = l.portrait ? 1.0f : chrome::grown_title_factor();
    const chrome::Lifted lifted = chrome::lifted_title(w, grow);
    const chrome::Styled styled =
        chrome::window_styled(lifted.rect, title, 0, true, std::nullopt, lifted.grow);
    // Only noted here and acted on in the last step, so the panes still complete this frame.
    bool close_clicked = styled.closed;
    if (l.portrait) {
        const BottomRow row = bottom_row_rects(w, false);
        if (row.middle && widgets::button(row.middle->x, row.middle->y, row.middle->w,
                                          row.middle->h, i18n::tr("Close"), true))
            close_clicked = true;
    }

    // 8. The frames of the panes.
    const window_layout::Frame f = window_layout::Frame::now();
    const std::uint8_t cls = l.portrait ? window_layout::STACK.slot() : std::uint8_t{0};
    const gfx::Rect up = window_layout::upper(f, cls, w);
    chrome::silver_frame({up.x + 2 * k, up.y + 2 * k, up.w - 4 * k, up.h - 4 * k}, k);
    chrome::silver_frame({l.formation.x + 2 * k, l.formation.y + 2 * k, 582 * k, 266.65f * k}, k);
    if (!l.portrait) {
        paint::line(w.x + 247 * k, w.y + 27 * k, w.x + 247 * k, w.y + w.h - 2, 1.5f * k, DIVIDER);
    } else if (const auto seam = window_layout::seam_line(f, cls, w, chrome::opx())) {
        chrome::silver_line(seam->x0, seam->y0, seam->x1, seam->y1, chrome::opx());
    }

    // 9. The sheet, then the pack or the selected unit's panes.
    Notes notes;
    Pane pane{in, page, l, now, notes};
    sheet_pane(pane);
    if (const auto chosen = selected_unit(game, page)) {
        // The hidden pack's search field gives up the keyboard.
        auto& focus = widgets::FOCUS.slot();
        if (focus && focus->id == widgets::field_id(PACK_FILTER)) focus.reset();
        upgrade_pane(pane, *chosen);
        dismiss_pane(pane, *chosen);
    } else {
        pack_pane(pane);
    }

    // 10. The grid with its clicks, the hint line and the drop.
    formation_pane(pane);

    // 11. The frame lines and the tooltip.
    for (const auto& line : window_layout::frame_lines(f, cls, w, chrome::opx()))
        chrome::silver_line(line.x0, line.y0, line.x1, line.y1, chrome::opx());
    item_tooltip(pane);

    // 12. The tree window over everything, then the deferred tooltips.
    tree.restore();
    evo_tree::overlay(game, in.assets, w);
    widgets::draw_later();

    // 13. The carried item.
    army_carried_item(in, k);

    // 14. Closing.
    if (close_clicked || (!notes.search_keys && army_closing_keys()))
        return closed(in.notice, page);
    // The window's own closing wins if both happen in one frame. A bar request for the world map
    // counts as closing, so it leads back to the building if there is one; other screens leave the
    // notice in place.
    if (bar) {
        if (bar->is<screens::WorldMap>()) return closed(in.notice, page);
        leaving();
        return bar;
    }
    return std::nullopt;
}

}  // namespace ui::items_view
