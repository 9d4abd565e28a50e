// The studio's two workspaces, Map and Story, each a dock layout: their
// default layouts by window width, the canonical text of a layout, and the
// layouts kept in the studio preferences while they differ from the default.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"
#include "ui/studio/dock.h"
#include "ui/studio/tab.h"

namespace ui::studio::workspaces {

enum class Workspace : std::uint8_t { Map = 0, Story = 1 };

// The preferences' keys of the stored layouts, by workspace.
inline constexpr std::array<const char*, 2> LAYOUT_KEYS{"mvpack-map-3", "mvpack-story-1"};

// The default layout of a workspace for a window `width` points wide (1 or
// less counts as 1280). With `script_pane` the Map layout also shows the
// Script tab beside the map.
dock::DockState default_dock(Workspace workspace, float width, bool script_pane = false);

// The layout as one line of compact JSON with its keys in ascending order
// and its screen rectangles zeroed; none when it cannot be written.
std::optional<std::string> to_json(const dock::DockState& state);
// A layout text read back; none when it is not JSON, has another shape or
// names an unknown tab.
std::optional<dock::DockState> from_json(std::string_view text);

// What the studio screen keeps of its layouts.
struct Layouts {
    std::array<dock::DockState, 2> docks;
    std::array<std::string, 2> saved_layouts;  // the default layouts' texts
    float width = 1280.0f;
    bool layouts_loaded = false;
    bool staged = false;  // preselection: the preferences are neither read nor written
    Workspace current = Workspace::Map;

    // Both defaults for a width of 1280, nothing read yet.
    static Layouts open();
    dock::DockState& shown() { return docks[static_cast<std::size_t>(current)]; }
};

// The first frame's reading: the defaults for `width`, replaced by the
// stored layouts that read (unless staged), and the default texts kept.
void load(Layouts& layouts, const audio::StudioPrefs& prefs, float width);
// Once a frame after the dock area: the shown workspace's entry removed when
// its layout is the default, else set to its text. True when `prefs` changed.
bool store(const Layouts& layouts, audio::StudioPrefs& prefs);
// The shown workspace's default layout again, its entry removed.
void reset_layout(Layouts& layouts, audio::StudioPrefs& prefs);
// Brings a tab to the front: the shown workspace's layout first, then the
// other, which then becomes the shown one. False when neither holds it.
bool focus_tab(Layouts& layouts, Tab tab);

}  // namespace ui::studio::workspaces
