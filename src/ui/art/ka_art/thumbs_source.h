// What the studio's thumbnails need of the art holder: figure sheets and
// map-object decorations as plain pictures read back from the GPU.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gfx/image.h"

namespace ui::studio::thumbs {

// RGBA bytes, rows top first, with the width and height.
using Picture = gfx::Image;

class Source {
  public:
    virtual ~Source() = default;
    // The figure sheet of "Graphics/Units/<name>.ugs"; none when the sheet is
    // missing or cannot be read back.
    virtual std::optional<Picture> figure_sheet(std::string_view name) const = 0;
    // The decoration with these two codes; none when there is none.
    virtual std::optional<Picture> object(std::uint8_t first, std::uint8_t second) const = 0;
};

}  // namespace ui::studio::thumbs
