// The box over the main menu's backdrop when no usable install of the older
// game is found: why, what the download and the found archives did, the
// manual steps after a failed download, and the buttons that ask the game
// import for a download, a repair or a picked archive, or open the guide,
// the chat and the archive's address. Built afresh and drawn each frame.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/kit/scroll_panes.h"

namespace ui::screens {

struct BlockButton {
    std::string label;
    std::function<void()> action;
    bool enabled = true;
};

struct Block {
    std::vector<std::string> lines;  // wrapped to the box
    std::vector<std::vector<BlockButton>> rows;
    float k = 1.0f;
    float text_factor = 1.0f;
    float heading_size = 0.0f;
    float text_size = 0.0f;
    float line_height = 0.0f;
    float button_width = 0.0f;
    float button_height = 0.0f;
    float gap = 0.0f;
    float content_height = 0.0f;
    float budget = std::numeric_limits<float>::infinity();

    // The box's whole height: rows, gaps, lines and margins, within the budget.
    float total_height() const;
};

// The scroll offset of the box's lines in pixels, and the scroll pane's drag.
inline constinit local::Local<float> NOT_FOUND_SCROLL{[] { return 0.0f; }};
inline constinit local::Local<hub_view::PaneDrag> NOT_FOUND_DRAG{
    [] { return hub_view::PaneDrag{}; }};

// The recorded reason why no install was found, as one translated line.
std::optional<std::string> install_problem();

// The box's content for a box `w` wide whose bottom edge is at `b`.
Block block(float k, float w, float b, bool touch, float dp);

// A line still wider than `max_w` cut into the longest prefixes that fit,
// at least one character each, at character boundaries; the rest that fits
// is the last piece.
std::vector<std::string> break_wide(std::string_view text, float max_w, float size);

// Draws the box at the main menu's place and runs the pressed button's action.
void draw_not_found();
// The main menu's entry: the box when `show`, once the automatic game fetch
// has settled and while no automatic download or unpacking runs.
void menu_not_found(bool show);
// The height a portrait touch main menu keeps free for the box; else 0.
float upright_reserve(float k);

// The link actions.
void open_guide();
void open_chat();
void open_folder_link();
void copy_folder_link();

}  // namespace ui::screens
