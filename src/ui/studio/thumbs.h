// The palette's small pictures of map objects, building types and army
// figures, cut from the older game's art a few a frame, fitted into 96 × 96
// and uploaded as textures on first use.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "gfx/texture.h"
#include "ui/art/ka_art/thumbs_source.h"

namespace gfx {
class TextureFactory;
}
namespace ui::ka_art {
class KaArt;
struct Atlas;
}  // namespace ui::ka_art

namespace ui::studio::thumbs {

enum class Group : std::uint8_t { Objects, Buildings, Figures };

struct Key {
    Group group;
    std::string_view name;
    auto operator<=>(const Key&) const = default;
};

// The 29 keys in the order they are made.
std::span<const Key> keys();

// The building frames of the map-object atlas: a frame's rectangle by
// building type, and the atlas picture read back from the GPU.
class Frames {
  public:
    virtual ~Frames() = default;
    // x, y, width and height in atlas pixels; none without a frame.
    virtual std::optional<std::array<float, 4>> frame(std::string_view building) const = 0;
    virtual std::optional<Picture> read_back() const = 0;
};

// The building sprites of the map-object atlas (kind 1), each at the picture
// code the compiler gives its type with variant 0, whole; the atlas must
// outlive the frames.
std::unique_ptr<Frames> frames_of(const ka_art::Atlas& atlas);

// The cut of a picture wholly inside it; none when the picture is malformed,
// the cut smaller than 1 × 1 or outside, or every pixel of it transparent.
std::optional<Picture> crop(const Picture& picture, std::uint32_t x, std::uint32_t y,
                            std::uint32_t width, std::uint32_t height);
// Fitted into 96 × 96 by an alpha-weighted box filter; pictures that fit
// already are kept.
Picture fit(const Picture& picture);

class Thumbs {
  public:
    // Makes up to `budget` missing pictures; nothing without art. The art
    // holder's objects and figures come through a `ka_art::ThumbSource`, its
    // buildings from the map-object atlas.
    void prepare(const ka_art::KaArt* art, std::uint32_t budget);
    void prepare(const Source* source, const Frames* frames, std::uint32_t budget);
    // The texture of a prepared picture, made through `factory` on first use.
    std::optional<gfx::Texture> texture(gfx::TextureFactory& factory, Group group,
                                        std::string_view name);
    // The key was prepared, with or without a picture.
    bool prepared(Group group, std::string_view name) const;
    const std::optional<Picture>* picture(Group group, std::string_view name) const;
    bool atlas_held() const { return atlas_.has_value(); }

  private:
    std::optional<Picture> atlas_;
    bool atlas_tried_ = false;
    std::map<Key, std::optional<Picture>> prepared_;
    std::map<Key, gfx::Texture> textures_;
};

}  // namespace ui::studio::thumbs
