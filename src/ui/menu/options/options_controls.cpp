/*
 * Draws the options window's controls afresh each frame; a control draws itself, reads this
 * frame's pointer and returns a click or a new value. Rows share a `RowCursor` that they move
 * down, even when their input is refused. `group_pane` opens the scrolled pane, draws a group's
 * rows and closes it, and the height measured at the end sets the next frame's scroll range. While
 * the pane is open, `view()` holds its rectangle and controls check themselves against it.
 * `help_frame_start` must run before the rows, since it takes over the last frame's help squares,
 * and `draw_help_pop` after them, since it shows the text they leave.
 */
#include "ui/menu/options/options_controls.h"

#include <algorithm>
#include <cmath>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "ka/ini.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/pan.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sharp_retain.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/tiled.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/options/options_apply.h"
#include "ui/menu/options/options_services.h"
#include "ui/menu/options/options_state.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace ui::main_menu {

namespace {

using audio::Settings;

constexpr gfx::Color CONTROL_LABEL{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color CONTROL_GOLD{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color YELLOW{0.98f, 0.92f, 0.35f, 1.0f};
constexpr gfx::Color CONTROL_BUTTON_TEXT{1.0f, 0.98f, 0.94f, 1.0f};
constexpr gfx::Color SLIDER_LABEL{0.78f, 0.95f, 0.55f, 1.0f};
constexpr gfx::Color PLAIN_PART{0.8f, 0.8f, 0.84f, 1.0f};

// Rectangles that only share an edge do not overlap, so a row ending exactly at the pane's top
// counts as out of view.
bool overlaps(gfx::Rect a, gfx::Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Shared edges count as inside, so a control flush with the pane's edge stays usable on touch.
bool within(gfx::Rect inner, gfx::Rect outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Left and top edges inside, right and bottom outside.
bool in_half_open(gfx::Vec2 p, gfx::Rect r) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

bool in_closed(gfx::Vec2 p, gfx::Rect r) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

void fill(gfx::Rect r, gfx::Color c) {
    gfx::draw_rectangle(r.x, r.y, r.w, r.h, c);
}

void cue_button() {
    audio::cue(audio::Cue::Kind::ButtonDown);
}

// Face 2 with its shadow.
void body_text(std::string_view t, float x, float baseline, float size, gfx::Color c) {
    ka_font::with_face(ka_font::Face::Body, [&] { chrome::shadow_text(t, x, baseline, size, c); });
}

float body_width(std::string_view t, float size) {
    return ka_font::with_face(ka_font::Face::Body, [&] { return widgets::measure(t, size).width; });
}

void label_text(std::string_view t, float x, float baseline, float size, gfx::Color c) {
    ka_font::with_face(ka_font::Face::Body, [&] { chrome::shadow_text(t, x, baseline, size, c); });
}

// `absent` stands in only for a missing option; a present one goes through `loose_int`, whatever
// its text.
float option_number(std::string_view key, float absent) {
    if (auto v = option_value(key)) return static_cast<float>(ka::ini::loose_int(*v));
    return absent;
}

// Empty outside `pane_begin` and `pane_end`, and then the controls skip their visibility checks.
std::optional<gfx::Rect>& view() {
    return ADV_VIEW.slot();
}

}  // namespace

// --- sliders ------------------------------------------------------------------

float knob_width(float h) {
    // The knob keeps a shape of 32 to 18, so a track 36 high gets a knob 64 wide.
    return h * 32.0f / 18.0f;
}

// Extra reach above and below the track. With `dp` 2, `k` 1 and a height of 40 it is (80 - 40) / 2
// = 20, which makes the target 80 pixels, or 40 dp, high. Without a `dp` value it is 4 scaled
// units.
float grab_margin(float h) {
    const float k = chrome::k();
    const float dp = display::DP.load();
    if (dp > 0.0f) return std::max(4.0f * k, (dp * 40.0f - h) / 2.0f);
    return 4.0f * k;
}

// The pointer stands for the knob's centre, so half a knob is taken off. For a track at 0, 232
// wide and 18 high, the knob is 32 and the travel 200, and a pointer at 116 gives (116 - 16) / 200
// = 0.5.
float slider_value_at(gfx::Rect r, float px) {
    const float kw = knob_width(r.h);
    const float travel = r.w - kw;
    // A track no wider than its knob has no travel to divide by; written this way the test also
    // catches NaN.
    if (!(travel > 0.0f)) return 0.0f;
    return std::clamp((px - r.x - kw / 2.0f) / travel, 0.0f, 1.0f);
}

std::optional<float> slider(gfx::Rect r, float value) {
    // `clamp` passes NaN on, which would put the knob at no valid place, so it is shown at 0.
    const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (auto track = chrome::win("HSTexture")) {
        chrome::three_slice(*track, r, 12.0f, gfx::WHITE);
    } else {
        fill({r.x, r.y + r.h / 3.0f, r.w, r.h / 3.0f}, {0.3f, 0.31f, 0.34f, 1.0f});
    }
    const float kw = knob_width(r.h);
    const float kx = r.x + v * (r.w - kw);
    if (auto knob = chrome::win("HSlider")) {
        gfx::DrawTextureParams p;
        p.dest_size = gfx::Vec2{kw, r.h};
        sharp::draw(*knob, kx, r.y, gfx::WHITE, p);
    } else {
        fill({kx, r.y, kw, r.h}, PLAIN_PART);
    }
    const float m = grab_margin(r.h);
    const gfx::Vec2 p = widgets::pointer();
    // Input is checked only after drawing, so a blocked slider is still visible.
    if (widgets::BLOCKED.slot() || input::HELD.slot()) return std::nullopt;
    // The margin applies to the height only; past the left or right end nothing is reported.
    if (p.x < r.x || p.x > r.x + r.w || p.y < r.y - m || p.y > r.y + r.h + m) return std::nullopt;
    // Tests for a held button, not a click, so a value comes back on every frame of a drag, even
    // an unchanged one.
    if (!input::is_mouse_button_down(input::Button::Left)) return std::nullopt;
    return slider_value_at(r, p.x);
}

// Draws a boxed row with the label on the left and an arrow, the track and a second arrow on the
// right. `value` runs from 0 to 1; an arrow moves it by `step` and stops at the ends, so 0.98 with
// a step of 0.05 becomes 1.
std::optional<float> option_slider_step(gfx::Rect r, std::string_view label, float value, float t,
                                        float step) {
    const float k = chrome::k();
    fill(r, {0.0f, 0.0f, 0.0f, 0.35f});
    chrome::silver_frame(r, 1.0f);
    const float area = r.w * 0.6f - 8.0f * k;
    std::vector<std::string> lines;
    if (body_width(label, t) <= area) {
        lines.emplace_back(label);
    } else {
        lines = ka_font::with_face(ka_font::Face::Body, [&] { return wrap_label(label, area, t); });
    }
    float widest = 0.0f;
    const float n = static_cast<float>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        widest = std::max(widest, body_width(lines[i], t));
        // Centres the lines as a block: two lines sit half a line spacing above and below the
        // place of a single one.
        const float base =
            r.y + r.h / 2.0f + 6.0f * k + (static_cast<float>(i) - (n - 1.0f) / 2.0f) * t * 1.1f;
        body_text(lines[i], r.x + 8.0f * k, base, t, SLIDER_LABEL);
    }
    const float a = 17.0f * k;
    const float xr = r.x + r.w - 6.0f * k - a;
    // The left arrow starts just past the middle, moves right for a wide label, and stops 40 units
    // before the right arrow. With `k` 1 and a row at 0 that is 400 wide, `xr` is 377: a label 150
    // wide gives 202, one of 220 gives 240, and one of 350 is held at 337.
    const float xl =
        std::min(std::max(r.x + 0.505f * r.w, r.x + 8.0f * k + widest + 12.0f * k), xr - 40.0f * k);
    const float ay = r.y + (r.h - a) / 2.0f;
    const gfx::Rect left{xl, ay, a, a};
    const gfx::Rect right{xr, ay, a, a};
    for (const auto& [rect, name] :
         {std::pair{left, "HArrowLeft"}, std::pair{right, "HArrowRight"}}) {
        if (auto art = chrome::win(name)) {
            gfx::DrawTextureParams p;
            p.dest_size = gfx::Vec2{a, a};
            sharp::draw(*art, rect.x, rect.y, gfx::WHITE, p);
        } else {
            fill(rect, PLAIN_PART);
        }
    }
    // On touch an arrow answers in a square of 40 dp around its centre. The square is cut to the
    // row, so it cannot take taps meant for the row above or below.
    const auto hit = [&](gfx::Rect arrow) {
        const float dp = display::DP.load();
        if (!(dp > 0.0f)) return arrow;
        const float side = 40.0f * dp;
        gfx::Rect h{arrow.x + arrow.w / 2.0f - side / 2.0f, arrow.y + arrow.h / 2.0f - side / 2.0f,
                    side, side};
        const float x0 = std::max(h.x, r.x), y0 = std::max(h.y, r.y);
        const float x1 = std::min(h.x + h.w, r.x + r.w), y1 = std::min(h.y + h.h, r.y + r.h);
        return gfx::Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    };
    const gfx::Rect track{xl + a, ay, xr - xl - a, a};
    const std::optional<float> dragged = slider(track, value);
    // Arrows are tested before the drag result is returned, because their enlarged squares reach
    // over the track; a click there makes one step instead of setting the value under the finger.
    if (!widgets::BLOCKED.slot() && widgets::clicked()) {
        const gfx::Vec2 p = widgets::pointer();
        if (in_closed(p, hit(left))) return std::max(value - step, 0.0f);
        if (in_closed(p, hit(right))) return std::min(value + step, 1.0f);
    }
    return dragged;
}

std::optional<float> slider_row_at(RowCursor& c, const RowStyle& st, std::string_view label,
                                   float value, float step) {
    const float s = st.scale;
    const float t = st.touch() ? st.text_size : 15.0f * s;
    const float h = st.touch() ? 40.0f * s : 30.0f * s;
    const gfx::Rect row{c.x, c.y, c.w, h};
    // Moves on before any early return, so the rows below keep their places whether or not this
    // one takes input.
    c.y += st.gap + h;
    const std::optional<float> v = option_slider_step(row, label, value, t, step);
    // The row is already drawn here and only its result is dropped: on touch when it is not wholly
    // in the pane, with a mouse when it is wholly outside.
    if (const auto& area = view()) {
        if (st.touch() && !within(row, *area)) return std::nullopt;
        if (!overlaps(row, *area)) return std::nullopt;
    }
    return v;
}

// Uses two lines, the label with its value and then the track over the full width. The value ends
// left of the help square when there is one.
std::optional<float> tune_slider(RowCursor& c, const RowStyle& st, std::string_view label,
                                 std::string_view value_text, float value,
                                 const std::optional<std::string>& help) {
    const float s = st.scale;
    const float hw = help ? help_size(st) + st.gap : 0.0f;
    const float base = c.y + st.row_height / 2.0f + st.text_size * 0.36f;
    label_text(label, c.x, base, st.text_size, CONTROL_LABEL);
    const float vw = body_width(value_text, st.text_size);
    label_text(value_text, c.x + c.w - hw - vw, base, st.text_size, CONTROL_GOLD);
    if (help) help_button(c.x, c.w, st, c.y, *help);
    c.y += st.row_height + st.gap;
    const float sh = st.touch() ? 40.0f * s : 32.0f * s;
    const gfx::Rect rect{c.x, c.y, c.w, sh};
    c.y += sh + st.gap;
    const auto& area = view();
    // On touch a track that is partly cut off is not drawn at all, unlike with a mouse, where the
    // pane clips it.
    if (st.touch() && area && !within(rect, *area)) return std::nullopt;
    const std::optional<float> v = slider(rect, value);
    if (area && !overlaps(rect, *area)) return std::nullopt;
    return v;
}

std::pair<std::string, float> slider_row(const Settings& s, std::uint8_t index) {
    // Two ways of naming the keys exist. If "Option0" is present and "OptionSld0" is not, slider 2
    // looks up "Option2", otherwise "OptionSld2".
    const bool older = chrome::base_option("Option0") && !chrome::base_option("OptionSld0");
    const std::string key = (older ? "Option" : "OptionSld") + std::to_string(index);
    std::string label;
    float value = 0.0f;
    switch (index) {
        case 0:
            label = own("Options", key, "Background music volume");
            value = s.music_volume;
            break;
        case 1:
            label = own("Options", key, "Sound effects volume");
            value = s.sfx_volume;
            break;
        case 2:
            label = own("Options", key, "Map scroll speed");
            value = s.scroll_speed
                        ? *s.scroll_speed / 100.0f
                        : std::clamp(option_number("ScrollSpeed", 100.0f), 0.0f, 100.0f) / 100.0f;
            break;
        case 3:
            label = own("Options", key, "Hero's walking speed");
            // The track ends at 200 but the older option at 100, so an older value of 100 sits in
            // the middle, at 0.5.
            value = s.walk_speed
                        ? std::clamp(*s.walk_speed, 0.0f, 200.0f) / 200.0f
                        : std::clamp(option_number("WalkSpeed", 100.0f), 0.0f, 100.0f) / 200.0f;
            break;
        default:
            label = older ? std::string(i18n::tr("Battle animation speed"))
                          : own("Options", key, "Battle animation speed");
            // With no speed from either source the knob rests at the left end.
            value = anim_speed(s).value_or(0.0f) / 99.0f;
            break;
    }
    return {label, value};
}

// The reverse of `slider_row` for the three speeds: 0.55 at index 3 stores 110. The volumes, 0 and
// 1, are ignored here, so their caller has to store them.
void slider_store(Settings& s, std::uint8_t index, float v) {
    switch (index) {
        case 2:
            s.scroll_speed = std::round(v * 100.0f);
            break;
        case 3:
            s.walk_speed = std::round(v * 200.0f);
            break;
        case 4:
            s.anim_speed = std::round(v * 99.0f);
            break;
        default:
            break;
    }
}

void slider_draw(RowCursor& c, const RowStyle& st, Settings& s, std::uint8_t index) {
    const auto [label, value] = slider_row(s, index);
    // Stores only when the slider reports a value, so an unset setting goes on following the older
    // option until the player moves it.
    if (auto v = slider_row_at(c, st, label, value, 0.05f)) slider_store(s, index, *v);
}

float volume_moved(float volume, float shown, float moved) {
    const float d = std::round((moved - shown) / 0.01f);
    return std::clamp(std::round(volume / 0.01f) + d, 0.0f, 100.0f) * 0.01f;
}

// --- checks, rows, help -------------------------------------------------------

void toggle_check(Settings& s, std::string_view key, bool shown) {
    // Negates the state on show, not the stored one, because an unset setting follows the older
    // game. The click then gives the opposite of what the player sees and makes the setting
    // explicit. Other keys change nothing.
    if (key == "Touchpad") {
        s.touchpad = !shown;
    } else if (key == "Option5") {
        s.show_fps = !shown;
    } else if (key == "Option6") {
        s.hints_off = !shown;
    } else if (key == "Option7") {
        s.pursue = !shown;
    } else if (key == "Option8") {
        s.autosave = !shown;
    }
}

float help_size(const RowStyle& st) {
    return st.touch() ? std::max(44.0f * st.scale, st.row_height) : st.row_height;
}

void help_button(float x, float w, const RowStyle& st, float y, const std::string& help) {
    const float b = help_size(st);
    const gfx::Rect square{x + w - b, y, b, b};
    // Noted for the next frame's `help_frame_start`. Without it a tap on this button would count
    // as a tap elsewhere and drop the pinned text before the button could handle it.
    HELP_SPOTS.slot().push_back(square);
    if (!st.touch()) {
        const auto& area = view();
        if (in_half_open(widgets::pointer(), square) && (!area || overlaps(*area, square)))
            HELP_HOVER.slot() = help;
    }
    if (scroll_button(square, "?", st.touch(), st.button_text)) {
        // Texts are compared, not buttons: the same text is unpinned, another replaces it. Only
        // pinning counts as a hint.
        std::optional<std::string>& pinned = HELP_PINNED.slot();
        if (pinned && *pinned == help) {
            pinned.reset();
        } else {
            pinned = help;
            services().count_hint();
        }
    }
}

bool scroll_button(gfx::Rect r, std::string_view label, bool touch, float touch_size) {
    if (const auto& area = view()) {
        // A touch button must lie wholly in the pane, or it is neither drawn nor clickable; with a
        // mouse any visible part is enough.
        if (touch ? !within(r, *area) : !overlaps(r, *area)) return false;
    }
    const widgets::ButtonFlags f = widgets::button_state(r, true);
    if (touch) {
        chrome::marble_button_sized(r, label, true, f.down, touch_size);
    } else {
        chrome::marble_frame(r, true, f.down, f.hovered);
        chrome::button_label(r, label, CONTROL_BUTTON_TEXT);
    }
    if (!f.clicked) return false;
    // Covers the clipped part of a button that is half in view: if it spans 90 to 120 and the pane
    // ends at 100, a click at 110 is dropped.
    if (const auto& area = view(); area && !in_closed(widgets::pointer(), *area)) return false;
    cue_button();
    return true;
}

void draw_help_pop(float k, bool touch) {
    const std::optional<std::string>& pinned = HELP_PINNED.slot();
    const std::optional<std::string>& hover = HELP_HOVER.slot();
    // A pinned text wins over the hovered one, so moving the mouse across other help buttons does
    // not replace it.
    const std::optional<std::string> text = pinned ? pinned : hover;
    if (!text) return;
    const auto draw = [&] {
        float width = 340.0f * k;
        // On a narrow screen the box takes 80 percent of the width: with `k` 2 and a screen of 900
        // that is 720 rather than 840.
        if (touch) width = std::min(420.0f * k, 0.8f * frame_state::screen_w());
        const float size = ka_font::native_size(ka_font::Face::Sans, 17.0f * k);
        const std::vector<std::string> lines = ka_font::with_face(
            ka_font::Face::Sans, [&] { return widgets::wrap(*text, width - 16.0f * k, size); });
        widgets::TipLines tip;
        for (const std::string& l : lines) tip.push_back({l, CONTROL_LABEL});
        widgets::hint_box_always(tip, width);
    };
    if (touch) {
        ka_font::with_legacy_metrics(draw);
    } else {
        draw();
    }
}

void help_frame_start() {
    // Takes the last frame's squares and leaves an empty list for this frame's rows; otherwise the
    // list would grow with every frame.
    const std::vector<gfx::Rect> last = std::exchange(HELP_SPOTS.slot(), {});
    HELP_HOVER.slot().reset();
    std::optional<std::string>& pinned = HELP_PINNED.slot();
    if (!pinned) return;
    const bool free = !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
    // Closing the help uses up the tap or key: `SWALLOWED` is raised, the flag this very test
    // respects before acting.
    if (free && (widgets::OUTSIDE_TAP.slot() || widgets::esc_pressed())) {
        pinned.reset();
        widgets::SWALLOWED.slot() = true;
        return;
    }
    if (widgets::clicked()) {
        const gfx::Vec2 p = widgets::pointer();
        // A click on a help button leaves the pin alone here, since `help_button` itself unpins or
        // replaces the text later in the frame.
        const bool on_spot =
            std::any_of(last.begin(), last.end(), [&](gfx::Rect r) { return in_half_open(p, r); });
        if (!on_spot) {
            pinned.reset();
            widgets::SWALLOWED.slot() = true;
        }
    }
}

// Puts the label on the left and the button on the right, with the help square at the far right.
// If the label does not fit beside the button, it gets the full width and the button moves below
// it.
RowButton labelled_row_help(RowCursor& c, const RowStyle& st, std::string_view label,
                            std::string_view button_text, const std::optional<std::string>& help) {
    const float s = st.scale;
    const float hw = help ? help_size(st) + st.gap : 0.0f;
    // The button grows with its text but not below `button_min`, and the label gets what remains.
    const float bw = std::max(st.button_min, ka_font::with_legacy_metrics([&] {
                                                 return body_width(button_text, st.text_size);
                                             }) + 28.0f * s);
    const float space = c.w - bw - 10.0f * s - hw;
    // Set by `language_row` around its call; it changes the size and colour of the drawn label.
    const std::optional<float> check = CHECK_LABEL.slot();
    const float size = check ? *check : st.text_size;
    const gfx::Color colour = check ? YELLOW : CONTROL_LABEL;
    std::vector<std::string> lines = ka_font::with_face(
        ka_font::Face::Body, [&] { return wrap_label(label, space, st.text_size); });
    // A wrapped line can still be wider than the space, for instance one long word, and then the
    // second layout is used.
    const bool fits = std::all_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return body_width(l, st.text_size) <= space;
    });
    float button_y = 0.0f;
    if (fits) {
        const float n = static_cast<float>(lines.size());
        // Several lines can outgrow the button: two of 20 beside a button of 30 make the row 40
        // high and put the button 5 lower.
        const float rh = std::max(st.row_height, st.line_height * n);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const float base = c.y + rh / 2.0f - (n - 1.0f) * st.line_height / 2.0f +
                               static_cast<float>(i) * st.line_height + st.text_size * 0.36f;
            label_text(lines[i], c.x, base, size, colour);
        }
        button_y = c.y + (rh - st.row_height) / 2.0f;
        c.y += rh + st.gap;
    } else {
        lines = ka_font::with_face(ka_font::Face::Body,
                                   [&] { return wrap_label(label, c.w - hw, st.text_size); });
        for (std::size_t i = 0; i < lines.size(); ++i)
            label_text(lines[i], c.x,
                       c.y + static_cast<float>(i) * st.line_height + st.text_size * 0.9f, size,
                       colour);
        button_y = c.y + 4.0f * s + static_cast<float>(lines.size()) * st.line_height;
        c.y = button_y + st.row_height + st.gap;
    }
    const gfx::Rect button{c.x + c.w - hw - bw, button_y, bw, st.row_height};
    RowButton out;
    out.button = button;
    out.clicked = scroll_button(button, button_text, st.touch(), st.button_text);
    // Placed at the button's own height, so the two stay side by side in both layouts.
    if (help) help_button(c.x, c.w, st, button_y, *help);
    return out;
}

