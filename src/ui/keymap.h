// The game's keyboard actions and the keys bound to them. Key codes are X11
// key symbol values.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "local.h"
#include "record/names.h"

namespace ui::keymap {

using KeyCode = std::uint32_t;

// In this order conflicts are searched and stored pairs are written.
enum class Action : std::uint8_t {
    Wait1,
    Wait4,
    EndlessWait,
    EndEndlessWait,
    Minimap,
    Journal,
    SpellBook,
    HeroArmy,
    CentreHero,
    Debug,
    Console,
    Help,
    Language,
    QuickSave,
    QuickLoad,
    LatestAutosave,
    Music,
    Photo,
};

constexpr auto record_names(const Action*) {
    return record::names("Action", "Wait1", "Wait4", "EndlessWait", "EndEndlessWait", "Minimap",
                         "Journal", "SpellBook", "HeroArmy", "CentreHero", "Debug", "Console",
                         "Help", "Language", "QuickSave", "QuickLoad", "LatestAutosave", "Music",
                         "Photo");
}

inline constexpr std::size_t ACTION_COUNT = 18;

struct KeyName {
    std::string_view name;
    KeyCode code;
};

// The 61 keys that can be bound, with the names they are stored by.
extern const std::array<KeyName, 61> KEY_NAMES;

// The key an action has until the player binds another.
KeyCode default_key(Action a);

// The code of a bindable key's name (exact, case-sensitive).
std::optional<KeyCode> key_code(std::string_view name);

using Bindings = std::map<Action, KeyCode>;

// This thread's bindings (the UI thread's), built with every default.
inline constinit local::Local<Bindings> BINDINGS{[] {
    Bindings b;
    for (std::size_t i = 0; i < ACTION_COUNT; ++i) {
        b.emplace(static_cast<Action>(i), default_key(static_cast<Action>(i)));
    }
    return b;
}};

// The key bound to `a`, or its default when it has no entry.
KeyCode key(Action a);

// Every action back on its default key.
void reset();

// Binds the stored [action, key] pairs on top of the current bindings, in
// order (a later pair for an action wins). A pair naming no action or no
// bindable key is skipped; two actions may end on one key.
void load(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace ui::keymap
