/*
 * Turns a map's bytes into a Scenario and back. A payload is a 303-byte header, a section of
 * terrain runs, five sections of fixed-size records, NUL-ended texts, then pictures. The layout
 * templates list each record's fields once, and Get or Put walks them to read or write. On the way
 * in, payload_limit checks the header first, then parse follows the section lengths in order with
 * a Cursor, jumps to the text offset and takes the pictures last. to_payload runs its checks
 * before it writes anything, and emits the same order. scan_map shares parse but can stop the
 * unpacking at a large scenario picture.
 */
#include "ka/kam.h"

#include <fmt/format.h>

#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "base/regular_file.h"
#include "ka/container.h"
#include "ka/gfx.h"
#include "ka/kam/scan.h"
#include "ka/text.h"

namespace ka::kam {

namespace {

// The terrain section starts right after these bytes. The header has no field for its own size, so
// reading and writing both count from this constant.
constexpr std::size_t HEADER_SIZE = 303;
constexpr std::size_t OBJECT_SIZE = 6;
constexpr std::size_t BUILDING_SIZE = 358;
constexpr std::size_t ARMY_SIZE = 89;
constexpr std::size_t POINT_SIZE = 99;
constexpr std::size_t EVENT_SIZE = 171;
// Between the Event fields at 151 and 165 stands a 16-bit length that the Event layout leaves out.
// parse and to_payload handle it on their own, because it describes the event's picture and is no
// field of Event.
constexpr std::size_t EVENT_PICTURE_LENGTH_AT = 163;
// The largest size the 16-bit length at 163 can state. to_payload refuses a longer event picture,
// and PictureHead uses the same number as the size above which a scenario picture is worth
// stopping at.
constexpr std::size_t MAX_EVENT_PICTURE = 0xFFFF;
// What a payload's texts may take, since the header holds no length for
// them: so much for each text the header implies, and TEXTS_OVER more.
constexpr std::uint64_t TEXT_ALLOWANCE = 16 * 1024;
constexpr std::uint64_t TEXTS_OVER = 64 * 1024;
// The first bytes of a picture, which hold its size: 16 of a LIT picture's,
// 26 of a bitmap's.
constexpr std::size_t PICTURE_HEAD = 32;
// Written at byte 0, with FORMAT right behind it at byte 8. FORMAT's second byte, 0x34, therefore
// lands at byte 9, the one payload_limit tests: it must be above 0x33.
constexpr std::array<std::uint8_t, 8> SIGNATURE = {'M', 'a', 'p', 'L', 'D', 'V', ' ', 'V'};
constexpr std::array<std::uint8_t, 4> FORMAT = {0x2E, 0x34, 0x0D, 0x0A};
// Written between the last event record and the first text. The text offset in the header points
// just past it, so parse, which seeks to that offset, never looks at these bytes.
constexpr std::array<std::uint8_t, 8> TEXT_MARKER = {0x08, 0x3E, 0x2D, 0x54,
                                                     0x65, 0x78, 0x74, 0x2D};

// --- Field layouts -------------------------------------------------------
//
// Each record's fields with their offsets, once for reading and writing:
// `io(offset, field)` reads or writes the field at its own width.

template <class T>
concept Nested =
    std::same_as<T, TroopSlot> || std::same_as<T, BarracksSlot> || std::same_as<T, HeroClass>;

// Bytes a field takes in a record, which need not match sizeof for the nested structs. The general
// template has no definition, so an array of an unlisted element type fails to compile instead of
// getting a wrong stride.
template <class T>
struct WireSize;
template <>
struct WireSize<std::uint8_t> : std::integral_constant<std::size_t, 1> {};
template <>
struct WireSize<std::int8_t> : std::integral_constant<std::size_t, 1> {};
template <>
struct WireSize<std::uint16_t> : std::integral_constant<std::size_t, 2> {};
template <>
struct WireSize<std::int16_t> : std::integral_constant<std::size_t, 2> {};
template <>
struct WireSize<std::uint32_t> : std::integral_constant<std::size_t, 4> {};
template <>
struct WireSize<TroopSlot> : std::integral_constant<std::size_t, 3> {};
template <>
struct WireSize<BarracksSlot> : std::integral_constant<std::size_t, 3> {};
// Has to agree with the HeroClass layout and with the header: three classes from offset 60 take 3
// * 50 = 150 bytes and end at 210, where the victory event begins.
template <>
struct WireSize<HeroClass> : std::integral_constant<std::size_t, 50> {};
// Elements stand back to back with no padding. The definition refers to itself, so an array of
// arrays works too.
template <class T, std::size_t N>
struct WireSize<std::array<T, N>> : std::integral_constant<std::size_t, N * WireSize<T>::value> {};

// R is deduced as const when writing and as plain when reading, so one list of offsets serves
// both. The requires clause picks the overload by record type with const stripped.
template <class Io, class R>
requires std::same_as<std::remove_const_t<R>, TroopSlot>
void layout(Io& io, R& r) {
    io(0, r.kind);
    io(1, r.level_minus_one);
    io(2, r.count);
}

template <class Io, class R>
requires std::same_as<std::remove_const_t<R>, BarracksSlot>
void layout(Io& io, R& r) {
    io(0, r.kind);
    io(1, r.start);
    io(2, r.most);
}

// Offsets count from the start of the class record, not of the header. The accessor for nested
// records moves its base pointer before it calls this.
template <class Io, class R>
requires std::same_as<std::remove_const_t<R>, HeroClass>
void layout(Io& io, R& r) {
    io(0, r.spells);
    io(6, r.unknown_6);
    io(8, r.gold);
    io(12, r.mana);
    io(16, r.start_building);
    io(17, r.unknown_17);
    io(19, r.troops);
    io(37, r.start_x);
    io(39, r.start_y);
    io(41, r.artefacts);
    io(44, r.unknown_44);
    io(48, r.unknown_48);
}

// Everything but the signature, the text offset, the section lengths, the
// named character count and the scenario picture length.
template <class Io, class R>
requires std::same_as<std::remove_const_t<R>, Header>
void layout(Io& io, R& r) {
    io(12, r.width);
    io(16, r.height);
    io(20, r.unknown_20);
    io(52, r.unknown_52);
    io(56, r.clock_start);
    // Three nested records 50 bytes apart, at 60, 110 and 160.
    io(60, r.classes);
    io(210, r.victory_event);
    io(212, r.unknown_212);
    io(216, r.defeat_event);
    io(218, r.unknown_218);
    io(222, r.attitudes);
    // Shares its bytes with the named characters' unit kinds, which start at the same offset.
    // parse reads both views. to_payload writes these slots first and then puts the unit kinds
    // over the first of them, so for those entries named_characters wins.
    io(239, r.named_slots);
    io(271, r.scenario_kind);
    io(272, r.keep_gold);
    io(273, r.keep_favour);
    io(274, r.keep_fame);
    io(275, r.keep_experience);
    io(276, r.keep_artefacts);
    io(277, r.keep_inventory);
    io(278, r.keep_army);
    io(279, r.unknown_279);
    io(283, r.unknown_283);
    io(288, r.picture_number);
    io(289, r.unknown_289);
}

template <class Io, class R>
requires std::same_as<std::remove_const_t<R>, Object>
void layout(Io& io, R& r) {
    io(0, r.x);
    io(2, r.y);
    io(4, r.picture);
    io(5, r.object_class);
}

// An offset here must change only together with the file format: records are cut every 358 bytes,
// and nothing checks that the listed fields stay inside that size or apart from each other.
template <class Io, class R>
requires std::same_as<std::remove_const_t<R>, Building>
void layout(Io& io, R& r) {
    io(0, r.x);
    io(2, r.y);
    io(4, r.variant);
    io(5, r.picture_type);
    io(6, r.kind);
    io(7, r.unknown_7);
    io(8, r.local_events);
    io(136, r.items);
    io(264, r.barracks);
    io(282, r.gold);
    io(284, r.gold_max);
    io(286, r.unknown_286);
    io(288, r.local_event_count);
    io(289, r.size_x);
    io(290, r.size_y);
    io(291, r.unknown_291);
    io(292, r.owner);
    io(293, r.linked);
    io(294, r.has_barracks);
    io(295, r.random);
    io(296, r.goods_slots);
    io(302, r.unknown_302);
    io(306, r.unknown_306);
    io(308, r.spells);
    io(314, r.gar);
    io(332, r.defence);
    io(333, r.price_min);
    io(335, r.price_max);
    io(337, r.faction);
    io(338, r.rel);
    io(342, r.unknown_342);
    io(350, r.mana);
    io(351, r.mana_max);
    io(352, r.unknown_352);
    io(353, r.unknown_353);
    io(355, r.unknown_355);
    io(356, r.all_types);
    io(357, r.ai_only);
}

template <class Io, class R>
requires std::same_as<std::remove_const_t<R>, Army>
void layout(Io& io, R& r) {
    io(0, r.x);
    io(2, r.y);
    io(4, r.unknown_4);
    io(5, r.model);
    io(6, r.unknown_6);
    io(8, r.unknown_8);
    io(9, r.unknown_9);
    io(13, r.speed);
    io(14, r.xp_like);
    io(15, r.unknown_15);
    io(17, r.gold);
    io(19, r.hire_xp);
    io(21, r.unknown_21);
    io(25, r.home);
    io(26, r.leader);
    io(27, r.leader_level_minus_one);
    io(28, r.troops);
    io(46, r.unknown_46);
    io(50, r.artefacts);
    io(53, r.unknown_53);
    io(57, r.unknown_57);
    io(58, r.named);
    io(59, r.behaviour);
    io(60, r.patrols);
    io(61, r.radius);
    io(62, r.no_money);
    io(63, r.inactive);
    io(64, r.faction);
    io(65, r.rel);
    io(69, r.aggression);
    io(70, r.respawn);
    io(71, r.exp);
    io(72, r.ship);
    io(73, r.unknown_73);
    io(74, r.unknown_74);
    io(76, r.ignored);
    io(77, r.hunts);
    io(78, r.no_random);
    io(79, r.no_social);
    io(80, r.unknown_80);
    io(81, r.no_buildings);
    io(82, r.garrison);
    io(83, r.respawn_all);
    io(84, r.spell);
    io(85, r.target);
    io(86, r.unknown_86);
    io(88, r.unknown_88);
}

template <class Io, class R>
requires std::same_as<std::remove_const_t<R>, Point>
void layout(Io& io, R& r) {
    io(0, r.x);
    io(2, r.y);
    io(4, r.unknown_4);
    io(5, r.kind);
    io(6, r.unknown_6);
    io(8, r.events);
    io(28, r.unknown_28);
    io(30, r.unknown_30);
    io(36, r.unknown_36);
    io(38, r.radius);
    io(39, r.event_count);
    io(40, r.active);
    io(41, r.unknown_41);
}

// Everything but the picture length at 163.
template <class Io, class R>
requires std::same_as<std::remove_const_t<R>, Event>
void layout(Io& io, R& r) {
    // Conditions and results are two structs in memory but lie mixed in the record, so the list
    // below follows the offsets and switches between them.
    auto& c = r.conditions;
    auto& x = r.results;
    io(0, r.group_colour);
    io(1, r.kind);
    io(2, r.start_time);
    io(6, r.repeat);
    io(8, r.duration);
    io(10, r.archetype);
    io(11, c.squad_count);
    io(13, c.army_strength);
    io(15, c.army_inactive);
    io(16, x.patrol_army);
    io(17, x.patrol_delta);
    io(18, c.stats_check);
    io(19, c.level);
    io(21, c.gold);
    io(23, r.unknown_23);
    io(25, c.holiness_mana);
    io(27, r.unknown_27);
    io(29, c.buildings_check);
    io(30, c.buildings);
    io(33, c.buildings_owner);
    io(36, c.units_check);
    io(37, c.units);
    io(40, c.units_named);
    io(43, c.units_owner);
    io(46, c.artifacts_check);
    io(47, c.artifacts);
    io(50, c.artifacts_owner);
    io(53, c.defeated_check);
    io(54, c.defeated_armies);
    io(56, c.happened_yes_check);
    io(57, c.happened_yes);
    io(61, c.not_happened_check);
    io(62, c.not_happened);
    io(66, c.beaten_check);
    io(67, c.beaten_armies);
    io(69, c.happened_no_check);
    io(70, c.happened_no);
    io(74, c.meet_army);
    io(75, c.army_active);
    io(76, c.confirm_question);
    io(77, x.relative_event);
    io(79, x.relative_delay_hours);
    io(81, x.cast_spell);
    io(82, x.picture);
    io(83, x.experience);
    io(85, x.gold);
    io(87, r.unknown_87);
    io(89, x.mana);
    io(91, r.unknown_91);
    io(93, x.spells_learned);
    io(97, x.units_add);
    io(101, x.units_add_named);
    io(105, x.units_remove);
    io(109, x.units_remove_named);
    io(113, x.artifacts_add);
    io(117, x.artifacts_remove);
    io(121, x.activate_armies);
    io(123, x.deactivate_army);
    io(124, x.completes_quest);
    io(126, x.delay_hours);
    io(128, x.light_lanterns);
    io(136, x.removed_units_to_army);
    io(137, x.new_hero_class);
    io(138, x.chained_event);
    io(140, r.subordinate);
    io(141, r.once);
    io(142, x.units_from_army);
    io(143, x.move_to_hero);
    io(144, x.show_army);
    io(145, x.hero_one_hp);
    io(146, c.army_at_home);
    io(147, x.start_battle_with);
    io(148, x.no_meeting);
    io(149, x.repeat_after_yes);
    io(150, r.generate_battle_army);
    io(151, r.unknown_151);
    io(165, r.unknown_165);
}

// Little-endian reads from a record's bytes.
struct Get {
    // Start of the record that offsets count from. No operator checks a bound, so the caller must
    // hold the whole record: parse tests the header size, records takes the section first and
    // read_from compares sizes.
    const std::uint8_t* p;