void value_text_row(RowCursor& c, const RowStyle& st, std::string_view label,
                    std::string_view value_text, const std::optional<std::string>& help) {
    const float s = st.scale;
    // The room is kept even without help, so the values of all such rows end at the same right
    // edge.
    const float reserved = help_size(st) + st.gap;
    const float lw = body_width(label, st.text_size);
    const float vw = body_width(value_text, st.text_size);
    // Kept because `c.y` has moved on by the time the help button is placed.
    const float top = c.y;
    // Label and value share a line only with 10 units to spare at each side; otherwise the value
    // goes on a line of its own.
    if (10.0f * s + lw + vw <= c.w - reserved - 10.0f * s) {
        const float base = c.y + st.row_height / 2.0f + st.text_size * 0.36f;
        label_text(label, c.x, base, st.text_size, CONTROL_LABEL);
        label_text(value_text, c.x + c.w - reserved - vw, base, st.text_size, CONTROL_LABEL);
        c.y += st.row_height + st.gap;
    } else {
        const float base = c.y + st.text_size * 0.9f;
        label_text(label, c.x, base, st.text_size, CONTROL_LABEL);
        label_text(value_text, c.x, base + st.line_height, st.text_size, CONTROL_LABEL);
        c.y += 2.0f * st.line_height + st.gap;
    }
    if (help) help_button(c.x, c.w, st, top, *help);
}

