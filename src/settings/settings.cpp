/*
 * Maps the settings record to and from JSON and brings its numbers within range. Constexpr key
 * tables tie each key to a member, and the tables serve both directions. On the way out a copy
 * with non-finite numbers replaced is written; on the way in a Stored is filled, and its Settings
 * part is then moved to the caller. Reading does not clamp: out-of-range values and infinities
 * stay in the record until clamped() is called on it, so a caller that needs usable numbers must
 * make that call itself.
 */
#include "settings/settings.h"

#include <algorithm>
#include <cmath>

#include "record/record.h"

namespace ui::audio {
namespace {

using view25::CameraTune;

// The record as a file gives it: a missing "layout_version" is 0, so that a
// file written before that key existed is migrated.
struct Stored : Settings {
    // Settings starts this member at 1, so it is reset here once the base is built. The key in a
    // file overwrites the 0; without the key the 0 remains.
    Stored() { layout_version = 0; }
    // Copies layout_version too, so a write keeps the caller's number and does not fall back to 0.
    explicit Stored(const Settings& s) : Settings(s) {}
};

constexpr auto RECENT_PACKAGE = record::table<RecentPackage>(
    "RecentPackage", record::key("path", &RecentPackage::path).or_default(),
    record::key("opened", &RecentPackage::opened).or_default());

constexpr auto STUDIO_PREFS = record::table<StudioPrefs>(
    "StudioPrefs", record::key("layouts", &StudioPrefs::layouts).or_default(),
    record::key("keys", &StudioPrefs::keys).or_default(),
    record::key("recent", &StudioPrefs::recent).or_default(),
    record::key("scale", &StudioPrefs::scale).or_default(),
    record::key("field_keys", &StudioPrefs::field_keys).or_default());

// The members are optionals, which keeps an absent value apart from a given 0; PartialTune::over
// needs that difference.
constexpr auto PARTIAL_TUNE = record::table<PartialTune>(
    "PartialTune", record::key("flat", &PartialTune::flat),
    record::key("strength", &PartialTune::strength), record::key("height", &PartialTune::height),
    record::key("pitch", &PartialTune::pitch), record::key("fov", &PartialTune::fov));

// Puts out all five values, even those equal to the defaults, so a saved tune does not shift if
// the defaults change later. The numbers are already finite, as to_json passes the record through
// writable first.
void write_tune(record::Writer& out, const CameraTune& v) {
    out.begin_object();
    out.key("flat");
    out.write_f32(v.flat);
    out.key("strength");
    out.write_f32(v.strength);
    out.key("height");
    out.write_f32(v.height);
    out.key("pitch");
    out.write_f32(v.pitch);
    out.key("fov");
    out.write_f32(v.fov);
    out.end_object();
}

// The defaults are a template argument so that each view gets its own plain function for with(). A
// first-person tune holding just a pitch of 20 keeps that 20 and takes the other four values from
// FIRST_PERSON. When the read fails, v is left untouched.
template <const CameraTune& DEFAULTS>
bool read_tune(record::Reader& in, CameraTune& v) {
    PartialTune partial;
    if (!PARTIAL_TUNE.read(in, partial)) return false;
    v = partial.over(DEFAULTS);
    return true;
}

void write_mist(record::Writer& out, const mist::MistMode& v) {
    out.write(v);
}

// Every key may be missing and then keeps the stored record's value.
template <class M>
consteval auto field(std::string_view name, M Settings::*member) {
    // Stored is spelled out because deduction from the member pointer would give Settings, while
    // the table is built over Stored. A pointer to a base member converts to one of the derived
    // type.
    return record::key<Stored, M>(name, member).or_default();
}

// The member's name is also its key in the file, so renaming a member drops the value players
// saved under the old name.
#define FIELD(name) field(#name, &Settings::name)

constexpr auto SETTINGS = record::table<Stored>(
    "Settings", FIELD(music_volume), FIELD(sfx_volume), FIELD(music_muted), FIELD(sfx_muted),
    FIELD(show_fps), FIELD(touchpad), FIELD(orientation), FIELD(expert_ai), FIELD(max_ai),
    FIELD(max_guard), FIELD(wide_row), FIELD(display), FIELD(ui_scale), FIELD(text_size),
    FIELD(large_windows), FIELD(layout_version), FIELD(minimap_size), FIELD(minimap_corner),
    FIELD(bottom_bar_size), FIELD(keep_xp_on_promotion), FIELD(keep_formation), FIELD(hit_shake),
    FIELD(battle_marks), FIELD(army_list), FIELD(map_tilt), FIELD(map_first_person),
    FIELD(map_horizon), FIELD(map_globe), FIELD(map_eyes),
    FIELD(map_third_tune).with(read_tune<view25::THIRD_PERSON>, write_tune), FIELD(map_auto_turn),
    FIELD(map_first_tune).with(read_tune<view25::FIRST_PERSON>, write_tune), FIELD(map_sprite_size),
    FIELD(map_render_scale), FIELD(frame_cap), FIELD(map_twist), FIELD(leader_caption),
    FIELD(chronicle_summary), FIELD(battery_saver), FIELD(record_game), FIELD(debug_mode),
    FIELD(map_anim), FIELD(updates), FIELD(map_zoom), FIELD(zoom_locked), FIELD(map_extended),
    FIELD(map_light), FIELD(map_light_cycle), FIELD(map_light_hour), FIELD(map_steady),
    FIELD(map_shadows), FIELD(map_light_quality), FIELD(map_mist).with(mist::de_mode, write_mist),
    FIELD(map_live_water), FIELD(map_ground_blend), FIELD(map_natural_ground),
    FIELD(map_cloud_shadows), FIELD(map_decor), FIELD(crt), FIELD(crt_quality), FIELD(crt_curve),
    FIELD(menu_frame), FIELD(map_weather), FIELD(map_living), FIELD(map_holiday),
    FIELD(map_snowfall), FIELD(holiday_asked), FIELD(holiday_pending), FIELD(holiday_previous),
    FIELD(map_water_rate), FIELD(map_water_quality), FIELD(anim_speed), FIELD(font),
    FIELD(scroll_speed), FIELD(walk_speed), FIELD(no_sound), FIELD(hints_off), FIELD(pursue),
    FIELD(autosave), FIELD(impossible), FIELD(formation_controls), FIELD(keys),
    FIELD(studio_package), FIELD(studio));

#undef FIELD

// A new member of Settings needs a FIELD entry and a higher number here; doing one of the two
// without the other stops the build.
static_assert(decltype(SETTINGS)::SIZE == 84);

float finite_or(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

void finite_or_none(std::optional<float>& v) {
    if (v && !std::isfinite(*v)) v.reset();
}

CameraTune finite_tune(const CameraTune& t, const CameraTune& d) {
    return {finite_or(t.flat, d.flat), finite_or(t.strength, d.strength),
            finite_or(t.height, d.height), finite_or(t.pitch, d.pitch), finite_or(t.fov, d.fov)};
}

// The record as written: a number that cannot be written (a NaN or an
// infinity, which JSON lacks) takes its field's default, so one bad value
// never makes the whole file unreadable.
Stored writable(const Settings& s) {
    // Each float in Settings is handled below, and a new one needs its own line. Finite numbers
    // outside their range are written unchanged.
    const Settings d;
    Stored w(s);
    w.music_volume = finite_or(s.music_volume, d.music_volume);
    w.sfx_volume = finite_or(s.sfx_volume, d.sfx_volume);
    w.ui_scale = finite_or(s.ui_scale, d.ui_scale);
    w.text_size = finite_or(s.text_size, d.text_size);
    // The two halves stand or fall together: a size of 200 by NaN becomes none, the default.
    if (w.minimap_size &&
        !(std::isfinite((*w.minimap_size)[0]) && std::isfinite((*w.minimap_size)[1]))) {
        w.minimap_size = d.minimap_size;
    }
    w.map_third_tune = finite_tune(s.map_third_tune, d.map_third_tune);
    w.map_first_tune = finite_tune(s.map_first_tune, d.map_first_tune);
    w.map_sprite_size = finite_or(s.map_sprite_size, d.map_sprite_size);
    w.map_render_scale = finite_or(s.map_render_scale, d.map_render_scale);
    w.map_zoom = finite_or(s.map_zoom, d.map_zoom);
    finite_or_none(w.anim_speed);
    finite_or_none(w.scroll_speed);
    finite_or_none(w.walk_speed);
    return w;
}

// The finite test comes first because std::clamp would hand a NaN back. An infinity also takes the
// fallback and not the nearer bound.
float clamp_or(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// None means no choice was made and stays none. With hi at 99, -3 becomes 0 and 150 becomes 99,
// while an infinity becomes none.
void clamp_optional(std::optional<float>& v, float hi) {
    if (!v) return;
    if (std::isfinite(*v)) {
        *v = std::clamp(*v, 0.0f, hi);
    } else {
        v.reset();
    }
}

// Both arrays run in the order flat, strength, height, pitch, fov, which clamp_tune indexes by
// hand.
struct TuneBounds {
    float lo[5];
    float hi[5];
};

CameraTune clamp_tune(const CameraTune& t, const CameraTune& d, const TuneBounds& b) {
    return {clamp_or(t.flat, b.lo[0], b.hi[0], d.flat),
            clamp_or(t.strength, b.lo[1], b.hi[1], d.strength),
            clamp_or(t.height, b.lo[2], b.hi[2], d.height),
            clamp_or(t.pitch, b.lo[3], b.hi[3], d.pitch), clamp_or(t.fov, b.lo[4], b.hi[4], d.fov)};
}

// A pitch of 70 comes down to 60 here, and to 30 under FIRST_BOUNDS, which also lets the pitch go
// below zero.
constexpr TuneBounds THIRD_BOUNDS{{0.0f, 0.25f, 0.5f, 5.0f, 35.0f},
                                  {30.0f, 4.0f, 2.5f, 60.0f, 90.0f}};
constexpr TuneBounds FIRST_BOUNDS{{0.0f, 0.25f, 0.3f, -5.0f, 35.0f},
                                  {30.0f, 4.0f, 3.0f, 30.0f, 90.0f}};

// Exact comparison works since the values passed in are exact binary fractions, such as 1.25. A
// NaN equals none of them.
bool one_of(float v, std::initializer_list<float> allowed) {
    return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

}  // namespace

CameraTune PartialTune::over(const CameraTune& d) const {
    return {flat.value_or(d.flat), strength.value_or(d.strength), height.value_or(d.height),
            pitch.value_or(d.pitch), fov.value_or(d.fov)};
}

// Settings has no such line: its pair is written by hand because it goes through Stored.
RECORD_CODEC(RecentPackage, RECENT_PACKAGE)
RECORD_CODEC(StudioPrefs, STUDIO_PREFS)
RECORD_CODEC(PartialTune, PARTIAL_TUNE)

void to_json(record::Writer& out, const Settings& v) {
    SETTINGS.write(out, writable(v));
}

// A number beyond the float range reads as the infinity of its sign, which
// `clamped` then treats as any other non-finite value.
bool from_json(record::Reader& in, Settings& v) {
    Stored read;
    // The call returns the reader's earlier mode, which is put back after the read whether it
    // succeeded or not, so a reader shared with other records is not changed for them.
    const bool was = in.infinite_f32(true);
    const bool ok = SETTINGS.read(in, read);
    in.infinite_f32(was);
    // Assigned even after a failed read, so callers must go by the result. Stored adds no members,
    // so moving just the base loses nothing.
    v = static_cast<Settings&&>(std::move(read));
    return ok;
}

Settings Settings::clamped() const {
    Settings s = *this;
    const Settings d;
    // A volume of 1.7 becomes 1, but a NaN becomes 0.5, which differs from the member's own
    // default.
    s.music_volume = clamp_or(music_volume, 0.0f, 1.0f, 0.5f);
    s.sfx_volume = clamp_or(sfx_volume, 0.0f, 1.0f, 0.5f);
    s.map_zoom = clamp_or(map_zoom, 0.4f, 2.0f, 1.0f);
    clamp_optional(s.anim_speed, 99.0f);
    clamp_optional(s.scroll_speed, 100.0f);
    clamp_optional(s.walk_speed, 200.0f);
    // Out-of-range sizes are reset, not pulled to a bound: 3.2 gives 1.5. The negated test also
    // catches a NaN, for which both comparisons are false.
    if (!(map_sprite_size >= 0.5f && map_sprite_size <= 3.0f)) s.map_sprite_size = 1.5f;
    s.map_third_tune = clamp_tune(map_third_tune, d.map_third_tune, THIRD_BOUNDS);
    s.map_first_tune = clamp_tune(map_first_tune, d.map_first_tune, FIRST_BOUNDS);
    if (!one_of(ui_scale, {0.0f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f})) {
        s.ui_scale = 0.0f;
    }
    if (!one_of(text_size, {1.0f, 1.25f, 1.5f})) s.text_size = 1.0f;
    // Full scale holds unless a step lies within 0.001: 0.7504 snaps to 0.75, while 0.6 and a NaN
    // end up at 1.
    s.map_render_scale = 1.0f;
    for (const float snap : {1.0f, 0.75f, 0.5f}) {
        if (std::fabs(map_render_scale - snap) < 0.001f) {
            s.map_render_scale = snap;
            break;
        }
    }
    if (frame_cap != 30 && frame_cap != 60) s.frame_cap = 0;
    return s;
}

std::string Settings::file_text() const {
    return record::to_text(*this, {.pretty = true});
}

std::string Settings::compact_text() const {
    return record::to_text(*this);
}

record::Value Settings::value() const {
    return record::to_value(*this);
}

base::Result<Settings, record::Error> Settings::read(std::string_view text) {
    return record::from_text<Settings>(text);
}

}  // namespace ui::audio