    void operator()(std::size_t at, std::uint8_t& v) const { v = p[at]; }
    void operator()(std::size_t at, std::int8_t& v) const { v = static_cast<std::int8_t>(p[at]); }
    void operator()(std::size_t at, std::uint16_t& v) const {
        // The low byte comes first: 0x34 0x12 gives 0x1234.
        v = static_cast<std::uint16_t>(p[at] | p[at + 1] << 8);
    }
    void operator()(std::size_t at, std::int16_t& v) const {
        // The bits are joined as for the unsigned type and then reinterpreted, so FF FF reads as
        // -1.
        v = static_cast<std::int16_t>(p[at] | p[at + 1] << 8);
    }
    void operator()(std::size_t at, std::uint32_t& v) const {
        // Each byte is widened to 32 unsigned bits before its shift, which keeps a top byte of
        // 0x80 or more out of the sign bit of an int.
        v = std::uint32_t(p[at]) | std::uint32_t(p[at + 1]) << 8 | std::uint32_t(p[at + 2]) << 16 |
            std::uint32_t(p[at + 3]) << 24;
    }
    template <class T, std::size_t N>
    void operator()(std::size_t at, std::array<T, N>& a) const {
        // Goes back through the overloads for each element, so arrays of numbers, of nested
        // records and of arrays all take this path, each with its own stride.
        for (std::size_t i = 0; i < N; ++i) (*this)(at + i * WireSize<T>::value, a[i]);
    }
    template <Nested T>
    void operator()(std::size_t at, T& r) const {
        // A nested layout counts from zero, so it gets a reader whose base is moved. For the
        // second hero class the base is 60 + 50 = 110, and its start_x at 37 comes from header
        // byte 147.
        Get sub{p + at};
        layout(sub, r);
    }
};

// Little-endian writes into a record's bytes.
struct Put {
    // Points into a buffer that must already be long enough, since the operators neither grow it
    // nor check it. It goes stale when the buffer is reallocated.
    std::uint8_t* p;

