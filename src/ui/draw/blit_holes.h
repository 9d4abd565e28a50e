// Parts of the window a frame is known to cover with opaque pixels after
// the kept picture behind it is copied: the copy leaves them out.
#pragma once

#include <span>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::render_cache {

// Physical pixels, rows from the top; set by the caller around one copy.
inline constinit local::Local<std::vector<gfx::IRect>> HOLES{
    [] { return std::vector<gfx::IRect>{}; }};

// The box (0, 0, w, h) less the holes, as rectangles.
std::vector<gfx::IRect> around_holes(std::int32_t w, std::int32_t h,
                                     std::span<const gfx::IRect> holes);

// Sets HOLES for its lifetime, then empties them (also when unwinding).
class WithHoles {
  public:
    explicit WithHoles(std::vector<gfx::IRect> holes) { HOLES.slot() = std::move(holes); }
    ~WithHoles() { HOLES.slot().clear(); }
    WithHoles(const WithHoles&) = delete;
    WithHoles& operator=(const WithHoles&) = delete;
};

}  // namespace ui::render_cache
