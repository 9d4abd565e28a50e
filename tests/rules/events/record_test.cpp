/*
 * Checks how an EventEngine is built from a map, how its events are read and edited as numbered
 * bytes and fields, and how its state survives a save. The engine keeps two parts: the events and
 * lists that come from the map, and `saved`, which holds the run state, flags and edits. A load
 * fills `saved` first and then calls restore_statics with an engine built from the same map, which
 * brings back the rest and applies the edits again. Event numbers count from 1 and vectors from 0,
 * so event 3 has its state in saved.state[2]. The last tests cover the helpers for army
 * references, unit search and random draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ka/kam.h"
#include "record/record.h"
#include "rules/events/engine.h"
#include "rules/events/fake_world.h"

namespace rules::events::record_test {
namespace {

using testing::engine_of;
using testing::FakeWorld;
using testing::global_event;

// Three buildings (a village, a castle, a shipyard) and two points over
// `count` global events.
ka::kam::Scenario scenario_of(std::size_t count) {
    ka::kam::Scenario s;
    s.events.assign(count, global_event());
    // The two spaces are deliberate: the engine's playing copy is expected to hold "Event 1" with
    // one.
    for (std::size_t i = 0; i < count; ++i) s.events[i].title = "Event  " + std::to_string(i + 1);
    s.buildings.resize(3);
    s.buildings[0].kind = 2;
    s.buildings[1].kind = 1;
    s.buildings[2].kind = 9;
    // The castle's list holds a zero, a repeat and a number one past the last event. The engine
    // should drop those and keep the order of the rest, so 3, 0, 3, count + 1, 2 becomes {3, 2}.
    s.buildings[1].local_events[0] = 3;
    s.buildings[1].local_events[1] = 0;
    s.buildings[1].local_events[2] = 3;
    s.buildings[1].local_events[3] = static_cast<std::uint16_t>(count + 1);
    s.buildings[1].local_events[4] = 2;
    s.buildings[1].local_event_count = 5;
    s.points.resize(2);
    s.points[1].events = {1, 1, 2};
    s.header.victory_event = 2;
    s.header.defeat_event = 3;
    // These two land at the ends of the seven carried bytes, the gold flag first and the army
    // value last; the five between stay 0.
    s.header.keep_gold = 1;
    s.header.keep_army = 7;
    s.next_map = "Map2.KAm";
    s.named_characters = {{"Arn", 12}, {"Bel", 40}};
    return s;
}

TEST(EventEngineRecord, BuiltFromAScenario) {
    ka::kam::Scenario s = scenario_of(70);
    // All 64 slots get a different valid number, which needs a scenario of at least 64 events;
    // with 70 none of them is dropped.
    for (std::uint16_t i = 0; i < 64; ++i) s.buildings[0].local_events[i] = i + 1u;
    s.buildings[0].local_event_count = 200;  // above 64: the whole list
    const EventEngine e = EventEngine::create(s);

    EXPECT_EQ(e.count(), 70u);
    EXPECT_EQ(e.events[0].title, "Event 1");  // the playing copy
    // Places count from 1, so Building{1} is s.buildings[0].
    EXPECT_EQ(e.events_at(Building{1}).size(), 64u);
    EXPECT_EQ(e.events_at(Building{1}).back(), 64);
    const auto castle = e.events_at(Building{2});
    EXPECT_EQ(std::vector<std::uint16_t>(castle.begin(), castle.end()),
              (std::vector<std::uint16_t>{3, 2}));
    // A place with an empty list and, further down, a building number the map does not have both
    // give an empty span.
    EXPECT_TRUE(e.events_at(Building{3}).empty());
    EXPECT_TRUE(e.events_at(Point{1}).empty());
    const auto point = e.events_at(Point{2});
    EXPECT_EQ(std::vector<std::uint16_t>(point.begin(), point.end()),
              (std::vector<std::uint16_t>{1, 2}));
    EXPECT_TRUE(e.events_at(Building{9}).empty());
    // The buildings of kind 2 and 9 are in the set, the one of kind 1 is not.
    EXPECT_EQ(e.entry_buildings, (std::set<std::uint16_t>{1, 3}));
    EXPECT_EQ(e.victory_event, 2);
    EXPECT_EQ(e.defeat_event, 3);
    EXPECT_EQ(e.named_codes, (std::vector<std::uint8_t>{12, 40}));
    EXPECT_EQ(e.carried_text, "Map2.KAm");
    EXPECT_EQ(e.carried_bytes, (std::array<std::uint8_t, 7>{1, 0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(e.saved.state.size(), 70u);
}

// Bytes 156 to 159 are the last firing as a signed little-endian number, 160 and 161 the count,
// 162 the answer. In the first case 0xFFFFFFFB is -5, which becomes 0, and the answer 7 is kept as
// odd_answer so that it can be given back. In the third, 0x10 0x27 is 0x2710, or 10000, and 0x01
// 0x02 is 0x201.
TEST(EventEngineRecord, RunStateFromTheRecordBytes) {
    struct Case {
        std::array<std::uint8_t, 7> bytes;  // 156 to 162
        EventState state;
    };
    const Case cases[] = {
        {{0xFB, 0xFF, 0xFF, 0xFF, 3, 0, 7}, {.times = 3, .last_fired = 0, .odd_answer = 7}},
        {{0, 0, 0, 0, 0, 0, 0}, {}},
        {{0x10, 0x27, 0, 0, 0x01, 0x02, 1},
         {.answer = Answer::No, .times = 0x201, .last_fired = 10000}},
    };
    for (const Case& c : cases) {
        ka::kam::Event ev = global_event();
        // The array begins at byte 151 of the record, so five further on is byte 156.
        std::copy(c.bytes.begin(), c.bytes.end(), ev.unknown_151.begin() + 5);
        const EventEngine e = engine_of({ev});
        EXPECT_EQ(e.saved.state.at(0), c.state);
        for (std::uint16_t b = 156; b <= 162; ++b) {
            // record_byte answers from the run state, not from the loaded bytes. A negative time
            // was stored as 0 and therefore reads back as four zero bytes, while the count and the
            // answer come back unchanged.
            const std::uint8_t want = b == 162                             ? c.bytes[6]
                                      : b < 160 && c.state.last_fired == 0 ? 0
                                                                           : c.bytes[b - 156u];
            EXPECT_EQ(e.record_byte(1, b), want) << b;
        }
    }
}

// The event record's bytes as the map reader lays them out: an event whose
// byte `at` is `value`, the others as in `base`.
struct RawEvents {
    ka::kam::Bytes payload;
    std::size_t offset = 0;  // of the event record in the payload

    // Finds where the map writer puts the event record by writing a marked event and searching for
    // the marks, so the tests need no fixed offset into the payload.
    RawEvents() {
        ka::kam::Scenario s;
        ka::kam::Event marker;
        marker.group_colour = 0x5A;
        marker.kind = 0xA5;
        marker.start_time = 0x11223344;
        s.events = {marker};
        payload = s.to_payload().value();
        // The marks as they lie in the record: colour at byte 0, kind at byte 1, then the start
        // time from byte 2 with its low byte first. The search takes the first match, so this run
        // of bytes must not occur earlier in the payload.
        const std::array<std::uint8_t, 6> sig = {0x5A, 0xA5, 0x44, 0x33, 0x22, 0x11};
        const auto it = std::search(payload.begin(), payload.end(), sig.begin(), sig.end());
        offset = static_cast<std::size_t>(it - payload.begin());
        // Clears the marks and the rest of the 163 bytes, so that an event made by `with` holds
        // nothing but the bytes given to it.
        std::fill_n(payload.begin() + static_cast<std::ptrdiff_t>(offset), 163, 0);
    }

    // Works on a copy of the payload, so one RawEvents serves many calls. The span may cover up to
    // 163 bytes; a longer one would overwrite what follows the record.
    ka::kam::Event with(std::span<const std::uint8_t> bytes) const {
        ka::kam::Bytes p = payload;
        std::copy(bytes.begin(), bytes.end(), p.begin() + static_cast<std::ptrdiff_t>(offset));
        return ka::kam::Scenario::parse_payload(p).value().events.at(0);
    }
};

// One field of the event record: its code is the offset of its first byte, its size is in bytes.
struct Shape {
    std::uint16_t code;
    std::uint8_t size;
    bool is_signed;
};

// The wide and signed fields; every other code below 156 not inside one of
// these is a one-byte unsigned field.
constexpr Shape SHAPES[] = {
    {2, 4, false},   {6, 2, false},   {8, 2, false},   {11, 2, true},   {13, 2, true},
    {17, 1, true},   {19, 2, true},   {21, 2, true},   {25, 2, true},   {57, 2, false},
    {59, 2, false},  {62, 2, false},  {64, 2, false},  {70, 2, false},  {72, 2, false},
    {77, 2, false},  {79, 2, false},  {83, 2, true},   {85, 2, true},   {89, 2, true},
    {124, 2, false}, {126, 2, false}, {128, 2, false}, {130, 2, false}, {132, 2, false},
    {134, 2, false}, {138, 2, false},
};

// Gives the field that starts at a code, or nothing when the code lies inside a wider field or in
// the run state from 156 on. Code 2 is the four-byte field, 3 to 5 give nothing, 6 starts the next
// field, and 10 is in no listed range and so is one unsigned byte.
std::optional<Shape> expected_shape(std::uint16_t code) {
    if (code >= 156) return std::nullopt;
    for (const Shape& s : SHAPES) {
        if (s.code == code) return s;
        if (code > s.code && code < s.code + s.size) return std::nullopt;
    }
    return Shape{code, 1, false};
}

TEST(EventEngineRecord, FieldTableOfEveryCode) {
    const RawEvents raw;
    // Each byte below 156 reaches the member the map reader put it in.
    std::array<std::uint8_t, 163> bytes{};
    // The values run from 0x80 to 0xE0. Neighbours differ, so a swapped or shifted byte shows, and
    // the top bit is set in each, so every signed field reads as negative.
    for (std::size_t i = 0; i < 156; ++i) bytes[i] = static_cast<std::uint8_t>(0x80 + i % 97);
    const ka::kam::Event ev = raw.with(bytes);
    for (std::uint16_t b = 0; b < 156; ++b) EXPECT_EQ(field_byte(ev, b), bytes[b]) << b;

    std::size_t fields = 0;
    // Goes on past the 163 bytes of the record, to codes that must give no field.
    for (std::uint16_t code = 0; code < 171; ++code) {
        const auto want = expected_shape(code);
        const auto got = field(ev, code);
        // Must be an ASSERT: the lines below dereference both optionals.
        ASSERT_EQ(got.has_value(), want.has_value()) << code;
        if (!got) continue;
        ++fields;
        EXPECT_EQ(got->size, want->size) << code;
        EXPECT_EQ(got->is_signed, want->is_signed) << code;
        std::uint64_t raw_value = 0;
        for (std::uint8_t i = 0; i < want->size; ++i) {
            raw_value |= std::uint64_t{bytes[code + i]} << (8 * i);
        }
        std::int64_t value = static_cast<std::int64_t>(raw_value);
        // The sign sits in the top bit of the last byte. For code 11 the bytes 0x8B 0x8C make
        // 35979, and less 65536 that is -29557.
        if (want->is_signed && (bytes[code + want->size - 1u] & 0x80) != 0) {
            value -= std::int64_t{1} << (8 * want->size);
        }
        EXPECT_EQ(got->value, value) << code;
        // Written back, only its own bytes change.
        ka::kam::Event copy = ev;
        // No byte of the pattern is 0, so writing 0 changes every byte of the field, and any byte
        // touched outside it would show too.
        write_field(copy, code, 0);
        for (std::uint16_t b = 0; b < 156; ++b) {
            const bool inside = b >= code && b < code + want->size;
            EXPECT_EQ(field_byte(copy, b), inside ? 0 : bytes[b]) << code << " " << b;
        }
    }
    // The 28 codes without a field are the inner bytes of the wide ones: three in the four-byte
    // field and one in each of the 25 two-byte fields.
    EXPECT_EQ(fields, 156u - 28u);
}

TEST(EventEngineRecord, RecordBytesOfTheEditedEvents) {
    ka::kam::Event ev = global_event();
    ev.conditions.happened_yes = {0x0201, 0x0403};
    ev.results.light_lanterns = {0x0201, 0x0403, 0x0605, 0x0807};
    ev.results.patrol_delta = -2;
    EventEngine e = engine_of({ev});
    // Elements of an array are fields of their own: happened_yes starts at 57, so its second
    // number is 59, and the third lantern is 128 + 4 = 132.
    EXPECT_EQ(field(e.events[0], 59)->value, 0x0403);
    EXPECT_EQ(field(e.events[0], 17)->value, -2);
    EXPECT_EQ(field(e.events[0], 132)->value, 0x0605);
    // Byte 60 is the high byte of field 59, which holds 0x0403, and 135 that of the fourth
    // lantern.
    EXPECT_EQ(e.record_byte(1, 60), 4);
    EXPECT_EQ(e.record_byte(1, 135), 8);
    // The record ends at byte 162. Past it, and for an event number the engine does not have,
    // there is no byte to give.
    EXPECT_EQ(e.record_byte(1, 163), std::nullopt);
    EXPECT_EQ(e.record_byte(1, 170), std::nullopt);
    EXPECT_EQ(e.record_byte(2, 0), std::nullopt);
    // The edit reaches the live event, so both the member and the record byte show it at once.
    e.set_event_field(1, 59, 0xBEEF);
    EXPECT_EQ(e.events[0].conditions.happened_yes, (std::array<std::uint16_t, 2>{0x0201, 0xBEEF}));
    EXPECT_EQ(e.record_byte(1, 60), 0xBE);
}

TEST(EventEngineRecord, FieldEditsAreClampedAndRecordedOnce) {
    struct Case {
        std::uint16_t code;
        std::int64_t value;
        std::optional<std::int64_t> stored;  // none: ignored
    };
    // Values are clamped to the range of the field, not cut to its low bytes: 300 in the signed
    // byte 17 becomes 127, and 256 in the unsigned byte 0 becomes 255. Code 20 lies inside field
    // 19, 156 belongs to the run state and 200 is past the record, so those three are ignored.
    const Case cases[] = {
        {17, 300, 127},
        {17, -300, -128},
        {6, -4, 0},
        {6, 70000, 65535},
        {2, 5'000'000'000, 4294967295},
        {2, -1, 0},
        {11, -40000, -32768},
        {0, 256, 255},
        {20, 5, std::nullopt},
        {200, 5, std::nullopt},
        {156, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        EventEngine e = engine_of({global_event(), global_event()});
        e.set_event_field(2, c.code, c.value);
        if (!c.stored) {
            EXPECT_TRUE(e.saved.edits.empty()) << c.code;
            // Both events start out equal, so the untouched first one shows that the second was
            // not changed.
            EXPECT_EQ(e.events[1], e.events[0]) << c.code;
            continue;
        }
        EXPECT_EQ(field(e.events[1], c.code)->value, *c.stored) << c.code;
        EXPECT_EQ(e.saved.edits, (std::vector<Edit>{{2, c.code, *c.stored}})) << c.code;
    }

    EventEngine e = engine_of({global_event(), global_event()});
    // With two events, 0 and 3 are the numbers just outside the range.
    e.set_event_field(0, 1, 3);
    e.set_event_field(3, 1, 3);
    EXPECT_TRUE(e.saved.edits.empty());
    e.set_event_field(1, 17, 5);
    e.set_event_field(2, 1, 4);
    e.set_event_field(1, 17, 300);
    // The later edit of field 17 replaces the value of the earlier one and keeps its place in the
    // list; what is recorded is the clamped 127, not the 300 asked for.
    EXPECT_EQ(e.saved.edits, (std::vector<Edit>{{1, 17, 127}, {2, 1, 4}}));
    EXPECT_TRUE(e.opcode_index.empty());  // no_meeting is 0
    // Field 148 is no_meeting. Setting it makes patrol_delta count as an opcode, so the edit must
    // also refresh the index, with the 127 stored above.
    e.set_event_field(1, 148, 1);
    EXPECT_EQ(e.opcode_index, (std::vector<std::pair<std::uint16_t, std::int8_t>>{{1, 127}}));
}

TEST(EventEngineRecord, EditRecordsForTheEditor) {
    ka::kam::Event ev = global_event();
    ev.results.no_meeting = 1;
    ev.results.patrol_delta = 2;
    ev.results.experience = 1;
    ev.results.gold = 17;
    ev.results.mana = 0xFFFF;
    // A record is the operation, target, field and value, taken here from patrol_delta,
    // experience, gold and mana. The last is read as signed, so 0xFFFF is -1.
    EXPECT_EQ(event_edits(ev), (std::vector<EditRecord>{{2, 1, 17, -1}}));
    // The second record comes from the conditions: squad_count is the operation, then gold, level
    // and holiness_mana.
    ev.conditions.squad_count = 5;
    ev.conditions.level = 0xFFFE;
    EXPECT_EQ(event_edits(ev), (std::vector<EditRecord>{{2, 1, 17, -1}, {5, 0, -2, 0}}));
    // The low byte is still 5, so a test of that byte alone would wrongly accept it.
    ev.conditions.squad_count = 0x105;  // the whole 16 bits count
    EXPECT_EQ(event_edits(ev).size(), 1u);
    // 6 is an opcode but not one that edits, so it gives no record.
    ev.results.patrol_delta = 6;
    EXPECT_TRUE(event_edits(ev).empty());
    ev.results.patrol_delta = 2;
    // Without no_meeting, patrol_delta is a plain number again and no record is read from it.
    ev.results.no_meeting = 0;
    EXPECT_TRUE(event_edits(ev).empty());
}

// An engine of scenario_of(13) after some play: edits, flags, quests.
EventEngine played(const ka::kam::Scenario& s) {
    EventEngine e = EventEngine::create(s);
    e.set_event_field(4, 17, -3);
    e.set_event_field(5, 85, 1200);
    // Edits the field a second time, so that the save has to carry the later value, 9.
    e.set_event_field(4, 17, 9);
    e.set_event_field(4, 148, 1);
    e.set_flag_string("Gate");
    e.flag_action("+Key");
    // Raw bytes that are not valid UTF-8, to test that the text form of a save brings them back.
    e.saved.flags += "\x98\xA0";
    e.flag_action("+Stage^");
    e.saved.state[2].times = 4;
    e.saved.state[2].start = 7200;
    e.saved.state[3].answer = Answer::No;
    e.saved.journal = {3};
    e.saved.completed = {4};
    e.saved.pending = 5;
    e.saved.window = 6;
    e.saved.last_place = Building{2};
    e.saved.branch = std::pair<std::int16_t, std::int16_t>{2, -1};
    return e;
}

TEST(EventEngineRecord, SaveLoadAndRestoreGiveTheSameEngine) {
    const ka::kam::Scenario s = scenario_of(13);
    const EventEngine before = played(s);
    const std::string text = record::to_text(before.saved);
    auto read = record::from_text<EngineState>(text);
    ASSERT_TRUE(read) << record::message(read.error());
    EventEngine loaded;
    loaded.saved = *read;
    EXPECT_EQ(loaded.saved, before.saved);
    // The save holds the edits but not the events, so the restore takes the events from the fresh
    // engine and edits them again. The opcode index is no part of `saved` either and has to follow
    // from the edited events.
    ASSERT_TRUE(loaded.restore_statics(EventEngine::create(s)));
    EXPECT_EQ(loaded, before);
    EXPECT_EQ(loaded.events[3].results.patrol_delta, 9);
    EXPECT_EQ(loaded.opcode_index, (std::vector<std::pair<std::uint16_t, std::int8_t>>{{4, 9}}));
}

TEST(EventEngineRecord, RestoreRefusesARecordThatDoesNotFitTheMap) {
    const ka::kam::Scenario s = scenario_of(13);
    struct Case {
        std::size_t states;
        std::optional<std::uint16_t> pending;
        std::optional<std::uint16_t> window;
        std::string message;
    };
    // Event numbers 1 to 13 fit, so both 0 and 14 are refused. The count of states is checked
    // first: the second case has a bad pending event too, yet its message names the count. The
    // fifth has a pending event that fits, so the check goes on to the window.
    const Case cases[] = {
        {12, std::nullopt, std::nullopt, "12 events saved, the map has 13"},
        {14, 999, std::nullopt, "14 events saved, the map has 13"},
        {13, 14, std::nullopt, "pending event 14 saved, the map has 13 events"},
        {13, 0, std::nullopt, "pending event 0 saved, the map has 13 events"},
        {13, 13, 999, "window event 999 saved, the map has 13 events"},
        {13, std::nullopt, 0, "window event 0 saved, the map has 13 events"},
    };
    for (const Case& c : cases) {
        EventEngine loaded;
        loaded.saved.state.resize(c.states);
        loaded.saved.pending = c.pending;
        loaded.saved.window = c.window;
        loaded.saved.edits = {{1, 0, 3}};
        // A refused restore must leave the engine as it was; the edit above is there to be lost or
        // applied if it did not.
        const EventEngine copy = loaded;
        const auto r = loaded.restore_statics(EventEngine::create(s));
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error(), c.message);
        EXPECT_EQ(loaded, copy);
    }
}

TEST(EventEngineRecord, AnUnrestoredEngineReadsNoEvent) {
    const ka::kam::Scenario s = scenario_of(13);
    const EventEngine before = played(s);
    // Only `saved` is filled, as between a load and its restore, so no event number in it has an
    // event behind it. The calls must return nothing and leave the saved numbers alone.
    EventEngine loaded;
    loaded.saved = before.saved;
    loaded.saved.pending = 200;
    FakeWorld w;
    w.where = Building{2};
    EXPECT_TRUE(loaded.answer(w, true).empty());
    EXPECT_EQ(loaded.saved.pending, 200);
    loaded.saved.pending.reset();
    loaded.saved.window = 300;
    EXPECT_TRUE(loaded.window_closed(w).empty());
    EXPECT_EQ(loaded.saved.window, 300);
    EXPECT_TRUE(loaded.force(w, 1).empty());
    EXPECT_TRUE(loaded.take(w, 1).empty());
    // An open window would make tick wait, so it is cleared to let the run reach the place.
    loaded.saved.window.reset();
    loaded.saved.last_place.reset();
    EXPECT_TRUE(loaded.tick(w).empty());
    EXPECT_EQ(loaded.saved.last_place, std::optional<Place>(Building{2}));
    EXPECT_FALSE(loaded.saved.fresh_visit);  // cleared as the run ended
    // The saved state of event 3 has a count of 4, but without the event the answer is 0.
    EXPECT_EQ(loaded.times_fired(3), 0u);
    EXPECT_EQ(loaded.record_byte(3, 160), std::nullopt);
    EXPECT_TRUE(loaded.meeting_marks(w).empty());
    // Flags live in `saved` and need no event, so they work before the restore.
    loaded.set_engine_flag("Sea", true);
    EXPECT_TRUE(EventEngine::flag_test(loaded.saved.flags, "Sea"));
}

TEST(EventEngineRecord, FlagActionsKeepEveryByteThroughASave) {
    EventEngine e = engine_of({});
    // The bytes 0x98 and 0xFF cannot stand alone in UTF-8, so a save that treated the flags as
    // UTF-8 text would spoil them. 0xA0 ends each flag.
    e.saved.flags = std::string("\x98Old\xA0\xFF\xA0", 7);
    e.flag_action("+Key");
    e.flag_action("+Stage^");
    // The first of the two adds the counter at 1, the second raises it to 2.
    e.flag_action("+Stage^");
    e.set_engine_flag("Sea", true);
    const std::string want = std::string("\x98Old\xA0\xFF\xA0Key\xA0Stage2\xA0Sea\xA0");
    EXPECT_EQ(e.saved.flags, want);
    auto back = record::from_text<EngineState>(record::to_text(e.saved));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->flags, want);
    e.saved = *back;
    e.flag_action("-Key");
    e.set_engine_flag("Sea", false);
    EXPECT_EQ(e.saved.flags, std::string("\x98Old\xA0\xFF\xA0Stage2\xA0"));
}

TEST(EventWorld, ArmyReferencesAndSlots) {
    // A number from 1 to 255 becomes n * 256 + 1, so 255 gives 0xFF01, and from 256 on there is no
    // reference. A negative one becomes its magnitude * 65536 + 2: -3 gives 0x30002, and -32768
    // needs all 32 bits.
    EXPECT_EQ(army_ref(0), 0u);
    EXPECT_EQ(army_ref(1), 0x101u);
    EXPECT_EQ(army_ref(255), 0xFF01u);
    EXPECT_EQ(army_ref(256), std::nullopt);
    EXPECT_EQ(army_ref(32767), std::nullopt);
    EXPECT_EQ(army_ref(-3), 0x30002u);
    EXPECT_EQ(army_ref(-32768), 0x80000002u);
    // A negative slot is none at all, while one too large is held at 255.
    EXPECT_EQ(unit_slot(-1), std::nullopt);
    EXPECT_EQ(unit_slot(4), 4);
    EXPECT_EQ(unit_slot(900), 255);
}

TEST(EventWorld, FindUnitSearchesFromTheLastSlot) {
    const std::vector<UnitRecord> squad = {
        {.kind = 5},                          // the hero
        {.kind = 5},                          // 1
        {.kind = 7, .named = 3},              // 2
        {.kind = 5, .added = 1},              // 3
        {.kind = 9, .named = 4, .added = 1},  // 4
    };
    // Slots 0, 1 and 3 are of kind 5, and the highest wins.
    EXPECT_EQ(find_unit(squad, 5, 0, 1), 3u);
    EXPECT_EQ(find_unit(squad, 7, 0, 1), std::nullopt);  // only a named one
    // With a name given, the name alone decides: slot 2 is found although its kind is 7 and not 1.
    EXPECT_EQ(find_unit(squad, 1, 3, 1), 2u);
    // 255 and 254 take the last unit of whatever kind, but pass over the named one in slot 4.
    EXPECT_EQ(find_unit(squad, 255, 0, 0), 3u);
    EXPECT_EQ(find_unit(squad, 254, 0, 0), 3u);
    const std::vector<UnitRecord> hero = {{.kind = 5}};
    // These wide searches do not fall back on the hero, while asking for his kind finds him unless
    // the last argument is 1.
    EXPECT_EQ(find_unit(hero, 255, 0, 0), std::nullopt);
    EXPECT_EQ(find_unit(hero, 5, 0, 0), 0u);
    EXPECT_EQ(find_unit(hero, 5, 0, 1), std::nullopt);
}

TEST(EventWorld, RandomDraws) {
    std::uint32_t state = 0;
    EXPECT_EQ(random_draw(state, 0, 9), 9);  // 328221219 mod 10
    EXPECT_EQ(state, 328221219u);
    // The step is state * 23479589 + 328221219 in 32 bits, wrapping. It is taken even when the
    // range holds one value.
    const std::uint32_t next = 328221219u * 23479589u + 328221219u;
    EXPECT_EQ(random_draw(state, 10, 10), 10);
    EXPECT_EQ(state, next);
    std::uint32_t kept = 77;
    // The count hi - lo + 1 is 2^32 here and wraps to 0. No remainder can be taken by 0, so lo
    // comes back and the state does not step.
    EXPECT_EQ(random_draw(kept, INT32_MIN, INT32_MAX), INT32_MIN + 0);  // c wraps to 0
    EXPECT_EQ(kept, 77u);
    std::uint32_t s = 5;
    const std::int32_t v = random_draw(s, 5, 3);  // lo above hi: c wraps, no fault
    // The count is 3 - 5 + 1 = -1, which as unsigned is 0xFFFFFFFF and still a valid divisor.
    EXPECT_EQ(v, static_cast<std::int32_t>(5 + (s % 0xFFFFFFFFu)));
    std::uint32_t t = 1;
    for (int i = 0; i < 200; ++i) {
        const std::int32_t d = random_draw(t, -3, 3);
        EXPECT_GE(d, -3);
        EXPECT_LE(d, 3);
    }
}

}  // namespace
}  // namespace rules::events::record_test