// --- tabs, pane, window -------------------------------------------------------

namespace {

// A tab's label: one line at the size, cut with "…" at the tab's width
// less 10, centred.
void tab_label_in(std::string_view label, gfx::Rect r, float size) {
    const std::string shown = widgets::ellipsize(label, r.w - 10.0f, size);
    const float tw = widgets::measure(shown, size).width;
    widgets::text(shown, r.x + (r.w - tw) / 2.0f, r.y + r.h / 2.0f + size * 0.35f, size,
                  CONTROL_BUTTON_TEXT);
}

}  // namespace

bool tab_buttons(const std::vector<gfx::Rect>& rects, float size, std::optional<gfx::Rect> clip) {
    const std::vector<Group> groups = tabs();
    const float k = chrome::k();
    bool changed = false;
    // Tabs and rectangles are paired by index, and the shorter list ends the loop.
    for (std::size_t i = 0; i < groups.size() && i < rects.size(); ++i) {
        const gfx::Rect r = rects[i];
        // A tab that is not wholly inside the clip is neither drawn nor clickable.
        if (clip && !within(r, *clip)) continue;
        const bool open = GROUP.slot() == groups[i];
        const widgets::ButtonFlags f = widgets::button_state(r, true);
        chrome::marble_frame(r, true, f.down || open, f.hovered);
        ka_font::with_face(ka_font::Face::Body, [&] {
            ka_font::with_legacy_metrics([&] { tab_label_in(tab_label(groups[i]), r, size); });
        });
        if (open)
            gfx::draw_rectangle_lines(r.x + 1.0f, r.y + 1.0f, r.w - 2.0f, r.h - 2.0f, 2.0f * k,
                                      CONTROL_GOLD);
        if (f.clicked) {
            cue_button();
            // A click on the open tab makes its sound but keeps the scroll position.
            if (!open) {
                GROUP.slot() = groups[i];
                ADV_SCROLL.slot() = 0.0f;
                // Offset and height belong to the group just left. With a height of 0 `pane_begin`
                // finds nothing to scroll until `pane_end` has measured the new group.
                ADV_BOTTOM.slot() = 0.0f;
                changed = true;
            }
        }
    }
    return changed;
}

