/*
 * Opens, places, filters, scrolls and picks from a single popup list. Opening copies the items and
 * a computed placement into one shared slot; the frame function then works on that slot and leaves
 * a pick in a second slot, tagged with the opener's id. Row numbers count filtered rows, so they
 * must go through the list of matches to reach an item. The frame function only reports that the
 * list should close and leaves its slot filled.
 */
#include "ui/kit/widgets/popup.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/num.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/text/ka_font.h"

namespace ui::widgets {

namespace {

constexpr gfx::Color PANEL{0.1f, 0.09f, 0.08f, 0.98f};
constexpr gfx::Color SHADOW{0.0f, 0.0f, 0.0f, 0.4f};
constexpr gfx::Color HOVER{0.4f, 0.3f, 0.15f, 1.0f};

bool inside_open(gfx::Vec2 p, gfx::Rect r) {
    return r.x < p.x && p.x < r.x + r.w && r.y < p.y && p.y < r.y + r.h;
}

bool left_pressed() {
    return input::is_mouse_button_pressed(input::Button::Left);
}

// The row under a point `dy` below the rows' top.
std::size_t row_at(std::size_t first, float dy, float row_height) {
    // Offsets above the rows give `first` itself. With rows 48 high, 100 below the top is the
    // third visible row, first + 2.
    const float r = std::floor(dy / row_height);
    return first + (r > 0.0f ? base::sat_cast<std::size_t>(r) : 0);
}

}  // namespace

std::vector<std::size_t> popup_matches(std::span<const PopupItem> items, std::string_view filter) {
    std::vector<std::size_t> out;
    const std::string f = base::unicode::lower(filter);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A key has to match whole: the filter 12 keeps key 12, but key 120 only if its label
        // contains 12.
        if (f.empty() || base::unicode::lower(items[i].label).find(f) != std::string::npos ||
            kit::decimal(items[i].key) == f) {
            out.push_back(i);
        }
    }
    return out;
}

Placement place_list(gfx::Rect rect, std::size_t count, std::size_t current_index, float sw,
                     float sh, float dp, float s) {
    Placement p;
    std::size_t rows = std::min<std::size_t>(count, 12);
    const float bottom = rect.y + rect.h;
    float top = 0.0f, height = 0.0f, width = 0.0f;
    if (!(dp > 0.0f)) {
        // Each row takes 22 and the header 26, with 4 to spare: five rows at scale 1 make 140.
        height = (22.0f * static_cast<float>(rows) + 30.0f) * s;
        // Flips above the box when the list would pass the screen's bottom, but never starts above
        // 0.
        top = bottom + height > sh ? std::max(rect.y - height, 0.0f) : bottom;
        width = std::max(rect.w, 220.0f * s);
        p.row_height = 22.0f * s;
        p.header_height = 26.0f * s;
    } else {
        const float row = 48.0f * dp;
        const float full = static_cast<float>(rows) * row + row + 4.0f * dp;
        const float below = std::max(sh - bottom, 0.0f);
        const float above = std::max(rect.y, 0.0f);
        // Below is chosen if the full list fits there, or if neither side fits it and below has at
        // least as much room. Above is taken when only it fits or when it is the roomier of two
        // short sides.
        const bool down = below >= full || (below >= above && !(above >= full));
        const float room = down ? below : above;
        // Header and margin come off first: at density 1, a room of 300 leaves 248, which is 5
        // whole rows.
        const float fit = std::floor((room - row - 4.0f * dp) / row);
        std::size_t n = fit > 0.0f ? base::sat_cast<std::size_t>(fit) : 0;
        n = std::min(n, rows);
        // A list with items keeps one row even where the room is too small for it.
        if (count > 0) n = std::max<std::size_t>(n, 1);
        rows = n;
        height = static_cast<float>(rows) * row + row + 4.0f * dp;
        top = down ? bottom : std::max(rect.y - height, 0.0f);
        width = std::max(rect.w, 180.0f * dp);
        p.row_height = row;
        p.header_height = row;
    }
    // The left edge is limited last, so a list wider than the screen starts at 0.
    const float x = std::max(std::min(rect.x, sw - width), 0.0f);
    p.rect = {x, top, width, height};
    p.rows = rows;
    // Puts the current item near the middle: index 20 with 12 rows starts at 14. The test prevents
    // unsigned wrap-around. The start may lie too far down near the end of the list; popup_frame
    // pulls it back.
    p.first = current_index < rows / 2 ? 0 : current_index - rows / 2;
    return p;
}

