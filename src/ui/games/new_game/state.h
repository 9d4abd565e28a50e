// The per-thread slots of the new-game list, each declared once; the three
// requests the app takes after the frame live in ui/core/requests.h and the
// rules being edited in ui/games/game_start.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "gfx/texture.h"
#include "rules/save/format.h"
#include "runtime/local.h"
#include "ui/core/requests.h"
#include "ui/games/game_start.h"
#include "ui/games/new_game/model.h"
#include "ui/kit/scroll_panes.h"

namespace ui::new_game {

using hub_view::PaneDrag;

// A texture made for one entry; another entry rebuilds it.
struct Cached {
    std::size_t entry = std::numeric_limits<std::size_t>::max();
    std::optional<gfx::Texture> texture;
};

// The description's offset and the group position it belongs to.
struct DescScroll {
    std::optional<std::size_t> group;
    float offset = 0.0f;
};
// A staged description offset, taken once.
struct DescScene {
    bool pending = false;
    float offset = 0.0f;
};

inline constinit local::Local<std::optional<Marks>> MARKS{[] { return std::optional<Marks>{}; }};
inline constinit local::Local<PaneDrag> RULES_DRAG{[] { return PaneDrag{}; }};
inline constinit local::Local<float> RULES_SCROLL{[] { return 0.0f; }};
inline constinit local::Local<std::size_t> PICKED{[] { return std::size_t{0}; }};
inline constinit local::Local<std::optional<std::size_t>> PICKED_MAP{
    [] { return std::optional<std::size_t>{}; }};
inline constinit local::Local<float> SCROLL{[] { return 0.0f; }};
inline constinit local::Local<bool> BASE_OPEN{[] { return false; }};
inline constinit local::Local<bool> CARD{[] { return false; }};
inline constinit local::Local<float> CARD_H{[] { return 0.0f; }};
inline constinit local::Local<float> CARD_SCROLL{[] { return 0.0f; }};
inline constinit local::Local<PaneDrag> CARD_DRAG{[] { return PaneDrag{}; }};
inline constinit local::Local<DescScroll> DESC_SCROLL{[] { return DescScroll{}; }};
inline constinit local::Local<PaneDrag> DESC_DRAG{[] { return PaneDrag{}; }};
inline constinit local::Local<DescScene> DESC_SCENE{[] { return DescScene{}; }};
inline constinit local::Local<Cached> PICTURE{[] { return Cached{}; }};
inline constinit local::Local<Cached> PREVIEW{[] { return Cached{}; }};
inline constinit local::Local<std::optional<std::string>> SCENE_TEXT{
    [] { return std::optional<std::string>{}; }};

// The class screen: set up for this visit, the chosen class, the question
// whether to start the map anew, the save in the map's own slot.
inline constinit local::Local<bool> HERO_OPEN{[] { return false; }};
inline constinit local::Local<std::size_t> HERO{[] { return std::size_t{0}; }};
inline constinit local::Local<bool> HERO_ASK{[] { return false; }};
inline constinit local::Local<
    std::optional<std::pair<std::filesystem::path, rules::save::SaveMeta>>>
    HERO_SLOT{
        [] { return std::optional<std::pair<std::filesystem::path, rules::save::SaveMeta>>{}; }};

// Every slot above and the requests back to their start (tests).
void reset_for_tests();

}  // namespace ui::new_game
