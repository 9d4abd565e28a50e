/*
 * Turns the pointer, wheel and scrollbar into a pane's scroll offset, and breaks and draws text
 * that must stay inside a width. `pane_scroll` applies the wheel first, then `drag_frame`, then
 * the scrollbar, and clamps the offset before the bar reads it. The drag state belongs to the
 * caller and must be handed back every frame, since a release is noticed only by a later call.
 * Wrapping runs from the shared word wrap through `break_long` into a small per-thread store,
 * which `hero` also uses while it looks for a title size that fits.
 */
#include "ui/kit/scroll_panes.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/utf8.h"
#include "gfx/input.h"
#include "runtime/local.h"
#include "ui/core/frame_state.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::hub_view {

namespace {

// One text's lines as wrap_long gives them, with what they were measured by.
struct KeptWrap {
    std::string text;
    widgets::WrapKey key;
    // Compared by address only; the seam is not owned here.
    const widgets::TextSeam* seam = nullptr;
    float width = 0.0f;
    float size = 0.0f;
    // Shared, so lines handed to a caller outlive the entry's removal from the store.
    std::shared_ptr<const std::vector<std::string>> lines;
};

// Oldest first, at most widgets::WRAPS_CAP entries.
constinit local::Local<std::vector<KeptWrap>> KEPT_WRAPS{[] { return std::vector<KeptWrap>{}; }};

// Compares exact bits, so a NaN width still matches its own entry where == would miss it every
// frame and fill the store with copies.
bool same_bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

constexpr gfx::Color PANE_GOLDEN{1.0f, 0.82f, 0.42f, 1.0f};

// Measures at the face's native size through `ka_font`, and falls back to the TTF measure when
// that gives no result.
float measure_piece(std::string_view text, float size) {
    const float native = ka_font::native_size(ka_font::FACE.slot(), size);
    if (const auto m = ka_font::with_current(text, native)) return m->width;
    return widgets::measure_ttf(text, native).width;
}

// Scales with the screen: 12 pixels at a height of 1080, 24 at 2160.
float threshold() {
    return frame_state::screen_h() * 12.0f / 1080.0f;
}

float clamp_to(float v, float maximum) {
    // Raising a negative maximum to 0 keeps the bounds in order, which std::clamp requires; the
    // result is then 0.
    return std::clamp(v, 0.0f, std::max(maximum, 0.0f));
}

}  // namespace

// The phase goes from Idle to Pressed on a press inside `rect`, to Dragging once the pointer has
// travelled past `threshold`, and back to Idle when the button is up. A press and release seen in
// the same frame pass through Pressed at once and still count as a tap.
Drag drag_frame(PaneDrag& state, gfx::Rect rect, float value, float step, float maximum,
                float threshold) {
    const bool fake = fake_touch::on();
    const input::InputFrame& layer = input::STATE.slot().frame;
    const bool held_flag = input::HELD.slot();
    const bool pressed =
        !widgets::SWALLOWED.slot() && !held_flag &&
        (((gfx::input().buttons_pressed & 1u) != 0 && !fake) || layer.left_pressed) &&
        widgets::mouse_in(rect);
    // Unlike `pressed`, this does not ask where the pointer is, so a drag goes on after leaving
    // the pane.
    const bool held =
        !held_flag && (((gfx::input().buttons_held & 1u) != 0 && !fake) || layer.left_down);
    const gfx::Vec2 at = widgets::POINTER.slot().value_or(input::mouse_position());

    if (pressed && state.phase == PaneDrag::Phase::Idle) {
        // The value at the press is stored because the drag is always worked out from there, not
        // added up frame by frame.
        state = {at.x, at.y, value, PaneDrag::Phase::Pressed};
    } else if (state.phase == PaneDrag::Phase::Idle) {
        return {value, false, {state.start_x, state.start_y}};
    }
    if (!held) {
        const bool tap = state.phase == PaneDrag::Phase::Pressed;
        state.phase = PaneDrag::Phase::Idle;
        return {value, tap, {state.start_x, state.start_y}};
    }
    // Dragging never falls back to Pressed, so returning to the start point before the release
    // does not make a tap.
    if (state.phase == PaneDrag::Phase::Pressed &&
        std::hypot(at.x - state.start_x, at.y - state.start_y) > threshold)
        state.phase = PaneDrag::Phase::Dragging;
    if (state.phase == PaneDrag::Phase::Dragging)
        return {clamp_to(state.start_value + (state.start_y - at.y) / step, maximum),
                false,
                {state.start_x, state.start_y}};
    return {value, false, {state.start_x, state.start_y}};
}

