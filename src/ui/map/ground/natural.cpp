/*
 * Turns the text of the environment variables and the player's level into one `NaturalLook`.
 * `parse` reads a level word or a list of blocks and keeps the numbers that are finite;
 * `natural_look` then lets each value found there win over the setting or a default. A list of
 * blocks leaves the level unset, so the setting still picks the defaults that differ between soft
 * and strong. The overload without arguments joins the stored environment record with the current
 * switches.
 */
#include "ui/map/ground/natural.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "base/text_case.h"
#include "base/utf8.h"
#include "ui/display/display_follow.h"

namespace ui::terrain {
namespace natural_env {

// The position is the key: `read` fills number i from name i, and `natural_look` takes the same i
// as n[i], so a new order here must be matched there.
const std::array<const char*, NUMBERS> NUMBER_VARS = {
    "MORVEK_NAT_S",           "MORVEK_NAT_S_SHORE",
    "MORVEK_NAT_FREQ",        "MORVEK_NAT_H",
    "MORVEK_NAT_TONE",        "MORVEK_NAT_TONE_PERIOD",
    "MORVEK_NAT_PATH_W",      "MORVEK_NAT_PATH_SOFT",
    "MORVEK_NAT_DETAIL_WARP", "MORVEK_NAT_DETAIL_WARP_FREQ",
    "MORVEK_NAT_DETAIL_AMP",  "MORVEK_NAT_DETAIL_SCALE",
};

namespace {

std::optional<float> finite(env::Raw raw) {
    if (!raw) return std::nullopt;
    const auto v = env::parse_f32(base::unicode::trim(*raw));
    // NaN has to stop here: `std::clamp` would pass it on, and a `NatTune` holding it would not
    // equal itself.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

}  // namespace

Env parse(env::Raw natural, const std::array<env::Raw, NUMBERS>& numbers) {
    Env env;
    const std::string word = base::ascii::lower(base::unicode::trim(natural.value_or("")));
    if (word == "off") {
        env.level = NaturalGround::Off;
    } else if (word == "soft") {
        env.level = NaturalGround::Soft;
    } else if (word == "strong") {
        env.level = NaturalGround::Strong;
    } else if (!word.empty()) {
        // A list of the blocks that are on; the others are off.
        env.blocks.fill(Block::Off);
        std::string_view rest = word;
        // The last piece has no comma, and the loop must end before `remove_prefix`, as npos + 1
        // wraps to 0 and would read the same piece for ever. Unknown and empty pieces are skipped,
        // so "edges, x," turns on the edges alone.
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view piece = base::unicode::trim(rest.substr(0, comma));
            if (piece == "edges") env.blocks[0] = Block::On;
            if (piece == "tone") env.blocks[1] = Block::On;
            if (piece == "paths") env.blocks[2] = Block::On;
            if (piece == "detail") env.blocks[3] = Block::On;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    for (std::size_t i = 0; i < NUMBERS; ++i) env.numbers[i] = finite(numbers[i]);
    return env;
}

Env read(env::Raw natural) {
    std::array<env::Raw, NUMBERS> numbers;
    for (std::size_t i = 0; i < NUMBERS; ++i) numbers[i] = env::read_var(NUMBER_VARS[i], false);
    return parse(natural, numbers);
}

}  // namespace natural_env

namespace {

// An environment number within its range, or the default without one.
float number(const std::optional<float>& v, float fallback, float lo, float hi) {
    // With the range 0 to 0.45 of `nat_s`, a value of 0.9 gives 0.45; no value gives 0.3.
    return v ? std::clamp(*v, lo, hi) : fallback;
}

// Zero or more: a value not above 0 gives 0.
float not_negative(const std::optional<float>& v, float fallback) {
    if (!v) return fallback;
    return *v > 0.0f ? *v : 0.0f;
}

}  // namespace

NaturalLook natural_look(const natural_env::Env& env, NaturalGround setting) {
    NaturalGround level = env.level.value_or(setting);
    const auto raw = static_cast<std::uint8_t>(level);
    // A setting whose number is neither 1 nor 2 counts as off, so all four blocks stay off unless
    // the environment lists them.
    if (raw != 1 && raw != 2) level = NaturalGround::Off;
    const bool strong = level == NaturalGround::Strong;
    const bool soft = level == NaturalGround::Soft;

    const auto& n = env.numbers;
    NaturalLook look;
    NatTune& t = look.tune;
    t.nat_s = number(n[0], 0.3f, 0.0f, 0.45f);
    t.nat_shore = number(n[1], strong ? 0.25f : 0.15f, 0.0f, 0.45f);
    t.nat_freq = not_negative(n[2], 0.45f);
    t.nat_h = number(n[3], 0.5f, 0.01f, 0.5f);
    t.nat_tone = number(n[4], 0.15f, 0.0f, 0.5f);
    t.nat_tone_period = n[5] ? std::max(*n[5], 0.5f) : 12.0f;
    // The defaults of the path's width and softness lie above the ranges an
    // environment value is held to.
    t.nat_path_w = number(n[6], 0.55f, 0.05f, 0.5f);
    t.nat_path_soft = number(n[7], 0.45f, 0.01f, 0.3f);
    t.nat_warp = number(n[8], 0.0f, 0.0f, 2.0f);
    t.nat_warp_freq = not_negative(n[9], 0.1f);
    t.det_amp = number(n[10], strong ? 0.15f : 0.0f, 0.0f, 0.5f);
    t.det_scale = number(n[11], 0.7f, 0.05f, 4.0f);

    // Soft turns on edges and detail, strong all four; the order is that of `env.blocks`.
    const std::array<bool, 4> by_level = {soft || strong, strong, strong, soft || strong};
    std::array<bool, 4> on{};
    for (std::size_t i = 0; i < on.size(); ++i) {
        switch (env.blocks[i]) {
            case natural_env::Block::On:
                on[i] = true;
                break;
            case natural_env::Block::Off:
                on[i] = false;
                break;
            case natural_env::Block::ByLevel:
                on[i] = by_level[i];
                break;
        }
    }
    look.blocks = {on[0], on[1], on[2], on[3]};
    return look;
}

NaturalLook natural_look() {
    return natural_look(natural_env::ENV.get(), display::map_switches().natural);
}

}  // namespace ui::terrain
