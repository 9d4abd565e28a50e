/*
 * Turns a scenario into a running event engine, puts that engine back together after a save is
 * read, and gives byte-level access to event records. Event numbers start at 1, and `events` and
 * `saved.state` are parallel lists indexed by number minus one. `create` gathers places and events
 * and hands them to `from_parts`, which also unpacks the run state; after a load,
 * `restore_statics` takes the map's part from such a fresh engine and replays the saved edits.
 * Field changes go through `set_event_field`, which records them for the save and refreshes
 * `opcode_index`.
 */
#include "rules/events/engine.h"

#include "rules/day/event_world.h"

#include <algorithm>
#include <string>

namespace rules::events {

namespace {

std::string count_mismatch(std::size_t saved, std::size_t map) {
    return std::to_string(saved) + " events saved, the map has " + std::to_string(map);
}

std::string bad_number(std::string_view field, std::uint16_t event, std::size_t map) {
    return std::string(field) + " event " + std::to_string(event) + " saved, the map has " +
           std::to_string(map) + " events";
}

// Keeps the low byte and reads it as signed, so 200 becomes -56 and 259 becomes 3.
std::int8_t signed_byte(std::uint32_t v) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(v));
}

}  // namespace

EventEngine EventEngine::create(const ka::kam::Scenario& scenario) {
    std::vector<std::pair<Place, std::vector<std::uint16_t>>> lists;
    lists.reserve(scenario.buildings.size() + scenario.points.size());
    for (std::size_t i = 0; i < scenario.buildings.size(); ++i) {
        const auto& b = scenario.buildings[i];
        // The stored count may exceed the fixed list, so it is capped to keep `begin() + n` inside
        // it.
        const std::size_t n = std::min<std::size_t>(b.local_event_count, b.local_events.size());
        lists.emplace_back(
            Building{static_cast<std::uint16_t>(i + 1)},
            std::vector<std::uint16_t>(b.local_events.begin(), b.local_events.begin() + n));
    }
    for (std::size_t i = 0; i < scenario.points.size(); ++i) {
        const auto& p = scenario.points[i];
        // Point ids are one byte: the 255th point and those after it share id 255, and
        // `from_parts` merges their lists under that one key.
        const auto id = static_cast<std::uint8_t>(std::min<std::size_t>(i + 1, 255));
        lists.emplace_back(Point{id}, std::vector<std::uint16_t>(p.events.begin(), p.events.end()));
    }
    std::vector<ka::kam::Event> events;
    events.reserve(scenario.events.size());
    for (const auto& e : scenario.events) events.push_back(e.for_play());

    EventEngine engine = from_parts(std::move(events), lists, scenario.header.victory_event,
                                    scenario.header.defeat_event);
    for (std::size_t i = 0; i < scenario.buildings.size(); ++i) {
        const std::uint8_t kind = scenario.buildings[i].kind;
        if (kind == 2 || kind == 9)
            engine.entry_buildings.insert(static_cast<std::uint16_t>(i + 1));
    }
    const std::size_t named = std::min(scenario.named_characters.size(), ka::kam::MAX_NAMED);
    for (std::size_t i = 0; i < named; ++i) {
        engine.named_codes.push_back(scenario.named_characters[i].unit_kind);
    }
    engine.carried_text = scenario.next_map;
    const auto& h = scenario.header;
    engine.carried_bytes = {h.keep_gold,      h.keep_favour,    h.keep_fame, h.keep_experience,
                            h.keep_artefacts, h.keep_inventory, h.keep_army};
    return engine;
}

EventEngine EventEngine::from_parts(
    std::vector<ka::kam::Event> events,
    std::span<const std::pair<Place, std::vector<std::uint16_t>>> place_lists,
    std::uint16_t victory_event, std::uint16_t defeat_event) {
    EventEngine engine;
    engine.events = std::move(events);
    const std::size_t count = engine.events.size();
    for (const auto& [place, numbers] : place_lists) {
        // Creates the entry even when the list is empty or holds no valid number, so such a place
        // is present with no events.
        auto& entry = engine.places[place];
        for (const std::uint16_t n : numbers) {
            // With 3 events, the list 2, 0, 2, 7, 1 is stored as 2, 1.
            if (n == 0 || n > count) continue;
            if (std::find(entry.begin(), entry.end(), n) == entry.end()) entry.push_back(n);
        }
    }
    engine.saved.state.reserve(count);
    for (const auto& e : engine.events) {
        const auto& b = e.unknown_151;  // byte 151 is b[0]
        EventState s;
        // Bytes 156 to 159, lowest first: 0x2C, 0x01, 0, 0 give 300. `record_byte` and
        // `write_record_byte` use the same layout.
        const std::uint32_t last = std::uint32_t{b[5]} | std::uint32_t{b[6]} << 8 |
                                   std::uint32_t{b[7]} << 16 | std::uint32_t{b[8]} << 24;
        const auto last_signed = static_cast<std::int32_t>(last);
        // Zero leaves `last_fired` empty, while a negative value is stored as 0, which still
        // counts as set.
        if (last_signed != 0) s.last_fired = static_cast<std::uint64_t>(std::max(last_signed, 0));
        s.times = std::uint32_t{b[9]} | std::uint32_t{b[10]} << 8;
        // A byte above 1 is kept raw in `odd_answer` so that `record_byte` can give it back
        // unchanged; 0 leaves both members at their defaults.
        if (b[11] == 1) {
            s.answer = Answer::No;
        } else if (b[11] > 1) {
            s.odd_answer = b[11];
        }
        engine.saved.state.push_back(s);
    }
    engine.victory_event = victory_event;
    engine.defeat_event = defeat_event;
    engine.rebuild_opcode_index();
    return engine;
}

