// The flat view's fast object pass: a plain map object drawn as one ready
// quad of its record, in place of the standing procedure; in check mode it
// draws nothing itself but compares its quad with what the ordinary path
// drew for each object and logs where they differ.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "gfx/draw.h"
#include "gfx/material.h"
#include "ui/core/switches.h"
#include "ui/draw/sharp.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/object_records.h"

namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view::flat_fast {

enum class Built : std::uint8_t { NotHandled = 0, FadedOut = 1, Built = 2 };

// The copy divisor written as the log lines write it: "Some(2)" or "None".
std::string divisor_text(std::optional<std::int32_t> divisor);

class Pass {
  public:
    // The pass of this frame, or none: the mode off, a tilted camera, sun
    // shadows, a sprite fog cell in force, no art or atlas, or no quad
    // material of the sprite drawing in progress.
    static std::optional<Pass> begin(const rules::map::TileMap& map, const ka_art::KaArt* art,
                                     const Camera& camera, const FrameCtx& ctx, env::FastMode mode);

    // Object `index`'s quad into the pass's vertices when built.
    Built build(std::uint32_t index);
    // Draws the quad last built.
    void draw();
    // Compares object `index`'s quad with the pieces the ordinary path drew.
    void check(std::uint32_t index, std::span<const sharp::Piece> pieces);
    // Ends the pass; in check mode logs the frame's summary.
    void finish();

    bool checking() const { return mode_ == env::FastMode::Check; }
    std::optional<std::int32_t> divisor() const { return divisor_; }
    const gfx::Mesh& mesh() const { return mesh_; }
    std::uint32_t compared() const { return compared_; }
    std::uint32_t differing() const { return differing_; }
    // The check's summary line.
    std::string summary() const;

  private:
    Pass() = default;

    gfx::Mesh mesh_;
    std::optional<std::int32_t> divisor_;
    const Camera* camera_ = nullptr;
    object_records::Recs records_;
    gfx::Material material_;
    gfx::Vec2 texels_;
    std::int64_t now_ms_ = 0;
    float perspective_ = 1.0f;
    float raster_ = 1.0f;
    float scale_ = 1.0f;
    float dpi_ = 1.0f;
    float anim_level_ = 0.0f;
    float alpha_ = 1.0f;
    bool whole_ = false;
    std::uint32_t compared_ = 0;
    std::uint32_t differing_ = 0;
    env::FastMode mode_ = env::FastMode::On;
};

}  // namespace ui::world_view::flat_fast
