// Stand-ins for the studio's tabs and Map tab until they land: the tab
// viewer's titles and plain bodies (Output and Problems as lists), the map
// canvas's state with its few operations the screen calls, and the cell
// selection operations that report the empty selection. Each goes when the
// tab viewer, the map tab or the selection tools replace it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/diag/diag.h"
#include "studio/map.h"
#include "ui/studio/tab.h"

namespace ui::studio::standin {

// The Map tab's canvas state the screen and its commands read and change.
struct Canvas {
    std::uint8_t tool = 0;  // 0 to 15, the tool strip's order
    std::uint32_t brush = 1;
    std::uint32_t density = 100;
    bool floating = false;  // a paste follows the pointer
    bool fit = false;
    float zoom = 0.0f;  // 0: not drawn yet
    bool has_cells = false;
    bool has_clip = false;
    std::vector<::studio::map::Mark> marks;
    std::optional<std::pair<std::int32_t, std::int32_t>> hovered;
    std::optional<std::string> hover_text;
    std::optional<std::string> hover_detail;
    bool stamp_prompt = false;
    bool burn_confirm = false;

    void drop_gesture() { floating = false; }
    void zoom_by(float factor) { zoom = (zoom > 0.0f ? zoom : 1.0f) * factor; }
};

// The tab viewer: each tab's title, and a body; Output lists the log and
// Problems the rows.
struct Viewer {
    const std::vector<std::string>* log = nullptr;
    const std::vector<pack::diag::Diagnostic>* problems = nullptr;
    std::optional<std::string> map;  // the shown map
    std::string title(Tab tab) const;
    void body(Tab tab) const;
    void output() const;
    void problem_rows() const;
};

// The cell selection operations: without a cell selection, copy and cut
// report "Select cells first: M, L or W"; paste with nothing copied reports
// "Nothing copied yet: select cells and press Ctrl+C". Nothing changes.
void copy(const Canvas& canvas, std::vector<std::string>& log);
bool cut(const Canvas& canvas, std::vector<std::string>& log);
void arm_paste(Canvas& canvas, std::vector<std::string>& log);

}  // namespace ui::studio::standin
