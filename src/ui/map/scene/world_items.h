// Everything that stands up from the world map, drawn from one list sorted
// once a scene pass so that drawing it first to last paints back to front:
// the visible range of a pass, its view key, the candidate map objects with
// their memo, the painter's keys and the list's building steps.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "gfx/types.h"
#include "rules/map/map.h"
#include "runtime/local.h"
#include "ui/draw/sharp_cell.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/map_state.h"

namespace rules::game {
struct Game;
}
namespace rules::fog {
struct Fog;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

// The cells a pass looks at: columns c0..c1 and rows r0..r1, the sprite
// margins and the row step.
struct ViewRange {
    std::int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    std::int32_t dx = 8, dy = 1;
    float k = rules::map::SQUARE_ROW;
    bool turned = false;  // tilted with the yaw turned by more than 0.01 degrees

    static constexpr std::int32_t BOTTOM = 10;
    // The sprite candidates: columns [col0, col1), rows [row0, row1).
    std::int32_t col0() const;
    std::int32_t col1() const;
    std::int32_t row0() const;
    std::int32_t row1() const;
};
ViewRange view_range(const Camera& camera, std::int32_t width, std::int32_t height);

// What the cached work of a flat pass was made for, compared word by word
// (camera numbers by their bits). The map and fog are known by their
// generations, which a new map or a changed fog never shares with an old one.
using ViewKey = std::array<std::uint64_t, 25>;
ViewKey view_key(const rules::game::Game& game, const Camera& camera, const ViewRange& range);

namespace item {
struct Object {
    std::uint32_t index = 0;
    gfx::Vec2 foot;
    bool operator==(const Object&) const = default;
};
struct Decor {
    std::uint64_t index = 0;
    gfx::Vec2 foot;
    bool operator==(const Decor&) const = default;
};
struct Building {
    std::uint64_t index = 0;
    bool operator==(const Building&) const = default;
};
struct CardBuilding {
    std::uint64_t index = 0;
    bool operator==(const CardBuilding&) const = default;
};
struct Army {
    std::uint64_t index = 0;
    bool operator==(const Army&) const = default;
};
struct Ship {
    bool operator==(const Ship&) const = default;
};
struct Hero {
    bool operator==(const Hero&) const = default;
};
struct Spell {
    std::uint8_t slot = 2;  // 2 behind the figures, 3 in front
    bool operator==(const Spell&) const = default;
};
}  // namespace item
using Drawable = std::variant<item::Object, item::Decor, item::Building, item::CardBuilding,
                              item::Army, item::Ship, item::Hero, item::Spell>;
using Item = std::pair<std::int64_t, Drawable>;

// The list's storage, reused from pass to pass.
inline constinit local::Local<sharp::Cell<std::vector<Item>>> WORLD_ITEMS{
    [] { return sharp::Cell<std::vector<Item>>{}; }};

// --- keys ------------------------------------------------------------------------------

// Rank: the entries of one cell in order.
inline constexpr std::uint8_t RANK_LOW_OBJECT = 0;
inline constexpr std::uint8_t RANK_HIGH_OBJECT = 1;  // classes 9 and above
inline constexpr std::uint8_t RANK_LOCATION = 2;
inline constexpr std::uint8_t RANK_SPELL_BEHIND = 3;
inline constexpr std::uint8_t RANK_FIGURE = 4;
inline constexpr std::uint8_t RANK_SPELL_FRONT = 5;

// Rows first, then columns, then the rank; cells from -64 up give keys of 0 and up.
std::int64_t cell_key(rules::map::Tile cell, std::uint8_t rank);
// The depth along the view of foot point f (flat screen pixels), in steps of
// 1/64 map unit, then the rank; saturating.
std::int64_t turned_key(const Camera& camera, gfx::Vec2 foot, std::uint8_t rank);
// A bridge comes before everything else, in either view.
std::int64_t bridge_key(rules::map::Tile anchor);

// The cell a location is ordered by: the north-west corner of its footprint.
rules::map::Tile ordering_cell(rules::map::Tile anchor, std::int32_t w, std::int32_t h);

// --- candidates ---------------------------------------------------------------------

// The side of the explored test of a map object: the block side of a massif
// (classes 1 to 8; at least 1), else 1.
std::int32_t explored_side(const rules::map::MapObject& object);
// Some cell of the object's block has an explored cell within 2.
bool object_explored(const rules::fog::Fog& fog, const rules::map::MapObject& object);

struct ObjMemo {
    std::vector<std::uint32_t> candidates;
    std::vector<std::uint8_t> visible;
    struct Entry {
        std::int64_t key = 0;
        std::uint32_t index = 0;
        gfx::Vec2 foot;
    };
    std::vector<Entry> entries;
    ViewKey key{};
};
inline constinit local::Local<sharp::Cell<std::optional<ObjMemo>>> OBJ_MEMO{
    [] { return sharp::Cell<std::optional<ObjMemo>>{}; }};

// Which locations are explored, by the fog's generation and switch, the map's
// generation and the location count: 0 not yet asked, 1 not explored, 2
// explored.
struct LocExplored {
    std::uint64_t fog = 0;
    bool fog_on = false;
    std::uint64_t map = 0;
    std::size_t count = 0;
    std::vector<std::uint8_t> state;
};
inline constinit local::Local<LocExplored> LOC_EXPLORED{[] { return LocExplored{}; }};
bool location_explored(const rules::game::Game& game, std::size_t index);

// The object part of a pass's list (steps 10 and 15 of the pass), kept
// between its steps.
struct Candidates {
    std::vector<std::uint32_t> objects;
    std::vector<std::uint8_t> visible;
    std::vector<ObjMemo::Entry> memo_entries;  // on a memo hit
    bool hit = false;
    std::vector<std::uint32_t> locations;
};

// Step 10: the candidate objects, from the memo in the flat view when its
// key matches, and the visible locations.
void find_candidates(const rules::game::Game& game, const Camera& camera, const ViewRange& range,
                     const ViewKey& key, Candidates& out);
// A callback handed down without a copy: gets a map object's index.
class IndexRef {
  public:
    template <class F>
    IndexRef(F& f)  // NOLINT(google-explicit-constructor)
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* g, std::uint32_t i) { (*static_cast<F*>(g))(i); }) {}
    void operator()(std::uint32_t index) const { call_(object_, index); }

  private:
    void* object_;
    void (*call_)(void*, std::uint32_t);
};

// Step 15: the object entries. Hills (classes 1 to 3) never enter the list:
// `hill` gets each in candidate order. The new memo's entries go to `fresh`.
void object_entries(const rules::game::Game& game, const Camera& camera, const Candidates& c,
                    std::vector<Item>& list, std::vector<ObjMemo::Entry>& fresh, IndexRef hill);
// Step 23: locations, armies, the ship, the hero, the spell's halves; the
// memo stored (flat view); decorations; the sort.
void rest_of_list(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                  const ViewRange& range, const ViewKey& key, const SpellShown* spell,
                  Candidates& c, std::vector<ObjMemo::Entry>& fresh, std::vector<Item>& list);

// The hero's shown point and an army's, in flat screen pixels.
gfx::Vec2 flat_point(const Camera& camera, gfx::Vec2 map_point);

}  // namespace ui::world_view
