// The kit that narrows item lists: the eight item-group buttons, the search
// button that doubles as a one-line field and shows the sort order, the
// hinted search field with its found-of-total count, and the keys they
// share (type-to-search, Ctrl+F, Esc, Enter). A field is named by a label;
// its focus and caret live in the widget kit's focus slot. UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/types.h"
#include "rules/items/pack_order.h"
#include "ui/input/input_frame.h"

namespace rules::content {
class Content;
}
namespace ui::assets {
class Assets;
}

namespace ui::item_filter {

using rules::pack_order::ItemGroup;

// The most characters a search text holds.
inline constexpr std::size_t MAX_CHARS = 60;

// Ctrl+F's letter key.
inline constexpr input::KeyCode KEY_F = 0x46;

struct Keys {
    // Enter while the text, trimmed, is not empty.
    bool submitted = false;
    // The field used this frame's keys: the window must not act on Esc.
    bool engaged = false;
    bool operator==(const Keys&) const = default;
};

// This frame's keys for the field `label` editing `text` inside `rect`;
// `hotkeys` are the calling window's own shortcuts, which never start a
// search. Nothing while widget input is blocked.
Keys handle_keys(std::string_view label, std::string& text, gfx::Rect rect,
                 std::span<const input::KeyCode> hotkeys);

// A search field: drawn while focused, while `always_show` or while its text
// is not empty; "{found} of {of}" at its right while a search is typed, the
// placeholder while it is empty and unfocused.
Keys field_hinted(std::string_view label, std::string& text, gfx::Rect rect,
                  std::span<const input::KeyCode> hotkeys, std::size_t found, std::size_t total,
                  bool always_show, std::string_view placeholder);

// The search button of the army window's filter row: "Search" until a text
// is typed into it, and the short label of the order `sort` below.
Keys search_button(std::string_view label, std::string& text, gfx::Rect rect,
                   std::span<const input::KeyCode> hotkeys, std::size_t found, std::size_t total,
                   std::uint8_t sort);

// Nine equal cells across the row, 4·k apart.
std::array<gfx::Rect, 9> row_cells(gfx::Rect row);

// The groups shown on the buttons, left to right (All has none).
inline constexpr std::array<std::uint8_t, 8> ROW_GROUPS{3, 2, 1, 4, 5, 6, 7, 8};

// The item drawn on a group's button: the lowest id of the group, a
// BlowWeapon first for Weapons and a "щит" by name first for Shields; none
// for an empty group.
std::optional<rules::content::ItemId> group_icon(const rules::content::Content& content,
                                                 ItemGroup group);

// The group buttons in the first eight of `cells`; the group chosen now
// (a click on the current group gives All).
ItemGroup group_row(const rules::content::Content& content, const assets::Assets& assets,
                    std::span<const gfx::Rect> cells, ItemGroup current);

// One button face of the row.
void row_face(gfx::Rect rect, bool on, bool hover);

}  // namespace ui::item_filter
