/*
 * Holds an open map with its history, from making or opening it to writing it out. Commands change
 * the scenario and leave entries of snapshots; undo and redo exchange these with the live lists
 * and pass the entry from one list to the other. Stamps tie the history to the file: the map
 * counts as saved while the stamp of the top undo entry equals the one noted at the last save. An
 * open group holds back its entry until it ends, so undo and redo close it first. Saving validates
 * the scenario before anything is written.
 */
#include "editor/doc.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

#include "base/overload.h"
#include "base/panic.h"
#include "base/utf8.h"
#include "editor/files.h"
#include "editor/geometry.h"
#include "editor/validate/self_check.h"
#include "ka/container.h"
#include "runtime/i18n.h"

namespace editor::doc {

namespace {

// The reader pads the terrain to the header's size (and may keep a few
// cells over it), so every cell inside the header's size can be indexed.
void check_terrain(const ka::kam::Scenario& s) {
    base::check(s.terrain.size() >= std::uint64_t{s.header.width} * s.header.height,
                "the terrain is shorter than the map");
}

// Takes the event by value, so the caller chooses between a copy, as in take, and a move, as in
// swap_in. The result is const because several snapshots may point to the same event.
std::shared_ptr<const ka::kam::Event> share(ka::kam::Event event) {
    return std::make_shared<const ka::kam::Event>(std::move(event));
}

// Compares contents, not pointers, so an event that was changed and changed back counts as the
// same.
bool same_events(const std::vector<std::shared_ptr<const ka::kam::Event>>& shared,
                 const std::vector<ka::kam::Event>& events) {
    if (shared.size() != events.size()) return false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!(*shared[i] == events[i])) return false;
    }
    return true;
}

template <class Place>
bool stands_on(const Place& p, std::int32_t x, std::int32_t y) {
    return p.x == x && p.y == y;
}

