// The art front over a fixture install with recorded textures: which source
// each draw takes (PNG override, the older game's art, the placeholder), the
// placeholders' colours and letters, and the order of an install's
// announcement.
#include "ui/art/assets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ka/data/items.h"
#include "rules/content/content.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/kit/paint.h"
#include "ui/text/text.h"

namespace {
namespace assets_tests {

using art_test::ArtTest;
using ui::assets::Assets;
using ui::paint::Kind;
using ui::paint::Shape;

// Without a key, `extra` gets no "Key" entry at all, which is not the same as an entry holding an
// empty string.
ka::data::UnitDef unit(std::uint32_t id, std::string name, std::optional<std::string> key = {}) {
    ka::data::UnitDef u;
    u.global_index = id;
    u.name = std::move(name);
    if (key) u.extra["Key"] = *key;
    return u;
}

ka::data::ArtefactDef item(std::uint32_t id, ka::data::ArtefactType type,
                           std::optional<std::string> key = {}) {
    ka::data::ArtefactDef a;
    a.global_index = id;
    a.artefact_type = type;
    if (key) a.extra["Key"] = *key;
    return a;
}

// Unit 21 has no key, the key of unit 5 leads to picture 21, the key of unit 7 differs from it by
// case alone, and unit 8 has no name. The two rings differ by their key. Each call builds a new
// object, so two calls give equal tables under different handles.
std::shared_ptr<const rules::content::Content> content() {
    return std::make_shared<const rules::content::Content>(
        std::vector{unit(21, "archer"), unit(5, "archer", "archer"), unit(7, "ßeta", "Archer"),
                    unit(8, "")},
        std::vector{item(1, ka::data::ArtefactType::Ring, "pkg_ring"),
                    item(2, ka::data::ArtefactType::Ring)},
        std::vector<ka::data::SpellDef>{}, ka::data::GlobalOptions{}, true, 6);
}

// The shapes drawn by `f`.
template <class F>
std::vector<Shape> drawn(F f) {
    // Putting an empty list in the slot starts the recording, and the reset stops it. Calls must
    // not be nested: the inner one would replace the outer list and then clear the slot, leaving
    // the outer call nothing to read.
    ui::paint::LOG.slot() = std::vector<Shape>{};
    f();
    auto out = std::move(*ui::paint::LOG.slot());
    ui::paint::LOG.slot().reset();
    return out;
}

// Colour parts run from 0 to 1 and are compared on the 0 to 255 scale. The 0.6 leaves room for
// rounding: 0.5 is 127.5 and matches both 127 and 128. Alpha is not compared.
bool near(gfx::Color c, int r, int g, int b) {
    const auto close = [](float v, int e) { return std::abs(v * 255.0f - float(e)) < 0.6f; };
    return close(c.r, r) && close(c.g, g) && close(c.b, b);
}

class AssetsTest : public ArtTest {
  protected:
    void SetUp() override {
        ArtTest::SetUp();
        // Text measures half its size per byte, whatever the font: "SS" at size 20 comes to 20.
        // Bytes are counted, not letters.
        seam.measure = [](std::string_view text, float size) {
            return gfx::TextSize{float(text.size()) * size / 2, size, size};
        };
        // Keeps the text and drops its place, size and colour. Nothing empties `letters` during a
        // test, so it holds the text of every draw so far.
        seam.draw = [this](std::string_view text, float, float, float, gfx::Color) {
            letters.emplace_back(text);
        };
        // The slot holds the address of a member of this fixture, so TearDown must clear it before
        // the fixture is destroyed.
        ui::widgets::SEAM.slot() = &seam;
    }
    void TearDown() override {
        ui::widgets::SEAM.slot() = nullptr;
        ArtTest::TearDown();
    }
    ui::widgets::TextSeam seam;
    std::vector<std::string> letters;
    // With art, the install is written before holder() is called. Without it, `art` stays empty
    // and draws fall back to placeholders.
    Assets assets(bool with_art) {
        Assets a;
        if (with_art) {
            write_full();
            a.art = holder();
        }
        // Both fields get the same handle, the state in which PNG overrides apply; a test below
        // breaks this on purpose.
        a.content = a.png_content = content();
        return a;
    }
};

TEST_F(AssetsTest, UnitPictureIds) {
    const Assets a = assets(false);
    // A unit without a key uses its own id, and so does an id that the content does not have. A
    // key that matches nothing gives no picture, not the unit's own id.
    EXPECT_EQ(a.ka_id(21), 21u);
    EXPECT_EQ(a.ka_id(5), 21u);
    EXPECT_EQ(a.ka_id(7), std::nullopt);  // keys compare case-sensitively
    EXPECT_EQ(a.ka_id(400), 400u);        // not in the content
}

TEST_F(AssetsTest, UnitsTakeTheOlderArtByTheirPictureId) {
    const Assets a = assets(true);
    for (const std::uint32_t id : {21u, 5u}) {
        const auto shapes = drawn([&] { a.draw_unit(id, false, 50, 50, 40); });
        ASSERT_EQ(shapes.size(), 2u) << id;
        EXPECT_EQ(shapes[0].kind, Kind::Circle);
        EXPECT_EQ(shapes[1].kind, Kind::Image) << id;
        // `plain` tells the two image sources apart: it is false for the older art here and true
        // for a PNG override below.
        EXPECT_FALSE(shapes[1].plain);
        // The picture is centred on the given point: 50 - 40 / 2 = 30 on both axes.
        EXPECT_EQ(shapes[1].rect, (gfx::Rect{30, 30, 40, 40}));
    }
    // "Archer" is no known key: a token, with the full upper case of "ß".
    const auto token = drawn([&] { a.draw_unit(7, true, 50, 50, 40); });
    ASSERT_GE(token.size(), 2u);
    EXPECT_EQ(token[0].kind, Kind::Circle);
    EXPECT_TRUE(near(token[0].color, 220, 60, 50));
    // This also shows that the two units drawn before left no text behind, since `letters` would
    // still hold it.
    EXPECT_EQ(letters, std::vector<std::string>{"SS"});
    EXPECT_EQ(ui::assets::token(*a.content, 7).letter, "SS");
    EXPECT_EQ(ui::assets::token(*a.content, 8).letter, "");
    EXPECT_EQ(ui::assets::token(*a.content, 21).letter, "A");
}

TEST_F(AssetsTest, PlaceholderBandsAndTiles) {
    const Assets a = assets(false);
    for (const bool foe : {true, false}) {
        const auto shapes = drawn([&] { a.draw_portrait(8, foe, {0, 0, 80, 80}); });
        ASSERT_GE(shapes.size(), 8u);
        EXPECT_EQ(shapes[7].kind, Kind::Fill);
        // The eighth of eight bands: 80 / 8 = 10, so it starts at 7 * 10 = 70. Its height of 10.5
        // takes it half a unit past the bottom of the portrait.
        EXPECT_EQ(shapes[7].rect, (gfx::Rect{0, 70, 80, 10.5f}));
        if (foe) {
            EXPECT_TRUE(near(shapes[7].color, 210, 160, 120));
            EXPECT_TRUE(near(shapes[0].color, 120, 60, 50));
        } else {
            EXPECT_TRUE(near(shapes[7].color, 170, 190, 215));
        }
    }
    const auto locked = drawn([&] { a.draw_portrait_locked(8, false, {0, 0, 80, 80}); });
    // The shade is the last shape, so it lies over the finished portrait. Its alpha needs its own
    // check because near() skips it.
    EXPECT_EQ(locked.back().kind, Kind::Fill);
    EXPECT_FLOAT_EQ(locked.back().color.a, 0.6f);

    auto potion = item(3, ka::data::ArtefactType::Potion);
    EXPECT_TRUE(near(ui::assets::item_tile(potion).colour, 200, 120, 230));
    // A potion with a Hits value gets another tile colour than one without, while its letter stays
    // "P".
    potion.fixed_values[ka::data::Stat::Hits] = 30;
    EXPECT_TRUE(near(ui::assets::item_tile(potion).colour, 220, 70, 70));
    EXPECT_EQ(ui::assets::item_tile(potion).letter, "P");
    EXPECT_EQ(ui::assets::item_tile(item(4, ka::data::ArtefactType::BlowWeapon)).letter, "W");
    EXPECT_EQ(ui::assets::item_tile(item(4, ka::data::ArtefactType::Item)).letter, "$");
}

TEST_F(AssetsTest, PackageItemsNeverUseTheOlderIcon) {
    // The art must be present here; without it both rings would get a placeholder and the test
    // would prove nothing. They have the same type, so the key alone decides.
    const Assets a = assets(true);
    const auto package = drawn([&] { a.draw_item(1, 0, 0, 32); });
    ASSERT_FALSE(package.empty());
    EXPECT_EQ(package[0].kind, Kind::Fill);
    EXPECT_TRUE(near(package[0].color, 230, 200, 80));
    const auto own = drawn([&] { a.draw_item(2, 0, 0, 32); });
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].kind, Kind::Image);
}

