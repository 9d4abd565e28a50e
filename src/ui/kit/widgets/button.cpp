/*
 * Decides each frame whether a button or checkbox is hovered, held or clicked, and draws it
 * accordingly. Most controls go through `button_state` to `button_state_in`, where a press over
 * the control is remembered in the per-thread BUTTON_CAPTURE and a release over the same control
 * makes the click. `red_button` and `checkbox` skip the capture and act on the press itself. The
 * state is read before painting, so the picture shows this frame's input, and the control must be
 * called every frame for a press to find its release.
 */
#include "ui/kit/widgets/button.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "ui/core/display.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/touch_probe.h"
#include "ui/input/touch_targets.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace ui::widgets {

using ka_font::Face;

namespace {

// No modal layer, no used press, no held input: this frame's press is free.
bool press_free() {
    return !BLOCKED.slot() && !SWALLOWED.slot() && !input::HELD.slot() &&
           input::is_mouse_button_pressed(input::Button::Left);
}

// The label of `button_sized` and `button_plain_sized`: ellipsized, centred,
// with a shadow.
void sized_label(gfx::Rect r, std::string_view label, float size, Face face, gfx::Color colour) {
    const text_probe::frame frame(r.x, r.y, r.w, r.h);
    ka_font::with_face(face, [&] {
        // Leaves 5 pixels free on each side.
        const std::string shown = ellipsize(label, r.w - 10.0f, size);
        const TextSize m = measure(shown, size);
        const float x = r.x + (r.w - m.width) / 2.0f;
        const float y = r.y + (r.h + m.height) / 2.0f - 1.0f;
        const float s = ka_font::native_size(face, size);
        // The shadow's offset grows with the text, 2 pixels at size 44, but never drops below 1.
        // It is drawn first so the label covers it, and its opacity follows the label's.
        const float d = std::max(size / 22.0f, 1.0f);
        text_exact(shown, x + d, y + d, s, {0.0f, 0.0f, 0.0f, 0.35f * colour.a});
        text_exact(shown, x, y, s, colour);
    });
}

// Chooses how `marble` draws the label; Fitted does not use the size passed along.
enum class Label : std::uint8_t { Fitted, Sized, PlainSized, Bar };

bool marble(gfx::Rect r, std::string_view label, bool enabled, Label kind, float size,
            audio::Cue cue, Here where) {
    const ButtonFlags flags = button_state(r, enabled, where);
    chrome::marble_frame(r, enabled, flags.down, false);
    const gfx::Color colour = enabled ? chrome::LABEL_ENABLED : chrome::LABEL_DISABLED;
    switch (kind) {
        case Label::Fitted:
            chrome::button_label(r, label, colour);
            break;
        case Label::Sized:
            sized_label(r, label, size, Face::Body, colour);
            break;
        case Label::PlainSized:
            sized_label(r, label, size, Face::Sans, colour);
            break;
        case Label::Bar:
            chrome::button_label_at(r, label, size, colour);
            break;
    }
    // The cue sounds only on a completed click, not when the button goes down.
    if (flags.clicked) audio::cue(cue.kind, cue.value);
    return flags.clicked;
}

constexpr audio::Cue CLICK{audio::Cue::Kind::ButtonDown, 0};

// Identifies the calling place by file name pointer, line and column. The pointer is hashed, not
// the text, so the value means something only within one run. Buttons made in a loop share one
// site, which is why `same_button` also looks at the rectangle.
std::uint64_t site_of(const Here& where) {
    std::uint64_t h = std::hash<const void*>{}(where.file_name());
    h = h * 0x100000001b3u ^ where.line();
    h = h * 0x100000001b3u ^ where.column();
    return h;
}

// The captured button: the same rectangle (a hint drawn over the button
// shares its press), or the same site with the captured rectangle's centre
// inside (the button moved a little since the press).
bool same_button(const ButtonCapture& capture, std::uint64_t site, gfx::Rect rect) {
    if (capture.rect == rect) return true;
    if (capture.site != site) return false;
    // A button captured at x 10 with width 100 has its centre at 60: moved to x 40 it still holds
    // the press, moved to x 70 it has lost it.
    const float cx = capture.rect.x + capture.rect.w / 2.0f;
    const float cy = capture.rect.y + capture.rect.h / 2.0f;
    return cx >= rect.x && cx <= rect.x + rect.w && cy >= rect.y && cy <= rect.y + rect.h;
}

// The tick of a checkbox box of side g at (x, y).
void tick(float x, float y, float g) {
    // The tick is laid out on an 18 by 18 grid and scaled to the box.
    const float q = g / 18.0f;
    paint::line(x + 4.0f * q, y + 11.0f * q, x + 8.0f * q, y + 16.0f * q, 2.5f * q, GOLD);
    paint::line(x + 8.0f * q, y + 16.0f * q, x + 15.0f * q, y + 5.0f * q, 2.5f * q, GOLD);
}

}  // namespace

