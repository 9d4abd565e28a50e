/*
 * Pins down how a scenario map is read from bytes and written back, field by field and byte by
 * byte. Fixture files and payloads assembled with Raw go through the reader and the writer, and
 * the results are compared with literal values, exact error messages or the bytes that went in.
 * Random payloads and scenarios from fixed seeds check that reading and writing undo each other.
 * The last tests set single records against the writer's output, so a change to a record's layout
 * has to reach both ways of producing its bytes.
 */
#include "ka/kam.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ka/container.h"
#include "kam_support.h"
#include "support/support.h"

namespace {

using ka::kam::Scenario;
using namespace kam_support;

Bytes fixture(const std::string& name) {
    return bytes(testing_support::read_file(testing_support::data_path("ka/kam/" + name)));
}

// Uses EXPECT because an ASSERT cannot return from a function with a result. On failure the test
// is marked failed and goes on with a blank Scenario, so later mismatches may just follow from the
// first one.
Scenario parse(const Bytes& payload) {
    auto s = Scenario::parse_payload(payload);
    EXPECT_TRUE(s.has_value()) << s.error();
    return s ? std::move(*s) : Scenario{};
}

// The counterpart of parse: a refused scenario marks the test failed and yields no bytes.
Bytes write(const Scenario& s) {
    auto b = s.to_payload();
    EXPECT_TRUE(b.has_value()) << b.error();
    return b ? std::move(*b) : Bytes{};
}

// The sample map was laid out field by field by make_fixtures.py.
TEST(KamSample, ReadsEveryPartAtItsOffset) {
    const Scenario s = parse(fixture("sample_payload.bin"));
    const auto& h = s.header;
    EXPECT_EQ(h.width, 5u);
    EXPECT_EQ(h.height, 4u);
    // This value and several other unknown fields repeat the number in the field's name, so a
    // field read from the wrong place is easy to recognise in the failure output.
    EXPECT_EQ(h.unknown_20, 0x20202020u);
    EXPECT_EQ(h.unknown_52, 0x52525252u);
    EXPECT_EQ(h.clock_start, 1440u * 30 + 600);
    // The extra parentheses matter: without them the preprocessor would split the braced list at
    // its commas and see too many macro arguments.
    EXPECT_EQ(h.classes[0].spells, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(h.classes[0].gold, 3000u);
    EXPECT_EQ(h.classes[0].mana, 50u);
    EXPECT_EQ(h.classes[0].troops[0], (ka::kam::TroopSlot{12, 1, 30}));
    EXPECT_EQ(h.classes[0].start_x, 10);
    EXPECT_EQ(h.classes[0].start_y, 11);
    EXPECT_EQ(h.classes[0].artefacts, (std::array<std::uint8_t, 3>{7, 8, 9}));
    EXPECT_EQ(h.classes[2].start_y, 3);
    EXPECT_EQ(h.victory_event, 2);
    EXPECT_EQ(h.unknown_212, 0x21212121u);
    EXPECT_EQ(h.defeat_event, 1);
    EXPECT_EQ(h.unknown_218, 0x21821821u);
    // The mirrored cells hold -3 and 3, so swapped indices or an unsigned read would both fail.
    EXPECT_EQ(h.attitudes[0][3], -3);
    EXPECT_EQ(h.attitudes[3][0], 3);
    EXPECT_EQ(h.attitudes[1][2], -1);
    EXPECT_EQ(h.named_slots[1], 45);
    // Just two characters are named in this map, yet slots 2 and 31 must keep their bytes, since
    // the whole slot array belongs to the header.
    EXPECT_EQ(h.named_slots[2], 102);
    EXPECT_EQ(h.named_slots[31], 131);
    EXPECT_EQ(h.scenario_kind, 2);
    EXPECT_EQ(h.keep_gold, 1);
    EXPECT_EQ(h.keep_favour, 0);
    EXPECT_EQ(h.keep_experience, 1);
    EXPECT_EQ(h.keep_army, 1);
    EXPECT_EQ(h.unknown_279, 0x27927927u);
    EXPECT_EQ(h.unknown_283, 0x83);
    EXPECT_EQ(h.picture_number, 17);

    // The 5 x 4 map as 7 + 3 + 10 cells. The first run covers row 0 and two cells of row 1, so
    // runs do not stop at row ends.
    EXPECT_EQ(s.terrain, (Bytes{5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    // The size checks are ASSERTs because the lines after them index the list; going on with a
    // short list would read out of bounds.
    ASSERT_EQ(s.objects.size(), 2u);
    EXPECT_EQ(s.objects[1], (ka::kam::Object{4, 3, 200, 9}));

    ASSERT_EQ(s.buildings.size(), 1u);
    const auto& b = s.buildings[0];
    EXPECT_EQ(b.name, "Замок");
    EXPECT_EQ(b.owner_name, "Барон");
    EXPECT_EQ(b.description, "");
    EXPECT_EQ(b.x, 2);
    EXPECT_EQ(b.y, 3);
    EXPECT_EQ(b.variant, 1);
    EXPECT_EQ(b.picture_type, 4);
    // The field holds a plain byte rather than the enum, hence the cast on the expected side.
    EXPECT_EQ(b.kind, std::uint8_t(ka::kam::BuildingType::Village));
    EXPECT_EQ(b.unknown_7, 0xAA);
    EXPECT_EQ(b.local_events[0], 1);
    // The last entry is checked although local_event_count is 1: the array is read in full, not
    // just up to its count.
    EXPECT_EQ(b.local_events[63], 0xBEEF);
    EXPECT_EQ(b.items[0], 300);
    EXPECT_EQ(b.barracks[5], (ka::kam::BarracksSlot{14, 2, 9}));
    EXPECT_EQ(b.gold, 250);
    EXPECT_EQ(b.gold_max, 25000);
    EXPECT_EQ(b.unknown_286, 0x1234);
    EXPECT_EQ(b.local_event_count, 1);
    EXPECT_EQ(b.size_x, 3);
    EXPECT_EQ(b.size_y, 2);
    EXPECT_EQ(b.unknown_291, 0x55);
    EXPECT_EQ(b.owner, 0);
    EXPECT_EQ(b.linked, 7);
    EXPECT_EQ(b.has_barracks, 1);
    EXPECT_EQ(b.random, 4);
    EXPECT_EQ(b.goods_slots[5], 6);
    EXPECT_EQ(b.unknown_302, 0xDEADBEEFu);
    EXPECT_EQ(b.unknown_306, 0xCAFE);
    EXPECT_EQ(b.spells[0], 11);
    EXPECT_EQ(b.gar[0], (ka::kam::TroopSlot{21, 4, 99}));
    EXPECT_EQ(b.defence, 25);
    EXPECT_EQ(b.price_min, 100);
    EXPECT_EQ(b.price_max, 50000);
    EXPECT_EQ(b.faction, 2);
    EXPECT_EQ(b.rel, (std::array<std::int8_t, 4>{-3, 0, 2, 3}));
    EXPECT_EQ(b.mana, 200);
    EXPECT_EQ(b.mana_max, 255);
    EXPECT_EQ(b.all_types, 1);
    EXPECT_EQ(b.ai_only, 1);

    ASSERT_EQ(s.armies.size(), 1u);
    const auto& a = s.armies[0];
    // The first letter has no place in Windows-1251, and the text must still come out as UTF-8.
    EXPECT_EQ(a.name, "Ω Legion");
    EXPECT_EQ(a.leader_name, "Vask");
    // The double space has to survive; the reader does not tidy texts.
    EXPECT_EQ(a.description, "Roams  the hills");
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.unknown_4, 0x11);
    EXPECT_EQ(a.model, 42);
    EXPECT_EQ(a.unknown_9, 0x01020304u);
    EXPECT_EQ(a.speed, 3);
    EXPECT_EQ(a.xp_like, 1);
    EXPECT_EQ(a.unknown_15, 0x7777);
    EXPECT_EQ(a.gold, 1500);
    EXPECT_EQ(a.hire_xp, 65535);
    EXPECT_EQ(a.leader, 33);
    EXPECT_EQ(a.leader_level_minus_one, 9);
    EXPECT_EQ(a.troops[5], (ka::kam::TroopSlot{60, 2, 250}));
    EXPECT_EQ(a.artefacts[2], 9);
    EXPECT_EQ(a.named, 4);
    EXPECT_EQ(a.behaviour, 2);
    EXPECT_EQ(a.radius, 6);
    EXPECT_EQ(a.inactive, 1);
    EXPECT_EQ(a.faction, 4);
    EXPECT_EQ(a.rel, (std::array<std::int8_t, 4>{-1, -2, 3, -3}));
    EXPECT_EQ(a.aggression, 80);
    EXPECT_EQ(a.respawn, 7);
    EXPECT_EQ(a.exp, 150);
    EXPECT_EQ(a.ship, 1);
    EXPECT_EQ(a.ignored, 1);
    EXPECT_EQ(a.no_social, 1);
    EXPECT_EQ(a.unknown_80, 0x99);
    EXPECT_EQ(a.garrison, 5);
    EXPECT_EQ(a.spell, 12);
    EXPECT_EQ(a.target, 3);
    EXPECT_EQ(a.unknown_86, 0xABCD);
    EXPECT_EQ(a.unknown_88, 0xEF);

    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_EQ(s.points[0].kind, ka::kam::LANTERN);
    EXPECT_EQ(s.points[0].radius, 24);
    EXPECT_EQ(s.points[0].active, 1);
    EXPECT_EQ(s.points[1].kind, ka::kam::EVENT_POINT);
    EXPECT_EQ(s.points[1].events[2], 0xFFFF);
    EXPECT_EQ(s.points[1].event_count, 3);
    EXPECT_EQ(s.points[1].unknown_41[57], 0x5A);

    ASSERT_EQ(s.events.size(), 2u);
    const auto& e = s.events[0];
    EXPECT_EQ(e.group_colour, 3);
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.start_time, 1440u * 31);
    EXPECT_EQ(e.repeat, 7);
    EXPECT_EQ(e.duration, 24);
    EXPECT_EQ(e.archetype, 2);
    EXPECT_EQ(e.conditions.squad_count, 5);
    EXPECT_EQ(e.conditions.army_strength, 600);
    EXPECT_EQ(e.unknown_23, 0x2323);
    EXPECT_EQ(e.conditions.buildings, (std::array<std::uint8_t, 3>{1, 2, 3}));
    // 0x8000 has the top bit set and must stay a positive 16-bit value.
    EXPECT_EQ(e.conditions.happened_yes, (std::array<std::uint16_t, 2>{1, 0x8000}));
    EXPECT_EQ(e.results.relative_event, 2);
    // Built from the bytes 1 to 8, low byte first, so 1, 2 gives 0x0201. All eight differ, which
    // exposes a shift by one byte or a swapped pair.
    EXPECT_EQ(e.results.light_lanterns,
              (std::array<std::uint16_t, 4>{0x0201, 0x0403, 0x0605, 0x0807}));
    EXPECT_EQ(e.results.chained_event, 2);
    EXPECT_EQ(e.subordinate, 0);
    EXPECT_EQ(e.once, 1);
    EXPECT_EQ(e.generate_battle_army, 1);
    EXPECT_EQ(e.unknown_165, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    // The title keeps its flag suffix even though flag_script is also derived from it. The writer
    // needs the full title to reproduce the text.
    EXPECT_EQ(e.title, "Огонь на мельнице%+burnt");
    EXPECT_EQ(e.question, "Тушить?");
    EXPECT_EQ(e.message, "Мельница  горит.");
    // Stops here if there is no script, because the next line dereferences it.
    ASSERT_TRUE(e.flag_script);
    EXPECT_EQ(e.flag_script->set, "burnt");
    EXPECT_EQ(e.picture, (Bytes{2, 0, 1, 0, 0, 0, 0x00, 0x0F}));
    const auto& e1 = s.events[1];
    EXPECT_EQ(e1.kind, 2);
    EXPECT_EQ(e1.conditions.army_at_home, 1);
    EXPECT_EQ(e1.results.repeat_after_yes, 1);
    EXPECT_EQ(e1.flag_script->clear, "open");
    EXPECT_EQ(e1.flag_script->test_slashed, "key");
    // A picture length of 0 reads as no picture at all, not as an empty one.
    EXPECT_FALSE(e1.picture);

    EXPECT_EQ(s.title, "Тихая долина");
    // The hash sign and the single backslash are part of the text and come back unchanged.
    EXPECT_EQ(s.description, "Описание#\\вторая строка");
    EXPECT_EQ(s.campaign_name, "Кампания");
    EXPECT_EQ(s.next_map, "next.KAm");
    EXPECT_EQ(s.named_characters,
              (std::vector<ka::kam::NamedCharacter>{{"Гром", 31}, {"Ilsa", 45}}));
    EXPECT_EQ(s.picture, (Bytes{1, 2, 3, 4, 5}));
}

TEST(KamSample, EveryFileFormReadsTheSameMap) {
    // The reference is parsed straight from the payload bytes, while the loop goes through load.
    // The bare payload is in the list too, so load must also accept a file with no container
    // around it.
    const Scenario bare = parse(fixture("sample_payload.bin"));
    for (const char* name :
         {"sample_payload.bin", "sample.KAm", "sample_scrambled.KAm", "sample_chunked.KAm"}) {
        auto s = Scenario::load(testing_support::data_path(std::string("ka/kam/") + name));
        ASSERT_TRUE(s.has_value()) << name << ": " << s.error();
        EXPECT_EQ(*s, bare) << name;
    }
}

TEST(KamSample, AFileInTheWritersFormIsReproducedByteForByte) {
    const Bytes payload = fixture("sample_payload.bin");
    // Holds because the sample already has the writer's form. Other readable layouts, such as
    // terrain with an odd byte at its end, are not expected to come back with the same bytes.
    EXPECT_EQ(write(parse(payload)), payload);
}

struct ErrorCase {
    const char* name;
    Bytes payload;
    std::string message;
};

// Offsets in messages are lowercase hex with a prefix: 317 becomes 0x13d.
std::string fmt_hex(std::uint64_t v) {
    return fmt::format("{:#x}", v);
}

// Takes its argument by value, so the caller's payload stays whole and can be cut again at another
// length.
Bytes cut(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

TEST(KamRead, Errors) {
    // The smallest useful payload: one row of two cells and four empty texts. It takes 303 + 2 + 8
    // + 4 = 317 bytes, and its sections end at 305, or 0x131.
    Raw base;
    base.sections[0] = {5, 1};  // 2 cells
    base.texts = Bytes(4, 0);
    set_u32(base.header, 12, 2);
    set_u32(base.header, 16, 1);
    const Bytes good = base.build();

    // Changes the parts before they are assembled, so the section lengths and the text offset
    // still agree with the content.
    auto with = [&](auto change) {
        Raw r = base;
        change(r);
        return r.build();
    };
    // Changes the finished bytes, so a header field can contradict what follows it.
    auto patched = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        set_u32(b, at, v);
        return b;
    };
    // Byte 9 is the format digit. The cases below show that it is judged before the header's
    // length: 302 bytes with this digit give the magic error, while 302 bytes with the usual digit
    // give truncation.
    Bytes digit33 = good;
    digit33[9] = 0x33;
    // The header has 32 name slots, at bytes 239 to 270, so 33 is the first count that cannot fit.
    Bytes named33 = good;
    named33[238] = 33;
    // Each section declared one byte longer than everything after its start.
    Bytes objects_long = patched(32, std::uint32_t(good.size() - 305 + 1));
    // From 305 on there are 317 - 305 = 12 bytes left, so a length of 13 is one too many. The
    // sections before it are empty, which is why these cases all report offset 0x131.
    Bytes buildings_long = patched(36, std::uint32_t(good.size() - 305 + 1));
    Bytes armies_long = patched(40, std::uint32_t(good.size() - 305 + 1));
    Bytes points_long = patched(44, std::uint32_t(good.size() - 305 + 1));
    Bytes events_long = patched(48, std::uint32_t(good.size() - 305 + 1));
    // 8193 x 8193 is 67,125,249 cells, just over the 67,108,864 of an 8192 x 8192 map, which
    // LenientLayouts expects to be read.
    Bytes big = good;
    set_u32(big, 12, 8193);
    set_u32(big, 16, 8193);
    Bytes wide = good;
    // A 32-bit product of these sides would wrap round to 1 and pass as a tiny map, so this case
    // needs the product to be taken in a wider type.
    set_u32(wide, 12, 0xFFFFFFFF);
    set_u32(wide, 16, 0xFFFFFFFF);
    // Ten bytes declared, nine present. The reported offset is where the picture starts, which is
    // the length of the good payload because the tail begins there.
    Bytes picture = with([](Raw& r) {
        set_u32(r.header, 284, 10);
        r.tail = Bytes(9, 7);
    });
    // With the text offset at 5000, beyond the end, the texts read as empty and the position does
    // not move, so the one-byte picture is reported missing at 5000, or 0x1388.
    Bytes picture_past = patched(284, 1);
    set_u32(picture_past, 24, 5000);
    // The first event has no picture; the second declares 300 bytes and gets 299. The ten texts
    // are the four of the scenario and three for each event. The picture should start at 305 + 342
    // + 8 + 10 = 665.
    Bytes event_picture = with([](Raw& r) {
        r.sections[5] = Bytes(171 * 2, 0);
        set_u16(r.sections[5], 171 + 163, 300);
        r.texts = Bytes(4 + 6, 0);
        r.tail = Bytes(299, 1);
    });
    const std::size_t events_at = 305;

    const std::vector<ErrorCase> cases = {
        {"empty", {}, "header truncated at offset 0x0"},
        {"9 bytes", cut(good, 9), "header truncated at offset 0x9"},
        {"302 bytes, digit 4", cut(good, 302), "header truncated at offset 0x12e"},
        {"302 bytes, digit 3", cut(digit33, 302), "not a KAm payload (bad magic bytes)"},
        {"10 bytes, digit 3", cut(digit33, 10), "not a KAm payload (bad magic bytes)"},
        {"whole payload, digit 3", digit33, "not a KAm payload (bad magic bytes)"},
        {"33 named characters", named33, "[header] named character count=33: bad value"},
        {"terrain past the end", patched(28, std::uint32_t(good.size() - 303 + 1)),
         "terrain truncated at offset 0x12f"},
        {"terrain length at 32 bits", patched(28, 0xFFFFFFFF), "terrain truncated at offset 0x12f"},
        {"8193 x 8193", big, "terrain: 8193x8193 is too big a map"},
        {"cells past 32 bits", wide, "terrain: 4294967295x4294967295 is too big a map"},
        {"objects", objects_long, "objects truncated at offset 0x131"},
        {"buildings", buildings_long, "buildings truncated at offset 0x131"},
        {"armies", armies_long, "armies truncated at offset 0x131"},
        {"points", points_long, "points truncated at offset 0x131"},
        {"events", events_long, "events truncated at offset 0x131"},
        {"events length at 32 bits", patched(48, 0xFFFFFFFF), "events truncated at offset 0x131"},
        {"scenario picture", picture,
         "scenario picture truncated at offset " + fmt_hex(good.size())},
        {"scenario picture after a text offset past the end", picture_past,
         "scenario picture truncated at offset 0x1388"},
        {"event picture", event_picture,
         "event picture truncated at offset " + fmt_hex(events_at + 2 * 171 + 8 + 10)},
    };
    for (const auto& c : cases) {
        auto r = Scenario::parse_payload(c.payload);
        // Must come before error(), which has a meaning only for a failed result. It also ends the
        // test, so the cases after a wrongly accepted payload are not run.
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error().message(), c.message) << c.name;
    }
}

// Layouts that the reader accepts although the writer would not produce them, together with a few
// limits. What is pinned here is how the content is interpreted, not that the bytes come back.
TEST(KamRead, LenientLayouts) {
    struct Case {
        const char* name;
        Bytes payload;
        std::function<void(const Scenario&)> check;
    };
    // Starts from a 0 x 0 map with four empty texts. A case that adds buildings, armies, events or
    // names replaces the texts so that there are enough of them.
    auto raw = [](auto change) {
        Raw r;
        r.texts = Bytes(4, 0);
        change(r);
        return r.build();
    };
    std::vector<Case> cases;
    cases.push_back({"long runs and an odd byte", raw([](Raw& r) {
                         set_u32(r.header, 12, 257);
                         set_u32(r.header, 16, 1);
                         // 7, 255 is 256 cells and 3, 0 is one, which fills the 257. The 9 has no
                         // partner and is ignored.
                         r.sections[0] = {7, 255, 3, 0, 9};
                     }),
                     [](const Scenario& s) {
                         Bytes want(256, 7);
                         want.push_back(3);
                         EXPECT_EQ(s.terrain, want);
                     }});
    cases.push_back({"short terrain is filled with zeros", raw([](Raw& r) {
                         set_u32(r.header, 12, 4);
                         set_u32(r.header, 16, 4);
                         // Ten cells of 1 for a map of 16, so six zeros are added.
                         r.sections[0] = {1, 9};
                     }),
                     [](const Scenario& s) {
                         Bytes want(10, 1);
                         want.resize(16, 0);
                         EXPECT_EQ(s.terrain, want);
                     }});
    cases.push_back({"the last run is kept whole", raw([](Raw& r) {
                         set_u32(r.header, 12, 3);
                         set_u32(r.header, 16, 1);
                         // The run of ten 6s starts at cell 2, inside the three-cell map, and is
                         // kept whole, giving 2 + 10 = 12 cells. The run of 8s would start after
                         // the map is full and is dropped.
                         r.sections[0] = {2, 1, 6, 9, 8, 8};
                     }),
                     [](const Scenario& s) {
                         Bytes want = {2, 2};
                         want.resize(12, 6);
                         EXPECT_EQ(s.terrain, want);
                     }});
    cases.push_back({"a 400-byte buildings section holds one record", raw([](Raw& r) {
                         // 400 bytes hold one record of 358 and 42 left over. The armies must
                         // still be found after all 400, so the next section is located by the
                         // declared length, not by the number of records.
                         r.sections[2] = Bytes(400, 0);
                         r.sections[2][0] = 9;
                         r.sections[2][358] = 0xEE;
                         r.sections[3] = Bytes(89, 0);
                         r.sections[3][0] = 4;
                         r.texts = Bytes(4 + 6, 0);
                     }),
                     [](const Scenario& s) {
                         ASSERT_EQ(s.buildings.size(), 1u);
                         EXPECT_EQ(s.buildings[0].x, 9);
                         ASSERT_EQ(s.armies.size(), 1u);
                         EXPECT_EQ(s.armies[0].x, 4);
                     }});
    cases.push_back({"a text offset past the end gives empty texts",
                     [&] {
                         Raw r;
                         r.sections[2] = Bytes(358, 0);
                         // The explicit length of 14 keeps the NULs inside the literal. Without it
                         // the string would end after the first letter.
                         r.texts = bytes(std::string("a\0b\0c\0d\0e\0f\0g\0", 14));
                         Bytes b = r.build();
                         set_u32(b, 24, 100000);
                         return b;
                     }(),
                     [](const Scenario& s) {
                         EXPECT_EQ(s.title, "");
                         EXPECT_EQ(s.next_map, "");
                         // at() throws if the building is missing, so the record has to be there
                         // even though its texts are not.
                         EXPECT_EQ(s.buildings.at(0).description, "");
                     }});
    cases.push_back({"texts begin at the text offset, wherever that is",
                     [&] {
                         Raw r;
                         r.texts = bytes(std::string("skip\0T\0D\0C\0N\0", 14));
                         Bytes b = r.build();
                         // There are no sections, so the texts start at 311, and five more bytes
                         // skip the first one with its NUL. The offset now points at T.
                         set_u32(b, 24, 303 + 8 + 5);
                         b[303] = 0x11;  // the marker is not examined
                         return b;
                     }(),
                     [](const Scenario& s) {
                         EXPECT_EQ(s.title, "T");
                         EXPECT_EQ(s.next_map, "N");
                     }});
    // The four texts are a, b, c and dd, and the payload ends right after the last letter.
    cases.push_back({"a last text without its NUL runs to the end",
                     raw([](Raw& r) { r.texts = bytes(std::string("a\0b\0c\0dd", 8)); }),
                     [](const Scenario& s) { EXPECT_EQ(s.next_map, "dd"); }});
    cases.push_back({"event pictures follow each other, bytes after them are ignored",
                     raw([](Raw& r) {
                         r.sections[5] = Bytes(171 * 3, 0);
                         set_u16(r.sections[5], 163, 2);
                         set_u16(r.sections[5], 2 * 171 + 163, 3);
                         r.texts = Bytes(4 + 9, 0);
                         set_u32(r.header, 284, 1);
                         // Split as 1 + 2 + 0 + 3: 0xAA belongs to the scenario, 1 and 2 to event
                         // 0, nothing to event 1, and 3 to 5 to event 2. The bytes 6 and 7 are
                         // left over.
                         r.tail = {0xAA, 1, 2, 3, 4, 5, 6, 7};
                     }),
                     [](const Scenario& s) {
                         EXPECT_EQ(s.picture, Bytes{0xAA});
                         EXPECT_EQ(s.events[0].picture, (Bytes{1, 2}));
                         EXPECT_FALSE(s.events[1].picture);
                         EXPECT_EQ(s.events[2].picture, (Bytes{3, 4, 5}));
                     }});
    cases.push_back({"named characters take their kinds from the slot bytes", raw([](Raw& r) {
                         // The count is 2, so the slot with 52 gets no character, but its byte
                         // still stays in the header.
                         r.header[238] = 2;
                         r.header[239] = 50;
                         r.header[240] = 51;
                         r.header[241] = 52;
                         r.texts = bytes(std::string("\0\0\0\0Ann\0Bo\0", 11));
                     }),
                     [](const Scenario& s) {
                         EXPECT_EQ(s.named_characters,
                                   (std::vector<ka::kam::NamedCharacter>{{"Ann", 50}, {"Bo", 51}}));
                         EXPECT_EQ(s.header.named_slots[2], 52);
                     }});
    // Another digit such as 0x39 is accepted, whereas KamRead.Errors expects 0x33 to be refused.
    cases.push_back({"another format digit", raw([](Raw& r) { r.header[9] = 0x39; }),
                     [](const Scenario& s) { EXPECT_EQ(s.terrain.size(), 0u); }});
    // Exactly at the size limit. Two section bytes expand to 67,108,864 cells, so this case needs
    // 64 MiB for its terrain.
    cases.push_back({"8192 x 8192 cells", raw([](Raw& r) {
                         set_u32(r.header, 12, 8192);
                         set_u32(r.header, 16, 8192);
                         r.sections[0] = {4, 255};
                     }),
                     [](const Scenario& s) {
                         ASSERT_EQ(s.terrain.size(), 8192u * 8192u);
                         EXPECT_EQ(s.terrain[255], 4);
                         EXPECT_EQ(s.terrain[256], 0);
                     }});
    for (const auto& c : cases) {
        // Names the case in any failure inside check. An ASSERT there leaves just that function,
        // and the loop goes on with the next case.
        SCOPED_TRACE(c.name);
        auto s = Scenario::parse_payload(c.payload);
        ASSERT_TRUE(s.has_value()) << s.error();
        c.check(*s);
    }
}

TEST(KamFile, ContainerErrorsAndBarePayloads) {
    struct Case {
        const char* name;
        Bytes file;
        std::string message;
    };
    // Three bytes are too few to be taken for a container, so they fail as a short payload. For
    // the cut sample the offset counts within the unpacked payload: 303 bytes of header, 6 of
    // terrain and 12 of objects put the buildings at 321, or 0x141, and their 358 bytes do not fit
    // in 600.
    const std::vector<Case> cases = {
        {"three bytes are a bare payload", bytes("AIp"), "header truncated at offset 0x3"},
        {"a container header cut short", bytes("AIpf\r\n"),
         "container header truncated at offset 0x6"},
        {"the container's own errors", Bytes{'A', 'X', 'p', 'f', 13, 10, 0x40, 0, 0, 0, 0, 0},
         "bzip2: scrambled chunks cannot be read"},
        {"a bad payload inside a container",
         *ka::container::encode(0x13, cut(fixture("sample_payload.bin"), 600)),
         "buildings truncated at offset 0x141"},
    };
    for (const auto& c : cases) {
        auto r = Scenario::from_file_bytes(c.file);
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error().message(), c.message) << c.name;
    }
    testing_support::TempDir dir;
    // Nothing has been created in the directory, so opening fails and the message must carry both
    // the path and the system's reason.
    auto missing = Scenario::load(dir / "none.KAm");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
              "cannot read " + (dir / "none.KAm").string() + ": No such file or directory");
}

TEST(KamWrite, TerrainRuns) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        Bytes terrain;
        Bytes runs;
    };
    Bytes run300(300, 6);
    Bytes overshoot(12, 3);  // as read from the runs (3, 11) for a 2 x 3 map
    // 20 cells fill a 4 x 5 map, so the run of 5s starts at cell 20, just outside, and is left
    // out.
    Bytes beyond(20, 4);
    beyond.insert(beyond.end(), 300, 5);
    // Here the 5s start at cell 18, inside the map. The first 256 of them are written as one run,
    // 5, 255; the other 44 would start past the end and are dropped.
    Bytes across(18, 4);
    across.insert(across.end(), 300, 5);
    const std::vector<Case> cases = {
        {"filled with zeros to the map's size", 4, 4, Bytes(10, 1), {1, 9, 0, 5}},
        {"runs of at most 256", 300, 1, run300, {6, 255, 6, 43}},
        {"alternating codes", 4, 1, {1, 2, 1, 2}, {1, 0, 2, 0, 1, 0, 2, 0}},
        {"a last run past the map is kept", 2, 3, overshoot, {3, 11}},
        {"codes wholly beyond the map are not written", 4, 5, beyond, {4, 19}},
        {"a run across the map's end runs on", 4, 5, across, {4, 17, 5, 255}},
        {"an empty map", 0, 7, Bytes{1, 2, 3}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.header.width = c.width;
        s.header.height = c.height;
        s.terrain = c.terrain;
        const Bytes payload = write(s);
        ASSERT_GE(payload.size(), 303u);
        // The low two bytes of the terrain length are enough for these short lists. Checking them
        // first makes sure the bytes compared next belong to the terrain.
        ASSERT_EQ(payload[28] | payload[29] << 8, int(c.runs.size()));
        EXPECT_EQ(Bytes(payload.begin() + 303, payload.begin() + 303 + c.runs.size()), c.runs);
        // The first write may pad or drop cells. After that the form is settled, so reading and
        // writing again must change nothing.
        EXPECT_EQ(write(parse(payload)), payload);
    }
}

