/*
 * Builds the dock layouts, turns them into JSON text and back, and moves them between a Layouts
 * and the preferences. Writing runs from to_value through tidy to the dump; reading runs from the
 * parser to from_value, whose read helpers mirror the writers member by member, so a change on one
 * side needs the same change on the other. load has to run before store, because it makes the
 * default texts that store compares with. The Workspace number indexes the docks, the saved texts
 * and LAYOUT_KEYS alike.
 */
#include "ui/studio/workspaces.h"

#include <algorithm>
#include <utility>

#include "ui/studio/workspaces_json.h"

namespace ui::studio::workspaces {

using nlohmann::json;

namespace {

// Leaves both sides of a split at least 5 percent, whatever the window width gives: -0.19 becomes
// 0.05 and 1.2 becomes 0.95.
float clamped(float f) {
    return std::clamp(f, 0.05f, 0.95f);
}

// Has the same shape as rect_value gives, so a tidied layout still passes read_rect, which wants
// both corners with a numeric x and y.
json zero_rect() {
    return json{{"max", {{"x", 0.0}, {"y", 0.0}}}, {"min", {{"x", 0.0}, {"y", 0.0}}}};
}

json rect_value(const dock::Rect& r) {
    return json{
        {"max", {{"x", static_cast<double>(r.max.x)}, {"y", static_cast<double>(r.max.y)}}},
        {"min", {{"x", static_cast<double>(r.min.x)}, {"y", static_cast<double>(r.min.y)}}}};
}

// No index is written as null and not left out, because read_optional_index refuses a missing
// member.
json index_value(const std::optional<std::size_t>& i) {
    return i ? json(*i) : json(nullptr);
}

// Gives the shapes read_node takes: a bare string for an empty node, else an object whose single
// member name tells the kind. In a nlohmann brace list, pairs that begin with a string become
// object members, which is why the outer braces make that one-member object.
json node_value(const dock::Node& n) {
    switch (n.kind) {
        case dock::NodeKind::Empty:
            return "Empty";
        case dock::NodeKind::Leaf: {
            json tabs = json::array();
            for (Tab t : n.tabs) tabs.push_back(std::string(key(t)));
            return json{{"Leaf",
                         {{"active", n.active},
                          {"collapsed", n.collapsed},
                          {"rect", rect_value(n.rect)},
                          {"scroll", static_cast<double>(n.scroll)},
                          {"tabs", tabs},
                          {"viewport", rect_value(n.viewport)}}}};
        }
        case dock::NodeKind::Horizontal:
        case dock::NodeKind::Vertical:
            return json{{n.kind == dock::NodeKind::Horizontal ? "Horizontal" : "Vertical",
                         {{"collapsed_leaf_count", n.collapsed_leaf_count},
                          {"fraction", static_cast<double>(n.fraction)},
                          {"fully_collapsed", n.fully_collapsed},
                          {"rect", rect_value(n.rect)}}}};
    }
    return "Empty";
}

// Empty nodes are written too and the order is kept, since focused_node is stored as a plain
// number and has to mean the same entry after reading.
json tree_value(const dock::Tree& t) {
    json nodes = json::array();
    for (const dock::Node& n : t.nodes) nodes.push_back(node_value(n));
    return json{{"collapsed", t.collapsed},
                {"collapsed_leaf_count", t.collapsed_leaf_count},
                {"focused_node", index_value(t.focused_node)},
                {"nodes", nodes}};
}

json vec_value(gfx::Vec2 v) {
    return json{{"x", static_cast<double>(v.x)}, {"y", static_cast<double>(v.y)}};
}

// Reading: every helper gives false on the first thing out of shape.
bool read_bool(const json& v, const char* k, bool& out) {
    const auto it = v.find(k);
    if (it == v.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// Takes only what the parser stores as unsigned: 3 passes, while -1 (signed) and 3.0 (a float) are
// refused.
bool read_index(const json& v, const char* k, std::size_t& out) {
    const auto it = v.find(k);
    if (it == v.end() || !it->is_number_unsigned()) return false;
    out = it->get<std::size_t>();
    return true;
}

// A null clears `out` and counts as read; a missing member is a failure.
bool read_optional_index(const json& v, const char* k, std::optional<std::size_t>& out) {
    const auto it = v.find(k);
    if (it == v.end()) return false;
    if (it->is_null()) {
        out.reset();
        return true;
    }
    if (!it->is_number_unsigned()) return false;
    out = it->get<std::size_t>();
    return true;
}

// Whole numbers pass as well as fractions. A float widened to double for writing comes back here
// as the same float, so a layout read and written again keeps its text. NaN and infinity are
// dumped as null, so a layout holding one is refused on reading.
bool read_float(const json& v, const char* k, float& out) {
    const auto it = v.find(k);
    if (it == v.end() || !it->is_number()) return false;
    out = static_cast<float>(it->get<double>());
    return true;
}

bool read_vec(const json& v, gfx::Vec2& out) {
    return v.is_object() && read_float(v, "x", out.x) && read_float(v, "y", out.y);
}

bool read_rect(const json& v, const char* k, dock::Rect& out) {
    const auto it = v.find(k);
    if (it == v.end() || !it->is_object()) return false;
    const auto min = it->find("min");
    const auto max = it->find("max");
    return min != it->end() && max != it->end() && read_vec(*min, out.min) &&
           read_vec(*max, out.max);
}

// A field-less case: its name as a string, or an object of that one name
// holding null.
bool unit_case(const json& v, std::string& name) {
    if (v.is_string()) {
        name = v.get<std::string>();
        return true;
    }
    // The size is tested before begin() is used, as an empty object has no first member.
    if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) {
        name = v.begin().key();
        return true;
    }
    return false;
}

bool read_tab(const json& v, Tab& out) {
    std::string name;
    if (!unit_case(v, name)) return false;
    const auto tab = tab_of(name);
    if (!tab) return false;
    out = *tab;
    return true;
}

// A field-less name is tried first, so {"Leaf": null} is refused there and never reaches the Leaf
// branch. On failure `out` may be half filled; from_value then gives up the whole layout.
bool read_node(const json& v, dock::Node& out) {
    std::string name;
    if (unit_case(v, name)) {
        if (name != "Empty") return false;
        out = dock::Node{};
        return true;
    }
    if (!v.is_object() || v.size() != 1) return false;
    // The reference is to the key stored inside `v`, so it outlives the temporary iterator.
    const std::string& kind = v.begin().key();
    const json& body = v.begin().value();
    if (!body.is_object()) return false;
    out = dock::Node{};
    if (kind == "Leaf") {
        out.kind = dock::NodeKind::Leaf;
        const auto tabs = body.find("tabs");
        if (tabs == body.end() || !tabs->is_array()) return false;
        for (const json& t : *tabs) {
            Tab tab{};
            if (!read_tab(t, tab)) return false;
            out.tabs.push_back(tab);
        }
        return read_index(body, "active", out.active) &&
               read_bool(body, "collapsed", out.collapsed) && read_rect(body, "rect", out.rect) &&
               read_float(body, "scroll", out.scroll) && read_rect(body, "viewport", out.viewport);
    }
    if (kind == "Horizontal" || kind == "Vertical") {
        out.kind = kind == "Horizontal" ? dock::NodeKind::Horizontal : dock::NodeKind::Vertical;
        return read_index(body, "collapsed_leaf_count", out.collapsed_leaf_count) &&
               read_float(body, "fraction", out.fraction) &&
               read_bool(body, "fully_collapsed", out.fully_collapsed) &&
               read_rect(body, "rect", out.rect);
    }
    return false;
}

// Appends to `out.nodes`, so `out` has to come in without nodes.
bool read_tree(const json& v, dock::Tree& out) {
    if (!v.is_object()) return false;
    const auto nodes = v.find("nodes");
    if (nodes == v.end() || !nodes->is_array()) return false;
    for (const json& n : *nodes) {
        dock::Node node;
        if (!read_node(n, node)) return false;
        out.nodes.push_back(std::move(node));
    }
    return read_bool(v, "collapsed", out.collapsed) &&
           read_index(v, "collapsed_leaf_count", out.collapsed_leaf_count) &&
           read_optional_index(v, "focused_node", out.focused_node);
}

bool read_surface(const json& v, dock::Surface& out) {
    std::string name;
    if (unit_case(v, name)) {
        out = dock::Surface{};
        return name == "Empty";
    }
    if (!v.is_object() || v.size() != 1) return false;
    const std::string& kind = v.begin().key();
    const json& body = v.begin().value();
    if (kind == "Main") {
        out.kind = dock::SurfaceKind::Main;
        return read_tree(body, out.tree);
    }
    if (kind == "Window") {
        out.kind = dock::SurfaceKind::Window;
        // A window is an array of two: its tree, then an object with its state. The object test
        // has to come before the two find calls, whose results are compared with the end of that
        // same object.
        if (!body.is_array() || body.size() != 2 || !body[1].is_object()) return false;
        const auto position = body[1].find("position");
        const auto size = body[1].find("size");
        // The order of the && chain matters: each iterator is compared with end() before it is
        // dereferenced.
        return read_tree(body[0], out.tree) &&
               read_bool(body[1], "expanded", out.window.expanded) && position != body[1].end() &&
               read_vec(*position, out.window.position) && size != body[1].end() &&
               read_vec(*size, out.window.size);
    }
    return false;
}

}  // namespace

// Keeps screen geometry out of the text; otherwise a layout that differs from the default only in
// its rectangles would be stored as changed. Values are replaced but no member is added or
// removed, so the iterator stays valid.
void tidy(json& value) {
    if (value.is_array()) {
        for (json& v : value) tidy(v);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() == "rect" || it.key() == "viewport") {
                it.value() = zero_rect();
            } else {
                tidy(it.value());
            }
        }
    }
}

