// The studio's look: its fonts (installed once per process), the dark
// colours, spacing, the text sizes with a floor of 12 pixels, and the
// interface scale of the studio preferences.
#pragma once

#include <cstdint>

#include "gfx/types.h"

struct ImGuiContext;
struct ImFont;

namespace ui::studio::theme {

// The allowed scale nearest to `scale` percent (80 to 150 in steps of 10, a
// tie going to the lower value); 0 gives 100.
std::uint32_t snap(std::uint32_t scale);
// The zoom factor of a scale: snap(scale) / 100, times `ui::display::DP`
// when that is above 0.
float zoom(std::uint32_t scale);

enum class TextStyle : std::uint8_t { Small, Body, Button, Heading, Monospace };
// The style's size in points at zoom `z`: never below 12 / z.
float text_size(TextStyle style, float z);

// Installs the fonts the first time it runs in the process, sets the zoom
// (the font atlas is built again at the new size when it changed) and the
// style. Runs before the toolkit's frame begins.
void apply(ImGuiContext* context, std::uint32_t scale);

// The zoom last applied (1 before the first call).
float current_zoom();
// The font of a text style at the applied zoom (none before the first call).
ImFont* font(TextStyle style);
// How often the fonts were installed in this process.
std::uint32_t font_installs();

// Colours the toolkit's style has no slot for.
inline constexpr std::uint32_t ERROR_RGB = 0xE06C6C;      // (224, 108, 108)
inline constexpr std::uint32_t LINK_RGB = 0x4F8CFF;       // (79, 140, 255)
inline constexpr std::uint32_t SECONDARY_RGB = 0xA0A7B2;  // (160, 167, 178)

}  // namespace ui::studio::theme