TEST(KamWrite, DerivedHeaderFields) {
    Scenario s;
    // A filler that shows which slots the writer replaces: the first three take the characters'
    // kinds, and the rest, up to byte 270, keep 0x77.
    s.header.named_slots.fill(0x77);
    s.named_characters = {{"A", 1}, {"B", 2}, {"C", 3}};
    s.objects.resize(2);
    s.buildings.resize(1);
    s.events.resize(2);
    // Sets apart an empty picture from a missing one. Both are stored as length 0, so the
    // difference is lost on writing.
    s.events[0].picture = Bytes{};  // written as none
    s.events[1].picture = Bytes{9, 9, 9};
    s.picture = Bytes(5, 1);
    const Bytes p = write(s);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 12), bytes("MapLDV V.4\r\n"));
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | p[at + 3] << 24);
    };
    // The header and marker take 311 bytes, two objects 12, one building 358 and two events 342,
    // which puts the first text at 1023.
    EXPECT_EQ(u32(24), 311u + 12 + 358 + 2 * 171);
    EXPECT_EQ(u32(32), 12u);
    EXPECT_EQ(u32(36), 358u);
    EXPECT_EQ(u32(48), 342u);
    EXPECT_EQ(u32(284), 5u);
    EXPECT_EQ(p[238], 3);
    EXPECT_EQ(Bytes(p.begin() + 239, p.begin() + 243), (Bytes{1, 2, 3, 0x77}));
    EXPECT_EQ(p[270], 0x77);
    const std::size_t events_at = 303 + 12 + 358;
    EXPECT_EQ(p[events_at + 163], 0);
    EXPECT_EQ(p[events_at + 171 + 163], 3);
    // The five bytes of the scenario picture come before the three of the event, in the order the
    // reader takes them.
    EXPECT_EQ(Bytes(p.end() - 8, p.end()), (Bytes{1, 1, 1, 1, 1, 9, 9, 9}));
    EXPECT_EQ(Bytes(p.begin() + u32(24) - 8, p.begin() + u32(24)), MARKER);
    // A blank building: every byte 0 but the owner, 255 (none).
    Bytes blank(358, 0);
    blank[292] = 255;
    // The building starts at 303 + 12 = 315, right after the objects.
    EXPECT_EQ(Bytes(p.begin() + 315, p.begin() + 315 + 358), blank);
}

