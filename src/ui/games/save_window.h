// The save-game window over the frozen world map: the name being typed as
// the book's first row, the manual saves below it, the message line and the
// Quick save, Save and Cancel buttons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/save/listing.h"
#include "ui/core/screen.h"
#include "ui/games/saves/cloud.h"
#include "ui/kit/text_edit.h"

namespace rules::game {
struct Game;
}
namespace ui {
struct AppContext;
struct FrameContext;
}  // namespace ui

namespace ui::save_window {

inline constexpr std::size_t NAME_LIMIT = 60;
inline constexpr float WIDTH = 594;
// The wall-clock time of screenshot and fixed-clock runs: 2025-06-15 12:00 UTC.
inline constexpr std::uint64_t SHOT_TIME = 1749988800;

// The window's state beside the typed name.
struct View {
    std::optional<std::size_t> asked_from;  // the first row the header reader was asked from
    text_edit::TextEdit caret{std::numeric_limits<std::size_t>::max(),
                              std::numeric_limits<std::size_t>::max()};
    std::vector<rules::save::ListedSave> rows;
    std::size_t scroll = 0;   // the first row shown; 0: the name row on top
    std::size_t damaged = 0;  // saves left out as damaged
    bool metas_done = false;  // every row has its header and the final order
    bool keyboard = false;    // the on-screen keyboard is wanted
};

// The view of a Save screen, made with the manual saves on first use.
View& view_of(screens::Save& save);

struct Texts {
    std::string title;
    std::string game_name;
    std::string scenario_name;
    std::string save_anew;
    std::string save;
    std::string cancel;
    std::string quick_save;
};
// In Russian the older game's window texts first, else the catalogue's.
Texts texts();

// The window's height in units for this display.
float height();

// The first row (from 1) whose read metadata names exactly `name`; 0: none.
std::size_t matching_row(const std::vector<rules::save::ListedSave>& rows, std::string_view name);

// The name with the blinking caret at the caret ("|" on even half-seconds,
// a blank on odd ones); the caret is fitted to the name first.
std::string with_caret(std::string_view name, text_edit::TextEdit& caret, double now);

// The wall-clock time the name row shows.
std::uint64_t wall_time();

// What the window makes of the on-screen keyboard this frame.
enum class Wish : std::uint8_t { None, Show, Hide };
Wish keyboard_wish(std::optional<std::size_t> clicked_row, bool tapped_field, std::size_t scroll,
                   bool keyboard_closed);
// Applies the wish; true when Enter confirms the save. On a touch display an
// Enter while the keyboard is up only puts it away.
bool apply_keyboard(View& view, Wish wish, bool enter, bool touch);

// A click on a book row: the name row empties the name, a save whose
// metadata is read gives its name; the caret goes to the end either way.
void click_row(screens::Save& save, View& view, std::size_t row);

bool save_enabled(std::string_view name, bool has_folder);

// The play log's line of a save written to `file` in the games folder: its
// place there and the state hash of what it keeps of the game,
// "SAVE \"manual/…\": state 0123…".
std::string saved_line(const std::filesystem::path& games, const std::filesystem::path& file,
                       const rules::game::Game& game);

// The Save press: the game written under the trimmed name; the next screen,
// or none with the view's message set.
std::optional<Screen> save(AppContext& app, screens::Save& screen);
// The Quick save press.
std::optional<Screen> quick_save(AppContext& app);
// Cancel, Esc or the book's close control.
Screen closed(const screens::Save& screen);

// The window, once a frame: none to stay, else WorldMap or MainMenu. The
// save lines' cloud marks are asked of `cloud`.
std::optional<Screen> frame(AppContext& app, const FrameContext& ctx, screens::Save& screen,
                            saves::Cloud& cloud);

}  // namespace ui::save_window
