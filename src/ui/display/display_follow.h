// The display follower: once a frame it copies the player's display options
// (or, in staged snapshot runs, the environment) into the display values and
// the map renderers' switches, and hands the wanted window mode on.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/choices.h"
#include "settings/settings.h"

namespace ui::display {

// The map renderers' switches the follower writes; the renderers read them.
struct MapSwitches {
    float home_zoom = 1.0f;
    bool zoom_locked = false;
    bool extend_edge = false;
    bool decor_on = false;
    float decor_density = 1.0f;
    main_menu::MenuFrame menu_frame = main_menu::MenuFrame::Stretched;
    // The light preferences.
    std::uint32_t light_cycle = 24;
    std::uint32_t light_hour = 18;
    daylight::LightMode light_mode = daylight::LightMode::Off;
    lights::Quality light_quality = lights::Quality::High;
    daylight::ShadowMode shadows = daylight::ShadowMode::Painted;
    bool steady = true;
    mist::MistMode mist = mist::MistMode::Off;
    bool live_water = false;
    water::FrameRate water_rate = water::FrameRate::EveryFrame;
    water::Quality water_quality = water::Quality::High;
    bool ground_blend = true;
    terrain::NaturalGround natural = terrain::NaturalGround::Off;
    bool cloud_shadows = false;
    bool weather = false;
    bool living = false;
    bool holiday_wish = false;
    bool holiday_lite = false;
    bool snowfall = true;
    // The map view and camera, copied in by the options every frame (the
    // hero camera tunes go to ui::world_view::TUNES).
    bool tilt_view = false;
    bool first_person = false;
    std::uint8_t far_ground = 0;  // 0 up, 1 horizon, 2 globe
    bool eyes = false;
    bool auto_turn = false;
    float sprite_view = 1.5f;
    float map_scale = 1.0f;
};
// This thread's switches.
MapSwitches& map_switches();

// A trailer run's phone-layout frame in pixels.
struct FrameSize {
    float width = 0;
    float height = 0;
};

// What the follower asks of its neighbours.
struct Neighbours {
    virtual ~Neighbours() = default;
    // A fixed-step trailer run with the phone layout: its frame size.
    virtual std::optional<FrameSize> phone_trailer() = 0;
    // The environment overrides of the mist mode, the light quality, and the
    // water's and living look's own switches.
    virtual std::optional<mist::MistMode> mist_env() = 0;
    virtual std::optional<lights::Quality> light_quality_env() = 0;
    virtual bool water_env() = 0;
    virtual bool living_env() = 0;
    // Whether this is a staged snapshot run (a fixed snapshot size is set).
    virtual bool staged() = 0;
    // The window-mode keeper's step.
    virtual void keep_mode(double now, DisplayMode wanted) = 0;
};

// A trimmed decimal float: a leading "+" is allowed; infinities and NaN
// that parse count as parsed (an overflowing exponent reads as an infinity).
std::optional<float> parse_float(std::string_view text);
// A trimmed unsigned 32-bit whole number: an optional "+", digits only.
std::optional<std::uint32_t> parse_u32(std::string_view text);

// Unset: none; "1" (trimmed): on; anything else: off.
std::optional<bool> env_switch(const char* name);
// MORVEK_DECOR_DENSITY when it parses and is finite.
std::optional<float> env_density();

// Fills the display values and the map switches, asking `near` what lies
// outside the settings; runs once a frame on the UI thread.
void follow_settings(const audio::Settings& settings, Neighbours& near);

}  // namespace ui::display
