/*
 * Keeps a map clock that runs behind the UI clock by the time lost to slowed or stopped animation.
 * begin picks the mode, turns it into a level between 0 and 1 and steps the thread's clock state;
 * now then subtracts the accumulated loss.
 */
#include "ui/display/map_anim.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "base/text_case.h"
#include "ui/core/clock.h"

namespace ui::map_anim {

std::optional<Mode> mode_from(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    std::string_view v = *value;
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    const std::string word = base::ascii::lower(v);
    if (word == "on") return Mode::On;
    if (word == "near") return Mode::Near;
    if (word == "off") return Mode::Off;
    return std::nullopt;
}

std::optional<Mode> env() {
    static const std::optional<Mode> mode = [] {
        const char* v = std::getenv("MORVEK_MAP_ANIM");
        return mode_from(v ? std::optional<std::string_view>(v) : std::nullopt);
    }();
    return mode;
}

float level_of(Mode mode, float tile_px) {
    switch (mode) {
        case Mode::On:
            return 1.0f;
        case Mode::Off:
            return 0.0f;
        case Mode::Near:
            // Still at 8 pixels a tile or fewer, full speed from 16; 12 pixels gives 0.5.
            return std::clamp((tile_px - 8.0f) * 0.125f, 0.0f, 1.0f);
    }
    return 1.0f;
}

void Clock::step(double t, float next) {
    // The elapsed time is charged at the old level, so level must change afterwards: 0.1 s at
    // level 0.25 adds 0.075 s. A first step or a clock running backwards adds nothing.
    if (last) lost += (1.0 - level) * std::max(0.0, t - *last);
    last = t;
    level = next;
}

Clock& clock_state() {
    thread_local Clock c;
    return c;
}

void begin(float tile_px) {
    const std::uint8_t pref = PREF.load();
    // The environment overrides the setting; stored values other than 1 and 2 mean On.
    const Mode mode = env().value_or(pref == 1 ? Mode::Near : pref == 2 ? Mode::Off : Mode::On);
    clock_state().step(clock::now(), level_of(mode, tile_px));
}

double now() {
    return clock::now() - clock_state().lost;
}

}  // namespace ui::map_anim