// Texts are stored with a NUL at the end, so a NUL inside one would cut it short and shift each
// text after it. Counts and lengths are refused where their field or the reader's limit would be
// exceeded. Messages number the records from 0 and show the NUL as a backslash and a zero.
TEST(KamWrite, RefusesWhatItsReaderCouldNotGiveBack) {
    struct Case {
        const char* name;
        std::function<void(Scenario&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"33 named characters", [](Scenario& s) { s.named_characters.resize(33); },
         "[header] named character count=33: bad value"},
        {"an event picture over 65,535 bytes",
         [](Scenario& s) {
             s.events.resize(3);
             // One byte more than the 16-bit length field can hold; stored there, 65536 would
             // become 0 and the picture would seem to be missing.
             s.events[2].picture = Bytes(65536, 0);
         },
         "[event 2] picture length=65536: bad value"},
        {"a map over 64 Mi cells",
         [](Scenario& s) {
             s.header.width = 8193;
             s.header.height = 8193;
         },
         "terrain: 8193x8193 is too big a map"},
        {"a NUL in the scenario title", [](Scenario& s) { s.title = std::string("a\0b", 3); },
         "[scenario] title=a\\0b: bad value"},
        {"a NUL in the next map", [](Scenario& s) { s.next_map = std::string("\0", 1); },
         "[scenario] next map=\\0: bad value"},
        {"a NUL in a building's owner",
         [](Scenario& s) {
             s.buildings.resize(2);
             s.buildings[1].owner_name = std::string("x\0", 2);
         },
         "[building 1] owner name=x\\0: bad value"},
        {"a NUL in an army's description",
         [](Scenario& s) {
             s.armies.resize(1);
             s.armies[0].description = std::string("\0d", 2);
         },
         "[army 0] description=\\0d: bad value"},
        {"a NUL in an event's question",
         [](Scenario& s) {
             s.events.resize(1);
             s.events[0].question = std::string("q\0?", 3);
         },
         "[event 0] question=q\\0?: bad value"},
        {"a NUL in a named character",
         [](Scenario& s) {
             s.named_characters = {{std::string("N\0", 2), 3}};
         },
         "[named character 0] name=N\\0: bad value"},
    };
    for (const auto& c : cases) {
        Scenario s;
        c.change(s);
        auto r = s.to_payload();
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error().message(), c.message) << c.name;
    }
    // At the limits the file is written and read back.
    Scenario s;
    s.named_characters.resize(32);
    s.events.resize(1);
    s.events[0].picture = Bytes(65535, 1);
    EXPECT_EQ(parse(write(s)), s);
}

