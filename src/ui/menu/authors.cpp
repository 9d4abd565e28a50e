/*
 * Draws the authors window for one frame and tells the caller whether to close it. The picture's
 * two images are merged into a pair of textures, kept in CREDITS until the window closes, and
 * scrolled by time plus the user's own moves, which CREDITS_NUDGE carries between frames. The
 * names go beside or below the window, wherever there is space. SHOWN receives the layout just
 * drawn.
 */
#include "ui/menu/authors.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "gfx/window.h"
#include "runtime/i18n.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/pan.h"
#include "ui/draw/sharp.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/cursor.h"
#include "ui/kit/paint.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/menu/options/options_controls.h"

namespace ui::main_menu {

namespace {

// Position decides the heading: entry 0 is the developer, 1 and 2 are contributors and the rest
// are thanked players. Reordering the list moves names between sections.
constexpr std::array<std::string_view, 12> CREDIT_NAMES = {
#include "ui/menu/credits_names.inc"
};

constexpr gfx::Color HEADING{1.0f, 0.82f, 0.42f, 1.0f};

std::optional<Credits> load_credits() {
    const auto colour = chrome::image("Windows/Credits_Color.lit");
    const auto alpha = chrome::image("Windows/Credits_Alpha.lit");
    if (!colour || !alpha) return std::nullopt;
    auto bytes = credit_bytes(alpha->rgba, alpha->width, alpha->height, colour->rgba, colour->width,
                              colour->height);
    if (!bytes) return std::nullopt;
    Credits c;
    c.shade = gfx::Texture::make(bytes->w, bytes->h, bytes->shade, gfx::Filter::Linear);
    c.colour = gfx::Texture::make(bytes->w, bytes->h, bytes->colour, gfx::Filter::Linear);
    return c;
}

// The textures are loaded on first use and dropped when the window closes, through a hook
// registered once. The slot holds an optional inside an optional, so a failed load is remembered
// as an empty result and not tried again each frame.
const std::optional<Credits>& credits() {
    // Made again in the next window, from the art it has.
    static const bool hooked = (gfx::on_window_close([] { CREDITS.slot().reset(); }), true);
    (void)hooked;
    auto& slot = CREDITS.slot();
    if (!slot) slot = load_credits();
    return *slot;
}

// In Russian the returned view points into `keep`, so the caller's string must outlive every use
// of it.
std::string_view russian_or(std::string_view section, std::string_view key,
                            std::string_view english, std::string& keep) {
    if (i18n::lang() == i18n::Lang::Ru) {
        if (auto v = chrome::window_text(section, key)) {
            keep = std::move(*v);
            return keep;
        }
    }
    return i18n::tr(english);
}

}  // namespace

std::optional<CreditBytes> credit_bytes(const std::vector<std::uint8_t>& alpha, std::uint32_t aw,
                                        std::uint32_t ah, const std::vector<std::uint8_t>& colour,
                                        std::uint32_t cw, std::uint32_t ch) {
    if (aw != cw || ah != ch || aw >= 65536 || ah >= 65536) return std::nullopt;
    // The cast widens the product before it is formed: 40000 * 40000 * 4 is 6.4 billion, too much
    // for 32 bits. Longer buffers are accepted and their tail ignored.
    const std::size_t bytes = static_cast<std::size_t>(aw) * ah * 4;
    if (alpha.size() < bytes || colour.size() < bytes) return std::nullopt;
    CreditBytes out;
    out.w = aw;
    out.h = ah;
    out.shade.assign(bytes, 0);
    out.colour.assign(colour.begin(), colour.begin() + static_cast<std::ptrdiff_t>(bytes));
    for (std::size_t i = 0; i < bytes; i += 4) {
        // The shade stays black and takes the brightest channel of the alpha image as its opacity,
        // so (10, 200, 30) gives 200. The colour image is made opaque because it is added on top
        // of that shade.
        out.shade[i + 3] = std::max({alpha[i], alpha[i + 1], alpha[i + 2]});
        out.colour[i + 3] = 255;
    }
    return out;
}

std::vector<CreditLine> credit_lines() {
    std::vector<CreditLine> lines;
    lines.push_back({std::string(i18n::tr("Morvek developer")), HEADING, 20, 0});
    lines.push_back({std::string(CREDIT_NAMES[0]), gfx::WHITE, 22, 0});
    lines.push_back({std::string(i18n::tr("Contributors")), HEADING, 20, 14});
    for (std::size_t i = 1; i < 3; ++i)
        lines.push_back({std::string(CREDIT_NAMES[i]), gfx::WHITE, 18, 0});
    lines.push_back({std::string(i18n::tr("Thanks to the players")), HEADING, 20, 14});
    for (std::size_t i = 3; i < CREDIT_NAMES.size(); ++i)
        lines.push_back({std::string(CREDIT_NAMES[i]), gfx::WHITE, 18, 0});
    return lines;
}

// `opened` identifies one showing of the window, and a different value starts again with no nudge.
// The nudge is stored after clamping, so time spent at the end does not pile up: with 100
// automatic and a limit of 80 it becomes -20, and at 101 a move of -10 gives 71 at once.
Scroll scroll_offset(Nudge& stored, double opened, double now, float hand, float most) {
    const float nudge = stored.opened == opened ? stored.nudge : 0.0f;
    const float automatic = static_cast<float>((now - opened) * AUTO_SPEED);
    const float offset = std::min(most, std::max(0.0f, nudge + hand + automatic));
    stored.opened = opened;
    stored.nudge = offset - automatic;
    return {offset, stored.nudge};
}

LinesPlace lines_place(const gfx::Rect& window, float screen_w, float screen_h, float k,
                       float title_bottom, const std::vector<CreditLine>& lines) {
    const float m = 16 * k;
    const float E = window.x + window.w;
    const float C = window.y + window.h / 2;
    // Half the height available on both sides of the window's centre, so a side column stays level
    // with it.
    const float H = std::max(0.0f, std::min(C - m, screen_h - m - C));
    // The right side is tried first, then the left, each needing 120 * k between its margins. With
    // k = 1, a screen of 1000 and a window ending at 797, 171 remain and the right side is taken.
    if (screen_w - E - 2 * m >= 120 * k)
        return {gfx::Rect{E + m, C - H, screen_w - E - 2 * m, 2 * H}, 1};
    if (window.x - 2 * m >= 120 * k) return {gfx::Rect{m, C - H, window.x - 2 * m, 2 * H}, 1};
    const float top = window.y + window.h + m;
    const gfx::Rect area{m, top, screen_w - 2 * m, std::max(0.0f, title_bottom - m - top)};
    // Below the window the fewest columns win whose block need not shrink under 0.6: a block 400
    // high in 300 passes at 0.75, one 600 high fails at 0.5. If none passes, every line gets its
    // own column.
    for (std::size_t c = 1; c < lines.size(); ++c) {
        const BlockSize b = columns_size(lines.data(), lines.size(), c, k);
        float scale = 1.0f;
        if (b.height > 0) scale = std::min(scale, area.h / b.height);
        if (b.width > 0) scale = std::min(scale, area.w / b.width);
        if (scale >= 0.6f) return {area, c};
    }
    return {area, lines.size()};
}

// Both rectangles allow for the text size t: the box ends 10 * k above the button, which ends 12 *
// k above the content's bottom.
Parts parts(const gfx::Rect& content, float k, float t) {
    Parts p;
    p.ok = {content.x + content.w / 2 - 44 * k * t, content.y + content.h - (32 * t + 12) * k,
            89 * k * t, 32 * k * t};
    p.box = {content.x + 2 * k, content.y + 2 * k, content.w - 4 * k,
             content.h - 2 * k - (32 * t + 22) * k};
    return p;
}

// `opened` must come from the clock behind backdrop_seconds, since the automatic scroll is their
// difference. When drawing is not possible the window stays open.
bool authors_window(double opened) {
    if (!can_draw()) return false;
    draw_backdrop();
    window_layout::KeepScale keep;
    (void)window_layout::window_scale(false, 594, 480);
    const float k = chrome::k();
    const float t = std::max(1.0f, display::TEXT_SIZE.load());
    const float sw = frame_state::screen_w(), sh = frame_state::screen_h();
    std::string title_keep;
    const std::string_view title = russian_or("Authors", "Title", "About the authors", title_keep);
    const chrome::Styled win = window(title, 594, 480);
    Shown shown;
    shown.content = win.content;
    shown.k = k;
    // The window just drawn is the last entry, and its rectangle is what the credit lines are
    // placed around.
    if (const auto& drawn = chrome::DRAWN_WINDOWS.slot(); !drawn.empty())
        shown.window = drawn.back();
    const Parts at = parts(win.content, k, t);
    shown.parts = at;
    // OK button.
    const std::optional<gfx::Vec2>& virtual_pointer = widgets::POINTER.slot();
    const gfx::Vec2 p = virtual_pointer ? *virtual_pointer : input::mouse_position();
    const bool blocked = widgets::BLOCKED.slot();
    const auto inside = [&p](const gfx::Rect& r) {
        return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
    };
    const bool ok_hovered = !blocked && inside(at.ok);
    std::string ok_keep;
    chrome::marble_button(at.ok, russian_or("Buttons", "Ok", "OK", ok_keep), true, ok_hovered);
    // The picture box.
    const gfx::Rect& box = at.box;
    if (const auto splash = chrome::win("Authors-Splash")) {
        paint::image(*splash, box, gfx::WHITE);
    } else {
        chrome::shaded_text_box(box, 0.6f);
    }
    const bool in_box = inside(box);
    if (const auto& pair = credits()) {
        // Scrolling is measured in picture pixels: with k = 1 a box 375 high shows 375 / 0.9375 =
        // 400 of them, so a picture 1000 high can scroll by 600.
        const float s = 0.9375f * k;
        const float view = box.h / s;
        const float height = static_cast<float>(pair->colour.height());
        const float most = std::max(0.0f, height - view);
        input::swipe_area(box, gestures::SwipeData{0, 0.0f});
        float hand = 0.0f;
        if (in_box) hand -= widgets::wheel() * STEP;
        if (!blocked && !widgets::SWALLOWED.slot()) {
            if (input::is_key_pressed(widgets::keys::DOWN)) hand += STEP;
            if (input::is_key_pressed(widgets::keys::UP)) hand -= STEP;
            if (input::is_key_pressed(widgets::keys::PAGE_DOWN)) hand += 0.8f * view;
            if (input::is_key_pressed(widgets::keys::PAGE_UP)) hand -= 0.8f * view;
        }
        const double now = backdrop_seconds();
        // The clock cursor while the automatic scroll is short of the end.
        if (most > static_cast<float>((now - opened) * AUTO_SPEED))
            cursor::slots().want = cursor::CLOCK;
        const Scroll scroll = scroll_offset(CREDITS_NUDGE.slot(), opened, now, hand, most);
        shown.offset = scroll.offset;
        const float pw = static_cast<float>(pair->colour.width());
        // A picture shorter than the view is drawn at its own height instead of being stretched.
        const float slice = std::min(view, height);
        const gfx::Rect source{0, scroll.offset, pw, slice};
        const gfx::Rect dest{box.x + (box.w - pw * s) / 2, box.y, pw * s, slice * s};
        // The picture may be wider than the box, so it is clipped; the clip is lifted again before
        // the frame and the credit lines are drawn.
        pan::apply_clip(physical_clip(box, gfx::window_open() ? gfx::dpi_scale() : 1.0f));
        // The shade has to come first: it darkens the background, and the additive pass can then
        // only brighten it.
        paint::image(pair->shade, source, dest, gfx::WHITE);
        chrome::additive([&] { paint::image(pair->colour, source, dest, gfx::WHITE); });
        pan::restore_scissor();
    }
    chrome::silver_frame(box, 1);
    // The credit lines.
    const std::vector<CreditLine> lines = credit_lines();
    shown.lines = lines_place(shown.window, sw, sh, k, window_layout::title_bottom(), lines);
    draw_columns(lines.data(), lines.size(), shown.lines.columns, shown.lines.rect, k);
    SHOWN.slot() = shown;
    // Closing.
    bool close = win.closed;
    if (!blocked && !widgets::SWALLOWED.slot() &&
        (widgets::OUTSIDE_TAP.slot() || input::is_key_pressed(widgets::keys::ESCAPE) ||
         input::is_key_pressed(widgets::keys::BACK)))
        close = true;
    if (!blocked && !widgets::SWALLOWED.slot() &&
        (input::is_key_pressed(widgets::keys::RETURN) ||
         input::is_key_pressed(widgets::keys::KP_ENTER)))
        close = true;
    // A click on the picture closes the window just as OK does.
    if (widgets::clicked() && (ok_hovered || in_box)) close = true;
    return close;
}

}  // namespace ui::main_menu
