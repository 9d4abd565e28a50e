/*
 * Reads and writes single fields of a map event by their byte offset in the older game's record.
 * FIELD_SHAPES says where a field starts and how wide it is, while each_member ties those offsets
 * to the members of the event. field and write_field look up the shape, then go byte by byte,
 * lowest byte first, through field_byte and set_field_byte, which search each_member for the
 * member covering the offset. The shape table and the offsets in each_member describe one layout,
 * so a change to one needs the same change in the other.
 */
#include "rules/events/fields.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "ka/kam.h"

namespace rules::events {

namespace {

// Shape of the field at one offset. The later bytes of a wider field keep size 0, which is how
// field tells a start from a middle.
struct FieldShape {
    std::uint8_t size = 0;  // 0: no field starts here
    bool is_signed = false;
};

// The field table: where each field starts, its size and signedness.
constexpr std::array<FieldShape, RUN_STATE_FIRST> FIELD_SHAPES = [] {
    std::array<FieldShape, RUN_STATE_FIRST> t{};
    // Every byte starts as an unsigned one-byte field; the calls below replace just the wider or
    // signed ones.
    for (auto& f : t) f = {1, false};
    // Marks a field of several bytes: the first byte gets the size, the rest get 0. wide(2, 4,
    // false) gives code 2 size 4 and codes 3, 4 and 5 size 0.
    auto wide = [&](std::uint16_t code, std::uint8_t size, bool is_signed) {
        t[code] = {size, is_signed};
        for (std::uint8_t i = 1; i < size; ++i) t[code + i] = {0, false};
    };
    wide(2, 4, false);   // start_time
    wide(6, 2, false);   // repeat
    wide(8, 2, false);   // duration
    wide(11, 2, true);   // squad_count
    wide(13, 2, true);   // army_strength
    t[17] = {1, true};   // patrol_delta
    wide(19, 2, true);   // level
    wide(21, 2, true);   // condition gold
    wide(25, 2, true);   // holiness_mana
    wide(57, 2, false);  // happened_yes 1, 2
    wide(59, 2, false);
    wide(62, 2, false);  // not_happened 1, 2
    wide(64, 2, false);
    wide(70, 2, false);  // happened_no 1, 2
    wide(72, 2, false);
    wide(77, 2, false);                                              // relative_event
    wide(79, 2, false);                                              // relative_delay_hours
    wide(83, 2, true);                                               // experience
    wide(85, 2, true);                                               // result gold
    wide(89, 2, true);                                               // result mana
    wide(124, 2, false);                                             // completes_quest
    wide(126, 2, false);                                             // delay_hours
    for (std::uint16_t c = 128; c < 136; c += 2) wide(c, 2, false);  // light_lanterns
    wide(138, 2, false);                                             // chained_event
    return t;
}();

// Calls f(offset, member) for each member of the event's record bytes
// below 156, as the map reader lays them out.
template <class E, class F>
void each_member(E& e, F&& f) {
    // For a const event these references are const too, so one list of offsets serves both reading
    // and writing.
    auto& c = e.conditions;
    auto& x = e.results;
    f(0, e.group_colour);
    f(1, e.kind);
    f(2, e.start_time);
    f(6, e.repeat);
    f(8, e.duration);
    f(10, e.archetype);
    f(11, c.squad_count);
    f(13, c.army_strength);
    f(15, c.army_inactive);
    f(16, x.patrol_army);
    f(17, x.patrol_delta);
    f(18, c.stats_check);
    f(19, c.level);
    f(21, c.gold);
    f(23, e.unknown_23);
    f(25, c.holiness_mana);
    f(27, e.unknown_27);
    f(29, c.buildings_check);
    f(30, c.buildings);
    f(33, c.buildings_owner);
    f(36, c.units_check);
    f(37, c.units);
    f(40, c.units_named);
    f(43, c.units_owner);
    f(46, c.artifacts_check);
    f(47, c.artifacts);
    f(50, c.artifacts_owner);
    f(53, c.defeated_check);
    f(54, c.defeated_armies);
    f(56, c.happened_yes_check);
    f(57, c.happened_yes);
    f(61, c.not_happened_check);
    f(62, c.not_happened);
    f(66, c.beaten_check);
    f(67, c.beaten_armies);
    f(69, c.happened_no_check);
    f(70, c.happened_no);
    f(74, c.meet_army);
    f(75, c.army_active);
    f(76, c.confirm_question);
    f(77, x.relative_event);
    f(79, x.relative_delay_hours);
    f(81, x.cast_spell);
    f(82, x.picture);
    f(83, x.experience);
    f(85, x.gold);
    f(87, e.unknown_87);
    f(89, x.mana);
    f(91, e.unknown_91);
    f(93, x.spells_learned);
    f(97, x.units_add);
    f(101, x.units_add_named);
    f(105, x.units_remove);
    f(109, x.units_remove_named);
    f(113, x.artifacts_add);
    f(117, x.artifacts_remove);
    f(121, x.activate_armies);
    f(123, x.deactivate_army);
    f(124, x.completes_quest);
    f(126, x.delay_hours);
    f(128, x.light_lanterns);
    f(136, x.removed_units_to_army);
    f(137, x.new_hero_class);
    f(138, x.chained_event);
    f(140, e.subordinate);
    f(141, e.once);
    f(142, x.units_from_army);
    f(143, x.move_to_hero);
    f(144, x.show_army);
    f(145, x.hero_one_hp);
    f(146, c.army_at_home);
    f(147, x.start_battle_with);
    f(148, x.no_meeting);
    f(149, x.repeat_after_yes);
    f(150, e.generate_battle_army);
    f(151, e.unknown_151);  // 151 to 155 here; its later bytes are run state
}

template <class T>
constexpr std::size_t width_of() {
    using U = std::remove_const_t<T>;
    // An integer counts its own size, an array its length times the element size: four 16-bit
    // values make 8 bytes.
    if constexpr (std::is_integral_v<U>) {
        return sizeof(U);
    } else {
        return std::tuple_size_v<U> * sizeof(typename U::value_type);
    }
}

template <class T>
std::uint8_t byte_of(const T& member, std::size_t i) {
    if constexpr (std::is_integral_v<T>) {
        // Shifting makes byte 0 the lowest one whatever the byte order of the host. A negative
        // member is sign-extended by the cast, so its bytes are those of its two's complement
        // form.
        return static_cast<std::uint8_t>(static_cast<std::uint64_t>(member) >> (8 * i));
    } else {
        // In an array, i / w picks the element and i % w the byte within it: byte 3 of 16-bit
        // values is the high byte of element 1.
        constexpr std::size_t w = sizeof(typename T::value_type);
        return byte_of(member[i / w], i % w);
    }
}

template <class T>
void set_byte_of(T& member, std::size_t i, std::uint8_t v) {
    if constexpr (std::is_integral_v<T>) {
        const auto shift = 8 * i;
        // Clears the one byte before the new one is merged in, so the neighbouring bytes of the
        // member survive. The cast back to T drops the bits above its width.
        const auto mask = static_cast<std::uint64_t>(0xFF) << shift;
        const auto value =
            (static_cast<std::uint64_t>(member) & ~mask) | (static_cast<std::uint64_t>(v) << shift);
        member = static_cast<T>(value);
    } else {
        constexpr std::size_t w = sizeof(typename T::value_type);
        set_byte_of(member[i / w], i % w, v);
    }
}

// Finds the member whose range covers offset and changes one byte of it. An offset that no member
// covers changes nothing.
void set_field_byte(ka::kam::Event& event, std::uint16_t offset, std::uint8_t v) {
    bool done = false;
    each_member(event, [&](std::size_t at, auto& member) {
        using T = std::remove_reference_t<decltype(member)>;
        // The range is half open: a two-byte member at 19 takes offsets 19 and 20. After a hit,
        // the remaining calls return at once.
        if (done || offset < at || offset >= at + width_of<T>()) return;
        set_byte_of(member, offset - at, v);
        done = true;
    });
}

}  // namespace

// Same search as set_field_byte, but reading; the result stays 0 when no member covers the offset.
std::uint8_t field_byte(const ka::kam::Event& event, std::uint16_t offset) {
    std::uint8_t out = 0;
    bool done = false;
    each_member(event, [&](std::size_t at, const auto& member) {
        using T = std::remove_cvref_t<decltype(member)>;
        if (done || offset < at || offset >= at + width_of<T>()) return;
        out = byte_of(member, offset - at);
        done = true;
    });
    return out;
}

std::optional<FieldValue> field(const ka::kam::Event& event, std::uint16_t code) {
    // The bound is tested first, because the second test indexes the table. Codes inside a wider
    // field have size 0 and give no value.
    if (code >= FIELD_SHAPES.size() || FIELD_SHAPES[code].size == 0) return std::nullopt;
    const FieldShape shape = FIELD_SHAPES[code];
    std::uint64_t raw = 0;
    for (std::uint8_t i = 0; i < shape.size; ++i) {
        // Joins the bytes with the lowest first: 0x34 at code and 0x12 at code + 1 give 0x1234.
        raw |= static_cast<std::uint64_t>(field_byte(event, static_cast<std::uint16_t>(code + i)))
               << (8 * i);
    }
    std::int64_t value = static_cast<std::int64_t>(raw);
    if (shape.is_signed) {
        const std::uint64_t sign = std::uint64_t{1} << (8 * shape.size - 1);
        // Sign-extends from the field's own width. For two bytes, raw 0xFFFE ^ 0x8000 is 0x7FFE,
        // and 32766 - 32768 gives -2.
        value = static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign);
    }
    return FieldValue{shape.size, shape.is_signed, value};
}

