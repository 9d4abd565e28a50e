/*
 * Fills the shared display values and this thread's map switches from one of two sources.
 * follow_settings sets the font mode first, then takes env_path in a staged run and settings_path
 * otherwise. Within a path the order counts: DP is stored before the choices that read it, and the
 * old keyboard height is read before it is replaced. Only settings_path hands on a window mode.
 * env_path leaves some switches unwritten, and those keep their earlier values.
 */
#include "ui/display/display_follow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/text_case.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/display/display_mode.h"
#include "ui/display/map_anim.h"
#include "ui/text/ka_font.h"

namespace ui::display {
namespace {

// Returns a view into the caller's characters, so it is valid only as long as they are; text of
// blanks alone gives an empty view.
std::string_view trim(std::string_view s) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A variable that is set but empty gives an empty view, not none, and so still counts as set. The
// view points at the environment's own text, so it is used at once and not stored.
std::optional<std::string_view> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

std::optional<float> env_float(const char* name) {
    auto value = env(name);
    return value ? parse_float(*value) : std::nullopt;
}

// Positive and finite, else 0.
float positive_or_zero(std::optional<float> v) {
    // The finite check is needed because parse_float can return an infinity.
    return v && std::isfinite(*v) && *v > 0.0f ? *v : 0.0f;
}

// Case counts, and an unset variable matches nothing, not even an empty word.
bool exactly(const char* name, std::string_view wanted) {
    auto value = env(name);
    return value && trim(*value) == wanted;
}

float home_zoom(float zoom) {
    // An infinity gives 1, not the nearer limit: 5 becomes 2, while infinity becomes 1.
    return std::isfinite(zoom) ? std::clamp(zoom, 0.4f, 2.0f) : 1.0f;
}

void settings_path(const audio::Settings& s, Neighbours& near) {
    MapSwitches& m = map_switches();
    // 1: the display values; a phone-layout trailer run sets the density.
    if (auto frame = near.phone_trailer()) {
        // The shorter side counts, so turning the frame keeps the density: 1080 x 2400 and 2400 x
        // 1080 both give about 2.75.
        const float dp = std::min(frame->width, frame->height) / 393.0f;
        DP.store(dp > 0.0f ? dp : 0.0f);
        SCALE.store(s.ui_scale);
        TEXT_SIZE.store(1.25f);
        LARGE_WINDOWS.store(true);
    } else {
        // DP is not written in this branch and keeps the value it already has.
        SCALE.store(s.ui_scale);
        TEXT_SIZE.store(s.text_size);
        LARGE_WINDOWS.store(s.large_windows);
    }
    // 2-4.
    BAR_SIZE.store(s.bottom_bar_size);
    m.zoom_locked = s.zoom_locked;
    m.home_zoom = home_zoom(s.map_zoom);
    m.extend_edge = s.map_extended;
    m.menu_frame = s.menu_frame;
    // 5: the light preferences.
    m.light_cycle = s.map_light_cycle;
    m.light_hour = s.map_light_hour;
    m.light_mode = s.map_light;
    // Reads DP, so it has to come after the trailer branch above, which may just have set it. A
    // quality the player chose wins over the density.
    m.light_quality = s.map_light_quality.value_or(DP.load() > 0.0f ? lights::Quality::Medium
                                                                    : lights::Quality::High);
    m.shadows = s.map_shadows;
    m.steady = s.map_steady;
    // 6-14.
    m.mist = near.mist_env().value_or(s.map_mist);
    map_anim::PREF.store(static_cast<std::uint8_t>(s.map_anim));
    // The environment can only turn the water on here, never off; the living look below works the
    // same way.
    m.live_water = s.map_live_water || near.water_env();
    m.ground_blend = s.map_ground_blend;
    m.natural = s.map_natural_ground;
    // Here a set variable wins both ways: any value but 1 turns the shadows off even when the
    // setting has them on.
    m.cloud_shadows = env_switch("MORVEK_CLOUD_SHADOWS").value_or(s.map_cloud_shadows);
    m.decor_on =
        env_switch("MORVEK_DECOR").value_or(s.map_decor != world_view::decor::DecorLevel::Off);
    const float density =
        env_density().value_or(s.map_decor == world_view::decor::DecorLevel::Few ? 0.6f : 1.0f);
    // A variable of 5 becomes 3 and one of -1 becomes 0. Density does not touch decor_on, which is
    // decided separately above.
    m.decor_density = std::clamp(density, 0.0f, 3.0f);
    m.water_rate = s.map_water_rate;
    m.water_quality = s.map_water_quality;
    m.weather = s.map_weather;
    m.living = s.map_living || near.living_env();
    // 15-16: the seasonal look.
    const lights::Quality effective = near.light_quality_env().value_or(m.light_quality);
    // The quality override from the environment reaches only holiday_lite; m.light_quality keeps
    // the player's preference.
    m.holiday_wish = s.map_holiday;
    m.holiday_lite = effective == lights::Quality::Low || s.battery_saver;
    m.snowfall = s.map_snowfall;
    // 17: the window mode.
    DisplayMode wanted = s.display;
    // With a density set, borderless is handed on as fullscreen; the stored setting itself is not
    // changed.
    if (wanted == DisplayMode::Borderless && DP.load() > 0.0f) wanted = DisplayMode::Fullscreen;
    near.keep_mode(clock::now(), wanted);
}

void env_path(Neighbours& near) {
    MapSwitches& m = map_switches();
    SCALE.store(positive_or_zero(env_float("MORVEK_UI_SCALE")));
    float text = 1.0f;
    if (auto v = env_float("MORVEK_TEXT_SIZE")) {
        // Only the three known steps are taken: 1.2505 reads as 1.25, while 1.4 matches none and
        // leaves 1.
        for (float step : {1.0f, 1.25f, 1.5f})
            if (std::fabs(*v - step) <= 0.001f) text = step;
    }
    TEXT_SIZE.store(text);
    LARGE_WINDOWS.store(exactly("MORVEK_LARGE_WINDOWS", "1"));
    // Stays Large when the variable is unset or holds an unknown word.
    BarSize bar = BarSize::Large;
    if (auto v = env("MORVEK_BAR_SIZE")) {
        const std::string_view t = trim(*v);
        if (t == "normal") bar = BarSize::Normal;
        if (t == "medium") bar = BarSize::Medium;
    }
    BAR_SIZE.store(bar);
    DP.store(positive_or_zero(env_float("MORVEK_DP")));
    const float keyboard = positive_or_zero(env_float("MORVEK_KEYBOARD"));
    // Compares the height of the previous call with the new one, so it has to run before KEYBOARD
    // is overwritten. Going from 300 to 0 gives true for one call; the next call finds 0 already
    // stored and gives false.
    KEYBOARD_CLOSED.store(KEYBOARD.load() > 0.0f && keyboard == 0.0f);
    KEYBOARD.store(keyboard);
    // Without a readable number both the zoom and its lock keep their earlier values.
    if (auto zoom = env_float("MORVEK_MAP_ZOOM")) {
        m.home_zoom = home_zoom(*zoom);
        m.zoom_locked = true;
    }
    m.extend_edge = exactly("MORVEK_MAP_EDGE", "1");
    m.menu_frame = exactly("MORVEK_MENU_FRAME", "cropped") ? main_menu::MenuFrame::Cropped
                                                           : main_menu::MenuFrame::Stretched;
    m.mist = near.mist_env().value_or(mist::MistMode::Off);
    m.ground_blend = !exactly("MORVEK_GROUND_BLEND", "0");
    m.live_water = near.water_env();
    m.water_rate = water::FrameRate::EveryFrame;
    m.water_quality = water::Quality::High;
    m.weather = exactly("MORVEK_WEATHER", "1");
    m.cloud_shadows = env_switch("MORVEK_CLOUD_SHADOWS").value_or(false);
    m.decor_on = env_switch("MORVEK_DECOR").value_or(false);
    m.decor_density = std::clamp(env_density().value_or(1.0f), 0.0f, 3.0f);
    m.living = near.living_env();
    const lights::Quality effective = near.light_quality_env().value_or(m.light_quality);
    m.holiday_wish = false;
    m.holiday_lite = effective == lights::Quality::Low;
    m.snowfall = env_switch("MORVEK_SNOWFALL").value_or(true);
    // The light preferences are touched only when this variable is set. An unknown word then means
    // Off, and an unreadable cycle length means 24.
    if (auto mode = env("MORVEK_LIGHT_MODE")) {
        const std::string word = base::ascii::lower(trim(*mode));
        daylight::LightMode light = daylight::LightMode::Off;
        if (word == "cycle") light = daylight::LightMode::Cycle;
        if (word == "game") light = daylight::LightMode::GameClock;
        auto cycle = env("MORVEK_LIGHT_CYCLE");
        m.light_cycle = (cycle ? parse_u32(*cycle) : std::nullopt).value_or(24);
        m.light_hour = 18;
        m.light_mode = light;
        m.light_quality = lights::Quality::High;
        m.shadows = daylight::ShadowMode::Painted;
    }
}

}  // namespace

MapSwitches& map_switches() {
    // Each thread gets its own copy, starting from the defaults, so a reader on another thread
    // would not see what the follower wrote.
    thread_local MapSwitches switches;
    return switches;
}

std::optional<float> parse_float(std::string_view text) {
    text = trim(text);
    // std::from_chars does not accept a leading plus, so it is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Checked before the range error, so that trailing characters are refused for overflowing
    // numbers too.
    if (ptr != end) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too large reads as an infinity, too small as zero.
        const std::string copy(text);
        // std::strtod needs a terminated string, which a view does not promise, hence the copy.
        // The wider type tells the two range errors apart: 1e39 gives an infinity, 1e-60 gives
        // zero.
        const double wide = std::strtod(copy.c_str(), nullptr);
        if (std::fabs(wide) >= 1.0)
            return wide < 0 ? -std::numeric_limits<float>::infinity()
                            : std::numeric_limits<float>::infinity();
        return wide < 0 ? -0.0f : 0.0f;
    }
    if (ec != std::errc{}) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Refuses a second sign after the plus removed above, so "++5" and "+-5" give none.
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // A number past the 32-bit range, such as 4294967296, gives none and is not cut down; so does
    // "12h".
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

std::optional<bool> env_switch(const char* name) {
    auto value = env(name);
    if (!value) return std::nullopt;
    return trim(*value) == "1";
}

std::optional<float> env_density() {
    auto v = env_float("MORVEK_DECOR_DENSITY");
    // An infinity counts as unset, so callers fall back to their own density and do not clamp it
    // to 3.
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

void follow_settings(const audio::Settings& settings, Neighbours& near) {
    // The environment's font mode wins over the setting on both paths, not only in staged runs.
    ka_font::MODE.slot() = ka_font::font_mode_from_env().value_or(settings.font);
    if (near.staged())
        env_path(near);
    else
        settings_path(settings, near);
}

}  // namespace ui::display
