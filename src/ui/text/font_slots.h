// The widget kit's font slots, filled once by the start-up road on the UI
// thread and read by the kit's text drawing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/text.h"
#include "runtime/local.h"

namespace ui::widgets {

// A TrueType face of the platform layer: its bytes (owned, or the
// program's embedded copy), what FreeType read of it, and its glyph atlas.
using Font = gfx::Font;

using FontFiles = std::array<std::optional<std::vector<std::uint8_t>>, 4>;
using Fonts = std::array<std::optional<Font>, 4>;

// The player's font files (MORVEK_FONT, _BOLD, _TITLE, _SUBTITLE) and the
// fonts made from them; the embedded faces in the same roles.
inline constinit local::Local<FontFiles> OWN_DATA{[] { return FontFiles{}; }};
inline constinit local::Local<Fonts> OWN_FONTS{[] { return Fonts{}; }};
inline constinit local::Local<Fonts> FACE_FONTS{[] { return Fonts{}; }};
// The main text font; none means text is transliterated.
inline constinit local::Local<std::optional<Font>> FONT{[] { return std::optional<Font>{}; }};
inline constinit local::Local<bool> FONTS_READY{[] { return false; }};
// True: widget input is ignored.
inline constinit local::Local<bool> BLOCKED{[] { return false; }};

}  // namespace ui::widgets
