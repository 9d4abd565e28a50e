// The line view's geometry: the tidy tree of a kind's descendants, the
// boxes built from the view's rows, their names in one or two lines and the
// bands stacked bottom-up. Texts are measured in the current face.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/battle/tree/model.h"

namespace rules::content {
class Content;
}

namespace ui::evo_tree {

struct Tidy {
    struct Item {
        std::optional<std::size_t> parent;
        std::uint32_t depth = 0;
        Kind kind = 0;
        float x = 0.0f;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items;  // depth-first, parents before children
    std::set<Kind> seen;
    std::uint32_t next_leaf = 0;  // leaf columns used
};

// Lays out the kind and its descendants; the kind's item index. Leaves take
// consecutive columns, a parent is centred over its laid-out children.
std::size_t tidy_rec(const Children& children, Kind kind, std::uint32_t depth,
                     std::optional<std::size_t> parent, Tidy& tidy);

// One box of the line view as the view lays it out.
struct Row {
    std::optional<std::size_t> link;  // the row it hangs from
    std::uint32_t level = 0;
    Kind unit = 0;
    std::uint32_t alt = 0;  // hidden descendants
    float x = 0.0f;         // column
    std::uint32_t columns = 1;
    bool ancestor = false;
};

struct Node {
    std::optional<std::size_t> link;
    std::vector<std::string> lines;
    std::uint32_t level = 0;
    Kind unit = 0;
    std::uint32_t alt = 0;
    float cx = 0.0f;
    float width = 0.0f;
    float side = 0.0f;  // the portrait's side, set by the view
    float top = 0.0f;   // set by stack, from the content's top
    float bottom = 0.0f;
    float height = 0.0f;
    bool ancestor = false;
};

// A node per row, named in lines fitted to the column less `margin`.
std::vector<Node> nodes_of(const std::vector<Row>& rows, const rules::content::Content& content,
                           float band_width, float margin, float size);

// The name in one or two lines within `max_width`.
std::vector<std::string> name_lines(std::string_view name, float max_width, float size);
// The text, or its longest head (whole characters) with "…" that fits.
std::string cut_to(std::string_view text, float max_width, float size);

// Places every node in its band, the ancestor band at the bottom and each
// level above the last; the content height.
float stack(std::vector<Node>& nodes, float line_height, float scale);

}  // namespace ui::evo_tree