TEST_F(AssetsTest, ReplacedContentTurnsThePngOverridesOff) {
    Assets a = assets(false);
    const std::vector<std::uint8_t> px(4 * 4 * 4, 255);
    // The two content handles are still the same at this point, so the PNG is drawn.
    a.unit_pngs.emplace(21, textures->make(4, 4, px, gfx::Filter::Nearest));
    const auto png = drawn([&] { a.draw_unit(21, false, 50, 50, 40); });
    ASSERT_EQ(png.size(), 2u);
    EXPECT_EQ(png[1].kind, Kind::Image);
    EXPECT_TRUE(png[1].plain);

    a.content = content();  // the same tables, another handle
    // The PNG is still in `unit_pngs`, but `png_content` keeps the old handle. Handles are
    // compared, not tables, so equal content does not bring the override back, and the second
    // shape is a circle instead of an image.
    const auto after = drawn([&] { a.draw_unit(21, false, 50, 50, 40); });
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0].kind, Kind::Circle);
    EXPECT_EQ(after[1].kind, Kind::Circle);
}

TEST_F(AssetsTest, AnAdoptedInstallIsAnnouncedInOrder) {
    std::vector<std::string> calls;
    // The slot is shared by the whole program and the hooks below capture the local `calls` by
    // reference, so the defaults must be put back before this test returns.
    ui::assets::Announce& hooks = ui::assets::ANNOUNCE.slot();
    hooks.window_art = [&](const auto&) { calls.push_back("window art"); };
    hooks.preload = [&](const auto&) { calls.push_back("preload"); };
    hooks.language = [&](const auto&) { calls.push_back("language"); };
    hooks.saves = [&](const auto&) { calls.push_back("saves"); };
    hooks.warm_meta_cache = [&] { calls.push_back("meta cache"); };
    hooks.install_loaded = [&](bool art) { calls.push_back(art ? "loaded" : "not loaded"); };
    Assets a = assets(false);
    write_full();
    a.adopt_install(holder());
    ui::assets::ANNOUNCE.slot() = ui::assets::default_announce();
    // install_loaded runs after the other hooks, and its flag is true because art was adopted.
    EXPECT_EQ(calls, (std::vector<std::string>{"window art", "preload", "language", "saves",
                                               "meta cache", "loaded"}));
    EXPECT_TRUE(a.art.has_value());
}

TEST(AssetsPng, AMissingFileIsQuietlyNone) {
    testing_support::TempDir tmp;
    // Capturing has to start before the load; GetCapturedStderr then ends it and returns what was
    // written.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ui::assets::load_png(tmp / "none.png"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace assets_tests
}  // namespace
