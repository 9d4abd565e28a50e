// A map painter that keeps every call in order instead of drawing, and
// builds the terrain layer's cells as the real ground drawing does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/map/ground/terrain_layer.h"
#include "ui/studio/map_tab/painter.h"

namespace map_tab_test {

// Turns each drawing call into a Call value appended to one list, so a test can run drawing code
// and then read what was asked for and in which order. One struct serves all kinds: a field that a
// kind does not use keeps its default, and some fields change meaning with the kind. The overrides
// fill it by position, so moving or inserting a field here shifts what they store. Measuring is
// the exception, as it returns computed sizes and records nothing.
struct Call {
    enum class Kind {
        Quad,
        Fill,
        Outline,
        Line,
        Circle,
        CircleOutline,
        Ellipse,
        Triangle,
        Text,
        Centered,
        Scissor,
        Ground
    };
    Kind kind = Kind::Fill;
    gfx::Rect rect;    // quad, fill, outline: the rectangle; scissor: its rectangle
    gfx::Rect source;  // quad
    // Only the id is kept, so a record neither owns the texture nor keeps it alive.
    gfx::TextureId texture = 0;
    gfx::Color colour;
    float thickness = 0.0f;
    std::vector<gfx::Vec2> points;  // lines, circles (centre) and triangles
    float radius = 0.0f;            // circles; ellipses: rx, with `size` ry
    float size = 0.0f;              // texts
    std::string text;
    bool off = false;  // a scissor turned off
    // Set for Ground alone; empty for the other kinds.
    std::optional<ui::terrain::DrawView> view;
};

class RecordingPainter final : public ui::studio::map_tab::MapPainter {
  public:
    std::vector<Call> calls;

    // Returns copies in call order. How calls of different kinds interleave is lost here, so a
    // check of what is drawn over what needs `calls` itself.
    std::vector<Call> of(Call::Kind kind) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }

    void quad(const gfx::Texture& texture, gfx::Rect source, gfx::Rect dest,
              gfx::Color tint) override {
        // The destination goes before the source, the reverse of the parameters, because `rect`
        // precedes `source` in Call.
        Call c{Call::Kind::Quad, dest, source, texture.id(), tint};
        calls.push_back(c);
    }
    void fill(gfx::Rect rect, gfx::Color colour) override {
        calls.push_back({Call::Kind::Fill, rect, {}, 0, colour});
    }
    void outline(gfx::Rect rect, float thickness, gfx::Color colour) override {
        calls.push_back({Call::Kind::Outline, rect, {}, 0, colour, thickness});
    }
    void line(gfx::Vec2 a, gfx::Vec2 b, float thickness, gfx::Color colour) override {
        calls.push_back({Call::Kind::Line, {}, {}, 0, colour, thickness, {a, b}});
    }
    void circle(gfx::Vec2 centre, float radius, gfx::Color colour) override {
        calls.push_back({Call::Kind::Circle, {}, {}, 0, colour, 0.0f, {centre}, radius});
    }
    void circle_outline(gfx::Vec2 centre, float radius, float thickness,
                        gfx::Color colour) override {
        calls.push_back(
            {Call::Kind::CircleOutline, {}, {}, 0, colour, thickness, {centre}, radius});
    }
    void ellipse(gfx::Vec2 centre, float rx, float ry, gfx::Color colour) override {
        // The last two values land in `radius` (rx) and `size` (ry), so for this kind `size` is no
        // text size.
        calls.push_back({Call::Kind::Ellipse, {}, {}, 0, colour, 0.0f, {centre}, rx, ry});
    }
    void triangle(gfx::Vec2 a, gfx::Vec2 b, gfx::Vec2 c, gfx::Color colour) override {
        calls.push_back({Call::Kind::Triangle, {}, {}, 0, colour, 0.0f, {a, b, c}});
    }
    void text(std::string_view text, gfx::Vec2 at, float size, gfx::Color colour) override {
        // The view is copied into a string because the caller's characters may be gone when the
        // test reads the record.
        calls.push_back(
            {Call::Kind::Text, {}, {}, 0, colour, 0.0f, {at}, 0.0f, size, std::string(text)});
    }
    // Every character 0.6 of the size wide, the ink 0.7 of it high.
    gfx::TextSize measure(std::string_view text, float size) override {
        // size() counts bytes: "abcd" at size 10 is 24 wide and 7 high, and a Cyrillic letter, two
        // bytes in UTF-8, counts twice.
        return {0.6f * size * static_cast<float>(text.size()), 0.7f * size, 0.7f * size};
    }
    void text_centered(std::string_view text, float cx, float y, float size,
                       gfx::Color colour) override {
        // The point holds cx and y as passed, so x is the text's middle and not its left edge as
        // in a Text record.
        calls.push_back({Call::Kind::Centered,
                         {},
                         {},
                         0,
                         colour,
                         0.0f,
                         {{cx, y}},
                         0.0f,
                         size,
                         std::string(text)});
    }
    void scissor(std::optional<gfx::Rect> rect) override {
        Call c{Call::Kind::Scissor, rect.value_or(gfx::Rect{})};
        // Turning the scissor off also stores a zero rectangle, so `off` is what tells it from a
        // real scissor of no size.
        c.off = !rect;
        calls.push_back(c);
    }
    void ground(ui::terrain::TerrainLayer& layer, std::span<const std::uint8_t> cells,
                std::uint32_t w, std::uint32_t h, const ui::terrain::DrawView& view) override {
        (void)layer.cells(cells, w, h, {});
        // The cells and map size go to the layer only; the record keeps just the view.
        Call c{Call::Kind::Ground};
        c.view = view;
        calls.push_back(c);
    }
};

}  // namespace map_tab_test
