// Unit portraits, figures and item icons, the minimap's ground colours, the
// building mask and the building cards.
#include <gtest/gtest.h>

#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/kit/chrome/treat.h"

namespace ka_art_portraits_test {

using namespace art_test;
using ui::ka_art::KaArt;
using Px = std::array<std::uint8_t, 4>;

class Portraits : public ArtTest {};

TEST_F(Portraits, PortraitsAreOpaqueAndFiguresKeepTheirAlpha) {
    write_full();
    const KaArt art = holder();
    const auto portrait = art.unit_portrait(26);
    const auto figure = art.unit_figure(26);
    const auto locked = art.unit_portrait_locked(26);
    ASSERT_TRUE(portrait && figure && locked);
    const auto& p = made(*portrait);
    const auto& f = made(*figure);
    // The same corner pixel is clear in the figure but opaque in the portrait, so the portrait's
    // alpha is set to 255 and not copied from the sheet.
    EXPECT_EQ(texel(p, 0, 0)[3], 255);
    EXPECT_EQ(texel(f, 0, 0)[3], 0);
    EXPECT_EQ(texel(f, 1, 1)[3], 255);
    // Frame 1 of the sheet; the colour bytes kept.
    EXPECT_EQ(texel(p, 1, 1), texel(f, 1, 1));

    // The locked look over the opaque copy.
    const auto frames = art.sheet("unit portraits", "Graphics/Objects/Icons.ugs");
    // A copy, since the frames belong to the holder and must not be changed by the steps below.
    Image want = (*frames)[1];
    // Alpha is every fourth byte, beginning at index 3. It is set before the locked look is
    // applied, in the order the holder's result is expected to follow.
    for (std::size_t i = 3; i < want.rgba.size(); i += 4) want.rgba[i] = 255;
    ui::chrome::lock_portrait(want);
    EXPECT_EQ(made(*locked).rgba, want.rgba);

    // Each key made once.
    const std::size_t n = textures->made.size();
    EXPECT_EQ(art.unit_portrait(26)->id(), portrait->id());
    EXPECT_NE(art.unit_portrait(21)->id(), portrait->id());
    // Two more portraits were asked for, but 26 was already made, so only 21 adds a texture.
    EXPECT_EQ(textures->made.size(), n + 1);
}

TEST_F(Portraits, MissesAreCachedWithoutTextures) {
    write_full();
    const KaArt art = holder();
    // 99 points past the sheet, 5 has no picture, item 3 no artefact.
    EXPECT_FALSE(art.unit_portrait(99));
    EXPECT_FALSE(art.unit_figure(5));
    EXPECT_FALSE(art.item_icon(3));
    EXPECT_FALSE(art.item_icon(0));
    ASSERT_TRUE(art.item_icon(2));
    EXPECT_EQ(made(*art.item_icon(2)).rgba.size(), 4u * 4 * 4);
    // Four misses and two requests for item 2 leave a single texture: a miss makes none and a
    // repeat reuses the first.
    EXPECT_EQ(textures->made.size(), 1u);
    // Without the sheet file: logged once, every lookup on it empty.
    fs::remove(root / "Graphics/Objects/Persones.ugs");
    // A holder of its own, so that nothing the first one kept can stand in for the removed file.
    const KaArt bare = holder();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bare.unit_figure(21));
    EXPECT_FALSE(bare.unit_figure(26));
    const std::string log = testing::internal::GetCapturedStderr();
    // Two different ids but one line: the failure belongs to the sheet, not to the unit looked up.
    EXPECT_EQ(count(log, "Kovendar Ages art: unit figures: "), 1) << log;
}

