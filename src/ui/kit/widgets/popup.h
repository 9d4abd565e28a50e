// Dropdowns and the popup list they open. A dropdown only opens the list;
// the app shell runs the list's frame at the end of the frame, on top of
// everything, and the picked key comes back to the dropdown through PICKED
// on its next frame. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/kit/text_edit.h"

namespace ui::widgets {

struct PopupItem {
    std::int64_t key = 0;
    std::string label;
    bool operator==(const PopupItem&) const = default;
};

// A finger's press on a touch list.
struct PopupDrag {
    bool on_row = false;
    std::size_t row = 0;
    gfx::Vec2 at;
    std::size_t first = 0;  // the first row shown at the press
    bool operator==(const PopupDrag&) const = default;
};

struct Popup {
    std::optional<PopupDrag> drag;
    std::vector<PopupItem> items;
    std::string filter;
    text_edit::TextEdit filter_edit{~std::size_t{0}, ~std::size_t{0}};
    bool touch = false;
    float density = 0.0f;
    std::uint64_t id = 0;
    gfx::Rect rect;
    std::size_t first = 0;
    std::size_t rows = 0;
    float scale = 1.0f;
    float row_height = 0.0f;
    float header_height = 0.0f;
    bool keyboard = false;
};

struct Picked {
    std::uint64_t id = 0;
    std::int64_t key = 0;
    bool operator==(const Picked&) const = default;
};

inline constinit local::Local<std::optional<Popup>> POPUP{[] { return std::optional<Popup>{}; }};
inline constinit local::Local<std::optional<Picked>> PICKED{[] { return std::optional<Picked>{}; }};

struct Choice {
    bool changed = false;
    std::int64_t value = 0;
};

// A box showing the current choice; a click opens the list under it.
Choice dropdown(std::string_view label, float x, float y, float w, std::int64_t current,
                std::span<const PopupItem> items);
// Opens the popup list under (or over) `rect`, replacing any other.
void open_list(std::string_view label, gfx::Rect rect, std::int64_t current,
               std::span<const PopupItem> items, float scale);
bool popup_open();
// Folds the open list and forgets a pick its dropdown has not taken yet.
void fold_popup();
// The open list's frame, with BLOCKED cleared: filter, wheel, touch drag,
// drawing and picking. True when the list should close now.
bool popup_frame();
// Touch scrolling and picking over the rows' rectangle `list`.
std::optional<std::int64_t> popup_drag(std::optional<PopupDrag>& drag, std::size_t& first,
                                       gfx::Rect list, float row_height, std::size_t max_first,
                                       std::span<const PopupItem> items,
                                       std::span<const std::size_t> shown);

// --- pure parts -----------------------------------------------------------

// The indices of the items the filter keeps, in order: all for an empty
// filter; else a label holding the filter (both lower-cased) or a key whose
// decimal form equals it.
std::vector<std::size_t> popup_matches(std::span<const PopupItem> items, std::string_view filter);

struct Placement {
    gfx::Rect rect;
    std::size_t rows = 0;
    std::size_t first = 0;
    float row_height = 0.0f;
    float header_height = 0.0f;
};
// Where a list of `count` items opens for `rect` on a screen of (sw, sh),
// with the display density `dp` (touch when above 0) and scale `s`.
Placement place_list(gfx::Rect rect, std::size_t count, std::size_t current_index, float sw,
                     float sh, float dp, float s);

}  // namespace ui::widgets