float pane_scroll(float& scroll, PaneDrag& state, gfx::Rect rect, float maximum, float u,
                  bool mobile) {
    const float bar = (mobile ? 24.0f : 12.0f) * u;
    const float kept = maximum > 0.0f ? 4.0f * u + bar : 0.0f;
    // The strip kept for the bar is left out, so a press on the bar does not also start a drag of
    // the pane.
    const gfx::Rect area{rect.x, rect.y, rect.w - kept, rect.h};
    input::swipe_area(area, {3, 40.0f * u});

    if (!widgets::BLOCKED.slot() && widgets::pointer_in_rect(area)) {
        float amount = 0.0f;
        if (!input::HELD.slot()) amount = input::mouse_wheel().y * 40.0f;
        scroll -= amount * u;
    }
    // The second clamp also bounds the wheel's movement and an offset left over from longer
    // content.
    scroll = clamp_to(drag_frame(state, area, scroll, 1.0f, maximum, threshold()).value, maximum);
    if (maximum <= 0.0f) return kept;

    const float page = 40.0f * u;
    const auto pages = static_cast<std::uint64_t>(std::ceil(maximum / page));
    // With maximum 90 and a page of 40 there are 3 pages, but 90 / 40 rounds to 2; the end is
    // therefore tested separately so the bar can reach its last position. Going back, position 3
    // gives min(90, 120) = 90.
    std::uint64_t position =
        scroll >= maximum
            ? pages
            : std::min(pages,
                       static_cast<std::uint64_t>(std::max(std::round(scroll / page), 0.0f)));
    const auto visible =
        std::max<std::uint64_t>(static_cast<std::uint64_t>(std::floor(rect.h / page)), 1);
    // `scroll` is rewritten only when the bar reports a change; otherwise a drag would snap to
    // whole pages.
    if (widgets::scrollbar(
            {rect.x + rect.w - 2.0f * u - bar, rect.y + 2.0f * u, bar, rect.h - 4.0f * u}, position,
            visible, pages + visible))
        scroll = std::min(maximum, page * static_cast<float>(position));
    return kept;
}

std::vector<std::string> break_long(std::string_view line, float size, float width) {
    std::vector<std::string> out;
    if (line.empty()) return out;
    std::string piece;
    std::size_t chars = 0;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t from = pos;
        base::unicode::next_lossy(line, pos);
        const std::string_view ch = line.substr(from, pos - from);
        piece += ch;
        ++chars;
        const float w = measure_piece(piece, size);
        // The negated test treats a NaN width as too wide, and requiring more than one character
        // lets a single wide character stand alone, so each piece makes progress.
        if (!(w <= width) && chars > 1) {
            // Takes the character that did not fit back off by its byte length; it then opens the
            // next piece.
            piece.resize(piece.size() - ch.size());
            out.push_back(std::move(piece));
            piece = std::string(ch);
            chars = 1;
        }
    }
    out.push_back(std::move(piece));
    return out;
}

std::vector<std::string> wrap_long(std::string_view text, float width, float size) {
    // Returns a copy, which the caller may change without touching the kept lines.
    return *wrap_long_kept(text, width, size);
}

std::shared_ptr<const std::vector<std::string>> wrap_long_kept(std::string_view text, float width,
                                                               float size) {
    const widgets::WrapKey key = widgets::wrap_key();
    const widgets::TextSeam* seam = widgets::SEAM.slot();
    std::vector<KeptWrap>& kept = KEPT_WRAPS.slot();
    for (const KeptWrap& e : kept) {
        // The text comes last, after the cheaper comparisons. A hit does not move its entry, so
        // removal follows the order of insertion, not of use.
        if (same_bits(e.width, width) && same_bits(e.size, size) &&
            same_bits(e.key.scale, key.scale) && e.key.face == key.face && e.key.mode == key.mode &&
            e.key.bitmap == key.bitmap && e.seam == seam && e.text == text)
            return e.lines;
    }
    auto lines = std::make_shared<std::vector<std::string>>();
    // `break_long` takes size before width, the reverse of the wrap calls. An empty line from the
    // wrap yields no piece and so disappears.
    for (const std::string& line : widgets::wrap_cached(text, width, size))
        for (std::string& piece : break_long(line, size, width)) lines->push_back(std::move(piece));
    if (kept.size() >= widgets::WRAPS_CAP) kept.erase(kept.begin());
    kept.push_back({std::string(text), key, seam, width, size, lines});
    return lines;
}

