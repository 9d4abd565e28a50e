// The palette's thumbnails: made a budget a frame from a fake art source and
// atlas, cut, fitted into 96 × 96, uploaded on first use; and one building
// cut from an atlas texture on real GL.
#include <gtest/gtest.h>

#include <map>

#include "gfx/gl_fixture.h"
#include "gfx/texture_factory.h"
#include "gfx/window.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/studio/thumbs.h"

namespace {
namespace thumbs_test {

using namespace ui::studio::thumbs;

// Four bytes a pixel, red, green, blue and alpha, in one colour. An alpha of 0 makes the fully
// transparent picture that crop refuses.
Picture solid(std::uint32_t w, std::uint32_t h, std::uint8_t alpha = 255) {
    Picture p{w, h, {}};
    for (std::uint32_t i = 0; i < w * h; ++i) p.bytes.insert(p.bytes.end(), {10, 20, 30, alpha});
    return p;
}

// Answers each request with a plain picture and notes it down, so a test can check which art was
// asked for, in which order and how often. The lists are mutable because the interface is const.
struct FakeSource final : Source {
    std::optional<Picture> figure_sheet(std::string_view name) const override {
        sheets.push_back(std::string(name));
        // Six 64 × 64 cells one above the other, so a figure left uncut would show as 384 high.
        return solid(64, 384);
    }
    std::optional<Picture> object(std::uint8_t a, std::uint8_t b) const override {
        objects.emplace_back(a, b);
        return solid(200, 100);
    }
    mutable std::vector<std::string> sheets;
    mutable std::vector<std::pair<int, int>> objects;
};

// An atlas 64 pixels wide: "village" a transparent frame, every other
// building a 4 × 4 opaque frame at its own row.
struct FakeFrames final : Frames {
    // The four numbers are x, y, width and height. The obelisk has no frame, the village has the
    // one that read_back makes transparent, and the others share the opaque square at the origin.
    std::optional<std::array<float, 4>> frame(std::string_view building) const override {
        if (building == "obelisk") return std::nullopt;
        if (building == "village") return std::array<float, 4>{0, 60, 4, 4};
        return std::array<float, 4>{0, 0, 4, 4};
    }
    std::optional<Picture> read_back() const override {
        // Reading an atlas back is what the thumbnails must not repeat, so the calls are counted.
        ++reads;
        Picture p = solid(64, 64);
        for (std::uint32_t y = 60; y < 64; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) p.bytes[(y * 64 + x) * 4 + 3] = 0;
        return p;
    }
    mutable int reads = 0;
};

// Without art a key is not even marked prepared. That differs from a building whose frame is
// missing while art is there: it counts as prepared and has no picture.
TEST(StudioThumbs, NoArtNoPictures) {
    Thumbs t;
    t.prepare(static_cast<const ui::ka_art::KaArt*>(nullptr), 8);
    t.prepare(nullptr, nullptr, 8);
    gfx::RecordingTextures factory;
    for (const Key& k : keys()) {
        EXPECT_FALSE(t.prepared(k.group, k.name));
        EXPECT_FALSE(t.texture(factory, k.group, k.name));
    }
}

// The keys are 6 objects, then 16 buildings from index 6, then 7 figures from index 22. A budget
// of 8 a call makes 8, 16 and 24 of them, and the fourth call has only 5 left.
TEST(StudioThumbs, TwentyNineKeysOverFourFrames) {
    ASSERT_EQ(keys().size(), 29u);
    EXPECT_EQ(keys().front().name, "hills");
    EXPECT_EQ(keys()[6].name, "palace");
    EXPECT_EQ(keys()[22].name, "feudal");
    EXPECT_EQ(keys().back().name, "zombies");
    FakeSource source;
    FakeFrames frames;
    Thumbs t;
    const auto count = [&] {
        std::size_t n = 0;
        for (const Key& k : keys()) n += t.prepared(k.group, k.name);
        return n;
    };
    for (std::size_t frame : {8u, 16u, 24u, 29u}) {
        t.prepare(&source, &frames, 8);
        EXPECT_EQ(count(), frame);
    }
    // The buildings, 6 to 21, spread over the first three calls, so the atlas has to be held
    // between calls to be read just once.
    EXPECT_EQ(frames.reads, 1) << "the atlas is read back once a pass";
    EXPECT_FALSE(t.atlas_held()) << "and released once every key exists";
    EXPECT_EQ(source.objects, (std::vector<std::pair<int, int>>{
                                  {1, 10}, {5, 10}, {8, 10}, {9, 0}, {10, 108}, {11, 0}}));
    // "Knight" is asked for twice: a sheet is fetched for each figure key, even when two keys use
    // the same one.
    EXPECT_EQ(source.sheets, (std::vector<std::string>{"Knight", "Rogue", "Peasant", "Knight",
                                                       "Necromant", "Ghost", "Zombie"}));
    // Objects fitted, figures cut to 64 × 64, buildings to their frame.
    EXPECT_EQ((*t.picture(Group::Objects, "hills"))->width, 96u);
    EXPECT_EQ((*t.picture(Group::Figures, "ghosts"))->height, 64u);
    EXPECT_EQ((*t.picture(Group::Buildings, "town"))->width, 4u);
    // A transparent frame and a missing one give none, and stay prepared.
    EXPECT_FALSE(*t.picture(Group::Buildings, "village"));
    // picture() returns a pointer to an optional, so the outer level tells whether the key is
    // prepared and the inner one whether it has a picture.
    EXPECT_FALSE(*t.picture(Group::Buildings, "obelisk"));
    t.prepare(&source, &frames, 8);
    EXPECT_EQ(frames.reads, 1);
    EXPECT_EQ(source.objects.size(), 6u) << "nothing is made again";

    gfx::RecordingTextures factory;
    const auto first = t.texture(factory, Group::Buildings, "town");
    ASSERT_TRUE(first);
    EXPECT_EQ(t.texture(factory, Group::Buildings, "town"), first) << "uploaded once";
    EXPECT_FALSE(t.texture(factory, Group::Buildings, "village"));
}

// The longer side is brought down to 96 and the other follows, rounded: 96 × 96 / 97 is 95. A
// picture that already fits is not enlarged, and no side drops below 1, as 1000 × 1 shows.
TEST(StudioThumbs, Fitting) {
    const struct {
        std::uint32_t w, h, fw, fh;
    } cases[] = {{200, 100, 96, 48}, {96, 97, 95, 96}, {10, 10, 10, 10}, {1000, 1, 96, 1}};
    for (const auto& c : cases) {
        const Picture p = fit(solid(c.w, c.h));
        EXPECT_EQ(std::pair(p.width, p.height), std::pair(c.fw, c.fh)) << c.w << " × " << c.h;
        EXPECT_EQ(p.bytes.size(), std::size_t{c.fw} * c.fh * 4);
    }
    // Colour weighted by alpha, alpha averaged: a 192 × 2 picture of a
    // transparent red and an opaque blue column pair halves to 96 × 1.
    Picture two{192, 2, {}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 192; ++x) {
            if (x % 2 == 0)
                two.bytes.insert(two.bytes.end(), {255, 0, 0, 0});
            else
                two.bytes.insert(two.bytes.end(), {0, 0, 200, 255});
        }
    const Picture half = fit(two);
    ASSERT_EQ(std::pair(half.width, half.height), std::pair(96u, 1u));
    // Each result pixel covers two transparent red and two opaque blue ones. Weighted by alpha
    // only the blue counts, giving 0, 0, 200, and the alpha 127.5 rounds to 128. A plain average
    // would bleed red into the edge: 128, 0, 100.
    EXPECT_EQ(std::vector<std::uint8_t>(half.bytes.begin(), half.bytes.begin() + 4),
              (std::vector<std::uint8_t>{0, 0, 200, 128}));
}

// A cut may reach the edge, 4 + 4 = 8, but not pass it, 5 + 4 = 9, and an empty one is refused.
TEST(StudioThumbs, Cropping) {
    const Picture p = solid(8, 8);
    EXPECT_TRUE(crop(p, 4, 4, 4, 4));
    EXPECT_FALSE(crop(p, 5, 4, 4, 4));
    EXPECT_FALSE(crop(p, 0, 0, 0, 1));
    EXPECT_FALSE(crop(p, 0, 0, 8, 9));
    EXPECT_FALSE(crop(solid(8, 8, 0), 0, 0, 2, 2)) << "fully transparent";
    Picture short_one = p;
    short_one.bytes.pop_back();
    // One byte short of 8 × 8 × 4 refuses the whole picture, even for a pixel whose own bytes are
    // there.
    EXPECT_FALSE(crop(short_one, 0, 0, 1, 1));
}

TEST(StudioThumbsGl, ABuildingCutFromAnAtlasTexture) {
    ASSERT_TRUE(gfx_test::open_test_window(64, 64));
    // A 32 × 16 atlas: the village's sprite (code 2, variant 0) in the right
    // half, green; the rest red.
    Picture atlas_picture = solid(32, 16);
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 16; x < 32; ++x) {
            std::uint8_t* px = &atlas_picture.bytes[(y * 32 + x) * 4];
            px[0] = 0;
            px[1] = 200;
            px[2] = 0;
        }
    ui::ka_art::Slot slot;
    slot.origin = {16.0f, 0.0f};
    slot.atlas_size = {16.0f, 16.0f};
    const std::pair<ui::ka_art::Triple, ui::ka_art::Slot> entries[] = {{{1, 2, 0}, slot}};
    ui::ka_art::Atlas atlas;
    atlas.rects = ui::ka_art::RectTable<ui::ka_art::Slot>::from_entries(entries);
    atlas.texture = gfx::Texture::from_image(atlas_picture, gfx::Filter::Nearest);
    atlas.width = 32;
    atlas.height = 16;
    const auto frames = frames_of(atlas);
    FakeSource source;
    Thumbs t;
    // A budget of 29 makes all the keys in one call.
    t.prepare(&source, frames.get(), 29);
    const auto* village = t.picture(Group::Buildings, "village");
    ASSERT_TRUE(village && *village);
    EXPECT_EQ(std::pair((*village)->width, (*village)->height), std::pair(16u, 16u));
    // The value packs red in the top byte and alpha in the lowest: 0, 200 (0xc8), 0, 255. A cut
    // from the left half would give 10, 20, 30 instead.
    EXPECT_EQ((*village)->pixel(0, 0), 0x00c800ffu);
    EXPECT_FALSE(*t.picture(Group::Buildings, "town")) << "no sprite for its code";
    gfx::GlTextures factory;
    const auto texture = t.texture(factory, Group::Buildings, "village");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 16u);
    atlas.texture = {};
    gfx::close_window();
}

}  // namespace thumbs_test
}  // namespace
