// The screens' art front: a unit's map token, a unit portrait or an item
// icon drawn in a rectangle, from a PNG override, the older game's art or a
// drawn placeholder that needs no install. Also announces a new install to
// the parts that follow it. UI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/data/types.h"
#include "runtime/local.h"
#include "ui/art/ka_art/ka_art.h"

namespace rules::content {
class Content;
}
namespace ka::data {
struct ArtefactDef;
}

namespace ui::assets {

using Path = std::filesystem::path;
using ContentRef = std::shared_ptr<const rules::content::Content>;

struct Token {
    gfx::Color colour;
    std::string letter;
};

// A unit's token colour (by its level-1 stats) and letter (the first
// character of its name in upper case; empty for an empty name).
Token token(const rules::content::Content& content, std::uint32_t unit);
// An item's fallback tile.
Token item_tile(const ka::data::ArtefactDef& item);
// The older game's unit picture id for a unit's extra entries: the id itself
// without a "Key", the known keys' ids, none for any other key.
std::optional<std::uint32_t> ka_id_for(const ka::data::Extra& extra, std::uint32_t id);

// A PNG file as a texture with nearest filtering; none (logged unless the
// file is missing) when it cannot be read.
std::optional<gfx::Texture> load_png(const Path& path);

// What announcing an install reaches; tests replace them.
struct Announce {
    std::function<void(const Path&)> window_art;
    std::function<void(const ka_art::KaArt&)> preload;
    std::function<void(const Path&)> language;
    std::function<void(const Path&)> saves;
    std::function<void()> warm_meta_cache;
    std::function<void(bool)> install_loaded;
};
Announce default_announce();
inline constinit local::Local<Announce> ANNOUNCE{[] { return default_announce(); }};

// Hands a new install to the window art, the preload, the language
// settings and the saves, and warms the save metadata, in this order.
void announce_install(const ka_art::KaArt& art);

class Assets {
  public:
    std::optional<ka_art::KaArt> art;
    ContentRef content;
    ContentRef png_content;
    std::map<std::uint32_t, gfx::Texture> unit_pngs;
    std::map<std::uint32_t, gfx::Texture> item_pngs;

    // With the PNG overrides of the folder (MORVEK_ASSETS when not given).
    static Assets load_with(std::optional<ka_art::KaArt> art, ContentRef content,
                            std::optional<Path> folder = std::nullopt);

    std::optional<std::uint32_t> ka_id(std::uint32_t unit) const;
    void draw_unit(std::uint32_t unit, bool foe, float x, float y, float d) const;
    void draw_portrait(std::uint32_t unit, bool foe, gfx::Rect rect) const;
    void draw_portrait_locked(std::uint32_t unit, bool foe, gfx::Rect rect) const;
    void draw_item(std::uint32_t item, float x, float y, float d) const;
    // Items in boxes that do not overlap, each drawn as draw_item draws it,
    // layer by layer (pictures and tiles, then the tiles' letters) so that
    // like draws follow one another and batch.
    struct ItemBox {
        std::uint32_t item = 0;
        float x = 0.0f;
        float y = 0.0f;
        float d = 0.0f;
    };
    void draw_items(std::span<const ItemBox> boxes) const;
    void adopt_install(ka_art::KaArt next);

  private:
    bool pngs_apply() const;
    const gfx::Texture* unit_png(std::uint32_t unit) const;
    std::optional<gfx::Texture> ka_portrait(std::uint32_t unit, bool locked) const;
    void letter(const std::string& text, float cx, float cy, float size) const;
    // The item's picture, else its tile's square; false for a tile, whose
    // letter item_letter draws.
    bool item_picture(std::uint32_t item, float x, float y, float d) const;
    void item_letter(std::uint32_t item, float x, float y, float d) const;
};

}  // namespace ui::assets
