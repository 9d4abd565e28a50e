// Developer and test switches from the environment. Each is read once per
// process, on first use, and kept: later changes of the environment are not
// seen. Each has a pure parse function (`parse`) beside its cell; a variable
// that is unset or not valid UTF-8 reaches it as none (the two presence
// switches see any value). The modules named by the namespaces read them.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ui::env {

// A variable's value as the parse functions see it.
using Raw = std::optional<std::string_view>;

// The value of `var`: none when unset, or when not valid UTF-8 unless
// `presence` (any value counts).
Raw read_var(const char* var, bool presence);

// A value parsed from one variable on first use, thread-safe: concurrent
// first readers wait for one parse and all see its result.
template <class T>
class Once {
  public:
    constexpr Once(const char* var, T (*parse)(Raw), bool presence = false)
        : var_(var), parse_(parse), presence_(presence) {}
    Once(const Once&) = delete;
    Once& operator=(const Once&) = delete;

    const T& get() const {
        std::call_once(once_, [this] { value_.emplace(parse_(read_var(var_, presence_))); });
        return *value_;
    }
    const char* var() const { return var_; }

  private:
    const char* var_;
    T (*parse_)(Raw);
    bool presence_;
    mutable std::once_flag once_;
    mutable std::optional<T> value_;
};

// Number forms: one leading "+" is allowed; a float also takes exponents and
// the words for infinity and not-a-number. None on anything else.
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::int64_t> parse_i64(std::string_view text);
std::optional<float> parse_f32(std::string_view text);

// Off, on, or on while checking the fast path against the full one.
enum class FastMode : std::uint8_t { Off, On, Check };

}  // namespace ui::env

namespace ui::frame_cap::in_use {
// MORVEK_FRAME_CAP: 30 or 60, any other number 0.
std::optional<std::uint32_t> parse(env::Raw raw);
inline constinit const env::Once<std::optional<std::uint32_t>> SWITCH{"MORVEK_FRAME_CAP", parse};
}  // namespace ui::frame_cap::in_use

namespace ui::map_scale::in_use {
// MORVEK_MAP_SCALE: 1.0, 0.75 or 0.5 when within 0.001 of it, else 1.0.
std::optional<float> parse(env::Raw raw);
inline constinit const env::Once<std::optional<float>> SWITCH{"MORVEK_MAP_SCALE", parse};
}  // namespace ui::map_scale::in_use

namespace ui::world_view::trailer_nofog {
bool parse(env::Raw raw);
inline constinit const env::Once<bool> NOFOG{"MORVEK_TRAILER_NOFOG", parse};
}  // namespace ui::world_view::trailer_nofog

namespace ui::text_probe::path {
std::optional<std::string> parse(env::Raw raw);
inline constinit const env::Once<std::optional<std::string>> PATH{"MORVEK_TEXT_PROBE", parse};
}  // namespace ui::text_probe::path

namespace ui::world_view::bent_ground_scale {
// 0.5 to 1.0; 1.0 when unset.
float parse(env::Raw raw);
inline constinit const env::Once<float> SCALE{"MORVEK_BENT_GROUND", parse};
}  // namespace ui::world_view::bent_ground_scale

namespace ui::world_view::depth_fast::mode {
env::FastMode parse(env::Raw raw);
inline constinit const env::Once<env::FastMode> MODE{"MORVEK_DEPTH_FAST", parse};
}  // namespace ui::world_view::depth_fast::mode

namespace ui::world_view::sprite_size {
// 0.5 to 3.0, from the value as it is (not trimmed).
std::optional<float> parse(env::Raw raw);
inline constinit const env::Once<std::optional<float>> ENV{"MORVEK_VIEW_SPRITE", parse};
}  // namespace ui::world_view::sprite_size

namespace ui::ka_art::building_cards_on {
bool parse(env::Raw raw);
inline constinit const env::Once<bool> ON{"MORVEK_BUILDING_CARDS", parse};
}  // namespace ui::ka_art::building_cards_on

namespace ui::world_view::sprite_lod_divisor {
// True when the sprite detail levels are switched off ("0").
bool parse(env::Raw raw);
inline constinit const env::Once<bool> OFF{"MORVEK_SPRITE_LOD", parse};
}  // namespace ui::world_view::sprite_lod_divisor

namespace ui::touch_probe::path {
std::optional<std::string> parse(env::Raw raw);
inline constinit const env::Once<std::optional<std::string>> PATH{"MORVEK_TOUCH_PROBE", parse};
}  // namespace ui::touch_probe::path

namespace ui::world_view::view_env {
std::optional<std::string> parse(env::Raw raw);
inline constinit const env::Once<std::optional<std::string>> ENV{"MORVEK_VIEW", parse};
}  // namespace ui::world_view::view_env

namespace ui::view25::globe_radius {
std::optional<float> parse(env::Raw raw);
inline constinit const env::Once<std::optional<float>> ENV{"MORVEK_VIEW_GLOBE_RADIUS", parse};
}  // namespace ui::view25::globe_radius

namespace ui::sharp::retain::same {
bool parse(env::Raw raw);
inline constinit const env::Once<bool> NOCMP{"MORVEK_RETAIN_NOCMP", parse, true};
}  // namespace ui::sharp::retain::same

namespace ui::world_view::far_ground {
std::optional<std::string> parse(env::Raw raw);
inline constinit const env::Once<std::optional<std::string>> ENV{"MORVEK_VIEW_HORIZON", parse};
}  // namespace ui::world_view::far_ground

namespace ui::fake_touch::mode {
enum class Mode : std::uint8_t { None, Gestures, Touchpad };
Mode parse(env::Raw raw);
inline constinit const env::Once<Mode> MODE{"MORVEK_FAKE_TOUCH", parse};
}  // namespace ui::fake_touch::mode

namespace ui::sharp::retain::enabled {
bool parse(env::Raw raw);
inline constinit const env::Once<bool> ON{"MORVEK_SPRITE_RETAIN", parse};
}  // namespace ui::sharp::retain::enabled

namespace ui::world_view::flat_fast::mode {
env::FastMode parse(env::Raw raw);
inline constinit const env::Once<env::FastMode> MODE{"MORVEK_FLAT_FAST", parse};
}  // namespace ui::world_view::flat_fast::mode

namespace ui::display::env_safe_area {
// Six or eight finite, non-negative numbers; with six the last two are 0.
std::optional<std::array<float, 8>> parse(env::Raw raw);
inline constinit const env::Once<std::optional<std::array<float, 8>>> ENV{"MORVEK_SAFE_AREA",
                                                                          parse};
}  // namespace ui::display::env_safe_area

namespace ui::clock::fixed {
// The UI clock runs on fixed steps. The clock's own FIXED flag takes this
// value at start.
bool parse(env::Raw raw);
inline constinit const env::Once<bool> SNAPSHOT{"MORVEK_SNAPSHOT", parse, true};
}  // namespace ui::clock::fixed

namespace ui::weather::env_day {
std::optional<std::int64_t> parse(env::Raw raw);
inline constinit const env::Once<std::optional<std::int64_t>> ENV{"MORVEK_WEATHER_DAY", parse};
}  // namespace ui::weather::env_day

namespace ui::world_view::map_fit_env {
bool parse(env::Raw raw);
inline constinit const env::Once<bool> ENV{"MORVEK_MAP_FIT", parse};
}  // namespace ui::world_view::map_fit_env
