/*
 * Carries out the editor's commands on a scenario and records how to take them back.
 * EditorDoc::apply_merging looks up a command's label and touched lists, takes snapshots of those
 * lists, and lets one Apply visit the command and change the scenario. What follows depends on the
 * outcome: an error puts the snapshots back, an open group collects them, and otherwise the lists
 * that changed become a new undo entry or join the top one. The mask from touched must therefore
 * cover all that a handler changes, since undo restores nothing else.
 */
#include "editor/command.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/overload.h"
#include "base/panic.h"
#include "editor/defaults.h"
#include "editor/doc.h"
#include "editor/events.h"
#include "editor/fields.h"
#include "editor/geometry.h"
#include "editor/refs.h"
#include "rules/content/content.h"

namespace editor::command {

namespace {

// The label and touched lists of each kind, in the variant's order.
struct Kind {
    std::string_view label;
    // 0 for attaching and detaching, whose list depends on the holder and not on the kind of
    // command.
    std::uint8_t touched;
};

// Indexed by Command::index(), so a row has to stand at the place of its alternative. Delete
// building is alternative 7 and its mask is 4 + 8 + 32 + 64 = 108: taking a building out can also
// change armies, events and settings.
constexpr Kind KINDS[] = {
    {"Paint terrain", TERRAIN},
    {"Fill terrain", TERRAIN},
    {"Terrain rectangle", TERRAIN},
    {"Place objects", OBJECTS},
    {"Erase objects", OBJECTS},
    {"Place building", BUILDINGS},
    {"Move building", BUILDINGS},
    {"Delete building", BUILDINGS | ARMIES | EVENTS | SETTINGS},
    {"Edit building", BUILDINGS},
    {"Place army", ARMIES},
    {"Move army", ARMIES},
    {"Delete army", BUILDINGS | ARMIES | EVENTS},
    {"Edit army", ARMIES},
    {"Place point", POINTS},
    {"Move point", POINTS},
    {"Delete point", POINTS | EVENTS},
    {"Edit point", POINTS},
    {"Edit scenario settings", SETTINGS},
    {"Add named character", SETTINGS},
    {"Remove named character", ARMIES | EVENTS | SETTINGS},
    {"New event", EVENTS},
    {"Duplicate event", EVENTS},
    {"Delete event", BUILDINGS | POINTS | EVENTS | SETTINGS},
    {"Edit event", EVENTS},
    {"Attach event", 0},
    {"Detach event", 0},
};
// Catches a missing or surplus row, but not two rows in the wrong order.
static_assert(std::size(KINDS) == std::variant_size_v<Command>);

// Goes by the kind of holder alone; whether its id exists is checked later, by event_list.
std::uint8_t holder_list(const doc::Placed& holder) {
    return std::visit(base::Overload{
                          [](const doc::placed::Building&) { return BUILDINGS; },
                          [](const doc::placed::Army&) { return EVENTS; },
                          [](const doc::placed::Point&) { return POINTS; },
                      },
                      holder);
}

}  // namespace

// The view points into KINDS, so it stays valid after the command is gone.
std::string_view label(const Command& command) {
    return KINDS[command.index()].label;
}

// The two event commands are answered before the table is read, because their rows there hold 0.
std::uint8_t touched(const Command& command) {
    if (const auto* a = std::get_if<AttachEvent>(&command)) return holder_list(a->holder);
    if (const auto* d = std::get_if<DetachEvent>(&command)) return holder_list(d->holder);
    return KINDS[command.index()].touched;
}

}  // namespace editor::command

