// Maps of a few kilobytes that would unpack to gigabytes, refused after a few
// hundred KiB, and the largest maps that must still load.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ka/container.h"
#include "ka/gfx.h"
#include "ka/kam.h"
#include "ka/kam/scan.h"
#include "support/hostile_maps.h"

namespace kam_bound {
namespace {

namespace container = ka::container;

namespace hm = hostile_maps;
using hm::Bytes;

TEST(KamBound, HostileMapsAreRefusedAfterAFewHundredKiB) {
    const std::string over = "the picture is larger than 4096 × 4096";
    const struct {
        const char* name;
        Bytes file;
        // The text both readers must give. The 8192 × 8 picture has just 65,536 pixels, far fewer
        // than 4096 × 4096, so the limit holds for each side and not for the area.
        std::string error;
    } cases[] = {
        {"raw, declared size", hm::raw_picture_map(), over},
        {"raw, declared 0", hm::raw_picture_map(0), over},
        {"coded, declared size", hm::coded_picture_map(), over},
        {"coded, declared 0", hm::coded_picture_map(0), over},
        {"1 GiB after the map", hm::bomb_map(), "bzip2: payload too large"},
        {"1 GiB, declared 0", hm::bomb_map(0), "bzip2: payload too large"},
        {"8192 × 8", hm::container_of(hm::stream_of(hm::wide_picture_payload()), 0),
         "the picture is 8192 × 8, larger than 4096 × 4096"},
    };
    for (const auto& c : cases) {
        // The files themselves are tiny, so a limit on the file's length could not catch them.
        EXPECT_LT(c.file.size(), 8000u) << c.name;
        // A running count for this thread, so the difference is what the one call unpacked. It
        // would miss work that a reader moved to another thread.
        const std::uint64_t before = container::unpacked_on_this_thread();
        auto map = ka::kam::read_map(c.file);
        const std::uint64_t unpacked = container::unpacked_on_this_thread() - before;
        ASSERT_FALSE(map.has_value()) << c.name;
        EXPECT_EQ(map.error().message(), c.error) << c.name;
        // 512 << 10 is 524,288 bytes, a small part of what the maps would unpack to.
        EXPECT_LE(unpacked, 512u << 10) << c.name;
        // The list's reader refuses them alike.
        auto scanned = ka::kam::scan_map(c.file);
        ASSERT_FALSE(scanned.has_value()) << c.name;
        EXPECT_EQ(scanned.error().message(), c.error) << c.name;
    }
}

// The list's reader stops at a picture larger than an event's once its size
// is read: the map's records and texts as the whole read gives them, no
// picture unpacked; a map with a small picture is read whole, its event
// pictures kept.
TEST(KamBound, TheListReadsNoLargePicture) {
    const struct {
        const char* name;
        Bytes file;
        // Whether the scan reads the map to its end or stops at the large picture.
        bool whole;
        bool reads_whole;  // read_map takes it too
    } cases[] = {
        {"small picture", *container::encode(0x13, hm::sample()), true, true},
        {"largest picture", hm::largest_picture_map(), false, true},
        {"largest picture, declared 0", hm::largest_picture_map(0), false, true},
        {"largest picture, its pixels damaged", hm::opaque_largest_picture_map(true), false, false},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = container::unpacked_on_this_thread();
        auto scanned = ka::kam::scan_map(c.file);
        const std::uint64_t unpacked = container::unpacked_on_this_thread() - before;
        ASSERT_TRUE(scanned.has_value()) << c.name << ": " << scanned.error();
        EXPECT_EQ(scanned->whole, c.whole) << c.name;
        EXPECT_TRUE(scanned->has_picture) << c.name;
        // The scan leaves the map's picture out even when it reads the whole map; has_picture
        // tells that there is one.
        EXPECT_FALSE(scanned->scenario.picture) << c.name;
        EXPECT_LE(unpacked, 512u << 10) << c.name;
        auto read = ka::kam::read_map(c.file);
        // The map with damaged pixels scans well but fails the full read, which shows that the
        // scan does not get as far as the pixels.
        ASSERT_EQ(read.has_value(), c.reads_whole) << c.name;
        if (!read) continue;
        ka::kam::Scenario expected = std::move(read->scenario);
        // Takes from the full read what the scan leaves out, so the comparison below covers all
        // the rest. A scan that stopped early has no event pictures either; for a whole one, the
        // test first makes sure that there are some to compare.
        expected.picture.reset();
        if (!c.whole)
            for (auto& e : expected.events) e.picture.reset();
        else
            EXPECT_TRUE(std::any_of(expected.events.begin(), expected.events.end(),
                                    [](const auto& e) { return e.picture.has_value(); }))
                << c.name;
        EXPECT_EQ(scanned->scenario, expected) << c.name;
    }
}

TEST(KamBound, TheLargestMapsStillLoad) {
    // A raw 4096 × 4096 picture (48 MiB), drawn.
    Bytes raw_payload = hm::sample();
    {
        // The sample ends with 5 bytes of picture and an 8-byte tail. The picture is cut out here
        // and a larger one is put in before the same tail.
        Bytes head(raw_payload.begin(), raw_payload.end() - 13);
        const Bytes tail(raw_payload.end() - 8, raw_payload.end());
        const Bytes pic = hm::lit_head(4096, 4096, hm::RAW);
        // The field at 284 holds the picture's length and must match what is appended: the head
        // and three bytes for each pixel, 3 × 4096 × 4096 = 50,331,648.
        hm::put_u32(head, 284, static_cast<std::uint32_t>(pic.size() + 3 * 4096 * 4096));
        head.insert(head.end(), pic.begin(), pic.end());
        head.resize(head.size() + 3 * 4096 * 4096, 0x80);
        head.insert(head.end(), tail.begin(), tail.end());
        raw_payload = std::move(head);
    }
    auto drawn = ka::kam::read_map(*container::encode(0x13, raw_payload));
    ASSERT_TRUE(drawn.has_value()) << drawn.error();
    ASSERT_TRUE(drawn->scenario.picture);
    auto image = ka::gfx::decode_lit(*drawn->scenario.picture);
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->width, 4096u);
    EXPECT_EQ(image->height, 4096u);
    raw_payload = {};

