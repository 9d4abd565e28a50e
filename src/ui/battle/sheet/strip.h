// The stat strip: the small paper label under a unit's card with attack or
// magic power and defences, actions and initiative, and hit points, each
// coloured by how it stands against the unit's normal values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gfx/types.h"
#include "rules/content/units.h"

namespace ui::unit_sheet {

struct StripPiece {
    std::string text;
    gfx::Color color;
    bool operator==(const StripPiece&) const = default;
};
// The strip's texts: row 1 left and right (none without defences), row 2
// left and right, row 3.
struct StripTexts {
    StripPiece attack;
    std::optional<StripPiece> defence;
    StripPiece actions;
    StripPiece initiative;
    StripPiece hits;
};

// What a strip shows; `cell` is display row x 6 + display column.
struct StripInput {
    const rules::units::Stats* now = nullptr;
    const rules::units::Stats* base = nullptr;
    std::int32_t power = 0;
    bool magic = false;
    unsigned cell = 0;
    std::int32_t hp = 0;
    std::int32_t back_bonus = 0;
    std::int32_t extra_defence = 0;
};
StripTexts strip_texts(const StripInput& in);

// One strip over the rectangle: its paper of `style` (0, 1, 2), the mark
// when highlighted, then its text in face 0.
void stat_strip_impl(gfx::Rect rect, const rules::units::Stats& now,
                     const rules::units::Stats& base, std::int32_t power, bool magic, unsigned cell,
                     std::int32_t hp, std::int32_t back_bonus, std::int32_t extra_defence,
                     bool highlight, std::uint8_t style);
// Its two layers, for a row of strips drawn layer by layer: the paper with
// the mark, then the text.
void stat_strip_paper(gfx::Rect rect, bool highlight, std::uint8_t style);
void stat_strip_text(gfx::Rect rect, const StripInput& in);
// The first row's text size: the native size shrunk by 0.5 while the row
// is wider than its room, not below 7.
float strip_row_size(const StripTexts& texts, float p, float room);

}  // namespace ui::unit_sheet
