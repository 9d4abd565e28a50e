// Figure sheets, figure shadows and the shadow atlas of the map objects.
#include <gtest/gtest.h>

#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/shadow.h"
#include "ui/draw/sprite_alpha.h"

namespace ka_art_figures_test {

using namespace art_test;
using ui::ka_art::KaArt;
using Px = std::array<std::uint8_t, 4>;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class Figures : public ArtTest {};

// Unpacks a pixel lowest byte first, which is the order texel() returns: 0xFF030201 becomes {1, 2,
// 3, 255}, with alpha last.
Px pixel_of(const Image& img, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t p = img.pixel(x, y);
    return {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)};
}

TEST_F(Figures, FramesSitInRowsOfEight) {
    put("Graphics/Units/Knight.ugs", figure_file(64, 48));
    const KaArt art = holder();
    const auto frames = art.figure_frames("Knight");
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->side, 48u);
    const auto sheet = art.figure_sheet("Knight");
    ASSERT_TRUE(sheet);
    const auto& m = made(*sheet);
    // Eight frames of 48 pixels make 384. The 64 frames fill eight such rows, so the sheet is
    // square.
    EXPECT_EQ(m.width, 384u);
    EXPECT_EQ(m.height, 384u);
    EXPECT_EQ(m.filter, gfx::Filter::Linear);
    struct Case {
        std::uint32_t frame, x, y;
    };
    // Frame n starts at x = (n mod 8) * 48 and y = (n / 8) * 48. Frame 9 is column 1 of row 1, so
    // (48, 48); frame 63 is column 7 of row 7, so (336, 336); frame 10 is (96, 48).
    for (const Case c : {Case{9, 48, 48}, Case{63, 336, 336}, Case{0, 0, 0}, Case{10, 96, 48}}) {
        const Image& f = frames->frames[c.frame];
        // Column 0 of a frame is clear, column 1 carries its colour.
        EXPECT_EQ(texel(m, c.x + 1, c.y), pixel_of(f, 1, 0)) << c.frame;
        EXPECT_EQ(texel(m, c.x, c.y)[3], 0) << c.frame;
        // The far corner as well: a frame that was cut short or scaled could still match at its
        // first pixels.
        EXPECT_EQ(texel(m, c.x + 47, c.y + 47), pixel_of(f, 47, 47)) << c.frame;
    }
    // The same spot in frames 9 and 0. Were their colours equal, the checks above could not tell a
    // misplaced frame from a right one.
    EXPECT_NE(texel(m, 49, 48), texel(m, 1, 0));
    // Kept: the same texture again, and its alpha registered for picking.
    EXPECT_EQ(art.figure_sheet("Knight")->id(), sheet->id());
    EXPECT_TRUE(ui::sprite_alpha::find(ui::sprite_alpha::key_of(*sheet)));
}

// One frame too few, one too many, and a file that has the count but is still refused. Neither the
// sheet nor the shadow may be made from them.
TEST_F(Figures, OnlySixtyFourSquaresOfOneSideMakeASheet) {
    put("Graphics/Units/Short.ugs", figure_file(63, 48));
    put("Graphics/Units/Long.ugs", figure_file(65, 48));
    put("Graphics/Units/Odd.ugs", figure_file(64, 48, 10));
    const KaArt art = holder();
    testing::internal::CaptureStderr();
    for (const char* name : {"Short", "Long", "Odd"}) {
        EXPECT_FALSE(art.figure_sheet(name)) << name;
        EXPECT_FALSE(art.figure_shadow(name)) << name;
    }
    // A file that can be read but does not have the shape of a sheet is refused silently, unlike a
    // missing one, which is logged.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(textures->made.empty());
}

TEST_F(Figures, AMissingNameIsLoggedOnce) {
    const KaArt art = holder();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(art.figure_sheet("Nobody"));
    EXPECT_FALSE(art.figure_sheet("Nobody"));
    EXPECT_FALSE(art.figure_sheet("../Objects/Icons"));
    const std::string log = testing::internal::GetCapturedStderr();
    // Three calls, two lines: the repeat of the first name stays quiet, while the other name is a
    // failure of its own and gets its own line.
    EXPECT_EQ(count(log, "Kovendar Ages art: map figures: "), 2) << log;
}