    void operator()(std::size_t at, std::uint8_t v) const { p[at] = v; }
    void operator()(std::size_t at, std::int8_t v) const { p[at] = static_cast<std::uint8_t>(v); }
    void operator()(std::size_t at, std::uint16_t v) const {
        p[at] = static_cast<std::uint8_t>(v);
        p[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    // Goes through the unsigned overload, so -1 is written as FF FF and reads back as -1.
    void operator()(std::size_t at, std::int16_t v) const {
        (*this)(at, static_cast<std::uint16_t>(v));
    }
    void operator()(std::size_t at, std::uint32_t v) const {
        for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    template <class T, std::size_t N>
    void operator()(std::size_t at, const std::array<T, N>& a) const {
        for (std::size_t i = 0; i < N; ++i) (*this)(at + i * WireSize<T>::value, a[i]);
    }
    template <Nested T>
    void operator()(std::size_t at, const T& r) const {
        Put sub{p + at};
        layout(sub, r);
    }
};

// Needs four bytes from `at` on and does not check for them. Its callers here pass at least a
// whole header.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint32_t v;
    Get{b.data()}(at, v);
    return v;
}

KaError truncated(const char* what, std::uint64_t at) {
    return KaError::Truncated{what, at};
}

// --- Reading ---------------------------------------------------------------

class Cursor {
  public:
    // Keeps a view, not a copy. The spans that take() gives out point into the same bytes, so the
    // payload must outlive both.
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t pos() const { return pos_; }
    // The position may lie past the end, as the text offset of a damaged header can. left() is
    // then 0 and cstr() gives empty texts.
    void seek(std::uint64_t pos) { pos_ = pos; }
    // The test comes before the subtraction because both sides are unsigned: a position past the
    // end would otherwise wrap to a huge remainder.
    std::uint64_t left() const { return pos_ >= bytes_.size() ? 0 : bytes_.size() - pos_; }

    // The next `len` bytes, or `Truncated` (what, the position).
    base::Result<std::span<const std::uint8_t>, KaError> take(std::uint64_t len, const char* what) {
        // Compares with what is left instead of adding `len` to the position, so a huge length
        // cannot overflow its way past the check. The position stays put on failure.
        if (len > left()) return base::err(truncated(what, pos_));
        auto s = bytes_.subspan(pos_, len);
        pos_ += len;
        return s;
    }

    // A section of `len` bytes cut into whole records of `size`; the
    // remainder belongs to none.
    template <class R>
    base::Result<std::vector<R>, KaError> records(std::uint64_t len, std::size_t size,
                                                  const char* what) {
        auto section = take(len, what);
        if (!section) return base::err(std::move(section.error()));
        // Rounds down: an objects section of 100 bytes holds 16 records of 6, and the last 4 bytes
        // are passed over. take() has moved past all 100, so the next section still starts at the
        // right place.
        std::vector<R> out(section->size() / size);
        for (std::size_t i = 0; i < out.size(); ++i) {
            Get get{section->data() + i * size};
            layout(get, out[i]);
        }
        return out;
    }

    // The text up to the next NUL or the end; nothing at or past the end.
    std::string cstr() {
        if (pos_ >= bytes_.size()) return {};
        const auto rest = bytes_.subspan(pos_);
        const auto* nul =
            static_cast<const std::uint8_t*>(std::memchr(rest.data(), 0, rest.size()));
        const std::size_t len = nul ? std::size_t(nul - rest.data()) : rest.size();
        // Steps over the NUL so that the next call starts on the next text. Without a NUL the text
        // runs to the end of the payload, and later calls return empty strings.
        pos_ += nul ? len + 1 : len;
        return ka::text::decode(rest.first(len));
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t pos_ = 0;
};

KaError too_big(std::uint32_t width, std::uint32_t height) {
    return KaError::Terrain{fmt::format("{}x{} is too big a map", width, height)};
}

base::Result<Bytes, KaError> expand_terrain(std::span<const std::uint8_t> pairs,
                                            std::uint32_t width, std::uint32_t height) {
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and slip under the
    // limit below.
    const std::uint64_t cells = std::uint64_t(width) * height;
    if (cells > MAX_CELLS) return base::err(too_big(width, height));
    Bytes out;
    // The last run may start at the final cell and add 256 codes, which ends 255 past `cells`.
    // With that much in reserve the loop never reallocates.
    out.reserve(cells + 255);
    // Each pair is a code and its run length less one: (5, 3) gives four cells of code 5. An odd
    // byte at the end is ignored, and pairs after the map is full are not read.
    for (std::size_t i = 0; i + 1 < pairs.size() && out.size() < cells; i += 2) {
        out.insert(out.end(), std::size_t(pairs[i + 1]) + 1, pairs[i]);
    }
    // Runs that end early leave the rest of the map as code 0. A last run that overshoots is kept,
    // so the list can be longer than width times height; compress_terrain relies on that to write
    // the same run again.
    if (out.size() < cells) out.resize(cells, 0);
    return out;
}

// --- Writing ---------------------------------------------------------------

// Runs of at most 256 equal codes, as (code, run - 1), up to the run that
// reaches `cells`; a list shorter than that is filled up with code 0.
Bytes compress_terrain(const Bytes& terrain, std::uint64_t cells) {
    Bytes out;
    std::uint64_t i = 0;
    // Reads a terrain list that is shorter than the map as if it went on with zeros, without
    // copying it.
    auto code_at = [&](std::uint64_t k) -> std::uint8_t {
        return k < terrain.size() ? terrain[k] : 0;
    };
    // The last run may go on past `cells` over codes the list holds.
    const std::uint64_t limit = std::max<std::uint64_t>(cells, terrain.size());
    // Three hundred equal codes become two pairs, (code, 255) for 256 cells and (code, 43) for the
    // other 44. If the map has only 290 cells but the list holds all 300, the second run still
    // covers 44, and reading gives back the same 300 codes.
    while (i < cells) {
        const std::uint8_t code = code_at(i);
        std::uint64_t run = 1;
        while (run < 256 && i + run < limit && code_at(i + run) == code) ++run;
        out.push_back(code);
        out.push_back(static_cast<std::uint8_t>(run - 1));
        i += run;
    }
    return out;
}

KaError bad_value(std::string section, std::string key, std::uint64_t value) {
    return KaError::BadValue{std::move(section), std::move(key), std::to_string(value)};
}

// A text the payload can hold: no NUL, which would end it early.
base::Result<void, KaError> check_text(const std::string& text, std::string section,
                                       const char* key) {
    if (text.find('\0') == std::string::npos) return {};
    // Spells each NUL as a backslash and a zero, so that the error shows where in the text it
    // stands instead of being cut off there.
    std::string shown;
    for (char c : text) {
        if (c == '\0') {
            shown += "\\0";
        } else {
            shown += c;
        }
    }
    return base::err(KaError{KaError::BadValue{std::move(section), key, std::move(shown)}});
}

base::Result<void, KaError> check_texts(const Scenario& s) {
    // Holds a reference, which is enough because each list is used up within the call that builds
    // it and the scenario outlives that call.
    struct Named {
        const std::string& text;
        const char* key;
    };
    // Stops at the first text that cannot be written. The section string names the record by its
    // zero-based index, so the error leads to the right one.
    auto all = [](std::initializer_list<Named> texts,
                  const std::string& section) -> base::Result<void, KaError> {
        for (const auto& t : texts) {
            if (auto r = check_text(t.text, section, t.key); !r) return r;
        }
        return {};
    };
    if (auto r = all({{s.title, "title"},
                      {s.description, "description"},
                      {s.campaign_name, "campaign name"},
                      {s.next_map, "next map"}},
                     "scenario");
        !r) {
        return r;
    }
    for (std::size_t i = 0; i < s.buildings.size(); ++i) {
        const auto& b = s.buildings[i];
        if (auto r = all(
                {{b.name, "name"}, {b.owner_name, "owner name"}, {b.description, "description"}},
                fmt::format("building {}", i));
            !r) {
            return r;
        }
    }
    for (std::size_t i = 0; i < s.armies.size(); ++i) {
        const auto& a = s.armies[i];
        if (auto r = all(
                {{a.name, "name"}, {a.leader_name, "leader name"}, {a.description, "description"}},
                fmt::format("army {}", i));
            !r) {
            return r;
        }
    }
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        const auto& e = s.events[i];
        if (auto r = all({{e.title, "title"}, {e.question, "question"}, {e.message, "message"}},
                         fmt::format("event {}", i));
            !r) {
            return r;
        }
    }
    for (std::size_t i = 0; i < s.named_characters.size(); ++i) {
        if (auto r = check_text(s.named_characters[i].name, fmt::format("named character {}", i),
                                "name");
            !r) {
            return r;
        }
    }
    return {};
}

// Writes in place from `at` on, so `out` must already reach past the last record. Bytes that a
// layout does not list keep what the buffer held, which in to_payload is zero.
template <class R>
void put_records(Bytes& out, std::size_t at, const std::vector<R>& records, std::size_t size) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        Put put{out.data() + at + i * size};
        layout(put, records[i]);
    }
}

// The closing NUL is written for an empty text too. The texts have no index or length, so leaving
// one out would shift every later text by one place.
void append_text(Bytes& out, const std::string& text) {
    const Bytes b = ka::text::encode_any(text);
    out.insert(out.end(), b.begin(), b.end());
    out.push_back(0);
}

// Where a payload's texts stand by its header, each up to a NUL from the
// text offset on: the title, the description, the campaign's name and the
// next map's; the name, owner's name and description of each building, the
// name, leader's name and description of each army, the title, question and
// message of each event; then each named character's name.
struct TextLayout {
    // Offset of the first text from the start of the payload.
    std::uint64_t at = 0;
    std::uint64_t count = 0;
};

// The divisions round down as Cursor::records does, so the count matches the records parse will
// build. Points have no texts, so their length at 44 is not used. With 2 buildings, 1 army, 3
// events and 5 named characters the count is 4 + 3 * 6 + 5 = 27.
TextLayout text_layout(std::span<const std::uint8_t> header) {
    const std::uint64_t records = u32_at(header, 36) / BUILDING_SIZE +
                                  u32_at(header, 40) / ARMY_SIZE + u32_at(header, 48) / EVENT_SIZE;
    return {u32_at(header, 24), 4 + 3 * records + header[238]};
}

// Checks a payload's 303-byte header before the rest is unpacked, and gives
// the most bytes the payload can need by the header's own lengths: the
// sections (or the text offset, when later), the texts, the scenario picture
// and the largest picture each event can hold. No more than
// container::MIN_PAYLOAD_LIMIT.
base::Result<std::uint64_t, KaError> payload_limit(std::span<const std::uint8_t> header) {
    // The byte written here by to_payload is 0x34. Lower values are refused as another kind of
    // payload before any length in the header is believed.
    if (header[9] <= 0x33) return base::err(KaError{KaError::BadMagic{"KAm payload"}});
    const std::uint8_t named_count = header[238];
    // The count is a whole byte and could say 255, but the unit kinds stand in the header's slots
    // from 239 on, so more than MAX_NAMED must not reach the loop in parse that reads them.
    if (named_count > MAX_NAMED) {
        return base::err(bad_value("header", "named character count", named_count));
    }
    const std::uint32_t width = u32_at(header, 12);
    const std::uint32_t height = u32_at(header, 16);
    if (std::uint64_t(width) * height > MAX_CELLS) return base::err(too_big(width, height));
    const std::uint64_t picture = u32_at(header, 284);
    if (picture > gfx::MAP_PICTURE_BYTES) {
        return base::err(KaError::Picture{fmt::format(
            "the picture is larger than {} × {}", gfx::MAP_PICTURE_SIDE, gfx::MAP_PICTURE_SIDE)});
    }
    std::uint64_t sections = HEADER_SIZE;
    // The six lengths stand at 28, 32, 36, 40, 44 and 48, for terrain, objects, buildings, armies,
    // points and events. Adding them in 64 bits keeps the sum from wrapping.
    for (std::size_t i = 0; i < 6; ++i) sections += u32_at(header, 28 + 4 * i);
    const std::uint64_t events = u32_at(header, 48) / EVENT_SIZE;
    const std::uint64_t texts = text_layout(header).count;
    // With empty sections, a text offset of 311, no pictures and no named characters this gives
    // 311 + 65536 + 4 * 16384 = 131383 bytes. Each event adds 171 for its record, three text
    // allowances and 65535 for a picture.
    const std::uint64_t need = std::max<std::uint64_t>(sections, u32_at(header, 24)) + TEXTS_OVER +
                               texts * TEXT_ALLOWANCE + picture + events * MAX_EVENT_PICTURE;
    return std::min(need, container::MIN_PAYLOAD_LIMIT);
}

// Its pixels would be decoded in memory whole wherever it is shown: a
// picture whose header declares more than the bound is refused.
std::optional<KaError> picture_past_bound(std::span<const std::uint8_t> picture) {
    const auto size = gfx::lit_size(picture);
    // A picture whose size lit_size cannot tell passes here; only a size that is known and too
    // large is refused.
    if (!size || gfx::map_picture_fits(*size)) return std::nullopt;
    return KaError{
        KaError::Picture{fmt::format("the picture is {} × {}, larger than {} × {}", size->width,
                                     size->height, gfx::MAP_PICTURE_SIDE, gfx::MAP_PICTURE_SIDE)}};
}

// Declared ahead because Scenario::parse_payload calls it before its definition. `cut` says that
// the payload ends at the scenario picture's first bytes.
base::Result<Scenario, KaError> parse(std::span<const std::uint8_t> payload, bool cut);

}  // namespace

// A class counts as offered when its start position is anything but (0, 0); one nonzero coordinate
// is enough. Its other fields play no part.
std::array<bool, 3> Header::offered_classes() const {
    std::array<bool, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        out[i] = classes[i].start_x != 0 || classes[i].start_y != 0;
    }
    return out;
}

