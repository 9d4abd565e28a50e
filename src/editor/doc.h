// One map opened in the editor: the scenario, where it came from, the
// container kind it is written back in, and its undo history of whole record
// lists. Every change goes through `apply_merging`; a save goes out only
// through the map check and the atomic write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "editor/command.h"
#include "editor/defaults.h"
#include "editor/validate/validate.h"
#include "ka/error.h"
#include "ka/kam.h"

namespace editor::palette {
struct Names;
struct Palette;
}  // namespace editor::palette

namespace editor::doc {

using Path = std::filesystem::path;

namespace origin {
struct New {
    bool operator==(const New&) const = default;
};
// Opened from inside the older game's maps folder.
struct GameFolder {
    Path path;
    bool operator==(const GameFolder&) const = default;
};
struct File {
    Path path;
    bool operator==(const File&) const = default;
};
}  // namespace origin

using Origin = std::variant<origin::New, origin::GameFolder, origin::File>;

// One whole record list of the scenario, in the order of the kind bits of
// editor/command.h. Events are held shared and read-only, so snapshots of
// an unchanged event are one record in memory.
namespace snap {
struct Terrain {
    ka::kam::Bytes cells;
};
struct Objects {
    std::vector<ka::kam::Object> list;
};
struct Buildings {
    std::vector<ka::kam::Building> list;
};
struct Armies {
    std::vector<ka::kam::Army> list;
};
struct Points {
    std::vector<ka::kam::Point> list;
};
struct Events {
    std::vector<std::shared_ptr<const ka::kam::Event>> list;
};
struct Settings {
    std::unique_ptr<command::Settings> settings;
};
}  // namespace snap

using Snap = std::variant<snap::Terrain, snap::Objects, snap::Buildings, snap::Armies, snap::Points,
                          snap::Events, snap::Settings>;

// The kind bit of the snapshot (terrain 1 ... settings 64).
std::uint8_t kind_bit(const Snap& snap);
// The same list, record by record.
bool same(const Snap& a, const Snap& b);

// One undo step: the lists as they were before it (after an undo: before
// the undo), the English label, the key later edits may merge under, and
// the stamp that tells whether the map changed since the last save.
struct Entry {
    std::string label;
    std::vector<Snap> snaps;
    std::optional<std::string> merge_key;
    std::uint64_t stamp = 0;
};

// Why an edit was refused.
namespace edit_error {
struct OutsideMap {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const OutsideMap&) const = default;
};
struct BuildingOutsideMap {
    bool operator==(const BuildingOutsideMap&) const = default;
};
struct NoBuilding {
    std::uint16_t id = 0;
    bool operator==(const NoBuilding&) const = default;
};
struct NoArmy {
    std::uint8_t id = 0;
    bool operator==(const NoArmy&) const = default;
};
struct NoPoint {
    std::uint8_t id = 0;
    bool operator==(const NoPoint&) const = default;
};
struct NoNamedCharacter {
    std::uint8_t id = 0;
    bool operator==(const NoNamedCharacter&) const = default;
};
struct NoEvent {
    std::uint16_t id = 0;
    bool operator==(const NoEvent&) const = default;
};
struct NoLocalEvents {
    bool operator==(const NoLocalEvents&) const = default;
};
struct NoRoom {
    std::string_view what;  // an English literal, translated when shown
    bool operator==(const NoRoom&) const = default;
};
struct SizeFixed {
    bool operator==(const SizeFixed&) const = default;
};
struct IdFixed {
    bool operator==(const IdFixed&) const = default;
};
}  // namespace edit_error

using EditError =
    std::variant<edit_error::OutsideMap, edit_error::BuildingOutsideMap, edit_error::NoBuilding,
                 edit_error::NoArmy, edit_error::NoPoint, edit_error::NoNamedCharacter,
                 edit_error::NoEvent, edit_error::NoLocalEvents, edit_error::NoRoom,
                 edit_error::SizeFixed, edit_error::IdFixed>;

// "(3, -1) is outside the map" and the like; translated.
std::string display(const EditError& error);

// The `NoRoom` texts.
inline constexpr std::string_view ROOM_BUILDINGS = "buildings (at most 255)";
inline constexpr std::string_view ROOM_ARMIES = "armies (at most 255)";
inline constexpr std::string_view ROOM_POINTS = "points (at most 255)";
inline constexpr std::string_view ROOM_EVENTS = "events (at most 5000)";
inline constexpr std::string_view ROOM_NAMED = "named characters (32)";
inline constexpr std::string_view ROOM_LIST = "events in this list";

// Why a save failed.
namespace save_error {
struct Write {
    std::string error;  // the system's or the container writer's text
    bool operator==(const Write&) const = default;
};
struct Invalid {
    std::vector<validate::Issue> issues;
    bool operator==(const Invalid&) const = default;
};
}  // namespace save_error

using SaveError = std::variant<save_error::Write, save_error::Invalid>;

// "cannot write the map: {e}", or "the map has errors ({n}); fix them
// first" counting only the errors; translated.
std::string display(const SaveError& error);