json to_value(const dock::DockState& state) {
    json surfaces = json::array();
    for (const dock::Surface& s : state.surfaces) {
        switch (s.kind) {
            case dock::SurfaceKind::Empty:
                surfaces.push_back("Empty");
                break;
            case dock::SurfaceKind::Main:
                surfaces.push_back(json{{"Main", tree_value(s.tree)}});
                break;
            case dock::SurfaceKind::Window:
                surfaces.push_back(
                    json{{"Window", json::array({tree_value(s.tree),
                                                 json{{"expanded", s.window.expanded},
                                                      {"position", vec_value(s.window.position)},
                                                      {"size", vec_value(s.window.size)}}})}});
                break;
        }
    }
    // The dock area has no buttons or menus of its own to name.
    return json{{"focused_surface", index_value(state.focused_surface)},
                {"surfaces", surfaces},
                {"translations", {{"leaf", json::object()}, {"tab_context_menu", json::object()}}}};
}

// One bad part refuses the whole layout. "translations" must be there as an object, but what it
// holds is not looked at, and unknown members beside the expected ones are ignored.
std::optional<dock::DockState> from_value(const json& value) {
    if (!value.is_object()) return std::nullopt;
    dock::DockState out;
    const auto surfaces = value.find("surfaces");
    if (surfaces == value.end() || !surfaces->is_array()) return std::nullopt;
    for (const json& s : *surfaces) {
        dock::Surface surface;
        if (!read_surface(s, surface)) return std::nullopt;
        out.surfaces.push_back(std::move(surface));
    }
    if (!read_optional_index(value, "focused_surface", out.focused_surface)) return std::nullopt;
    const auto translations = value.find("translations");
    if (translations == value.end() || !translations->is_object()) return std::nullopt;
    return out;
}