// The lowest index wins when several classes are offered. The result is empty when all three start
// at (0, 0).
std::optional<HeroClassIndex> Header::first_offered_class() const {
    const auto offered = offered_classes();
    for (std::uint8_t i = 0; i < 3; ++i) {
        if (offered[i]) return static_cast<HeroClassIndex>(i);
    }
    return std::nullopt;
}

base::Result<Bytes, KaError> read_map_file(const std::filesystem::path& path) {
    // The limit for an unpacked payload also serves as the limit for the file, since a file may be
    // a bare payload.
    auto bytes = base::read_regular<Bytes>(path, container::MIN_PAYLOAD_LIMIT);
    if (bytes) return std::move(*bytes);
    std::string text = bytes.error().text();
    // Only this error gets its own wording; others keep the reader's text. The shift by 20 turns
    // bytes into MiB.
    if (bytes.error().kind == base::ReadError::Kind::TooLong)
        text = fmt::format("the file is larger than {} MiB, more than a map",
                           container::MIN_PAYLOAD_LIMIT >> 20);
    return base::err(KaError{KaError::Io{text::lossy_utf8(path.native()), std::move(text)}});
}

base::Result<MapFile, KaError> read_map(std::span<const std::uint8_t> bytes) {
    MapFile out;
    // Marks a packed file. The second byte is not compared. A bare payload from to_payload begins
    // with 'M', so it cannot be taken for a container, and whatever fails this test is parsed as a
    // bare payload.
    if (bytes.size() > 3 && bytes[0] == 'A' && bytes[2] == 'p' && bytes[3] == 'f') {
        // Hands payload_limit to the unpacker, so the header's checks and its own bound apply
        // before the bulk of the payload is unpacked.
        const container::Bound bound{container::MIN_PAYLOAD_LIMIT, HEADER_SIZE, payload_limit};
        auto unpacked = container::decode(bytes, bound);
        if (!unpacked) return base::err(std::move(unpacked.error()));
        auto scenario = Scenario::parse_payload(unpacked->payload);
        if (!scenario) return base::err(std::move(scenario.error()));
        out.scenario = std::move(*scenario);
        // Kept beside the scenario because the payload does not hold them. A bare payload leaves
        // the default.
        out.container_flags = unpacked->flags;
        return out;
    }
    auto scenario = Scenario::parse_payload(bytes);
    if (!scenario) return base::err(std::move(scenario.error()));
    out.scenario = std::move(*scenario);
    return out;
}

