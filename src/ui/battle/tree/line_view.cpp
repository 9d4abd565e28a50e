// The line view: the ancestors in a band at the bottom, above them the tidy
// tree of a small subtree or the followed line of a large one; scrolled
// vertically, a tap focuses a kind or restarts the line.
#include <algorithm>
#include <cmath>

#include "ui/battle/tree/layout.h"
#include "ui/battle/tree/window.h"
#include "ui/draw/pan.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::evo_tree {

namespace {

// A kind reaching this many end forms is followed instead of shown whole.
constexpr std::uint32_t WIDE = 8;
// Counts the starting row too, and it bounds the walk when the followed kinds form a cycle.
constexpr std::size_t MAX_ROWS = 12;

constexpr gfx::Color LINK{0.72f, 0.72f, 0.72f, 0.85f};
constexpr gfx::Color ANCESTOR{0.78f, 0.75f, 0.66f, 1.0f};

// A kind outside the upgrade graph has no entry and yields 0, which is below WIDE, so line_rows
// shows it whole as a single box.
std::uint32_t leaves_at(const Model& model, Kind kind) {
    const auto it = model.leaves.find(kind);
    return it == model.leaves.end() ? 0 : it->second;
}

// Null stands for both a missing and an empty list, which lets followed_line use the pointer as
// its loop condition.
const std::vector<Kind>* kids_of(const Model& model, Kind kind) {
    const auto it = model.graph.children.find(kind);
    return it == model.graph.children.end() || it->second.empty() ? nullptr : &it->second;
}

bool listed(const std::vector<Kind>& list, Kind kind) {
    return std::find(list.begin(), list.end(), kind) != list.end();
}

}  // namespace

// Row 0 is the start alone; each later row holds the children of the kind chosen in the row
// before. The walk ends when no child is wide enough, when the chosen kind has no children, or at
// MAX_ROWS.
std::vector<std::vector<TrunkItem>> followed_line(const Model& model, Kind start) {
    std::vector<std::vector<TrunkItem>> rows{{TrunkItem{start, 0, true}}};
    Kind cur = start;
    while (const std::vector<Kind>* kids = kids_of(model, cur)) {
        std::vector<TrunkItem> row;
        std::optional<Kind> chosen;
        for (const Kind c : *kids) {
            // Only the first wide child is followed. A second wide one falls through and is listed
            // with its hidden count like the narrow ones.
            if (!chosen && leaves_at(model, c) >= WIDE) {
                chosen = c;
                row.push_back({c, 0, true});
                continue;
            }
            // reach counts the kind itself, so one is taken off: a child that reaches 5 kinds
            // hides 4.
            const std::size_t found = reach(model.graph.children, c).size();
            row.push_back({c, static_cast<std::uint32_t>(found > 0 ? found - 1 : 0), false});
        }
        rows.push_back(std::move(row));
        if (!chosen || rows.size() >= MAX_ROWS) break;
        cur = *chosen;
    }
    return rows;
}

// Cuts the chain from the root to start at the first kind with fewer than WIDE end forms. With
// counts 20, 9, 4 and 1 along the path, split is 2: two kinds become ancestors and the tree is
// rooted at the third, with start somewhere inside it. If every kind is wide, all but start are
// ancestors and the line is followed from start.
std::vector<Row> line_rows(const Model& model, Kind start) {
    const std::vector<Kind> path = chain_to(model.graph, start);
    std::optional<std::size_t> split;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (leaves_at(model, path[i]) < WIDE) {
            split = i;
            break;
        }
    }
    const std::size_t ancestors = split ? *split : path.size() - 1;
    std::vector<Row> rows;
    for (std::size_t i = 0; i < ancestors; ++i) {
        Row r;
        r.unit = path[i];
        r.x = float(i);
        r.columns = static_cast<std::uint32_t>(ancestors);
        r.ancestor = true;
        rows.push_back(r);
    }
    // The ancestor nearest the tree, from which the first tree row hangs; ancestor rows themselves
    // carry no link.
    const std::optional<std::size_t> last =
        ancestors > 0 ? std::optional<std::size_t>(ancestors - 1) : std::nullopt;
    if (split) {
        Tidy tidy;
        tidy_rec(model.graph.children, path[*split], 0, std::nullopt, tidy);
        for (const Tidy::Item& item : tidy.items) {
            Row r;
            // Tidy parents index the tidy items, while links index rows, where the ancestors come
            // first; hence the shift. Parent 3 behind two ancestors becomes row 5.
            r.link = item.parent ? std::optional<std::size_t>(*item.parent + ancestors) : last;
            r.level = item.depth;
            r.unit = item.kind;
            r.x = item.x;
            r.columns = tidy.next_leaf;
            rows.push_back(r);
        }
        return rows;
    }
    std::optional<std::size_t> chosen_before = last;
    std::uint32_t level = 0;
    for (const auto& trunk : followed_line(model, path.back())) {
        std::optional<std::size_t> chosen_here;
        for (std::size_t i = 0; i < trunk.size(); ++i) {
            Row r;
            r.link = chosen_before;
            r.level = level;
            r.unit = trunk[i].unit;
            r.alt = trunk[i].hidden;
            r.x = float(i);
            r.columns = static_cast<std::uint32_t>(trunk.size());
            // Must be read before the push, while rows.size() is still the index this row is about
            // to get. The next level links to it.
            if (trunk[i].chosen && !chosen_here) chosen_here = rows.size();
            rows.push_back(r);
        }
        chosen_before = chosen_here;
        level += 1;
    }
    return rows;
}

