// The art holder as the studio's thumbnail source: its figure sheets and
// decoration textures read back from the GPU.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/art/ka_art/ka_art.h"
#include "ui/art/ka_art/thumbs_source.h"

namespace ui::ka_art {

// Holds the art by reference: it must outlive the source. UI thread only.
class ThumbSource final : public studio::thumbs::Source {
  public:
    explicit ThumbSource(const KaArt& art) : art_(&art) {}

    std::optional<studio::thumbs::Picture> figure_sheet(std::string_view name) const override;
    std::optional<studio::thumbs::Picture> object(std::uint8_t first,
                                                  std::uint8_t second) const override;

  private:
    const KaArt* art_;
};

// The texture's pixels as made (top row first); none for a texture that is
// not in the open window or whose read-back gives no picture.
std::optional<gfx::Image> read_back(const OptTexture& texture);

}  // namespace ui::ka_art
