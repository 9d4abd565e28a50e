/*
 * Turns environment text into the typed values behind the switches. On first use a Once cell calls
 * read_var, gives the result to its namespace's parse function and keeps what comes back for the
 * rest of the process, so parse has to settle unset and malformed text as well. The parse
 * functions build on the ui::env helpers and differ mainly in whether bad text means none, a
 * default or the nearest bound.
 */
#include "ui/core/switches.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "base/utf8.h"

namespace ui::env {
namespace {

using base::unicode::trim;

// One leading "+" before a digit or a point; std::from_chars takes none.
std::string_view without_plus(std::string_view text) {
    // A sign after the "+" keeps the text whole, so "+-5" still starts with "+" and from_chars
    // refuses it rather than reading -5. A lone "+" fails the same way.
    if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-') {
        return text.substr(1);
    }
    return text;
}

template <class I>
std::optional<I> parse_int(std::string_view text) {
    text = without_plus(text);
    I v{};
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    // The whole text must be used up: "30fps" stops at "f" and gives none, as does a number too
    // large for the type.
    if (r.ec != std::errc{} || r.ptr != end || text.empty()) return std::nullopt;
    return v;
}

std::optional<float> trimmed_f32(Raw raw) {
    if (!raw) return std::nullopt;
    return parse_f32(trim(*raw));
}

bool trimmed_is(Raw raw, std::string_view want) {
    return raw && trim(*raw) == want;
}

// Only "0" and "check" change anything; unset, empty or unknown text leaves the fast path on.
FastMode fast_mode(Raw raw) {
    if (!raw) return FastMode::On;
    const std::string_view v = trim(*raw);
    if (v == "0") return FastMode::Off;
    if (v == "check") return FastMode::Check;
    return FastMode::On;
}

// Tests the untrimmed text, so a value of blanks counts as set and is returned with its blanks.
std::optional<std::string> not_empty(Raw raw) {
    if (!raw || raw->empty()) return std::nullopt;
    return std::string(*raw);
}

// Keeps a variable set to nothing apart from an unset one: the first gives an empty string, the
// second none.
std::optional<std::string> any_value(Raw raw) {
    if (!raw) return std::nullopt;
    return std::string(*raw);
}

// Within bounds; a NaN gives the lower one.
float limited(float v, float lo, float hi) {
    // Comparisons with NaN are false, so without this test a NaN would pass both bounds and be
    // returned.
    if (std::isnan(v)) return lo;
    return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

// The view points into the environment's own storage and is not a copy, so a parse function that
// keeps text must copy it into a std::string.
Raw read_var(const char* var, bool presence) {
    const char* value = std::getenv(var);
    if (value == nullptr) return std::nullopt;
    const std::string_view v(value);
    if (!presence && !base::unicode::is_valid(v)) return std::nullopt;
    return v;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    return parse_int<std::uint32_t>(text);
}

std::optional<std::int64_t> parse_i64(std::string_view text) {
    return parse_int<std::int64_t>(text);
}

std::optional<float> parse_f32(std::string_view text) {
    text = without_plus(text);
    // "nan(...)" is not a number's text here.
    if (text.empty() || text.find('(') != std::string_view::npos) return std::nullopt;
    const char* end = text.data() + text.size();
    float v = 0;
    const auto r = std::from_chars(text.data(), end, v);
    // Tested before the range error, because from_chars also reports the end of an out-of-range
    // number; "1e99x" is thus refused rather than read as infinity.
    if (r.ptr != end) return std::nullopt;
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the float range: infinity, or zero for tiny values.
        double d = 0;
        // from_chars leaves v unchanged on a range error, so the text is read again as a double:
        // "1e-60" fits there and narrows to 0. "1e-999" fits neither type, and its exponent's sign
        // picks zero over infinity.
        const auto wide = std::from_chars(text.data(), end, d);
        if (wide.ec == std::errc{}) return static_cast<float>(d);
        const bool tiny =
            text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
        const bool negative = text[0] == '-';
        if (tiny) return negative ? -0.0f : 0.0f;
        return negative ? -INFINITY : INFINITY;
    }
    if (r.ec != std::errc{}) return std::nullopt;
    return v;
}

}  // namespace ui::env

namespace ui::frame_cap::in_use {
std::optional<std::uint32_t> parse(env::Raw raw) {
    if (!raw) return std::nullopt;
    const auto v = env::parse_u32(base::unicode::trim(*raw));
    if (!v) return std::nullopt;
    // Separates a bad number from no number: "45" gives 0, while "abc" gives none.
    return *v == 30 || *v == 60 ? *v : 0;
}
}  // namespace ui::frame_cap::in_use

namespace ui::map_scale::in_use {
std::optional<float> parse(env::Raw raw) {
    const auto v = env::trimmed_f32(raw);
    if (!v) return std::nullopt;
    // 0.7504 snaps to 0.75, while 0.8 or a NaN matches no step and gives 1.
    for (const float snap : {1.0f, 0.75f, 0.5f}) {
        if (std::fabs(*v - snap) < 0.001f) return snap;
    }
    return 1.0f;
}
}  // namespace ui::map_scale::in_use