namespace editor::records {

std::span<const std::uint16_t> used_events(std::span<const std::uint16_t> slots,
                                           std::uint8_t count) {
    // The stored count may be larger than the array: a count of 12 over 10 slots gives 10.
    return slots.first(std::min<std::size_t>(slots.size(), count));
}

bool add_event(std::span<std::uint16_t> slots, std::uint8_t& count, std::uint16_t id) {
    // Being full is tested before the search, so a full list gives false for an id it already
    // holds too. AttachEvent looks for the id itself first to tell the two cases apart. The test
    // also keeps slots[count] inside the array.
    if (count >= slots.size() || id == 0) return false;
    const auto used = used_events(slots, count);
    if (std::find(used.begin(), used.end(), id) != used.end()) return false;
    slots[count] = id;
    ++count;
    return true;
}

bool remove_event(std::span<std::uint16_t> slots, std::uint8_t& count, std::size_t index) {
    // Works from the usable length, so a count beyond the array is corrected on the way: 12 over
    // 10 slots becomes 9 after one removal.
    const std::size_t m = std::min<std::size_t>(slots.size(), count);
    if (index >= m) return false;
    // Slots {4, 7, 9} with index 0 become {7, 9, 9} here and {7, 9, 0} after the next statement. A
    // forward copy is right for the overlap, as the target lies before the source; for the last
    // used slot the range is empty.
    std::copy(slots.begin() + static_cast<std::ptrdiff_t>(index + 1),
              slots.begin() + static_cast<std::ptrdiff_t>(m),
              slots.begin() + static_cast<std::ptrdiff_t>(index));
    slots[m - 1] = 0;
    count = static_cast<std::uint8_t>(m - 1);
    return true;
}

void set_goods(ka::kam::Building& building, std::size_t slot, std::uint16_t item) {
    if (slot >= building.goods_slots.size()) return;
    building.items[slot] = item;
    // Item 300 is kept whole in items and as 300 - 256 = 44 here.
    building.goods_slots[slot] = static_cast<std::uint8_t>(item);
}

// The leader counts once and a troop slot counts its unit's cost times its number, summed in 64
// bits.
std::int64_t army_strength(const ka::kam::Army& army, const rules::content::Content& content) {
    const auto cost = [&](std::uint8_t unit, std::uint8_t level_minus_one) -> std::int64_t {
        const rules::content::UnitId id(unit);
        // tactical_cost is asked only about units that the content has; unit 0 adds nothing.
        if (unit == 0 || content.try_unit(id) == nullptr) return 0;
        // Levels are stored less one, so a stored 0 is level 1 and a stored 255 is level 256.
        return content.tactical_cost(id, std::int32_t{level_minus_one} + 1);
    };
    std::int64_t sum = cost(army.leader, army.leader_level_minus_one);
    for (const ka::kam::TroopSlot& t : army.troops) {
        sum += cost(t.kind, t.level_minus_one) * t.count;
    }
    return sum;
}

}  // namespace editor::records

namespace editor::doc {

namespace {

namespace c = command;
using geometry::CellRect;
using Created = base::Result<std::optional<std::uint32_t>, EditError>;

// Success without a new record. It is a value inside the Result, not an error.
constexpr std::optional<std::uint32_t> NONE;

// Caps before the conversion, so a large size cannot turn negative: 4000000000 becomes 2147483647.
std::int32_t side(std::uint32_t v) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(v, INT32_MAX));
}

// Applies one command to the document's scenario, every check before any
// change; gives the id of the record it made.
class Apply {
  public:
    // Built for a single visit. The handlers take their command by non-const reference because the
    // edit commands move their record out of it, which leaves the command spent afterwards.
    explicit Apply(EditorDoc& doc) : doc_(doc), s_(doc.scenario) {}

