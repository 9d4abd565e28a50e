/*
 * Checks the palette of objects and buildings the editor offers, and the names it shows for them.
 * The helpers `object()` and `building()` make sprite records, which `Palette::from_sprites` must
 * filter, sort and free of repeats; `Palette::fallback` supplies a fixed list without art. The
 * later tests cover the size of a building with or without a picture, labels for known and unknown
 * codes, and the lists that turn ids into names.
 */
#include "editor/palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "editor/defaults.h"
#include "ka/gfx.h"
#include "rules/content/content.h"

namespace {

namespace pal = editor::palette;
using pal::BuildingPicture;
using pal::ObjectPicture;
using pal::Palette;

// Kind 0 marks an object, with its class and sprite in the two codes; `extra` stays empty.
ka::gfx::ObjectSprite object(std::uint32_t object_class, std::uint32_t sprite) {
    ka::gfx::ObjectSprite s;
    s.kind = 0;
    s.first_code = object_class;
    s.second_code = sprite;
    return s;
}

// A building record with the two little-endian 32-bit sizes.
ka::gfx::ObjectSprite building(std::uint32_t type, std::uint32_t variant, std::uint32_t w,
                               std::uint32_t h) {
    ka::gfx::ObjectSprite s;
    s.kind = 1;
    s.first_code = type;
    s.second_code = variant;
    for (const std::uint32_t v : {w, h}) {
        // Lowest byte first, width before height: 256 becomes 0, 1, 0, 0, so a reader that took
        // only the first byte would see 0.
        for (unsigned i = 0; i < 4; ++i) s.extra.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    return s;
}

TEST(PaletteFromSprites, SortsKeepsTheFirstAndSkipsWhatDoesNotFit) {
    ka::gfx::ObjectSprites sprites;
    // Records go in out of order, with the unusable ones mixed among the good, so the result
    // cannot depend on the order of the input.
    auto& s = sprites.sprites;
    s.push_back(object(9, 3));
    s.push_back(building(3, 1, 4, 4));
    s.push_back(object(2, 11));
    s.push_back(building(1, 0, 7, 6));
    s.push_back(object(9, 3));            // repeated
    s.push_back(building(3, 1, 5, 5));    // the same picture again: the first wins
    s.push_back(object(256, 1));          // class past a byte
    s.push_back(object(4, 256));          // sprite past a byte
    s.push_back(building(256, 0, 2, 2));  // type past a byte
    s.push_back(building(2, 256, 2, 2));  // variant past a byte
    s.push_back(building(5, 0, 256, 2));  // width past a byte
    s.push_back(building(5, 1, 2, 256));  // height past a byte
    s.push_back(building(5, 2, 255, 255));
    s.push_back(building(1, 0, 9, 9));  // after another record of the picture
    // The size data must be exactly eight bytes: a record with seven is skipped, and so is one
    // with nine.
    auto seven = building(6, 0, 2, 2);
    seven.extra.pop_back();
    s.push_back(seven);
    auto nine = building(6, 1, 2, 2);
    nine.extra.push_back(0);
    s.push_back(nine);
    // Kinds other than 0 and 1 are left out even when their codes and sizes would fit.
    auto other_group = building(7, 0, 2, 2);
    other_group.kind = 2;
    s.push_back(other_group);
    auto object_in_other_group = object(1, 1);
    object_in_other_group.kind = 2;
    s.push_back(object_in_other_group);

    const Palette p = Palette::from_sprites(sprites);
    EXPECT_TRUE(p.from_art);
    EXPECT_EQ(p.objects, (std::vector<ObjectPicture>{{2, 11}, {9, 3}}));
    // The fields are width, height, type, variant, but the order is by type and then variant: 7 by
    // 6 of type 1 comes before 4 by 4 of type 3. It also keeps the first size of picture 1/0,
    // though its repeat came much later.
    EXPECT_EQ(p.buildings,
              (std::vector<BuildingPicture>{{7, 6, 1, 0}, {4, 4, 3, 1}, {255, 255, 5, 2}}));
    EXPECT_EQ(p.classes(), (std::vector<std::uint8_t>{2, 9}));
    EXPECT_TRUE(p.has_object(9, 3));
    EXPECT_FALSE(p.has_object(9, 4));
    // Sprite 256 cut to a byte would be 0, so this shows that the record was skipped and not
    // wrapped.
    EXPECT_FALSE(p.has_object(4, 0));
    EXPECT_EQ(p.picture(3, 1), (BuildingPicture{4, 4, 3, 1}));
    EXPECT_EQ(p.picture(3, 2), std::nullopt);
}

TEST(PaletteFromSprites, Empty) {
    const Palette p = Palette::from_sprites({});
    // The flag tells where the palette came from, not whether it holds anything: no sprites still
    // counts as art.
    EXPECT_TRUE(p.from_art);
    EXPECT_TRUE(p.objects.empty());
    EXPECT_FALSE(p.has_object(0, 0));
    EXPECT_TRUE(p.classes().empty());
}

TEST(PaletteFallback, ClassesSpritesAndBuildings) {
    const Palette p = Palette::fallback();
    EXPECT_FALSE(p.from_art);
    EXPECT_EQ(p.classes(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(std::is_sorted(p.objects.begin(), p.objects.end()));
    // Classes 1 to 6 and 8 have four sprites each, 10 to 13, and classes 9 to 12 have nine, 0 to
    // 8: 28 + 36 = 64. Class 7 has none.
    EXPECT_EQ(p.objects.size(), 7u * 4 + 4u * 9);
    EXPECT_TRUE(p.has_object(1, 10));
    EXPECT_TRUE(p.has_object(8, 13));
    EXPECT_FALSE(p.has_object(8, 9));
    EXPECT_TRUE(p.has_object(9, 0));
    EXPECT_TRUE(p.has_object(12, 8));
    EXPECT_FALSE(p.has_object(12, 9));
    EXPECT_FALSE(p.has_object(7, 10));

    // One building per type from 1 to 15, variant 0, so type t sits at index t - 1 and type 0 has
    // no picture.
    ASSERT_EQ(p.buildings.size(), 15u);
    EXPECT_EQ(p.buildings.front(), (BuildingPicture{7, 7, 1, 0}));
    EXPECT_EQ(p.buildings[8], (BuildingPicture{3, 3, 9, 0}));
    EXPECT_EQ(p.buildings.back(), (BuildingPicture{2, 2, 15, 0}));
    EXPECT_EQ(p.picture(0, 0), std::nullopt);
}

// An exact match of type and variant gives the picture's size; otherwise the type's default
// applies, so 1/9 is 7 by 7 although 1/4 has a picture. Even type 20, which has no label, gets 2
// by 2.
TEST(PaletteFootprint, PictureOrTheTypesDefault) {
    Palette p;
    p.buildings = {{3, 2, 1, 4}};
    const struct {
        std::uint8_t type, variant;
        pal::Size want;
    } cases[] = {
        {1, 4, {3, 2}},  {1, 9, {7, 7}}, {2, 0, {4, 4}},  {9, 0, {3, 3}},
        {13, 0, {1, 1}}, {0, 0, {2, 2}}, {15, 0, {2, 2}}, {20, 0, {2, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.footprint(c.type, c.variant), c.want) << int(c.type) << "/" << int(c.variant);
    }
}

TEST(PaletteLabels, TypesAndClasses) {
    EXPECT_EQ(pal::building_type_label(0), "Palace");
    EXPECT_EQ(pal::building_type_label(8), "Smithy / house");
    EXPECT_EQ(pal::building_type_label(15), "Obelisk");
    EXPECT_EQ(pal::building_type_label(16), "Unknown building");
    EXPECT_EQ(pal::object_class_label(1), "Grass hills");
    EXPECT_EQ(pal::object_class_label(12), "Plants (12)");
    // Class 7 falls inside the range of known classes but has no label, so it gets its number,
    // just as 0 and 13 do outside it.
    EXPECT_EQ(pal::object_class_label(7), "Class 7");
    EXPECT_EQ(pal::object_class_label(0), "Class 0");
    EXPECT_EQ(pal::object_class_label(13), "Class 13");
}

TEST(PaletteBuildingChoices, NameOrTypeLabel) {
    ka::kam::Scenario s = editor::defaults::new_scenario({20, 20, 5});
    // Kind 40 is past the last labelled type and shows the text for an unknown building.
    for (std::uint8_t kind : {1, 13, 40}) {
        s.buildings.push_back(editor::defaults::new_building(s.header, 5, 5, kind, kind, 0, 1, 1));
    }
    s.buildings[0].name = "  Rivertown \t";
    // A name of spaces alone is empty once trimmed, so the type's label takes its place. The ids
    // are positions counted from 1.
    s.buildings[1].name = " ";
    EXPECT_EQ(pal::building_choices(s),
              (std::vector<pal::Choice>{
                  {"#1 Rivertown", 1}, {"#2 Stone bridge", 2}, {"#3 Unknown building", 3}}));
}

TEST(PaletteNames, Name) {
    // Id 0 means no choice even when the list has an entry for it, and of two entries with id 5
    // the first is used. An id not in the list shows as the given word and its number.
    const std::vector<pal::Choice> list = {{"Zero", 0}, {"Peasant", 5}, {"Other peasant", 5}};
    EXPECT_EQ(pal::Names::name(list, 0, "unit"), "(none)");
    EXPECT_EQ(pal::Names::name(list, 5, "unit"), "Peasant");
    EXPECT_EQ(pal::Names::name(list, 37, "unit"), "unit #37");
    EXPECT_EQ(pal::Names::name({}, 1, "spell"), "spell #1");
}

TEST(PaletteNames, FromBuiltinContent) {
    const rules::content::Content content = rules::content::Content::builtin();
    const pal::Names n = pal::Names::from_content(content);
    // The sizes are asserted first, because the checks below index both lists together and take
    // `front()` and `back()`.
    ASSERT_EQ(n.units.size(), content.units().size());
    ASSERT_EQ(n.items.size(), content.items().size());
    ASSERT_EQ(n.spells.size(), content.spells().size());
    ASSERT_FALSE(n.spells.empty());
    // Units and items keep the content's own `global_index` as their id, whatever their position
    // in the list.
    EXPECT_EQ(n.units.front(),
              (pal::Choice{content.units().front().name, content.units().front().global_index}));
    EXPECT_EQ(n.items.back(),
              (pal::Choice{content.items().back().name, content.items().back().global_index}));
    // Spells have no id of their own in the content: they are numbered by place.
    for (std::size_t i = 0; i < n.spells.size(); ++i) {
        // The first spell gets id 1, which leaves 0 free to mean none.
        EXPECT_EQ(n.spells[i],
                  (pal::Choice{content.spells()[i].name, static_cast<std::uint32_t>(i + 1)}));
    }
}

}  // namespace