// Random payloads in the writer's form: every byte of every field survives
// reading and writing, so no field is lost or overlaps another.
TEST(KamRoundTrip, RandomPayloadsAreReproduced) {
    // A fixed seed keeps the 300 payloads the same from run to run, and the round number in the
    // message tells which one failed.
    Random rnd(20240611);
    for (int i = 0; i < 300; ++i) {
        const Bytes payload = rnd.payload();
        auto s = Scenario::parse_payload(payload);
        ASSERT_TRUE(s.has_value()) << "payload " << i << ": " << s.error();
        auto back = s->to_payload();
        ASSERT_TRUE(back.has_value()) << back.error();
        // Comparing bytes works because payload() already uses the writer's form: full runs, exact
        // section sizes and no bytes after the pictures.
        ASSERT_EQ(*back, payload) << "payload " << i;
    }
}

// Random scenarios: written and read back they are the same scenario, and a
// second write gives the same bytes.
TEST(KamRoundTrip, RandomScenariosSurviveWritingAndReading) {
    Random rnd(77);
    for (int i = 0; i < 300; ++i) {
        // Starting from a random payload fills the numeric fields too; the lines below then
        // replace some of the texts.
        Scenario s = parse(rnd.payload());
        s.title = rnd.text(20);
        s.description = rnd.text(40);
        s.campaign_name = rnd.text(10);
        s.next_map = rnd.text(10);
        for (auto& b : s.buildings) b.owner_name = rnd.text(12);
        for (auto& a : s.armies) a.leader_name = rnd.text(12);
        for (auto& e : s.events) {
            e.title = rnd.text(20);
            e.message = rnd.text(30);
            // The reader derives the script from the title. Without this line the scenario would
            // keep the script of its old title and differ from the one read back.
            e.flag_script = ka::kam::FlagScript::from_title(e.title);
            // The + 1 rules out an empty picture, which would be read back as none and break the
            // comparison.
            if (rnd.below(3) == 0) e.picture = rnd.bytes(rnd.below(200) + 1);
        }
        for (auto& n : s.named_characters) n.name = rnd.text(8);
        const Bytes first = write(s);
        const Scenario back = parse(first);
        ASSERT_EQ(back, s) << "scenario " << i;
        ASSERT_EQ(write(back), first);
    }
}

