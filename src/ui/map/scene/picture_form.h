// The drawing primitives that give the older game's flat pictures some body
// in the world scene: the picture form (a sprite whose corners turned away
// from the sun are tinted toward a cool shade), the depth cards of a
// building picture as shaded meshes with the living parts each card owns,
// and the screen corners of a picture standing under a model matrix.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "gfx/draw.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/cards.h"
#include "runtime/local.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/map/living.h"
#include "ui/map/scene/frame_ctx.h"

namespace ui::world_view {

// The daylight side shading of a picture: the unit direction toward the sun
// in picture space (x right, y down) and the shade's share at the darkest
// corner, 0 to 0.4.
struct PictureForm {
    bool on = false;
    gfx::Vec2 dir;
    float strength = 0.0f;
    bool operator==(const PictureForm&) const = default;
};
static_assert(sizeof(PictureForm) == 16);

// The form of a daylight form; off without one.
PictureForm picture_form(const std::optional<DaylightForm>& daylight);
// This frame's form for the camera (daylight_form).
PictureForm picture_form(const Camera& camera);

// The cool blue grey the shaded side is tinted toward.
inline constexpr gfx::Color SHADE_TINT{0.48f, 0.5f, 0.62f, 1.0f};

// The shade's share at point p (source pixels, 0 to size) of a picture of
// `size`: 0 on the sunny half, up to strength / 0.52 at the far corner.
float tint_weight(const PictureForm& form, gfx::Vec2 p, gfx::Vec2 size);
// The colour at p: base tinted by that share toward SHADE_TINT, its alpha
// kept. The base itself when the form is off.
gfx::Color corner_tint(const PictureForm& form, gfx::Vec2 p, gfx::Vec2 size, gfx::Color base);

// The mesh of the last form-shaded picture, rewritten by every one.
inline constinit local::Local<gfx::Mesh> FORM_MESH{[] { return gfx::Mesh{}; }};

// Draws the atlas picture `record` at (x, y), `scale` screen pixels a
// source pixel: off, its opaque part through the sharp sprite draw; on, the
// whole picture as FORM_MESH with its four corners tinted.
void draw_picture_form(const PictureForm& form, const ka_art::Atlas& atlas,
                       const ka_art::Slot& record, float x, float y, gfx::Color colour,
                       float scale);

// The four screen corners (x, y), (x + w, y), (x + w, y + h), (x, y + h) of
// the rectangle at depth 0 under the model and view-projection matrices,
// placed in the viewport; none when any corner lies behind the camera.
std::optional<std::array<gfx::Vec2, 4>> picture_quad(const gfx::Mat4& view_proj, gfx::Rect viewport,
                                                     const gfx::Mat4& model, gfx::Rect rect);

// --- depth cards -----------------------------------------------------------------

// One card of a picture as a mesh without texture: its points placed at
// (x, y) + scale v, sampled at (picture.x, picture.y) + v of a texture of
// `texture_size`, coloured by the corner tint of this frame's form over a
// picture of (picture.w, picture.h), or plainly when the form is off.
gfx::Mesh card_mesh_form(const Camera& camera, const ka::cards::Card& card, float x, float y,
                         float scale, gfx::Rect picture, gfx::Vec2 texture_size, gfx::Color colour);
// The same with the form given.
gfx::Mesh card_mesh(const PictureForm& form, const ka::cards::Card& card, float x, float y,
                    float scale, gfx::Rect picture, gfx::Vec2 texture_size, gfx::Color colour);

// The meshes the chrome's card rims are cut from: each card of `texture`
// with the picture's form and box as draw_cards draws them, or without a
// picture over the whole texture and without form.
struct CardMeshes final : chrome::CardMesh {
    struct Picture {
        PictureForm form;
        gfx::Rect picture;
        gfx::Vec2 texture_size;
    };
    CardMeshes(gfx::Texture texture, std::optional<Picture> picture)
        : texture(std::move(texture)), picture(std::move(picture)) {}
    std::optional<gfx::Mesh> mesh(const ka::cards::Card& card, gfx::Vec2 position,
                                  float scale) const override;
    gfx::Texture texture;
    std::optional<Picture> picture;
};

// Draws every standing card (not `ground`) of the picture at (x, y) with the
// texture, at SPRITE_VIS; `outlined` first draws the picked outline of them
// all. For a living record's cleared picture `picture` starts at
// -trim_offset.
void draw_cards(const Camera& camera, std::span<const ka::cards::Card> cards, float x, float y,
                float scale, gfx::Rect picture, const gfx::Texture& texture, bool outlined);

// The card a living part (box x0, y0, x1, y1 in picture pixels) belongs to:
// the first with a triangle holding the box's centre (its edges in), else
// the one whose foot is nearest (the earlier on a tie); 0 without cards.
std::size_t owner_card(std::span<const ka::cards::Card> cards, const std::array<float, 4>& box);

// The moving part of one cloth point of the atlas.
living::Part part_of(const ka_art::Cloth& cloth);

// Draws the living parts that card `card` owns, waving at the map's
// animation time, of the picture at `pos` in the atlas drawn at (x, y).
void draw_parts(std::span<const living::Part> parts, std::span<const ka::cards::Card> cards,
                std::size_t card, const ka_art::Atlas& atlas, gfx::Vec2 pos, float x, float y,
                float scale);

}  // namespace ui::world_view
