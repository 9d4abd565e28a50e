// The run marks beside the list's scenarios and campaign chapters: the
// hint lines of a mark, its coloured tick, and the chapter lines of a
// campaign row with their ticks and hints. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "rules/world/marks.h"
#include "ui/core/scenario_entry.h"

namespace ui::new_game {

// The colour of every hint line.
inline constexpr gfx::Color HINT_COLOUR{0.93f, 0.90f, 0.82f, 1.0f};
// "М", the letter of the Morvek's-rules tick (Cyrillic).
inline constexpr std::string_view FIXES_LETTER = "\u041c";

// The hint lines of a run mark, translated.
std::vector<std::string> mark_lines(const rules::marks::RunMark& mark);
// The tick's colour for a level number (0 to 4; others as red).
gfx::Color tick_colour(std::uint8_t level);
// The tick in the square (x, y, a); for level 1 the letter after it at
// (x + a + 2, y + height) in `text_size`.
void mark_tick(std::uint8_t level, float x, float y, float a, float height, float text_size);

// Draws one chapter's caption: the chapter entry, its baseline, the size,
// the caption's width and whether the row is picked.
using Caption =
    std::function<void(std::size_t entry, float baseline, float size, float width, bool picked)>;

struct ChapterLines {
    std::span<const std::size_t> chapters;
    std::span<const ScenarioEntry> entries;
    const std::map<std::string, std::vector<std::string>>* completed = nullptr;
    const rules::marks::Records* records = nullptr;
    std::optional<std::string> mod;
    gfx::Rect row;
    float s = 1.0f;
    bool portrait = false;
    float caption_size = 0.0f;  // L
    float text_scale = 1.0f;    // K
    float offset = 0.0f;
    float line_h = 0.0f;  // c
    float list_x = 0.0f;
    float list_w = 0.0f;
    bool hints = true;
    bool picked = false;
};

// One line per chapter, inside text face 0.
void chapter_lines(const ChapterLines& in, const Caption& caption);

}  // namespace ui::new_game