TEST_F(Figures, ShadowSheetsAreWhiteWithTheSilhouetteInAlpha) {
    put("Graphics/Units/Knight.ugs", figure_file(64, 16));
    const KaArt art = holder();
    const auto shadow = art.figure_shadow("Knight");
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->frame_side, 16.0f);
    const auto& sharp = made(shadow->sharp);
    const auto& soft = made(shadow->soft);
    // Eight frames of 16 pixels a side: 128.
    ASSERT_EQ(sharp.width, 128u);
    ASSERT_EQ(soft.height, 128u);
    const auto frames = art.figure_frames("Knight");
    // Frame 9 sits at column 1, row 1, so with a side of 16 its pixels start at (16, 16). That is
    // the offset used in the loop below.
    const std::vector<std::uint8_t> sil = ui::shadow::silhouette(frames->frames[9]);
    bool soft_differs = false;
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            const Px a = texel(sharp, 16 + x, 16 + y);
            // The colour is white even where alpha is 0; only the alpha carries the shape.
            EXPECT_EQ(a, (Px{255, 255, 255, sil[y * 16 + x]})) << x << "," << y;
            const Px b = texel(soft, 16 + x, 16 + y);
            EXPECT_EQ((std::array<std::uint8_t, 3>{b[0], b[1], b[2]}),
                      (std::array<std::uint8_t, 3>{255, 255, 255}));
            // Blurred and sharp alpha may agree on single pixels, so one difference anywhere in
            // the frame is enough.
            soft_differs = soft_differs || b[3] != a[3];
        }
    }
    EXPECT_TRUE(soft_differs);
    EXPECT_EQ(art.figure_shadow("Knight")->sharp.id(), shadow->sharp.id());
}

TEST_F(Figures, ShadowAtlasSlotsCoverTheSilhouettes) {
    put("Graphics/Objects/Objects.ugs", objects_file(default_objects()));
    const KaArt art = holder();
    const auto* atlas = art.shadow_atlas();
    ASSERT_TRUE(atlas);
    // The same address again: the atlas is built once and kept by the holder.
    EXPECT_EQ(art.shadow_atlas(), atlas);
    const auto& sharp = made(atlas->sharp);
    EXPECT_EQ(sharp.width, 2048u);
    const auto* slot = atlas->rects.get({1, 3, 1});
    ASSERT_TRUE(slot);
    // The size of the whole picture, not of the stored box, which may be smaller.
    EXPECT_EQ(slot->full_size, (std::array<float, 2>{12, 10}));
    // The blur widens the box beyond the opaque part but stays in the picture.
    EXPECT_LE(slot->offset[0], 1.0f);
    EXPECT_LE(slot->offset[0] + slot->size[0], 12.0f);
    // The origin is where the picture's own corner would lie in the atlas, and the stored box
    // begins at the offset from it. With an offset of 1, src is one pixel to the right of the
    // origin.
    EXPECT_EQ(slot->src[0], slot->origin[0] + slot->offset[0]);
    EXPECT_TRUE(atlas->rects.get({0, 1, 1}));
    const std::uint32_t ox = static_cast<std::uint32_t>(slot->origin[0]);
    const std::uint32_t oy = static_cast<std::uint32_t>(slot->origin[1]);
    // Adding picture coordinates to the origin finds the texel, so (5, 5) of the picture is read
    // at origin + 5 with no regard to the offset.
    EXPECT_GT(texel(sharp, ox + 5, oy + 5)[3], 0);
    EXPECT_EQ(texel(sharp, ox + 5, oy + 5)[0], 255);

    // A sprite with no visible pixel near it has no slot.
    put("Graphics/Objects/Objects.ugs", objects_file({{2, 2, 6, 6, {0, 0, 0, 0}, 0, 1}}));
    // A new holder is needed, since the first one keeps the atlas it built from the earlier file.
    const KaArt clear = holder();
    // The atlas itself still exists; only the slot is missing, so a lookup has to cope with null.
    ASSERT_TRUE(clear.shadow_atlas());
    EXPECT_FALSE(clear.shadow_atlas()->rects.get({0, 2, 2}));
}

}  // namespace ka_art_figures_test
