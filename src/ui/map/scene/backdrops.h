// The world map behind other screens: the battle, the settings, the windows
// over the map. Drawn as the player last saw it, dimmed, and kept as a
// picture that is redrawn only when something it shows changes: one frozen
// copy of the screen keyed by a digest of what it depends on, and the
// battle screen's own target keyed by `battle_backdrop_key`.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/types.h"
#include "ui/draw/render_cache.h"
#include "ui/map/camera/camera.h"
#include "ui/map/sky/daylight.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}
namespace ui::assets {
class Assets;
}

namespace ui::world_view {

// The background every backdrop is cleared to.
inline constexpr gfx::Color BACKDROP_CLEAR{10.0f / 255.0f, 12.0f / 255.0f, 10.0f / 255.0f, 1.0f};

// One backdrop frame's light and camera.
struct BackdropFrame {
    std::optional<daylight::Light> light;
    Camera camera;
    std::optional<float> shadow_k;
};

// The battle screen's kept picture: the key it was drawn with (none: not
// drawn) and its target.
using BackdropCache = render_cache::Cached;

// Hashes values in order, each by its bytes.
class KeyHash {
  public:
    template <class T>
    KeyHash& add(const T& value) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes_.insert(bytes_.end(), p, p + sizeof(T));
        return *this;
    }
    std::uint64_t key() const;

  private:
    std::vector<std::uint8_t> bytes_;
};

// The key of what the map behind a window shows.
std::uint64_t battle_backdrop_key(const rules::game::Game& game);
// The key of the frozen copy.
std::uint64_t map_backdrop_key(const rules::game::Game& game);

// The camera and light of a backdrop; sets the mist's tint and the frame's
// point lights.
BackdropFrame backdrop_frame(const rules::game::Game& game, const ka_art::KaArt* art);
// The backdrop drawn live at the map's render scale, dimmed. `units` draws
// the armies and the hero whose figure has no sheet, as the live map does
// (none: those are left out).
void backdrop_world(const rules::game::Game& game, const ka_art::KaArt* art,
                    const assets::Assets* units = nullptr);
// The backdrop over the whole screen: the frozen copy when it still shows
// the same, else live (and frozen).
void draw_map_backdrop(const rules::game::Game& game, const ka_art::KaArt* art,
                       const assets::Assets* units = nullptr);
// The map behind the battle from the cache's target, redrawn when the key
// changes.
void battle_backdrop_map(const rules::game::Game& game, const ka_art::KaArt* art,
                         BackdropCache& cache, const assets::Assets* units = nullptr);

}  // namespace ui::world_view
