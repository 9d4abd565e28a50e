/*
 * Places and draws the window with the list of saves, and reports which row, pin or delete sign
 * was clicked. Book::at works out the geometry through place() and draws the frame; the caller
 * then calls page() and after it rows(), because the page's background would cover rows drawn
 * earlier. Offsets are window units from the window's top left corner, turned into pixels by k; on
 * an upright touch screen they are derived from dp. The caller owns the scroll position, which
 * rows() corrects before it picks what to draw. Between frames this code keeps just its textures
 * and the fitted titles.
 */
#include "ui/games/saves/book.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/image.h"
#include "gfx/texture.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "runtime/local.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/sharp.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/kit/text_edit.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/options/options_apply.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::saves {

namespace {

#include "ui/games/saves/delete_art.inc"
#include "ui/games/saves/pin_art.inc"

constexpr gfx::Color BOOK_WHITE{1, 1, 1, 1};
constexpr gfx::Color BOOK_TITLE_INK{155 / 255.0f, 1.0f, 155 / 255.0f, 1.0f};
constexpr gfx::Color BOOK_HINT_INK{0.93f, 0.9f, 0.82f, 1.0f};
constexpr gfx::Color BOOK_NOTE_INK{0.96f, 0.91f, 0.76f, 1.0f};

gfx::Color book_rgb(int r, int g, int b, float a = 1) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

// The text factor has a floor of 1, so a smaller text setting does not shrink the rows.
float book_t() {
    return std::max(1.0f, display::TEXT_SIZE.load());
}

bool book_tall() {
    return frame_state::screen_h() > frame_state::screen_w();
}

// The portrait layout's scale when it applies.
std::optional<float> portrait_s() {
    if (display::DP.load() <= 0 || !book_tall()) return std::nullopt;
    // The height is the fixed 482 units of the window at text factor 1 (443 + 28 + 11).
    // book_height() calls this function, so its result cannot be used here. A scale of 0 or less
    // is refused because callers divide by it.
    const auto p = window_layout::portrait_game_now(BOOK_W, 482);
    if (!p || p->s <= 0) return std::nullopt;
    return p->s;
}

// Two of the program's embedded pictures, made once in each window.
struct TexturePair {
    std::optional<gfx::Texture> first;
    std::optional<gfx::Texture> second;
    bool tried = false;
};
inline constinit local::Local<TexturePair> PINS{[] { return TexturePair{}; }};
inline constinit local::Local<TexturePair> DELETE_SIGNS{[] { return TexturePair{}; }};

std::optional<gfx::Texture> embedded_texture(std::span<const std::uint8_t> png) {
    auto image = gfx::decode_png(png);
    if (!image) return std::nullopt;
    return gfx::Texture::from_image(*image, gfx::Filter::Nearest);
}

// One picture of CELL's pair (the second when `second`), drawn whole into r.
template <const auto& CELL>
void draw_embedded(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second_png,
                   bool second, gfx::Rect r, gfx::Color color) {
    // Textures of a window closed since are made again in this one.
    gfx::empty_on_window_close<CELL>();
    TexturePair& p = CELL.slot();
    if (!p.tried) {
        // Set before decoding, so a picture that cannot be decoded is not tried again in each
        // frame; it is simply not drawn.
        p.tried = true;
        p.first = embedded_texture(first);
        p.second = embedded_texture(second_png);
    }
    const std::optional<gfx::Texture>& tex = second ? p.second : p.first;
    if (!tex) return;
    paint::image_plain(*tex,
                       {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
                       r, color);
}

void book_picture(std::string_view name, gfx::Rect r) {
    if (auto tex = chrome::win(name))
        sharp::draw(*tex, r.x, r.y, BOOK_WHITE, {gfx::Vec2{r.w, r.h}});
}

// The install's delete sign, or without it the program's own.
void delete_sign(gfx::Rect r, bool held) {
    if (chrome::win("LSign-Delete")) {
        book_picture(held ? "LSign-Delete-Down" : "LSign-Delete", r);
        return;
    }
    draw_embedded<DELETE_SIGNS>(DELETE_SIGN, DELETE_SIGN_DOWN, held, r, BOOK_WHITE);
}

bool hovered_hint(bool hovered, std::string_view text) {
    if (!hovered || !widgets::HINTS.slot() || !input::hint_hover()) return false;
    const widgets::TipLines lines{{std::string(text), BOOK_HINT_INK}};
    ka_font::with_face(ka_font::Face::Sans,
                       [&] { widgets::tooltip_content(lines, widgets::hint_fade(lines, 1.0f)); });
    return true;
}

// The size of a row text: fitted to `width` below `base`, grown with t.
float grown_size(std::string_view text, float width, float base, float t) {
    float size = widgets::fit_size(text, width, base);
    // Growth goes in whole steps up to t times the fitted size, as long as the text fits. With a
    // fitted size of 16 and t = 1.5 the limit is 24; with t = 1.1 it is 17.6, so the size stops at
    // 17.
    if (t > 1) {
        const float most = size * t;
        while (size + 1 <= most && widgets::measure(text, size + 1).width <= width) size += 1;
    }
    return size;
}

// A row title's size, cut and width, kept while the title, its room and the
// font stay as they were, so that a long name is measured once per change
// rather than every frame. The probe's width stands for the font: it changes
// with the face, the font files and the metrics in use.
struct FittedTitle {
    std::string title;
    float width = 0, base = 0, t = 0, probe = 0;
    bool fixed = false;  // the size is `base` as it is (upright)
    float size = 0;
    std::string shown;
    float shown_width = 0;
};

// The reference holds until the next call, which may erase or move the kept entries; page_rows is
// done with it before it goes on to the next row.
const FittedTitle& fitted_title(const std::string& title, float width, float base, float t,
                                bool fixed) {
    thread_local std::vector<FittedTitle> kept;
    const float probe = widgets::measure("Wя8 ", base).width;
    for (const FittedTitle& f : kept)
        if (f.width == width && f.base == base && f.t == t && f.fixed == fixed &&
            f.probe == probe && f.title == title)
            return f;
    constexpr std::size_t KEPT = 48;
    // When full, the entry added earliest goes first, however recently it was used.
    if (kept.size() >= KEPT) kept.erase(kept.begin());
    FittedTitle f{title, width, base, t, probe, fixed};
    f.size = fixed ? base : grown_size(title, width, base, t);
    f.shown = widgets::ellipsize(title, width, f.size);
    f.shown_width = widgets::measure(f.shown, f.size).width;
    kept.push_back(std::move(f));
    return kept.back();
}

// Mark 0 draws a cloud of three circles on a bar, mark 1 an arrow pointing up from a base line.
// Other values draw nothing.
void cloud_mark(gfx::Rect r, std::uint8_t mark) {
    if (mark == 0) {
        const gfx::Color c{0.55f, 0.8f, 1.0f, 1.0f};
        const float cy = r.y + r.h * 0.55f;
        paint::circle(r.x + r.w * 0.35f, cy, r.w * 0.2f, c);
        paint::circle(r.x + r.w * 0.62f, cy - r.h * 0.08f, r.w * 0.24f, c);
        paint::circle(r.x + r.w * 0.85f, cy + r.h * 0.04f, r.w * 0.14f, c);
        paint::fill({r.x + r.w * 0.2f, cy, r.w * 0.7f, r.h * 0.22f}, c);
    } else if (mark == 1) {
        const gfx::Color c{0.95f, 0.78f, 0.3f, 1.0f};
        const float cx = r.x + r.w / 2;
        paint::fill({cx - r.w * 0.08f, r.y + r.h * 0.35f, r.w * 0.16f, r.h * 0.5f}, c);
        paint::fill({r.x + r.w * 0.2f, r.y + r.h * 0.85f, r.w * 0.6f, r.h * 0.1f}, c);
        paint::triangle({cx, r.y + r.h * 0.05f}, {cx - r.w * 0.3f, r.y + r.h * 0.4f},
                        {cx + r.w * 0.3f, r.y + r.h * 0.4f}, c);
        paint::triangle({cx, r.y + r.h * 0.15f}, {cx - r.w * 0.15f, r.y + r.h * 0.35f},
                        {cx + r.w * 0.15f, r.y + r.h * 0.35f}, c);
    }
}

}  // namespace

float book_height(bool grow) {
    const float t = book_t();
    // DP divided by the scale turns dp into window units: with DP 2 and scale 1 the height is 60 +
    // 872 = 932.
    if (auto s = portrait_s()) return 60 + 436 * display::DP.load() / *s;
    // Larger text adds room for a second row of buttons, 6 units apart. At t = 1.5 the height is
    // 443 + 42 + 6 + 42 + 11 = 544 units, against 496 without grow; at t = 1 both give 482.
    if (grow && t > 1) return 443 + 28 * t + 6 + 28 * t + 11;
    return 443 + 28 * t + 11;
}

Book Book::place(bool in_game, bool grow, std::uint8_t variant) {
    Book b;
    b.dp = display::DP.load();
    b.k = chrome::k();
    b.text_factor = book_t();
    const float H = book_height(grow);
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    b.w = BOOK_W * b.k;
    b.h = H * b.k;
    std::optional<window_layout::Placement> p;
    // The map and the title screen have their own layouts. In each the upright one is tried first,
    // then the sideways one.
    if (in_game) {
        p = window_layout::portrait_game_now(BOOK_W, H);
        if (!p) p = window_layout::sideways_game_now(BOOK_W, H);
    } else {
        p = window_layout::portrait_title_now(BOOK_W, H);
        if (!p) p = window_layout::sideways_now(BOOK_W, H);
    }
    if (p) {
        b.x = p->x;
        b.y = p->y;
        b.w = p->w;
        b.h = p->h;
    } else {
        // With no layout the window is centred across. In a game it is also centred in the height
        // above the bar, but not past the top edge. On the title screen it hangs 190 units down
        // unless that would push it off the bottom: at k = 1, a 482-high window on a 600-high
        // screen starts at 118.
        b.x = (sw - b.w) / 2;
        b.y = in_game ? std::max((sh - chrome::bar_height() - b.h) / 2, 0.0f)
                      : std::min(190 * b.k, sh - b.h);
    }
    // What the window has beyond 482 units; at() subtracts it so that the frame lines keep their
    // distance from the top.
    b.extra_height = (H - 482) * b.k;

    const std::optional<float> s = portrait_s();
    if (!s) {
        b.layout = 2;
        b.buttons_y = 443;
        b.button_height = 28 * b.text_factor;
        if (variant == 0) {
            b.list_height = 350;
            b.line_y = 426;
        } else {
            // The list starts at 60 and has to end 16 units above the line, hence line_y - 76: a
            // line at 397.2125 gives a list 321.2125 high.
            b.line_y = b.dp > 0 ? 418.8125f - 14 * b.dp / b.k : 397.2125f;
            b.list_height = b.line_y - 76;
            b.tab_room = 1;
        }
    } else {
        // u is one dp in window units. Each value builds on the one before, from the buttons
        // upward, so the order matters. With u = 1 and variant 0 the buttons are at 438, the line
        // at 428 and the list is 360 high; the 46-high buttons end at 484, 12 short of the
        // window's 496.
        const float u = b.dp / *s;
        b.portrait_scale = *s;
        b.layout = variant;
        b.buttons_y = 60 + 378 * u;
        b.line_y = variant == 0 ? b.buttons_y - 10 * u : b.buttons_y - 14 * u - 24.1875f;
        b.list_height = b.line_y - 60 - 8 * u;
        b.button_height = 46 * u;
    }

    // The on-screen keyboard lifts the window.
    const float kb = display::KEYBOARD.load();
    // The window moves only when its bottom would lie under the keyboard. fit is the top that sets
    // the bottom right on the keyboard's edge: a screen of 800, a keyboard of 300 and a window of
    // 482 give 18.
    if (kb > 0 && b.y + b.h > sh - kb) {
        const float safe = display::safe_insets().top;
        const float fit = sh - kb - b.h;
        if (fit >= safe) {
            b.y = std::min(b.y, fit);
        } else {
            // There is no room for the whole window, so its title goes off the top and the first
            // row lands at the safe edge. page_top therefore has to match the offset of row 0 in
            // row_rect: 64, or 60 plus 4 dp when upright. The min keeps the window from being
            // moved down.
            const float page_top = s ? 60 + 4 * b.dp / *s : 64;
            b.y = std::min(b.y, safe - page_top * b.k);
        }
    }
    return b;
}

Book Book::at(std::string_view title, bool in_game, bool grow, std::uint8_t variant) {
    Book b = place(in_game, grow, variant);
    const chrome::Styled styled =
        chrome::window_styled({b.x, b.y, b.w, b.h}, title, 0, true, {}, 1.0f);
    b.close_clicked = styled.closed ? 1 : 0;
    const float o = chrome::opx();
    // These lines are measured from the bottom, less the extra height. Where o equals k, the
    // separator lands at 482 - 56 = 426 units, the line_y of variant 0. The other arrangements
    // measure from line_y directly.
    if (b.layout == 2 && variant == 0) {
        chrome::steel_outline(
            {b.x + 2 * o, b.y + b.h - 56 * o - b.extra_height, b.w - 4 * o, 2 * o}, o, 1, o);
        chrome::steel_outline(
            {b.x + 4 * o, b.y + 31 * o, b.w - 8 * o, (b.h / o - 89) * o - b.extra_height}, o, 1, o);
    } else {
        const float line = b.y + b.line_y * b.k;
        chrome::steel_outline({b.x + 2 * o, line, b.w - 4 * o, 2 * o}, o, 1, o);
        chrome::steel_outline(
            {b.x + 4 * o, b.y + 31 * o, b.w - 8 * o, line - 4 * o - (b.y + 31 * o)}, o, 1, o);
    }
    return b;
}

std::size_t Book::shown() const {
    const float t = text_factor;
    if (!portrait()) {
        // The last row needs its height of 27 but not the full pitch of 29, so it is set aside and
        // added back as the 1. A list of 350 at t = 1 gives 319 / 29 = 11, plus 1 is 12; at t = 2
        // it gives 5 + 1 = 6. The result is at least 1 and at most PAGE_ROWS.
        const float n = std::floor((list_height - 4 - 27 * t) / (29 * t)) + 1;
        return std::clamp<std::size_t>(static_cast<std::size_t>(std::max(n, 1.0f)), 1, PAGE_ROWS);
    }
    const float u = dp / portrait_scale;
    const float n = std::floor((list_height - 6 * u) / (36 * u));
    return static_cast<std::size_t>(std::max(n, 1.0f));
}

// i counts from the top of the page, not from the start of the list; callers subtract the first
// row shown. At t = 1, i = 2 begins 64 + 58 = 122 units down. The 2 units between rows belong to
// neither of them.
gfx::Rect Book::row_rect(std::size_t i) const {
    const float fi = static_cast<float>(i);
    if (!portrait()) {
        const float t = text_factor;
        return {x + 17 * k, y + (64 + fi * 29 * t) * k, 560 * k, 27 * t * k};
    }
    const float u = dp / portrait_scale;
    const float p = 36 * u;
    return {x + 17 * k, y + (60 + 4 * u + fi * p) * k, 560 * k, (p - 2 * u) * k};
}

void Book::page(std::string_view first_title, std::string_view second_title) const {
    const gfx::Rect r{x + 17 * k, y + 60 * k, 560 * k, list_height * k};
    // Without the picture, the page is made up of paper, sides and a frame. The silver frame goes
    // round either one.
    if (auto tex = chrome::win("S_Save")) {
        sharp::draw(*tex, r.x, r.y, BOOK_WHITE, {gfx::Vec2{r.w, r.h}});
    } else {
        chrome::surface_alpha(r, chrome::SurfaceKind::BoxPaper, 1.0f);
        chrome::text_box_sides(r);
        chrome::text_box_frame(r);
    }
    chrome::silver_frame(r, chrome::opx());
    ka_font::with_face(ka_font::Face::Caption, [&] {
        const auto draw = [&](float size) {
            // The 560-wide page starts at 17, so 157 and 437 are the middles of its two halves.
            // The row texts use the same centres.
            chrome::shadow_centered(first_title, x + 157 * k, y + 53 * k, size, BOOK_TITLE_INK);
            chrome::shadow_centered(second_title, x + 437 * k, y + 53 * k, size, BOOK_TITLE_INK);
        };
        if (portrait()) {
            ka_font::with_legacy_metrics([&] { draw(14 * dp); });
        } else {
            draw(16 * k);
        }
    });
}

Book::Clicks Book::rows(std::span<const Row> rows, std::optional<std::size_t> selected,
                        std::size_t& first_row, bool buttons, std::string_view note) const {
    // The note counts as one more row, so the list can scroll far enough to show it: 12 saves and
    // a note on a page of 12 can scroll by one. Scrolling comes first because it may change
    // first_row.
    scroll(first_row, rows.size() + (note.empty() ? 0 : 1));
    // With just the note left on the page, first_row equals rows.size(); the min then gives an
    // empty span instead of one starting past the end.
    const std::size_t n = std::min(shown(), rows.size() - std::min(first_row, rows.size()));
    const Clicks clicks =
        page_rows(rows.subspan(std::min(first_row, rows.size()), n), first_row, selected, buttons);
    if (!note.empty()) note_row(note, rows.size(), first_row);
    return clicks;
}

void Book::note_row(std::string_view text, std::size_t at, std::size_t first_row) const {
    // The first comparison has to come before the subtraction, which is unsigned and would wrap
    // for a note above the page.
    if (text.empty() || at < first_row || at - first_row >= shown()) return;
    const gfx::Rect r = row_rect(at - first_row);
    const float room = r.w - 12 * k;
    const float base = portrait() ? 13 * dp : 14 * k;
    ka_font::with_face(ka_font::Face::Sans, [&] {
        const float size = widgets::fit_size(text, room, base);
        const std::string cut = widgets::ellipsize(text, room, size);
        ka_font::legacy_metrics_if(portrait(), [&] {
            chrome::shadow_centered(cut, r.x + r.w / 2, r.y + r.h / 2 + 0.36f * size, size,
                                    BOOK_NOTE_INK);
        });
    });
}

void Book::scroll(std::size_t& first_row, std::size_t total) const {
    const std::size_t n = shown();
    const float t = text_factor;
    // The distance between two rows in pixels, which must agree with row_rect for a swipe to move
    // the list by whole rows.
    const float pitch = portrait() ? 36 * dp / portrait_scale * k : 29 * t * k;
    const gfx::Rect area{x + 17 * k, y + 60 * k, 574 * k, list_height * k};
    input::swipe_area(area, {3, pitch});
    const bool blocked = widgets::BLOCKED.slot();
    if (!blocked && !input::HELD.slot() && widgets::pointer_in_rect(area)) {
        // One row per frame, however far the wheel turned. Going down stops when the last row is
        // on the page.
        const float wheel = widgets::wheel();
        if (wheel < 0 && first_row + n < total) ++first_row;
        if (wheel > 0 && first_row > 0) --first_row;
    }
    std::uint64_t first = first_row;
    widgets::scrollbar({x + 579 * k, y + 60 * k, 12 * k, list_height * k}, first, n, total);
    first_row = static_cast<std::size_t>(first);
    // Catches a position left over from a longer list: row 9 of what are now 5 rows becomes 4, and
    // an empty list gives 0.
    if (first_row >= total) first_row = total == 0 ? 0 : total - 1;
}

Book::Clicks Book::page_rows(std::span<const Row> page, std::size_t first_row,
                             std::optional<std::size_t> selected, bool buttons) const {
    Clicks out;
    const float t = text_factor;
    // i is the place in the whole list, and the clicks are reported as such; page and row_rect
    // take it less first_row.
    for (std::size_t i = first_row; i < first_row + std::min(page.size(), shown()); ++i) {
        const Row& row = page[i - first_row];
        const gfx::Rect r = row_rect(i - first_row);
        const bool is_selected = selected && *selected == i;
        const bool with_buttons = is_selected && buttons && !row.locked;
        const float side = 22 * t * k;
        const float right = r.x + r.w;
        gfx::Rect hit = r;
        // The row's own click area ends exactly where the pin begins, so pressing the pin or the
        // delete sign does not press the row.
        if (with_buttons) hit.w -= 2 * side + 10 * k;
        const widgets::ButtonFlags flags = widgets::button_state(hit, true);

        // The background.
        if (is_selected) {
            // Eight bands, strongest in the middle, stand in for a vertical gradient. Each is half
            // a pixel taller than its share, so that no gap shows between them.
            static constexpr float BANDS[8] = {0.6f,    0.6714f, 0.7429f, 0.8143f,
                                               0.8143f, 0.7429f, 0.6714f, 0.6f};
            const float band = r.h / 8;
            for (int b = 0; b < 8; ++b) {
                paint::fill({r.x, r.y + static_cast<float>(b) * band, r.w, band + 0.5f},
                            gfx::Color{0.12f, 0.2f, 0.62f, BANDS[b]});
            }
        } else if (flags.down) {
            paint::fill(r, gfx::Color{0.16f, 0.24f, 0.54f, 0.55f});
        } else if (flags.hovered) {
            paint::fill(r, gfx::Color{0.1f, 0.15f, 0.45f, 0.35f});
        }

        // The selected row's buttons.
        bool button_hit = false;
        if (with_buttons) {
            const gfx::Rect pin{right - 2 * side - 10 * k, r.y + (r.h - side) / 2, side, side};
            const gfx::Rect del{right - side - 4 * k, r.y + (r.h - side) / 2, side, side};
            const widgets::ButtonFlags pf = widgets::button_state(pin, true);
            draw_pin(pin, row.pinned, pf.down);
            if (pf.clicked) {
                out.pinned = i;
                button_hit = true;
            }
            hovered_hint(pf.hovered,
                         row.pinned ? i18n::tr("Unpin the save (P)")
                                    : i18n::tr("Pin the save (P): it is never overwritten, stays "
                                               "on top and is not counted in the save limit"));
            const widgets::ButtonFlags df = widgets::button_state(del, true);
            delete_sign(del, df.down);
            if (df.clicked) {
                out.deleted = i;
                button_hit = true;
            }
            hovered_hint(df.hovered, own("LoadGame", "DeleteHint", "Delete the saved game"));
        }

        // The marks.
        const float mark = 18 * t * k;
        float left_edge = r.x + 6 * k;
        // When the row has its buttons, the pin button already shows the state. left_edge moves
        // below in either case, so the texts leave the same room.
        if (row.pinned && !with_buttons) {
            draw_pin({r.x + 6 * k, r.y + (r.h - mark) / 2, mark, mark}, true, false);
        }
        if (row.pinned) left_edge += 4 * k + mark;
        if (row.cloud <= 1) {
            // On a selected row the mark stands left of the place for the two buttons (2 × 22 = 44
            // units at t = 1); otherwise it stands at the left, after a pin if there is one. Only
            // in the second case does it take room from the texts' left side.
            const float cx = is_selected ? right - 10 * k - 44 * t * k - 4 * k - mark
                                         : r.x + 6 * k + (row.pinned ? 4 * k + mark : 0);
            cloud_mark({cx, r.y + (r.h - mark) / 2, mark, mark}, row.cloud);
            if (!is_selected) left_edge += 4 * k + mark;
        }

        // The texts.
        const float alpha = row.busy ? 0.55f : 1.0f;
        gfx::Color title_ink =
            is_selected ? book_rgb(255, 255, 245, alpha) : book_rgb(255, 255, 155, alpha);
        if (row.new_entry)
            title_ink =
                is_selected ? book_rgb(150, 180, 240, alpha) : book_rgb(150, 150, 150, alpha);
        const gfx::Color detail_ink =
            is_selected ? book_rgb(230, 255, 220, alpha) : book_rgb(230, 230, 130, alpha);
        const gfx::Color time_ink =
            is_selected ? book_rgb(235, 195, 165, alpha) : book_rgb(235, 165, 75, alpha);
        const float mid = r.y + r.h / 2;
        float title_end = x + 267 * k;
        ka_font::with_face(ka_font::Face::Body, [&] {
            const float width = 220 * k;
            const FittedTitle& fitted = portrait()
                                            ? fitted_title(row.title, width, 15 * dp, t, true)
                                            : fitted_title(row.title, width, 16 * k, t, false);
            const float size = fitted.size;
            // A row being typed in is cut around its caret so the caret stays in view; the other
            // titles use the kept cut with its ellipsis.
            std::string shown_title =
                row.caret ? caret_window(row.title, *row.caret, width, size) : fitted.shown;
            const float base = mid + 0.36f * size;
            const float tw =
                row.caret ? widgets::measure(shown_title, size).width : fitted.shown_width;
            const float tx = x + 157 * k - tw / 2;
            title_end = tx + tw;
            // The selection is given in bytes of the full title, so it is painted only when the
            // title is shown uncut.
            if (row.selection && shown_title == row.title) {
                const std::string_view all(row.title);
                const float a = widgets::measure(all.substr(0, row.selection->first), size).width;
                const float e = widgets::measure(all.substr(0, row.selection->second), size).width;
                paint::fill({tx + a, base - 0.82f * size, e - a, 1.05f * size},
                            gfx::Color{0.2f, 0.32f, 0.62f, 0.85f});
            }
            ka_font::legacy_metrics_if(t > 1 || portrait(), [&] {
                chrome::shadow_text(shown_title, tx, base, size, title_ink);
            });
        });
        const float centre = x + 437 * k;
        float right_edge = r.x + r.w - 6 * k;
        // A selected row gives up this room whether or not its buttons and cloud mark are drawn.
        if (is_selected) right_edge -= 4 * k + mark + 10 * k + 44 * t * k;
        // The widest column centred on `centre` that stays between both edges is twice the smaller
        // distance, capped at 250 units. Unselected, with the window at x = 0, k = 1 and t = 1,
        // the right edge is 571, so 2 × 134 = 268 is capped to 250. Selected, the edge moves to
        // 495 and leaves 2 × 58 = 116.
        const auto column_in = [&](float left, float right_end) {
            return std::max(0.0f,
                            std::min(2 * std::min(centre - left, right_end - centre), 250 * k));
        };
        const float column = column_in(left_edge, right_edge);
        // The room right of the title's column, for a line that its own
        // column (narrowed by the selected row's buttons) would cut.
        const float wide_left = x + 267 * k;
        const float wide = std::max(0.0f, right_edge - wide_left);
        // The room right of the title itself, for a line both would cut.
        const float free_left = std::min(title_end + 8 * k, wide_left);
        const float free = std::max(0.0f, right_edge - free_left);
        // The rooms the row has unselected, whose sizes a selected row keeps.
        const float own_right = r.x + r.w - 6 * k;
        // Unselected, the cloud mark would stand at the left, so its room is taken off here for a
        // selected row too. Without that, the size could change with the selection.
        const float own_left = left_edge + (is_selected && row.cloud <= 1 ? 4 * k + mark : 0.0f);
        const float own_column = column_in(own_left, own_right);
        const float own_wide = std::max(0.0f, own_right - wide_left);
        // The size a line has unselected: its column's, or the wide room's
        // for a line that column would cut (as on the desktop, a line too
        // long for its room is first drawn smaller, down to 70 % of its
        // size, then cut), and its width at that size.
        const auto kept = [&](const std::string& text, ka_font::Face face) {
            return ka_font::with_face(face, [&] {
                const auto size_in = [&](float room) {
                    return portrait() ? widgets::fit_size(text, room, 13 * dp)
                                      : grown_size(text, room, 11 * k, t);
                };
                // Sized from the unselected rooms, so a line does not change size when its row is
                // clicked.
                float size = size_in(own_column);
                if (own_wide > own_column && widgets::measure(text, size).width > own_column)
                    size = size_in(own_wide);
                return std::pair{size, widgets::measure(text, size).width};
            });
        };
        const auto [detail_size, detail_width] = kept(row.detail, ka_font::Face::SansBold);
        const auto [time_size, time_width] = kept(row.time, ka_font::Face::Sans);
        // Both lines at those sizes in the column where they fit, else in
        // the wider rooms, cut to the last.
        const float width = std::max(row.detail.empty() ? 0.0f : detail_width,
                                     row.time.empty() ? 0.0f : time_width);
        float room = column;
        float middle = centre;
        // One room serves both lines, picked by the longer, so they stay centred on each other. In
        // the selected row worked out above, a 150-wide line passes the column of 116 and takes
        // the wide room of 495 - 267 = 228, centred at 381.
        if (wide > column && width > column) {
            room = wide;
            middle = wide_left + wide / 2;
        }
        if (free > room && width > room) {
            room = free;
            middle = free_left + free / 2;
        }
        const auto second = [&](const std::string& text, float size, float yy, ka_font::Face face,
                                gfx::Color ink) {
            if (text.empty()) return;
            ka_font::with_face(face, [&] {
                // The size was chosen for the unselected row, so the line can still be too long
                // for this room and is cut here.
                const std::string cut = widgets::ellipsize(text, room, size);
                chrome::shadow_centered(cut, middle, yy, size, ink);
            });
        };
        second(row.detail, detail_size, r.y + 0.42f * r.h, ka_font::Face::SansBold, detail_ink);
        second(row.time, time_size, r.y + 0.9f * r.h, ka_font::Face::Sans, time_ink);

        // The load sign.
        if (is_selected && !row.locked) {
            const gfx::Rect sign{r.x + 4 * k, r.y + (r.h - side) / 2, side, side};
            book_picture("LSign-Load", sign);
            // Darkened only while the press is held with the pointer still on the row.
            if (flags.down && flags.hovered) paint::fill(sign, gfx::Color{0, 0, 0, 0.28f});
        }

        // A click that went to the pin or the delete sign is not reported as a row click as well.
        if (flags.clicked && !button_hit) out.clicked = i;
    }
    return out;
}

void draw_pin(gfx::Rect rect, bool pinned, bool held) {
    // An unpinned sign is drawn fainter until it is held down.
    draw_embedded<PINS>(PIN_OFF, PIN_ON, pinned, rect,
                        gfx::Color{1, 1, 1, pinned || held ? 1.0f : 0.7f});
}

// Cuts a long text to the part around the caret that fits the width, by whole characters and
// without an ellipsis.
std::string caret_window(std::string_view text, std::size_t caret, float width, float size) {
    const std::vector<float> xs = text_edit::caret_xs(text, size);
    // There is one more caret position than there are characters, the last being the text's right
    // end.
    const std::size_t count = xs.empty() ? 0 : xs.size() - 1;
    if (count == 0 || xs[count] - xs[0] <= width) return std::string(text);
    // The character at the caret, which is the caret mark itself in the save window's name row,
    // has to stay visible, so the window must reach one position past it. With ten characters 10
    // wide, a width of 50 and the caret at 7, m is 8 and start moves to 3; end then stops at 8.
    // With the caret at 0 the first five characters are shown.
    const std::size_t m = std::min(count, caret + 1);
    std::size_t start = 0;
    while (start < m && xs[m] - xs[start] > width) ++start;
    std::size_t end = start;
    while (end < count && xs[end + 1] - xs[start] <= width) ++end;
    // The positions count characters; the cut needs bytes, so that a multi-byte letter is not
    // split.
    const std::size_t from = text_edit::byte_of(text, start);
    const std::size_t to = text_edit::byte_of(text, end);
    return std::string(text.substr(from, to - from));
}

}  // namespace ui::saves
