/*
 * Finds a picture for a unit or item and draws it, falling back step by step to plain shapes with
 * a letter. Assets::load_with gathers the art, the content and the PNG overrides into one object;
 * the draw methods only read it, trying one source after another. Unit numbers go through ka_id
 * before they reach the art, while item numbers are used directly. New art enters through
 * adopt_install, which runs the replaceable ANNOUNCE hooks first and takes ownership afterwards.
 */
#include "ui/art/assets.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "gfx/image.h"
#include "ka/install/locate.h"
#include "rules/content/content.h"
#include "rules/content/units.h"
#include "rules/items/items.h"
#include "rules/save/folders.h"
#include "rules/save/meta_cache.h"
#include "runtime/diag.h"
#include "telemetry/hub.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"
#include "ui/text/language.h"
#include "ui/text/text.h"

namespace ui::assets {

namespace {

gfx::Color rgb(int r, int g, int b) {
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 1.0f};
}

constexpr gfx::Color WHITE{1, 1, 1, 1};
constexpr gfx::Color BLACK{0, 0, 0, 1};

struct KaKey {
    std::string_view key;
    std::uint32_t id;
};
// Whole keys are compared, so the order of rows does not matter, even for "bandit" and
// "bandit_archer".
constexpr std::array<KaKey, 10> KA_IDS{{{"knight", 1},
                                        {"archmage", 2},
                                        {"ranger", 3},
                                        {"spearman", 6},
                                        {"archer", 21},
                                        {"swordsman", 12},
                                        {"healer", 26},
                                        {"bandit_chief", 89},
                                        {"bandit", 62},
                                        {"bandit_archer", 80}}};

// The full upper case of one character, where it is longer than one.
std::optional<std::string_view> long_upper(std::int32_t c) {
    // utf8proc_toupper maps one code point to one code point, so it cannot give these results;
    // U+00DF, for example, needs the two letters "SS".
    switch (c) {
        case 0x00DF:
            return "SS";
        case 0x0149:
            return "\u02BCN";
        case 0xFB00:
            return "FF";
        case 0xFB01:
            return "FI";
        case 0xFB02:
            return "FL";
        case 0xFB03:
            return "FFI";
        case 0xFB04:
            return "FFL";
        case 0xFB05:
        case 0xFB06:
            return "ST";
        default:
            return std::nullopt;
    }
}

// Decodes just the first code point, so "knight" gives "K". Empty or invalid UTF-8 gives an empty
// string, which `letter` then skips.
std::string first_upper(std::string_view name) {
    if (name.empty()) return {};
    utf8proc_int32_t c = 0;
    const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                                    utf8proc_ssize_t(name.size()), &c);
    if (n <= 0) return {};
    if (auto longer = long_upper(c)) return std::string(*longer);
    // Four bytes is the longest UTF-8 form of one code point.
    utf8proc_uint8_t buf[4];
    const auto w = utf8proc_encode_char(utf8proc_toupper(c), buf);
    return std::string(reinterpret_cast<const char*>(buf), std::size_t(w));
}

// Callers measure and draw with the size returned here, not the one they asked for; mixing the two
// would put the letter off centre.
float text_size(float size) {
    const float clamped = std::clamp(size, 0.0f, 65535.0f);
    return ka_font::native_size(ka_font::FACE.slot(), clamped);
}

std::optional<Path> env_folder() {
    const char* v = std::getenv("MORVEK_ASSETS");
    if (!v || !*v) return std::nullopt;
    return Path(v);
}

}  // namespace

// A unit the content does not know gets the neutral colour and no letter. The mage test comes
// first, so a unit that is both mage and shooter takes the mage colour.
Token token(const rules::content::Content& content, std::uint32_t unit) {
    const rules::content::UnitId id(unit);
    const auto* def = content.try_unit(id);
    gfx::Color colour = rgb(185, 170, 150);
    if (!def) return {colour, {}};
    const auto stats = rules::units::Stats::of_level(content, id, 1);
    if (stats.is_mage()) {
        colour = rgb(150, 120, 220);
    } else if (stats.is_shooter()) {
        colour = rgb(110, 180, 120);
    }
    return {colour, first_upper(def->name)};
}

