// The machinery the set-up screen's two picker lists share: the letter jump,
// one-row-a-frame scrolling with its scrollbar, the row highlight, the name
// with its filter match and the page note. Lengths are pixels. UI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/types.h"
#include "runtime/search.h"
#include "ui/core/custom_setup_view.h"

namespace ui::custom_battle {

inline constexpr gfx::Color TEXT{0.96f, 0.91f, 0.76f, 1.0f};
inline constexpr gfx::Color DIM{0.65f, 0.62f, 0.55f, 1.0f};
inline constexpr gfx::Color GOLD{1.0f, 0.82f, 0.42f, 1.0f};
inline constexpr gfx::Color SOFT{0.85f, 0.8f, 0.68f, 1.0f};
inline constexpr gfx::Color LABEL{0.93f, 0.9f, 0.82f, 1.0f};
inline constexpr gfx::Color ERROR{1.0f, 0.33f, 0.25f, 1.0f};
inline constexpr gfx::Color TIP_TITLE{0.95f, 0.78f, 0.3f, 1.0f};
inline constexpr gfx::Color SELECTED{0.12f, 0.2f, 0.62f, 0.75f};
inline constexpr gfx::Color PRESSED{1.0f, 0.85f, 0.5f, 0.12f};
inline constexpr gfx::Color LIT{1.0f, 0.85f, 0.5f, 0.16f};
inline constexpr gfx::Color HOVERED{1.0f, 0.85f, 0.5f, 0.06f};

// Lights the next row whose name starts with each typed letter or digit in
// turn (wrapping), and scrolls a lit row outside the window to its middle.
void jump_to(ListState& list, std::span<const std::string> names, std::u32string_view typed,
             std::size_t visible);

// One row a frame by the wheel over `rect`, the swipe area and the
// scrollbar; answers the width in UI units the rows leave to the bar.
float scroll_list(ListState& list, gfx::Rect rect, std::size_t visible, std::size_t rows);

// Draws the row's highlight; true when it was clicked.
bool row_lit(gfx::Rect rect, bool selected, bool lit);

// The name as drawn in `width` at `size`: shortened with an ellipsis, its
// match kept only while the whole name shows.
struct ShownName {
    std::string text;
    float size = 0.0f;
    std::optional<search::Range> match;
};
ShownName shown_name(std::string_view name, std::optional<search::Range> match, float width,
                     float size);
void name_marked(std::string_view name, std::optional<search::Range> match, float x, float y,
                 float width, float size, gfx::Color colour);

// "{first}–{last} of {all} (wheel scrolls)", none while all rows show.
std::optional<std::string> note_text(std::size_t first, std::size_t visible, std::size_t rows);
void list_note(std::size_t first, float x, float y, std::size_t visible, std::size_t rows);

}  // namespace ui::custom_battle
