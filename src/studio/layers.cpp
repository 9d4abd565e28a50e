/*
 * Decides which layer a pick belongs to and whether that layer currently lets it be picked.
 * `layer_of` turns the pick's type into a layer id, and `Set` looks up the settings under that id.
 * Queries never create an entry, while the toggles and `solo` add a missing one through `state`.
 */
#include "studio/layers.h"

#include <algorithm>

namespace studio::layers {

namespace {

constexpr std::array<Def, 6> FIXED{{
    {"terrain", "Terrain", 0},
    {"objects", "Objects", 1},
    {"buildings", "Buildings", 2},
    {"armies", "Armies", 3},
    {"points", "Points", 4},
    {"triggers", "Trigger zones", 5},
}};

}  // namespace

std::span<const Def> fixed() {
    return FIXED;
}

std::string_view layer_of(const map::Selection& pick) {
    struct Of {
        // The hero has no layer of its own: hiding or locking "points" also stops the hero from
        // being picked.
        std::string_view operator()(const map::Hero&) const { return "points"; }
        std::string_view operator()(const map::Building&) const { return "buildings"; }
        std::string_view operator()(const map::Army&) const { return "armies"; }
        std::string_view operator()(const map::Point&) const { return "points"; }
        std::string_view operator()(const map::Object&) const { return "objects"; }
    };
    return std::visit(Of{}, pick);
}

Set Set::defaults() {
    Set s;
    for (const Def& d : FIXED) s.states.emplace(std::string(d.id), State{});
    return s;
}

bool Set::visible(std::string_view id) const {
    const auto it = states.find(id);
    return it == states.end() || it->second.visible;
}

bool Set::locked(std::string_view id) const {
    const auto it = states.find(id);
    return it != states.end() && it->second.locked;
}

bool Set::pickable(std::string_view id) const {
    return visible(id) && !locked(id);
}

// A missing entry starts as State{}, matching what `visible` and `locked` report for it, so a
// first toggle hides or locks the layer.
State& Set::state(std::string_view id) {
    auto it = states.find(id);
    if (it == states.end()) it = states.emplace(std::string(id), State{}).first;
    return it->second;
}

void Set::toggle_visible(std::string_view id) {
    State& s = state(id);
    s.visible = !s.visible;
}

void Set::toggle_locked(std::string_view id) {
    State& s = state(id);
    s.locked = !s.locked;
}

void Set::solo(std::string_view id, std::span<const std::string_view> all) {
    if (all.empty()) return;
    // Worked out before the loop writes anything. With terrain and objects shown, solo("objects")
    // finds it false and hides terrain; a second call finds it true and shows the whole list.
    const bool others_hidden = std::all_of(
        all.begin(), all.end(), [&](std::string_view o) { return o == id || !visible(o); });
    for (std::string_view o : all) state(o).visible = others_hidden || o == id;
}

bool Set::allows(const map::Selection& pick) const {
    return pickable(layer_of(pick));
}

std::optional<map::Selection> Set::first_pickable(std::span<const map::Selection> picks) const {
    if (picks.empty()) return std::nullopt;
    if (states.empty()) return picks.front();
    for (const map::Selection& p : picks)
        if (allows(p)) return p;
    return std::nullopt;
}

}  // namespace studio::layers