// The success of `apply_merging`: whether an undo step was recorded,
// extended or added to the open group, and the id of the record it made (the
// new count of named characters for AddNamedCharacter).
struct Applied {
    bool changed = false;
    std::optional<std::uint32_t> created;
    bool operator==(const Applied&) const = default;
};

// A holder's local event list: its slots (as many as it may use) and count.
struct EventList {
    std::span<std::uint16_t> slots;
    std::uint8_t* count = nullptr;
};

inline constexpr std::size_t UNDO_LIMIT = 200;
inline constexpr std::size_t MAX_BUILDINGS = 255;
inline constexpr std::size_t MAX_ARMIES = 255;
inline constexpr std::size_t MAX_POINTS = 255;
inline constexpr std::size_t MAX_EVENTS = 5000;
inline constexpr std::size_t POINT_EVENTS = 5;
// The kind word of a new map's container and of a raw payload's.
inline constexpr std::uint16_t PLAIN_KIND = 19;

// A number no other document shares while the program runs: a new one for
// every document made, copied or copied over; a move carries it along. With
// the revision it names one state of one document, for caches kept outside.
class Identity {
  public:
    Identity() : value_(next()) {}
    Identity(const Identity&) : value_(next()) {}
    Identity(Identity&& other) noexcept : value_(other.value_) { other.value_ = next(); }
    Identity& operator=(const Identity&) {
        value_ = next();
        return *this;
    }
    Identity& operator=(Identity&& other) noexcept {
        if (this != &other) {
            value_ = other.value_;
            other.value_ = next();
        }
        return *this;
    }
    std::uint64_t value() const { return value_; }

  private:
    static std::uint64_t next();
    std::uint64_t value_;
};

struct EditorDoc {
    Origin origin;
    ka::kam::Scenario scenario;
    std::vector<Entry> undo_list;  // oldest first, at most UNDO_LIMIT
    std::vector<Entry> redo_list;  // the next redo last
    std::optional<Path> save_path;
    std::optional<Entry> group;
    std::uint64_t next_stamp = 1;
    std::uint64_t saved_stamp = 0;  // all ones: never saved
    std::uint64_t revision = 0;
    Identity identity;
    std::uint16_t container_kind = PLAIN_KIND;
    // The events as last snapshotted, for sharing unchanged ones.
    std::vector<std::shared_ptr<const ka::kam::Event>> shared_events;

    static EditorDoc new_map(const defaults::MapSize& size);
    // A container (bytes 0, 2 and 3 'A', 'p', 'f') or a raw payload; a map
    // inside the game's maps folder has no save path.
    static base::Result<EditorDoc, ka::KaError> open(const Path& path,
                                                     const std::optional<Path>& game_dir);

    bool dirty() const;
    // The stem of the save path or the origin's path, else the trimmed
    // title, else "New map" (translated).
    std::string suggested_name() const;
    // The army, else the point, else the building on the cell; the later
    // record first.
    std::optional<Placed> hit(std::int32_t x, std::int32_t y) const;
    // Whether a building of w × h cells anchored at (x, y) lies on a map of
    // width × height cells.
    static base::Result<void, EditError> check_footprint(std::uint32_t width, std::uint32_t height,
                                                         std::int64_t x, std::int64_t y,
                                                         std::uint8_t w, std::uint8_t h);
    // A building's 64 local events or a point's first five.
    base::Result<EventList, EditError> event_list(const Placed& holder);
    std::vector<validate::Issue> issues(const palette::Palette* palette,
                                        const palette::Names& names) const;

    base::Result<std::uint16_t, EditError> push_event(ka::kam::Event event);
    // Applies the command and records it: a new undo step, an addition to
    // the open group, or, under the merge key of the top step (with nothing
    // to redo), a part of that step. A refused command changes nothing.
    base::Result<Applied, EditError> apply_merging(command::Command command,
                                                   std::optional<std::string> merge_key);

    // Opens a group (closing the open one): every edit until `end_group`
    // becomes one step, recorded only when it changed something.
    void begin_group(std::string label);
    void end_group();
    // Close the open group, then step back or forward; false when there is
    // nothing to undo or redo.
    bool undo();
    bool redo();
    // Stamps the entry and puts it on top of the undo list, emptying the redo list.
    void push(Entry entry);
    // Puts the snapshot's list into the scenario and gives back the one it replaced.
    Snap swap_in(Snap snap);
    // The current list of a kind bit.
    Snap take(std::uint8_t kind);
    // Whether the snapshot's list differs from the scenario's current one.
    bool differs(const Snap& snap) const;

    // The validated, self-checked payload in a container of `container_kind`
    // with a high byte of 0.
    base::Result<ka::kam::Bytes, SaveError> file_bytes(const palette::Palette* palette,
                                                       const palette::Names& names) const;
    base::Result<void, SaveError> save_to(const Path& path, const palette::Palette* palette,
                                          const palette::Names& names);
};

command::Settings settings_of(const ka::kam::Scenario& scenario);
void put_settings(ka::kam::Scenario& scenario, command::Settings settings);

}  // namespace editor::doc
