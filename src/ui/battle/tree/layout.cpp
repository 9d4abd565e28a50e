/*
 * Turns a kind's descendants into columns and boxes, in stages that the caller links together.
 * tidy_rec walks the children depth-first and writes items with fractional columns into a shared
 * Tidy. nodes_of scales rows made from such columns to the band's width and wraps the names
 * through name_lines and cut_to. The caller then sets each node's side, and stack comes last,
 * because it needs the sides and line counts to work out the vertical positions.
 */
#include "ui/battle/tree/layout.h"

#include <algorithm>

#include "base/utf8.h"
#include "rules/content/content.h"
#include "ui/text/text.h"

namespace ui::evo_tree {

namespace {

constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";  // "…"

// Trims the end only: trim yields a view inside s, so its end offset is taken while the leading
// part of s is kept.
std::string_view trim_end(std::string_view s) {
    const std::string_view t = base::unicode::trim(s);
    if (t.empty()) return {};
    return s.substr(0, static_cast<std::size_t>(t.data() - s.data()) + t.size());
}

bool fits(std::string_view text, float max_width, float size) {
    return widgets::measure(text, size).width <= max_width;
}

}  // namespace

std::size_t tidy_rec(const Children& children, Kind kind, std::uint32_t depth,
                     std::optional<std::size_t> parent, Tidy& tidy) {
    // An index is kept instead of a reference because the recursion below grows items and may move
    // them.
    const std::size_t me = tidy.items.size();
    tidy.items.push_back({parent, depth, kind, 0.0f});
    tidy.seen.insert(kind);
    std::optional<float> lo;
    std::optional<float> hi;
    if (const auto it = children.find(kind); it != children.end()) {
        for (const Kind child : it->second) {
            if (tidy.items.size() > CAP - 1) break;
            // A kind reached by two paths is laid out once, under the parent that gets to it
            // first; this also ends the recursion on upgrade cycles.
            if (tidy.seen.contains(child)) continue;
            const std::size_t at = tidy_rec(children, child, depth + 1, me, tidy);
            const float x = tidy.items[at].x;
            lo = lo ? std::min(*lo, x) : x;
            hi = hi ? std::max(*hi, x) : x;
        }
    }
    // If A has B and C, and B has D and E, then D, E and C take columns 0, 1 and 2, B lands on 0.5
    // and A on (0.5 + 2) / 2 = 1.25. A kind whose children were all skipped takes a leaf column.
    float x = 0.0f;
    if (lo) {
        x = (*lo + *hi) / 2.0f;
    } else {
        x = float(tidy.next_leaf);
        tidy.next_leaf += 1;
    }
    tidy.items[me].x = x;
    return me;
}

std::vector<Node> nodes_of(const std::vector<Row>& rows, const rules::content::Content& content,
                           float band_width, float margin, float size) {
    std::vector<Node> out;
    out.reserve(rows.size());
    for (const Row& row : rows) {
        const float col = band_width / float(std::max<std::uint32_t>(row.columns, 1));
        const auto* def = content.try_unit(rules::content::UnitId(row.unit));
        Node n;
        n.link = row.link;
        n.lines =
            name_lines(def ? std::string_view(def->name) : std::string_view(), col - margin, size);
        n.level = row.level;
        n.unit = row.unit;
        n.alt = row.alt;
        n.cx = (row.x + 0.5f) * col;
        n.width = col;
        n.ancestor = row.ancestor;
        out.push_back(std::move(n));
    }
    return out;
}

// Splits after each space or hyphen, so "Half-Elf Scout" gives "Half-", "Elf " and "Scout". The
// first line takes pieces while they fit, and the rest share the second line, cut if too wide. An
// empty name still gives one line.
std::vector<std::string> name_lines(std::string_view name, float max_width, float size) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ' ' || name[i] == '-') {
            pieces.push_back(name.substr(from, i + 1 - from));
            from = i + 1;
        }
    }
    if (from < name.size() || pieces.empty()) pieces.push_back(name.substr(from));

    std::string line(pieces[0]);
    std::size_t used = 1;
    for (; used < pieces.size(); ++used) {
        std::string next = line + std::string(pieces[used]);
        if (!fits(trim_end(next), max_width, size)) break;
        line = std::move(next);
    }
    std::vector<std::string> out{cut_to(trim_end(line), max_width, size)};
    if (used < pieces.size()) {
        std::string rest;
        for (std::size_t i = used; i < pieces.size(); ++i) rest += pieces[i];
        out.push_back(cut_to(base::unicode::trim(rest), max_width, size));
    }
    return out;
}

std::string cut_to(std::string_view text, float max_width, float size) {
    if (fits(text, max_width, size)) return std::string(text);
    std::vector<std::size_t> ends;  // byte end of each character
    for (std::size_t pos = 0; pos < text.size();) {
        base::unicode::next_lossy(text, pos);
        ends.push_back(pos);
    }
    // Drops one more character on each pass, starting with the last. With n at 0 the ellipsis
    // stands alone, and it is returned even where it is wider than max_width.
    for (std::size_t n = ends.size(); n-- > 0;) {
        const std::string_view head = text.substr(0, n == 0 ? 0 : ends[n - 1]);
        std::string cut = std::string(trim_end(head)) + std::string(ELLIPSIS);
        if (fits(cut, max_width, size)) return cut;
    }
    return std::string(ELLIPSIS);
}

float stack(std::vector<Node>& nodes, float line_height, float scale) {
    const float margin = 3.0f * scale;
    const float gap = 22.0f * scale;
    std::uint32_t levels = 0;
    std::optional<float> tree_side;
    std::optional<float> anc_side;
    std::size_t anc_lines = 0;
    bool any_ancestor = false;
    for (const Node& n : nodes) {
        if (n.ancestor) {
            any_ancestor = true;
            anc_lines = std::max(anc_lines, n.lines.size());
            if (!anc_side) anc_side = n.side;
        } else {
            levels = std::max(levels, n.level + 1);
            if (!tree_side) tree_side = n.side;
        }
    }
    std::vector<std::size_t> lines(levels, 1);
    for (const Node& n : nodes) {
        if (!n.ancestor) lines[n.level] = std::max(lines[n.level], n.lines.size());
    }
    // The bands are measured upwards from the content's bottom and flipped at the end. With scale
    // 1, line height 15, sides of 60 and no ancestors, a two-line level 0 spans 0 to 93 and a
    // one-line level 1 spans 115 to 193.
    float ab = 0.0f;
    float y = 0.0f;
    if (any_ancestor) {
        ab = float(anc_lines) * line_height + margin + anc_side.value_or(0.0f);
        y = ab + gap;
    }
    std::vector<std::pair<float, float>> bands(levels);
    float h = ab;
    for (std::uint32_t l = 0; l < levels; ++l) {
        const float end = y + float(lines[l]) * line_height + margin + tree_side.value_or(0.0f);
        bands[l] = {y, end};
        h = std::max(h, end);
        y = end + gap;
    }
    for (Node& n : nodes) {
        const auto [t, b] = n.ancestor ? std::pair{0.0f, ab} : bands[n.level];
        const std::size_t lb = n.ancestor ? anc_lines : lines[n.level];
        // The band's far edge becomes the node's top, so portraits in a band line up. A name
        // shorter than the band's longest ends higher, and bottom follows it so that links meet
        // the text.
        n.top = h - b;
        n.bottom = h - (t + float(lb - n.lines.size()) * line_height);
        n.height = float(lb) * line_height + n.side + margin;
    }
    return h;
}

}  // namespace ui::evo_tree
