/*
 * Turns a preset into concrete map settings and finds out which preset a set of settings amounts
 * to. Both directions read the same column of shared values, while light, snowfall and water are
 * handled apart because the presets treat them differently. A key added to the column therefore
 * has to be both written in set and compared in holds, or current would report a preset whose
 * values differ.
 */
#include "ui/display/quality_preset.h"

#include "runtime/i18n.h"

namespace ui::quality_preset {
namespace {

using daylight::LightMode;
using daylight::ShadowMode;
using world_view::decor::DecorLevel;

// The keys every preset writes.
struct Column {
    float render_scale;
    ShadowMode shadows;
    bool effects;  // live water, weather, living look, cloud shadows
    mist::MistMode mist;
    map_anim::Mode anim;
    terrain::NaturalGround natural;
    DecorLevel decor;
};

Column column(Preset p) {
    switch (p) {
        case Preset::Original:
            return {1.0f,
                    ShadowMode::Painted,
                    false,
                    mist::MistMode::Off,
                    map_anim::Mode::On,
                    terrain::NaturalGround::Off,
                    DecorLevel::Off};
        case Preset::Low:
            return {0.75f,
                    ShadowMode::Painted,
                    false,
                    mist::MistMode::Flat,
                    map_anim::Mode::Near,
                    terrain::NaturalGround::Off,
                    DecorLevel::Off};
        case Preset::Medium:
            return {1.0f,
                    ShadowMode::Sun,
                    true,
                    mist::MistMode::Flat,
                    map_anim::Mode::Near,
                    terrain::NaturalGround::Soft,
                    DecorLevel::Few};
        case Preset::High:
            return {1.0f,
                    ShadowMode::Sun,
                    true,
                    mist::MistMode::Clouds,
                    map_anim::Mode::On,
                    terrain::NaturalGround::Strong,
                    DecorLevel::Normal};
    }
    // Reached only by a value outside the enum; the call ends at once because Original has its own
    // case.
    return column(Preset::Original);
}

// Exact float comparison works here because the table's scales, 0.75 and 1, have exact binary
// forms. One effects flag stands for four settings, so switching just one of them off makes every
// preset fail.
bool holds(const audio::Settings& s, const Column& c) {
    return s.map_render_scale == c.render_scale && s.map_shadows == c.shadows &&
           s.map_live_water == c.effects && s.map_weather == c.effects &&
           s.map_living == c.effects && s.map_cloud_shadows == c.effects && s.map_mist == c.mist &&
           s.map_anim == c.anim && s.map_natural_ground == c.natural && s.map_decor == c.decor;
}

// The extra keys of the two full looks.
bool holds_full(const audio::Settings& s, Preset p) {
    // Any light mode except Off will do, which lets the player change it without losing the
    // preset. An unset light quality counts as High, so it can match High but not Medium.
    const bool high = p == Preset::High;
    return s.map_light != LightMode::Off &&
           s.map_light_quality.value_or(lights::Quality::High) ==
               (high ? lights::Quality::High : lights::Quality::Medium) &&
           s.map_water_rate ==
               (high ? water::FrameRate::EveryFrame : water::FrameRate::EveryOther) &&
           s.map_water_quality == (high ? water::Quality::High : water::Quality::Medium) &&
           s.map_snowfall && holds(s, column(p));
}

}  // namespace

std::string_view name(Preset preset) {
    switch (preset) {
        case Preset::Original:
            return "Original";
        case Preset::Low:
            return "Low";
        case Preset::Medium:
            return "Medium";
        case Preset::High:
            return "High";
    }
    return "Original";
}

void set(audio::Settings& s, Preset p) {
    // The shared keys come first; the switch then writes the ones that depend on the preset.
    // Original leaves snowfall alone, and neither Original nor Low touches light quality, water
    // rate or water quality.
    const Column c = column(p);
    s.map_render_scale = c.render_scale;
    s.map_shadows = c.shadows;
    s.map_live_water = c.effects;
    s.map_weather = c.effects;
    s.map_living = c.effects;
    s.map_cloud_shadows = c.effects;
    s.map_mist = c.mist;
    s.map_anim = c.anim;
    s.map_natural_ground = c.natural;
    s.map_decor = c.decor;
    switch (p) {
        case Preset::Original:
            s.map_light = LightMode::Off;
            break;
        case Preset::Low:
            s.map_light = LightMode::Off;
            s.map_snowfall = false;
            break;
        case Preset::Medium:
        case Preset::High: {
            const bool high = p == Preset::High;
            // A light mode the player already chose is kept; only Off is replaced, since both full
            // looks need light to be recognised.
            if (s.map_light == LightMode::Off) s.map_light = LightMode::GameClock;
            s.map_light_quality = high ? lights::Quality::High : lights::Quality::Medium;
            s.map_water_rate = high ? water::FrameRate::EveryFrame : water::FrameRate::EveryOther;
            s.map_water_quality = high ? water::Quality::High : water::Quality::Medium;
            s.map_snowfall = true;
            break;
        }
    }
}

std::optional<Preset> current(const audio::Settings& s) {
    // Snowfall is not tested here because set leaves it as it was for Original. Settings just
    // written by set are recognised as the same preset: Original and Low differ in render scale,
    // and the full looks need light on where these two need it off.
    if (s.map_light == LightMode::Off && holds(s, column(Preset::Original)))
        return Preset::Original;
    if (s.map_light == LightMode::Off && !s.map_snowfall && holds(s, column(Preset::Low)))
        return Preset::Low;
    if (holds_full(s, Preset::Medium)) return Preset::Medium;
    if (holds_full(s, Preset::High)) return Preset::High;
    return std::nullopt;
}

std::string label(std::optional<Preset> preset) {
    if (!preset) return std::string(i18n::tr("Custom settings"));
    // The English name doubles as the translation key, so renaming a preset in name also changes
    // the key looked up.
    return std::string(i18n::tr(name(*preset)));
}

}  // namespace ui::quality_preset
