// The sprite fog and alpha tables, the texel memo and the retained-pass
// switch.
#include <gtest/gtest.h>

#include <vector>

#include "base/panic.h"
#include "rules/map/fog.h"
#include "ui/core/switches.h"
#include "ui/draw/fog_shown.h"
#include "ui/draw/memo.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/draw/sharp_retain.h"
#include "ui/draw/sprite_alpha.h"
#include "ui/draw/sprite_fog.h"

namespace {

namespace fog = ui::sprite_fog;
namespace alpha = ui::sprite_alpha;

TEST(SpriteFog, CellsFromTheTwoCovers) {
    struct Case {
        float a, b;
        std::uint16_t cell;
    };
    // v = 1 - cover; the caller's cover b gives v = 1 - b when a = 0.
    const Case cases[] = {
        {0.0f, 0.85f, 0},      // v = 0.15: hidden
        {0.0f, 0.15f, 65535},  // v = 0.85: fully visible
        {0.0f, 0.5f, 32768},   // v = 0.5: the smoothstep's middle, half away from zero
        {0.0f, 0.0f, 65535},   // nothing covers
        {1.0f, 0.0f, 0},       // the minimap covers fully
        {1.0f, 0.3f, 0},       //
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fog::cell_value(c.a, c.b), c.cell) << c.a << " " << c.b;
    }
}

TEST(SpriteFog, TableCoordinates) {
    fog::Table t;
    t.width = 10;
    t.height = 10;
    t.cells.assign(100, 65535);
    t.cells[3 + 10 * 3] = 0;
    t.cells[4 + 10 * 4] = 1;

    const auto clamped = t.at(-3, 5, true);
    ASSERT_TRUE(clamped);
    EXPECT_FLOAT_EQ((*clamped)[0], 0.05f);
    EXPECT_FLOAT_EQ((*clamped)[1], 0.55f);
    EXPECT_FALSE(t.at(-3, 5, false));
    EXPECT_FALSE(t.at(10, 0, false));
    EXPECT_TRUE(t.at(10, 99, true));
    EXPECT_FALSE(t.at(3, 3, false));  // fully hidden
    EXPECT_TRUE(t.at(4, 4, false));   // a value of 1 still has a cell

    fog::Table empty;
    EXPECT_FALSE(empty.at(0, 0, true));
    fog::Table short_cells{{65535}, 2, 2};  // fewer cells than the size says
    EXPECT_FALSE(short_cells.at(1, 1, false));
}

TEST(SpriteAlpha, MaskBitsAndStride) {
    const gfx::Texture none;
    std::vector<std::uint8_t> rgba(9 * 2 * 4, 0);
    auto opaque = [&](int x, int y, std::uint8_t a) { rgba[(y * 9 + x) * 4 + 3] = a; };
    opaque(8, 0, 128);
    opaque(0, 1, 255);
    opaque(1, 1, 127);  // below half: transparent
    alpha::MASKS.slot().clear();
    alpha::register_mask(none, 9, 2, rgba);
    const auto mask = alpha::find(alpha::key_of(none));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->stride, 2u);
    ASSERT_EQ(mask->bits.size(), 4u);
    EXPECT_EQ(mask->bits[1], 0x01);  // pixel (8, 0): bit 0 of byte 1
    EXPECT_EQ(mask->bits[2], 0x01);  // pixel (0, 1)
    EXPECT_TRUE(mask->opaque(8, 0));
    EXPECT_FALSE(mask->opaque(1, 1));
    EXPECT_FALSE(mask->opaque(9, 0));

    // The wrong byte count stores nothing and keeps the old mask.
    alpha::register_mask(none, 9, 3, rgba);
    EXPECT_EQ(alpha::find(alpha::key_of(none)), mask);
    EXPECT_EQ(alpha::MASKS.slot().size(), 1u);
}

TEST(SpriteAlpha, ReplacementAndEviction) {
    alpha::MASKS.slot().clear();
    std::vector<std::uint8_t> clear(4, 0);
    std::vector<std::uint8_t> full(4, 255);
    // Keys come from the texture identity; the empty texture stands in for
    // id 0 and key_of(id) for the others.
    const gfx::Texture t0;
    alpha::register_mask(t0, 1, 1, clear);
    alpha::register_mask(t0, 1, 1, full);
    ASSERT_EQ(alpha::MASKS.slot().size(), 1u);
    EXPECT_TRUE(alpha::find(alpha::key_of(t0))->opaque(0, 0));

    alpha::Masks& masks = alpha::MASKS.slot();
    masks.clear();
    for (gfx::TextureId id = 1; id <= 64; ++id) {
        masks.emplace_back(alpha::key_of(id), std::make_shared<alpha::AlphaMask>());
    }
    alpha::register_mask(t0, 1, 1, full);  // the 65th texture
    ASSERT_EQ(masks.size(), 64u);
    EXPECT_FALSE(alpha::find(alpha::key_of(gfx::TextureId{1})));
    EXPECT_TRUE(alpha::find(alpha::key_of(gfx::TextureId{2})));
    EXPECT_TRUE(alpha::find(alpha::key_of(t0)));
    EXPECT_NE(alpha::key_of(gfx::TextureId{1}), alpha::key_of(gfx::TextureId{2}));
}