namespace ui::world_view::trailer_nofog {
bool parse(env::Raw raw) {
    return env::trimmed_is(raw, "1");
}
}  // namespace ui::world_view::trailer_nofog

namespace ui::text_probe::path {
std::optional<std::string> parse(env::Raw raw) {
    return env::not_empty(raw);
}
}  // namespace ui::text_probe::path

namespace ui::world_view::bent_ground_scale {
float parse(env::Raw raw) {
    const auto v = env::trimmed_f32(raw);
    // Numbers are clamped, so "0.2" gives 0.5, but text that is no number gives 1.
    return v ? env::limited(*v, 0.5f, 1.0f) : 1.0f;
}
}  // namespace ui::world_view::bent_ground_scale

namespace ui::world_view::depth_fast::mode {
env::FastMode parse(env::Raw raw) {
    return env::fast_mode(raw);
}
}  // namespace ui::world_view::depth_fast::mode

namespace ui::world_view::sprite_size {
std::optional<float> parse(env::Raw raw) {
    if (!raw) return std::nullopt;
    const auto v = env::parse_f32(*raw);
    if (!v) return std::nullopt;
    return env::limited(*v, 0.5f, 3.0f);
}
}  // namespace ui::world_view::sprite_size

namespace ui::ka_art::building_cards_on {
bool parse(env::Raw raw) {
    return env::trimmed_is(raw, "1");
}
}  // namespace ui::ka_art::building_cards_on

namespace ui::world_view::sprite_lod_divisor {
bool parse(env::Raw raw) {
    return env::trimmed_is(raw, "0");
}
}  // namespace ui::world_view::sprite_lod_divisor

namespace ui::touch_probe::path {
std::optional<std::string> parse(env::Raw raw) {
    return env::not_empty(raw);
}
}  // namespace ui::touch_probe::path

namespace ui::world_view::view_env {
std::optional<std::string> parse(env::Raw raw) {
    return env::any_value(raw);
}
}  // namespace ui::world_view::view_env

namespace ui::view25::globe_radius {
std::optional<float> parse(env::Raw raw) {
    const auto v = env::trimmed_f32(raw);
    // Written as a negated comparison so that a NaN is refused along with zero and negative radii.
    if (!v || !(*v > 0.0f)) return std::nullopt;
    return v;
}
}  // namespace ui::view25::globe_radius

namespace ui::sharp::retain::same {
bool parse(env::Raw raw) {
    // Presence alone decides, so "0" and an empty value turn this on too.
    return raw.has_value();
}
}  // namespace ui::sharp::retain::same

namespace ui::world_view::far_ground {
std::optional<std::string> parse(env::Raw raw) {
    return env::any_value(raw);
}
}  // namespace ui::world_view::far_ground

namespace ui::fake_touch::mode {
Mode parse(env::Raw raw) {
    if (!raw) return Mode::None;
    const std::string_view v = base::unicode::trim(*raw);
    if (v == "gestures") return Mode::Gestures;
    if (v == "touchpad") return Mode::Touchpad;
    return Mode::None;
}
}  // namespace ui::fake_touch::mode

namespace ui::sharp::retain::enabled {
bool parse(env::Raw raw) {
    return env::trimmed_is(raw, "1");
}
}  // namespace ui::sharp::retain::enabled

namespace ui::world_view::flat_fast::mode {
env::FastMode parse(env::Raw raw) {
    return env::fast_mode(raw);
}
}  // namespace ui::world_view::flat_fast::mode

namespace ui::display::env_safe_area {
std::optional<std::array<float, 8>> parse(env::Raw raw) {
    if (!raw) return std::nullopt;
    std::array<float, 8> out{};
    std::size_t n = 0;
    std::string_view rest = *raw;
    for (;;) {
        const std::size_t comma = rest.find(',');
        // Without a comma the length is npos and substr takes the rest. An empty field, as after a
        // trailing comma, is no number and refuses the whole list.
        const auto v = env::parse_f32(base::unicode::trim(rest.substr(0, comma)));
        // The count test comes before the write below, so a ninth number is refused instead of
        // stored past the array.
        if (!v || !std::isfinite(*v) || *v < 0.0f || n == out.size()) return std::nullopt;
        out[n++] = *v;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (n != 6 && n != 8) return std::nullopt;
    return out;
}
}  // namespace ui::display::env_safe_area

namespace ui::clock::fixed {
bool parse(env::Raw raw) {
    return raw.has_value();
}
}  // namespace ui::clock::fixed

namespace ui::weather::env_day {
std::optional<std::int64_t> parse(env::Raw raw) {
    if (!raw) return std::nullopt;
    return env::parse_i64(base::unicode::trim(*raw));
}
}  // namespace ui::weather::env_day

namespace ui::world_view::map_fit_env {
bool parse(env::Raw raw) {
    return env::trimmed_is(raw, "1");
}
}  // namespace ui::world_view::map_fit_env
