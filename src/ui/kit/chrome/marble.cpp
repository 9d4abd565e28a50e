/*
 * Draws buttons in two steps: a frame from the marble pictures or plain rectangles, then a
 * shadowed label cut and centred inside it. Label sizes come from grown_size, which enlarges text
 * by the user's text size as far as the button's width allows. Measuring and drawing have to run
 * under the same font face and the same kind of metrics, or a label that was measured to fit would
 * be cut or sit off centre; the public functions therefore set the face, and where needed the
 * legacy metrics, around the helpers.
 */
#include "ui/kit/chrome/marble.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gfx/draw.h"
#include "ui/core/display.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/tiled.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace ui::chrome {

namespace {

constexpr ka_font::Face LABEL_FACE = ka_font::Face::Body;
constexpr gfx::Color MARBLE_OUTLINE{0.8f, 0.8f, 0.84f, 1.0f};

float text_factor() {
    // Text sizes below 1 count as 1, so the setting can enlarge labels but not shrink them.
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

std::string art_name(std::string_view base, bool down) {
    std::string name(base);
    name.append(down ? "Down" : "Up");
    return name;
}

// Width and baseline offset of a label at face 2's native size of `size`.
std::pair<float, float> label_metrics(std::string_view text, float size) {
    const float s = ka_font::native_size(LABEL_FACE, size);
    if (auto bitmap = ka_font::with_current(text, s)) return {bitmap->width, bitmap->offset};
    const widgets::TextSize m = widgets::measure_ttf(text, s);
    return {m.width, m.ascent};
}

// The label's two drawings, shadow first, with its left end at x.
void label_at(std::string_view text, float x, float y, float size, gfx::Color colour) {
    const float s = ka_font::native_size(LABEL_FACE, size);
    // The shadow's offset grows with the text but stays at least a pixel: 2 at size 44, 1 at size
    // 16. Its alpha follows the label's, so both fade together.
    const float d = std::max(size / 22.0f, 1.0f);
    widgets::text_exact(text, x + d, y + d, s, gfx::Color{0.0f, 0.0f, 0.0f, 0.35f * colour.a});
    widgets::text_exact(text, x, y, s, colour);
}

// Ellipsized, centred and drawn at `size` (steps 3 to 5 of a button label).
void label_drawn(const gfx::Rect& rect, std::string_view label, float size, gfx::Color colour) {
    // A named local, so that it lasts until the label has been drawn.
    const text_probe::frame frame(rect.x, rect.y, rect.w, rect.h);
    // Leaves 5 pixels free on both sides. The cut comes before the measuring, so it is the
    // shortened text that gets centred.
    const std::string t = widgets::ellipsize(label, rect.w - 10.0f, size);
    const auto [tw, b] = label_metrics(t, size);
    // y is a baseline: in a button 40 high with b 12 it lies 25 below the top.
    label_at(t, rect.x + (rect.w - tw) / 2.0f, rect.y + (rect.h + b) / 2.0f - 1.0f, size, colour);
}

gfx::Color label_colour(bool enabled) {
    return enabled ? LABEL_ENABLED : LABEL_DISABLED;
}

// The size a label grows to and whether it grew (face 2 current).
std::pair<float, bool> grown_size(const gfx::Rect& rect, std::string_view label) {
    const float f = text_factor();
    const float avail = rect.w - 10.0f;
    // The starting size is taken from the height divided by the text factor: a button 60 high at
    // factor 1.5 is treated as one 40 high. Growth is then applied on top of it.
    const float g = widgets::fit_size(label, avail, label_size(rect.h / f, 1.0f));
    if (!(f > 1.0f)) return {g, false};
    float h = f * g;
    ka_font::with_legacy_metrics([&] {
        while (h > g && h - 1.0f < h && widgets::measure(label, h).width > avail) h -= 1.0f;
        h = std::max(h, g);
    });
    // The flag tells button_label whether this size rests on legacy metrics. A label that fell all
    // the way back to g counts as not grown.
    return {h, h > g};
}

}  // namespace

std::string_view marble_art(float width) {
    if (width < 110.0f) return "Btn1";
    if (width < 145.0f) return "Btn2";
    return "Btn3";
}

void marble_frame(const gfx::Rect& rect, bool enabled, bool pressed, bool hovered) {
    text_probe::widget(rect.x, rect.y, rect.w, rect.h, text_probe::Kind::Button);
    // Disabled wins over hovered, and a disabled button also keeps its Up picture while pressed.
    const std::uint8_t effect = !enabled ? 3 : hovered ? 7 : 0;
    if (auto art = win_fx(art_name(marble_art(rect.w), pressed && enabled), effect)) {
        three_slice(*art, rect, 14.0f, gfx::WHITE);
        return;
    }
    gfx::Color fill{0.2f, 0.22f, 0.21f, 1.0f};
    gfx::Color outline{0.3f, 0.31f, 0.34f, 1.0f};
    if (enabled) {
        outline = MARBLE_OUTLINE;
        if (hovered) {
            fill = pressed ? gfx::Color{0.55f, 0.09f, 0.04f, 1.0f}
                           : gfx::Color{0.45f, 0.06f, 0.03f, 1.0f};
        } else {
            fill = pressed ? gfx::Color{0.16f, 0.36f, 0.28f, 1.0f}
                           : gfx::Color{0.1f, 0.25f, 0.19f, 1.0f};
        }
    }
    gfx::draw_rectangle(rect.x, rect.y, rect.w, rect.h, fill);
    gfx::draw_rectangle_lines(rect.x, rect.y, rect.w, rect.h, 2.0f, outline);
    gfx::draw_rectangle_lines(rect.x + 2.0f, rect.y + 2.0f, rect.w - 4.0f, rect.h - 4.0f, 1.0f,
                              gfx::Color{0.0f, 0.0f, 0.0f, 0.5f});
}

float button_label_size(const gfx::Rect& rect, std::string_view label) {
    return ka_font::with_face(LABEL_FACE, [&] { return grown_size(rect, label).first; });
}

void button_label(const gfx::Rect& rect, std::string_view label, gfx::Color colour) {
    ka_font::with_face(LABEL_FACE, [&] {
        const auto [h, grew] = grown_size(rect, label);
        // A grown size was measured with legacy metrics and has to be drawn with them.
        ka_font::legacy_metrics_if(grew, [&] { label_drawn(rect, label, h, colour); });
    });
}

float bar_label_size(std::span<const gfx::Rect> rects, std::span<const std::string_view> labels) {
    float size = 0.0f;
    // Surplus rectangles or labels are ignored, and with no pairs the result is 0. Sizes 18, 15
    // and 17 give 15.
    for (std::size_t i = 0; i < std::min(rects.size(), labels.size()); ++i) {
        const float s = button_label_size(rects[i], labels[i]);
        if (i == 0 || s < size) size = s;
    }
    return size;
}

void button_label_at(const gfx::Rect& rect, std::string_view label, float size, gfx::Color colour) {
    ka_font::with_face(LABEL_FACE, [&] {
        // The size arrives without a grown flag, so the text factor alone decides on the metrics
        // here.
        ka_font::legacy_metrics_if(text_factor() > 1.0f,
                                   [&] { label_drawn(rect, label, size, colour); });
    });
}

void marble_button(const gfx::Rect& rect, std::string_view label, bool enabled, bool pressed) {
    marble_frame(rect, enabled, pressed, false);
    button_label(rect, label, label_colour(enabled));
}

void marble_button_sized(const gfx::Rect& rect, std::string_view label, bool enabled, bool pressed,
                         float size) {
    marble_frame(rect, enabled, pressed, false);
    ka_font::with_face(LABEL_FACE, [&] {
        // Legacy metrics apply here at any text factor, and the caller's size is used as it is; a
        // label too long for it is shortened.
        ka_font::with_legacy_metrics(
            [&] { label_drawn(rect, label, size, label_colour(enabled)); });
    });
}

void marble_button_wrapped(const gfx::Rect& rect, std::string_view label, bool enabled,
                           bool pressed) {
    const float f = text_factor();
    const float avail = rect.w - 10.0f;
    const bool drawn = ka_font::with_face(LABEL_FACE, [&] {
        return ka_font::with_legacy_metrics([&] {
            const float m =
                std::max(std::round(std::min(0.4f * rect.h, label_size(rect.h / f, 1.0f))), 12.0f);
            const std::vector<std::string> lines = wrap_words(label, avail, m);
            // Both refusals come before anything is painted, so the fallback at the end draws its
            // frame once.
            if (lines.size() > 2) return false;
            for (const std::string& line : lines) {
                // Wrapping alone doesn't settle the width, so the lines are measured again.
                if (widgets::measure(line, m).width > avail) return false;
            }
            marble_frame(rect, enabled, pressed, false);
            const text_probe::frame frame(rect.x, rect.y, rect.w, rect.h);
            const float lh = 1.25f * m;
            // Centres the block of lines: height 50 with two lines of 20 starts 5 pixels down.
            const float y0 = rect.y + (rect.h - lh * static_cast<float>(lines.size())) / 2.0f;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const auto [tw, b] = label_metrics(lines[i], m);
                label_at(lines[i], rect.x + (rect.w - tw) / 2.0f,
                         y0 + static_cast<float>(i) * lh + (lh + b) / 2.0f - 1.0f, m,
                         label_colour(enabled));
            }
            return true;
        });
    });
    if (!drawn) marble_button(rect, label, enabled, pressed);
}