// All checks come before the first assignment, which is what leaves the engine untouched on
// failure. The run state inside `fresh` is dropped, since the saved one must win.
base::Result<void, std::string> EventEngine::restore_statics(EventEngine fresh) {
    const std::size_t map = fresh.events.size();
    if (saved.state.size() != map) return base::err(count_mismatch(saved.state.size(), map));
    // An event number the run would read must name an event of the map.
    if (saved.pending && (*saved.pending == 0 || *saved.pending > map)) {
        return base::err(bad_number("pending", *saved.pending, map));
    }
    if (saved.window && (*saved.window == 0 || *saved.window > map)) {
        return base::err(bad_number("window", *saved.window, map));
    }
    events = std::move(fresh.events);
    places = std::move(fresh.places);
    entry_buildings = std::move(fresh.entry_buildings);
    victory_event = fresh.victory_event;
    defeat_event = fresh.defeat_event;
    named_codes = std::move(fresh.named_codes);
    carried_text = std::move(fresh.carried_text);
    carried_bytes = fresh.carried_bytes;
    // `set_event_field` searches and appends to `saved.edits`, so the old list is moved aside
    // first; looping over the live one would break the iteration. Replaying fills the list again,
    // and an edit that names no event or field drops out.
    const std::vector<Edit> edits = std::move(saved.edits);
    saved.edits.clear();
    for (const Edit& e : edits) set_event_field(e.event, e.field, e.value);
    // Needed even after the replay, because with no edits nothing else would index the new events.
    rebuild_opcode_index();
    return {};
}

void EventEngine::set_event_field(std::uint16_t event, std::uint16_t code, std::int64_t value) {
    if (event == 0 || event > count()) return;
    ka::kam::Event& e = events[event - 1u];
    const auto f = field(e, code);
    if (!f) return;
    const std::int64_t v = clamp_to_field(f->size, f->is_signed, value);
    write_field(e, code, v);
    auto same = [&](const Edit& x) { return x.event == event && x.field == code; };
    // One edit is kept per event and field, holding the latest clamped value, so repeated changes
    // don't grow the save.
    if (auto it = std::find_if(saved.edits.begin(), saved.edits.end(), same);
        it != saved.edits.end()) {
        it->value = v;
    } else {
        saved.edits.push_back({event, code, v});
    }
    // The write may have touched `no_meeting` or `patrol_delta`, from which the index is derived.
    rebuild_opcode_index();
}

std::size_t EventEngine::count() const {
    // Equal once built or restored; a record read from a save and not yet
    // restored holds no events.
    return std::min(events.size(), saved.state.size());
}

std::uint32_t EventEngine::times_fired(std::uint16_t event) const {
    if (event == 0 || event > count()) return 0;
    return saved.state[event - 1u].times;
}

// The span views the stored list, so it must not outlive a change to `places`.
std::span<const std::uint16_t> EventEngine::events_at(const Place& place) const {
    const auto it = places.find(place);
    if (it == places.end()) return {};
    return it->second;
}

void EventEngine::rebuild_opcode_index() {
    opcode_index.clear();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& x = events[i].results;
        if (x.no_meeting == 1 && x.patrol_delta != 0) {
            opcode_index.emplace_back(static_cast<std::uint16_t>(i + 1), x.patrol_delta);
        }
    }
}

// The caller must pass a number from 1 to `count()`, as there is no range check here.
std::uint8_t EventEngine::effective_answer(std::uint16_t event) const {
    const EventState& s = saved.state[event - 1u];
    if (s.odd_answer) return *s.odd_answer;
    return s.answer == Answer::No ? 1 : 0;
}