TEST_F(Portraits, MinimapGroundSamplesWithNonNegativeRemainders) {
    write_full();
    // 256 x 32: red is the column, green the row.
    put("Graphics/Textures/Desert.lit", bitmap(256, 32, [](std::uint32_t x, std::uint32_t y) {
            return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(x),
                                               static_cast<std::uint8_t>(y), 50};
        }));
    fs::remove(root / "Graphics/Textures/Snow.lit");
    const KaArt art = holder();
    struct Case {
        std::int32_t x, y;
        std::array<std::uint8_t, 3> want;
    };
    // Each result is the mean of four columns and four rows, rounded down. In the first case x =
    // -1 gives 16 - 32 = -16, which wraps to column 240. The columns 240, 243, 246 and 249 average
    // 244.5, so 244, and the rows 11, 14, 17 and 20 average 15.5, so 15. The C++ remainder of -16
    // by 256 is -16, so a negative one has to be moved into range.
    const Case cases[] = {
        // Columns 240, 243, 246, 249; rows 11, 14, 17, 20.
        {-1, 0, {244, 15, 50}},
        // cx = 48, cy = (−22 + 11) mod 32 = 21: rows 21, 24, 27, 30.
        {1, -1, {52, 25, 50}},
        // cx = 16 + 32 · 7 = 240 again; cy = 33 mod 32: rows 1, 4, 7, 10.
        {7, 1, {244, 5, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(art.minimap_ground(10, c.x, c.y), c.want) << c.x << "," << c.y;
    }
    // Code 14 is the terrain whose file was removed, and 16 lies just past the last code. Both
    // give no colour.
    EXPECT_FALSE(art.minimap_ground(14, 0, 0));
    EXPECT_FALSE(art.minimap_ground(16, 0, 0));
    // The minimap needs only the pixels, so no texture may be made for it.
    EXPECT_TRUE(textures->made.empty());
}

TEST_F(Portraits, BuildingMaskMarksBuildingPictures) {
    write_full();
    const KaArt art = holder();
    const auto* atlas = art.atlas();
    ASSERT_TRUE(atlas);
    const auto& mask = art.building_mask();
    ASSERT_TRUE(mask);
    // The same address on the second call: the mask is built once and then handed out by
    // reference.
    EXPECT_EQ(&art.building_mask(), &mask);
    const auto& m = made(*mask);
    ASSERT_EQ(m.width, atlas->width);
    ASSERT_EQ(m.height, atlas->height);
    const auto* house = atlas->rects.get({1, 3, 1});
    const auto* tree = atlas->rects.get({0, 1, 1});
    ASSERT_TRUE(house && tree);
    // Red texels are counted over the whole atlas, so a mark outside the two buildings would
    // change the total.
    std::size_t red = 0;
    for (std::uint32_t y = 0; y < m.height; ++y) {
        for (std::uint32_t x = 0; x < m.width; ++x) {
            const Px px = texel(m, x, y);
            ASSERT_EQ(px[3], 255);
            ASSERT_EQ(px[2], 0);
            if (px[0] == 255) {
                ++red;
                EXPECT_EQ(px[1], 0);  // no window boxes
            } else {
                EXPECT_EQ(px[0], 0);
            }
        }
    }
    EXPECT_EQ(texel(m, static_cast<std::uint32_t>(house->origin[0]),
                    static_cast<std::uint32_t>(house->origin[1]))[0],
              255);
    EXPECT_EQ(texel(m, static_cast<std::uint32_t>(tree->origin[0]) + 3,
                    static_cast<std::uint32_t>(tree->origin[1]) + 2)[0],
              0);
    // Both buildings' whole pictures, the clear one too.
    EXPECT_EQ(red, 12u * 10 + 6 * 9);
}

TEST_F(Portraits, BuildingCardsFollowTheSwitch) {
    write_full();
    // Each pass sets the switch before it makes its holder, so no atlas is carried over from the
    // other setting.
    for (const bool on : {false, true}) {
        cards_switch = on;
        const KaArt art = holder();
        const auto* atlas = art.atlas();
        ASSERT_TRUE(atlas);
        // Inserted in both passes, so the null result with the switch off comes from the switch
        // and not from a lack of cards.
        atlas->overlay.insert({1, 3, 1}, {one_card()});
        if (!on) {
            EXPECT_EQ(atlas->building_cards(3, 1), nullptr);
            continue;
        }
        // The lookup takes the last two codes and finds the entry {1, 3, 1}; the leading 1 stands
        // for buildings, as against the 0 of the decoration {0, 1, 1}.
        ASSERT_NE(atlas->building_cards(3, 1), nullptr);
        EXPECT_EQ(*atlas->building_cards(3, 1), (ui::ka_art::Cards{one_card()}));
        EXPECT_EQ(atlas->building_cards(3, 2), nullptr);
        // A decoration's codes are not a building's.
        EXPECT_EQ(atlas->building_cards(1, 1), nullptr);
    }
}

}  // namespace ka_art_portraits_test