TEST(SharpMemo, RoundRobinOverEightSlots) {
    ui::memo::Recent<int, int> memo;
    int computed = 0;
    auto get = [&](int key) {
        return memo.get_or_insert_with(key, [&] {
            ++computed;
            return key * 10;
        });
    };
    for (int k = 0; k < 8; ++k) EXPECT_EQ(get(k), k * 10);
    EXPECT_EQ(computed, 8);
    EXPECT_EQ(get(3), 30);  // a hit does not move the index
    EXPECT_EQ(memo.next(), 0u);
    EXPECT_EQ(get(8), 80);  // the ninth overwrites the first
    EXPECT_EQ(computed, 9);
    get(0);
    EXPECT_EQ(computed, 10);
    get(2);
    EXPECT_EQ(computed, 10);
}

TEST(SharpRetain, SwitchAndIdleEntryPoints) {
    namespace retain = ui::sharp::retain;
    EXPECT_TRUE(retain::enabled::parse(" 1 "));
    EXPECT_TRUE(retain::enabled::parse("1"));
    EXPECT_FALSE(retain::enabled::parse("true"));
    EXPECT_FALSE(retain::enabled::parse("yes"));
    EXPECT_FALSE(retain::enabled::parse(std::nullopt));

    ASSERT_TRUE(retain::idle());
    EXPECT_FALSE(retain::offer_piece({}, {}, gfx::Texture{}, {1.0f, 1.0f}));
    retain::mark_boundary(retain::SEGMENT_CLIP, {});
    retain::finish_pass();
    EXPECT_TRUE(retain::idle());

    ASSERT_TRUE(retain::begin_pass({}, {}));
    EXPECT_FALSE(retain::begin_pass({gfx::IDENTITY, 7}, {true, 1, 2, 3, 4}));
    EXPECT_EQ(retain::STATE.slot().borrow()->recording.key.fog_uploads, 0u);
    retain::finish_pass();
    EXPECT_TRUE(retain::idle());
}

TEST(SharpCell, ANestedBorrowPanics) {
    auto held = ui::sharp::BASE.slot().borrow();
    EXPECT_THROW(ui::sharp::BASE.slot().borrow(), base::Panic);
    // The drawing operations borrow the same slot: they must not run inside.
    EXPECT_THROW(ui::sharp::plain_draw(), base::Panic);
}

class SpriteFogSync : public sharp_test::SharpWindow {};

TEST_F(SpriteFogSync, CoverCallsAndUploadsFollowTheirInputs) {
    rules::fog::Fog map;
    map.width = 256;
    map.height = 256;
    std::uint64_t calls = 0;
    float value = 0.0f;
    const fog::Cover cover = [&](std::int32_t, std::int32_t) {
        ++calls;
        return value;
    };
    ui::minimap::SHOWN.slot() = {};
    auto state = fog::STATE.slot().borrow();
    *state = fog::State{};
    std::uint64_t& uploads = fog::UPLOADS.slot();
    const std::uint64_t start = uploads;

    state->sync(map, true, 1, false, cover);
    EXPECT_EQ(calls, 256u * 256u);
    EXPECT_EQ(uploads, start + 1);
    ASSERT_TRUE(state->texture);
    const gfx::TextureId first = state->texture->id();
    EXPECT_EQ(state->table->cells[0], 65535);

    state->sync(map, true, 1, false, cover);  // nothing changed
    EXPECT_EQ(calls, 256u * 256u);
    EXPECT_EQ(uploads, start + 1);

    state->sync(map, true, 2, false, cover);  // a new key, the same cells
    EXPECT_EQ(calls, 2u * 256u * 256u);
    EXPECT_EQ(uploads, start + 1);

    value = 0.5f;
    state->sync(map, true, 2, true, cover);  // forced, the cells change: in place
    EXPECT_EQ(uploads, start + 2);
    EXPECT_EQ(state->texture->id(), first);
    EXPECT_EQ(state->table->cells[0], 32768);
    gfx::Image picture = state->texture->read();
    EXPECT_EQ(picture.pixel(0, 0), 0x800000ffu);

    // The minimap's shown layer covers one cell fully.
    ui::minimap::FogShown& shown = ui::minimap::SHOWN.slot();
    shown.key = 5;
    shown.width = 256;
    shown.height = 256;
    shown.darkness.assign(256 * 256, 0);
    shown.darkness[1] = 255;
    state->sync(map, true, 2, false, cover);
    EXPECT_EQ(calls, 3u * 256u * 256u);
    EXPECT_EQ(state->table->cells[1], 0);
    EXPECT_EQ(state->table->cells[0], 32768);
    EXPECT_EQ(uploads, start + 3);

    map.width = 8;
    map.height = 4;
    state->sync(map, true, 2, false, cover);  // a new size: a new texture
    EXPECT_NE(state->texture->id(), first);
    EXPECT_EQ(state->texture->width(), 8u);

    state->sync(map, false, 2, false, cover);  // the fog view off
    EXPECT_FALSE(state->table);
    EXPECT_FALSE(state->valid);
    EXPECT_TRUE(state->texture);
    ui::minimap::SHOWN.slot() = {};
}

}  // namespace