dock::DockState default_dock(Workspace workspace, float width, bool script_pane) {
    // The test is written so that a NaN width also falls back to 1280.
    const float w = width > 1.0f ? width : 1280.0f;
    using dock::Side;
    if (workspace == Workspace::Map) {
        // At a width of 1280 this is 1236, and `right` becomes 932 / 1236, about 0.754, leaving
        // 304 points for the column. At 300 it is 256, the quotient turns negative and clamped
        // gives 0.05.
        const float w1 = std::max(w - 44.0f, 1.0f);
        dock::DockState s = dock::DockState::with({Tab::Map});
        dock::Tree& t = s.main();
        const float right = w1 <= 1.0f ? 0.5f : clamped((w1 - 304.0f) / w1);
        // The pair holds the pane that was split, then the new one; the later splits go by these
        // values and not by 0.
        const auto [map, column] =
            t.split(0, Side::Right, right, {Tab::Inspector, Tab::Layers, Tab::Minimap});
        t.split(column, Side::Above, 0.45f, {Tab::FileSystem});
        // This split divides only what the column left over, so 304 comes off first: 200 / 932 is
        // about 0.215. With 1 point or less remaining, one half is used, which avoids a zero or
        // negative divisor.
        const float left = w1 - 304.0f <= 1.0f ? 0.5f : clamped(200.0f / (w1 - 304.0f));
        const auto [map_pane, palette] =
            t.split(map, Side::Left, left, {Tab::Palette, Tab::Stamps});
        (void)palette;
        if (script_pane) t.split(map_pane, Side::Right, 0.5f, {Tab::Script});
        return s;
    }
    dock::DockState s = dock::DockState::with({Tab::TriggerForm});
    dock::Tree& t = s.main();
    const auto [form, list] = t.split(0, Side::Left, clamped(200.0f / w), {Tab::Triggers});
    (void)list;
    // The trigger list has already taken 200 points, so at 1280 the rest is 1080, and 780 / 1080,
    // about 0.722, leaves 300 for the column.
    const float second = w - 200.0f <= 1.0f ? 0.5f : clamped((w - 500.0f) / (w - 200.0f));
    const auto [form2, column] =
        t.split(form, Side::Right, second, {Tab::Dialogs, Tab::Map, Tab::Inspector});
    (void)column;
    t.split(form2, Side::Below, 0.72f, {Tab::Variables});
    return s;
}