base::Result<Scenario, KaError> Scenario::load(const std::filesystem::path& path) {
    auto bytes = read_map_file(path);
    if (!bytes) return base::err(std::move(bytes.error()));
    return from_file_bytes(*bytes);
}

base::Result<Scenario, KaError> Scenario::from_file_bytes(std::span<const std::uint8_t> bytes) {
    auto map = read_map(bytes);
    if (!map) return base::err(std::move(map.error()));
    return std::move(map->scenario);
}

base::Result<Scenario, KaError> Scenario::parse_payload(std::span<const std::uint8_t> payload) {
    return parse(payload, false);
}

namespace {

// A payload read whole, or, `cut`, no further than the first bytes of its
// scenario picture: the picture's size is checked on them and no picture is
// kept.
base::Result<Scenario, KaError> parse(std::span<const std::uint8_t> payload, bool cut) {
    // Ten bytes are enough to reach the format byte. A short input with byte 9 at 0x33 or below is
    // reported as the wrong kind; any other short input is reported as truncated.
    if (payload.size() < HEADER_SIZE) {
        if (payload.size() < 10 || payload[9] > 0x33) {
            return base::err(truncated("header", payload.size()));
        }
        return base::err(KaError{KaError::BadMagic{"KAm payload"}});
    }
    // Only the checks matter here, and the limit itself is dropped. A bare payload has not met
    // them before this point, and the map size and named count used below depend on them.
    if (auto checked = payload_limit(payload.first(HEADER_SIZE)); !checked)
        return base::err(std::move(checked.error()));
    const std::uint8_t named_count = payload[238];

    Scenario s;
    // Based at the start of the payload, so it can be used again further down with absolute
    // offsets for the event picture lengths.
    Get get{payload.data()};
    layout(get, s.header);

    Cursor cur(payload);
    cur.seek(HEADER_SIZE);
    // The sections follow one another without offsets of their own: each starts where the one
    // before it ended. The order of the calls from here to the events is therefore part of the
    // format.
    auto terrain = cur.take(u32_at(payload, 28), "terrain");
    if (!terrain) return base::err(std::move(terrain.error()));
    auto cells = expand_terrain(*terrain, s.header.width, s.header.height);
    if (!cells) return base::err(std::move(cells.error()));
    s.terrain = std::move(*cells);

    auto objects = cur.records<Object>(u32_at(payload, 32), OBJECT_SIZE, "objects");
    if (!objects) return base::err(std::move(objects.error()));
    s.objects = std::move(*objects);
    auto buildings = cur.records<Building>(u32_at(payload, 36), BUILDING_SIZE, "buildings");
    if (!buildings) return base::err(std::move(buildings.error()));
    s.buildings = std::move(*buildings);
    auto armies = cur.records<Army>(u32_at(payload, 40), ARMY_SIZE, "armies");
    if (!armies) return base::err(std::move(armies.error()));
    s.armies = std::move(*armies);
    auto points = cur.records<Point>(u32_at(payload, 44), POINT_SIZE, "points");
    if (!points) return base::err(std::move(points.error()));
    s.points = std::move(*points);
    // Noted before the records are read, since reading them moves the cursor past the section.
    const std::uint64_t events_at = cur.pos();
    auto events = cur.records<Event>(u32_at(payload, 48), EVENT_SIZE, "events");
    if (!events) return base::err(std::move(events.error()));
    s.events = std::move(*events);
    // The lengths come from the event records, but the pictures stand after all the texts and the
    // scenario picture, so the lengths wait here until the cursor gets there.
    std::vector<std::uint16_t> picture_lengths(s.events.size());
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        std::uint16_t len;
        get(events_at + i * EVENT_SIZE + EVENT_PICTURE_LENGTH_AT, len);
        picture_lengths[i] = len;
    }

