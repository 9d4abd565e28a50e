/*
 * Draws plain map objects of the tilted view from prepared records, one quad and one matrix each.
 * begin decides whether the frame qualifies and fixes what stays the same during it; after that
 * each object goes through draw, or through check when the result is only compared, and finish
 * closes the pass. Both rely on build, which leaves its quad in the one shared mesh, so a result
 * must be used before the next object is built.
 */
#include "ui/map/scene/depth_fast.h"

#include <cstdio>
#include <cstring>

#include "rules/world/rng.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/sprite_fog.h"
#include "ui/map/camera/tilt_camera.h"
#include "ui/map/scene/flat_fast.h"
#include "ui/map/scene/object_pass.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/picture_form.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/standing.h"
#include "ui/map/scene/visibility.h"
#include "ui/map/scene/world_items.h"

namespace ui::world_view::depth_fast {

// Collects the values that hold for the whole frame, so that build does not look them up per
// object. An empty result means that the caller draws the frame's objects the full way.
std::optional<Pass> Pass::begin(const rules::map::TileMap& map, const ka_art::KaArt* art,
                                const Camera& camera, const FrameCtx& ctx, env::FastMode mode) {
    if (mode == env::FastMode::Off || !camera.tilt) return std::nullopt;
    if (camera.tilt->kind == view25::TiltKind::Eye) return std::nullopt;
    const Camera::Inputs in = Camera::Inputs::now();
    if (in.trailer || in.env_cam != nullptr || first_person(in)) return std::nullopt;
    if (ctx.sun_on || ctx.pass == 1) return std::nullopt;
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
    // Only the addresses are kept: the camera and the frame context must outlive the pass.
    pass.camera_ = &camera;
    pass.frame_ = &ctx;
    pass.raster_ = sharp::pass_factors().second;
    pass.scale_ = camera.tile_px / 32.0f;
    pass.extend_edge_ = in.extend_edge;
    // Each object is four vertices and the same two triangles, so build refills the vertices and
    // leaves indices and texture alone.
    pass.mesh_.vertices.reserve(4);
    pass.mesh_.indices = {0, 1, 2, 0, 2, 3};
    pass.mesh_.texture = atlas->texture;
    return pass;
}

// NotHandled asks for the full procedure, as for an index past the records or an empty record.
// Skipped means there is nothing to draw and the caller must not draw it either. The tests for
// size, fog and horizon come before the model matrix, so objects they reject cost little.
Built Pass::build(std::uint32_t index, gfx::Vec2 foot) {
    mesh_.vertices.clear();
    const std::vector<object_records::Rec>& recs = *records_;
    if (index >= recs.size() || recs[index].empty() || !camera_->tilt) return {};
    const object_records::Rec& rec = recs[index];
    // No divisor picks the full copy 0, a divisor of 4 or more copy 2 and any other copy 1.
    const std::size_t level = !divisor_ ? 0 : *divisor_ >= 4 ? 2 : 1;
    // The next object of the walk is mostly the next record.
    if (index + 1 < recs.size()) object_records::prefetch(recs[index + 1], level);
    const Camera& camera = *camera_;
    const view25::TiltCamera& view = *camera.tilt;
    const FrameCtx& ctx = *frame_;
    const float s = scale_;
    // The rectangle is measured on copy 0 whatever level is drawn, so changing the copy does not
    // change the size and screen cuts.
    const std::array<float, 2> full = rec.copies[0].opaque.sprite.full_size;
    const gfx::Vec2 b = flat_point(camera, {rec.base[0], rec.base[1]});
    const gfx::Vec2 at{b.x + s * rec.draw_offset[0], b.y + s * rec.draw_offset[1]};
    const gfx::Rect picture{at.x, at.y, s * full[0], s * full[1]};
    const float f = object_pass::tiny_fade(picture, ctx.dpi);
    if (!(f > 0.0f)) return {Kind::Skipped};
    // Without a fog table the values stay zero and nothing is hidden. With one, a cell without a
    // value hides the object.
    std::array<float, 2> fog{};
    {
        auto state = sprite_fog::STATE.slot().borrow();
        if (state->table) {
            const auto cell = state->table->at(rec.fog_cell.x, rec.fog_cell.y, extend_edge_);
            if (!cell) {
                ++hidden_;
                return {Kind::Skipped};
            }
            fog = *cell;
        }
    }
    if (view.bend && beyond_horizon(camera, *view.bend, foot)) return {Kind::Skipped};
    const StandingModel model = sprite_model(camera, view, ctx, foot, foot);
    const auto quad = picture_quad(ctx.view_proj, ctx.view, model.model, picture);
    // An object whose quad could not be worked out is not cut here; it goes on to be built.
    if (quad && off_screen(ctx, quad_bounds(*quad))) return {Kind::Skipped};
    object_records::QuadLook look;
    look.colour = {1.0f, 1.0f, 1.0f, f};
    look.raster = raster_;
    look.fog = fog;
    const object_records::Level& copy = rec.copies[level];
    if (rec.kind == object_records::Kind::Tree) {
        const std::array<float, 2> size = copy.tree.sprite.full_size;
        // The sway scales with the zoom and the animation level; at level 0 the tree stands still.
        const float shift = rules::rng::tree_sway(ctx.now_ms, rec.phase) * s * ctx.anim_level;
        object_records::tree_quad(mesh_.vertices, copy.tree, {at.x, at.y, s * size[0], s * size[1]},
                                  shift, look);
    } else {
        const object_records::ReadyQuad& part = ctx.whole_picture ? copy.whole : copy.opaque;
        frame_probe::sprite(s * part.sprite.size[0], s * part.sprite.size[1]);
        object_records::plain_quad(mesh_.vertices, part, at, s, look, texels_);
    }
    return {Kind::Built, model.model};
}

bool Pass::draw(std::uint32_t index, gfx::Vec2 foot) {
    const Built built = build(index, foot);
    if (built.kind == Kind::NotHandled) return false;
    if (built.kind == Kind::Skipped) return true;
    // While noting is on, the matrix is recorded as well as pushed.
    if (NOTING.slot()) PUSHED.slot().push_back(built.model);
    gfx::push_cpu_model_matrix(built.model);
    // Pops the matrix on every way out, an exception included, so the push stays balanced.
    struct Pop {
        ~Pop() { gfx::pop_cpu_model_matrix(); }
    } pop;
    sharp::draw_quad(material_, mesh_, texels_.x, texels_.y);
    return true;
}

// Builds the quad without drawing it. Objects the pass does not handle are left out of the counts;
// for a skipped one the standing procedure must have produced neither piece nor matrix.
void Pass::check(std::uint32_t index, gfx::Vec2 foot, std::span<const sharp::Piece> pieces,
                 std::span<const gfx::Mat4> matrices) {
    const Built built = build(index, foot);
    if (built.kind == Kind::NotHandled) return;
    ++sprites_;
    bool same = false;
    if (built.kind == Kind::Skipped) {
        same = pieces.empty() && matrices.empty();
    } else {
        const gfx::Vec4 n = mesh_.vertices.front().normal;
        if (n.z != 0.0f || n.w != 0.0f) ++fogged_;
        same = pieces.size() == 1 && sharp::same_piece(pieces.front(), mesh_) &&
               matrices.size() == 1 &&
               std::memcmp(&matrices.front(), &built.model, sizeof(gfx::Mat4)) == 0;
    }
    if (same) return;
    ++differ_;
    // Only the first three differences of a pass are logged one by one; the rest appear in the
    // summary's count. A skipped object reports 0 vertices, since build clears them first.
    if (differ_ <= 3) {
        diag::log("depth fast check: object " + std::to_string(index) + " differs (old pieces " +
                  std::to_string(pieces.size()) + ", matrices " + std::to_string(matrices.size()) +
                  ", fast " + std::to_string(mesh_.vertices.size()) + ")");
    }
}

std::string Pass::summary() const {
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, "%.4f", static_cast<double>(scale_));
    return "depth fast check: " + std::to_string(sprites_) + " sprites, " +
           std::to_string(differ_) + " differ, " + std::to_string(fogged_) + " fogged, " +
           std::to_string(hidden_) + " hidden by fog, fog table uploads " +
           std::to_string(sprite_fog::UPLOADS.slot()) + " (zoom " + zoom + ", copy divisor " +
           flat_fast::divisor_text(divisor_) + ")";
}

void Pass::finish() {
    if (checking()) diag::log(summary());
}

}  // namespace ui::world_view::depth_fast