// Whatever the terrain list holds, a second write equals the first.
TEST(KamRoundTrip, WriteReadWriteIsStableForAnyTerrainList) {
    Random rnd(5);
    for (int i = 0; i < 200; ++i) {
        Scenario s;
        s.header.width = rnd.below(30);
        s.header.height = rnd.below(30);
        const std::size_t cells = std::size_t(s.header.width) * s.header.height;
        // The length runs from 0 to twice the map plus 599, so lists shorter than the map and
        // lists far beyond it both occur.
        s.terrain = Bytes(rnd.below(unsigned(cells * 2 + 600)), 0);
        for (std::size_t k = 0; k < s.terrain.size(); ++k) {
            // The condition groups as (k > 0 && below(4)): three cells in four repeat the one
            // before, which makes real runs, and the first cell has nothing to repeat and is
            // always drawn.
            s.terrain[k] = k > 0 && rnd.below(4) ? s.terrain[k - 1] : std::uint8_t(rnd.below(16));
        }
        const Bytes first = write(s);
        const Scenario back = parse(first);
        ASSERT_GE(back.terrain.size(), cells);
        // Just the cells that are both in the map and in the original list can be compared: the
        // writer pads a short list with zeros and may drop cells past the map.
        ASSERT_EQ(
            Bytes(back.terrain.begin(), back.terrain.begin() + std::min(cells, s.terrain.size())),
            Bytes(s.terrain.begin(), s.terrain.begin() + std::min(cells, s.terrain.size())));
        ASSERT_EQ(write(back), first) << "scenario " << i;
    }
}