Token item_tile(const ka::data::ArtefactDef& item) {
    using T = ka::data::ArtefactType;
    switch (item.artefact_type) {
        case T::ShotWeapon:
            return {rgb(150, 190, 120), "B"};
        case T::Staff:
            return {rgb(160, 120, 220), "T"};
        case T::Armor:
            return {rgb(140, 140, 150), "A"};
        case T::Helm:
            return {rgb(160, 130, 90), "H"};
        case T::Shield:
            return {rgb(150, 100, 60), "S"};
        case T::Ring:
            return {rgb(230, 200, 80), "R"};
        case T::Amulet:
            return {rgb(90, 200, 190), "M"};
        case T::Potion:
            // Both kinds of potion share the letter, so colour alone tells one that heals at least
            // 1 from the others.
            return rules::items::heal_amount(item) < 1 ? Token{rgb(200, 120, 230), "P"}
                                                       : Token{rgb(220, 70, 70), "P"};
        case T::Item:
            return {rgb(200, 200, 170), "$"};
        default:
            return {rgb(190, 190, 200), "W"};
    }
}

// Once a "Key" is present the number is ignored: "archer" gives 21 whatever `id` is, and an
// unlisted key gives none rather than another unit's picture.
std::optional<std::uint32_t> ka_id_for(const ka::data::Extra& extra, std::uint32_t id) {
    const auto it = extra.find("Key");
    if (it == extra.end()) return id;
    for (const KaKey& k : KA_IDS) {
        if (k.key == it->second) return k.id;
    }
    return std::nullopt;
}

std::optional<gfx::Texture> load_png(const Path& path) {
    std::error_code ec;
    // Most overrides may simply be absent, so a missing file, or one whose status cannot be read,
    // ends here without a log line.
    if (!std::filesystem::exists(std::filesystem::status(path, ec)) || ec) return std::nullopt;
    auto image = gfx::read_png(path);
    if (!image) {
        diag::log("could not load " + path.string() + ": " + image.error());
        return std::nullopt;
    }
    return gfx::Texture::from_image(*image, gfx::Filter::Nearest);
}

Announce default_announce() {
    Announce a;
    a.window_art = [](const Path& root) { chrome::set_install(root); };
    a.preload = [](const ka_art::KaArt& art) { art.preload_all(); };
    a.language = [](const Path& root) { language::set_install(root); };
    // The saves belong to the base install, also while a mod is played.
    a.saves = [](const Path& root) {
        // Without a base directory the announced root itself is used.
        rules::save::set_install(ka::install::base_dir().value_or(root));
    };
    a.warm_meta_cache = [] { rules::save::warm_meta_cache(); };
    a.install_loaded = [](bool has_art) { telemetry::install_loaded(has_art); };
    return a;
}

// Every hook is called without a check, and calling an empty std::function throws, so a
// replacement Announce must fill them all. install_loaded is left to adopt_install.
void announce_install(const ka_art::KaArt& art) {
    const Announce& a = ANNOUNCE.slot();
    const Path& root = art.install.root;
    a.window_art(root);
    a.preload(art);
    a.language(root);
    a.saves(root);
    a.warm_meta_cache();
}

// An explicit folder wins over the environment variable. Without content no PNG is looked for,
// since file names come from the content's keys. Nothing is announced here.
Assets Assets::load_with(std::optional<ka_art::KaArt> art, ContentRef content,
                         std::optional<Path> folder) {
    Assets assets;
    assets.art = std::move(art);
    assets.content = content;
    assets.png_content = content;
    if (!folder) folder = env_folder();
    if (folder && content) {
        for (const auto& unit : content->units()) {
            const auto id = rules::content::UnitId(unit.global_index);
            // The file is named by the unit's key but stored under its global index, the number
            // the draw methods receive.
            if (auto t = load_png(*folder / (content->unit_key(id) + ".png")))
                assets.unit_pngs.insert_or_assign(unit.global_index, std::move(*t));
        }
        for (const auto& item : content->items()) {
            const auto id = rules::content::ItemId(item.global_index);
            if (auto t = load_png(*folder / (content->item_key(id) + ".png")))
                assets.item_pngs.insert_or_assign(item.global_index, std::move(*t));
        }
    }
    return assets;
}

// The PNG maps are indexed by numbers of the content they were loaded with. `content` is public
// and can be exchanged; the same number could then mean another unit, so the overrides apply only
// while both pointers name the same object.
bool Assets::pngs_apply() const {
    return content && content == png_content;
}