    // The texts in the order of text_layout, as many as it counts.
    cur.seek(text_layout(payload.first(HEADER_SIZE)).at);
    s.title = cur.cstr();
    s.description = cur.cstr();
    s.campaign_name = cur.cstr();
    s.next_map = cur.cstr();
    for (auto& b : s.buildings) {
        b.name = cur.cstr();
        b.owner_name = cur.cstr();
        b.description = cur.cstr();
    }
    for (auto& a : s.armies) {
        a.name = cur.cstr();
        a.leader_name = cur.cstr();
        a.description = cur.cstr();
    }
    for (auto& e : s.events) {
        e.title = cur.cstr();
        e.question = cur.cstr();
        e.message = cur.cstr();
        // Derived from the title on every read. to_payload writes the title and not this value.
        e.flag_script = FlagScript::from_title(e.title);
    }
    s.named_characters.resize(named_count);
    for (std::size_t i = 0; i < named_count; ++i) {
        s.named_characters[i].name = cur.cstr();
        // The unit kinds stand in the header while the names are the last texts; the index ties
        // the two together.
        s.named_characters[i].unit_kind = payload[239 + i];
    }

    if (const std::uint32_t len = u32_at(payload, 284); len > 0) {
        if (cut) {
            // The cursor can stand past the end when the text offset did, so it is held to the
            // payload's size to keep the subspan in range.
            const std::size_t at = std::min<std::uint64_t>(cur.pos(), payload.size());
            // The shortest of the three: the picture's own length, the 32 bytes wanted, and what
            // the cut payload still has.
            const auto head = payload.subspan(at).first(
                std::min<std::size_t>({len, PICTURE_HEAD, payload.size() - at}));
            if (auto refused = picture_past_bound(head)) return base::err(std::move(*refused));
            // The event pictures come later than the cut, so they stay unset as well, even where
            // an event's length is not zero.
            return s;
        }
        auto picture = cur.take(len, "scenario picture");
        if (!picture) return base::err(std::move(picture.error()));
        // Checked on the size the picture declares, not on its byte count: payload_limit has
        // already bounded the bytes, but a small compressed picture can still declare large
        // dimensions.
        if (auto refused = picture_past_bound(*picture)) return base::err(std::move(*refused));
        s.picture.emplace(picture->begin(), picture->end());
    }
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        // Zero stands for no picture, so the optional stays empty instead of holding an empty
        // list.
        if (picture_lengths[i] == 0) continue;
        auto picture = cur.take(picture_lengths[i], "event picture");
        if (!picture) return base::err(std::move(picture.error()));
        s.events[i].picture.emplace(picture->begin(), picture->end());
    }
    return s;
}

