// The studio's small bodies that the owning windows call every frame: the
// settings window's scale choice and shortcuts head, the leave question,
// the status bar's line, the drawer's header, the palette's results, a problem row, the burn
// confirmation, the inspector's find field, field-key tooltip and
// read-only value, the Variables tab's header, the story editor's dialog
// chooser, and the contents of the Stamps, Output and Variables scroll
// areas. Each draws in the toolkit's current window and answers through its
// return value or the owner's field it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/diag/diag.h"
#include "ui/studio/commands.h"

namespace ui::studio::bodies {

// Told the id of a control right after it is drawn (the owner notes where).
using Noted = std::function<void(const char*)>;

// "Interface scale" and the drop-down "studio-scale" of 80 to 150 % in
// steps of 10; choosing one sets `scale`. The note on the smallest text
// under it.
void scale_choice(std::uint32_t& scale);
// The Keyboard shortcuts page's head: the hint, and "Reset all", enabled
// only while a binding is stored, which removes every binding and ends the
// capture and its note.
void shortcuts_head(commands::Keys& keys, commands::Grid& grid, const Noted& noted = {});

// The leave-with-changes question and its three buttons.
enum class Leave : std::uint8_t { Open, SaveAll, Discard, Cancel };
Leave leave_question(const Noted& noted = {});

// What the status bar shows: the pending pick, and in the map workspace
// the cell and the named object under the pointer and the tool's hint.
struct Status {
    std::optional<bool> pick_area;  // a pick waits: an area pick when true
    bool map_workspace = false;
    std::optional<std::pair<std::int32_t, std::int32_t>> cell;
    std::optional<std::pair<std::string, std::optional<std::string>>> named;
    std::string_view tool_hint;  // as shown
    bool unsaved = false;
};
// The status bar's line: the pick prompt in the accent colour, then in the
// map workspace only the cell, the named object and the tool's hint, and
// the save state at the right end.
void status_line(const Status& status);

// The drawer's header: "Problems" with their number when there are any and
// "Output", each selected while the open drawer shows its page (a click
// then closes the drawer, else opens it on that page), and the drawer's
// toggle at the right end of the line.
void drawer_header(bool& open, bool& output, std::size_t problems, const Noted& noted = {});

// The palette's ranked rows in their scroll area, or "Nothing found".
void palette_results(bool any, const std::function<void()>& rows);

// The problem's message, then "Hint: {hint}" when it has one.
void problem_row(const pack::diag::Diagnostic& problem);

// The "Burn everything?" question: true for Burn, false for Cancel, none
// while unanswered.
std::optional<bool> burn_confirm();

// The inspector's find field over `search` with its clear button; takes the
// keyboard once when marked for focus under "studio-inspector-find".
void find_field(std::string& search, std::string_view hint);
// Marks the inspector's find field to take the keyboard on its next frame.
void focus_find_field();
// Hovering the last item: "{label}: key in the file" and the key.
void key_tooltip(std::string_view label, std::string_view key);
// A shown value the inspector does not edit ("—" when empty) and "Edit in
// the Script tab", within `width`: the note beside the value when both fit,
// else under it, the value then as wide as the area and whole in its tip.
void read_only_value(std::string_view value, float width);

// A refusal or error in the error colour, wrapped at the area's edge.
void error_text(std::string_view text);

// "Variables" and the number of the map's story variables.
void vars_header(std::size_t count);
// "Dialog" and the drop-down of the map's dialogs; the index chosen this
// frame.
std::optional<std::size_t> dialog_chooser(const std::vector<std::string>& names,
                                          std::size_t current);

// The Output tab's lines, one monospace label each, oldest first.
void output_lines(const std::vector<std::string>& lines);
// The Stamps tab's rows: one horizontal row per stamp, each drawn by `row`.
void stamp_rows(std::size_t count, const std::function<void(std::size_t)>& row);
// The Variables tab's striped three-column grid, filled by `rows`.
void vars_grid(const std::function<void()>& rows);

// The scroll areas of the Output and Variables tabs, filling their tab: the
// Output one kept at its bottom end while it is there.
void output_area(const std::vector<std::string>& lines);
void vars_area(const std::function<void()>& rows);

}  // namespace ui::studio::bodies
