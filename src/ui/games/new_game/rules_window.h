// The experimental rules window over the main menu backdrop: the two
// presets, the fixes and the cheats as ticked rows in one to three
// columns, the notes on the current choice and OK. The rules being edited
// live in EXPERIMENTAL and are kept in "settings.json" when it closes.
// UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "rules/content/content.h"

namespace ui::new_game {

// The preset's text (English): 0 no fix on, 1 every fix on, 2 mixed.
std::size_t preset_index(const rules::content::ExperimentalRules& rules);
std::string_view preset_text(std::size_t preset);
// The notes (English) on the rules, in order.
std::vector<std::string_view> rules_notes(const rules::content::ExperimentalRules& rules);

// What the layout is measured against.
struct RulesScreen {
    float w = 0, h = 0;    // the screen in pixels
    float k = 1;           // the chrome scale
    float dp = 0;          // the touch scale; 0 off
    float text_size = 1;   // the display's text size
    bool large = false;    // large windows
    float bar = 0;         // the bottom bar's height
    float inset_left = 0;  // the safe insets
    float inset_right = 0;
};
// Lines a text takes wrapped to `width` at `size`.
using LineCount = std::function<std::size_t(std::string_view text, float width, float size)>;

struct RulesLayout {
    float u0 = 1, u = 1, t = 1;  // the window units and the touch unit
    std::size_t columns = 1;
    float width = 0, height = 0;  // the window
    float content = 0;            // the whole content's height
    float column = 0;             // a column's width
    float row = 0;                // a switch row's height
    bool portrait = false;        // a portrait touch screen
};
RulesLayout rules_layout(const RulesScreen& screen, const rules::content::ExperimentalRules& rules,
                         const LineCount& lines);

// Where this frame's window stands with its presets and OK (content at the
// top of its scroll).
struct RulesPlaces {
    RulesLayout layout;
    gfx::Rect window, ok;
    std::array<gfx::Rect, 2> presets;
};
RulesPlaces rules_places(const rules::content::ExperimentalRules& rules);

// One frame of the open window.
void rules_window();

}  // namespace ui::new_game