// Stops a map's unpacking at its scenario picture when the picture is larger
// than an event's: once every text before it is out, and the picture's first
// bytes.
class PictureHead {
  public:
    // Takes the payload unpacked so far and returns true to stop. It is built to be called again
    // as the payload grows: the members remember how far the texts were searched, so no byte is
    // searched twice.
    bool operator()(std::span<const std::uint8_t> payload) {
        if (payload.size() < HEADER_SIZE) return false;
        // The header is read once, on the first call that has all of it. Later calls go on with
        // the counters.
        if (!started_) {
            started_ = true;
            picture_ = u32_at(payload, 284);
            const TextLayout texts = text_layout(payload.first(HEADER_SIZE));
            at_ = texts.at;
            texts_ = texts.count;
        }
        // A small scenario picture is not worth stopping for, so the map is then unpacked whole
        // and its event pictures are read too.
        if (picture_ <= MAX_EVENT_PICTURE) return false;
        while (texts_ > 0 && at_ < payload.size()) {
            const auto* from = payload.data() + at_;
            const auto* nul =
                static_cast<const std::uint8_t*>(std::memchr(from, 0, payload.size() - at_));
            // The current text is not finished yet. What has come so far holds no NUL, so the next
            // call may start from here, and the text stays in the count.
            if (!nul) {
                at_ = payload.size();
                return false;
            }
            at_ += std::uint64_t(nul - from) + 1;
            --texts_;
        }
        // With the texts ending at 5000 and a picture of 100000 bytes, unpacking stops once 5032
        // bytes are there, which is what parse needs to read the picture's size.
        return texts_ == 0 &&
               payload.size() >= at_ + std::min<std::uint64_t>(picture_, PICTURE_HEAD);
    }

  private:
    bool started_ = false;
    std::uint64_t picture_ = 0;
    // Where the search for the next NUL starts; after the last text it is where the scenario
    // picture begins.
    std::uint64_t at_ = 0;
    // Texts whose closing NUL has not been seen yet.
    std::uint64_t texts_ = 0;
};

}  // namespace

base::Result<MapScan, KaError> scan_map(std::span<const std::uint8_t> bytes) {
    MapScan out;
    std::optional<Scenario> scenario;
    if (bytes.size() > 3 && bytes[0] == 'A' && bytes[2] == 'p' && bytes[3] == 'f') {
        // The same bound as in read_map, with a stop test added. A new PictureHead is made for
        // each map because it carries state.
        const container::Bound bound{container::MIN_PAYLOAD_LIMIT, HEADER_SIZE, payload_limit,
                                     PictureHead{}};
        auto unpacked = container::decode(bytes, bound);
        if (!unpacked) return base::err(std::move(unpacked.error()));
        // parse must be told of the cut: otherwise it would try to take the whole picture and
        // report the payload as truncated.
        auto parsed = parse(unpacked->payload, unpacked->cut);
        if (!parsed) return base::err(std::move(parsed.error()));
        scenario = std::move(*parsed);
        out.whole = !unpacked->cut;
    } else {
        // A bare payload is in memory already: read whole.
        auto parsed = parse(bytes, false);
        if (!parsed) return base::err(std::move(parsed.error()));
        scenario = std::move(*parsed);
    }
    // A cut happens only at a scenario picture of more than 65535 bytes, so a cut map surely has
    // one although parse kept none. Otherwise the parsed picture decides.
    out.has_picture = !out.whole || (scenario->picture && !scenario->picture->empty());
    // Dropped so that the result is the same for a cut and a whole read: the caller learns from
    // has_picture that there is one, without its bytes.
    scenario->picture.reset();
    out.scenario = std::move(*scenario);
    return out;
}

base::Result<MapScan, KaError> scan_map_file(const std::filesystem::path& path) {
    auto bytes = read_map_file(path);
    if (!bytes) return base::err(std::move(bytes.error()));
    return scan_map(*bytes);
}

