#include "ui/studio/thumbs.h"

#include <algorithm>
#include <cmath>

#include "base/num.h"
#include "gfx/texture_factory.h"
#include "pack/compile/compile.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/art/ka_art/thumbs.h"

namespace ui::studio::thumbs {

namespace {

constexpr std::uint32_t SIDE = 96;

constexpr std::array<Key, 29> KEYS = {{
    {Group::Objects, "hills"},           {Group::Objects, "mountains"},
    {Group::Objects, "stones"},          {Group::Objects, "trees"},
    {Group::Objects, "dead_trees"},      {Group::Objects, "thicket"},
    {Group::Buildings, "palace"},        {Group::Buildings, "town"},
    {Group::Buildings, "village"},       {Group::Buildings, "castle"},
    {Group::Buildings, "fort"},          {Group::Buildings, "tavern"},
    {Group::Buildings, "market"},        {Group::Buildings, "church"},
    {Group::Buildings, "smithy"},        {Group::Buildings, "shipyard"},
    {Group::Buildings, "altar"},         {Group::Buildings, "dungeon_entrance"},
    {Group::Buildings, "ruins"},         {Group::Buildings, "stone_bridge"},
    {Group::Buildings, "wooden_bridge"}, {Group::Buildings, "obelisk"},
    {Group::Figures, "feudal"},          {Group::Figures, "bandits"},
    {Group::Figures, "peasants"},        {Group::Figures, "inactive"},
    {Group::Figures, "necromancer"},     {Group::Figures, "ghosts"},
    {Group::Figures, "zombies"},
}};

struct ObjectArt {
    std::string_view name;
    std::uint8_t kind, variant;
};
constexpr std::array<ObjectArt, 6> OBJECTS = {{{"hills", 1, 10},
                                               {"mountains", 5, 10},
                                               {"stones", 8, 10},
                                               {"trees", 9, 0},
                                               {"dead_trees", 10, 108},
                                               {"thicket", 11, 0}}};

constexpr std::array<std::pair<std::string_view, std::uint32_t>, 7> FIGURES = {{{"feudal", 4},
                                                                                {"bandits", 5},
                                                                                {"peasants", 6},
                                                                                {"inactive", 7},
                                                                                {"necromancer", 10},
                                                                                {"ghosts", 11},
                                                                                {"zombies", 12}}};

std::string_view sheet_of(std::uint32_t figure) {
    switch (figure) {
        case 1:
            return "Hero-Knight";
        case 2:
            return "Hero-Mage";
        case 3:
            return "Hero-Ranger";
        case 5:
            return "Rogue";
        case 6:
            return "Peasant";
        case 10:
            return "Necromant";
        case 11:
            return "Ghost";
        case 12:
            return "Zombie";
        default:
            return "Knight";
    }
}

bool well_formed(const Picture& p) {
    return p.width > 0 && p.height > 0 && p.bytes.size() == std::uint64_t{p.width} * p.height * 4;
}

std::uint32_t pixels_of(float v) {
    return base::sat_cast<std::uint32_t>(std::max(v, 0.0f));
}

// The map-object atlas's building sprites, each at the picture code the
// compiler writes for its type with variant 0.
class AtlasFrames final : public Frames {
  public:
    explicit AtlasFrames(const ka_art::Atlas& atlas) : atlas_(&atlas) {}
    std::optional<std::array<float, 4>> frame(std::string_view building) const override {
        const auto code = pack::compile::building_code(building);
        if (!code) return std::nullopt;
        const ka_art::Slot* slot = atlas_->rects.get({1, *code, 0});
        if (slot == nullptr) return std::nullopt;
        return std::array<float, 4>{slot->origin[0], slot->origin[1], slot->atlas_size[0],
                                    slot->atlas_size[1]};
    }
    std::optional<Picture> read_back() const override {
        return ka_art::read_back(ka_art::OptTexture{atlas_->texture});
    }