    // Only the part of the brush on the map is painted. When nothing of it is left the command
    // still succeeds, and apply_merging then finds no changed list and records no undo step.
    Created operator()(c::PaintTerrain& k) {
        if (auto r = clipped(CellRect::brush(k.x, k.y, k.brush))) fill(*r, k.surface);
        return NONE;
    }
    Created operator()(c::FillTerrain& k) {
        // A fill needs a starting cell, so a start off the map is an error here, unlike for a
        // brush.
        if (k.x >= width() || k.y >= height()) return outside(k.x, k.y);
        const auto cells = terrain();
        // Terrain codes end at 15; a surface of 20 is stored as 15.
        const std::uint8_t code = std::min<std::uint8_t>(k.surface, 15);
        for (const std::size_t i :
             geometry::flood_region(cells, width(), height(), side(k.x), side(k.y))) {
            cells[i] = code;
        }
        return NONE;
    }
    Created operator()(c::TerrainRectangle& k) {
        if (auto r = clipped(CellRect::spanning(k.x0, k.y0, k.x1, k.y1))) fill(*r, k.surface);
        return NONE;
    }
    Created operator()(c::PlaceObjects& k) {
        const auto r = clipped(CellRect::brush(k.x, k.y, k.brush));
        // Unlike painting, a brush that misses the map altogether is reported as an error.
        if (!r) return outside(k.x, k.y);
        auto& objects = s_.objects;
        for (std::int32_t y = r->top; y <= r->bottom; ++y) {
            for (std::int32_t x = r->left; x <= r->right; ++x) {
                const ka::kam::Object o{static_cast<std::uint16_t>(x),
                                        static_cast<std::uint16_t>(y), k.sprite, k.object_class};
                // An equal object is not added again, so going over the same cells twice leaves
                // the list as it was.
                if (std::find(objects.begin(), objects.end(), o) != objects.end()) continue;
                // Before the first object that sorts after the cell: lists read
                // from files need not be in order.
                const auto after = std::find_if(objects.begin(), objects.end(), [&](const auto& e) {
                    // Sorted by row, then by column: with objects at (1, 2) and (5, 2), a new one
                    // at (3, 2) goes between them. The strict comparison puts it after those
                    // already on its own cell.
                    return e.y > o.y || (e.y == o.y && e.x > o.x);
                });
                // The insertion invalidates iterators, which is why the place is searched anew for
                // the next cell.
                objects.insert(after, o);
            }
        }
        return NONE;
    }
    Created operator()(c::EraseObjects& k) {
        // Not clipped, since the rectangle is only compared with coordinates and never used as an
        // index. Objects that lie outside the map can be erased this way too.
        const CellRect r = CellRect::brush(k.x, k.y, k.brush);
        std::erase_if(s_.objects, [&](const ka::kam::Object& o) {
            const bool in = o.x >= r.left && o.x <= r.right && o.y >= r.top && o.y <= r.bottom;
            if (!in) return false;
            switch (k.filter) {
                case c::EraseFilter::Massifs:
                    return geometry::is_massif(o.object_class);
                case c::EraseFilter::Vegetation:
                    return !geometry::is_massif(o.object_class);
                case c::EraseFilter::Everything:
                    break;
            }
            return true;
        });
        return NONE;
    }
    Created operator()(c::PlaceBuilding& k) {
        if (s_.buildings.size() >= MAX_BUILDINGS) return room(ROOM_BUILDINGS);
        // Tested before the record is made, so a refused building leaves the list alone.
        if (auto fits = footprint(k.x, k.y, k.width, k.height); !fits) return fits;
        s_.buildings.push_back(defaults::new_building(s_.header, k.x, k.y, k.kind, k.picture_type,
                                                      k.variant, k.width, k.height));
        return count(s_.buildings);
    }
    Created operator()(c::MoveBuilding& k) {
        if (auto bad = building(k.id)) return *bad;
        // Ids count from 1 and are places in the list, so building 1 is element 0. The check above
        // has ruled out 0, for which the subtraction would wrap.
        ka::kam::Building& b = s_.buildings[k.id - 1u];
        // Uses the building's own size at the new anchor; x and y are written only once the whole
        // footprint fits.
        if (auto fits = footprint(k.x, k.y, b.size_x, b.size_y); !fits) return fits;
        b.x = k.x;
        b.y = k.y;
        return NONE;
    }
    Created operator()(c::DeleteBuilding& k) {
        if (auto bad = building(k.id)) return *bad;
        // Ids are list places, so a deletion concerns the records that refer to buildings as well.
        // It goes through refs, and the row in KINDS snapshots those other lists.
        refs::remove_building(s_, k.id);
        return NONE;
    }
    Created operator()(c::EditBuilding& k) {
        if (auto bad = building(k.id)) return *bad;
        // The command must carry a record, as the pointer is followed without a test. The record
        // is moved, not copied.
        s_.buildings[k.id - 1u] = std::move(*k.building);
        return NONE;
    }
    Created operator()(c::PlaceArmy& k) {
        if (s_.armies.size() >= MAX_ARMIES) return room(ROOM_ARMIES);
        if (k.x >= width() || k.y >= height()) return outside(k.x, k.y);
        // The number the army will have once it is appended: with four armies the new one is 5,
        // the same value that count returns after the push.
        const auto id = static_cast<std::uint8_t>(s_.armies.size() + 1);
        s_.armies.push_back(defaults::new_army(s_.header, id, k.x, k.y));
        return count(s_.armies);
    }
    Created operator()(c::MoveArmy& k) {
        if (auto bad = army(k.id)) return *bad;
        if (k.x >= width() || k.y >= height()) return outside(k.x, k.y);
        s_.armies[k.id - 1u].x = k.x;
        s_.armies[k.id - 1u].y = k.y;
        return NONE;
    }
    Created operator()(c::DeleteArmy& k) {
        if (auto bad = army(k.id)) return *bad;
        refs::remove_army(s_, k.id);
        return NONE;
    }
    Created operator()(c::EditArmy& k) {
        if (auto bad = army(k.id)) return *bad;
        // An army carries its own id, which has to stay equal to its place in the list; an edit
        // that changes it is refused.
        if (fields::id(*k.army) != k.id) return base::err(EditError{edit_error::IdFixed{}});
        s_.armies[k.id - 1u] = std::move(*k.army);
        return NONE;
    }
    Created operator()(c::PlacePoint& k) {
        if (s_.points.size() >= MAX_POINTS) return room(ROOM_POINTS);
        if (k.x >= width() || k.y >= height()) return outside(k.x, k.y);
        // Finds the highest unknown_6 among the points, and the new point gets one more: 3 and 7
        // give 8, an empty list gives 1.
        std::uint16_t serial = 0;
        for (const ka::kam::Point& p : s_.points) serial = std::max(serial, p.unknown_6);
        ka::kam::Point p;
        p.x = k.x;
        p.y = k.y;
        fields::id(p) = static_cast<std::uint8_t>(s_.points.size() + 1);
        p.kind = k.lantern ? ka::kam::LANTERN : ka::kam::EVENT_POINT;
        // A lantern starts active with radius 5, an event point inactive with radius 0.
        p.radius = k.lantern ? 5 : 0;
        p.active = k.lantern ? 1 : 0;
        // At 65535 the value is repeated, because adding one would wrap it to 0.
        p.unknown_6 = serial == std::numeric_limits<std::uint16_t>::max() ? serial : serial + 1;
        s_.points.push_back(p);
        return count(s_.points);
    }
    Created operator()(c::MovePoint& k) {
        if (auto bad = point(k.id)) return *bad;
        if (k.x >= width() || k.y >= height()) return outside(k.x, k.y);
        s_.points[k.id - 1u].x = k.x;
        s_.points[k.id - 1u].y = k.y;
        return NONE;
    }
    Created operator()(c::DeletePoint& k) {
        if (auto bad = point(k.id)) return *bad;
        refs::remove_point(s_, k.id);
        return NONE;
    }
    Created operator()(c::EditPoint& k) {
        if (auto bad = point(k.id)) return *bad;
        if (fields::id(*k.point) != k.id) return base::err(EditError{edit_error::IdFixed{}});
        s_.points[k.id - 1u] = std::move(*k.point);
        return NONE;
    }
    Created operator()(c::EditSettings& k) {
        // The terrain holds one cell for each place of width × height, row after row. Another size
        // in the header would give the same cells other coordinates, and this command's snapshot
        // does not include the terrain.
        if (k.settings->header.width != s_.header.width ||
            k.settings->header.height != s_.header.height) {
            return base::err(EditError{edit_error::SizeFixed{}});
        }
        put_settings(s_, std::move(*k.settings));
        return NONE;
    }
    Created operator()(c::AddNamedCharacter& k) {
        if (s_.named_characters.size() >= ka::kam::MAX_NAMED) return room(ROOM_NAMED);
        // Written before the push, while the size is still the index of the new character. After
        // it, the same expression would name the next slot. The room check above bounds the index.
        s_.header.named_slots[s_.named_characters.size()] = k.unit;
        s_.named_characters.push_back({std::move(k.name), k.unit});
        return count(s_.named_characters);
    }
    Created operator()(c::RemoveNamedCharacter& k) {
        // The removal itself reports an unknown id, so there is no check ahead of it.
        if (!refs::remove_named_character(s_, k.id)) {
            return base::err(EditError{edit_error::NoNamedCharacter{k.id}});
        }
        return NONE;
    }
    Created operator()(c::NewEvent& k) {
        ka::kam::Event e = events::new_event(s_, k.kind);
        // The event has been built but is not in the list yet, so returning here changes no
        // record.
        if (s_.events.size() >= MAX_EVENTS) return room(ROOM_EVENTS);
        s_.events.push_back(std::move(e));
        return count(s_.events);
    }
    Created operator()(c::DuplicateEvent& k) {
        if (auto bad = event(k.id)) return *bad;
        // push_event takes its event by value, so the copy is complete before the list grows and
        // possibly moves its elements. Duplicating event 2 of 5 gives event 6.
        auto id = doc_.push_event(s_.events[k.id - 1u]);
        if (!id) return base::err(std::move(id.error()));
        return std::uint32_t{*id};
    }
    Created operator()(c::DeleteEvent& k) {
        if (auto bad = event(k.id)) return *bad;
        refs::remove_event(s_, k.id);
        return NONE;
    }
    Created operator()(c::EditEvent& k) {
        if (auto bad = event(k.id)) return *bad;
        // Derived from the title again before the event is stored, so the two agree; a script that
        // came with the command is overwritten.
        k.event->flag_script = ka::kam::FlagScript::from_title(k.event->title);
        s_.events[k.id - 1u] = std::move(*k.event);
        return NONE;
    }
    Created operator()(c::AttachEvent& k) {
        if (auto bad = event(k.event)) return *bad;
        auto list = doc_.event_list(k.holder);
        if (!list) return base::err(std::move(list.error()));
        const auto used = records::used_events(list->slots, *list->count);
        // Attaching an event twice succeeds without a change, and so makes no undo step.
        if (std::find(used.begin(), used.end(), k.event) != used.end()) return NONE;
        // An id of 0 and a duplicate have been ruled out above, so false can only mean that the
        // slots are full.
        if (!records::add_event(list->slots, *list->count, k.event)) return room(ROOM_LIST);
        return NONE;
    }
    Created operator()(c::DetachEvent& k) {
        // Also proves that the holder exists, which the point branch below relies on when it
        // indexes the list. The event id is not checked: one that is not attached leaves the list
        // unchanged.
        auto list = doc_.event_list(k.holder);
        if (!list) return base::err(std::move(list.error()));
        if (const auto* p = std::get_if<placed::Point>(&k.holder)) {
            // The game reads all ten slots of a point: the used part closes
            // up as in removal, and the slots after it are cleared.
            ka::kam::Point& point = s_.points[p->id - 1u];
            // Works on the record itself, because the list from event_list covers only the first
            // POINT_EVENTS slots.
            detach(point.events, point.event_count, k.event);
            const std::size_t used = std::min<std::size_t>(point.events.size(), point.event_count);
            // With slots {5, 8, 5, 5} and a count of 3, removing 5 leaves {8, 0, 0, 5} and a count
            // of 1; this loop then clears the last 5.
            for (std::size_t i = used; i < point.events.size(); ++i) {
                if (point.events[i] == k.event) point.events[i] = 0;
            }
        } else {
            detach(list->slots, *list->count, k.event);
        }
        return NONE;
    }