base::Result<Bytes, KaError> Scenario::to_payload() const {
    // The count goes into one byte and the unit kinds into the slots at 239, so it is tested
    // before either is written.
    if (named_characters.size() > MAX_NAMED) {
        return base::err(bad_value("header", "named character count", named_characters.size()));
    }
    const std::uint64_t cells = std::uint64_t(header.width) * header.height;
    if (cells > MAX_CELLS) return base::err(too_big(header.width, header.height));
    for (std::size_t i = 0; i < events.size(); ++i) {
        // A longer picture would lose the upper bits of its length in the 16-bit field, and each
        // picture after it would be read from the wrong place.
        if (events[i].picture && events[i].picture->size() > MAX_EVENT_PICTURE) {
            return base::err(
                bad_value(fmt::format("event {}", i), "picture length", events[i].picture->size()));
        }
    }
    if (picture && picture->size() > UINT32_MAX) {
        return base::err(bad_value("header", "scenario picture length", picture->size()));
    }
    if (auto r = check_texts(*this); !r) return base::err(std::move(r.error()));

    const Bytes runs = compress_terrain(terrain, cells);
    // In the order of the header's length fields from 28 on, which is also the order the sections
    // are written in. Changing one means changing all three.
    const std::uint64_t lengths[6] = {
        runs.size(),
        std::uint64_t(objects.size()) * OBJECT_SIZE,
        std::uint64_t(buildings.size()) * BUILDING_SIZE,
        std::uint64_t(armies.size()) * ARMY_SIZE,
        std::uint64_t(points.size()) * POINT_SIZE,
        std::uint64_t(events.size()) * EVENT_SIZE,
    };
    std::uint64_t text_offset = HEADER_SIZE + TEXT_MARKER.size();
    for (auto len : lengths) text_offset += len;
    // Each section length is part of this sum, so this one test also makes the 32-bit casts of the
    // lengths below lossless.
    if (text_offset > UINT32_MAX) return base::err(bad_value("header", "text offset", text_offset));

    // An estimate for reserve only. The encoded texts may differ in length from the strings
    // counted here, which costs at most a reallocation or some spare room.
    std::uint64_t tail = picture ? picture->size() : 0;
    for (const auto& e : events) tail += e.picture ? e.picture->size() : 0;
    tail += title.size() + description.size() + campaign_name.size() + next_map.size() + 4;
    for (const auto& b : buildings)
        tail += b.name.size() + b.owner_name.size() + b.description.size() + 3;
    for (const auto& a : armies)
        tail += a.name.size() + a.leader_name.size() + a.description.size() + 3;
    for (const auto& e : events) tail += e.title.size() + e.question.size() + e.message.size() + 3;
    for (const auto& n : named_characters) tail += n.name.size() + 1;

    Bytes out;
    out.reserve(text_offset + tail);
    // Everything before the texts is given its full size at once, filled with zeros, so that
    // records can be written in place at their offsets. The texts and pictures are appended after
    // it.
    out.resize(text_offset, 0);
    // Valid only until the first append, which may move the buffer. All fixed fields, including
    // the event picture lengths, are therefore written before the texts.
    Put put{out.data()};
    std::copy(SIGNATURE.begin(), SIGNATURE.end(), out.begin());
    std::copy(FORMAT.begin(), FORMAT.end(), out.begin() + 8);
    // Leaves the text offset, the lengths, the named count and the picture length at zero; the
    // lines below fill them from the scenario itself, so they cannot disagree with what is
    // written.
    layout(put, header);
    put(24, static_cast<std::uint32_t>(text_offset));
    for (std::size_t i = 0; i < 6; ++i) put(28 + 4 * i, static_cast<std::uint32_t>(lengths[i]));
    put(238, static_cast<std::uint8_t>(named_characters.size()));
    // Must come after the header's layout, which writes named_slots over the same bytes. Slots
    // beyond the last named character keep the header's values.
    for (std::size_t i = 0; i < named_characters.size(); ++i) {
        put(239 + i, named_characters[i].unit_kind);
    }
    put(284, static_cast<std::uint32_t>(picture ? picture->size() : 0));

    std::size_t at = HEADER_SIZE;
    std::copy(runs.begin(), runs.end(), out.begin() + at);
    at += runs.size();
    put_records(out, at, objects, OBJECT_SIZE);
    at += lengths[1];
    put_records(out, at, buildings, BUILDING_SIZE);
    at += lengths[2];
    put_records(out, at, armies, ARMY_SIZE);
    at += lengths[3];
    put_records(out, at, points, POINT_SIZE);
    at += lengths[4];
    put_records(out, at, events, EVENT_SIZE);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& pic = events[i].picture;
        // The cast loses nothing, since larger pictures were refused at the top. No picture and an
        // empty picture both give 0, so an empty one reads back as none.
        put(at + i * EVENT_SIZE + EVENT_PICTURE_LENGTH_AT,
            static_cast<std::uint16_t>(pic ? pic->size() : 0));
    }
    at += lengths[5];
    // These eight bytes fill the sized part exactly to its end, so the first appended text lands
    // on the text offset.
    std::copy(TEXT_MARKER.begin(), TEXT_MARKER.end(), out.begin() + at);

    // From here on the order must match the reading in parse and the count in text_layout, since
    // nothing in the payload tells one text from another.
    append_text(out, title);
    append_text(out, description);
    append_text(out, campaign_name);
    append_text(out, next_map);
    for (const auto& b : buildings) {
        append_text(out, b.name);
        append_text(out, b.owner_name);
        append_text(out, b.description);
    }
    for (const auto& a : armies) {
        append_text(out, a.name);
        append_text(out, a.leader_name);
        append_text(out, a.description);
    }
    for (const auto& e : events) {
        append_text(out, e.title);
        append_text(out, e.question);
        append_text(out, e.message);
    }
    for (const auto& n : named_characters) append_text(out, n.name);
    // The scenario picture goes first, then the events' pictures in event order. They have no
    // offsets, so parse finds each one by the lengths of those before it.
    if (picture) out.insert(out.end(), picture->begin(), picture->end());
    for (const auto& e : events) {
        if (e.picture) out.insert(out.end(), e.picture->begin(), e.picture->end());
    }
    return out;
}

namespace {

// Gives one record alone, with zeros wherever its layout lists no field. For a Header that means
// no signature, lengths or text offset; for an Event, a picture length of 0.
template <class R>
Bytes bytes_of(const R& r, std::size_t size) {
    Bytes out(size, 0);
    Put put{out.data()};
    layout(put, r);
    return out;
}

// Input shorter than the record leaves `r` as it was, without an error. Longer input is fine, and
// what follows the record is ignored. Members the layout does not list, such as texts and
// pictures, keep their values.
template <class R>
void read_from(std::span<const std::uint8_t> bytes, std::size_t size, R& r) {
    if (bytes.size() < size) return;
    Get get{bytes.data()};
    layout(get, r);
}

}  // namespace

Bytes record_bytes(const Header& r) {
    return bytes_of(r, HEADER_SIZE);
}
Bytes record_bytes(const HeroClass& r) {
    return bytes_of(r, WireSize<HeroClass>::value);
}
Bytes record_bytes(const Building& r) {
    return bytes_of(r, BUILDING_SIZE);
}
Bytes record_bytes(const Army& r) {
    return bytes_of(r, ARMY_SIZE);
}
Bytes record_bytes(const Point& r) {
    return bytes_of(r, POINT_SIZE);
}
Bytes record_bytes(const Event& r) {
    return bytes_of(r, EVENT_SIZE);
}
// Sets only the listed header fields and runs none of the checks in payload_limit, so the bytes
// may carry any width and height.
void read_record(std::span<const std::uint8_t> bytes, Header& r) {
    read_from(bytes, HEADER_SIZE, r);
}
void read_record(std::span<const std::uint8_t> bytes, HeroClass& r) {
    read_from(bytes, WireSize<HeroClass>::value, r);
}
void read_record(std::span<const std::uint8_t> bytes, Building& r) {
    read_from(bytes, BUILDING_SIZE, r);
}
void read_record(std::span<const std::uint8_t> bytes, Army& r) {
    read_from(bytes, ARMY_SIZE, r);
}
void read_record(std::span<const std::uint8_t> bytes, Point& r) {
    read_from(bytes, POINT_SIZE, r);
}
void read_record(std::span<const std::uint8_t> bytes, Event& r) {
    read_from(bytes, EVENT_SIZE, r);
}

std::optional<std::uint8_t> Scenario::terrain_at(std::uint32_t x, std::uint32_t y) const {
    if (x >= header.width || y >= header.height) return std::nullopt;
    // Cells are stored row by row: on a map 100 wide, (3, 2) is cell 2 * 100 + 3 = 203. The
    // widening keeps the product from wrapping.
    const std::uint64_t i = std::uint64_t(y) * header.width + x;
    // The list can be shorter than the header's size, which to_payload accepts and fills up with
    // 0. Such a cell is reported here as absent, not as code 0.
    if (i >= terrain.size()) return std::nullopt;
    return terrain[i];
}

}  // namespace ka::kam
