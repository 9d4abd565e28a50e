/*
 * Runs self_check on maps that survive a write and a read, then on codecs with a step broken. A
 * scenario goes through the codec's write, the bytes go through its read, and the scenario read
 * back is tested by its record counts, by the texts its records need and by the bytes it gives
 * when written again. The failing cases follow that order: each leaves the earlier checks
 * satisfied, so the message belongs to the first step that fails.
 */
#include "editor/validate/self_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor/defaults.h"
#include "editor/fields.h"

namespace {

using editor::validate::Codec;
using editor::validate::self_check;
using ka::kam::Bytes;
using ka::kam::Scenario;

// A map with a record of each kind, named characters, texts, and the
// scenario picture and two event pictures all zero bytes.
Scenario busy_map() {
    Scenario s = editor::defaults::new_scenario({16, 16, 6});
    s.description = "Двe реки";
    s.next_map = "Next.KAm";
    s.buildings.push_back(editor::defaults::new_building(s.header, 5, 5, 1, 1, 0, 2, 2));
    s.buildings.back().name = "Town";
    s.armies.push_back(editor::defaults::new_army(s.header, 1, 8, 8));
    s.armies.back().leader_name = "Lord";
    ka::kam::Point p;
    editor::fields::id(p) = 1;
    p.kind = ka::kam::LANTERN;
    s.points.push_back(p);
    // Pictures go on the first and last of the three events, 12 and 300 bytes long, so the writer
    // and reader meet an event without one between two that have one.
    for (int i = 0; i < 3; ++i) {
        ka::kam::Event e;
        e.kind = 1;
        e.title = "event " + std::to_string(i);
        s.events.push_back(e);
    }
    s.events[0].picture = Bytes(4 + 2 * 2 * 2, 0);
    s.events[2].picture = Bytes(300, 0);
    s.picture = Bytes(1000, 0);
    s.named_characters = {{"Ivan", 3}, {"", 0}};
    s.objects.push_back({2, 3, 10, 9});
    return s;
}

TEST(SelfCheck, GivesThePayloadOfMapsThatReadBack) {
    for (const Scenario& s : {editor::defaults::new_scenario({1, 1, 0}), busy_map()}) {
        const auto checked = self_check(s);
        ASSERT_TRUE(checked) << checked.error();
        EXPECT_EQ(*checked, *s.to_payload());
    }
}

// The standard codec with its writer or reader replaced.
Codec with_writer(std::function<base::Result<Bytes, ka::KaError>(const Scenario&)> write) {
    Codec c = Codec::standard();
    c.write = std::move(write);
    return c;
}
Codec with_reader(
    std::function<base::Result<Scenario, ka::KaError>(std::span<const std::uint8_t>)> read) {
    Codec c = Codec::standard();
    c.read = std::move(read);
    return c;
}
base::Result<Scenario, ka::KaError> real_read(std::span<const std::uint8_t> p) {
    return Scenario::parse_payload(p);
}

TEST(SelfCheck, EachFailingStepGivesItsMessage) {
    const Scenario map = busy_map();
    const ka::KaError read_error{ka::KaError::Truncated{"events", 377}};
    Scenario with_nul = map;
    // The length 3 keeps the NUL and the b; made from the plain literal the string would stop
    // after the a, and the writer would have nothing to refuse.
    with_nul.armies[0].name = std::string("a\0b", 3);
    const std::string refusal = with_nul.to_payload().error().message();

    const struct {
        const char* what;
        Scenario scenario;
        Codec codec;
        std::string want;
    } cases[] = {
        {"the writer refuses", with_nul, Codec::standard(),
         "the map cannot be written: " + refusal},
        {"the reader fails", map,
         with_reader([&](std::span<const std::uint8_t>) -> base::Result<Scenario, ka::KaError> {
             return base::err(read_error);
         }),
         "the written map does not read back: " + read_error.message()},
        {"an army lost", map, with_reader([](std::span<const std::uint8_t> p) {
             auto s = real_read(p);
             // busy_map has one army, so the count drops from 1 to 0. The bytes written again
             // would differ too, yet the record count is what gets reported.
             s->armies.clear();
             return s;
         }),
         "the written map has a different number of records"},
        {"a point gained", map, with_reader([](std::span<const std::uint8_t> p) {
             auto s = real_read(p);
             s->points.push_back(s->points.back());
             return s;
         }),
         "the written map has a different number of records"},
        {"a text more", editor::defaults::new_scenario({4, 4, 0}),
         with_writer([](const Scenario& s) {
             auto bytes = s.to_payload();
             // The offset of the texts is stored in bytes 24 to 27, low byte first. The top byte
             // is widened to 32 unsigned bits before the shift, since a value of 128 or more
             // shifted by 24 would not fit in an int.
             const std::uint32_t texts = (*bytes)[24] | (*bytes)[25] << 8 | (*bytes)[26] << 16 |
                                         std::uint32_t{(*bytes)[27]} << 24;
             // One zero byte at the start of the texts adds an empty text.
             bytes->insert(bytes->begin() + texts, 0);
             return bytes;
         }),
         "the written map has a different number of texts than its records need"},
        {"shorter than a header", map,
         Codec{[](const Scenario&) -> base::Result<Bytes, ka::KaError> { return Bytes(287, 0); },
               [&](std::span<const std::uint8_t>) -> base::Result<Scenario, ka::KaError> {
                   // The map itself comes back, so the record counts agree and the 287 bytes get
                   // as far as the text count.
                   return map;
               }},
         "the written map has a different number of texts than its records need"},
        {"pictures longer than the payload", map, with_reader([](std::span<const std::uint8_t> p) {
             auto s = real_read(p);
             s->events[1].picture = Bytes(p.size(), 1);
             return s;
         }),
         "the written map has a different number of texts than its records need"},
        {"other bytes when written again", map, with_reader([](std::span<const std::uint8_t> p) {
             auto s = real_read(p);
             // No count changes here, so only the comparison of the bytes can notice it.
             s->header.unknown_20 = 7;
             return s;
         }),
         "the written map does not serialise back to the same bytes"},
    };
    for (const auto& c : cases) {
        const auto checked = self_check(c.scenario, c.codec);
        // A case that passes by mistake ends the test here, because there is no error() to
        // compare.
        ASSERT_FALSE(checked) << c.what;
        EXPECT_EQ(checked.error(), c.want) << c.what;
    }
}

}  // namespace
