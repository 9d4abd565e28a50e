/*
 * Checks how raw `kam` tables of a map's TOML are written into the fixed-width binary records of a
 * scenario, and how bad tables are refused. The landing tests fill a record with a pattern,
 * serialize the scenario before and after a table is applied, and compare the two byte strings, so
 * a wrong offset or width shows up as a stray byte. Their sample values are derived from the field
 * tables, while a few keys are pinned by literal offsets and bytes. The refusal tests expect a
 * single bare error and compare its whole text, file name included.
 */
#include "pack/compile/ext.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <span>
#include <string>
#include <vector>

namespace {
namespace compile_ext_test {

using namespace pack::compile;
using ka::kam::Bytes;
namespace diag = pack::diag;

constexpr std::string_view FILE_NAME = "maps/coast/map.toml";
// A field's offset counts from the start of its record, so byte 13 of an army lies at 303 + 13 =
// 316. This works because a scenario under test holds one record and no map cells.
constexpr std::size_t RECORDS_AT = 303;  // the first record after the header of an empty map

// The text is the content of `ext` itself: `[kam]` here is what a map file writes as `ext.kam`.
// The copy is dereferenced unchecked, so the text has to be a valid table.
pack::map::Ext ext_of(std::string_view text) {
    return *pack::map::Ext::copy_of(::toml::parse(text));
}

// The one message of a one-error report, checking its form.
std::string message_of(const diag::Report& report) {
    // A count in brackets matches no expected message, so the caller's comparison fails and shows
    // how many items there were.
    if (report.items.size() != 1) return "(" + std::to_string(report.items.size()) + " items)";
    const auto& d = report.items[0];
    // The file name is part of the message text, as with_file builds it, and the separate fields
    // of the item stay empty.
    EXPECT_TRUE(d.file.empty());
    EXPECT_FALSE(d.line || d.code || d.hint || d.key);
    EXPECT_EQ(d.severity, diag::Severity::Error);
    return d.message;
}

template <class T>
std::string failure(const Outcome<T>& out) {
    // Returned in place of a message, so a value that is wrongly accepted fails the comparison in
    // readable form.
    if (out) return "(accepted)";
    return message_of(out.error());
}

std::string with_file(std::string_view text) {
    return std::string(FILE_NAME) + ": " + std::string(text);
}

// A record whose every byte is 0xAA, so that a write of the wrong width shows.
template <class R>
R patterned() {
    // The size is asked of the record itself, so the pattern fits whatever type R is. The bytes go
    // through read_record and not over the object's memory, which may be laid out with padding.
    R r;
    const Bytes bytes(ka::kam::record_bytes(r).size(), 0xAA);
    ka::kam::read_record(bytes, r);
    return r;
}

// A good value of a key as TOML text, and the record bytes it gives.
struct Sample {
    std::string toml;
    Bytes bytes;
};

// The value is made unsigned before the shift, so a negative number gives its two's complement
// bytes: -2 in two bytes is FE FF, and 513 is 01 02.
void little_endian(Bytes& out, std::int64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
}

// Builds a value that the field should accept and, separately, the bytes it should leave. The
// values are chosen so that swapped bytes, swapped elements or a wrong width change the result.
Sample sample(const ExtField& f) {
    Sample s;
    switch (f.form) {
        case Form::Int: {
            // Distinct bytes within the range; a negative one for signed keys.
            std::int64_t v = f.lo < 0 ? -2 : 0;
            // Byte i gets the value i + 1: a two-byte key takes 1 + 2 * 256 = 513 and is stored as
            // 01 02. A signed key takes -2 instead.
            if (f.lo >= 0)
                for (std::size_t i = 0; i < f.width; ++i) v |= std::int64_t(i + 1) << (8 * i);
            s.toml = std::to_string(v);
            little_endian(s.bytes, v, f.width);
            break;
        }
        case Form::Array: {
            s.toml = "[";
            // The number of elements is the width of the field over the width of one element.
            // Signed elements run -1, -2, -3; two-byte ones start at 300, which is 2C 01 and needs
            // both bytes; the others run 1, 2, 3.
            for (std::size_t i = 0; i < f.width / f.element; ++i) {
                const std::int64_t v = f.lo < 0         ? -std::int64_t(i) - 1
                                       : f.element == 2 ? 300 + std::int64_t(i)
                                                        : std::int64_t(i) + 1;
                s.toml += (i ? ", " : "") + std::to_string(v);
                little_endian(s.bytes, v, f.element);
            }
            s.toml += "]";
            break;
        }
        case Form::Troops:
        case Form::FewTroops:
        case Form::Recruits: {
            // Recruits differ from troops in the names of the second and third key, not in the
            // layout of three bytes per slot.
            const bool recruits = f.form == Form::Recruits;
            s.toml = "[";
            // Slot 0 is 1, 7, 13 and slot 5 is 6, 12, 18. The 18 bytes are all different, so a
            // mix-up of slots or of keys within a slot is seen.
            for (std::size_t i = 0; i < 6; ++i) {
                s.toml += (i ? ", " : "") + std::string("{ unit = ") + std::to_string(i + 1) +
                          (recruits ? ", start_count = " : ", level = ") + std::to_string(i + 7) +
                          (recruits ? ", max_count = " : ", count = ") + std::to_string(i + 13) +
                          " }";
                s.bytes.insert(s.bytes.end(),
                               {std::uint8_t(i + 1), std::uint8_t(i + 7), std::uint8_t(i + 13)});
            }
            s.toml += "]";
            break;
        }
        // No sample is made for these forms. The empty value would not parse as TOML, so a loop
        // over fields has to pass them by before it builds its text.
        case Form::Text:
        case Form::Skip:
            break;
    }
    return s;
}

// Checks that `after` differs from `before` only at `at`, where it holds `expected`.
void expect_only(const Bytes& before, const Bytes& after, std::size_t at, const Bytes& expected,
                 std::string_view key) {
    // A differing length means that something other than a fixed-width field changed; it also
    // keeps the loop below within both vectors.
    ASSERT_EQ(before.size(), after.size()) << key;
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Inside [at, at + size) the byte must be the new one, outside it the old one. Bytes on
        // both sides are compared, so a write that is one byte too wide fails at the byte after
        // the field.
        if (i >= at && i < at + expected.size())
            EXPECT_EQ(after[i], expected[i - at]) << key << " byte " << i;
        else
            EXPECT_EQ(after[i], before[i]) << key << " byte " << i;
    }
}

Bytes payload(const ka::kam::Scenario& s) {
    auto p = s.to_payload();
    // The error is read just when there is one. On failure the test is marked failed and empty
    // bytes are returned, so the caller can go on without dereferencing a missing result.
    EXPECT_TRUE(p) << (p ? "" : p.error().message());
    return p ? *p : Bytes{};
}

ka::kam::Scenario header_scenario() {
    ka::kam::Scenario s;
    s.header = patterned<ka::kam::Header>();
    // The scenario has no cells, so the size goes back to 0 × 0; with the pattern left in, the
    // header would announce a large map that is not there.
    s.header.width = 0;
    s.header.height = 0;
    return s;
}

TEST(PackCompileExt, EachHeaderKeyLandsAtItsOffsetAndWidth) {
    for (const ExtField& f : HEADER_FIELDS) {
        // Text keys set strings and not header bytes, and have a test of their own below.
        if (f.form == Form::Text || f.form == Form::Skip) continue;
        const Sample s = sample(f);
        ka::kam::Scenario scenario = header_scenario();
        // Taken after the pattern is set and before the table is applied, so the difference is the
        // work of apply_ext alone.
        const Bytes before = payload(scenario);
        pack::map::MapFile map;
        map.ext = ext_of("[kam]\n" + std::string(f.key) + " = " + s.toml + "\n");
        ASSERT_TRUE(
            apply_ext(FILE_NAME, map, scenario.header, scenario.campaign_name, scenario.next_map))
            << f.key;
        // No RECORDS_AT is added here: the header begins at byte 0 of the payload.
        expect_only(before, payload(scenario), f.offset, s.bytes, f.key);
    }
}

// The member pointer selects the record list and the function pointer its reader, so one loop
// serves buildings, armies and points. A new scenario per key keeps an earlier key from hiding a
// fault in a later one.
template <class R>
void expect_record_keys(std::span<const ExtField> fields, std::vector<R> ka::kam::Scenario::*list,
                        Outcome<void> (*apply)(std::string_view, std::string_view,
                                               const std::optional<pack::map::Ext>&, R&)) {
    for (const ExtField& f : fields) {
        if (f.form == Form::Text) continue;
        const Sample s = sample(f);
        ka::kam::Scenario scenario;
        (scenario.*list).push_back(patterned<R>());
        const Bytes before = payload(scenario);
        const auto ext = ext_of("[kam]\n" + std::string(f.key) + " = " + s.toml + "\n");
        ASSERT_TRUE(apply(FILE_NAME, "rec[0]", ext, (scenario.*list)[0])) << f.key;
        // The record under test is the first after the header, since the other lists are empty.
        expect_only(before, payload(scenario), RECORDS_AT + f.offset, s.bytes, f.key);
    }
}

TEST(PackCompileExt, EachRecordKeyLandsAtItsOffsetAndWidth) {
    expect_record_keys<ka::kam::Building>(BUILDING_FIELDS, &ka::kam::Scenario::buildings,
                                          apply_building_ext);
    expect_record_keys<ka::kam::Army>(ARMY_FIELDS, &ka::kam::Scenario::armies, apply_army_ext);
    expect_record_keys<ka::kam::Point>(POINT_FIELDS, &ka::kam::Scenario::points, apply_point_ext);
}

TEST(PackCompileExt, NamedValuesLandAsTheOlderGameStoresThem) {
    struct Case {
        const char* what;
        std::string ext;
        std::size_t at;
        Bytes expected;
    };
    // The offsets are written by hand, unlike the tests above, which take them from the field
    // tables and so would follow a wrong entry there. Signed values appear as their two's
    // complement byte: -1 is 255, -3 is 253 and -128 is 128. 513 is 2 * 256 + 1 and is stored low
    // byte first, as 1, 2.
    const std::vector<Case> cases = {
        {"army", "speed_correction = -1", 13, {255}},
        {"army", "relations = [0, 1, -3, 3]", 65, {0, 1, 253, 3}},
        {"army", "aggression = -128", 69, {128}},
        {"building", "mana_max = 7", 351, {7}},
        {"building", "price_max = 65535", 335, {255, 255}},
        {"point", "serial = 513", 6, {1, 2}},
    };
    for (const auto& c : cases) {
        ka::kam::Scenario scenario;
        const auto ext = ext_of("[kam]\n" + c.ext + "\n");
        Outcome<void> r;
        if (std::string_view(c.what) == "army") {
            scenario.armies.emplace_back();
            r = apply_army_ext(FILE_NAME, "army[0]", ext, scenario.armies[0]);
        } else if (std::string_view(c.what) == "building") {
            scenario.buildings.emplace_back();
            r = apply_building_ext(FILE_NAME, "building[0]", ext, scenario.buildings[0]);
        } else {
            scenario.points.emplace_back();
            r = apply_point_ext(FILE_NAME, "point[0]", ext, scenario.points[0]);
        }
        // The comparison base is a copy in which the record is reset to its default, so the bytes
        // that differ are those the key wrote. Its lists keep their lengths, which keeps both
        // payloads the same size.
        ka::kam::Scenario blank = scenario;
        if (!blank.armies.empty()) blank.armies[0] = {};
        if (!blank.buildings.empty()) blank.buildings[0] = {};
        if (!blank.points.empty()) blank.points[0] = {};
        ASSERT_TRUE(r) << c.ext;
        expect_only(payload(blank), payload(scenario), RECORDS_AT + c.at, c.expected, c.ext);
    }
}

TEST(PackCompileExt, TextsReplaceTheirRecordTexts) {
    ka::kam::Scenario s;
    pack::map::MapFile map;
    map.ext = ext_of("[kam]\ncampaign_name = \"Isles\"\nnext_map = \"isles2.kam\"\n");
    ASSERT_TRUE(apply_ext(FILE_NAME, map, s.header, s.campaign_name, s.next_map));
    EXPECT_EQ(s.campaign_name, "Isles");
    EXPECT_EQ(s.next_map, "isles2.kam");

    ka::kam::Building b;
    // The name is set beforehand to show that a table with `owner_name` alone leaves the other
    // text as it was.
    b.name = "Keep";
    ASSERT_TRUE(
        apply_building_ext(FILE_NAME, "building[0]", ext_of("[kam]\nowner_name = \"Ulf\""), b));
    EXPECT_EQ(b.name, "Keep");
    EXPECT_EQ(b.owner_name, "Ulf");

    ka::kam::Army a;
    ASSERT_TRUE(apply_army_ext(FILE_NAME, "army[0]",
                               ext_of("[kam]\nleader_name = \"Ulf\"\ndescription = \"d\""), a));
    EXPECT_EQ(a.leader_name, "Ulf");
    EXPECT_EQ(a.description, "d");
}

// The start values are the 0xAA pattern and not zeros, so a field that is reset to zero counts as
// a change too.
TEST(PackCompileExt, WithoutKamNothingChanges) {
    const ka::kam::Scenario before = header_scenario();
    // The second text has a `start_time` of the wrong type under `other`. It raises no error,
    // which shows that a table other than `kam` is not examined.
    for (const char* text : {"", "[other]\nstart_time = \"x\"\n"}) {
        ka::kam::Scenario s = before;
        pack::map::MapFile map;
        map.ext = ext_of(text);
        map.hero.ext = ext_of(text);
        ASSERT_TRUE(apply_ext(FILE_NAME, map, s.header, s.campaign_name, s.next_map)) << text;
        EXPECT_EQ(s, before) << text;
        ka::kam::Building b = patterned<ka::kam::Building>();
        ASSERT_TRUE(apply_building_ext(FILE_NAME, "building[0]", ext_of(text), b));
        EXPECT_EQ(b, patterned<ka::kam::Building>());
    }
    // An absent `ext` is a different case from an `ext` without `kam`, which the loop above
    // covers.
    pack::map::MapFile map;  // no ext at all
    ka::kam::Scenario s = before;
    ASSERT_TRUE(apply_ext(FILE_NAME, map, s.header, s.campaign_name, s.next_map));
    EXPECT_EQ(s, before);
}

// The outcome of applying a map's `[ext.kam]` and `[hero.ext.kam]`.
struct Applied {
    std::string failure;
    ka::kam::Header header;
};

// An empty argument means no `ext` at all, not an empty `kam` table. The header starts from its
// defaults, so a class block that is not named can be compared with HeroClass{}.
Applied apply_map(const std::string& ext, const std::string& hero_ext,
                  std::vector<std::string> classes) {
    pack::map::MapFile map;
    if (!ext.empty()) map.ext = ext_of("[kam]\n" + ext);
    if (!hero_ext.empty()) map.hero.ext = ext_of("[kam]\n" + hero_ext);
    map.hero.classes = std::move(classes);
    Applied out;
    std::string campaign, next;
    auto r = apply_ext(FILE_NAME, map, out.header, campaign, next);
    // Stays empty on success, and tests compare it with \"\" before they look at the header.
    if (!r) out.failure = message_of(r.error());
    return out;
}

// The numbers differ from key to key so that each can be recognised in the bytes. The order
// matters to HeroRefusalsNameTheirField, which cuts the first 15 characters, `unknown_0 = 1, `, or
// the tail from `, spells` on.
constexpr const char* PRESET =
    "unknown_0 = 1, unknown_4 = 2, gold = 300, mana = 40, start_building = 5, "
    "unknown_17 = [6, 7], troops = [{ unit = 8, level = 9, count = 10 }], x = 11, y = 12, "
    "artifacts = [13, 14, 15], spells = [16, 17, 18, 19, 20, 21]";

// `extra` is put right behind the last key and so has to begin with a comma, as in `, slot = 0`.
std::string preset(const std::string& extra = "") {
    return std::string("{ ") + PRESET + extra + " }";
}

TEST(PackCompileExt, MapLevelRefusalsNameTheirField) {
    struct Case {
        std::string ext;
        std::string message;
    };
    // 4294967296 is one above the 32-bit limit, and 1.0 is refused although its value is whole.
    // With two bad keys the single error names `generator_seed`, though `start_time` stands first
    // in the text: the order of the lines does not decide which is reported.
    const std::vector<Case> cases = {
        {"start_time = 4294967296", "ext.kam field `start_time` is out of range (0..=4294967295)"},
        {"start_time = -1", "ext.kam field `start_time` is out of range (0..=4294967295)"},
        {"start_time = 1.0", "ext.kam field `start_time` is not an integer"},
        {"carry_over = [1, 1, 1]", "ext.kam field `carry_over` holds 3 values: 7 expected"},
        {"carry_over = [1, 1, 1, 300, 1, 1, 1]",
         "ext.kam field `carry_over` is out of range (0..=255)"},
        {"carry_over = 1", "ext.kam field `carry_over` is not an array of 7 integers"},
        {"start_time = \"a\"\ngenerator_seed = \"b\"",
         "ext.kam field `generator_seed` is not an integer"},
        {"next_map = 3", "ext.kam field `next_map` is not a string"},
        {"seed = 1", "unknown ext.kam field `seed`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply_map(c.ext, "", {}).failure, with_file(c.message)) << c.ext;

    // Built by hand because apply_map writes the `[kam]` header itself and could not give `kam`
    // another type.
    pack::map::MapFile map;
    map.ext = ext_of("kam = 3");
    ka::kam::Header h;
    std::string a, b;
    EXPECT_EQ(failure(apply_ext(FILE_NAME, map, h, a, b)), with_file("ext.kam is not a table"));
}

TEST(PackCompileExt, AcceptsTheWholeRangeAndLeavesNamedCharactersToTheirReader) {
    const Applied max = apply_map("start_time = 4294967295", "", {});
    EXPECT_EQ(max.failure, "");
    EXPECT_EQ(max.header.clock_start, 4294967295u);
    // `named_characters` has to be an array, yet 5 passes here: apply_ext knows the key and leaves
    // its value alone. ext_named_characters is what refuses it, as its own test shows.
    EXPECT_EQ(apply_map("named_characters = 5\nscenario_kind = 2", "", {}).failure, "");
}

TEST(PackCompileExt, HeroPresetsReplaceTheirClassBlocks) {
    // The 50 bytes follow the order of the keys in PRESET. The first four numbers take four bytes
    // each, gold 300 being 44, 1, 0, 0. Then come the bytes 5, 6 and 7, the one troop slot 8, 9,
    // 10 with 15 zeros for the five slots not given, x and y in two bytes each, three artifacts
    // and six spells.
    const Bytes expected = {1, 0, 0, 0,  2,  0,  0, 0,  44, 1,  0,  0,  40, 0,  0,  0, 5,
                            6, 7, 8, 9,  10, 0,  0, 0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
                            0, 0, 0, 11, 0,  12, 0, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    // The ranger's block is number 2. The first preset goes there because it belongs to the first
    // offered class, not to block 0.
    const Applied ranger = apply_map("", "heroes = [" + preset() + "]", {"ranger"});
    ASSERT_EQ(ranger.failure, "");
    EXPECT_EQ(ka::kam::record_bytes(ranger.header.classes[2]), expected);
    EXPECT_EQ(ranger.header.classes[0], ka::kam::HeroClass{});
    EXPECT_EQ(ranger.header.classes[1], ka::kam::HeroClass{});

    // A preset under `unoffered` is placed by its `slot`, here 0, beside the ranger's in block 2.
    // Block 1 is named by neither and keeps its defaults.
    const Applied unoffered = apply_map(
        "", "heroes = [" + preset() + "]\nunoffered = [" + preset(", slot = 0") + "]", {"ranger"});
    ASSERT_EQ(unoffered.failure, "");
    EXPECT_EQ(ka::kam::record_bytes(unoffered.header.classes[0]), expected);
    EXPECT_EQ(unoffered.header.classes[1], ka::kam::HeroClass{});

    // No presets for no offered classes: the two counts agree, so the empty list is accepted.
    EXPECT_EQ(apply_map("", "heroes = []", {}).failure, "");

    // Hero troops may have fewer than six slots, and a slot may leave out keys: `{ unit = 3 }`
    // becomes 3, 0, 0, and the four slots not given are zero.
    const std::string two_troops =
        "{ unknown_0 = 0, unknown_4 = 0, gold = 0, mana = 0, start_building = 0, "
        "unknown_17 = [0, 0], troops = [{ unit = 1, level = 2, count = 3 }, { unit = 3 }], "
        "x = 0, y = 0, artifacts = [0, 0, 0], spells = [0, 0, 0, 0, 0, 0] }";
    const Applied troops = apply_map("", "heroes = [" + two_troops + "]", {"knight"});
    ASSERT_EQ(troops.failure, "");
    const std::array<ka::kam::TroopSlot, 6> slots = {{{1, 2, 3}, {3, 0, 0}}};
    EXPECT_EQ(troops.header.classes[0].troops, slots);
}

TEST(PackCompileExt, HeroRefusalsNameTheirField) {
    struct Case {
        std::string hero_ext;
        std::vector<std::string> classes;
        std::string message;
    };
    const std::string seven =
        "{ unit = 1 }, { unit = 1 }, { unit = 1 }, { unit = 1 }, { unit = 1 }, { unit = 1 }, "
        "{ unit = 1 }";
    std::string no_spells = PRESET;
    no_spells = no_spells.substr(0, no_spells.find(", spells"));
    // `heroes` needs one preset per offered class, and an `unoffered` slot must lie in 0 to 2 and
    // must not be the block of an offered class; the ranger's is 2. Some messages begin with `hero
    // ext.kam` and others with `ext.kam`, so the prefix has to be matched case by case. Seven
    // troop slots are refused with `6 at most`, since fewer are allowed here.
    const std::vector<Case> cases = {
        {"heroes = [" + preset() + "]",
         {"knight", "archmage"},
         "hero ext.kam `heroes` holds 1 presets: 2 offered classes"},
        {"heroes = 1", {}, "hero ext.kam field `heroes` is not an array"},
        {"heroes = [" + preset() + "]", {"bard"}, "hero class `bard` is unknown"},
        {"unoffered = [" + preset(", slot = 2") + "]",
         {"ranger"},
         "hero ext.kam field `unoffered[0]`: slot 2 is offered"},
        {"unoffered = [" + preset(", slot = 3") + "]",
         {"ranger"},
         "ext.kam field `unoffered[0].slot` is out of range (0..=2)"},
        {"unoffered = [" + preset() + "]",
         {"ranger"},
         "hero ext.kam field `unoffered[0]` is missing `slot`"},
        {"unoffered = [{ " + no_spells + ", slot = 1 }]",
         {"ranger"},
         "ext.kam field `unoffered[0]` is missing `spells`"},
        {"unoffered = [1]", {}, "hero ext.kam field `unoffered[0]` is not a table"},
        {"unoffered = 1", {}, "hero ext.kam field `unoffered` is not an array"},
        {"heroes = [" + preset(", z = 1") + "]", {"knight"}, "unknown ext.kam field `heroes[0].z`"},
        {"heroes = [{ " + std::string(PRESET).replace(0, 15, "") + " }]",
         {"knight"},
         "ext.kam field `heroes[0]` is missing `unknown_0`"},
        // A bad value is found before a missing key.
        {"heroes = [{ gold = -1 }]",
         {"knight"},
         "ext.kam field `heroes[0].gold` is out of range (0..=4294967295)"},
        {"heroes = [{ troops = [" + seven + "] }]",
         {"knight"},
         "ext.kam field `heroes[0].troops` holds 7 slots: 6 at most"},
        {"heroes = [{ troops = [{ unit = 1, max = 2 }] }]",
         {"knight"},
         "ext.kam field `heroes[0].troops[0]` has an unknown field `max`"},
        {"heroes = [{ troops = [1] }]",
         {"knight"},
         "ext.kam field `heroes[0].troops[0]` is not a table"},
        {"heroes = [3]", {"knight"}, "ext.kam field `heroes[0]` is not a table"},
        {"classes = 1", {}, "unknown hero ext.kam field `classes`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply_map("", c.hero_ext, c.classes).failure, with_file(c.message)) << c.hero_ext;

    pack::map::MapFile map;
    map.hero.ext = ext_of("kam = [1]");
    ka::kam::Header h;
    std::string a, b;
    EXPECT_EQ(failure(apply_ext(FILE_NAME, map, h, a, b)),
              with_file("hero ext.kam is not a table"));
}

TEST(PackCompileExt, TroopSlotsTakeExactlySix) {
    const auto value = [](const std::string& text) { return ::toml::parse("v = " + text); };
    // get returns a pointer into the parsed table, so the table is kept in a variable for as long
    // as the node is used.
    const auto five = value("[{}, {}, {}, {}, {}]");
    // Five slots are too few, unlike in a hero preset, where a shorter list is filled up with
    // zeros.
    EXPECT_EQ(failure(ext_troop_slots(FILE_NAME, "building[0].garrison", *five.get("v"))),
              with_file("ext.kam field `building[0].garrison` holds 5 slots: 6 expected"));
    const auto six = value("[{}, {}, {}, {}, {}, {}]");
    const auto slots = ext_troop_slots(FILE_NAME, "building[0].garrison", *six.get("v"));
    ASSERT_TRUE(slots);
    EXPECT_EQ(*slots, (std::array<ka::kam::TroopSlot, 6>{}));
    // The bad value sits in the last slot, so the index 5 in the message shows that the slots are
    // counted from 0.
    const auto bad = value("[{}, {}, {}, {}, {}, { level = 256 }]");
    EXPECT_EQ(failure(ext_troop_slots(FILE_NAME, "army[0].troops", *bad.get("v"))),
              with_file("ext.kam field `army[0].troops[5].level` is out of range (0..=255)"));
}

TEST(PackCompileExt, NamedCharactersNeedUnitAndName) {
    // The parsed table is destroyed when the lambda returns, so the names in the result have to be
    // copies of their own.
    const auto read = [](const std::string& text) {
        const auto t = ::toml::parse("v = " + text);
        return ext_named_characters(FILE_NAME, *t.get("v"));
    };
    // The keys may come in either order, while the characters keep the order of the array. 255 is
    // the highest unit a byte holds.
    const auto good = read("[{ unit = 3, name = \"n.a\" }, { name = \"n.b\", unit = 255 }]");
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, (std::vector<RawCharacter>{{3, "n.a"}, {255, "n.b"}}));

    struct Case {
        std::string value;
        std::string message;
    };
    // Unlike a troop slot, where missing keys become zero, a character must have both keys. The
    // fourth case has a good first entry, so its message has to carry index 1. `{}` is a table and
    // therefore not an empty array.
    const std::vector<Case> cases = {
        {"[{ name = \"n.a\" }]", "ext.kam field `named_characters[0]` is missing `unit`"},
        {"[{ unit = 1 }]", "ext.kam field `named_characters[0]` is missing `name`"},
        {"[{ unit = 1, name = \"n\", age = 3 }]",
         "ext.kam field `named_characters[0]` has an unknown field `age`"},
        {"[{ unit = 1, name = \"n\" }, { unit = 256, name = \"n\" }]",
         "ext.kam field `named_characters[1].unit` is out of range (0..=255)"},
        {"[{ unit = 1, name = 2 }]", "ext.kam field `named_characters[0].name` is not a string"},
        {"[1]", "ext.kam field `named_characters[0]` is not a table"},
        {"{}", "ext.kam field `named_characters` is not an array"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(read(c.value)), with_file(c.message)) << c.value;
}

TEST(PackCompileExt, RecordRefusalsNameTheirField) {
    struct Case {
        const char* record;
        std::string ext;
        std::string message;
    };
    // `event_slots = [65536]` has both a wrong count and a value too large for two bytes; the
    // count is what is reported. For points, a bad value is reported under `point[0]` without the
    // key, whereas buildings and armies add it. An unknown key puts the record in front of the
    // sentence instead.
    const std::vector<Case> cases = {
        {"building", "income = 5", "building[0]: unknown ext.kam field `income`"},
        {"building", "mana_max = 256",
         "ext.kam field `building[0].mana_max` is out of range (0..=255)"},
        {"building", "garrison = [{}, {}, {}, {}, {}]",
         "ext.kam field `building[0].garrison` holds 5 slots: 6 expected"},
        {"building", "barracks = [{ unit = 3, max = 2 }, {}, {}, {}, {}, {}]",
         "ext.kam field `building[0].barracks[0]` has an unknown field `max`"},
        {"building", "barracks = [{}, {}, {}, {}, {}, {}, {}]",
         "ext.kam field `building[0].barracks` holds 7 slots: 6 expected"},
        {"building", "barracks = 1", "ext.kam field `building[0].barracks` is not an array"},
        {"building", "barracks = [{}, {}, {}, {}, {}, 1]",
         "ext.kam field `building[0].barracks[5]` is not a table"},
        {"building", "event_slots = [65536]",
         "ext.kam field `building[0].event_slots` holds 1 values: 64 expected"},
        {"building", "relations = [0, 0, 128, 0]",
         "ext.kam field `building[0].relations` is out of range (-128..=127)"},
        {"army", "speed_correction = 200",
         "ext.kam field `army[0].speed_correction` is out of range (-128..=127)"},
        {"army", "leader_name = 1", "ext.kam field `army[0].leader_name` is not a string"},
        {"army", "gold = 1", "army[0]: unknown ext.kam field `gold`"},
        {"point", "serial = 70000", "ext.kam field `point[0]` is out of range (0..=65535)"},
        {"point", "unknown_41 = []", "ext.kam field `point[0]` holds 0 values: 58 expected"},
        {"point", "radius = 3", "point[0]: unknown ext.kam field `radius`"},
    };
    // One value is there to start with and the loop adds 56, which makes 57: one short of the 58
    // expected.
    std::string fifty_seven = "0";
    for (int i = 1; i < 57; ++i) fifty_seven += ", 0";
    std::vector<Case> all = cases;
    all.push_back({"point", "unknown_41 = [" + fifty_seven + "]",
                   "ext.kam field `point[0]` holds 57 values: 58 expected"});
    for (const auto& c : all) {
        const auto ext = ext_of("[kam]\n" + c.ext + "\n");
        Outcome<void> r;
        const std::string_view record = c.record;
        if (record == "building") {
            ka::kam::Building b;
            r = apply_building_ext(FILE_NAME, "building[0]", ext, b);
        } else if (record == "army") {
            ka::kam::Army a;
            r = apply_army_ext(FILE_NAME, "army[0]", ext, a);
        } else {
            ka::kam::Point p;
            r = apply_point_ext(FILE_NAME, "point[0]", ext, p);
        }
        EXPECT_EQ(failure(r), with_file(c.message)) << c.ext;
    }
    // The label given by the caller, `army[2]`, is repeated in the message; the function is handed
    // a single record and cannot know its index.
    ka::kam::Army a;
    EXPECT_EQ(failure(apply_army_ext(FILE_NAME, "army[2]", ext_of("kam = 1"), a)),
              with_file("army[2]: ext.kam is not a table"));
}

// An empty slot is a value and not a gap: `{}` writes three zeros over the 0xAA pattern instead of
// leaving the old bytes.
TEST(PackCompileExt, SixEmptyGarrisonSlotsAreZero) {
    ka::kam::Building b = patterned<ka::kam::Building>();
    ASSERT_TRUE(apply_building_ext(FILE_NAME, "building[0]",
                                   ext_of("[kam]\ngarrison = [{}, {}, {}, {}, {}, {}]"), b));
    EXPECT_EQ(b.gar, (std::array<ka::kam::TroopSlot, 6>{}));
}

// The cell is fixed at (3, 4), which the refusal messages quote. `ext` without a value means that
// the object has no `ext`, while an empty text would give it an empty table.
pack::map::ObjectSpec object(std::optional<std::string> kind, std::optional<std::uint8_t> sprite,
                             std::optional<std::string> ext) {
    pack::map::ObjectSpec o;
    o.kind = std::move(kind);
    o.cell = {3, 4};
    o.sprite = sprite;
    if (ext) o.ext = ext_of(*ext);
    return o;
}

TEST(PackCompileExt, ObjectsTakeTheirKindOrTheirRawClass) {
    struct Good {
        pack::map::ObjectSpec spec;
        ka::kam::Object expected;
    };
    // The expected numbers are x, y, sprite and class. A named kind brings its class and a default
    // sprite, 0 for trees and 108 for dead trees, and a sprite of the object's own replaces the
    // default. Without a kind, the sprite and `class` are taken as given.
    const std::vector<Good> good = {
        {object("trees", std::nullopt, std::nullopt), {3, 4, 0, 9}},
        {object("trees", 5, std::nullopt), {3, 4, 5, 9}},
        {object("dead_trees", std::nullopt, std::nullopt), {3, 4, 108, 10}},
        // A named kind's ext is never read.
        {object("hills", std::nullopt, "kam = 3"), {3, 4, 10, 1}},
        {object(std::nullopt, 7, "[kam]\nclass = 200"), {3, 4, 7, 200}},
    };
    for (const auto& g : good) {
        const auto o = object_of(FILE_NAME, g.spec);
        ASSERT_TRUE(o);
        EXPECT_EQ(*o, g.expected);
    }
    // The cell is cut to 16 bits and not refused here: 65537 becomes 1, and 70000 - 65536 = 4464.
    pack::map::ObjectSpec far = object("stones", std::nullopt, std::nullopt);
    far.cell = {65537, 70000};
    EXPECT_EQ(*object_of(FILE_NAME, far), (ka::kam::Object{1, 4464, 10, 8}));

    struct Bad {
        pack::map::ObjectSpec spec;
        std::string message;
    };
    // An unknown key is named even when `class` is there; with an empty `kam` table there is no
    // key to name, and the message has `?`. No `ext`, an `ext` without `kam`, and a `kam` that is
    // not a table are three cases with three messages. `Trees` fails because case counts.
    const std::vector<Bad> bad = {
        {object("Trees", std::nullopt, std::nullopt), "object kind `Trees`"},
        {object(std::nullopt, 1, "[kam]\nclass = 2\nfigure = 1"),
         "object at (3, 4): unknown or missing ext.kam field `figure`"},
        {object(std::nullopt, 1, "[kam]\nfigure = 1"),
         "object at (3, 4): unknown or missing ext.kam field `figure`"},
        {object(std::nullopt, 1, "[kam]\n"),
         "object at (3, 4): unknown or missing ext.kam field `?`"},
        {object(std::nullopt, std::nullopt, "[kam]\nclass = 2"),
         "object at (3, 4): a raw object needs a sprite"},
        {object(std::nullopt, 1, "[kam]\nclass = 256"),
         "ext.kam field `class` is out of range (0..=255)"},
        {object(std::nullopt, 1, std::nullopt),
         "object at (3, 4): a raw object needs `object.ext.kam` (class)"},
        {object(std::nullopt, 1, "[other]\nclass = 2"),
         "object at (3, 4): `object.ext.kam` is missing its `kam` table"},
        {object(std::nullopt, 1, "kam = 2"), "object at (3, 4): `object.ext.kam` is not a table"},
    };
    for (const auto& b : bad)
        EXPECT_EQ(failure(object_of(FILE_NAME, b.spec)), with_file(b.message));
}

}  // namespace compile_ext_test
}  // namespace
