// The record panels beside the map: the panel frame with its title, tab
// row, scrolling form and delete button, and the army and building panels
// drawn in it. Each frame a panel edits a copy of its record and hands back
// at most one command: the whole edited record under the merge key of the
// control that changed, or the record's deletion. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "editor/command.h"
#include "gfx/types.h"
#include "ka/kam.h"

namespace editor::palette {
struct Names;
struct Palette;
}  // namespace editor::palette
namespace rules::content {
class Content;
}

namespace ui::editor::form {
struct Form;
}

namespace ui::editor::props {

// What the record panels keep between frames; one for the editor screen.
struct PanelState {
    std::optional<std::string> key;  // "a5", "b3": the record last shown
    std::size_t tab = 0;
    float scroll = 0.0f;  // pixels the form is scrolled up, at least 0

    // Another record than the last starts at the top of the same tab.
    void show(std::string_view record_key);
};

// A panel's command and its merge key (empty: never merges).
struct PanelEdit {
    ::editor::command::Command command;
    std::string key;
};

// Draws the panel body, title and tabs (captions already translated) and
// answers the rectangle the form may use.
gfx::Rect frame(gfx::Rect rect, std::string_view title, std::span<const std::string_view> tabs,
                PanelState& state);

// A gold heading with its rule.
void heading(form::Form& form, std::string_view text);
// A checkbox row over a byte field: 1 ticked, 0 not.
void checkbox(form::Form& form, std::string_view key, std::string_view label, std::uint8_t& field);
// Moves and clamps the scroll over the rows drawn.
void scroll_form(PanelState& state, gfx::Rect content, const form::Form& form);
// The delete button in the panel's bottom band; true when clicked.
bool delete_button(gfx::Rect rect, std::string_view caption);
// "Attitudes from the faction's row": copies the map's row of `faction`.
void faction_row_button(form::Form& form, const ka::kam::Header& header, std::uint8_t faction,
                        std::array<std::int8_t, 4>& relations);

// The army numbered `army` (1-based); nothing for 0 or past the list.
std::optional<PanelEdit> army_panel(PanelState& state, const ka::kam::Scenario& scenario,
                                    std::uint8_t army, const ::editor::palette::Names& names,
                                    const rules::content::Content& content, gfx::Rect rect);

// The building numbered `building` (1-based); nothing for 0 or past the list.
std::optional<PanelEdit> building_panel(PanelState& state, const ka::kam::Scenario& scenario,
                                        std::uint16_t building,
                                        const ::editor::palette::Names& names,
                                        const ::editor::palette::Palette& palette, gfx::Rect rect);

}  // namespace ui::editor::props
