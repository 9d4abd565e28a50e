/*
 * Provides the editor's choices of object and building pictures and the labels of types, classes,
 * units, items and spells. A Palette is filled either from loaded sprites or from the tables
 * below, and both ways leave `objects` sorted, which classes() and has_object() rely on. Table
 * labels are stored untranslated and go through i18n::tr at each lookup. Names turns content into
 * lists of labels with ids, where 0 stands for none.
 */
#include "editor/palette.h"

#include <algorithm>
#include <array>

#include "base/utf8.h"
#include "ka/gfx.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"

namespace editor::palette {

namespace {

struct TypeRow {
    std::string_view label;
    std::uint8_t size;
};

// The position is the building type: type 3 is Castle, 4 cells a side. Moving a row renumbers the
// types around it.
constexpr std::array<TypeRow, 16> TYPES = {{
    {"Palace", 2},
    {"Town", 7},
    {"Village", 4},
    {"Castle", 4},
    {"Fort", 2},
    {"Tavern", 2},
    {"Market", 2},
    {"Church", 2},
    {"Smithy / house", 2},
    {"Shipyard", 3},
    {"Altar", 2},
    {"Dungeon entrance", 2},
    {"Ruins", 2},
    {"Stone bridge", 1},
    {"Wooden bridge", 1},
    {"Obelisk", 2},
}};
constexpr std::string_view UNKNOWN_BUILDING = "Unknown building";
constexpr std::uint8_t UNKNOWN_SIZE = 2;

struct ClassRow {
    std::uint8_t object_class;
    std::string_view label;
};

// Rows carry their class number because the numbers skip 7. They must stay in ascending order, or
// fallback() would build an unsorted object list.
constexpr std::array<ClassRow, 11> CLASSES = {{
    {1, "Grass hills"},
    {2, "Green hill"},
    {3, "Rocky hills"},
    {4, "Yellow hill"},
    {5, "Mountains"},
    {6, "Dark mountains"},
    {8, "Stones"},
    {9, "Trees and bushes"},
    {10, "Dead trees"},
    {11, "Dense thicket"},
    {12, "Plants (12)"},
}};

// Sprite record groups.
constexpr std::uint32_t OBJECT_GROUP = 0;
constexpr std::uint32_t BUILDING_GROUP = 1;

// The lowest byte comes first: 44, 1, 0, 0 reads as 44 + 256 = 300. The caller makes sure that
// four bytes exist from `at` on.
std::uint32_t u32_le(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// Sizes are left out, so two entries differing only in size count as one picture.
bool same_picture(const BuildingPicture& a, const BuildingPicture& b) {
    return a.picture_type == b.picture_type && a.variant == b.variant;
}

}  // namespace

Palette Palette::from_sprites(const ka::gfx::ObjectSprites& sprites) {
    Palette p;
    p.from_art = true;
    for (const ka::gfx::ObjectSprite& s : sprites.sprites) {
        // Larger codes are skipped because the casts would cut them: 256 would pass for 0.
        if (s.first_code > 0xFF || s.second_code > 0xFF) continue;
        const auto first = static_cast<std::uint8_t>(s.first_code);
        const auto second = static_cast<std::uint8_t>(s.second_code);
        if (s.kind == OBJECT_GROUP) {
            p.objects.push_back({first, second});
        } else if (s.kind == BUILDING_GROUP && s.extra.size() == 8) {
            const std::uint32_t w = u32_le(s.extra, 0);
            const std::uint32_t h = u32_le(s.extra, 4);
            if (w > 0xFF || h > 0xFF) continue;
            p.buildings.push_back(
                {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h), first, second});
        }
    }
    std::sort(p.objects.begin(), p.objects.end());
    p.objects.erase(std::unique(p.objects.begin(), p.objects.end()), p.objects.end());
    // Stable, so of several entries with one type and variant the first in sprite order is the one
    // kept below.
    std::stable_sort(p.buildings.begin(), p.buildings.end(),
                     [](const BuildingPicture& a, const BuildingPicture& b) {
                         return std::pair(a.picture_type, a.variant) <
                                std::pair(b.picture_type, b.variant);
                     });
    p.buildings.erase(std::unique(p.buildings.begin(), p.buildings.end(), same_picture),
                      p.buildings.end());
    return p;
}

Palette Palette::fallback() {
    Palette p;
    for (const ClassRow& row : CLASSES) {
        const bool massif = row.object_class <= 8;
        // Massifs get pictures 10 to 13, which object_cover counts as one cell a side; other
        // classes get 0 to 8.
        const std::uint8_t first = massif ? 10 : 0;
        const std::uint8_t last = massif ? 13 : 8;
        for (std::uint8_t s = first; s <= last; ++s) p.objects.push_back({row.object_class, s});
    }
    // Type 0 gets no picture here; footprint() falls back to default_size() for it, a 2 × 2
    // square.
    for (std::uint8_t type = 1; type < TYPES.size(); ++type) {
        const std::uint8_t d = TYPES[type].size;
        p.buildings.push_back({d, d, type, 0});
    }
    return p;
}

std::vector<std::uint8_t> Palette::classes() const {
    std::vector<std::uint8_t> out;
    for (const ObjectPicture& o : objects) {
        // With `objects` sorted, equal classes are neighbours, so comparing with the last one
        // gives each class once.
        if (out.empty() || out.back() != o.object_class) out.push_back(o.object_class);
    }
    return out;
}

bool Palette::has_object(std::uint8_t object_class, std::uint8_t sprite) const {
    return std::binary_search(objects.begin(), objects.end(), ObjectPicture{object_class, sprite});
}

std::optional<BuildingPicture> Palette::picture(std::uint8_t picture_type,
                                                std::uint8_t variant) const {
    const auto it = std::find_if(buildings.begin(), buildings.end(), [&](const BuildingPicture& b) {
        return b.picture_type == picture_type && b.variant == variant;
    });
    if (it == buildings.end()) return std::nullopt;
    return *it;
}

// A variant not listed takes the type's default square: type 1 gives 7 × 7, type 16 or above 2 ×
// 2.
Size Palette::footprint(std::uint8_t picture_type, std::uint8_t variant) const {
    if (const auto p = picture(picture_type, variant)) return {p->width, p->height};
    const std::uint8_t d = default_size(picture_type);
    return {d, d};
}

std::uint8_t default_size(std::uint8_t picture_type) {
    return picture_type < TYPES.size() ? TYPES[picture_type].size : UNKNOWN_SIZE;
}

std::string_view building_type_label(std::uint8_t kind) {
    return i18n::tr(kind < TYPES.size() ? TYPES[kind].label : UNKNOWN_BUILDING);
}

std::string object_class_label(std::uint8_t object_class) {
    for (const ClassRow& row : CLASSES) {
        if (row.object_class == object_class) return std::string(i18n::tr(row.label));
    }
    return i18n::fill(i18n::tr("Class {class}"), {{"class", object_class}});
}

std::vector<Choice> building_choices(const ka::kam::Scenario& scenario) {
    std::vector<Choice> rows;
    rows.reserve(scenario.buildings.size());
    for (std::size_t i = 0; i < scenario.buildings.size(); ++i) {
        const ka::kam::Building& b = scenario.buildings[i];
        // A name of nothing but white space counts as empty: the third building, if of type 3, is
        // then "#3 Castle" before translation.
        const std::string_view name = base::unicode::trim(b.name);
        std::string label = "#" + std::to_string(i + 1) + " ";
        label += name.empty() ? building_type_label(b.kind) : name;
        rows.push_back({std::move(label), static_cast<std::uint32_t>(i + 1)});
    }
    return rows;
}

Names Names::from_content(const rules::content::Content& content) {
    Names n;
    n.units.reserve(content.units().size());
    for (const auto& u : content.units()) n.units.push_back({u.name, u.global_index});
    n.items.reserve(content.items().size());
    for (const auto& it : content.items()) n.items.push_back({it.name, it.global_index});
    n.spells.reserve(content.spells().size());
    for (std::size_t i = 0; i < content.spells().size(); ++i) {
        // Units and items bring their own ids, but a spell's id is its position from 1, so the
        // order of the spells matters.
        n.spells.push_back({content.spells()[i].name, static_cast<std::uint32_t>(i + 1)});
    }
    return n;
}

// The first entry with the id wins. An id not in the list still gives a text, such as "unit #40".
std::string Names::name(std::span<const Choice> list, std::uint32_t id, std::string_view word) {
    if (id == 0) return std::string(i18n::tr("(none)"));
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const Choice& c) { return c.id == id; });
    if (it != list.end()) return it->label;
    return std::string(i18n::tr(word)) + " #" + std::to_string(id);
}

}  // namespace editor::palette
