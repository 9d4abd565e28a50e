// The map objects' drawing records: what each record holds, the hash of the
// object list and when the kept list is given again or built anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "rules/map/map.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/object_records.h"

namespace {
namespace object_records_tests {

namespace art = ui::ka_art;
namespace rec = ui::world_view::object_records;
using rules::map::MapObject;

MapObject object(std::int32_t x, std::int32_t y, std::uint8_t kind, std::uint8_t number,
                 std::int32_t phase = 0) {
    MapObject o;
    o.x = x;
    o.y = y;
    o.kind = kind;
    o.number = number;
    o.phase = phase;
    return o;
}

art::Slot slot(float x, float y, float w, float h) {
    art::Slot s;
    s.src = {x + 2, y + 3, w - 4, h - 5};
    s.offset = {2, 3};
    s.size = {w - 4, h - 5};
    s.origin = {x, y};
    s.full_size = {w, h};
    s.atlas_size = {w, h};
    return s;
}

// Pictures for a hill (kind 5), a tree (9), a thicket (10) and a plant (11);
// reduced copies of the tree only.
art::Atlas atlas(bool copies = true) {
    art::Atlas a;
    const std::pair<art::Triple, art::Slot> rects[] = {{{0, 5, 20}, slot(0, 0, 64, 48)},
                                                       {{0, 9, 3}, slot(64, 0, 40, 60)},
                                                       {{0, 10, 1}, slot(0, 64, 30, 20)},
                                                       {{0, 11, 2}, slot(40, 64, 24, 24)}};
    a.rects = art::RectTable<art::Slot>::from_entries(rects);
    if (copies) {
        const std::pair<art::Triple, art::SlotPair> pairs[] = {
            {{0, 9, 3}, {slot(128, 0, 20, 30), slot(160, 0, 10, 15)}}};
        a.copies = art::RectTable<art::SlotPair>::from_entries(pairs);
    }
    return a;
}

rules::map::TileMap map_of(std::vector<MapObject> objects) {
    return rules::map::TileMap::from_codes(rules::map::Grid::Square, 10, 10,
                                           std::vector<std::uint8_t>(100, 5), std::move(objects));
}

ui::world_view::Camera camera(bool square = true) {
    ui::world_view::Camera c;
    c.square = square;
    return c;
}

class ObjectRecords : public testing::Test {
  protected:
    void SetUp() override { rec::RECS.slot().reset(); }
    void TearDown() override { rec::RECS.slot().reset(); }
};

TEST_F(ObjectRecords, ARecordHoldsItsPlaceAndItsQuadsAtEachCopy) {
    MapObject tree = object(3, 4, 9, 3, 412);
    tree.dx = 12;
    tree.dy = 7;
    const auto a = atlas();
    const auto map = map_of({tree});
    const rec::Rec r = rec::rec_of(tree, map, a, camera(), 256, 128);
    EXPECT_EQ(r.kind, rec::Kind::Tree);
    EXPECT_EQ(r.phase, 412);
    const auto [cx, cy] = rules::map::Grid::center(rules::map::Grid::Square, 3, 4);
    EXPECT_FLOAT_EQ(r.base[0], cx + 0.5f);
    EXPECT_FLOAT_EQ(r.base[1], cy + 0.34375f);
    EXPECT_FLOAT_EQ(r.draw_offset[0], 12 - 40 - 0.5f);
    EXPECT_FLOAT_EQ(r.draw_offset[1], 7 - 60 - 0.5f);
    EXPECT_EQ(r.fog_cell, (rules::map::Tile{3, 4}));
    // The visible box and the whole picture, each divided by the texture size.
    const rec::Level& full = r.copies[0];
    EXPECT_EQ(full.opaque.uv,
              (std::array<float, 4>{66 / 256.f, 3 / 128.f, 102 / 256.f, 58 / 128.f}));
    EXPECT_EQ(full.whole.uv, (std::array<float, 4>{64 / 256.f, 0.f, 104 / 256.f, 60 / 128.f}));
    EXPECT_EQ(full.whole.sprite.offset, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(full.whole.sprite.size, (std::array<float, 2>{40, 60}));
    EXPECT_EQ(full.tree, full.whole);
    EXPECT_FLOAT_EQ(r.copies[1].opaque.uv[0], 130 / 256.f);
    EXPECT_FLOAT_EQ(r.copies[2].whole.uv[2], 170 / 256.f);

    // A hill stands on the tile picture's centre; hex rows have their own half row.
    const MapObject hill = object(2, 1, 5, 20);
    const rec::Rec h = rec::rec_of(hill, map, a, camera(false), 256, 128);
    EXPECT_EQ(h.kind, rec::Kind::Plain);
    EXPECT_FLOAT_EQ(h.draw_offset[0], 16 - 64 - 0.5f);
    EXPECT_FLOAT_EQ(h.draw_offset[1], 11 - 48 - 0.5f);
    const auto [hx, hy] = rules::map::Grid::center(rules::map::Grid::Hex, 2, 1);
    EXPECT_FLOAT_EQ(h.base[0], hx + 0.5f);
    EXPECT_FLOAT_EQ(h.base[1], hy + 0.4330127f);
}

TEST_F(ObjectRecords, KindsCopiesAndMissingPictures) {
    const auto a = atlas();
    const auto map = map_of({});
    // Thickets and plants are no trees; a picture the atlas lacks is an empty entry.
    EXPECT_EQ(rec::rec_of(object(1, 1, 10, 1), map, a, camera(), 256, 256).kind, rec::Kind::Plain);
    EXPECT_EQ(rec::rec_of(object(1, 1, 11, 2), map, a, camera(), 256, 256).kind, rec::Kind::Plain);
    EXPECT_TRUE(rec::rec_of(object(1, 1, 9, 99), map, a, camera(), 256, 256).empty());
    // Without copies, or without the object's entry among them, three equal levels.
    for (const auto& [r, what] :
         {std::pair{rec::rec_of(object(1, 1, 9, 3), map, atlas(false), camera(), 256, 256),
                    "no copies"},
          std::pair{rec::rec_of(object(1, 1, 11, 2), map, a, camera(), 256, 256), "no entry"}}) {
        EXPECT_EQ(r.copies[1], r.copies[0]) << what;
        EXPECT_EQ(r.copies[2], r.copies[0]) << what;
    }
}

TEST_F(ObjectRecords, TheHashMixesWholeWords) {
    EXPECT_EQ(rec::hash_objects({}), 0xcbf29ce484222325ULL);
    // One object by hand: every field a whole sign- or zero-extended word.
    MapObject o = object(-1, 2, 9, 200, -5);
    o.dx = 3;
    o.dy = -4;
    std::uint64_t h = 0xcbf29ce484222325ULL;
    const std::uint64_t words[] = {~std::uint64_t{0}, 2, 9, 200, 3, ~std::uint64_t{3},
                                   ~std::uint64_t{4}};
    for (const std::uint64_t v : words) h = (h ^ v) * 0x100000001b3ULL;
    const MapObject list[] = {o};
    EXPECT_EQ(rec::hash_objects(list), h);
}

TEST_F(ObjectRecords, TheListIsKeptWhileMapAtlasAndLayoutHold) {
    const auto a = atlas();
    auto map = map_of({object(1, 1, 9, 3), object(2, 2, 7, 1), object(3, 3, 5, 20)});
    const auto first = rec::records(map, a, camera(), 256, 128);
    ASSERT_EQ(first->size(), 3u);
    EXPECT_TRUE((*first)[1].empty());
    EXPECT_EQ(rec::records(map, a, camera(), 256, 128), first);

    map.objects[0].phase += 1;
    const auto moved = rec::records(map, a, camera(), 256, 128);
    EXPECT_NE(moved, first);
    EXPECT_EQ((*moved)[0].phase, 1);
    // The old list lives on while a caller holds it.
    EXPECT_EQ((*first)[0].phase, 0);

    const auto other_size = rec::records(map, a, camera(), 512, 128);
    EXPECT_NE(other_size, moved);
    EXPECT_FLOAT_EQ((*other_size)[0].copies[0].whole.uv[0], 64 / 512.f);
    const auto hex = rec::records(map, a, camera(false), 512, 128);
    EXPECT_NE(hex, other_size);
    // Another map of the same objects is another map.
    const auto same_objects = map_of(map.objects);
    EXPECT_NE(rec::records(same_objects, a, camera(false), 512, 128), hex);
}

}  // namespace object_records_tests
}  // namespace
