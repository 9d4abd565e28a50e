// The cheat console: a panel dropped over the top of the screen during play,
// with a line editor, completions of command words and names, a history of
// entered lines and a log of what happened. The app owns one for the whole
// run and runs what it hands back. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "rules/game/cheats.h"
#include "ui/kit/text_edit.h"

namespace rules::content {
class Content;
}
namespace ui {
struct AppContext;
}

namespace ui::console {

using Content = std::shared_ptr<const rules::content::Content>;

inline constexpr std::size_t MAX_LINE = 200;     // characters of the input line
inline constexpr std::size_t MAX_LOG = 80;       // log lines kept
inline constexpr std::size_t MAX_HISTORY = 30;   // entered lines kept
inline constexpr std::size_t VISIBLE_LINES = 9;  // log lines shown
inline constexpr std::size_t SCROLL_STEP = 3;

// Kinds of log lines.
inline constexpr std::uint8_t ENTERED = 0;
inline constexpr std::uint8_t RESULT = 1;
inline constexpr std::uint8_t ERROR = 2;

struct LogLine {
    std::string text;
    std::uint8_t kind = RESULT;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

// One frame's answer: whether the console took the frame's keys, and a line
// entered for the app to run.
struct Answer {
    bool consumed = false;
    std::optional<std::string> entered;
    friend bool operator==(const Answer&, const Answer&) = default;
};

struct Console {
    bool open = false;
    bool focused = false;
    std::string line;
    text_edit::TextEdit edit;
    std::vector<LogLine> log;          // oldest first
    std::size_t scroll = 0;            // lines up from the newest
    std::vector<std::string> history;  // oldest first
    std::optional<std::size_t> recall;
    std::vector<rules::cheats::Suggestion> suggestions;
    std::optional<std::size_t> pick;
    std::string shown;  // the line the suggestions were made for
    rules::cheats::Names names;
    Content content;

    // New names for another content object; the same object changes nothing.
    void set_content(Content with);
    // One frame: opening while closed, else the panel's keys, taps and typing.
    // `key_kept`: the screen keeps the console's key for itself, so only the
    // typed grave accent opens it.
    Answer input(bool enabled, bool key_kept = false);
    // The panel, when open.
    void draw();
    void print(std::string text, std::uint8_t kind);
    // Suggestion `index` put into the line.
    void complete(std::size_t index);
    // After the line was replaced from the history.
    void recalled();
    // Opened as the console key opens it, the help line printed on a first
    // opening.
    void show();
    // The line set from outside (cut to MAX_LINE characters), as a recall.
    void set_line(std::string_view text);
};

// The panel's rectangles, which the hit tests and the drawing share.
struct LayoutIn {
    float w = 0;     // screen width
    float k = 1;     // chrome scale
    float dp = 0;    // touch density; 0 on desktops
    float left = 0;  // safe-area insets
    float top = 0;
    float right = 0;
    std::size_t rows = 0;  // suggestions shown
};
struct Layout {
    float k = 1;
    float b = 16;  // font size
    float L = 21;  // line height
    float M = 10;  // margin
    float left = 0;
    float top = 0;
    float W = 0;      // usable width
    float x = 0;      // log text x
    float right = 0;  // the log's right edge
    float first_baseline = 0;
    float input_baseline = 0;
    gfx::Rect panel;
    gfx::Rect log;    // the swipe area
    gfx::Rect input;  // the input line's background
    gfx::Rect separator;
    std::vector<gfx::Rect> rows;
    std::optional<gfx::Rect> lower_separator;  // under the last row
    std::optional<gfx::Rect> close;            // touch screens only
};
Layout layout(const LayoutIn& in);
// The layout for this frame's screen, scale, density and insets.
Layout current_layout(std::size_t rows);

// One of the characters that toggle the console: grave accent, "~", "Ё", "ё".
bool toggle_char(char32_t c);

// The app's console in its frame: while open, its names follow the running
// game's content; `enabled` as for `Console::input`.
Answer frame(AppContext& app, bool enabled);
// A result or error line of a cheat the app ran.
void report(Console& console, std::string_view text, bool error);
// An entered line put in the log as the console logs one it runs.
void add_entered(Console& console, std::string_view line);

}  // namespace ui::console