void defeat_button(const gfx::Rect& rect, std::string_view label, bool enabled, bool pressed) {
    auto art = win_fx(art_name(marble_art(rect.w), enabled && pressed), 8);
    // A disabled button, or one whose picture is absent, falls through to the ordinary marble
    // look.
    if (enabled && art) {
        // Reported here because this path skips marble_frame, which otherwise does it.
        text_probe::widget(rect.x, rect.y, rect.w, rect.h, text_probe::Kind::Button);
        three_slice(*art, rect, 14.0f, gfx::WHITE);
        button_label(rect, label, LABEL_ENABLED);
        return;
    }
    marble_frame(rect, enabled, pressed, false);
    button_label(rect, label, label_colour(enabled));
}

void defeat_button_art(const gfx::Rect& rect, std::string_view base, std::string_view label,
                       bool pressed) {
    // The caller names the picture instead of having the width choose it; the fallback frame goes
    // by width again. There is no disabled state, so the label keeps the enabled colour.
    if (auto art = win_fx(art_name(base, pressed), 8)) {
        text_probe::widget(rect.x, rect.y, rect.w, rect.h, text_probe::Kind::Button);
        three_slice(*art, rect, 14.0f, gfx::WHITE);
    } else {
        marble_frame(rect, true, pressed, false);
    }
    button_label(rect, label, LABEL_ENABLED);
}

}  // namespace ui::chrome