float hero(gfx::Vec2 left_top, float width, const std::optional<gfx::Texture>& texture,
           float max_height, std::string_view title, float line_unit, float k) {
    const float left = left_top.x;
    const float top = left_top.y;
    // A height that is not a number gives way to the maximum.
    const auto capped = [&](float h) {
        return std::isnan(h) ? max_height : std::min(max_height, h);
    };
    float height = 0.0f;
    if (texture && *texture && texture->width() > 0) {
        const auto tw = static_cast<float>(texture->width());
        const auto th = static_cast<float>(texture->height());
        height = capped(th * width / tw);
        // The band is the part of the texture's height that keeps its proportions. A 400 by 300
        // picture at width 200 would be 150 high; capped to 100 it shows a band of 200 rows
        // starting at row 50.
        const float band = height * tw / width;
        paint::image(*texture, {0.0f, (th - band) / 2.0f, tw, band}, {left, top, width, height},
                     gfx::WHITE);
    } else {
        height = capped(width * 9.0f / 16.0f);
        paint::fill({left, top, width, height}, {0.05f, 0.04f, 0.03f, 0.8f});
    }
    const float y0 = std::floor(top + height / 2.0f);
    const float y1 = std::floor(top + height);
    // Darkens the lower half one pixel row at a time, the opacity rising evenly to 0.85 at the
    // bottom, so the title stays readable.
    for (float y = y0; y < y1; y += 1.0f)
        paint::fill({left, y, width, 1.0f},
                    {0.02f, 0.03f, 0.02f, (y - y0 + 1.0f) * 0.85f / std::max(y1 - y0, 1.0f)});
    paint::outline({left, top, width, height}, 2.0f * line_unit, {0.75f, 0.72f, 0.62f, 0.8f});

    ka_font::with_face(ka_font::Face(1), [&] {
        const float a = std::round(28.0f * k);
        const float sizes[] = {a, std::round(24.0f * k), std::round(20.0f * k)};
        const float line_w = width - 24.0f * k;
        float size = sizes[2];
        std::optional<std::vector<std::string>> lines;
        // Every size is tried for one line before two lines are allowed: at k = 1 a title that
        // fits one line at 20 is preferred to two lines at 28.
        for (const std::size_t most : {std::size_t{1}, std::size_t{2}}) {
            for (const float s : sizes) {
                auto wrapped = wrap_long(title, line_w, s);
                if (wrapped.size() <= most) {
                    size = s;
                    lines = std::move(wrapped);
                    break;
                }
            }
            if (lines) break;
        }
        if (!lines) lines = wrap_long(title, line_w, size);
        // Up to three lines stay as they are. Beyond that the first two are kept and the rest is
        // joined into a third, shortened to the width.
        if (lines->size() > 3) {
            std::string rest;
            for (std::size_t i = 2; i < lines->size(); ++i) {
                if (!rest.empty()) rest += ' ';
                rest += (*lines)[i];
            }
            lines->resize(2);
            lines->push_back(widgets::ellipsize(rest, line_w, size));
        }
        const auto n = static_cast<float>(lines->size());
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const float w = widgets::measure((*lines)[i], size).width;
            // Lines are placed upwards from the bottom one, which sits 16k above the edge; the
            // spacing shrinks with the size, so at k = 1 and size 20 it is about 22.9 instead of
            // 32.
            chrome::shadow_text((*lines)[i], left + (width - w) / 2.0f,
                                top + height - 16.0f * k -
                                    (n - 1.0f - static_cast<float>(i)) * 32.0f * k * size / a,
                                size, PANE_GOLDEN);
        }
    });
    return height;
}

}  // namespace ui::hub_view
