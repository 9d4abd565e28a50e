/*
 * Decides whether the holiday look is drawn and supplies its date, garland lights and sleigh
 * pictures. `set_pref` and `set_running_mod` write the per-thread flags that `look` combines, and
 * both raise GENERATION when the combined answer flips. The garland show is computed from its
 * arguments alone, without stored state. Sleigh files pass from `sleigh_dir` through size and
 * header checks in `sleigh_picture` to textures in `load_sleigh`, and `sleigh::load` gathers the
 * full set or gives none.
 */
#include "ui/map/sky/holiday.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

#include "base/utf8.h"
#include "hub/catalog.h"
#include "hub/holiday.h"
#include "hub/source.h"
#include "net/remote_config/config.h"

namespace ui::holiday {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t SLEIGH_FILE_CAP = 4 * 1024 * 1024;
constexpr std::uint32_t SLEIGH_SIDE_CAP = 1024;

bool env_is_one(const char* name) {
    const char* set = std::getenv(name);
    return set != nullptr && base::unicode::trim(set) == "1";
}

// Reads a big-endian number; the caller must make sure that at + 3 is inside b. Widening before
// the shift matters, as a byte of 0x80 or more shifted by 24 does not fit a signed int.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | std::uint32_t{b[at + 3]};
}

// The width and height a PNG's header gives; none when it is not one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(
    const std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the signature (8), the chunk length (4), the type IHDR (4), the width at 16
    // and the height at 20.
    if (bytes.size() < 24 || !std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), bytes.begin()))
        return std::nullopt;
    if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R')
        return std::nullopt;
    return std::pair{be32(bytes, 16), be32(bytes, 20)};
}

// Mode 0 falls to the default and burns steadily. Mode 1 swaps the two parities every half second,
// mode 2 runs a wave towards larger x at 500 units a second, mode 3 draws a new pseudo-random
// state four times a second, dim below 0.3, and mode 4 breathes between 0.4 and 1 over two
// seconds.
float brightness_of(int mode, double t, std::uint8_t parity, float seed, float x) {
    switch (mode) {
        case 1:
            return (static_cast<std::int64_t>(std::floor(2.0 * t)) + parity) % 2 == 0 ? 1.0f
                                                                                      : 0.25f;
        case 2: {
            const double wave = std::sin(2.0 * std::numbers::pi * (t / 1.2 - x / 600.0));
            return static_cast<float>(std::max(0.0, wave) * 0.75 + 0.25);
        }
        case 3: {
            const float v =
                std::sin(static_cast<float>(std::floor(4.0 * t)) * 78.233f + seed * 12.9898f) *
                43758.547f;
            const float q = v - std::floor(v);
            return q < 0.3f ? 0.25f : 1.0f;
        }
        case 4:
            return static_cast<float>(
                (std::sin(2.0 * std::numbers::pi * t * 0.5) * 0.5 + 0.5) * 0.6 + 0.4);
        default:
            return 1.0f;
    }
}

}  // namespace

bool env_on() {
    return env_is_one("MORVEK_HOLIDAY");
}

// ENV_ON can force the look on but not off. A change of `cheap` alone leaves GENERATION as it was,
// because `look` does not read it.
void set_pref(bool pref, bool cheap) {
    const bool before = look();
    ON.slot() = pref || ENV_ON.slot();
    CHEAP.slot() = cheap;
    if (look() != before) ++GENERATION.slot();
}

std::optional<std::string> catalog_holiday_mod() {
    const auto dir = hub::local_dir();
    if (!dir) return std::nullopt;
    const hub::Hub hub{*dir, hub::Source::from_env(), {}, {}};
    const auto catalog = hub.cached_catalog();
    if (!catalog || !catalog->holiday) return std::nullopt;
    return catalog->holiday->mod;
}

void set_running_mod(const std::optional<std::string>& id) {
    const bool before = look();
    // Tested before the id, so even the base game counts as the holiday mod here.
    if (env_is_one("MORVEK_SCENE_HOLIDAY_MOD")) {
        MOD_RUNNING.slot() = true;
    } else {
        const auto holiday_mod = id ? catalog_holiday_mod() : std::nullopt;
        MOD_RUNNING.slot() = id && holiday_mod && *id == *holiday_mod;
    }
    // A new mod raises GENERATION even when the look stays the same; if the look flips as well it
    // rises by two, so compare it for inequality, not for a step of one.
    if (id != PLAYED.slot()) {
        PLAYED.slot() = id;
        ++GENERATION.slot();
    }
    if (look() != before) ++GENERATION.slot();
}

