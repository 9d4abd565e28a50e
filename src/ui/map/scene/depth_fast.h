// The tilted view's fast object pass: a plain map object drawn from its
// record with a size cut, a fog test, a horizon and a screen cut, one model
// matrix and one quad, in place of the whole standing procedure; in check
// mode it compares its quad and matrix with what the standing procedure drew
// and noted for each object and logs where they differ.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "gfx/draw.h"
#include "gfx/material.h"
#include "gfx/types.h"
#include "ui/core/switches.h"
#include "ui/draw/sharp.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/object_records.h"

namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view::depth_fast {

enum class Kind : std::uint8_t { NotHandled = 0, Skipped = 1, Built = 2 };
struct Built {
    Kind kind = Kind::NotHandled;
    gfx::Mat4 model = gfx::IDENTITY;
};

class Pass {
  public:
    // The pass of this frame, or none: the mode off, a flat or eye camera, a
    // trailer camera or the first-person view, the daylight form, the bent
    // view's picture pass, no art or atlas, or no quad material of the sprite
    // drawing in progress.
    static std::optional<Pass> begin(const rules::map::TileMap& map, const ka_art::KaArt* art,
                                     const Camera& camera, const FrameCtx& ctx, env::FastMode mode);

    // Object `index` standing at view-plane point `foot`: its quad into the
    // pass's vertices and its model when built.
    Built build(std::uint32_t index, gfx::Vec2 foot);
    // True when the object was handled (drawn or skipped); false: the caller
    // draws it the full way.
    bool draw(std::uint32_t index, gfx::Vec2 foot);
    // Compares object `index` with the pieces and matrices the standing
    // procedure just drew and noted for it.
    void check(std::uint32_t index, gfx::Vec2 foot, std::span<const sharp::Piece> pieces,
               std::span<const gfx::Mat4> matrices);
    // Ends the pass; in check mode logs the frame's summary.
    void finish();

    bool checking() const { return mode_ == env::FastMode::Check; }
    std::optional<std::int32_t> divisor() const { return divisor_; }
    const gfx::Mesh& mesh() const { return mesh_; }
    std::uint32_t sprites() const { return sprites_; }
    std::uint32_t differing() const { return differ_; }
    std::uint32_t hidden() const { return hidden_; }
    // The check's summary line.
    std::string summary() const;

  private:
    Pass() = default;

    gfx::Mesh mesh_;
    std::optional<std::int32_t> divisor_;
    const Camera* camera_ = nullptr;
    const FrameCtx* frame_ = nullptr;
    object_records::Recs records_;
    gfx::Material material_;
    gfx::Vec2 texels_;
    float raster_ = 1.0f;
    float scale_ = 1.0f;
    bool extend_edge_ = false;
    std::uint32_t sprites_ = 0;
    std::uint32_t differ_ = 0;
    std::uint32_t fogged_ = 0;
    std::uint32_t hidden_ = 0;
    env::FastMode mode_ = env::FastMode::On;
};

}  // namespace ui::world_view::depth_fast
