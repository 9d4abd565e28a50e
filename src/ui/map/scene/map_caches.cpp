/*
 * Loads animation frames as textures and builds the map's flow field, keeping both for later
 * calls. art_frames hands the loading to the chrome cache under a key of its own, while map_flow
 * compares a hash of the map's size and generation with the one stored beside its field.
 */
#include "ui/map/scene/map_caches.h"

#include <fmt/format.h>

#include <array>
#include <string>

#include "base/siphash.h"
#include "ka/preload.h"
#include "ka/stored.h"
#include "rules/game/game.h"
#include "ui/display/map_anim.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/treat.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/map/ground/water.h"

namespace ui::world_view {

namespace {

// Alpha from the brightest channel, the colour brought up to full.
constexpr std::uint8_t ADDITIVE_TO_ALPHA = 2;

std::optional<std::vector<gfx::Texture>> load_frames(std::string_view name) {
    chrome::Path root;
    {
        // The root is copied out in this block, so the record is no longer borrowed while the file
        // is found and decoded.
        auto record = chrome::CHROME.slot().borrow();
        if (!record->has_value()) return std::nullopt;
        root = (*record)->root;
    }
    auto found = ka::stored::find_file(root, fmt::format("Graphics/{}", name));
    if (!found) {
        chrome::log_art(name, found.error().message());
        return std::nullopt;
    }
    auto frames = chrome::detail::preloader().decode_file(found->path);
    if (!frames) {
        chrome::log_art(name, frames.error().message());
        return std::nullopt;
    }
    if (ka::gfx::is_additive(*frames)) {
        for (ka::gfx::Image& frame : *frames) chrome::transform(frame, ADDITIVE_TO_ALPHA);
    }
    std::vector<gfx::Texture> out;
    out.reserve(frames->size());
    // A frame that yields no texture is left out, so positions here can differ from those in the
    // file.
    for (const ka::gfx::Image& frame : *frames) {
        if (std::optional<gfx::Texture> t = chrome::linear_texture(frame))
            out.push_back(std::move(*t));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

void put_le(std::array<std::uint8_t, 16>& bytes, std::size_t at, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::optional<std::vector<gfx::Texture>> art_frames(std::string_view name) {
    // Kept apart from the chrome's own sheets of the same file, which are
    // filtered nearest and keep additive frames as they are.
    return chrome::cached_frames(fmt::format("{}#frames", name), [&] { return load_frames(name); });
}

std::uint64_t flow_key(const rules::map::TileMap& map) {
    std::array<std::uint8_t, 16> bytes{};
    put_le(bytes, 0, static_cast<std::uint32_t>(map.width), 4);
    put_le(bytes, 4, static_cast<std::uint32_t>(map.height), 4);
    // The fields fill the 16 bytes exactly, 4 + 4 + 8. A map edit is noticed only if it changes
    // the generation or the size.
    put_le(bytes, 8, map.generation, 8);
    return base::sip_hash(base::SipKey{}, bytes, 1, 3);
}

SharedFlow map_flow(const rules::game::Game& game) {
    // The stored field is left alone here, so it serves again when the water returns with the same
    // key.
    if (!water::live() || !(map_anim::clock_state().level > 0.0f)) return nullptr;
    const rules::map::TileMap& map = game.world.map;
    const std::uint64_t key = flow_key(map);
    auto slot = FLOW.slot().borrow();
    // The field is tested too, because an empty slot already has a key of 0.
    if (slot->field && slot->key == key) return slot->field;
    slot->field =
        std::make_shared<const std::vector<rules::flow::Dir>>(rules::flow::flow_field(map));
    slot->key = key;
    return slot->field;
}

}  // namespace ui::world_view