const gfx::Texture* Assets::unit_png(std::uint32_t unit) const {
    if (!pngs_apply()) return nullptr;
    const auto it = unit_pngs.find(unit);
    return it == unit_pngs.end() ? nullptr : &it->second;
}

std::optional<std::uint32_t> Assets::ka_id(std::uint32_t unit) const {
    const auto* def = content ? content->try_unit(rules::content::UnitId(unit)) : nullptr;
    // A unit the content does not know keeps its own number as the picture id.
    if (!def) return unit;
    return ka_id_for(def->extra, unit);
}

std::optional<gfx::Texture> Assets::ka_portrait(std::uint32_t unit, bool locked) const {
    if (!art) return std::nullopt;
    const auto id = ka_id(unit);
    if (!id) return std::nullopt;
    return locked ? art->unit_portrait_locked(*id) : art->unit_portrait(*id);
}

void Assets::letter(const std::string& text, float cx, float cy, float size) const {
    if (text.empty()) return;
    const float s = text_size(size);
    const auto m = widgets::measure_ttf(text, s);
    widgets::text_exact(text, cx - m.width / 2, cy + m.height / 2, s, BLACK);
}

// Tries the PNG, then the art, then the token; draw_portrait asks the art first. Under a picture
// the side colour is a half-transparent disc near the feet, drawn first so that the picture covers
// it.
void Assets::draw_unit(std::uint32_t unit, bool foe, float x, float y, float d) const {
    const gfx::Color ring = foe ? rgb(220, 60, 50) : rgb(70, 130, 230);
    const gfx::Rect box{x - d / 2, y - d / 2, d, d};
    if (const auto* png = unit_png(unit)) {
        paint::circle(x, y + 0.38f * d, 0.4f * d, {ring.r, ring.g, ring.b, 0.5f});
        paint::image_plain(*png, {0, 0, float(png->width()), float(png->height())}, box, WHITE);
        return;
    }
    if (auto portrait = ka_portrait(unit, false)) {
        paint::circle(x, y + 0.38f * d, 0.4f * d, {ring.r, ring.g, ring.b, 0.5f});
        paint::image(*portrait, box, WHITE);
        return;
    }
    const Token t = content ? token(*content, unit) : Token{rgb(185, 170, 150), {}};
    // The side colour shows only as a rim 3 wide, because the token's own disc is painted over it:
    // for d = 100 the radii are 41 and 38.
    paint::circle(x, y, 0.38f * d + 3, ring);
    paint::circle(x, y, 0.38f * d, t.colour);
    letter(t.letter, x, y, d / 2);
}

void Assets::draw_portrait(std::uint32_t unit, bool foe, gfx::Rect r) const {
    if (auto portrait = ka_portrait(unit, false)) {
        paint::image(*portrait, r, WHITE);
        return;
    }
    // Eight bands shade from dark at the top to light at the bottom, with t running from 0 to 1.
    // This backdrop lies under both the PNG and the drawn bust.
    for (int i = 0; i < 8; ++i) {
        const float t = float(i) / 7.0f;
        const gfx::Color c =
            foe ? gfx::Color{(120 + 90 * t) / 255, (60 + 100 * t) / 255, (50 + 70 * t) / 255, 1}
                : gfx::Color{(70 + 100 * t) / 255, (110 + 80 * t) / 255, (170 + 45 * t) / 255, 1};
        // The extra half unit of height makes neighbouring bands overlap, so no seam shows between
        // them.
        paint::fill({r.x, r.y + float(i) * r.h / 8, r.w, r.h / 8 + 0.5f}, c);
    }
    if (const auto* png = unit_png(unit)) {
        paint::image_plain(*png, {0, 0, float(png->width()), float(png->height())},
                           {r.x + 0.1f * r.w, r.y + 0.1f * r.h, 0.8f * r.w, 0.8f * r.h}, WHITE);
        return;
    }
    const Token tok = content ? token(*content, unit) : Token{rgb(185, 170, 150), {}};
    // The bust scales with the shorter side. In a 100 by 100 rectangle at the origin the shoulders
    // start at y = 62 and the head is centred at 44 with radius 22, reaching 66, so it overlaps
    // the body and must be drawn after it.
    const float t = std::min(r.w, r.h);
    const float cx = r.x + r.w / 2;
    const float v = r.y + r.h / 2 + 0.12f * t;
    // Two triangles form one trapezoid, 0.4t wide at the shoulders and 0.84t wide at the bottom
    // edge.
    paint::triangle({cx - 0.2f * t, v}, {cx + 0.2f * t, v}, {cx + 0.42f * t, r.y + r.h},
                    tok.colour);
    paint::triangle({cx - 0.2f * t, v}, {cx + 0.42f * t, r.y + r.h}, {cx - 0.42f * t, r.y + r.h},
                    tok.colour);
    const float hy = r.y + r.h / 2 - 0.06f * t;
    paint::circle(cx, hy, 0.22f * t, tok.colour);
    std::vector<gfx::Vec2> ring;
    // The 33rd point repeats the first angle and closes the outline.
    for (int i = 0; i <= 32; ++i) {
        const float a = float(i) * 6.2831853f / 32;
        ring.push_back({cx + 0.22f * t * std::cos(a), hy + 0.22f * t * std::sin(a)});
    }
    paint::polyline(ring, 2.0f, {0, 0, 0, 0.5f});
    letter(tok.letter, cx, hy, std::round(0.3f * t));
}

