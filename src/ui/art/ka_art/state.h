// The art holder's caches, kept behind one pointer so that a holder moves
// cheaply and what its lookups hand out stays where it is.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "ui/art/ka_art/ka_art.h"

namespace ui::ka_art {

struct KaArt::State {
    Ports ports;
    std::optional<std::int64_t> limit;
    // The terrain layer, once built (null: building gave none).
    std::optional<std::shared_ptr<terrain::TerrainLayer>> terrain_layer;
    std::optional<Pictures> portraits;
    std::optional<Pictures> figures;
    std::optional<Pictures> item_icons;
    std::optional<ka::gfx::ObjectSprites> object_sprites;
    std::optional<std::optional<Atlas>> atlas;
    std::optional<std::array<std::optional<ka::gfx::Image>, 16>> ground_pictures;
    std::unordered_map<TexKey, OptTexture, TexKeyHash> textures;
    std::unordered_map<std::string, OptTexture> figure_sheets;
    std::unordered_map<std::string, std::optional<FigureShadow>> figure_shadows;
    std::deque<WarmEntry> warm_queue;
    std::unique_ptr<DepthService> depth_service;
    std::optional<std::optional<ShadowAtlas>> shadow_atlas;
    std::optional<OptTexture> building_mask;
};

}  // namespace ui::ka_art