// Equal layouts give equal text, because nlohmann's default object keeps its keys sorted; store
// depends on that. dump throws on a string that is not valid UTF-8, which ends here as none.
std::optional<std::string> to_json(const dock::DockState& state) {
    try {
        json value = to_value(state);
        tidy(value);
        std::string out;
        out.reserve(128);
        out = value.dump();
        return out;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<dock::DockState> from_json(std::string_view text) {
    // With exceptions turned off, bad text gives a discarded value instead of a throw.
    const json value = json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return from_value(value);
}

Layouts Layouts::open() {
    Layouts l;
    l.docks = {default_dock(Workspace::Map, 1280.0f), default_dock(Workspace::Story, 1280.0f)};
    return l;
}

// A stored text that cannot be read leaves the default in place. The default text is made for the
// same `width` even when a stored layout is chosen, and reset_layout uses that width again, so a
// reset layout matches it.
void load(Layouts& layouts, const audio::StudioPrefs& prefs, float width) {
    layouts.width = width;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto ws = static_cast<Workspace>(i);
        dock::DockState chosen = default_dock(ws, width);
        if (!layouts.staged) {
            const auto it = prefs.layouts.find(LAYOUT_KEYS[i]);
            if (it != prefs.layouts.end()) {
                if (auto stored = from_json(it->second)) chosen = std::move(*stored);
            }
        }
        layouts.docks[i] = std::move(chosen);
        layouts.saved_layouts[i] = to_json(default_dock(ws, width)).value_or(std::string{});
    }
    layouts.layouts_loaded = true;
}

bool store(const Layouts& layouts, audio::StudioPrefs& prefs) {
    // Before load the docks are only the 1280 defaults, and storing them could replace the user's
    // entry.
    if (layouts.staged || !layouts.layouts_loaded) return false;
    const auto i = static_cast<std::size_t>(layouts.current);
    const auto text = to_json(layouts.docks[i]);
    if (!text) return false;
    const std::string key = LAYOUT_KEYS[i];
    // The active tab and scroll are part of the text, so merely bringing another tab forward
    // counts as a difference. Erasing reports a change only when an entry was there.
    if (*text == layouts.saved_layouts[i]) return prefs.layouts.erase(key) > 0;
    const auto it = prefs.layouts.find(key);
    // This runs every frame, so an unchanged text must not be reported as a change.
    if (it != prefs.layouts.end() && it->second == *text) return false;
    prefs.layouts[key] = *text;
    return true;
}

// The entry is already gone when store next runs, so store returns false and its result does not
// show this change.
void reset_layout(Layouts& layouts, audio::StudioPrefs& prefs) {
    const auto i = static_cast<std::size_t>(layouts.current);
    layouts.docks[i] = default_dock(layouts.current, layouts.width);
    prefs.layouts.erase(LAYOUT_KEYS[i]);
}

bool focus_tab(Layouts& layouts, Tab tab) {
    const auto shown = static_cast<std::size_t>(layouts.current);
    // With two workspaces numbered 0 and 1, 1 - shown is the other. The order matters for a tab
    // both hold: the Map tab is in both defaults, so asking for it while Story is shown stays in
    // Story.
    for (const std::size_t i : {shown, 1 - shown}) {
        if (const auto at = layouts.docks[i].find_tab(tab)) {
            layouts.current = static_cast<Workspace>(i);
            layouts.docks[i].set_active(*at);
            return true;
        }
    }
    return false;
}

}  // namespace ui::studio::workspaces