gfx::IRect physical_clip(gfx::Rect r, float dpi) {
    const auto whole = [](float v) { return static_cast<std::int32_t>(v); };
    return gfx::IRect{whole(r.x * dpi), whole(r.y * dpi), whole(std::ceil(r.w * dpi)),
                      whole(std::ceil(r.h * dpi))};
}

namespace {}  // namespace

float pane_begin(gfx::Rect r, float p, float k) {
    // The overflow comes from the height measured last time: content of 700 in a pane of 500 can
    // scroll by 200.
    const float o = std::max(ADV_BOTTOM.slot() - r.h, 0.0f);
    // Clamped anew each frame, so that content which has become shorter does not leave the pane
    // scrolled past its end.
    float s = std::clamp(ADV_SCROLL.slot(), 0.0f, o);
    // `p` is the scroll step and a divisor below, so a step of zero skips all scrolling.
    if (o > 0.0f && p > 0.0f) {
        input::swipe_area(r, gestures::SwipeData{3, p});
        if (widgets::mouse_in(r) && !widgets::BLOCKED.slot() && !input::HELD.slot())
            s = std::clamp(s - input::mouse_wheel().y * p, 0.0f, o);
        // The scrollbar counts in steps. A pane of 500 with a step of 40 and an overflow of 170
        // has a page of 12 and 5 steps, 17 in total.
        const auto page = static_cast<std::uint64_t>(std::max(std::floor(r.h / p), 1.0f));
        const auto steps = static_cast<std::uint64_t>(std::ceil(o / p));
        // The end is mapped to the last step by hand: 170 / 40 rounds to 4 and the bar would stop
        // short of 5. On the way back 5 * 40 is limited to 170.
        std::uint64_t first = s >= o ? steps : static_cast<std::uint64_t>(std::lround(s / p));
        if (widgets::scrollbar({r.x + r.w - 24.0f * k, r.y, 24.0f * k, r.h}, first, page,
                               steps + page))
            s = std::min(p * static_cast<float>(first), o);
    }
    ADV_SCROLL.slot() = s;
    // The clip is in physical pixels, hence the display scale, or 1 when no window is open.
    pan::apply_clip(physical_clip(r, gfx::window_open() ? gfx::dpi_scale() : 1.0f));
    text_probe::CLIP.slot() = r;
    view() = r;
    // The content's top after scrolling. Rows start from it, and `pane_end` needs the same value.
    return r.y - s;
}

