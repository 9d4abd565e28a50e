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
