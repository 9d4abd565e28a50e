/*
 * Converts the event engine's state to and from JSON. Structs with several keys go through tables,
 * single-number types are written as that bare number, and an Edit becomes a three-element array.
 * The flag string takes its own route: writing turns its raw bytes into text through a table of
 * 256 characters, and reading encodes a text, or a list of texts, back into bytes.
 */
#include "rules/events/state.h"

#include <array>
#include <span>
#include <tuple>

#include "ka/text.h"
#include "record/record.h"

namespace rules::events {

namespace {

// The list form that read_flags accepts is never written; saving puts out one text, with any 0xA0
// bytes in it as characters.
void write_flags(record::Writer& out, const std::string& bytes) {
    out.write_string(flags_text(bytes));
}

constexpr std::string_view FLAGS_MISMATCH = "data did not match any variant of untagged enum Saved";

// Each text of a list is encoded on its own and the last one is closed by 0xA0 too: ["ab","c"]
// gives the bytes 61 62 A0 63 A0, and an empty list gives none. If a later element fails, bytes
// keeps what was read before it.
bool read_flags(record::Reader& in, std::string& bytes) {
    std::string text;
    switch (in.peek()) {
        case record::Reader::Kind::String:
            if (!in.read_string(text)) return false;
            bytes = flags_bytes(text);
            return true;
        case record::Reader::Kind::Array:
            if (!in.begin_array({})) return false;
            // The loop only appends, so earlier contents have to go first.
            bytes.clear();
            while (in.next_element()) {
                if (in.peek() != record::Reader::Kind::String)
                    return in.fail(std::string(FLAGS_MISMATCH));
                if (!in.read_string(text)) return false;
                bytes += flags_bytes(text);
                bytes.push_back(static_cast<char>(0xA0));
            }
            // The end of the loop alone does not count as success; the reader's own state decides.
            return in.ok();
        default:
            // A failed skip returns at once, without raising the mismatch message.
            if (!in.skip()) return false;
            return in.fail(std::string(FLAGS_MISMATCH));
    }
}

constexpr auto FIRED = record::table<Fired>("Fired", record::key("event", &Fired::event),
                                            record::key("message", &Fired::message));
constexpr auto ITEMS_LOST = record::table<ItemsLost>(
    "ItemsLost", record::key("event", &ItemsLost::event), record::key("items", &ItemsLost::items));
constexpr auto UNITS_LOST = record::table<UnitsLost>(
    "UnitsLost", record::key("event", &UnitsLost::event), record::key("units", &UnitsLost::units));
constexpr auto MEETING_ARMY =
    record::table<MeetingArmy>("MeetingArmy", record::key("event", &MeetingArmy::event),
                               record::key("army", &MeetingArmy::army));
constexpr auto QUEST_COMPLETED =
    record::table<QuestCompleted>("QuestCompleted", record::key("quest", &QuestCompleted::quest),
                                  record::key("by", &QuestCompleted::by));
constexpr auto EVENT_STATE = record::table<EventState>(
    "EventState", record::key("answer", &EventState::answer).or_default(),
    record::key("times", &EventState::times), record::key("start", &EventState::start).or_default(),
    record::key("last_fired", &EventState::last_fired).or_default(),
    record::key("odd_answer", &EventState::odd_answer).or_default());
// The flags key has its own reader and writer because the string holds single-byte text, not
// UTF-8. A new key added without or_default would stop saves that lack it from loading.
constexpr auto ENGINE_STATE = record::table<EngineState>(
    "EventEngine", record::key("state", &EngineState::state),
    record::key("flags", &EngineState::flags).with(read_flags, write_flags),
    record::key("journal", &EngineState::journal),
    record::key("completed", &EngineState::completed),
    record::key("pending", &EngineState::pending).or_default(),
    record::key("last_place", &EngineState::last_place).or_default(),
    record::key("fresh_visit", &EngineState::fresh_visit).or_default(),
    record::key("meeting", &EngineState::meeting).or_default(),
    record::key("last_met", &EngineState::last_met).or_default(),
    record::key("ended", &EngineState::ended).or_default(),
    record::key("edits", &EngineState::edits).or_default(),
    record::key("branch", &EngineState::branch).or_default(),
    record::key("random_digit", &EngineState::random_digit).or_default(),
    record::key("tutorial_done", &EngineState::tutorial_done).or_default(),
    record::key("window", &EngineState::window).or_default());

// The character of each byte.
const std::array<std::string, 256>& byte_chars() {
    // Built once, on the first call, then shared. With an entry for each of the 256 byte values,
    // lookups need no bounds check.
    static const std::array<std::string, 256> chars = [] {
        std::array<std::string, 256> out;
        for (std::size_t b = 0; b < out.size(); ++b) {
            const auto byte = static_cast<std::uint8_t>(b);
            out[b] = ka::text::decode(std::span<const std::uint8_t>(&byte, 1));
        }
        return out;
    }();
    return chars;
}

}  // namespace

std::string flags_text(std::string_view bytes) {
    const auto& chars = byte_chars();
    std::string out;
    // Two bytes fit a Cyrillic letter in UTF-8; a longer character, such as the three-byte euro
    // sign, can only make the string grow.
    out.reserve(bytes.size() * 2);
    // Where char is signed, byte 0xC0 is -64 and without the cast would index outside the table.
    for (char c : bytes) out += chars[static_cast<unsigned char>(c)];
    return out;
}

std::string flags_bytes(std::string_view text) {
    const std::vector<std::uint8_t> bytes = ka::text::encode_any(text);
    return std::string(bytes.begin(), bytes.end());
}

void to_json(record::Writer& out, const Building& v) {
    out.write(v.number);
}
bool from_json(record::Reader& in, Building& v) {
    return in.read(v.number);
}
void to_json(record::Writer& out, const Point& v) {
    out.write(v.id);
}
bool from_json(record::Reader& in, Point& v) {
    return in.read(v.id);
}

// Defines both directions for a struct whose one saved field is event; the number goes out without
// a key.
#define MORVEK_ONE_EVENT(TYPE)                         \
    void to_json(record::Writer& out, const TYPE& v) { \
        out.write(v.event);                            \
    }                                                  \
    bool from_json(record::Reader& in, TYPE& v) {      \
        return in.read(v.event);                       \
    }

MORVEK_ONE_EVENT(Question)
MORVEK_ONE_EVENT(Declined)
MORVEK_ONE_EVENT(QuestAdded)
MORVEK_ONE_EVENT(Victory)
MORVEK_ONE_EVENT(Defeat)
MORVEK_ONE_EVENT(ChainCut)

#undef MORVEK_ONE_EVENT

RECORD_CODEC(Fired, FIRED)
RECORD_CODEC(ItemsLost, ITEMS_LOST)
RECORD_CODEC(UnitsLost, UNITS_LOST)
RECORD_CODEC(MeetingArmy, MEETING_ARMY)
RECORD_CODEC(QuestCompleted, QUEST_COMPLETED)
RECORD_CODEC(EventState, EVENT_STATE)
RECORD_CODEC(EngineState, ENGINE_STATE)

void to_json(record::Writer& out, const Edit& v) {
    out.begin_array();
    out.write(v.event);
    out.write(v.field);
    // A value of -1 is written as 18446744073709551615, and the cast in from_json turns it back
    // into -1.
    out.write(static_cast<std::uint64_t>(v.value));
    out.end_array();
}

bool from_json(record::Reader& in, Edit& v) {
    // The triple is read whole before v is touched, so a failed read leaves v unchanged. Its
    // element order must match to_json.
    std::tuple<std::uint16_t, std::uint16_t, std::uint64_t> t;
    if (!in.read(t)) return false;
    v.event = std::get<0>(t);
    v.field = std::get<1>(t);
    v.value = static_cast<std::int64_t>(std::get<2>(t));
    return true;
}

}  // namespace rules::events