// `rect` identifies and follows the button, while `hit` only decides whether the pointer is over
// it; the two may differ, as they do for finger input.
ButtonFlags button_state_in(gfx::Rect rect, gfx::Rect hit, bool enabled, Here where) {
    touch_probe::record("button", hit, enabled ? 1 : 0, where);
    ButtonFlags flags;
    flags.hovered = enabled && !SWALLOWED.slot() && pointer_in_rect(hit);
    const bool pressed = input::is_mouse_button_pressed(input::Button::Left);
    flags.down = input::is_mouse_button_down(input::Button::Left);
    const bool released = input::is_mouse_button_released(input::Button::Left);
    std::optional<ButtonCapture>& capture = BUTTON_CAPTURE.slot();
    // Held input reads as no button: a capture made outside the hold stays.
    if (BLOCKED.slot() || input::HELD.slot()) {
        flags.down = false;
        return flags;
    }
    const std::uint64_t site = site_of(where);
    if (pressed && flags.hovered) {
        // If two hovered buttons overlap, the later call takes the capture over, so the one drawn
        // on top gets the click.
        capture = ButtonCapture{site, rect};
    } else if (!flags.down && !released) {
        capture.reset();
    }
    const bool mine = capture && same_button(*capture, site, rect);
    // The capture follows the button from frame to frame, so many small moves may add up to a long
    // way without losing the press.
    if (mine) capture->rect = rect;
    if (mine && flags.hovered) {
        // A click needs the press and the release on the same button: sliding off and releasing
        // gives none, while sliding off and back still works.
        flags.clicked = released;
    } else {
        flags.down = false;
    }
    // Clearing at once gives one release to one button; another with the same rectangle, called
    // later in the frame, finds no capture.
    if (released && mine) capture.reset();
    return flags;
}

ButtonFlags button_state(gfx::Rect rect, bool enabled, Here where) {
    gfx::Rect hit = rect;
    // With a positive DP the rectangle is also listed in FINGER_NOW and the hit area comes from
    // `finger_area`; the drawn button keeps its size.
    if (display::DP.load() > 0.0f) {
        FINGER_NOW.slot().push_back(rect);
        hit = finger_area(rect);
    }
    return button_state_in(rect, hit, enabled, where);
}

bool button(float x, float y, float w, float h, std::string_view label, bool enabled, Here where) {
    return marble({x, y, w, h}, label, enabled, Label::Fitted, 0.0f, CLICK, where);
}

bool button_sized(float x, float y, float w, float h, std::string_view label, bool enabled,
                  float size, Here where) {
    return marble({x, y, w, h}, label, enabled, Label::Sized, size, CLICK, where);
}

bool button_plain_sized(float x, float y, float w, float h, std::string_view label, bool enabled,
                        float size, Here where) {
    return marble({x, y, w, h}, label, enabled, Label::PlainSized, size, CLICK, where);
}

bool bar_button(float x, float y, float w, float h, std::string_view label, bool enabled,
                float size, Here where) {
    return marble({x, y, w, h}, label, enabled, Label::Bar, size, CLICK, where);
}

bool button_sounding(float x, float y, float w, float h, std::string_view label, bool enabled,
                     audio::Cue::Kind kind, std::uint8_t value, Here where) {
    return marble({x, y, w, h}, label, enabled, Label::Fitted, 0.0f, {kind, value}, where);
}

bool small_button(float x, float y, float w, float h, std::string_view label, bool enabled,
                  Here where) {
    const gfx::Rect r{x, y, w, h};
    // This path sounds no cue, unlike the marble buttons; the caller just gets the click.
    const ButtonFlags flags = button_state(r, enabled, where);
    text_probe::widget(r.x, r.y, r.w, r.h, text_probe::Kind::Button);
    if (enabled) {
        paint::fill(r, flags.down ? gfx::Color{0.45f, 0.35f, 0.2f, 1.0f}
                                  : gfx::Color{0.26f, 0.21f, 0.14f, 1.0f});
        paint::outline(r, 1.0f, DIM);
    } else {
        paint::fill(r, {0.16f, 0.16f, 0.16f, 1.0f});
        paint::outline(r, 1.0f, {0.3f, 0.3f, 0.3f, 1.0f});
    }
    compact_label(label, r, 2, enabled ? BRIGHT : DIM);
    return flags.clicked;
}

