/*
 * Reads the older game's events from TOML text into an EventFile and converts a parsed EventSpec
 * into the map model's event. read() parses the text and calls value() on the root; the overload
 * chosen by the C++ type of the target then walks down through records, vectors, optionals and
 * arrays to numbers and strings. Records are driven by two parallel tables, one of key names and
 * one of member pointers, joined by position. A failure at any depth is handed back up, so a
 * caller gets a whole EventFile or one error. to_event() is a separate, later step on one parsed
 * entry.
 */
#include "pack/kam_events/kam_events.h"

#include <toml++/toml.h>

#include <tuple>

namespace pack::kam_events {

namespace {

using toml::Doc;
using toml::Key;
using toml::Read;
using Node = ::toml::node;

// The place of a name here is the index that record() receives for it, so CONDITION_MEMBERS must
// hold the matching field at the same place. The order also belongs to the file format, because a
// record may be written as a bare array of values: moving a key would change what such arrays
// mean.
constexpr std::array<Key, 31> CONDITION_KEYS{{
    {"squad_count"},     {"army_strength"},
    {"army_inactive"},   {"stats_check"},
    {"level"},           {"gold"},
    {"holiness_mana"},   {"buildings_check"},
    {"buildings"},       {"buildings_owner"},
    {"units_check"},     {"units"},
    {"units_named"},     {"units_owner"},
    {"artifacts_check"}, {"artifacts"},
    {"artifacts_owner"}, {"defeated_check"},
    {"defeated_armies"}, {"happened_yes_check"},
    {"happened_yes"},    {"not_happened_check"},
    {"not_happened"},    {"beaten_check"},
    {"beaten_armies"},   {"happened_no_check"},
    {"happened_no"},     {"meet_army"},
    {"army_active"},     {"confirm_question"},
    {"army_at_home"},
}};
// The fields differ in type, so their pointers need a tuple rather than an array; record() unpacks
// it and the type of the chosen member selects the value() overload.
constexpr auto CONDITION_MEMBERS = std::tuple{
    &ConditionsSpec::squad_count,     &ConditionsSpec::army_strength,
    &ConditionsSpec::army_inactive,   &ConditionsSpec::stats_check,
    &ConditionsSpec::level,           &ConditionsSpec::gold,
    &ConditionsSpec::holiness_mana,   &ConditionsSpec::buildings_check,
    &ConditionsSpec::buildings,       &ConditionsSpec::buildings_owner,
    &ConditionsSpec::units_check,     &ConditionsSpec::units,
    &ConditionsSpec::units_named,     &ConditionsSpec::units_owner,
    &ConditionsSpec::artifacts_check, &ConditionsSpec::artifacts,
    &ConditionsSpec::artifacts_owner, &ConditionsSpec::defeated_check,
    &ConditionsSpec::defeated_armies, &ConditionsSpec::happened_yes_check,
    &ConditionsSpec::happened_yes,    &ConditionsSpec::not_happened_check,
    &ConditionsSpec::not_happened,    &ConditionsSpec::beaten_check,
    &ConditionsSpec::beaten_armies,   &ConditionsSpec::happened_no_check,
    &ConditionsSpec::happened_no,     &ConditionsSpec::meet_army,
    &ConditionsSpec::army_active,     &ConditionsSpec::confirm_question,
    &ConditionsSpec::army_at_home,
};

// Paired by position with RESULT_MEMBERS, from `patrol_army` at 0 to `repeat_after_yes` at 30.
// `gold` is index 7 here and 5 among the conditions; the two do not clash, since a record is
// matched against its own table.
constexpr std::array<Key, 31> RESULT_KEYS{{
    {"patrol_army"},
    {"patrol_delta"},
    {"relative_event"},
    {"relative_delay_hours"},
    {"cast_spell"},
    {"picture"},
    {"experience"},
    {"gold"},
    {"mana"},
    {"spells_learned"},
    {"units_add"},
    {"units_add_named"},
    {"units_remove"},
    {"units_remove_named"},
    {"artifacts_add"},
    {"artifacts_remove"},
    {"activate_armies"},
    {"deactivate_army"},
    {"completes_quest"},
    {"delay_hours"},
    {"light_lanterns"},
    {"removed_units_to_army"},
    {"new_hero_class"},
    {"chained_event"},
    {"units_from_army"},
    {"move_to_hero"},
    {"show_army"},
    {"hero_one_hp"},
    {"start_battle_with"},
    {"no_meeting"},
    {"repeat_after_yes"},
}};
constexpr auto RESULT_MEMBERS = std::tuple{
    &ResultsSpec::patrol_army,
    &ResultsSpec::patrol_delta,
    &ResultsSpec::relative_event,
    &ResultsSpec::relative_delay_hours,
    &ResultsSpec::cast_spell,
    &ResultsSpec::picture,
    &ResultsSpec::experience,
    &ResultsSpec::gold,
    &ResultsSpec::mana,
    &ResultsSpec::spells_learned,
    &ResultsSpec::units_add,
    &ResultsSpec::units_add_named,
    &ResultsSpec::units_remove,
    &ResultsSpec::units_remove_named,
    &ResultsSpec::artifacts_add,
    &ResultsSpec::artifacts_remove,
    &ResultsSpec::activate_armies,
    &ResultsSpec::deactivate_army,
    &ResultsSpec::completes_quest,
    &ResultsSpec::delay_hours,
    &ResultsSpec::light_lanterns,
    &ResultsSpec::removed_units_to_army,
    &ResultsSpec::new_hero_class,
    &ResultsSpec::chained_event,
    &ResultsSpec::units_from_army,
    &ResultsSpec::move_to_hero,
    &ResultsSpec::show_army,
    &ResultsSpec::hero_one_hp,
    &ResultsSpec::start_battle_with,
    &ResultsSpec::no_meeting,
    &ResultsSpec::repeat_after_yes,
};

// Order matters here as well: an entry written as [1, 2, 100] sets group_colour to 1, kind to 2
// and start_time to 100, and leaves the other fields at their defaults.
constexpr std::array<Key, 18> EVENT_KEYS{{
    {"group_colour"},
    {"kind"},
    {"start_time"},
    {"repeat"},
    {"duration"},
    {"archetype"},
    {"conditions"},
    {"results"},
    {"subordinate"},
    {"once"},
    {"unknown_23"},
    {"unknown_27"},
    {"unknown_87"},
    {"unknown_91"},
    {"generate_battle_army"},
    {"unknown_151"},
    {"unknown_165"},
    {"flags"},
}};
// `conditions` (index 6), `results` (7) and `flags` (17) are records themselves, so reading them
// enters record() again with another pair of tables.
constexpr auto EVENT_MEMBERS = std::tuple{
    &EventSpec::group_colour, &EventSpec::kind,        &EventSpec::start_time,
    &EventSpec::repeat,       &EventSpec::duration,    &EventSpec::archetype,
    &EventSpec::conditions,   &EventSpec::results,     &EventSpec::subordinate,
    &EventSpec::once,         &EventSpec::unknown_23,  &EventSpec::unknown_27,
    &EventSpec::unknown_87,   &EventSpec::unknown_91,  &EventSpec::generate_battle_army,
    &EventSpec::unknown_151,  &EventSpec::unknown_165, &EventSpec::flags,
};

// The one-key tables follow the same pairing but have no size check below, so a key added to one
// needs its member added by hand.
constexpr std::array<Key, 1> FLAGS_KEYS{{{"raw"}}};
constexpr auto FLAGS_MEMBERS = std::tuple{&FlagsSpec::raw};
constexpr std::array<Key, 1> FILE_KEYS{{{"event"}}};
constexpr auto FILE_MEMBERS = std::tuple{&EventFile::event};

// These compare table sizes, not order or names. Two swapped members would still compile, as their
// types all have a value() overload, and would put values into the wrong fields.
static_assert(std::tuple_size_v<decltype(CONDITION_MEMBERS)> == CONDITION_KEYS.size());
static_assert(std::tuple_size_v<decltype(RESULT_MEMBERS)> == RESULT_KEYS.size());
static_assert(std::tuple_size_v<decltype(EVENT_MEMBERS)> == EVENT_KEYS.size());

// Declared ahead of the templates below because those call value() on element types. The overloads
// sit in an unnamed namespace that argument-dependent lookup does not search, so a template finds
// just the ones declared before it.
Read<void> value(const Doc& doc, const Node& v, std::uint8_t& out);
Read<void> value(const Doc& doc, const Node& v, std::int8_t& out);
Read<void> value(const Doc& doc, const Node& v, std::uint16_t& out);
Read<void> value(const Doc& doc, const Node& v, std::int16_t& out);
Read<void> value(const Doc& doc, const Node& v, std::uint32_t& out);
Read<void> value(const Doc& doc, const Node& v, std::string& out);
Read<void> value(const Doc& doc, const Node& v, ConditionsSpec& out);
Read<void> value(const Doc& doc, const Node& v, ResultsSpec& out);
Read<void> value(const Doc& doc, const Node& v, FlagsSpec& out);
Read<void> value(const Doc& doc, const Node& v, EventSpec& out);
Read<void> value(const Doc& doc, const Node& v, EventFile& out);

template <class T>
Read<void> number(const Doc& doc, const Node& v, T& out, std::int64_t lo, std::int64_t hi,
                  std::string_view expected) {
    // The range check happens in 64 bits, before narrowing, which is what keeps the cast below
    // from losing anything: 256 for a u8 is refused here instead of becoming 0.
    auto n = doc.integer(v, lo, hi, expected);
    if (!n) return base::err(std::move(n.error()));
    out = static_cast<T>(*n);
    return {};
}

Read<void> value(const Doc& doc, const Node& v, std::uint8_t& out) {
    return number(doc, v, out, 0, UINT8_MAX, "u8");
}
Read<void> value(const Doc& doc, const Node& v, std::int8_t& out) {
    return number(doc, v, out, INT8_MIN, INT8_MAX, "i8");
}
Read<void> value(const Doc& doc, const Node& v, std::uint16_t& out) {
    return number(doc, v, out, 0, UINT16_MAX, "u16");
}
Read<void> value(const Doc& doc, const Node& v, std::int16_t& out) {
    return number(doc, v, out, INT16_MIN, INT16_MAX, "i16");
}
Read<void> value(const Doc& doc, const Node& v, std::uint32_t& out) {
    // The bound 4294967295 does not fit a signed 32-bit integer, one reason the limits are passed
    // as 64-bit values.
    return number(doc, v, out, 0, UINT32_MAX, "u32");
}
Read<void> value(const Doc& doc, const Node& v, std::string& out) {
    auto s = doc.string(v);
    if (!s) return base::err(std::move(s.error()));
    out = std::move(*s);
    return {};
}

// The first N elements of an array of at least N.
template <class T, std::size_t N>
Read<void> value(const Doc& doc, const Node& v, std::array<T, N>& out) {
    const std::string expected = "an array of length " + std::to_string(N);
    const auto* arr = v.as_array();
    if (!arr) return base::err(doc.error(v, toml::invalid_type(v, expected)));
    // For N = 2, [7] is refused with "invalid length 1, expected an array of length 2", while [7,
    // 8, 9] passes and gives 7 and 8.
    if (arr->size() < N)
        return base::err(doc.error(
            v, "invalid length " + std::to_string(arr->size()) + ", expected " + expected));
    // Elements from N on are never looked at, so even one of a wrong type there goes unnoticed.
    // The first bad element ends the loop.
    for (std::size_t i = 0; i < N; ++i)
        if (auto r = value(doc, *arr->get(i), out[i]); !r) return r;
    return {};
}

template <class T>
Read<void> value(const Doc& doc, const Node& v, std::optional<T>& out) {
    // Engaged before reading, so that the inner overload has an object to fill. A key that is
    // absent never gets here and leaves the optional empty, which to_event() relies on for
    // `flags`.
    out.emplace();
    return value(doc, v, *out);
}

template <class T>
Read<void> value(const Doc& doc, const Node& v, std::vector<T>& out) {
    out.clear();
    return doc.array(v, [&](const Node& e) -> Read<void> {
        // The element is added first and filled in place. If its read fails, a half-filled element
        // stays in `out`, which does no harm because the error makes read() drop the whole result.
        out.emplace_back();
        return value(doc, e, out.back());
    });
}

// A record of optional keys, each read into its member; an array of its
// values may stop anywhere.
template <class R, class Members>
Read<void> record(const Doc& doc, const Node& v, std::string_view name, std::span<const Key> keys,
                  const Members& members, R& out) {
    return doc.record(
        v, name, keys,
        [&](std::size_t index, const Node& field) -> Read<void> {
            Read<void> result;
            // Turns the run-time index into a compile-time member. The fold visits the members
            // from left to right, counting with `i`, and reads the field into the one whose count
            // equals `index`: for an event, index 2 passes two members by and reads into
            // start_time. The increment must run for the members passed by too, or the count would
            // stall.
            std::size_t i = 0;
            std::apply(
                [&](auto... member) {
                    ((i++ == index ? (void)(result = value(doc, field, out.*member)) : (void)0),
                     ...);
                },
                members);
            return result;
        },
        0);
}

Read<void> value(const Doc& doc, const Node& v, ConditionsSpec& out) {
    return record(doc, v, "struct ConditionsSpec", CONDITION_KEYS, CONDITION_MEMBERS, out);
}
Read<void> value(const Doc& doc, const Node& v, ResultsSpec& out) {
    return record(doc, v, "struct ResultsSpec", RESULT_KEYS, RESULT_MEMBERS, out);
}
Read<void> value(const Doc& doc, const Node& v, FlagsSpec& out) {
    return record(doc, v, "struct FlagsSpec", FLAGS_KEYS, FLAGS_MEMBERS, out);
}
Read<void> value(const Doc& doc, const Node& v, EventSpec& out) {
    return record(doc, v, "struct EventSpec", EVENT_KEYS, EVENT_MEMBERS, out);
}
Read<void> value(const Doc& doc, const Node& v, EventFile& out) {
    return record(doc, v, "struct EventFile", FILE_KEYS, FILE_MEMBERS, out);
}

std::uint16_t pair(const std::array<std::uint8_t, 2>& b) {
    // Both bytes are promoted to int before the shift, so the high one is not lost: {1, 2} gives 1
    // + 2 * 256 = 513.
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

}  // namespace

// The texts are taken by value and moved into the event. The spec itself is left unchanged, so it
// can be converted again with other texts.
ka::kam::Event EventSpec::to_event(std::string title, std::string question,
                                   std::string message) const {
    ka::kam::Event e;
    e.title = std::move(title);
    e.question = std::move(question);
    e.message = std::move(message);
    // The older game's split of the text after a title's "%".
    if (flags) e.flag_script = ka::kam::FlagScript::from_title("%" + flags->raw);
    // The remaining fields are copied one by one, so a field added to EventSpec is lost on
    // conversion until it gets a line here as well as its key and member above.
    e.group_colour = group_colour;
    e.kind = kind;
    e.start_time = start_time;
    e.repeat = repeat;
    e.duration = duration;
    e.archetype = archetype;
    e.subordinate = subordinate;
    e.once = once;
    e.generate_battle_army = generate_battle_army;
    e.unknown_23 = pair(unknown_23);
    e.unknown_27 = pair(unknown_27);
    e.unknown_87 = pair(unknown_87);
    e.unknown_91 = pair(unknown_91);
    e.unknown_151 = unknown_151;
    e.unknown_165 = unknown_165;

    // Both blocks are already the map model's own types, so plain assignment carries over all of
    // their fields.
    e.conditions = conditions;
    e.results = results;
    return e;
}

Read<EventFile> read(std::string_view text) {
    return toml::guarded<EventFile>([&]() -> Read<EventFile> {
        auto doc = Doc::parse(text);
        if (!doc) return base::err(std::move(doc.error()));
        EventFile out;
        // The nodes belong to `doc`, which lives until this lambda returns, while `out` owns its
        // strings and numbers and can outlive it.
        if (auto r = value(*doc, doc->root(), out); !r) return base::err(std::move(r.error()));
        return out;
    });
}

}  // namespace pack::kam_events