remote_config::Date today() {
    // A value that does not parse falls through to the clock.
    if (const char* set = std::getenv("MORVEK_TODAY")) {
        if (const auto date = remote_config::parse_date(set)) return *date;
    }
    using namespace std::chrono;
    const auto seconds =
        duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch());
    // Whole days since 1970, rounded down: second 90000 is day 1, 2 January.
    const long long day = seconds.count() < 0 ? 0 : seconds.count() / 86400;
    const year_month_day civil{sys_days{days{day}}};
    return {static_cast<int>(civil.year()), static_cast<unsigned>(civil.month()),
            static_cast<unsigned>(civil.day())};
}

// Blends the current mode m into the next one, n, over the last 0.3 s of each 8 s period. At t =
// 15.94 the period is 1, so m = 1 and n = 2; s is 0.24 / 0.3 = 0.8 and h = 0.896, mostly the next
// mode.
std::optional<BulbShow> garland_show(double t, std::uint8_t colour, std::uint8_t parity, float seed,
                                     float x) {
    const double period = std::floor(t * 0.125);
    int m = static_cast<int>(std::fmod(period, 5.0));
    // fmod keeps the sign, so a negative t needs the shift to give a mode from 0 to 4.
    if (m < 0) m += 5;
    const int n = (m + 1) % 5;
    const double s = std::clamp((t - 8.0 * period - 7.7) / 0.3, 0.0, 1.0);
    const float h = static_cast<float>(s * s * (3.0 - 2.0 * s));
    const float bm = brightness_of(m, t, parity, seed, x);
    const float bn = brightness_of(n, t, parity, seed, x);
    BulbShow show;
    show.brightness = bm + (bn - bm) * h;
    // Colours are indexes and cannot be blended, so the colour rule switches halfway through the
    // fade.
    const int leading = h < 0.5f ? m : n;
    if (leading == 0) {
        const auto walk = static_cast<std::int64_t>(std::floor(t));
        // In mode 0 the colour moves on by one each second: colour 3 at t = 2.5 gives (3 + 2) % 4
        // = 1. The second modulo keeps the index positive for a negative t.
        show.colour = static_cast<std::uint8_t>(((colour + walk) % 4 + 4) % 4);
    } else {
        show.colour = static_cast<std::uint8_t>(colour % 4);
    }
    return show;
}

std::optional<gfx::Image> sleigh_picture(const fs::path& folder, std::string_view name) {
    const fs::path path = folder / std::string(name);
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // Checked before the buffer is allocated, so the cap also bounds the memory; the error code
    // form of `file_size` reports a missing file without throwing.
    if (ec || size > SLEIGH_FILE_CAP) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    const auto sides = png_size(bytes);
    // The header's sides are checked before decoding, because a small file can unpack into a huge
    // picture.
    if (!sides || sides->first > SLEIGH_SIDE_CAP || sides->second > SLEIGH_SIDE_CAP)
        return std::nullopt;
    auto image = gfx::decode_png(bytes);
    if (!image) return std::nullopt;
    return std::move(*image);
}

std::optional<gfx::Texture> load_sleigh(const fs::path& folder, std::string_view name) {
    const auto image = sleigh_picture(folder, name);
    if (!image) return std::nullopt;
    return gfx::Texture::from_image(*image, gfx::Filter::Nearest);
}

std::optional<fs::path> sleigh_dir() {
    if (const char* set = std::getenv("MORVEK_HOLIDAY_SLEIGH"); set != nullptr && *set != '\0')
        return fs::path(set);
    const auto hub = hub::local_dir();
    if (!hub) return std::nullopt;
    return hub::holiday_sleigh_dir(*hub);
}

namespace sleigh {

std::optional<Sleigh> load() {
    const auto dir = sleigh_dir();
    if (!dir) return std::nullopt;
    std::array<gfx::Texture, 5> got;
    for (std::size_t i = 0; i < SLEIGH_FILES.size(); ++i) {
        auto texture = load_sleigh(*dir, SLEIGH_FILES[i]);
        // One failed picture drops the whole set, so a Sleigh has no empty textures. The order of
        // SLEIGH_FILES fixes the places: the first four are the frames, the fifth the sparkle.
        if (!texture) return std::nullopt;
        got[i] = std::move(*texture);
    }
    return Sleigh{{std::move(got[0]), std::move(got[1]), std::move(got[2]), std::move(got[3])},
                  std::move(got[4])};
}

}  // namespace sleigh

}  // namespace ui::holiday