bool toggle_button(float x, float y, float w, float h, std::string_view label, bool on,
                   Here where) {
    const gfx::Rect r{x, y, w, h};
    const ButtonFlags flags = button_state(r, true, where);
    text_probe::widget(r.x, r.y, r.w, r.h, text_probe::Kind::Button);
    gfx::Color fill{0.22f, 0.18f, 0.12f, 1.0f};
    gfx::Color edge = DIM;
    // A switched-on button keeps its golden look even while held or hovered; held comes before
    // hovered for the others.
    if (on) {
        fill = {0.55f, 0.42f, 0.18f, 1.0f};
        edge = GOLD;
    } else if (flags.down) {
        fill = {0.36f, 0.28f, 0.18f, 1.0f};
    } else if (flags.hovered) {
        fill = {0.28f, 0.22f, 0.14f, 1.0f};
    }
    paint::fill(r, fill);
    paint::outline(r, 1.0f, edge);
    compact_label(label, r, 2, BRIGHT);
    // Marks the click as claimed through the thread's shared flag, as both checkboxes do.
    if (flags.clicked) CLAIMED.slot() = true;
    return flags.clicked;
}

bool red_button(float x, float y, float w, float h, std::string_view label, bool enabled,
                Here where) {
    const gfx::Rect r{x, y, w, h};
    // Recorded here by hand because this button does not pass through `button_state`, which would
    // do it.
    touch_probe::record("button", r, enabled ? 1 : 0, where);
    if (!enabled) {
        chrome::defeat_button(r, label, false, false);
        return false;
    }
    const bool hovered = mouse_in(r);
    chrome::defeat_button(r, label, true, hovered);
    // Fires on the press, without waiting for a release, and only if no modal layer, used press or
    // held input stands in the way.
    if (hovered && press_free()) {
        audio::cue(CLICK.kind, CLICK.value);
        return true;
    }
    return false;
}

std::optional<bool> checkbox(float x, float y, float w, std::string_view label, bool value) {
    // The 28 pixels cover the 18-pixel box, the gap up to the text at 24 and a small margin: a
    // width of 200 leaves 172 for the label, which is shrunk first and shortened only if still too
    // long.
    const float size = fit_size(label, w - 28.0f, 17.0f);
    const std::string shown = ellipsize(label, w - 28.0f, size);
    const float native = ka_font::native_size(ka_font::FACE.slot(), size);
    const float width = measure(shown, size).width;
    // The active area ends with the text, not at `w`: a label 80 wide gives 108 by 22 pixels.
    const bool hovered = mouse_in({x, y, width + 28.0f, 22.0f});
    const gfx::Rect box{x, y + 2.0f, 18.0f, 18.0f};
    paint::fill(box, FIELD_FILL);
    paint::outline(box, 1.0f, hovered ? BRIGHT : DIM);
    if (value) tick(x, y, 18.0f);
    text_exact(shown, x + 24.0f, y + 16.0f, native, BRIGHT);
    if (hovered && press_free()) {
        CLAIMED.slot() = true;
        // Returns the new value for the caller to store; the box just drawn still shows the old
        // one. No result means nothing was pressed.
        return !value;
    }
    return std::nullopt;
}

std::optional<bool> checkbox_row_centred(gfx::Rect r, float size, std::string_view label,
                                         bool value, Here where) {
    const ButtonFlags flags = button_state(r, true, where);
    // The box follows the text size but is at least 18: size 20 would give 16 and is raised to 18,
    // size 30 gives 24.
    const float g = std::max(0.8f * size, 18.0f);
    const gfx::Rect box{r.x, r.y + (r.h - g) / 2.0f, g, g};
    paint::fill(box, FIELD_FILL);
    paint::outline(box, 1.0f, flags.hovered ? BRIGHT : DIM);
    if (value) tick(box.x, box.y, g);
    // A row narrower than the box and its gap would leave a negative width, so the room for the
    // label stops at 0.
    const std::string shown = ellipsize(label, std::max(0.0f, r.w - g - 8.0f), size);
    text_exact(shown, r.x + g + 8.0f, r.y + r.h / 2.0f + 0.35f * size, size, BRIGHT);
    // Here the whole row reacts and the value flips on release, since the click comes from
    // `button_state`.
    if (flags.clicked) {
        CLAIMED.slot() = true;
        return !value;
    }
    return std::nullopt;
}

}  // namespace ui::widgets
