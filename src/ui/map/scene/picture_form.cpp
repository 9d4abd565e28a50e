/*
 * Turns flat atlas pictures into tinted quads and card meshes and draws them through the sharp
 * drawing calls. Shading follows one path: a PictureForm gives tint_weight a share, corner_tint
 * mixes the colour, and the vertices carry it. card_mesh is the common builder behind draw_cards,
 * card_mesh_form and the outline's CardMeshes, so cards and outline agree in shape. Living parts
 * are assigned to a card by owner_card, which lets a caller draw each part together with its card.
 * FORM_MESH is the one mesh reused between calls; card meshes are built anew.
 */
#include "ui/map/scene/picture_form.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/display/map_anim.h"
#include "ui/draw/sharp.h"
#include "ui/map/scene/sprite_vis.h"

namespace ui::world_view {

namespace {

// The shaded half's far corner reaches strength / 0.52.
constexpr float SPREAD = 0.52f;

// -1 to 1 across a side of `size`; 0 on a side of no length.
float across(float p, float size) {
    // For a side of 64, p = 0 gives -1, p = 32 gives 0 and p = 64 gives 1.
    const float half = size / 2.0f;
    return half != 0.0f ? (p - half) / half : 0.0f;
}

gfx::Vertex vertex(gfx::Vec2 at, gfx::Vec2 uv, gfx::Color colour) {
    gfx::Vertex v;
    v.position = {at.x, at.y, 0.0f};
    v.texcoord = uv;
    v.color = gfx::color_bytes(colour);
    return v;
}

// Never below 1 on either side, since texture coordinates are divided by it.
gfx::Vec2 texel_size(const gfx::Texture& texture) {
    const sharp::Size t = sharp::texels(texture);
    return {std::max(t[0], 1.0f), std::max(t[1], 1.0f)};
}

// Whether p lies in the triangle a, b, c, its edges counted in.
bool in_triangle(gfx::Vec2 p, gfx::Vec2 a, gfx::Vec2 b, gfx::Vec2 c) {
    // The cross product's sign tells on which side of the line o to u the point v lies.
    const auto side = [](gfx::Vec2 o, gfx::Vec2 u, gfx::Vec2 v) {
        return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
    };
    const float d1 = side(p, a, b);
    const float d2 = side(p, b, c);
    const float d3 = side(p, c, a);
    const bool negative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool positive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    // Inside means no two signs disagree, so both windings work. A point on an edge yields a 0,
    // which counts as neither sign.
    return !(negative && positive);
}

bool card_holds(const ka::cards::Card& card, gfx::Vec2 p) {
    const auto point = [&](std::uint16_t i) {
        return gfx::Vec2{card.verts[i].first, card.verts[i].second};
    };
    // Indices come in threes; one or two left over at the end are ignored.
    for (std::size_t t = 0; t + 2 < card.tris.size(); t += 3) {
        const std::uint16_t a = card.tris[t];
        const std::uint16_t b = card.tris[t + 1];
        const std::uint16_t c = card.tris[t + 2];
        // A triangle naming a point the card lacks is skipped, which keeps point() within bounds.
        if (a >= card.verts.size() || b >= card.verts.size() || c >= card.verts.size()) continue;
        if (in_triangle(p, point(a), point(b), point(c))) return true;
    }
    return false;
}

}  // namespace

std::optional<gfx::Mesh> CardMeshes::mesh(const ka::cards::Card& card, gfx::Vec2 position,
                                          float scale) const {
    const gfx::Vec2 size = texel_size(texture);
    // Both branches colour in plain white, without SPRITE_VIS, and the result always holds a mesh.
    // Without a picture the box is the whole texture, so card points are read directly as texture
    // pixels.
    gfx::Mesh made = picture ? card_mesh(picture->form, card, position.x, position.y, scale,
                                         picture->picture, picture->texture_size, gfx::WHITE)
                             : card_mesh({}, card, position.x, position.y, scale,
                                         {0.0f, 0.0f, size.x, size.y}, size, gfx::WHITE);
    made.texture = texture;
    return made;
}

PictureForm picture_form(const std::optional<DaylightForm>& daylight) {
    // The default form is off, which makes tint_weight return 0 and leaves every colour as it was.
    if (!daylight) return {};
    return {true, daylight->dir, daylight->strength};
}

PictureForm picture_form(const Camera& camera) {
    return picture_form(daylight_form(camera));
}

float tint_weight(const PictureForm& form, gfx::Vec2 p, gfx::Vec2 size) {
    if (!form.on) return 0.0f;
    // The projection of p onto the sun's direction, measured from the picture's centre: positive
    // toward the sun, negative away from it.
    const float d = across(p.x, size.x) * form.dir.x + across(p.y, size.y) * form.dir.y;
    // Only the negative side counts, capped at 1. With dir (0.6, -0.8) and strength 0.4, the
    // bottom left corner has d = -1.4, capped to 1, giving 0.4 / 0.52 = 0.77; the middle of the
    // bottom side has d = -0.8, giving 0.62; the centre gives 0.
    const float w = form.strength * std::min(1.0f, std::max(0.0f, -d)) / SPREAD;
    // A NaN in d is already dropped by std::max, which keeps its first argument, but one in the
    // strength arrives here. std::clamp would hand it on to the colours, so it becomes no tint.
    return std::isnan(w) ? 0.0f : std::clamp(w, 0.0f, 1.0f);
}

gfx::Color corner_tint(const PictureForm& form, gfx::Vec2 p, gfx::Vec2 size, gfx::Color base) {
    const float w = tint_weight(form, p, size);
    if (w == 0.0f) return base;
    // The tint multiplies the base, so black stays black. At w = 0.5 red is scaled by 0.5 + 0.5 *
    // 0.48 = 0.74.
    const auto mix = [w](float c, float tint) { return c * ((1.0f - w) + w * tint); };
    return {mix(base.r, SHADE_TINT.r), mix(base.g, SHADE_TINT.g), mix(base.b, SHADE_TINT.b),
            base.a};
}

void draw_picture_form(const PictureForm& form, const ka_art::Atlas& atlas,
                       const ka_art::Slot& record, float x, float y, gfx::Color colour,
                       float scale) {
    if (!form.on) {
        gfx::DrawTextureParams params;
        params.source = gfx::Rect{record.src[0], record.src[1], record.src[2], record.src[3]};
        params.dest_size = gfx::Vec2{scale * record.size[0], scale * record.size[1]};
        sharp::draw(atlas.texture, x + scale * record.offset[0], y + scale * record.offset[1],
                    colour, params);
        return;
    }
    const gfx::Vec2 tex = texel_size(atlas.texture);
    const gfx::Vec2 size{record.full_size[0], record.full_size[1]};
    // The texture box uses atlas_size while the screen size below uses full_size, so a record
    // whose two sizes differ still fills its full size on screen.
    const float u0 = record.origin[0] / tex.x;
    const float v0 = record.origin[1] / tex.y;
    const float u1 = (record.origin[0] + record.atlas_size[0]) / tex.x;
    const float v1 = (record.origin[1] + record.atlas_size[1]) / tex.y;
    const float w = scale * size.x;
    const float h = scale * size.y;
    // Takes corners as 0 or 1 on each axis. The tint is worked out at the four corners only and
    // blends across the triangles between them.
    const auto tinted = [&](float cx, float cy) {
        return corner_tint(form, {cx * size.x, cy * size.y}, size, colour);
    };
    // Shared scratch, so vertices, indices and texture must all be set before the draw; the next
    // shaded picture overwrites them.
    gfx::Mesh& mesh = FORM_MESH.slot();
    mesh.vertices = {vertex({x, y}, {u0, v0}, tinted(0.0f, 0.0f)),
                     vertex({x + w, y}, {u1, v0}, tinted(1.0f, 0.0f)),
                     vertex({x + w, y + h}, {u1, v1}, tinted(1.0f, 1.0f)),
                     vertex({x, y + h}, {u0, v1}, tinted(0.0f, 1.0f))};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.texture = atlas.texture;
    sharp::draw_mesh_sharp(mesh, scale, scale);
    // The scratch mesh keeps no texture past its window.
    mesh.texture.reset();
}

std::optional<std::array<gfx::Vec2, 4>> picture_quad(const gfx::Mat4& view_proj, gfx::Rect viewport,
                                                     const gfx::Mat4& model, gfx::Rect rect) {
    const gfx::Mat4 m = gfx::mul(view_proj, model);
    const std::array<gfx::Vec2, 4> corners{{{rect.x, rect.y},
                                            {rect.x + rect.w, rect.y},
                                            {rect.x + rect.w, rect.y + rect.h},
                                            {rect.x, rect.y + rect.h}}};
    std::array<gfx::Vec2, 4> out{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const gfx::Vec4 clip = gfx::mul(m, gfx::Vec4{corners[i].x, corners[i].y, 0.0f, 1.0f});
        // Dividing by a w of zero or less would give a meaningless or mirrored point, so one such
        // corner drops the whole quad. Written as a negation, the test also refuses NaN.
        if (!(clip.w > 0.0f)) return std::nullopt;
        const float nx = clip.x / clip.w;
        const float ny = clip.y / clip.w;
        // Maps -1 to 1 onto the viewport: nx = 0 in a viewport at x = 100 of width 800 gives 500.
        // The y axis is flipped, because clip space points up and the screen down.
        out[i] = {viewport.x + (nx + 1.0f) / 2.0f * viewport.w,
                  viewport.y + (1.0f - ny) / 2.0f * viewport.h};
    }
    return out;
}

gfx::Mesh card_mesh(const PictureForm& form, const ka::cards::Card& card, float x, float y,
                    float scale, gfx::Rect picture, gfx::Vec2 texture_size, gfx::Color colour) {
    gfx::Mesh mesh;
    const gfx::Vec2 size{picture.w, picture.h};
    // Guards the division against a zero size for callers that pass their own texture size.
    const float tw = texture_size.x != 0.0f ? texture_size.x : 1.0f;
    const float th = texture_size.y != 0.0f ? texture_size.y : 1.0f;
    mesh.vertices.reserve(card.verts.size());
    for (const auto& [vx, vy] : card.verts) {
        // The unscaled card point picks the texel and the tint, the scaled one the place. At scale
        // 1.5, vx = 20 lands 30 pixels right of x; with picture.x = 100 and a texture 400 wide it
        // samples u = 0.3.
        mesh.vertices.push_back(vertex({x + scale * vx, y + scale * vy},
                                       {(picture.x + vx) / tw, (picture.y + vy) / th},
                                       corner_tint(form, {vx, vy}, size, colour)));
    }
    // The vertices were pushed in the card's own order, so its indices can be taken over
    // unchanged.
    mesh.indices = card.tris;
    return mesh;
}

gfx::Mesh card_mesh_form(const Camera& camera, const ka::cards::Card& card, float x, float y,
                         float scale, gfx::Rect picture, gfx::Vec2 texture_size,
                         gfx::Color colour) {
    return card_mesh(picture_form(camera), card, x, y, scale, picture, texture_size, colour);
}

void draw_cards(const Camera& camera, std::span<const ka::cards::Card> cards, float x, float y,
                float scale, gfx::Rect picture, const gfx::Texture& texture, bool outlined) {
    const PictureForm form = picture_form(camera);
    const gfx::Vec2 tex = texel_size(texture);
    // The outline goes first so that the cards cover whatever of it falls inside them. It is
    // handed the whole list, ground cards included, with the same form and box as the cards below.
    if (outlined) {
        const CardMeshes meshes{texture, CardMeshes::Picture{form, picture, tex}};
        chrome::silhouette(cards, meshes, {x, y}, scale, std::max(1.0f, 1.5f * scale),
                           SPRITE_VIS.slot());
    }
    const gfx::Color colour{1.0f, 1.0f, 1.0f, SPRITE_VIS.slot()};
    for (const ka::cards::Card& card : cards) {
        if (card.ground) continue;
        gfx::Mesh mesh = card_mesh(form, card, x, y, scale, picture, tex, colour);
        mesh.texture = texture;
        sharp::draw_mesh_sharp(mesh, scale, scale);
    }
}

std::size_t owner_card(std::span<const ka::cards::Card> cards, const std::array<float, 4>& box) {
    // With one card or none there is nothing to choose, so neither the box nor the triangles are
    // looked at.
    if (cards.size() <= 1) return 0;
    // A box of 10, 20, 30, 60 has its centre at (20, 40).
    const gfx::Vec2 centre{(box[0] + box[2]) / 2.0f, (box[1] + box[3]) / 2.0f};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (card_holds(cards[i], centre)) return i;
    }
    std::size_t best = 0;
    float best_d = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const float dx = cards[i].foot.first - centre.x;
        const float dy = cards[i].foot.second - centre.y;
        const float d = dx * dx + dy * dy;
        // Squared distances order the cards just as true ones would. The strict comparison keeps
        // the earlier card on a tie.
        if (d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

living::Part part_of(const ka_art::Cloth& cloth) {
    return {cloth.box, cloth.phase, std::uint8_t{cloth.side ? std::uint8_t{1} : std::uint8_t{0}}};
}

void draw_parts(std::span<const living::Part> parts, std::span<const ka::cards::Card> cards,
                std::size_t card, const ka_art::Atlas& atlas, gfx::Vec2 pos, float x, float y,
                float scale) {
    // Read once, so all the parts drawn by this call show the same moment.
    const double t = map_anim::now();
    const gfx::Color colour{1.0f, 1.0f, 1.0f, SPRITE_VIS.slot()};
    const gfx::Vec2 tex = texel_size(atlas.texture);
    for (const living::Part& part : parts) {
        // Each part has exactly one owner, so calling this once per card index draws every part
        // once. With a single card or none, only card 0 draws them.
        if (owner_card(cards, part.box) != card) continue;
        gfx::Mesh mesh = living::part_mesh(part, t, {pos, tex, {x, y}, scale}, colour);
        mesh.texture = atlas.texture;
        sharp::draw_mesh_sharp(mesh, scale, scale);
    }
}

}  // namespace ui::world_view