void pane_end(float content_top, float bottom) {
    // Clip, probe and view are all undone here; a view left set would make later controls test
    // themselves against a closed pane.
    pan::apply_clip(std::nullopt);
    text_probe::CLIP.slot().reset();
    view().reset();
    // Both positions carry the same scroll offset, so the difference is the plain content height.
    ADV_BOTTOM.slot() = bottom - content_top;
}

void group_pane(Settings& settings, bool in_game, Group group, gfx::Rect r, const RowStyle& st,
                float p, float k, bool wide_default) {
    const float top = pane_begin(r, p, k);
    const float s = st.scale;
    // Leaves 28 units free on the right, where the scrollbar takes 24.
    RowCursor c{r.x + 12.0f * s, r.w - 24.0f * s - 28.0f * k, top + 12.0f * s};
    const auto rows = [&] {
        // Visibility is asked row by row while the settings may change, so a click in one row can
        // show or hide the rows after it in the same frame.
        for (const Row row : rows_of(group))
            if (shown(row, settings)) draw_row(row, c, st, settings, in_game, wide_default);
    };
    if (st.touch()) {
        ka_font::with_legacy_metrics(rows);
    } else {
        rows();
    }
    pane_end(top, c.y);
}

chrome::Styled window(std::string_view title, float w, float h) {
    const float k = chrome::k();
    // The portrait placement is tried first, then the sideways one, and the centred window is the
    // fallback.
    std::optional<window_layout::Placement> placed = window_layout::portrait_title_now(w, h);
    if (!placed) placed = window_layout::sideways_now(w, h);
    gfx::Rect rect;
    if (placed) {
        rect = {placed->x, placed->y, placed->w, placed->h};
    } else {
        const float sw = frame_state::screen_w();
        const float sh = frame_state::screen_h();
        // The top is 190 units below the canvas top, raised if the bottom would leave the screen:
        // with `k` 1, a canvas top of 0, a screen of 768 and a height of 600 it is 168.
        rect = {(sw - w * k) / 2.0f, std::min(chrome::canvas_top() + 190.0f * k, sh - h * k), w * k,
                h * k};
    }
    return chrome::window_styled(rect, title, 0, true, std::nullopt, 1.0f);
}

