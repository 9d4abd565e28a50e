// The hub screen's small pane pieces: an entry's works-fully line, a picture
// file made a texture, and the search field's placeholder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "hub/catalog.h"

namespace ui::hub_view {

// The hub screen's colours.
namespace colour {
inline constexpr gfx::Color golden{1.0f, 0.82f, 0.42f, 1.0f};
inline constexpr gfx::Color bright{0.96f, 0.91f, 0.76f, 1.0f};
inline constexpr gfx::Color beige{0.85f, 0.8f, 0.68f, 1.0f};
inline constexpr gfx::Color dim_beige{0.85f, 0.8f, 0.68f, 0.8f};
inline constexpr gfx::Color placeholder_beige{0.85f, 0.8f, 0.68f, 0.7f};
inline constexpr gfx::Color green{0.55f, 0.88f, 0.45f, 1.0f};
inline constexpr gfx::Color red{1.0f, 0.33f, 0.25f, 1.0f};
}  // namespace colour

// "Map", "Campaign" or "Mod".
std::string kind_name(hub::Kind kind);

struct StatusLine {
    std::string text;
    gfx::Color color;
    bool operator==(const StatusLine&) const = default;
};

// How well the entry works, with its note in the interface language.
StatusLine status_line(const hub::Entry& entry);

// The picture file as a texture; none, and nothing logged, when it cannot be
// read or decoded.
std::optional<gfx::Texture> load_texture(const std::filesystem::path& path);

// The placeholder shows while the search is empty and the field unfocused.
bool placeholder_shown(std::string_view search, bool focused);
// Draws "Search…" into the field at its text size.
void search_placeholder(gfx::Rect field, float size, float u, bool mobile);

}  // namespace ui::hub_view