void write_field(ka::kam::Event& event, std::uint16_t code, std::int64_t value) {
    // at() throws std::out_of_range for codes from 156 up. A code inside a wider field has size 0,
    // so the loop below writes nothing.
    const FieldShape shape = FIELD_SHAPES.at(code);
    const auto raw = static_cast<std::uint64_t>(value);
    for (std::uint8_t i = 0; i < shape.size; ++i) {
        // Stores just the low bytes of the value: -2 in a two-byte field becomes 0xFE, 0xFF.
        // Higher bits are dropped without a check, so callers clamp first.
        set_field_byte(event, static_cast<std::uint16_t>(code + i),
                       static_cast<std::uint8_t>(raw >> (8 * i)));
    }
}

// Two signed bytes give -32768 to 32767, one unsigned byte 0 to 255. The size must be a real field
// size, since size 0 would make the signed shift invalid.
std::int64_t clamp_to_field(std::uint8_t size, bool is_signed, std::int64_t value) {
    const unsigned bits = 8u * size;
    if (is_signed) {
        const std::int64_t hi = (std::int64_t{1} << (bits - 1)) - 1;
        return std::clamp(value, -hi - 1, hi);
    }
    return std::clamp<std::int64_t>(value, 0, (std::int64_t{1} << bits) - 1);
}

std::optional<std::uint16_t> field_holding(std::uint16_t offset) {
    if (offset >= FIELD_SHAPES.size()) return std::nullopt;
    // No field is wider than 4 bytes, so looking back at most 3 is enough. Offset 4 passes codes 4
    // and 3, both size 0, and stops at code 2, whose size 4 is greater than back 2.
    for (std::uint16_t back = 0; back < 4 && back <= offset; ++back) {
        const FieldShape s = FIELD_SHAPES[offset - back];
        if (s.size > back) return static_cast<std::uint16_t>(offset - back);
        // A field that starts here but ends before offset cannot hold it, and nothing further back
        // could reach past it.
        if (s.size != 0) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace rules::events