// --- the rows -----------------------------------------------------------------

void draw_row(Row row, RowCursor& c, const RowStyle& st, Settings& s, bool in_game,
              bool wide_default) {
    RowContext context;
    context.touch = st.touch();
    context.wide_default = wide_default;
    const std::optional<std::string> help =
        has_help_button(row) ? help_text(row) : std::optional<std::string>{};
    // These rows bring their own drawing and return at once; the others are drawn by their kind
    // below.
    switch (row) {
        case Row::ScrollSpeed:
            slider_draw(c, st, s, 2);
            return;
        case Row::WalkSpeed:
            slider_draw(c, st, s, 3);
            return;
        case Row::AnimSpeed:
            slider_draw(c, st, s, 4);
            return;
        case Row::Language:
            language_row(c, st);
            return;
        case Row::SendLog:
            send_log_row(c, st);
            return;
        case Row::Bench:
            bench_row(c, st, in_game);
            return;
        case Row::ImportOldSaves: {
            services().import_row({c.x, c.y, c.w, st.row_height}, in_game);
            // The service gets only a rectangle, not the cursor, so the row's height is added
            // here.
            c.y += st.row_height + st.gap;
            return;
        }
        default:
            break;
    }
    switch (kind(row)) {
        case Kind::Slider: {
            const SliderState now = slider_state(row, s);
            if (auto t = tune_slider(c, st, row_label(row, context), now.text, now.position, help))
                slider_set(row, s, *t);
            return;
        }
        case Kind::Text:
            value_text_row(c, st, row_label(row, context), row_value(row, s, context), help);
            return;
        default:
            break;
    }
    // The remaining kinds are rows with a button showing the current value.
    if (labelled_row_help(c, st, row_label(row, context), row_value(row, s, context), help).clicked)
        row_click(row, s, context);
    if (row == Row::MapZoom) {
        // Read after `row_click`, so a click on the button shows in the slider below within the
        // same frame.
        const SliderState now = slider_state(row, s);
        if (auto t = tune_slider(c, st, "", now.text, now.position, std::nullopt))
            slider_set(row, s, *t);
    } else if (row == Row::Updates) {
        if (labelled_row_help(c, st, services().update_status(), i18n::tr("Check now"),
                              std::nullopt)
                .clicked)
            services().update_check();
    }
}