// Without a locked picture the ordinary portrait is drawn, from whichever source it finds, and a
// brown veil of 60% opacity goes over it.
void Assets::draw_portrait_locked(std::uint32_t unit, bool foe, gfx::Rect r) const {
    if (auto locked = ka_portrait(unit, true)) {
        paint::image(*locked, r, WHITE);
        return;
    }
    draw_portrait(unit, foe, r);
    paint::fill(r, {0.2f, 0.1f, 0.0f, 0.6f});
}

bool Assets::item_picture(std::uint32_t item, float x, float y, float d) const {
    const gfx::Rect box{x, y, d, d};
    if (pngs_apply()) {
        if (const auto it = item_pngs.find(item); it != item_pngs.end()) {
            const auto& png = it->second;
            paint::image_plain(png, {0, 0, float(png.width()), float(png.height())}, box, WHITE);
            return true;
        }
    }
    const auto* def = content ? content->try_item(rules::content::ItemId(item)) : nullptr;
    // An item with a "Key" skips the art, since its number is not taken as an icon id there. An
    // item unknown to the content still tries the art by number.
    const bool package = def && def->extra.contains("Key");
    if (!package && art) {
        if (auto icon = art->item_icon(item)) {
            paint::image(*icon, box, WHITE);
            return true;
        }
    }
    const Token tile = def ? item_tile(*def) : Token{rgb(190, 190, 200), "W"};
    // The tile is inset on each side: d = 50 leaves a margin of 6 and a square of 38.
    const float g = 0.12f * d;
    const gfx::Rect square{x + g, y + g, d - 2 * g, d - 2 * g};
    paint::fill(square, tile.colour);
    paint::outline(square, 2.0f, BLACK);
    return false;
}

void Assets::item_letter(std::uint32_t item, float x, float y, float d) const {
    const auto* def = content ? content->try_item(rules::content::ItemId(item)) : nullptr;
    // Must choose the same tile as item_picture, including the "W" for an unknown item, or the
    // letter and square would disagree.
    const Token tile = def ? item_tile(*def) : Token{rgb(190, 190, 200), "W"};
    const float s = text_size(0.5f * d);
    const auto m = widgets::measure_ttf(tile.letter, s);
    widgets::text_exact(tile.letter, x + (d - m.width) / 2, y + (d + m.height) / 2, s, BLACK);
}

void Assets::draw_item(std::uint32_t item, float x, float y, float d) const {
    if (!item_picture(item, x, y, d)) item_letter(item, x, y, d);
}

void Assets::draw_items(std::span<const ItemBox> boxes) const {
    // Holds pointers into the caller's span, used only within this call. Letters wait until all
    // pictures and squares are down.
    std::vector<const ItemBox*> tiles;
    for (const ItemBox& b : boxes)
        if (!item_picture(b.item, b.x, b.y, b.d)) tiles.push_back(&b);
    for (const ItemBox* b : tiles) item_letter(b->item, b->x, b->y, b->d);
}

// The hooks need `next` intact, so the move comes last; until then `art` still holds the previous
// install. Content and PNG overrides stay as they were.
void Assets::adopt_install(ka_art::KaArt next) {
    announce_install(next);
    ANNOUNCE.slot().install_loaded(true);
    art = std::move(next);
}

}  // namespace ui::assets
