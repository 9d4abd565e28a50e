/*
 * Turns plain map objects of the flat view into single quads taken from prepared records, to be
 * drawn or to be compared with the ordinary drawing. begin returns none for frames it does not
 * cover and otherwise copies the frame's settings into the pass. build refills the one shared mesh
 * for an object and draw sends what build last left there, so draw must follow a build that
 * returned Built. check calls build itself and counts differences for the summary that finish
 * logs. A pass serves one frame, since its clock, scale and fades are not renewed.
 */
#include "ui/map/scene/flat_fast.h"

#include <cstdio>

#include "rules/world/rng.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/map/scene/object_pass.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/visibility.h"
#include "ui/map/scene/world_items.h"

namespace ui::world_view::flat_fast {

std::string divisor_text(std::optional<std::int32_t> divisor) {
    return divisor ? "Some(" + std::to_string(*divisor) + ")" : std::string("None");
}

std::optional<Pass> Pass::begin(const rules::map::TileMap& map, const ka_art::KaArt* art,
                                const Camera& camera, const FrameCtx& ctx, env::FastMode mode) {
    if (mode == env::FastMode::Off || camera.tilt || ctx.sun_on) return std::nullopt;
    const sharp::Size fog = sharp::FOG_CELL.slot();
    if (fog[0] != 0.0f || fog[1] != 0.0f) return std::nullopt;
    const ka_art::Atlas* atlas = atlas_of(art);
    if (atlas == nullptr) return std::nullopt;
    std::optional<gfx::Material> material = sharp::pass_quad_material();
    if (!material) return std::nullopt;
    Pass pass;
    pass.mode_ = mode;
    pass.material_ = *material;
    const sharp::Size t = sharp::texels(atlas->texture);
    pass.texels_ = {t[0], t[1]};
    pass.records_ = object_records::records(map, *atlas, camera, t[0], t[1]);
    pass.divisor_ = sprite_lod_divisor::at(camera.tile_px);
    // Kept as a pointer, so the caller's camera must outlive the pass and stay unchanged while
    // build reads it.
    pass.camera_ = &camera;
    pass.now_ms_ = ctx.now_ms;
    std::tie(pass.perspective_, pass.raster_) = sharp::pass_factors();
    // A tile 32 pixels wide gives scale 1, one of 48 pixels gives 1.5.
    pass.scale_ = camera.tile_px / 32.0f;
    pass.dpi_ = ctx.dpi;
    pass.anim_level_ = ctx.anim_level;
    pass.alpha_ = SPRITE_VIS.slot();
    pass.whole_ = ctx.whole_picture;
    // One quad is four corners and two triangles; the indices and texture stay for the whole pass
    // while build replaces the vertices, which must keep this corner order.
    pass.mesh_.vertices.reserve(4);
    pass.mesh_.indices = {0, 1, 2, 0, 2, 3};
    pass.mesh_.texture = atlas->texture;
    return pass;
}

Built Pass::build(std::uint32_t index) {
    const std::vector<object_records::Rec>& recs = *records_;
    // Cleared before the early returns, so a refused or faded object leaves no quad of the object
    // before it.
    mesh_.vertices.clear();
    if (index >= recs.size() || recs[index].empty()) return Built::NotHandled;
    const object_records::Rec& rec = recs[index];
    // No divisor picks copy level 0, a divisor of 2 level 1, and 4 or more level 2.
    const std::size_t level = !divisor_ ? 0 : *divisor_ >= 4 ? 2 : 1;
    // The next object of the walk is mostly the next record.
    if (index + 1 < recs.size()) object_records::prefetch(recs[index + 1], level);
    const float s = scale_;
    // The fade is measured on copy 0 whatever level is drawn, so a change of level does not change
    // when an object fades.
    const std::array<float, 2> full = rec.copies[0].opaque.sprite.full_size;
    const float v = object_pass::tiny_fade({0.0f, 0.0f, s * full[0], s * full[1]}, dpi_);
    if (!(v > 0.0f)) return Built::FadedOut;
    // Faded by its size, the ordinary path draws with the perspective put back to 1.
    object_records::QuadLook look;
    // The size fade replaces the pass's alpha and is not multiplied with it: with v 0.4 and alpha_
    // 0.8 the quad gets 0.4.
    look.colour = {1.0f, 1.0f, 1.0f, v < 1.0f ? v : alpha_};
    look.perspective = v < 1.0f ? 1.0f : perspective_;
    look.raster = raster_;
    const object_records::Level& copy = rec.copies[level];
    const gfx::Vec2 b = flat_point(*camera_, {rec.base[0], rec.base[1]});
    const gfx::Vec2 at{b.x + s * rec.draw_offset[0], b.y + s * rec.draw_offset[1]};
    if (rec.kind == object_records::Kind::Tree) {
        const std::array<float, 2> size = copy.tree.sprite.full_size;
        // The sway scales with the zoom and the animation level; at level 0 the shift is 0.
        const float shift = rules::rng::tree_sway(now_ms_, rec.phase) * s * anim_level_;
        object_records::tree_quad(mesh_.vertices, copy.tree, {at.x, at.y, s * size[0], s * size[1]},
                                  shift, look);
        return Built::Built;
    }
    const object_records::ReadyQuad& quad = whole_ ? copy.whole : copy.opaque;
    frame_probe::sprite(s * quad.sprite.size[0], s * quad.sprite.size[1]);
    object_records::plain_quad(mesh_.vertices, quad, at, s, look, texels_);
    return Built::Built;
}

void Pass::draw() {
    sharp::draw_quad(material_, mesh_, texels_.x, texels_.y);
}

// A faded object agrees when the ordinary path drew nothing, a built one when it drew exactly one
// equal piece; a refused object is not counted.
void Pass::check(std::uint32_t index, std::span<const sharp::Piece> pieces) {
    const Built built = build(index);
    if (built == Built::NotHandled) return;
    ++compared_;
    const bool same = built == Built::FadedOut
                          ? pieces.empty()
                          : pieces.size() == 1 && sharp::same_piece(pieces.front(), mesh_);
    if (same) return;
    ++differing_;
    // The first three differences are logged by object and later ones are just counted, which
    // keeps the log short.
    if (differing_ <= 3) {
        diag::log("flat fast check: object " + std::to_string(index) + " differs (old pieces " +
                  std::to_string(pieces.size()) + ", fast " +
                  std::to_string(mesh_.vertices.size()) + ")");
    }
}

std::string Pass::summary() const {
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, "%.4f", static_cast<double>(scale_));
    return "flat fast check: " + std::to_string(compared_) + " sprites, " +
           std::to_string(differing_) + " differ (zoom " + zoom + ", copy divisor " +
           divisor_text(divisor_) + ")";
}

void Pass::finish() {
    if (checking()) diag::log(summary());
}

}  // namespace ui::world_view::flat_fast
