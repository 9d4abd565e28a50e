// The six fixed layers of the Map workspace and one map's layer settings:
// which are shown, which locked, and the one chosen in the Layers tab.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "studio/map.h"

namespace studio::layers {

struct Def {
    std::string_view id;
    std::string_view title;  // English; the tab translates it
    std::uint8_t kind;
};

// terrain, objects, buildings, armies, points, triggers.
std::span<const Def> fixed();

// The layer a pick lies on.
std::string_view layer_of(const map::Selection& pick);

struct State {
    bool visible = true;
    bool locked = false;
    bool operator==(const State&) const = default;
};

struct Set {
    std::string active = "terrain";
    std::map<std::string, State, std::less<>> states;

    // Every fixed layer visible and unlocked, terrain active.
    static Set defaults();

    // A layer without a state is visible and unlocked.
    bool visible(std::string_view id) const;
    bool locked(std::string_view id) const;
    bool pickable(std::string_view id) const;
    void toggle_visible(std::string_view id);
    void toggle_locked(std::string_view id);
    // Shows only `id` among `all`; when all others are hidden already,
    // shows them all again. Locks stay.
    void solo(std::string_view id, std::span<const std::string_view> all);
    bool allows(const map::Selection& pick) const;
    std::optional<map::Selection> first_pickable(std::span<const map::Selection> picks) const;

    bool operator==(const Set&) const = default;

  private:
    State& state(std::string_view id);
};

}  // namespace studio::layers
