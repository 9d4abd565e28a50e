/*
 * Draws the key help for one frame and reports whether it is to close. The frame runs in a fixed
 * order: units are chosen for the screen, the tile descriptions are fitted to a trial layout's
 * width, the final layout is made from the line count, and then the window, scrolled content and
 * bottom strip are drawn while clicks are gathered. A clicked tile performs nothing itself; it
 * queues its key in the input state and closes the overlay. The scroll offset and the second
 * group's open state live between frames in SCROLL and SECONDARY_OPEN, and closing resets both.
 */
#include "ui/dialogs/help_overlay.h"

#include <algorithm>
#include <cmath>

#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/pan.h"
#include "ui/input/focus.h"
#include "ui/input/hotkeys.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::hotkeys {
namespace {

constexpr gfx::Color GOLD{0.95f, 0.78f, 0.30f, 1.0f};
constexpr gfx::Color GREY{0.65f, 0.62f, 0.55f, 1.0f};
constexpr gfx::Color LIGHT{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color KEY_TEXT{0.93f, 0.90f, 0.82f, 1.0f};

// Closes the overlay in the same way as Escape; see take_closing_keys.
constexpr input::KeyCode BACK_KEY = 0xff04;

// A size made whole when that stays within 0.85 to 1.12 of it.
float snapped(float s) {
    // Whole scales are preferred, but only near ones: 1.8 becomes 2 (the limit is 2.016), while
    // 1.7 stays because 2 exceeds 1.904. The test for at least 1 keeps a small scale such as 0.4
    // from rounding to zero.
    const float n = std::round(s);
    return n >= 1.0f && n >= 0.85f * s && n <= 1.12f * s ? n : s;
}

// The right and bottom edges are excluded, so a point on the border of two touching rectangles
// belongs to one of them.
bool inside(gfx::Vec2 p, gfx::Rect r) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// The rectangle lies wholly within the view.
bool within(gfx::Rect r, gfx::Rect view) {
    // Only the vertical extent is compared, because the content scrolls that way alone.
    return r.y >= view.y && r.y + r.h <= view.y + view.h;
}

// Turns a content rectangle from the layout into a screen rectangle.
gfx::Rect moved(gfx::Rect r, float dx, float dy) {
    return {r.x + dx, r.y + dy, r.w, r.h};
}

// Places whose portrait window leaves the bottom bar and the top inset free.
bool over_game(HelpPlace place) {
    switch (place) {
        case HelpPlace::WorldMap:
        case HelpPlace::Building:
        case HelpPlace::HeroArmy:
        case HelpPlace::Hero:
        case HelpPlace::SpellBook:
        case HelpPlace::GameMenu:
        case HelpPlace::Save:
        case HelpPlace::Load:
            return true;
        default:
            return false;
    }
}

// Translated, with the keys the player bound filled in.
std::string translated(std::string_view english) {
    // Translation comes first because the lookup needs the English text with its placeholders,
    // such as {Help}, still in place.
    return fill_keys(i18n::tr(english));
}

// The next opening starts at the top with the second group folded.
void close_reset() {
    SCROLL.slot() = 0.0f;
    SECONDARY_OPEN.slot() = false;
}

}  // namespace

// Each size is taken from the original, so the steps do not compound: 18 gives 17.1, 16.2 and so
// on down to 10.8 at step 8. That last size is still wrapped and used if it fits; otherwise the
// unwrapped text is returned, which may be wider than `width`. The small tolerance absorbs float
// rounding, and the step limit guarantees the loop ends.
Fitted fit_words(std::string_view text, float width, float size, std::size_t max_lines) {
    for (int step = 0;; ++step) {
        const float s = size * (1.0f - 0.05f * static_cast<float>(step));
        std::vector<std::string> lines = widgets::wrap(text, width, s);
        if (lines.size() <= max_lines) return {s, std::move(lines)};
        if (s <= 0.6f * size + 1e-4f || step >= 8) return {s, {std::string(text)}};
    }
}

// A density of zero or less means no touch screen, and both units are then simply k. Portrait
// keeps k for the layout and scales only the text; landscape searches for the largest scale that
// fits.
Units units(float w, float h, float k, float dp, float text_size, float bar) {
    Units out;
    if (dp <= 0.0f) {
        out.u = out.t = k;
        return out;
    }
    out.touch = true;
    if (h > w) {
        out.portrait = true;
        out.u = k;
        out.t = 0.875f * k * text_size;
        return out;
    }
    const float wide = (w - 12.0f) / 480.0f;
    // The landscape scale at which a 480 x 211 area fits beside the margins and above the bar. For
    // w = 972, h = 480 and bar = 54 both quotients are 2.
    const float f = std::min(wide, (h - bar - 4.0f) / 211.0f);
    const float s = snapped(std::max(k, std::min(f, dp)));
    // Snapping can round up past the width: at w = 876 `wide` is 1.8 and snapped gives 2, so the
    // result is capped at 1.8 again. k remains the floor even when it is larger than `wide`.
    out.u = std::max(k, std::min(s, wide));
    out.t = text_size != 1.0f ? snapped(out.u * text_size) : out.u;
    return out;
}

// Pure arithmetic on its input, so help_overlay can call it twice in a frame. Positions run down
// the content: main tiles, toggle, second group, text rows.
Layout layout(const LayoutIn& in) {
    const float u = in.units.u;
    const float t = in.units.t;
    Layout l;
    l.columns = in.w < in.h || in.w < 760.0f ? 2 : 3;
    const float cols = static_cast<float>(l.columns);
    l.margin = 14.0f * u;
    l.gap = 8.0f * u;
    l.panel_w = l.columns == 2 ? in.w - 16.0f : std::min(880.0f * u, in.w - 40.0f);
    // Three margins are taken off although the row starts after one: the other two stay free on
    // the right, where help_overlay puts the scroll bar. With panel_w = 400, u = 1 and two columns
    // a tile is (400 - 42 - 8) / 2 = 175 wide and the row ends at 372.
    l.tile_w = (l.panel_w - 3.0f * l.margin - (cols - 1.0f) * l.gap) / cols;
    l.row_w = cols * l.tile_w + (cols - 1.0f) * l.gap;
    const float lines = static_cast<float>(std::max<std::size_t>(in.lines, 1));
    // On touch screens the height follows the longest description: at u = t = 1 two lines need 33
    // + 42 = 75, while one line needs 54 and gets the minimum of 60. Without touch the height
    // ignores the line count.
    l.tile_h = in.units.touch ? std::max(60.0f * u, 33.0f * t + 21.0f * t * lines)
                              : std::max(60.0f * u, 40.0f);
    // The world map has a button in the bottom strip, which must grow with the text size;
    // elsewhere a single line of hint is enough.
    l.bottom = in.world_map ? std::max((in.units.portrait ? 44.0f : 40.0f) * u,
                                       34.0f * u * std::max(in.text_size, 1.0f))
                            : 24.0f * t;
    const float pitch = l.tile_h + l.gap;
    // Fills rows from left to right and returns the number of rows, rounded up: 5 tiles in 2
    // columns give 3, and no tiles give 0.
    const auto place_rows = [&](std::size_t count, float top, std::vector<gfx::Rect>& out) {
        for (std::size_t i = 0; i < count; ++i) {
            const float row = static_cast<float>(i / l.columns);
            const float col = static_cast<float>(i % l.columns);
            out.push_back(
                {l.margin + col * (l.tile_w + l.gap), top + row * pitch, l.tile_w, l.tile_h});
        }
        return static_cast<float>((count + l.columns - 1) / l.columns);
    };
    const float main_rows = place_rows(in.main_tiles, 4.0f * u, l.main);
    const float y1 = 4.0f * u + main_rows * pitch;
    l.text_top = y1;
    // The toggle takes a full row of its own. While the group is folded `second` stays empty and
    // the text starts right under the toggle.
    if (in.second_tiles > 0) {
        l.toggle = gfx::Rect{l.margin, y1 + 6.0f * u, l.row_w, l.tile_h};
        l.text_top = y1 + 6.0f * u + l.tile_h;
        if (in.second_open) {
            const float top = y1 + 6.0f * u + l.tile_h + l.gap;
            const float rows = place_rows(in.second_tiles, top, l.second);
            l.text_top = top + rows * pitch;
        }
    }
    // Portrait rows put the description under the keys, so they need a taller band.
    l.row_pitch = (in.units.portrait ? 42.0f : 24.0f) * t;
    float section = 0.0f;
    if (in.text_rows > 0) {
        l.heading_y = l.text_top + 6.0f * u + 20.0f * t;
        for (std::size_t j = 0; j < in.text_rows; ++j)
            l.row_y.push_back(l.text_top + 6.0f * u + 30.0f * t +
                              static_cast<float>(j) * l.row_pitch);
        // Covers the same 6u, 30t and row bands as the positions above; a change to one must be
        // made to the other, or the last row cannot be scrolled into view.
        section = 30.0f * t + static_cast<float>(in.text_rows) * l.row_pitch + 6.0f * u;
    }
    l.content_h = l.text_top + section + 6.0f * u;
    // The height wanted for all the content, capped to leave 8 pixels above and below within the
    // area. When the cap applies, help_overlay's view is shorter than content_h and scrolls. The
    // 52t and `bottom` terms match the insets that help_overlay takes around its view.
    const float wh =
        std::min(72.0f * u + 52.0f * t + l.content_h + 8.0f * u + l.bottom, in.area.h - 16.0f);
    l.window = {in.area.x + (in.area.w - l.panel_w) / 2.0f, in.area.y + (in.area.h - wh) / 2.0f,
                l.panel_w, wh};
    return l;
}

bool help_overlay(HelpPlace place, const HotkeyContext& ctx, bool opened_now) {
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float dp = display::DP.load();
    const float text_size = display::TEXT_SIZE.load();
    const bool portrait = dp > 0.0f && sh > sw;
    // Made before the bar height and chrome scale are read and kept until the function returns, so
    // all measuring and drawing below happens under it.
    std::optional<display::WindowScale> portrait_scale;
    if (portrait) portrait_scale.emplace(dp);
    const float bar = chrome::bar_height();
    const Units un = units(sw, sh, chrome::k(), dp, text_size, bar);
    const float u = un.u;
    const float t = un.t;
    const bool world_map = place == HelpPlace::WorldMap;

    // Fitting and drawing share one call, so text is measured with the same font metrics it is
    // drawn with.
    return ka_font::legacy_metrics_if(un.touch, [&] {
        // What is shown.
        TileGroups groups;
        // Without touch all tiles stay in the main group; the second group is then empty and no
        // toggle appears.
        if (un.touch) {
            groups = split_tiles(place, tiles(place));
        } else {
            groups.main = tiles(place);
        }
        // Read once, so a click on the toggle takes effect in the next frame and this frame's
        // layout and drawing agree.
        const bool second_open = SECONDARY_OPEN.slot();
        const std::vector<HelpRow> rows = text_rows(place);

        // The window ends above the bottom bar wherever the bar covers the
        // frame's windows.
        gfx::Rect area{0, 0, sw, sh};
        if (portrait && over_game(place)) {
            const float top = display::safe_insets().top;
            area = {0, top, sw, std::max(0.0f, sh - bar - top)};
        } else if (pan::COVER.slot()) {
            area = {0, 0, sw, std::max(0.0f, sh - bar)};
        }
        LayoutIn in;
        in.w = sw;
        in.h = sh;
        in.units = un;
        in.text_size = text_size;
        in.world_map = world_map;
        in.main_tiles = groups.main.size();
        in.second_tiles = groups.on_screen.size();
        in.second_open = second_open;
        in.text_rows = rows.size();
        in.area = area;
        // The descriptions fitted to the tiles' width decide the tiles' height.
        const float tile_w = layout(in).tile_w;
        // Tiles without touch have a height that ignores the lines, so two is the limit; touch
        // tiles grow and can hold more.
        const std::size_t max_lines = !un.touch ? 2 : un.portrait ? 4 : 3;
        // The width leaves 8t of padding on either side of the text.
        const auto fit_all = [&](const std::vector<Tile>& group) {
            std::vector<Fitted> out;
            for (const Tile& tile : group)
                out.push_back(
                    fit_words(translated(tile.what), tile_w - 16.0f * t, 18.0f * t, max_lines));
            return out;
        };
        const std::vector<Fitted> main_fit = fit_all(groups.main);
        const std::vector<Fitted> second_fit = fit_all(groups.on_screen);
        std::size_t lines = 1;
        for (const Fitted& f : main_fit) lines = std::max(lines, f.lines.size());
        // A folded group must not make the visible tiles taller.
        if (second_open)
            for (const Fitted& f : second_fit) lines = std::max(lines, f.lines.size());
        in.lines = lines;
        // The second pass sets the heights. The tile width does not depend on the line count, so
        // the descriptions fitted to the first pass's width still fit.
        const Layout l = layout(in);

        // 1: the dimmed screen; the window.
        widgets::kit::fill({0, 0, sw, sh}, {0.0f, 0.0f, 0.0f, 0.45f});
        const chrome::Styled styled = chrome::window_grown(l.window, i18n::tr("Keys"), 0, true);
        const gfx::Rect inner = styled.content;
        const float x0 = inner.x + l.margin;
        const float inner_bottom = inner.y + inner.h;
        widgets::text(place_name(place), x0, inner.y + 22.0f * t, 19.0f * t, GOLD);
        widgets::text_fit(i18n::tr("Tap a button to run its action"), x0, inner.y + 44.0f * t,
                          inner.w - 2.0f * l.margin, 15.0f * t, GREY);
        const float view_top = inner.y + 52.0f * t;
        // In a very low window the insets can exceed the height; the view is then empty rather
        // than negative.
        const gfx::Rect view{inner.x, view_top, inner.w,
                             std::max(0.0f, inner_bottom - 48.0f * u - l.bottom - view_top)};

        // Scrolling.
        const bool held = input::HELD.slot();
        const float overflow = std::max(0.0f, l.content_h - view.h);
        float& scroll = SCROLL.slot();
        // The stored offset may be too large for this frame, for instance after the second group
        // was folded, so it is clamped before the wheel moves it and again after.
        scroll = std::clamp(scroll, 0.0f, overflow);
        const float step = 40.0f * u;
        if (!held && inside(widgets::pointer(), view)) scroll -= widgets::wheel() * step;
        scroll = std::clamp(scroll, 0.0f, overflow);
        input::swipe_area(
            view, gestures::SwipeData{static_cast<std::uint32_t>(gestures::SwipeKind::Rows), step});
        std::optional<gfx::Rect> bar_strip;
        // The scroll bar counts in whole steps. With a 300 pixel view, 40 pixel steps and 100
        // pixels of overflow, a page is 7 and extra is ceil(2.5) = 3, so the total is 10.
        if (overflow > 0.0f) {
            const gfx::Rect track{view.x + view.w - 12.0f * u - 10.0f * u, view.y, 10.0f * u,
                                  view.h};
            bar_strip = track;
            const auto page = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(view.h / step));
            // The tolerance keeps an overflow of exactly two steps from becoming three through
            // float rounding.
            const auto extra = static_cast<std::uint64_t>(std::ceil(overflow / step - 1e-4f));
            std::uint64_t first = static_cast<std::uint64_t>(std::round(scroll / step));
            // The offset is written back only when the bar reports a change; otherwise each frame
            // would round it to a step. The cap matters at the end, where 3 steps would be 120 but
            // the overflow is 100.
            if (widgets::scrollbar(track, first, page, page + extra))
                scroll = std::min(static_cast<float>(first) * step, overflow);
        }
        // Taken after the last change to the offset, so tiles are drawn and hit at the same place.
        const float dy = view.y - scroll;

        bool close = false;
        bool on_control = false;  // the pointer is over a tile, a button or the bar
        const gfx::Vec2 at = widgets::pointer();
        if (bar_strip && inside(at, *bar_strip)) on_control = true;
        const float label_size = (un.touch ? 17.0f : 15.0f) * t;

        {
            // The clip lasts to the end of this block, which leaves the bottom strip and hint
            // outside it.
            widgets::Clip clip(view);
            const auto draw_tiles = [&](const std::vector<Tile>& group,
                                        const std::vector<gfx::Rect>& rects,
                                        const std::vector<Fitted>& fitted) {
                for (std::size_t i = 0; i < group.size() && i < rects.size(); ++i) {
                    const gfx::Rect r = moved(rects[i], inner.x, dy);
                    if (r.y + r.h < view.y || r.y > view.y + view.h) continue;
                    const Tile& tile = group[i];
                    const bool enabled = tile_enabled(place, tile, ctx);
                    const bool whole = within(r, view);
                    // A tile cut by the view's edge is drawn but takes no click. A disabled tile
                    // that is wholly visible still counts as a control, so pressing it does not
                    // close the overlay.
                    if (whole && inside(at, r)) on_control = true;
                    const widgets::ButtonFlags b =
                        widgets::button_state(r, enabled && whole && !held);
                    chrome::marble_frame(r, enabled, b.down, b.hovered);
                    const Fitted& f = fitted[i];
                    // The lines' block, ascent to the last descent, centred
                    // above the key label.
                    const float advance = f.size * 21.0f / 18.0f;
                    // Two lines at size 18 have an advance of 21 and a block of 39. In a 75 pixel
                    // tile with a 17 pixel label and u = t = 1, 53.4 pixels lie above the label,
                    // so the block starts 7.2 down and its first baseline is at 21.6.
                    const float block = advance * static_cast<float>(f.lines.size() - 1) + f.size;
                    const float above_label = r.h - 8.0f * t - 0.8f * label_size;
                    float y =
                        r.y + std::max(2.0f * u, (above_label - block) / 2.0f) + 0.8f * f.size;
                    for (const std::string& line : f.lines) {
                        widgets::text_centered(line, r.x + r.w / 2.0f, y, f.size,
                                               enabled ? LIGHT : GREY);
                        y += advance;
                    }
                    widgets::text_exact(tile.label, r.x + 8.0f * u, r.y + r.h - 8.0f * t,
                                        label_size, GOLD);
                    // At most one tile per frame queues its key, even if several report a click.
                    if (b.clicked && !close) {
                        audio::cue(audio::Cue::Kind::ButtonDown);
                        input::STATE.slot().injected_keys.push_back(tile.key);
                        close = true;
                    }
                }
            };
            draw_tiles(groups.main, l.main, main_fit);
            if (l.toggle) {
                const gfx::Rect r = moved(*l.toggle, inner.x, dy);
                const bool whole = within(r, view);
                if (whole && inside(at, r)) on_control = true;
                const std::string_view label =
                    second_open ? i18n::tr("Hide the keys that have a button on the screen")
                                : i18n::tr("Show the keys that have a button on the screen");
                if (widgets::button(r.x, r.y, r.w, r.h, label, whole && !held))
                    SECONDARY_OPEN.slot() = !second_open;
                // Uses the state read at the start of the frame, because the second group's
                // rectangles were laid out for that state.
                if (second_open) draw_tiles(groups.on_screen, l.second, second_fit);
            }
            if (!rows.empty()) {
                const float text_w = inner.w - 2.0f * l.margin;
                widgets::text_exact(i18n::tr("Other keys and mouse"), x0, l.heading_y + dy,
                                    17.0f * t, GOLD);
                for (std::size_t j = 0; j < rows.size(); ++j) {
                    // A row is a band of one pitch; its text sits on the
                    // band's first baseline.
                    const float top = l.row_y[j] + dy;
                    if (top + l.row_pitch < view.y || top > view.y + view.h) continue;
                    const float y = top + 17.0f * t;
                    // Here the keys are filled in before the lookup, unlike the description, which
                    // is looked up with its placeholders. The second filling in translated handles
                    // placeholders that the translation itself brings.
                    const std::string filled = fill_keys(rows[j].key_text);
                    const std::string keys = translated(filled);
                    const std::string what = translated(rows[j].what);
                    // The description's baseline is 36t below the band's top, inside the 42t
                    // pitch.
                    if (un.portrait) {
                        widgets::text_fit(keys, x0, y, text_w, 16.0f * t, KEY_TEXT);
                        widgets::text_fit(what, x0, y + 19.0f * t, text_w, 16.0f * t, GREY);
                    } else {
                        // Keys take 42 % of the width less a gap of 8u, and descriptions the rest,
                        // so the two columns line up from row to row.
                        const float left = 0.42f * text_w;
                        widgets::text_fit(keys, x0, y, left - 8.0f * u, 16.0f * t, KEY_TEXT);
                        widgets::text_fit(what, x0 + left, y, text_w - left, 16.0f * t, GREY);
                    }
                }
            }
        }

        // The bottom strip and the closing hint.
        const float strip_y = inner_bottom - 40.0f * u - l.bottom;
        if (world_map) {
            const float bw = std::min(inner.w - 2.0f * l.margin, 300.0f * u);
            const gfx::Rect r{inner.x + (inner.w - bw) / 2.0f, strip_y, bw, l.bottom};
            if (inside(at, r)) on_control = true;
            if (widgets::button(r.x, r.y, r.w, r.h, i18n::tr("Change the keys…"), !held)) {
                // Only a request is left here; the overlay closes in the same frame.
                hotkeys::KEYS_ASKED.slot() = true;
                close = true;
            }
        } else {
            widgets::text_fit(i18n::tr("Keys change in: Options → Other → Keys…"), x0,
                              strip_y + l.bottom / 2.0f + 6.0f * t, inner.w - 2.0f * l.margin,
                              16.0f * t, GREY);
        }
        widgets::text_centered(translated("{Help}, Esc or a click closes this list"),
                               inner.x + inner.w / 2.0f, inner_bottom - 12.0f * u, 15.0f * t, GREY);

        // Closing.
        if (take_closing_keys() || widgets::OUTSIDE_TAP.slot() || styled.closed) close = true;
        // A press anywhere else closes the overlay, inside the window or out. The click that
        // opened it is still reported in the first frame, hence the test of opened_now.
        if (!opened_now && !held && !on_control &&
            input::is_mouse_button_pressed(input::Button::Left))
            close = true;
        // Tiles, buttons, keys and clicks all end here, so no way of closing leaves old scroll
        // state behind.
        if (close) close_reset();
        return close;
    });
}

// The Help key is looked up at each call, so a key the player has rebound closes the overlay too.
bool take_closing_keys() {
    const auto help = static_cast<input::KeyCode>(keymap::key(keymap::Action::Help));
    bool pressed = false;
    // The call stands before the `||` so that it runs for all three keys; the other way round, the
    // first press found would leave the later keys untaken.
    for (const input::KeyCode key : {help, widgets::keys::ESCAPE, BACK_KEY})
        pressed = input::take_key_press(key) || pressed;
    return pressed;
}

}  // namespace ui::hotkeys