// Each call rebuilds the rows and nodes, applies input to the stored scroll, then resolves a tap
// and draws. Only a tap on a plain tree box is returned; a tap that restarts the line changes the
// slots and shows on the next call.
std::optional<Kind> line_view(const ViewIn& in) {
    const float u = unit_u();
    const bool legacy = phone();
    const float s = 12.0f * u;
    const float lh = 15.0f * u;
    const float g = 4.0f * u;
    const float cap = (phone() ? 44.0f : 60.0f) * u;
    const gfx::Rect& v = in.view;
    const gfx::Rect inner{v.x + 6 * u, v.y + 6 * u, std::max(v.w - 12 * u, 1.0f),
                          std::max(v.h - 12 * u, 1.0f)};

    const Kind start = VIEW_TOP.slot().value_or(in.focus);
    const std::vector<Row> rows = line_rows(in.model, start);
    // Uses the same metrics switch as the text drawing below, so names are wrapped at the widths
    // they are drawn with.
    std::vector<Node> nodes = ka_font::legacy_metrics_if(
        legacy, [&] { return nodes_of(rows, in.content, inner.w, g, s); });
    // Narrowest column in the tree (c1) and in the ancestor band (c2); the portraits of each group
    // share one side that has to fit its tightest row.
    std::optional<float> c1;
    std::optional<float> c2;
    for (const Node& n : nodes) {
        auto& c = n.ancestor ? c2 : c1;
        c = c ? std::min(*c, n.width) : n.width;
    }
    // With u at 1 and a cap of 60, a column of 50 gives a side of 46 and a column of 100 gives 60.
    // Ancestors get at most three quarters of that, and neither falls below the gap g.
    const float side = std::max(g, std::min(cap, c1.value_or(cap + g) - g));
    const float anc_side = std::max(g, std::min(0.75f * side, c2.value_or(side) - g));
    // The sides have to be set before stack, which builds the bands from them.
    for (Node& n : nodes) n.side = n.ancestor ? anc_side : side;
    const float h = stack(nodes, lh, u);

    // Content shorter than the view is pushed down to rest on its bottom edge, and m is then 0, so
    // it cannot scroll.
    const float offset = h <= inner.h ? inner.h - h : 0.0f;
    const float m = std::max(h - inner.h, 0.0f);
    const auto first_focus = [&]() -> const Node* {
        for (const Node& n : nodes)
            if (!n.ancestor && n.unit == in.focus) return &n;
        return nullptr;
    };
    float& scroll = SCROLL.slot();
    // The opening scroll is chosen once and then left to the user, until a tap that restarts the
    // line clears the flag.
    if (!SCROLL_INIT.slot()) {
        const Node* f = first_focus();
        scroll = first_scroll(
            h, inner.h, f ? std::optional(std::pair{f->top, f->top + f->height}) : std::nullopt);
        SCROLL_INIT.slot() = true;
    }
    // The content may have shrunk since the last call. Without this clamp, a stored scroll beyond
    // the new range would swallow the first movement before anything was seen to move.
    scroll = std::clamp(scroll, 0.0f, m);
    const gfx::Vec2 p = widgets::pointer();
    const bool over = widgets::mouse_in(v);
    if (over) scroll -= 60.0f * u * widgets::wheel();
    input::swipe_area(v, {static_cast<std::uint32_t>(gestures::SwipeKind::Pan), 0.0f});
    const float pan_y = input::map_pan().y;
    scroll -= pan_y;

    std::optional<gfx::Vec2> tap;
    auto& press = LINE_PRESS.slot();
    // A press has to begin inside the view, but once begun it is tracked wherever the pointer
    // goes.
    if (!press && over && input::is_mouse_button_pressed(input::Button::Left)) {
        press = LinePress{p, p, false};
    } else if (press) {
        const float moved = std::hypot(p.x - press->start.x, p.y - press->start.y);
        // Past 8 units of travel the press is a drag and stays one, even if the pointer returns to
        // its start, so its release gives no tap. Scrolling uses the step since the last call, so
        // the content does not jump by the whole threshold.
        if (press->dragging || moved > 8.0f * u || pan_y != 0.0f) {
            press->dragging = true;
            scroll -= p.y - press->last.y;
        }
        press->last = p;
        if (input::is_mouse_button_released(input::Button::Left)) {
            if (!press->dragging) tap = press->start;
            press.reset();
        }
    }
    scroll = std::clamp(scroll, 0.0f, m);

    // These read scroll by reference after its last clamp, so hit testing and drawing agree on
    // where a node is.
    const auto top_of = [&](const Node& n) { return inner.y + offset - scroll + n.top; };
    const auto cx_of = [&](const Node& n) { return inner.x + n.cx; };

    std::optional<Kind> tapped;
    if (tap) {
        for (const Node& n : nodes) {
            // The target is the full column width and includes the name below the portrait, not
            // just the picture.
            const float x0 = cx_of(n) - n.width / 2;
            const float y0 = top_of(n);
            if (tap->x < x0 || tap->x > x0 + n.width || tap->y < y0 || tap->y > y0 + n.height)
                continue;
            // An ancestor, or a box that hides descendants, becomes the new top of the view and
            // gets a fresh opening scroll; the focus is left alone.
            if (n.ancestor || n.alt > 0) {
                VIEW_TOP.slot() = n.unit;
                SCROLL_INIT.slot() = false;
            } else {
                tapped = n.unit;
            }
            break;
        }
    }

    {
        widgets::Clip clip(v);
        for (const Node& n : nodes) {
            if (!n.link || *n.link >= nodes.size()) continue;
            const Node& from = nodes[*n.link];
            const float x1 = cx_of(from);
            const float y1 = top_of(from);
            const float x2 = cx_of(n);
            // The child's band lies above its parent's, so a link runs from the top of the
            // parent's portrait up to the end of the child's text.
            const float y2 = inner.y + offset - scroll + n.bottom;
            paint::line(x1, y1, x2, y2, 1.5f * u, LINK);
            const float dx = x1 - x2;
            const float dy = y1 - y2;
            const float len = std::hypot(dx, dy);
            // Coinciding ends have no direction, and dividing by the length would fail.
            if (len <= 0.0f) continue;
            const float ux = dx / len;
            const float uy = dy / len;
            // Cosine and sine of 0.45 radians, about 26 degrees. The unit vector back towards the
            // parent is turned by that angle to either side to make the two strokes of an arrow
            // head at the child.
            constexpr float COS = 0.9004471f;
            constexpr float SIN = 0.4349655f;
            const float a = 7.0f * u;
            paint::line(x2, y2, x2 + a * (ux * COS - uy * SIN), y2 + a * (ux * SIN + uy * COS),
                        1.5f * u, LINK);
            paint::line(x2, y2, x2 + a * (ux * COS + uy * SIN), y2 + a * (-ux * SIN + uy * COS),
                        1.5f * u, LINK);
        }
        const auto box_of = [&](const Node& n) {
            return gfx::Rect{cx_of(n) - n.side / 2, top_of(n), n.side, n.side};
        };
        // Two passes, so that the focused portrait is drawn over its neighbours. Its gold outline
        // also wins over the promotion colour.
        for (const bool focused : {false, true}) {
            for (const Node& n : nodes) {
                if ((n.unit == in.focus) != focused) continue;
                std::optional<gfx::Color> hl;
                if (focused) {
                    hl = GOLD;
                } else if (listed(in.promotable, n.unit)) {
                    hl = PROMOTE;
                }
                portrait_box(in.assets, n.unit, box_of(n), hl);
            }
        }
        // Names and badges come after all the portraits, so no later portrait can cover them.
        ka_font::legacy_metrics_if(legacy, [&] {
            for (const Node& n : nodes) {
                const float top = top_of(n);
                const gfx::Color colour = n.ancestor ? ANCESTOR : n.unit == in.focus ? GOLD : PLAIN;
                for (std::size_t i = 0; i < n.lines.size(); ++i) {
                    chrome::shadow_centered(n.lines[i], cx_of(n),
                                            top + n.side + 4 * u + float(i) * lh + 0.9f * s, s,
                                            colour);
                }
                if (n.alt == 0) continue;
                const std::string badge = "+" + std::to_string(n.alt);
                const float bw = widgets::measure(badge, s).width + 8 * u;
                const float bh = 1.25f * s;
                // The badge straddles the portrait's top right corner: 60% of its width lies
                // inside the right edge and 35% of its height above the top.
                const gfx::Rect r{cx_of(n) + n.side / 2 - 0.6f * bw, top - 0.35f * bh, bw, bh};
                paint::fill(r, PANEL);
                paint::outline(r, 1.5f * u, GOLD);
                chrome::shadow_centered(badge, r.x + r.w / 2, r.y + 0.9f * s, s, GOLD);
            }
        });
        if (const Node* f = first_focus()) selected_tag(v, box_of(*f));
    }
    return tapped;
}

}  // namespace ui::evo_tree
