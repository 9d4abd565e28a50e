/*
 * Turns the sprite points document into light points looked up by numeric sprite key. The record
 * tables drive both reading and writing of the raw types, and `parse` then converts the raw
 * records, dropping entries it cannot use. `builtin` runs that once over the document from `cards`
 * and shares the result.
 */
#include "ka/lights.h"

#include <optional>

#include "ka/cards.h"
#include "record/record.h"

namespace ka::lights {
namespace {

constexpr auto LIGHT_POINT = record::table<RawPoint>(
    "RawPoint", record::key("kind", &RawPoint::kind), record::key("box", &RawPoint::box));
constexpr auto LIGHT_SPRITE = record::table<RawSprite>("RawSprite", record::key("w", &RawSprite::w),
                                                       record::key("h", &RawSprite::h),
                                                       record::key("points", &RawSprite::points));
constexpr auto LIGHT_FILE = record::table<File>("File", record::key("sprites", &File::sprites));

// The index in NAMES becomes the enum value, so both must keep the same order: "gate" is at 2,
// which is Kind::Gate.
std::optional<Kind> kind_of(std::string_view text) {
    constexpr std::string_view NAMES[] = {"window", "door", "gate", "chimney", "flag", "sails"};
    for (std::size_t i = 0; i < std::size(NAMES); ++i) {
        if (text == NAMES[i]) return static_cast<Kind>(i);
    }
    return std::nullopt;
}

}  // namespace

void to_json(record::Writer& out, const RawPoint& v) {
    LIGHT_POINT.write(out, v);
}
bool from_json(record::Reader& in, RawPoint& v) {
    return LIGHT_POINT.read(in, v);
}
void to_json(record::Writer& out, const RawSprite& v) {
    LIGHT_SPRITE.write(out, v);
}
bool from_json(record::Reader& in, RawSprite& v) {
    return LIGHT_SPRITE.read(in, v);
}
void to_json(record::Writer& out, const File& v) {
    LIGHT_FILE.write(out, v);
}
bool from_json(record::Reader& in, File& v) {
    return LIGHT_FILE.read(in, v);
}

LightMap parse(std::string_view text) {
    LightMap out;
    const auto file = record::from_text<File>(text);
    if (!file) return out;
    for (const auto& [name, raw] : file->sprites) {
        const auto key = cards::key_from_text(name);
        if (!key) continue;
        SpriteLights sprite{.points = {}, .w = raw.w, .h = raw.h};
        for (const RawPoint& point : raw.points) {
            const auto kind = kind_of(point.kind);
            const auto& b = point.box;
            // The negated form also rejects NaN corners, as comparisons with NaN are false.
            if (!kind || !(b[2] > b[0] && b[3] > b[1])) continue;
            sprite.points.push_back({point.box, *kind});
        }
        // If two names give the same key, the later one in name order replaces the earlier.
        if (!sprite.points.empty()) out[*key] = std::move(sprite);
    }
    return out;
}

const LightMap& builtin() {
    // Initialised on the first call, even with concurrent callers; the reference stays valid until
    // static destruction.
    static const LightMap LIGHTS = parse(cards::points_document());
    return LIGHTS;
}

}  // namespace ka::lights