    // Coded 4096 × 4096 with alpha and full chroma: the largest picture the
    // bound lets through, declared size 0.
    auto loaded = ka::kam::read_map(hm::largest_picture_map(0));
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    ASSERT_TRUE(loaded->scenario.picture);
    // The size is exactly the limit, so the comparison in the reader has to let an equal size
    // through.
    EXPECT_EQ(loaded->scenario.picture->size(), ka::gfx::MAP_PICTURE_BYTES);
    EXPECT_EQ(ka::gfx::lit_size(*loaded->scenario.picture), (ka::gfx::PictureSize{4096, 4096}));
    EXPECT_EQ(loaded->container_flags, std::uint16_t{0x13});

    // 8192 × 8192 cells, one run per 256 of them.
    Bytes cells = hm::sample();
    // Keeps the first 303 bytes, to which the new terrain is appended.
    cells.resize(303);
    hm::put_u32(cells, 12, 8192);
    hm::put_u32(cells, 16, 8192);
    Bytes terrain;
    // Each pair is a value and the run's length less one, so 6, 255 covers 256 cells. 262,144
    // pairs make 524,288 bytes.
    for (std::uint32_t i = 0; i < 8192u * 8192u / 256; ++i) terrain.insert(terrain.end(), {6, 255});
    // Clears six section lengths from offset 28 on. It has to come before the terrain's length is
    // written, which goes into the first of them.
    for (int i = 0; i < 6; ++i) hm::put_u32(cells, 28 + 4 * i, 0);
    hm::put_u32(cells, 28, static_cast<std::uint32_t>(terrain.size()));
    // The terrain starts at 303, so this is the offset just after it: 524,591.
    hm::put_u32(cells, 24, static_cast<std::uint32_t>(303 + terrain.size()));
    cells[238] = 0;
    // No picture: the same length field as in the first map.
    hm::put_u32(cells, 284, 0);
    cells.insert(cells.end(), terrain.begin(), terrain.end());
    cells.resize(cells.size() + 4, 0);
    auto huge = ka::kam::read_map(*container::encode(0x13, cells));
    ASSERT_TRUE(huge.has_value()) << huge.error();
    EXPECT_EQ(huge->scenario.terrain.size(), 8192u * 8192u);
    // The last of the 67,108,864 cells, so the runs were unpacked right to the end.
    EXPECT_EQ(huge->scenario.terrain_at(8191, 8191), std::uint8_t{6});
}

}  // namespace
}  // namespace kam_bound