void open_list(std::string_view label, gfx::Rect rect, std::int64_t current,
               std::span<const PopupItem> items, float scale) {
    CLAIMED.slot() = true;
    // Ends any field's editing, so that typed keys go to the filter.
    clear_focus();
    // The first item with the current key wins; without one the list opens at its top.
    std::size_t j = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].key == current) {
            j = i;
            break;
        }
    }
    const float dp = display::DP.load();
    const Placement at = place_list(rect, items.size(), j, frame_state::screen_w(),
                                    frame_state::screen_h(), dp, scale);
    Popup p;
    p.items.assign(items.begin(), items.end());
    p.touch = dp > 0.0f;
    p.density = dp;
    p.id = field_id(label);
    p.rect = at.rect;
    p.first = at.first;
    p.rows = at.rows;
    p.scale = scale;
    p.row_height = at.row_height;
    p.header_height = at.header_height;
    POPUP.slot() = std::move(p);
}

bool popup_open() {
    return POPUP.slot().has_value();
}

// This clears the pick as well, so using it to close the list right after a pick would lose that
// pick.
void fold_popup() {
    POPUP.slot().reset();
    PICKED.slot().reset();
}

// Follows one finger over several frames: a press is recorded in `drag`, holding scrolls, and the
// release either picks or does nothing.
std::optional<std::int64_t> popup_drag(std::optional<PopupDrag>& drag, std::size_t& first,
                                       gfx::Rect list, float rowh, std::size_t max_first,
                                       std::span<const PopupItem> items,
                                       std::span<const std::size_t> shown) {
    const gfx::Vec2 p = pointer();
    const std::size_t count = shown.size();
    if (left_pressed() && kit::inside_closed(p, list)) {
        const std::size_t row = row_at(first, p.y - list.y, rowh);
        // A press on the border or below the last match can still scroll, but not pick.
        drag = PopupDrag{inside_open(p, list) && row < count, row, p, first};
    }
    if (!drag) return std::nullopt;
    // The distance that tells a tap from a scroll grows with the screen: 12 pixels at a height of
    // 1080, 8 at 720.
    const float limit = 12.0f / 1080.0f * frame_state::screen_h();
    const float moved = std::hypot(p.x - drag->at.x, p.y - drag->at.y);
    if (input::is_mouse_button_down(input::Button::Left)) {
        if (moved > limit) {
            // Scrolls from the row recorded at the press, so rounding does not build up over
            // frames. Moving up 96 with rows of 48 takes first from 4 to 6.
            const double to = static_cast<double>(drag->first) + (drag->at.y - p.y) / rowh;
            first = base::sat_cast<std::size_t>(
                std::round(std::clamp(to, 0.0, static_cast<double>(max_first))));
        }
        return std::nullopt;
    }
    const PopupDrag d = *drag;
    drag.reset();
    if (!kit::inside_closed(p, list)) return std::nullopt;
    const std::size_t row = row_at(first, p.y - list.y, rowh);
    // A pick needs the release on the same filtered row as the press, within the tap distance. The
    // check against count guards the index into `shown`, since the filter may have shortened it
    // meanwhile.
    if (d.on_row && row == d.row && row < count && moved < limit) return items[shown[row]].key;
    return std::nullopt;
}