std::optional<std::uint8_t> EventEngine::record_byte(std::uint16_t event,
                                                     std::uint16_t byte) const {
    if (event == 0 || event > count()) return std::nullopt;
    if (byte < RUN_STATE_FIRST) return field_byte(events[event - 1u], byte);
    if (byte > RUN_STATE_LAST) return std::nullopt;
    const EventState& s = saved.state[event - 1u];
    if (byte <= 159) {
        // An event that has not fired reads as 0. For 300, byte 156 gives 0x2C and byte 157 gives
        // 1.
        const auto low = static_cast<std::uint32_t>(s.last_fired.value_or(0));
        return static_cast<std::uint8_t>(low >> (8 * (byte - 156)));
    }
    // Just the low 16 bits of the counter are visible, so 65537 reads as 1.
    if (byte <= 161) return static_cast<std::uint8_t>(s.times >> (8 * (byte - 160)));
    return effective_answer(event);
}

void EventEngine::write_record_byte(std::uint16_t event, std::uint16_t byte, std::uint8_t value) {
    if (event == 0 || event > count()) return;
    if (byte >= RUN_STATE_FIRST && byte <= RUN_STATE_LAST) {
        EventState& s = saved.state[event - 1u];
        if (byte <= 159) {
            // Writing 2 to byte 157 of 300 (0x012C) shifts by 8 and gives 0x022C, 556.
            const unsigned shift = 8u * (byte - 156u);
            auto low = static_cast<std::uint32_t>(s.last_fired.value_or(0));
            low = (low & ~(0xFFu << shift)) | (std::uint32_t{value} << shift);
            // Setting the top bit makes the number negative as a signed value, and the whole time
            // then becomes 0, not empty.
            s.last_fired = static_cast<std::int32_t>(low) < 1 ? 0 : std::uint64_t{low};
        } else if (byte <= 161) {
            const unsigned shift = 8u * (byte - 160u);
            // Any write here cuts the counter to 16 bits, even when one byte is replaced.
            auto low = static_cast<std::uint16_t>(s.times);
            low =
                static_cast<std::uint16_t>((low & ~(0xFFu << shift)) | (unsigned{value} << shift));
            s.times = low;
        } else if (value == 1) {
            // The three cases leave at most one of `answer` and `odd_answer` set, so
            // `effective_answer` returns the byte just written.
            s.answer = Answer::No;
            s.odd_answer.reset();
        } else if (value > 1) {
            s.answer.reset();
            s.odd_answer = value;
        } else {
            s.answer.reset();
            s.odd_answer.reset();
        }
        return;
    }
    const auto code = field_holding(byte);
    if (!code) return;
    const auto f = field(events[event - 1u], *code);
    if (!f) return;
    // The field's code doubles as the offset of its first byte, so the difference is the position
    // within the field.
    const unsigned shift = 8u * (byte - *code);
    auto raw = static_cast<std::uint64_t>(f->value);
    raw = (raw & ~(std::uint64_t{0xFF} << shift)) | (std::uint64_t{value} << shift);
    const unsigned bits = 8u * f->size;
    // Drops the sign bits that a negative value carries above its field. The field must be shorter
    // than 8 bytes, since a shift by 64 is undefined.
    raw &= (std::uint64_t{1} << bits) - 1;
    std::int64_t merged = static_cast<std::int64_t>(raw);
    if (f->is_signed) {
        // Extends the sign by hand: in a two-byte field 0xFFFF becomes 0x7FFF after the flip, and
        // 32767 - 32768 is -1.
        const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
        merged = static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign);
    }
    set_event_field(event, *code, merged);
}

std::vector<EditRecord> event_edits(const ka::kam::Event& event) {
    const auto& c = event.conditions;
    const auto& x = event.results;
    const std::int8_t op = x.patrol_delta;
    if (x.no_meeting != 1 || op < 1 || op > 5) return {};
    std::vector<EditRecord> out;
    out.push_back({op, x.experience, x.gold, x.mana});
    const std::int16_t squad = c.squad_count;
    // The test uses the whole number, not its low byte: 259 has low byte 3 but yields no second
    // record.
    if (squad >= 1 && squad <= 5) {
        out.push_back({signed_byte(c.squad_count), c.gold, c.level, c.holiness_mana});
    }
    return out;
}

// The meeting checks only ask the world questions.
bool meeting_waiting(const EventEngine& engine, const game::Game& game, std::uint8_t army) {
    // The engine takes its world by non-const reference, so the reader must be a named object; it
    // lives just for this call.
    script::GameReader world(game);
    return engine.meeting_waiting(world, army);
}

std::vector<std::uint8_t> meeting_marks(const EventEngine& engine, const game::Game& game) {
    script::GameReader world(game);
    return engine.meeting_marks(world);
}

}  // namespace rules::events
