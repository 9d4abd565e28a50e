/*
 * Places and draws a promotional picture with a caption in the menu, and opens its link when
 * clicked. promotion runs the whole frame: it finds the line v on which the block may rest, picks
 * the caption, has place_promo choose a layout for the screen, then handles the pointer and draws.
 * The layout functions only compute a PromoPlacement, and each stretches the click area over both
 * picture and text. An empty placement means there is no room, and then nothing is drawn or
 * clickable.
 */
#include "ui/menu/promo.h"

#include <algorithm>
#include <array>

#include "gfx/draw.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "telemetry/hub.h"
#include "ui/audio/cue.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/font_slots.h"
#include "ui/text/text.h"

namespace ui::main_menu {

namespace {

constexpr gfx::Color PROMO_GOLD{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color PROMO_CREAM{1.0f, 0.93f, 0.75f, 1.0f};
constexpr gfx::Color PROMO_DARK{0.08f, 0.05f, 0.03f, 1.0f};

float promo_width(std::string_view text, float size) {
    return widgets::measure(text, size).width;
}

std::vector<std::string> promo_wrap(std::string_view text, float width, float size) {
    if (text.empty()) return {};
    return wrap_label(text, width, size);
}

// The first size of `sizes` wrapping to at most `most` lines, else the last.
std::pair<float, std::vector<std::string>> promo_fit(std::string_view text, float width,
                                                     std::array<float, 3> sizes, std::size_t most) {
    for (const float s : sizes) {
        auto lines = promo_wrap(text, width, s);
        if (lines.size() <= most) return {s, std::move(lines)};
    }
    // The last size is accepted however many lines it takes, so callers pass the sizes from
    // largest to smallest, and the block can still exceed `most`.
    return {sizes.back(), promo_wrap(text, width, sizes.back())};
}

// Lines from the text top at x, stepped by 1.25 S.
std::vector<PromoLine> promo_stack(std::vector<std::string> texts, float x, float top, float s) {
    std::vector<PromoLine> out;
    for (std::size_t i = 0; i < texts.size(); ++i)
        out.push_back(
            {std::move(texts[i]), x, top + 1.25f * s * static_cast<float>(i) + 0.85f * s});
    return out;
}

struct PromoOvals {
    float left = 0.0f;
    float right = 0.0f;
};
PromoOvals oval_span(const Frame& f) {
    PromoOvals span{oval_rect_of(f, 0).x, 0.0f};
    for (std::uint32_t i = 0; i < 5; ++i) {
        const gfx::Rect r = oval_rect_of(f, i);
        span.left = std::min(span.left, r.x);
        span.right = std::max(span.right, r.x + r.w);
    }
    return span;
}

// place_promo uses this too when it estimates the band, so both agree on the picture's height.
// With 688 pixels between the margins and dp = 2 it is 300, as 45% would be 309.6.
float upright_picture_width(const Frame& f) {
    const float e = f.inset_left + 16 * f.k;
    const float b = f.w - f.inset_right - 16 * f.k;
    return std::min(150 * f.dp, (b - e) * 0.45f);
}

}  // namespace

// Falls back to the other language when the wanted caption is empty; if both are empty the text is
// too, and the picture stands alone.
std::string_view promo_text(const PromoView& promo, bool russian) {
    const std::string_view own = russian ? promo.caption_ru : promo.caption_en;
    return own.empty() ? (russian ? promo.caption_en : promo.caption_ru) : own;
}

// Gives the y on which the promo's bottom rests. With dp = 0, k = 1, h = 720, row_y = 700 and no
// layout it is 682; a waiting update moves it up to 654, which is 720 - 44 - 22.
float promo_bottom(const Frame& f, float row_y, bool update_waiting,
                   const std::optional<UprightMenu>& layout) {
    const float version_size = f.dp > 0 ? 13 * f.dp : 12 * f.k;
    float v = row_y - version_size - 6 * f.k;
    if (update_waiting) {
        const float limit = layout ? layout->block_bottom - 48 * f.k : f.h - 44 * f.k;
        v = std::min(v, limit - 22 * f.k);
    }
    return v;
}

PromoPlacement desktop_promo(const Frame& f, float v, std::string_view text, float aspect) {
    const float k = f.k;
    const float pw = 231 * k, ph = pw * aspect;
    const float right = f.w - 16 * k;
    const gfx::Rect picture{right - pw, v - ph, pw, ph};
    const float size = 16 * k, step = 20 * k;
    // Asks how far the ovals reach beside the picture and three lines of text, a height assumed
    // before the text is wrapped.
    const float e = oval_edge_of(f, picture.y - 3 * step - 8 * k, v);
    const float width = right - std::max(16 * k, e + 12 * k);
    std::vector<std::string> texts;
    if (!text.empty()) {
        texts = promo_width(text, size) <= width ? std::vector<std::string>{std::string(text)}
                                                 : promo_wrap(text, width, size);
    }
    PromoPlacement out{picture, {}, size, {}, PLACE_DESKTOP};
    const float n = static_cast<float>(texts.size());
    float widest = 0.0f;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const float lw = promo_width(texts[i], size);
        widest = std::max(widest, lw);
        // The last line's baseline stays 6k above the picture and earlier ones go up from there:
        // two lines lie 26k and 6k above it.
        const float from_last = n - 1 - static_cast<float>(i);
        out.lines.push_back(
            {std::move(texts[i]), right - lw, picture.y - 6 * k - from_last * step});
    }
    // Takes whichever is wider, so the whole caption can be clicked even where it sticks out past
    // the picture.
    const float u = std::max(pw, widest);
    const float top = picture.y - 6 * k - n * step;
    out.button = {right - u, top, u, v - top};
    return out;
}

// Ignores v and centres the block in the screen's height. The column lies to the left of the ovals
// with side_tiles, else to their right; if no width is left there is no placement.
std::optional<PromoPlacement> sideways_promo(const Frame& f, float, std::string_view text,
                                             float aspect) {
    const float k = f.k;
    const PromoOvals span = oval_span(f);
    const float a = f.side_tiles ? f.inset_left + 16 * k : span.right + 16 * k;
    const float b = f.side_tiles ? span.left : f.w - f.inset_right;
    const float t = std::min(160 * f.dp, b - 16 * k - a);
    if (t <= 0) return std::nullopt;
    const float ph = t * aspect;
    float s = 16 * f.dp;
    std::vector<std::string> texts = promo_wrap(text, t, s);
    // There is one retry: past four lines the size drops from 16 to 15 dp, and that result is kept
    // whatever its length.
    if (texts.size() > 4) {
        s = 15 * f.dp;
        texts = promo_wrap(text, t, s);
    }
    const float text_h = static_cast<float>(texts.size()) * 1.25f * s;
    const float block = text_h + 8 * k + ph;
    const float m = (f.h - block) / 2;
    PromoPlacement out{{a, m + text_h + 8 * k, t, ph},
                       promo_stack(std::move(texts), a, m, s),
                       s,
                       {a, m, t, block},
                       PLACE_SIDEWAYS};
    return out;
}

// Picture on the left, text on the right, both centred in the height of the taller one: a picture
// 100 high beside 60 of text puts the text's top 20 below the block's.
PromoPlacement upright_promo(const Frame& f, float v, std::string_view text, float aspect) {
    const float e = f.inset_left + 16 * f.k;
    const float b = f.w - f.inset_right - 16 * f.k;
    const float c = upright_picture_width(f), ph = c * aspect;
    const float x = e + c + 10 * f.dp;
    auto [s, texts] = promo_fit(text, b - x, {16 * f.dp, 15 * f.dp, 14 * f.dp}, 3);
    const float text_h = static_cast<float>(texts.size()) * 1.25f * s;
    const float l = std::max(ph, text_h);
    const float d = v - l;
    return {{e, d + (l - ph) / 2, c, ph},
            promo_stack(std::move(texts), x, d + (l - text_h) / 2, s),
            s,
            {e, d, b - e, l},
            PLACE_UPRIGHT};
}

// A column to the right of the ovals, with the text above the picture and the picture's bottom on
// v. Less than 60 dp of width gives no placement.
std::optional<PromoPlacement> upright_beside(const Frame& f, float v, std::string_view text,
                                             float aspect) {
    const float i = oval_span(f).right + 12 * f.dp;
    const float w = f.w - f.inset_right - 12 * f.dp - i;
    if (w < 60 * f.dp) return std::nullopt;
    const float ph = w * aspect;
    auto [s, texts] = promo_fit(text, w, {16 * f.dp, 15 * f.dp, 14 * f.dp}, 4);
    const float d = static_cast<float>(texts.size()) * 1.25f * s + 6 * f.k + ph;
    return PromoPlacement{{i, v - ph, w, ph},
                          promo_stack(std::move(texts), i, v - d, s),
                          s,
                          {i, v - d, w, d},
                          PLACE_UPRIGHT};
}

std::optional<PromoPlacement> place_promo(const Frame& f, float v, std::string_view text,
                                          float aspect) {
    if (f.dp <= 0) return desktop_promo(f, v, text, aspect);
    if (f.w > f.h) return sideways_promo(f, v, text, aspect);
    // The band is an estimate from the picture alone, at least 60 dp high. If an oval reaches into
    // it, upright_beside decides alone: when that finds no room, the promo is left out and
    // upright_promo is not tried.
    const float band = std::max(60 * f.dp, upright_picture_width(f) * aspect);
    if (oval_edge_of(f, v - band, v) > 0) return upright_beside(f, v, text, aspect);
    return upright_promo(f, v, text, aspect);
}

void promo_picture(const gfx::Texture& picture, gfx::Rect rect, float k, bool hot) {
    gfx::DrawTextureParams params;
    params.dest_size = gfx::Vec2{rect.w, rect.h};
    gfx::draw_texture_ex(picture, rect.x, rect.y, gfx::WHITE, params);
    if (hot) {
        // Inset by half the line's thickness, so the thicker hot frame grows inwards.
        gfx::draw_rectangle_lines(rect.x + k, rect.y + k, rect.w - 2 * k, rect.h - 2 * k, 2 * k,
                                  PROMO_GOLD);
    } else {
        gfx::draw_rectangle_lines(rect.x + k / 2, rect.y + k / 2, rect.w - k, rect.h - k, k,
                                  PROMO_DARK);
    }
}

bool promo_pointer(gfx::Rect rect, std::string_view url, std::string_view tag,
                   std::string_view place, Services& services) {
    const widgets::ButtonFlags flags = widgets::button_state(rect, !widgets::BLOCKED.slot());
    if (flags.clicked) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        services.open_in_browser(url);
        if (telemetry::Hub* hub = telemetry::hub()) {
            // Seconds divided by 86400 give a day number. The link has already been handed to the
            // browser, so a count that fails is only logged.
            if (auto sent = hub->link_out(tag, place, telemetry::now_secs() / 86400); !sent)
                diag::log("link-out: not counted: " + telemetry::describe(sent.error()));
        }
    }
    return flags.hovered || flags.down;
}

void promotion(const PromoView& promo, float row_y, bool update_waiting, Services& services) {
    // The width check also keeps a zero out of the aspect division below.
    if (!promo.picture || promo.picture.width() == 0) return;
    const Frame f = Frame::now();
    const float v = promo_bottom(f, row_y, update_waiting, upright_menu_of(f));
    const float aspect =
        static_cast<float>(promo.picture.height()) / static_cast<float>(promo.picture.width());
    const std::string_view text = promo_text(promo, i18n::lang() == i18n::Lang::Ru);
    const auto placed = place_promo(f, v, text, aspect);
    if (!placed) return;
    const bool hot = promo_pointer(placed->button, promo.url, promo.tag, placed->place, services);
    const gfx::Color colour = hot ? PROMO_GOLD : PROMO_CREAM;
    for (const PromoLine& line : placed->lines)
        chrome::shadow_text(line.text, line.x, line.baseline, placed->size, colour);
    promo_picture(promo.picture, placed->picture, f.k, hot);
}

}  // namespace ui::main_menu
