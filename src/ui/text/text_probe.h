// The text probe's record of the texts drawn this frame (switched on by
// MORVEK_TEXT_PROBE; the app shell writes the file), and of the framed
// widgets drawn around them. Within a `secret` scope texts are recorded
// masked, every character a "*", their geometry kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::text_probe {

struct Drawn {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float size = 0.0f;
    // How high its ink rises above the baseline, at most the capital "Н"'s
    // at the size: a dash or a lower-case word is boxed as drawn.
    float ascent = 0.0f;
    // The box the text was laid into (the innermost open `frame`), if any.
    std::optional<gfx::Rect> frame;
    bool operator==(const Drawn&) const = default;
};

inline constinit local::Local<std::vector<Drawn>> LOG{[] { return std::vector<Drawn>{}; }};
// A drawn widget. A frame (a window's, a list's or a message's outline, or
// a line) covers nothing; a panel, a button or a tab covers what was drawn
// under it. A tab hangs across the line and frame above it. A window (or
// the bottom bar) is a layer: what was drawn before it lies under it.
enum class Kind : std::uint8_t { Frame, Panel, Button, Tab, Window };
struct Widget {
    gfx::Rect box;
    Kind kind = Kind::Button;
    std::size_t after = 0;  // the texts recorded before it (LOG's size)
    bool operator==(const Widget&) const = default;
};
// The widgets drawn this frame, in drawing order.
inline constinit local::Local<std::vector<Widget>> WIDGETS{[] { return std::vector<Widget>{}; }};
// The frames open on this thread, innermost last.
inline constinit local::Local<std::vector<gfx::Rect>> FRAMES{
    [] { return std::vector<gfx::Rect>{}; }};
// The rectangle drawing is clipped to (a scrolling pane's), if any: a text
// or widget not wholly inside it is cut by the clip and not recorded.
inline constinit local::Local<std::optional<gfx::Rect>> CLIP{
    [] { return std::optional<gfx::Rect>{}; }};
// Depth of the secret scopes open on this thread.
inline constinit local::Local<int> SECRET{[] { return 0; }};

namespace detail {
// Tests only: the probe on without the variable.
inline constinit local::Local<bool> FORCE_ON{[] { return false; }};
}  // namespace detail

// Whether drawn texts are recorded.
bool on();
// Appends a record of a drawn text, masked within a secret scope; a text
// blank after trimming is not recorded.
void record(std::string_view text, float x, float y, float width, float size, float ascent);
// Appends a drawn widget while the probe is on.
void widget(float x, float y, float w, float h, Kind kind);
// The text with every character replaced by "*".
std::string masked(std::string_view text);

// Texts drawn while one lives are recorded masked.
class secret {
  public:
    secret() { ++SECRET.slot(); }
    ~secret() { --SECRET.slot(); }
    secret(const secret&) = delete;
    secret& operator=(const secret&) = delete;
};

// Texts drawn while one lives are recorded with its box as their frame
// (only while the probe is on).
class frame {
  public:
    frame(float x, float y, float w, float h);
    ~frame();
    frame(const frame&) = delete;
    frame& operator=(const frame&) = delete;

  private:
    bool open_ = false;
};

}  // namespace ui::text_probe