// All four edges belong to the rectangle.
bool inside(const geometry::CellRect& r, std::int32_t x, std::int32_t y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

std::uint8_t kind_bit(const Snap& snap) {
    // Relies on the alternatives of Snap standing in the order of the mask bits: index 0 gives 1
    // and index 6 gives 64.
    return static_cast<std::uint8_t>(1u << snap.index());
}

bool same(const Snap& a, const Snap& b) {
    // Snapshots of different lists are never the same; past this line std::get on b cannot throw.
    if (a.index() != b.index()) return false;
    return std::visit(
        base::Overload{
            [&](const snap::Terrain& s) { return s.cells == std::get<snap::Terrain>(b).cells; },
            [&](const snap::Objects& s) { return s.list == std::get<snap::Objects>(b).list; },
            [&](const snap::Buildings& s) { return s.list == std::get<snap::Buildings>(b).list; },
            [&](const snap::Armies& s) { return s.list == std::get<snap::Armies>(b).list; },
            [&](const snap::Points& s) { return s.list == std::get<snap::Points>(b).list; },
            [&](const snap::Events& s) {
                const auto& other = std::get<snap::Events>(b).list;
                // Looks through the pointers at the events themselves. The form with both ends
                // given also handles lists of different lengths.
                return std::equal(s.list.begin(), s.list.end(), other.begin(), other.end(),
                                  [](const auto& x, const auto& y) { return *x == *y; });
            },
            [&](const snap::Settings& s) {
                return *s.settings == *std::get<snap::Settings>(b).settings;
            },
        },
        a);
}

std::string display(const EditError& error) {
    using namespace edit_error;
    // There is no catch-all case, so an error type added to the variant needs its own text here
    // before this compiles.
    return std::visit(
        base::Overload{
            [](const OutsideMap& e) {
                return i18n::fill(i18n::tr("({x}, {y}) is outside the map"),
                                  {{"x", e.x}, {"y", e.y}});
            },
            [](const BuildingOutsideMap&) {
                return std::string(i18n::tr("the building would reach outside the map"));
            },
            [](const NoBuilding& e) {
                return i18n::fill(i18n::tr("there is no building {id}"), {{"id", e.id}});
            },
            [](const NoArmy& e) {
                return i18n::fill(i18n::tr("there is no army {id}"), {{"id", e.id}});
            },
            [](const NoPoint& e) {
                return i18n::fill(i18n::tr("there is no point {id}"), {{"id", e.id}});
            },
            [](const NoNamedCharacter& e) {
                return i18n::fill(i18n::tr("there is no named character {id}"), {{"id", e.id}});
            },
            [](const NoEvent& e) {
                return i18n::fill(i18n::tr("there is no event {id}"), {{"id", e.id}});
            },
            [](const NoLocalEvents&) {
                return std::string(i18n::tr("only buildings and points have local events"));
            },
            [](const NoRoom& e) {
                // The name of the full list is translated on its own and then put into the
                // translated sentence.
                return i18n::fill(i18n::tr("no room for more {what}"),
                                  {{"what", i18n::tr(e.what)}});
            },
            [](const SizeFixed&) {
                return std::string(i18n::tr("the map size cannot change here"));
            },
            [](const IdFixed&) {
                return std::string(i18n::tr("a record's id is its position and cannot change"));
            },
        },
        error);
}

std::string display(const SaveError& error) {
    return std::visit(
        base::Overload{
            [](const save_error::Write& e) {
                return i18n::fill(i18n::tr("cannot write the map: {e}"), {{"e", e.error}});
            },
            [](const save_error::Invalid& e) {
                // Only issues of severity Error are counted: two errors and three lesser issues
                // give n = 2.
                const auto errors =
                    std::count_if(e.issues.begin(), e.issues.end(), [](const validate::Issue& i) {
                        return i.severity == validate::Severity::Error;
                    });
                return i18n::fill(i18n::tr("the map has errors ({n}); fix them first"),
                                  {{"n", static_cast<std::int64_t>(errors)}});
            },
        },
        error);
}

// --- Making and opening -----------------------------------------------------------

std::uint64_t Identity::next() {
    // One counter for the whole process, with 1 as its first value. Relaxed order is enough,
    // because the numbers only have to differ and order no other memory.
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

EditorDoc EditorDoc::new_map(const defaults::MapSize& size) {
    EditorDoc doc;
    doc.origin = origin::New{};
    doc.scenario = defaults::new_scenario(size);
    // An empty history has stamp 0, which does not match this, so a new map counts as unsaved from
    // the start.
    doc.saved_stamp = std::numeric_limits<std::uint64_t>::max();
    return doc;
}

base::Result<EditorDoc, ka::KaError> EditorDoc::open(const Path& path,
                                                     const std::optional<Path>& game_dir) {
    auto bytes = ka::kam::read_map_file(path);
    if (!bytes) return base::err(std::move(bytes.error()));
    auto map = ka::kam::read_map(*bytes);
    if (!map) return base::err(std::move(map.error()));
    EditorDoc doc;
    // Without flags in the file the document keeps its default kind.
    if (map->container_flags) doc.container_kind = *map->container_flags;
    doc.scenario = std::move(map->scenario);
    // Done once here, since later code indexes cells by the header's size.
    check_terrain(doc.scenario);
    // A map from the game folder gets no save_path; its path is kept in the origin, where
    // suggested_name finds it.
    if (game_dir && files::is_inside(path, *game_dir)) {
        doc.origin = origin::GameFolder{path};
    } else {
        doc.origin = origin::File{path};
        doc.save_path = path;
    }
    return doc;
}

// --- Questions ----------------------------------------------------------------------

bool EditorDoc::dirty() const {
    // An open group counts as unsaved work, even before it has changed anything.
    if (group) return true;
    // 0 stands for an empty undo list. If the map is saved at stamp 5, a new command puts 6 on top
    // and makes it dirty, and undoing that brings 5 back and makes it clean.
    const std::uint64_t top = undo_list.empty() ? 0 : undo_list.back().stamp;
    return top != saved_stamp;
}

std::string EditorDoc::suggested_name() const {
    // Tried in turn: the save path, the path the map was opened from, its title, and a fixed name.
    std::optional<Path> path = save_path;
    if (!path) {
        if (const auto* g = std::get_if<origin::GameFolder>(&origin)) path = g->path;
        if (const auto* f = std::get_if<origin::File>(&origin)) path = f->path;
    }
    if (path) {
        // File names need not be valid Unicode, so invalid parts are replaced before the name is
        // used as text.
        std::string stem = base::unicode::replace_invalid(path->stem().native());
        if (!stem.empty()) return stem;
    }
    const std::string_view title = base::unicode::trim(scenario.title);
    if (!title.empty()) return std::string(title);
    return std::string(i18n::tr("New map"));
}

// Armies come before points and points before buildings, so a small record on top of a building
// can still be picked. Within a list the last one wins.
std::optional<Placed> EditorDoc::hit(std::int32_t x, std::int32_t y) const {
    // The test lowers i after comparing it, so the body sees size - 1 down to 0 and an empty list
    // is skipped without wrapping.
    for (std::size_t i = scenario.armies.size(); i-- > 0;) {
        if (stands_on(scenario.armies[i], x, y)) {
            return placed::Army{static_cast<std::uint8_t>(i + 1)};
        }
    }
    for (std::size_t i = scenario.points.size(); i-- > 0;) {
        if (stands_on(scenario.points[i], x, y)) {
            return placed::Point{static_cast<std::uint8_t>(i + 1)};
        }
    }
    for (std::size_t i = scenario.buildings.size(); i-- > 0;) {
        const ka::kam::Building& b = scenario.buildings[i];
        const auto f = geometry::Footprint::of(b.x, b.y, b.size_x, b.size_y);
        // A roof is part of the building for picking, if the footprint has one.
        if (inside(f.main, x, y) || (f.roof && inside(*f.roof, x, y))) {
            return placed::Building{static_cast<std::uint16_t>(i + 1)};
        }
    }
    return std::nullopt;
}

base::Result<void, EditError> EditorDoc::check_footprint(std::uint32_t width, std::uint32_t height,
                                                         std::int64_t x, std::int64_t y,
                                                         std::uint8_t w, std::uint8_t h) {
    // Tested in 64 bits, before the coordinates are narrowed below. As the anchor is the
    // bottom-right cell, this also settles the right and bottom edges.
    if (x < 0 || y < 0 || x >= std::int64_t{width} || y >= std::int64_t{height}) {
        return base::err(EditError{edit_error::OutsideMap{x, y}});
    }
    const auto f =
        geometry::Footprint::of(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), w, h);
    // The roof, where there is one, sets the upper limit, so a building whose walls fit is still
    // refused if its roof does not.
    const std::int32_t top = f.roof ? f.roof->top : f.main.top;
    if (f.main.left < 0 || top < 0) return base::err(EditError{edit_error::BuildingOutsideMap{}});
    return {};
}

// The result refers to the record itself: writing through it changes the scenario. It must not be
// kept once the list of buildings or points grows or is replaced.
base::Result<EventList, EditError> EditorDoc::event_list(const Placed& holder) {
    using R = base::Result<EventList, EditError>;
    return std::visit(
        base::Overload{
            [&](const placed::Building& b) -> R {
                if (b.id == 0 || b.id > scenario.buildings.size()) {
                    return base::err(EditError{edit_error::NoBuilding{b.id}});
                }
                ka::kam::Building& building = scenario.buildings[b.id - 1u];
                return EventList{building.local_events, &building.local_event_count};
            },
            [&](const placed::Army&) -> R {
                return base::err(EditError{edit_error::NoLocalEvents{}});
            },
            [&](const placed::Point& p) -> R {
                if (p.id == 0 || p.id > scenario.points.size()) {
                    return base::err(EditError{edit_error::NoPoint{p.id}});
                }
                ka::kam::Point& point = scenario.points[p.id - 1u];
                // Only the first POINT_EVENTS slots are offered for use, though the record's array
                // may be longer.
                return EventList{std::span(point.events).first(POINT_EVENTS), &point.event_count};
            },
        },
        holder);
}

std::vector<validate::Issue> EditorDoc::issues(const palette::Palette* palette,
                                               const palette::Names& names) const {
    return validate::validate(scenario, &names, palette);
}

// --- History ----------------------------------------------------------------------------

base::Result<std::uint16_t, EditError> EditorDoc::push_event(ka::kam::Event event) {
    // Makes no snapshot of its own. DuplicateEvent calls it from within a command, whose snapshot
    // of the events makes the addition undoable.
    if (scenario.events.size() >= MAX_EVENTS) {
        return base::err(EditError{edit_error::NoRoom{ROOM_EVENTS}});
    }
    scenario.events.push_back(std::move(event));
    return static_cast<std::uint16_t>(scenario.events.size());
}

void EditorDoc::begin_group(std::string label) {
    // Groups do not nest: starting one finishes the one before.
    end_group();
    group = Entry{std::move(label), {}, std::nullopt, 0};
}

void EditorDoc::end_group() {
    if (!group) return;
    Entry g = std::move(*group);
    // Cleared before the push, so the document no longer has an open group when the entry goes
    // into the history.
    group.reset();
    // Lists that ended up as they began are dropped, and a group without any other leaves no
    // entry.
    std::erase_if(g.snaps, [&](const Snap& s) { return !differs(s); });
    if (!g.snaps.empty()) push(std::move(g));
}

void EditorDoc::push(Entry entry) {
    // Stamps are not reused, so an entry made after an undo cannot be taken for the saved one it
    // replaces.
    entry.stamp = next_stamp++;
    undo_list.push_back(std::move(entry));
    // Over the limit the oldest step is lost, not the new one.
    if (undo_list.size() > UNDO_LIMIT) undo_list.erase(undo_list.begin());
    // The undone steps were snapshots for a state that this change has left behind.
    redo_list.clear();
}

bool EditorDoc::undo() {
    end_group();
    if (undo_list.empty()) return false;
    Entry e = std::move(undo_list.back());
    undo_list.pop_back();
    // An exchange, not a plain restore: afterwards the entry holds the state just left, which is
    // what redo needs.
    for (Snap& s : e.snaps) s = swap_in(std::move(s));
    // Once redone, the entry would be on top again, and a later command with the same key would
    // merge into it; without a key it stays a step of its own.
    e.merge_key.reset();
    redo_list.push_back(std::move(e));
    ++revision;
    return true;
}

bool EditorDoc::redo() {
    // If the group changed something, closing it pushes an entry and empties the redo list, so
    // this then returns false.
    end_group();
    if (redo_list.empty()) return false;
    Entry e = std::move(redo_list.back());
    redo_list.pop_back();
    for (Snap& s : e.snaps) s = swap_in(std::move(s));
    e.merge_key.reset();
    // Put back directly and not through push, which would give it a new stamp and drop the
    // remaining redo steps.
    undo_list.push_back(std::move(e));
    ++revision;
    return true;
}

// Puts the snapshot into the scenario and returns what was there, as a snapshot of the same kind.
// For most lists this is a swap without copying.
Snap EditorDoc::swap_in(Snap snap) {
    return std::visit(base::Overload{
                          [&](snap::Terrain& s) -> Snap {
                              std::swap(s.cells, scenario.terrain);
                              return std::move(s);
                          },
                          [&](snap::Objects& s) -> Snap {
                              std::swap(s.list, scenario.objects);
                              return std::move(s);
                          },
                          [&](snap::Buildings& s) -> Snap {
                              std::swap(s.list, scenario.buildings);
                              return std::move(s);
                          },
                          [&](snap::Armies& s) -> Snap {
                              std::swap(s.list, scenario.armies);
                              return std::move(s);
                          },
                          [&](snap::Points& s) -> Snap {
                              std::swap(s.list, scenario.points);
                              return std::move(s);
                          },
                          [&](snap::Events& s) -> Snap {
                              snap::Events out;
                              out.list.reserve(scenario.events.size());
                              // The live events are moved out, since the list is cleared right
                              // after.
                              for (ka::kam::Event& e : scenario.events)
                                  out.list.push_back(share(std::move(e)));
                              scenario.events.clear();
                              scenario.events.reserve(s.list.size());
                              // These are copied, because other snapshots may share them and the
                              // scenario needs events that it can change.
                              for (const auto& e : s.list) scenario.events.push_back(*e);
                              // Comes after the loop that reads the list. From here on it mirrors
                              // the live events, so the next take can share them.
                              shared_events = std::move(s.list);
                              return out;
                          },
                          [&](snap::Settings& s) -> Snap {
                              // The current settings are copied out before the next statement
                              // overwrites them.
                              auto out = std::make_unique<command::Settings>(settings_of(scenario));
                              put_settings(scenario, std::move(*s.settings));
                              return snap::Settings{std::move(out)};
                          },
                      },
                      snap);
}

// Expects a single bit, not a mask of several; the check in the default case stops anything else.
Snap EditorDoc::take(std::uint8_t kind) {
    switch (kind) {
        case command::TERRAIN:
            return snap::Terrain{scenario.terrain};
        case command::OBJECTS:
            return snap::Objects{scenario.objects};
        case command::BUILDINGS:
            return snap::Buildings{scenario.buildings};
        case command::ARMIES:
            return snap::Armies{scenario.armies};
        case command::POINTS:
            return snap::Points{scenario.points};
        case command::EVENTS: {
            // An event equal to the one last snapshotted at its place shares it.
            snap::Events s;
            s.list.reserve(scenario.events.size());
            for (std::size_t i = 0; i < scenario.events.size(); ++i) {
                const ka::kam::Event& e = scenario.events[i];
                // With 100 events of which one was edited since, 99 pointers are reused and one
                // event is copied. The comparison goes by place, so after a deletion the events
                // that moved up are usually copied anew.
                if (i < shared_events.size() && *shared_events[i] == e) {
                    s.list.push_back(shared_events[i]);
                } else {
                    s.list.push_back(share(e));
                }
            }
            shared_events = s.list;
            return s;
        }
        default:
            base::check(kind == command::SETTINGS, "not a record list");
            return snap::Settings{std::make_unique<command::Settings>(settings_of(scenario))};
    }
}

// Compares with the live scenario, which lets callers drop snapshots of lists that a command left
// as they were.
bool EditorDoc::differs(const Snap& snap) const {
    return std::visit(
        base::Overload{
            [&](const snap::Terrain& s) { return s.cells != scenario.terrain; },
            [&](const snap::Objects& s) { return s.list != scenario.objects; },
            [&](const snap::Buildings& s) { return s.list != scenario.buildings; },
            [&](const snap::Armies& s) { return s.list != scenario.armies; },
            [&](const snap::Points& s) { return s.list != scenario.points; },
            [&](const snap::Events& s) { return !same_events(s.list, scenario.events); },
            [&](const snap::Settings& s) { return !(*s.settings == settings_of(scenario)); },
        },
        snap);
}

// --- Settings ---------------------------------------------------------------------------

command::Settings settings_of(const ka::kam::Scenario& scenario) {
    // The order has to follow the fields of Settings, as the values are assigned by position.
    return command::Settings{scenario.title,    scenario.description,      scenario.campaign_name,
                             scenario.next_map, scenario.named_characters, scenario.header};
}

void put_settings(ka::kam::Scenario& scenario, command::Settings settings) {
    scenario.title = std::move(settings.title);
    scenario.description = std::move(settings.description);
    scenario.campaign_name = std::move(settings.campaign_name);
    scenario.next_map = std::move(settings.next_map);
    scenario.named_characters = std::move(settings.named_characters);
    // Replaces the header whole, the map size included, and leaves the terrain alone. A caller has
    // to see to it that the two still fit, as EditSettings does by refusing another size.
    scenario.header = settings.header;
}

// --- Saving -------------------------------------------------------------------------------

base::Result<ka::kam::Bytes, SaveError> EditorDoc::file_bytes(const palette::Palette* palette,
                                                              const palette::Names& names) const {
    std::vector<validate::Issue> found = issues(palette, names);
    // Only errors stop the save, but the refusal carries the lesser issues along with them.
    if (validate::has_errors(found)) {
        return base::err(SaveError{save_error::Invalid{std::move(found)}});
    }
    auto payload = validate::self_check(scenario);
    if (!payload) {
        // The map check ran the same self-check; a failure here is its error all the same.
        return base::err(SaveError{save_error::Invalid{{validate::Issue{
            payload.error(), validate::place::Map{}, validate::Severity::Error}}}});
    }
    // Only the low byte of the kind goes to the encoder: 0x0102 would give 2.
    auto bytes = ka::container::encode(container_kind & 0xFF, *payload);
    if (!bytes) return base::err(SaveError{save_error::Write{bytes.error().message()}});
    return std::move(*bytes);
}

base::Result<void, SaveError> EditorDoc::save_to(const Path& path, const palette::Palette* palette,
                                                 const palette::Names& names) {
    auto bytes = file_bytes(palette, names);
    if (!bytes) return base::err(std::move(bytes.error()));
    if (auto written = files::write_atomically(path, *bytes); !written) {
        return base::err(SaveError{save_error::Write{written.error().message()}});
    }
    // Reached only after the file is written, so a failed save keeps the old path and the map
    // still counts as changed.
    save_path = path;
    saved_stamp = undo_list.empty() ? 0 : undo_list.back().stamp;
    return {};
}

}  // namespace editor::doc
