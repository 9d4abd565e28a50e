// Where the scripted player presses: found in the screen's own records of
// the last frame (the drawn texts, the touch targets, the map's tiles).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "ui/input/touch_probe.h"
#include "ui/map/view/tile_probe.h"
#include "ui/text/text_probe.h"

namespace play {

struct Records {
    std::vector<ui::text_probe::Drawn> texts;
    std::vector<ui::touch_probe::Touch> targets;
    std::vector<ui::world_view::tile_probe::Seen> tiles;
    gfx::Vec2 screen;  // the window's size
};

// The middle of a drawn text's line: its left plus half its width, its
// baseline less half the capital's height.
gfx::Vec2 middle(const ui::text_probe::Drawn& d);

// The point to press for the `nth` showing (from 1) of `text`: the texts
// drawn as it is (blanks trimmed) in drawing order, else those holding it;
// only texts whose middle lies on the screen count, and a text drawn again
// within 3 pixels (its shadow) counts once. None, with the reason in
// `why`, when there is no such showing.
std::optional<gfx::Vec2> find_text(const Records& r, std::string_view text, int nth,
                                   std::string* why = nullptr);

// Whether a text that is exactly `text` (trimmed) is drawn on the screen.
bool drawn_whole(const Records& r, std::string_view text);

// The middle of the `nth` touch target (from 1) of that name: "button",
// "tap", "cell".
std::optional<gfx::Vec2> find_target(const Records& r, std::string_view name, int nth,
                                     std::string* why = nullptr);

// The screen point of a tile's centre, when the map shows it.
std::optional<gfx::Vec2> find_tile(const Records& r, int x, int y);

// The texts of the frame, one a line, for a failure's message.
std::string drawn_texts(const Records& r);

}  // namespace play