  private:
    std::uint32_t width() const { return s_.header.width; }
    std::uint32_t height() const { return s_.header.height; }

    // Exactly the cells of the map, without any extra ones the vector holds. The product is taken
    // in 64 bits, as 70000 × 70000 does not fit in 32.
    std::span<std::uint8_t> terrain() {
        const std::uint64_t cells = std::uint64_t{width()} * height();
        base::check(s_.terrain.size() >= cells, "the terrain is shorter than the map");
        return std::span(s_.terrain).first(static_cast<std::size_t>(cells));
    }

    std::optional<CellRect> clipped(const CellRect& r) const {
        return r.clip(side(width()), side(height()));
    }

    // The rectangle must be clipped already, since its edges become indices.
    void fill(const CellRect& r, std::uint8_t surface) {
        const auto cells = terrain();
        const std::uint8_t code = std::min<std::uint8_t>(surface, 15);
        const std::size_t w = width();
        for (std::int32_t y = r.top; y <= r.bottom; ++y) {
            // Both edges are inclusive, hence the + 1 at the end: with width 10, row 3 and columns
            // 2 to 4, cells 32 up to but not including 35 are set.
            const std::size_t row = static_cast<std::size_t>(y) * w;
            std::fill(cells.begin() + static_cast<std::ptrdiff_t>(row + std::size_t(r.left)),
                      cells.begin() + static_cast<std::ptrdiff_t>(row + std::size_t(r.right) + 1),
                      code);
        }
    }

