// Buttons and checkboxes: the press-and-release logic every clickable
// rectangle shares, the marble, small, toggle and red buttons and two
// checkboxes. Each is called once a frame, draws itself and answers what
// happened this frame. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string_view>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/audio/cue.h"
#include "ui/input/focus.h"

namespace ui::widgets {

// field_id (ui/input/focus.h): a widget's identity, SipHash-1-3 of its label.

// The kit's recurring colours.
inline constexpr gfx::Color FIELD_FILL{0.07f, 0.07f, 0.065f, 1.0f};
inline constexpr gfx::Color BRIGHT{0.93f, 0.9f, 0.82f, 1.0f};
inline constexpr gfx::Color DIM{0.65f, 0.62f, 0.55f, 1.0f};
inline constexpr gfx::Color GOLD{0.95f, 0.78f, 0.3f, 1.0f};

// The button that holds the current press: the call site that draws it and
// its drawn rectangle, followed while the press lasts. A button is the one
// captured when it has the captured rectangle, or comes from the same site
// and its rectangle still holds the captured one's centre: a window moving
// under the pointer by a pixel keeps the press, while the other buttons of
// one site (the rows of a list) never take it.
struct ButtonCapture {
    std::uint64_t site = 0;
    gfx::Rect rect;
    bool operator==(const ButtonCapture&) const = default;
};
inline constinit local::Local<std::optional<ButtonCapture>> BUTTON_CAPTURE{
    [] { return std::optional<ButtonCapture>{}; }};

struct ButtonFlags {
    bool hovered = false;
    bool down = false;  // held on this button
    bool clicked = false;
    bool operator==(const ButtonFlags&) const = default;
};

using Here = std::source_location;

// The press logic of a drawn rectangle whose pointer-sensitive area is `hit`.
ButtonFlags button_state_in(gfx::Rect rect, gfx::Rect hit, bool enabled,
                            Here where = Here::current());
// The hit area is the rectangle, or on touch displays its finger area.
ButtonFlags button_state(gfx::Rect rect, bool enabled, Here where = Here::current());

// Marble buttons: the label fitted to the height (and grown by the text
// size), or at a given size; each click queues the click cue.
bool button(float x, float y, float w, float h, std::string_view label, bool enabled,
            Here where = Here::current());
bool button_sized(float x, float y, float w, float h, std::string_view label, bool enabled,
                  float size, Here where = Here::current());
bool button_plain_sized(float x, float y, float w, float h, std::string_view label, bool enabled,
                        float size, Here where = Here::current());
// A marble button of a bar whose labels share one size (`chrome::bar_label_size`).
bool bar_button(float x, float y, float w, float h, std::string_view label, bool enabled,
                float size, Here where = Here::current());
bool button_sounding(float x, float y, float w, float h, std::string_view label, bool enabled,
                     audio::Cue::Kind kind, std::uint8_t value, Here where = Here::current());

// A flat button; no cue.
bool small_button(float x, float y, float w, float h, std::string_view label, bool enabled,
                  Here where = Here::current());
// Always enabled; a click sets CLAIMED. No cue.
bool toggle_button(float x, float y, float w, float h, std::string_view label, bool on,
                   Here where = Here::current());
// The defeat-style button: clicks on the press.
bool red_button(float x, float y, float w, float h, std::string_view label, bool enabled,
                Here where = Here::current());

// The new value when toggled this frame (on the press).
std::optional<bool> checkbox(float x, float y, float w, std::string_view label, bool value);
// The whole row is the target; toggles on the release.
std::optional<bool> checkbox_row_centred(gfx::Rect rect, float size, std::string_view label,
                                         bool value, Here where = Here::current());

}  // namespace ui::widgets
