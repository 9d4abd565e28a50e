// What the map drawing paints with: textured quads, plain shapes, text and
// the scissor in the window's drawing units, and the ground through the
// terrain layer. `GfxPainter` paints into the window; tests put a recorder
// in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "gfx/text.h"
#include "gfx/texture.h"
#include "gfx/types.h"

namespace ui::terrain {
class TerrainLayer;
struct DrawView;
}  // namespace ui::terrain

namespace ui::studio::map_tab {

class MapPainter {
  public:
    virtual ~MapPainter() = default;

    // The texels of `source` stretched over `dest`, tinted.
    virtual void quad(const gfx::Texture& texture, gfx::Rect source, gfx::Rect dest,
                      gfx::Color tint) = 0;
    virtual void fill(gfx::Rect rect, gfx::Color colour) = 0;
    virtual void outline(gfx::Rect rect, float thickness, gfx::Color colour) = 0;
    virtual void line(gfx::Vec2 a, gfx::Vec2 b, float thickness, gfx::Color colour) = 0;
    virtual void circle(gfx::Vec2 centre, float radius, gfx::Color colour) = 0;
    virtual void circle_outline(gfx::Vec2 centre, float radius, float thickness,
                                gfx::Color colour) = 0;
    virtual void ellipse(gfx::Vec2 centre, float rx, float ry, gfx::Color colour) = 0;
    virtual void triangle(gfx::Vec2 a, gfx::Vec2 b, gfx::Vec2 c, gfx::Color colour) = 0;
    // Text in the default font with its baseline starting at `at`.
    virtual void text(std::string_view text, gfx::Vec2 at, float size, gfx::Color colour) = 0;
    virtual gfx::TextSize measure(std::string_view text, float size) = 0;
    // Text in the game's current face centred on `cx`, baseline at `y`.
    virtual void text_centered(std::string_view text, float cx, float y, float size,
                               gfx::Color colour) = 0;
    // The scissor over `rect` (drawing units); none turns it off.
    virtual void scissor(std::optional<gfx::Rect> rect) = 0;
    // The ground of a view through the terrain layer, in its full pass.
    virtual void ground(terrain::TerrainLayer& layer, std::span<const std::uint8_t> cells,
                        std::uint32_t w, std::uint32_t h, const terrain::DrawView& view) = 0;
};

// The scissor of a rectangle in drawing units at `dpi` physical pixels a
// unit: its corner truncated, its size rounded up, saturated (NaN gives 0).
gfx::IRect scissor_pixels(gfx::Rect rect, float dpi);

// Paints into the open window.
class GfxPainter final : public MapPainter {
  public:
    void quad(const gfx::Texture& texture, gfx::Rect source, gfx::Rect dest,
              gfx::Color tint) override;
    void fill(gfx::Rect rect, gfx::Color colour) override;
    void outline(gfx::Rect rect, float thickness, gfx::Color colour) override;
    void line(gfx::Vec2 a, gfx::Vec2 b, float thickness, gfx::Color colour) override;
    void circle(gfx::Vec2 centre, float radius, gfx::Color colour) override;
    void circle_outline(gfx::Vec2 centre, float radius, float thickness,
                        gfx::Color colour) override;
    void ellipse(gfx::Vec2 centre, float rx, float ry, gfx::Color colour) override;
    void triangle(gfx::Vec2 a, gfx::Vec2 b, gfx::Vec2 c, gfx::Color colour) override;
    void text(std::string_view text, gfx::Vec2 at, float size, gfx::Color colour) override;
    gfx::TextSize measure(std::string_view text, float size) override;
    void text_centered(std::string_view text, float cx, float y, float size,
                       gfx::Color colour) override;
    void scissor(std::optional<gfx::Rect> rect) override;
    void ground(terrain::TerrainLayer& layer, std::span<const std::uint8_t> cells, std::uint32_t w,
                std::uint32_t h, const terrain::DrawView& view) override;
};

}  // namespace ui::studio::map_tab