    static Created outside(std::int64_t x, std::int64_t y) {
        return base::err(EditError{edit_error::OutsideMap{x, y}});
    }
    static Created room(std::string_view what) {
        return base::err(EditError{edit_error::NoRoom{what}});
    }
    // The id of the record just appended, so it has to be called after the push.
    template <class T>
    static Created count(const std::vector<T>& list) {
        return static_cast<std::uint32_t>(list.size());
    }

    // Callers test the Result, not the optional in it: a fitting footprint gives NONE, which still
    // counts as success.
    Created footprint(std::int64_t x, std::int64_t y, std::uint8_t w, std::uint8_t h) const {
        if (auto fits = EditorDoc::check_footprint(width(), height(), x, y, w, h); !fits) {
            return base::err(std::move(fits.error()));
        }
        return NONE;
    }

    // An empty optional means that the id is valid; a value is the error for the caller to return.
    // The three checks below work the same way.
    std::optional<Created> building(std::uint16_t id) const {
        if (id == 0 || id > s_.buildings.size()) {
            return base::err(EditError{edit_error::NoBuilding{id}});
        }
        return std::nullopt;
    }
    std::optional<Created> army(std::uint8_t id) const {
        if (id == 0 || id > s_.armies.size()) return base::err(EditError{edit_error::NoArmy{id}});
        return std::nullopt;
    }
    std::optional<Created> point(std::uint8_t id) const {
        if (id == 0 || id > s_.points.size()) return base::err(EditError{edit_error::NoPoint{id}});
        return std::nullopt;
    }
    std::optional<Created> event(std::uint16_t id) const {
        if (id == 0 || id > s_.events.size()) return base::err(EditError{edit_error::NoEvent{id}});
        return std::nullopt;
    }