TEST(KamScenario, TerrainAt) {
    Scenario s;
    s.header.width = 3;
    s.header.height = 2;
    // Each code equals its index, so the expected values show the row order: (0, 1) is 1 * 3 + 0 =
    // 3. The point (3, 0) would reach the same index, so x has to be checked against the width on
    // its own.
    s.terrain = {0, 1, 2, 3, 4, 5};
    struct Case {
        std::uint32_t x, y;
        std::optional<std::uint8_t> code;
    };
    const std::vector<Case> cases = {
        {0, 0, 0},
        {2, 0, 2},
        {0, 1, 3},
        {2, 1, 5},
        {3, 0, std::nullopt},
        {0, 2, std::nullopt},
        {0xFFFFFFFF, 0xFFFFFFFF, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(s.terrain_at(c.x, c.y), c.code) << c.x << "," << c.y;
    // Now the list is shorter than the map. Index 3 still exists, but (1, 1) needs index 4 and
    // gives no value although the point lies on the map.
    s.terrain.resize(4);
    EXPECT_EQ(s.terrain_at(0, 1), 3);
    EXPECT_EQ(s.terrain_at(1, 1), std::nullopt);
}

TEST(KamScenario, OfferedClasses) {
    using ka::kam::HeroClassIndex;
    struct Case {
        // Start positions as x, y pairs. One non-zero coordinate is enough for a class to be
        // offered, so 0, 5 counts and 0, 0 does not.
        std::array<std::pair<std::uint16_t, std::uint16_t>, 3> starts;
        std::array<bool, 3> offered;
        std::optional<HeroClassIndex> first;
    };
    const std::vector<Case> cases = {
        {{{{0, 0}, {0, 0}, {0, 0}}}, {false, false, false}, std::nullopt},
        {{{{1, 0}, {0, 0}, {0, 0}}}, {true, false, false}, HeroClassIndex::Knight},
        {{{{0, 0}, {0, 5}, {2, 2}}}, {false, true, true}, HeroClassIndex::Archmage},
        {{{{0, 0}, {0, 0}, {0, 1}}}, {false, false, true}, HeroClassIndex::Ranger},
    };
    for (const auto& c : cases) {
        ka::kam::Header h;
        for (int i = 0; i < 3; ++i) {
            h.classes[i].start_x = c.starts[i].first;
            h.classes[i].start_y = c.starts[i].second;
        }
        EXPECT_EQ(h.offered_classes(), c.offered);
        // Picks the lowest offered index: with classes 1 and 2 offered the answer is class 1,
        // Archmage.
        EXPECT_EQ(h.first_offered_class(), c.first);
    }
}

}  // namespace

namespace {
namespace kam_record_bytes {

// Random record bytes read into a record come back from record_bytes and
// stand at the record's place in the payload.
template <class R>
void expect_record_bytes(std::size_t size, std::vector<R> Scenario::*list, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    R record;
    ka::kam::read_record(bytes, record);
    Scenario s;
    (s.*list).push_back(record);
    // The other lists are empty, so the record's section starts directly after the 303 header
    // bytes, whichever list it is in.
    const Bytes payload = write(s);
    const Bytes at(payload.begin() + 303,
                   payload.begin() + 303 + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(ka::kam::record_bytes(record), at);
    // Ties both results to the input. Comparing them with each other alone would miss a byte that
    // both ways of writing drop.
    EXPECT_EQ(at, bytes);
}

TEST(KamRecordBytes, MatchTheWriter) {
    for (std::uint32_t seed = 1; seed < 20; ++seed) {
        // The sizes are those of the records in the payload. A wrong one would compare too few
        // bytes or run into the marker.
        expect_record_bytes<ka::kam::Building>(358, &Scenario::buildings, seed);
        expect_record_bytes<ka::kam::Army>(89, &Scenario::armies, seed);
        expect_record_bytes<ka::kam::Point>(99, &Scenario::points, seed);
    }
    // An event's bytes 163 and 164 hold the picture length, which the record leaves 0.
    std::mt19937 rng(7);
    Bytes bytes(171);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    ka::kam::Event e;
    ka::kam::read_record(bytes, e);
    Bytes expected = bytes;
    expected[163] = expected[164] = 0;
    EXPECT_EQ(ka::kam::record_bytes(e), expected);
}

TEST(KamRecordBytes, HeaderLeavesTheDerivedFieldsZero) {
    // A non-zero filler, so a byte that comes back as 0 was left out on purpose and not just
    // copied.
    Bytes bytes(303, 0xAB);
    ka::kam::Header h;
    ka::kam::read_record(bytes, h);
    const Bytes back = ka::kam::record_bytes(h);
    // Samples the fields that to_payload works out itself: the signature at 0 and 8, the text
    // offset at 24, the first and last section lengths at 28 and 48, the name count at 238 and the
    // scenario picture length at 284.
    for (std::size_t i : {0, 8, 24, 28, 48, 238, 284}) EXPECT_EQ(back[i], 0) << i;
    // Bytes outside those fields must survive, among them 239, right after the name count, and
    // 302, the last one of the header.
    for (std::size_t i : {12, 20, 56, 60, 209, 210, 222, 239, 272, 288, 302})
        EXPECT_EQ(back[i], 0xAB) << i;
}

}  // namespace kam_record_bytes
}  // namespace
