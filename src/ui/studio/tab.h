// The kinds of tab the studio's dock layouts hold, each stored by its key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ui::studio {

enum class Tab : std::uint8_t {
    FileSystem,
    Map,
    Script,
    Problems,
    Output,
    Minimap,
    Stamps,
    Palette,
    Layers,
    Inspector,
    Triggers,
    TriggerForm,
    Dialogs,
    Variables,
};

inline constexpr std::array<std::string_view, 14> TAB_KEYS{
    "file-system", "map",    "script",    "problems", "output",       "minimap", "stamps",
    "palette",     "layers", "inspector", "triggers", "trigger-form", "dialogs", "variables"};

constexpr std::string_view key(Tab tab) {
    return TAB_KEYS[static_cast<std::size_t>(tab)];
}

// The tab of a key, compared byte for byte; none for any other text.
constexpr std::optional<Tab> tab_of(std::string_view key) {
    for (std::size_t i = 0; i < TAB_KEYS.size(); ++i)
        if (TAB_KEYS[i] == key) return static_cast<Tab>(i);
    return std::nullopt;
}

}  // namespace ui::studio