    // Removes every occurrence of the event among the used slots.
    static void detach(std::span<std::uint16_t> slots, std::uint8_t& count, std::uint16_t event) {
        // Searches from the start after a removal, as the later slots have moved up. It ends
        // because the count falls with each removal.
        for (;;) {
            const auto used = records::used_events(slots, count);
            const auto at = std::find(used.begin(), used.end(), event);
            if (at == used.end()) return;
            records::remove_event(slots, count, static_cast<std::size_t>(at - used.begin()));
        }
    }

    EditorDoc& doc_;
    // The scenario of doc_, kept as a shorthand; doc_ itself serves for event_list and push_event.
    ka::kam::Scenario& s_;
};

bool holds(const Entry& entry, std::uint8_t kind) {
    return std::any_of(entry.snaps.begin(), entry.snaps.end(),
                       [&](const Snap& s) { return kind_bit(s) == kind; });
}

}  // namespace

base::Result<Applied, EditError> EditorDoc::apply_merging(command::Command command,
                                                          std::optional<std::string> merge_key) {
    const std::string_view label = command::label(command);
    const std::uint8_t touched = command::touched(command);
    std::vector<Snap> snaps;
    // Goes through the bits 1, 2, 4 up to 64; a mask of 108 takes the lists 4, 8, 32 and 64.
    for (std::uint8_t kind = command::TERRAIN; kind <= command::SETTINGS;
         kind = static_cast<std::uint8_t>(kind << 1)) {
        // A group keeps its first snapshot of a list, which is the state before the group. A later
        // one would only show a state in the middle.
        if ((touched & kind) == 0 || (group && holds(*group, kind))) continue;
        snaps.push_back(take(kind));
    }

    Created created = std::visit(Apply(*this), command);
    if (!created) {
        // The checks come before any change; the lists go back all the same.
        for (Snap& s : snaps) swap_in(std::move(s));
        return base::err(std::move(created.error()));
    }

    // Unchanged lists are not sorted out here; end_group does that once for the whole group. Until
    // then a command in a group reports a change even if it made none.
    if (group) {
        for (Snap& s : snaps) group->snaps.push_back(std::move(s));
        ++revision;
        return Applied{true, *created};
    }
    std::erase_if(snaps, [&](const Snap& s) { return !differs(s); });
    // Nothing changed: the revision, the undo list and the redo list stay as they are.
    if (snaps.empty()) return Applied{false, *created};
    ++revision;
    // The key is tested for being set first, because two empty optionals compare equal and would
    // merge unrelated commands. With a redo list present the step is pushed instead, which clears
    // that list.
    if (merge_key && redo_list.empty() && !undo_list.empty() &&
        undo_list.back().merge_key == merge_key) {
        Entry& top = undo_list.back();
        for (Snap& s : snaps) {
            // The older snapshot wins: if merged moves take x from 4 to 5 and then to 6, one undo
            // returns to 4.
            if (!holds(top, kind_bit(s))) top.snaps.push_back(std::move(s));
        }
        // A new stamp makes the document count as changed when the top entry had been saved before
        // this merge.
        top.stamp = next_stamp++;
        return Applied{true, *created};
    }
    // The 0 is replaced by push, which gives out the stamp.
    push(Entry{std::string(label), std::move(snaps), std::move(merge_key), 0});
    return Applied{true, *created};
}

}  // namespace editor::doc