void language_row(RowCursor& c, const RowStyle& st) {
    // Has to be reset right after the row, or the labels that follow would take this size and the
    // yellow colour too.
    CHECK_LABEL.slot() = 15.0f * st.scale;
    const RowButton b = labelled_row_help(c, st, i18n::tr("Language"), services().language_label(),
                                          help_text(Row::Language));
    CHECK_LABEL.slot().reset();
    // The service can also ask for the list without a click; the button's rectangle goes along
    // with the call.
    if (b.clicked || services().language_list_asked()) services().language_open(b.button, st.scale);
}

bool open_log_folder() {
    const std::optional<std::filesystem::path> log = diag::log_path();
    // A log path that is a bare file name has no parent folder, which would leave an empty path to
    // create and open.
    if (!log || !log->has_parent_path() || log->parent_path().empty()) {
        diag::log("log folder: there is no log folder");
        return false;
    }
    const std::filesystem::path folder = log->parent_path();
    std::error_code ec;
    // This form reports through `ec` instead of throwing. The code is not read; a folder that
    // cannot be used shows up when opening it fails.
    std::filesystem::create_directories(folder, ec);
    if (!services().open_path(folder)) {
        diag::log("log folder: could not open " + folder.string());
        return false;
    }
    return true;
}

void send_log_row(RowCursor& c, const RowStyle& st) {
    // The result can be dropped, because `open_log_folder` logs its own failures.
    if (labelled_row_help(c, st, i18n::tr("Open the log folder"), i18n::tr("Open"), std::nullopt)
            .clicked)
        (void)open_log_folder();
}