  private:
    const ka_art::Atlas* atlas_;
};

}  // namespace

std::span<const Key> keys() {
    return KEYS;
}

std::unique_ptr<Frames> frames_of(const ka_art::Atlas& atlas) {
    return std::make_unique<AtlasFrames>(atlas);
}

std::optional<Picture> crop(const Picture& picture, std::uint32_t x, std::uint32_t y,
                            std::uint32_t width, std::uint32_t height) {
    if (!well_formed(picture) || width < 1 || height < 1) return std::nullopt;
    if (std::uint64_t{x} + width > picture.width || std::uint64_t{y} + height > picture.height)
        return std::nullopt;
    Picture out{width, height, {}};
    out.bytes.reserve(std::size_t{width} * height * 4);
    bool seen = false;
    for (std::uint32_t row = 0; row < height; ++row) {
        const auto from =
            picture.bytes.begin() +
            static_cast<std::ptrdiff_t>((std::size_t{y + row} * picture.width + x) * 4);
        out.bytes.insert(out.bytes.end(), from, from + static_cast<std::ptrdiff_t>(width) * 4);
    }
    for (std::size_t i = 3; i < out.bytes.size() && !seen; i += 4) seen = out.bytes[i] != 0;
    if (!seen) return std::nullopt;
    return out;
}

Picture fit(const Picture& picture) {
    const std::uint32_t w = picture.width;
    const std::uint32_t h = picture.height;
    if (w <= SIDE && h <= SIDE) return picture;
    const double f = static_cast<double>(SIDE) / static_cast<double>(std::max(w, h));
    const auto side = [&](std::uint32_t v) {
        return std::clamp<std::uint32_t>(
            base::sat_cast<std::uint32_t>(std::round(static_cast<double>(v) * f)), 1, SIDE);
    };
    const std::uint32_t nw = side(w);
    const std::uint32_t nh = side(h);
    Picture out{nw, nh, std::vector<std::uint8_t>(std::size_t{nw} * nh * 4)};
    for (std::uint32_t r = 1; r <= nh; ++r) {
        const std::uint64_t y0 = std::uint64_t{r - 1} * h / nh;
        const std::uint64_t y1 = std::max<std::uint64_t>(std::uint64_t{r} * h / nh, y0 + 1);
        for (std::uint32_t c = 1; c <= nw; ++c) {
            const std::uint64_t x0 = std::uint64_t{c - 1} * w / nw;
            const std::uint64_t x1 = std::max<std::uint64_t>(std::uint64_t{c} * w / nw, x0 + 1);
            std::uint64_t rgb[3] = {0, 0, 0};
            std::uint64_t alpha = 0;
            std::uint64_t n = 0;
            for (std::uint64_t y = y0; y < y1; ++y) {
                for (std::uint64_t x = x0; x < x1; ++x) {
                    const std::uint8_t* p = &picture.bytes[(y * w + x) * 4];
                    for (int k = 0; k < 3; ++k) rgb[k] += std::uint64_t{p[k]} * p[3];
                    alpha += p[3];
                    ++n;
                }
            }
            std::uint8_t* q = &out.bytes[(std::size_t{r - 1} * nw + (c - 1)) * 4];
            for (int k = 0; k < 3; ++k)
                q[k] = alpha == 0 ? 0 : static_cast<std::uint8_t>((rgb[k] + alpha / 2) / alpha);
            q[3] = static_cast<std::uint8_t>((alpha + n / 2) / n);
        }
    }
    return out;
}

void Thumbs::prepare(const ka_art::KaArt* art, std::uint32_t budget) {
    if (art == nullptr) return;
    const ka_art::ThumbSource source(*art);
    const ka_art::Atlas* atlas = art->atlas();
    if (atlas == nullptr) return prepare(&source, nullptr, budget);
    const AtlasFrames frames(*atlas);
    prepare(&source, &frames, budget);
}

void Thumbs::prepare(const Source* source, const Frames* frames, std::uint32_t budget) {
    if (source == nullptr) return;
    std::uint32_t spent = 0;
    for (const Key& key : KEYS) {
        if (prepared_.contains(key)) continue;
        if (spent == budget) return;
        ++spent;
        std::optional<Picture> made;
        switch (key.group) {
            case Group::Objects:
                for (const ObjectArt& o : OBJECTS)
                    if (o.name == key.name) made = source->object(o.kind, o.variant);
                break;
            case Group::Buildings: {
                const auto rect = frames != nullptr ? frames->frame(key.name) : std::nullopt;
                if (!rect) break;
                if (!atlas_tried_) {
                    atlas_tried_ = true;
                    atlas_ = frames->read_back();
                }
                if (!atlas_) break;
                made = crop(*atlas_, pixels_of((*rect)[0]), pixels_of((*rect)[1]),
                            pixels_of((*rect)[2]), pixels_of((*rect)[3]));
                break;
            }
            case Group::Figures:
                for (const auto& [name, figure] : FIGURES) {
                    if (name != key.name) continue;
                    if (auto sheet = source->figure_sheet(sheet_of(figure)))
                        made = crop(*sheet, 0, 320, 64, 64);
                }
                break;
        }
        if (made && well_formed(*made))
            prepared_.emplace(key, fit(*made));
        else
            prepared_.emplace(key, std::nullopt);
    }
    if (prepared_.size() >= KEYS.size()) {
        atlas_.reset();
        atlas_tried_ = false;
    }
}

bool Thumbs::prepared(Group group, std::string_view name) const {
    return prepared_.contains(Key{group, name});
}

const std::optional<Picture>* Thumbs::picture(Group group, std::string_view name) const {
    const auto it = prepared_.find(Key{group, name});
    return it == prepared_.end() ? nullptr : &it->second;
}

std::optional<gfx::Texture> Thumbs::texture(gfx::TextureFactory& factory, Group group,
                                            std::string_view name) {
    const Key key{group, name};
    if (const auto t = textures_.find(key); t != textures_.end()) return t->second;
    const auto p = prepared_.find(key);
    if (p == prepared_.end() || !p->second) return std::nullopt;
    gfx::Texture made =
        factory.make(p->second->width, p->second->height, p->second->bytes, gfx::Filter::Linear);
    if (!made) return std::nullopt;
    // Stored under the table's own key, whose name outlives the caller's.
    textures_.emplace(p->first, made);
    return made;
}

}  // namespace ui::studio::thumbs
