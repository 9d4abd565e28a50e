/*
 * Converts the event outcomes to and from their saved form. Outcomes with two members go through a
 * constexpr table that names their keys and serves both writing and reading. Those with one event
 * number are written as that bare number, without an object around it. Readers pass on the success
 * or failure of the underlying read.
 */
#include "rules/events/outcome.h"

#include "record/record.h"

namespace rules::events {
namespace {
// Key names are part of the saved form; changing one here changes the writer and the reader
// together.
constexpr auto FIRED = record::table<Fired>("Fired", record::key("event", &Fired::event),
                                            record::key("message", &Fired::message));
// The list of codes is stored whole, in the order in which the items were taken.
constexpr auto ITEMS_LOST = record::table<ItemsLost>(
    "ItemsLost", record::key("event", &ItemsLost::event), record::key("items", &ItemsLost::items));
constexpr auto UNITS_LOST = record::table<UnitsLost>(
    "UnitsLost", record::key("event", &UnitsLost::event), record::key("units", &UnitsLost::units));
constexpr auto MEETING_ARMY =
    record::table<MeetingArmy>("MeetingArmy", record::key("event", &MeetingArmy::event),
                               record::key("army", &MeetingArmy::army));
// Uses quest and by where the other tables have event, because two events are involved: the one
// completed and the one completing it.
constexpr auto QUEST_COMPLETED =
    record::table<QuestCompleted>("QuestCompleted", record::key("quest", &QuestCompleted::quest),
                                  record::key("by", &QuestCompleted::by));
}  // namespace

void to_json(record::Writer& out, const Fired& v) {
    FIRED.write(out, v);
}
bool from_json(record::Reader& in, Fired& v) {
    return FIRED.read(in, v);
}
void to_json(record::Writer& out, const ItemsLost& v) {
    ITEMS_LOST.write(out, v);
}
bool from_json(record::Reader& in, ItemsLost& v) {
    return ITEMS_LOST.read(in, v);
}
void to_json(record::Writer& out, const UnitsLost& v) {
    UNITS_LOST.write(out, v);
}
bool from_json(record::Reader& in, UnitsLost& v) {
    return UNITS_LOST.read(in, v);
}
void to_json(record::Writer& out, const MeetingArmy& v) {
    MEETING_ARMY.write(out, v);
}
bool from_json(record::Reader& in, MeetingArmy& v) {
    return MEETING_ARMY.read(in, v);
}
void to_json(record::Writer& out, const QuestCompleted& v) {
    QUEST_COMPLETED.write(out, v);
}
bool from_json(record::Reader& in, QuestCompleted& v) {
    return QUEST_COMPLETED.read(in, v);
}

// The variants written as their bare event number.
void to_json(record::Writer& out, const Question& v) {
    // No key is written, so a second member added to Question would be lost until this pair moves
    // to a table.
    out.write(v.event);
}
bool from_json(record::Reader& in, Question& v) {
    // Reads straight into the member; the result tells the caller whether a number was there.
    return in.read(v.event);
}
void to_json(record::Writer& out, const Declined& v) {
    out.write(v.event);
}
bool from_json(record::Reader& in, Declined& v) {
    return in.read(v.event);
}
void to_json(record::Writer& out, const QuestAdded& v) {
    out.write(v.event);
}
bool from_json(record::Reader& in, QuestAdded& v) {
    return in.read(v.event);
}
void to_json(record::Writer& out, const Victory& v) {
    out.write(v.event);
}
bool from_json(record::Reader& in, Victory& v) {
    return in.read(v.event);
}
void to_json(record::Writer& out, const Defeat& v) {
    out.write(v.event);
}
bool from_json(record::Reader& in, Defeat& v) {
    return in.read(v.event);
}
void to_json(record::Writer& out, const ChainCut& v) {
    // The number is that of the event left unopened.
    out.write(v.event);
}
bool from_json(record::Reader& in, ChainCut& v) {
    return in.read(v.event);
}

}  // namespace rules::events