void bench_row(RowCursor& c, const RowStyle& st, bool in_game) {
    const float s = st.scale;
    // While a game runs the row is only a picture: the button is drawn as disabled and never asks
    // for the pointer's state, so it cannot be clicked.
    if (!in_game) {
        if (labelled_row_help(c, st, i18n::tr("Performance test"), i18n::tr("Run"), std::nullopt)
                .clicked)
            services().bench_open();
        return;
    }
    label_text(i18n::tr("Performance test"), c.x, c.y + st.row_height / 2.0f + st.text_size * 0.35f,
               st.text_size, CONTROL_LABEL);
    const float bw = std::max(st.button_min, 120.0f * s);
    const gfx::Rect b{c.x + c.w - bw, c.y, bw, st.row_height};
    chrome::marble_frame(b, false, false, false);
    chrome::button_label(b, i18n::tr("Run"), {0.6f, 0.6f, 0.58f, 1.0f});
    label_text(i18n::tr("Available from the main menu"), c.x + 4.0f * s,
               c.y + st.row_height + st.text_size, 0.85f * st.text_size,
               {0.93f, 0.87f, 0.75f, 0.75f});
    // One line more than a normal row, for the note under the label.
    c.y += st.row_height + st.line_height + st.gap;
}

}  // namespace ui::main_menu