bool popup_frame() {
    std::optional<Popup>& slot = POPUP.slot();
    if (!slot) return false;
    Popup& p = *slot;
    const gfx::Rect r = p.rect;
    const float u = p.touch ? p.density : p.scale;
    const float head = p.header_height;
    const float rowh = p.row_height;
    bool close = false;

    kit::note_window(r);

    const std::u32string typed = typed_chars();
    // Runs before the matching below, so the list drawn this frame already reflects the keys typed
    // in it.
    edit_keys(p.filter, p.filter_edit, typed, filter_rules());

    if (!p.touch) {
        // With touch, the keyboard is asked for only after a tap on the header, whose target is at
        // least 48 density units high, until it is closed.
        p.keyboard = true;
    } else if (left_pressed() &&
               pointer_in_rect({r.x, r.y, r.w, std::max(head, 48.0f * display::DP.load())})) {
        p.keyboard = true;
    } else if (display::KEYBOARD_CLOSED.load()) {
        p.keyboard = false;
    }

    const std::vector<std::size_t> shown = popup_matches(p.items, p.filter);
    // The largest useful first row: 30 matches with 12 rows give 18.
    const std::size_t z = shown.size() > p.rows ? shown.size() - p.rows : 0;

    const gfx::Vec2 at = pointer();
    if (kit::inside_closed(at, r) && !input::HELD.slot()) {
        const float wh = wheel();
        if (wh > 0.0f) {
            // The comparison keeps the unsigned row number from wrapping below 0; scrolling too
            // far down is trimmed later.
            p.first = p.first > 3 ? p.first - 3 : 0;
        } else if (wh < 0.0f) {
            p.first += 3;
        }
    }

    if (p.touch) {
        input::swipe_area({r.x, r.y + head, r.w, r.h - head},
                          {static_cast<std::uint32_t>(gestures::SwipeKind::Rows), 3.0f * rowh});
        const gfx::Rect list{r.x, r.y + head, r.w, static_cast<float>(p.rows) * rowh};
        if (const std::optional<std::int64_t> key =
                popup_drag(p.drag, p.first, list, rowh, z, p.items, shown)) {
            PICKED.slot() = Picked{p.id, *key};
            close = true;
        }
    }

    // One limit serves the wheel, the opening position and a filter that has just shortened the
    // list, so it must come before the rows are drawn.
    p.first = std::min(p.first, z);

    kit::fill({r.x + 4.0f, r.y + 4.0f, r.w, r.h}, SHADOW);
    kit::fill(r, PANEL);
    kit::outline(r, 2.0f, kit::GOLD);

    const bool plain = p.touch;  // touch lists measure without native metrics
    ka_font::legacy_metrics_if(plain, [&] {
        const std::string header =
            p.filter.empty() ? std::string(i18n::tr("type to filter"))
                             : i18n::fill(i18n::tr("filter: {filter}"), {{"filter", p.filter}});
        const float hs = 15.0f * u;
        const auto width_at = [](float size) {
            return [size](std::string_view t) { return kit::measure_exact(t, size); };
        };
        const std::string_view head_text = kit::cut_to(header, r.w - 16.0f * u, width_at(hs));
        // In touch mode the baseline sits 0.35 of the text size below the middle: a 48 high header
        // with size 15 text puts it 29.25 down.
        const float head_base = p.touch ? r.y + 0.5f * head + 0.35f * hs : r.y + 19.0f * u;
        kit::text_exact(head_text, r.x + 8.0f * u, head_base, hs, kit::DIM);

        const float ls = p.touch ? 15.0f * p.density : 16.0f * p.scale;
        for (std::size_t i = 0; i < p.rows && p.first + i < shown.size(); ++i) {
            const PopupItem& item = p.items[shown[p.first + i]];
            const float top = r.y + head + static_cast<float>(i) * rowh;
            const bool hovered =
                r.x <= at.x && at.x <= r.x + r.w && top <= at.y && at.y <= top + rowh;
            if (hovered) kit::fill({r.x + 2.0f, top, r.w - 4.0f, rowh}, HOVER);
            const std::string_view label = kit::cut_to(item.label, r.w - 16.0f * u, width_at(ls));
            const float base = p.touch ? top + 0.5f * rowh + 0.35f * ls : top + 16.0f * p.scale;
            kit::text_exact(label, r.x + 8.0f * u, base, ls, kit::BRIGHT);
            // Rows include both edges, so a pointer on a shared edge is over two of them; testing
            // `close` lets the upper one win.
            if (!p.touch && hovered && left_pressed() && !close) {
                PICKED.slot() = Picked{p.id, item.key};
                close = true;
            }
        }
        return 0;
    });

    if (p.rows < shown.size()) {
        // The marker is 20 units high and moves over what remains. With a height of 294, a header
        // of 26 and unit 1 the travel is 244, so first 9 of 18 puts it 122 down.
        const float travel = r.h - (4.0f * u + head) - 20.0f * u;
        const float y =
            r.y + head +
            travel * static_cast<float>(p.first) / static_cast<float>(std::max<std::size_t>(z, 1));
        kit::fill({r.x + r.w - 5.0f, y, 3.0f, 20.0f * u}, kit::DIM);
    }

    // After a pick the list is closing anyway, so the keyboard is requested only while it stays
    // open.
    if (!close) {
        if (left_pressed() && !kit::inside_closed(at, r)) {
            close = true;
        } else if (esc_pressed()) {
            close = true;
        } else if (p.keyboard) {
            want_keyboard(p.filter, p.filter_edit.cursor);
        }
    }
    return close;
}

}  // namespace ui::widgets
