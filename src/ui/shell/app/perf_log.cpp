/*
 * Writes the facts needed to judge performance into the log as key=value lines: the device, GL and
 * display at startup, the map, view and settings on entering the world map, and memory use while
 * debug mode is on. Small functions turn values into text, and the entry points startup(),
 * after_frame(), tick() and profile_once() decide when to send it through LOG. The slots
 * LAST_SETTINGS, MAP_LOGGED, LAST_MEM and PROFILE_LOGGED remember what was logged, so that lines
 * don't repeat each frame. bench_header() returns much of the same text without logging it.
 */
#include "ui/shell/app/perf_log.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <thread>

#include "base/num.h"
#include "base/utf8.h"
#include "gfx/window.h"
#include "rules/game/routes.h"
#include "rules/save/format.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "runtime/lab.h"
#include "runtime/mem_probe.h"
#include "settings/settings.h"
#include "ui/bench/device.h"
#include "ui/core/frame_cap.h"
#include "ui/core/frame_state.h"
#include "ui/core/screen.h"
#include "ui/display/quality_preset.h"
#include "ui/draw/map_scale.h"
#include "ui/draw/sharp_retain.h"
#include "ui/map/camera/camera.h"
#include "ui/shell/app/app.h"

namespace ui::perf_log {

namespace {

void real_log(std::string_view line) {
    diag::log(line);
}
// The log lines of this file go through this pointer, so testing::set_log() can catch them.
void (*LOG)(std::string_view) = real_log;

std::string_view yes_no(bool v) {
    return v ? "true" : "false";
}

// In each of these overloads the enum's number is the index into N, so the names must stand in the
// order of the enumerators. A value added to an enum needs its name at the same place, or the log
// shows a wrong one or reads past the table.
std::string_view variant(map_anim::Mode v) {
    constexpr std::string_view N[] = {"On", "Near", "Off"};
    return N[static_cast<int>(v)];
}
std::string_view variant(daylight::LightMode v) {
    constexpr std::string_view N[] = {"Off", "GameClock", "Cycle", "Fixed"};
    return N[static_cast<int>(v)];
}
std::string_view variant(lights::Quality v) {
    constexpr std::string_view N[] = {"High", "Medium", "Low"};
    return N[static_cast<int>(v)];
}
std::string_view variant(daylight::ShadowMode v) {
    constexpr std::string_view N[] = {"Painted", "Sun"};
    return N[static_cast<int>(v)];
}
std::string_view variant(mist::MistMode v) {
    constexpr std::string_view N[] = {"Off", "Flat", "Clouds", "Billows"};
    return N[static_cast<int>(v)];
}
std::string_view variant(water::FrameRate v) {
    constexpr std::string_view N[] = {"EveryFrame", "EveryOther", "EveryThird"};
    return N[static_cast<int>(v)];
}
std::string_view variant(water::Quality v) {
    constexpr std::string_view N[] = {"High", "Medium", "Low"};
    return N[static_cast<int>(v)];
}
std::string_view variant(display::DisplayMode v) {
    constexpr std::string_view N[] = {"Windowed", "Borderless", "Fullscreen"};
    return N[static_cast<int>(v)];
}
// An unset value is written as None and a set one as, for example, Some(High), so the log tells
// "not chosen" from a chosen value.
template <class E>
std::string optional_variant(const std::optional<E>& v) {
    return v ? fmt::format("Some({})", variant(*v)) : std::string("None");
}

// Settled when the program is built: a 32-bit x86 build says x86 on a 64-bit machine too.
std::string_view arch() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "x86";
#elif defined(__arm__)
    return "arm";
#elif defined(__riscv)
    return "riscv64";
#else
    return "unknown";
#endif
}

// The screens after which entering the world map means a fresh map.
bool from_loading(std::string_view before) {
    // These must match the texts of screen_name() exactly; a screen renamed there would no longer
    // count as one that leads to a fresh map.
    for (std::string_view s : {"load", "menu", "editor", "victory", "summary", "main menu",
                               "class select", "tutorial offer", "scenario select"})
        if (before == s) return true;
    return false;
}

// Negative sizes become 0 and the rest go to the nearest whole number: 1279.6 gives 1280.
std::uint32_t round_size(float v) {
    return base::sat_cast<std::uint32_t>(std::round(std::max(v, 0.0f)));
}

GlFacts gl_facts() {
    GlFacts gl;
    // Without a window the GL context is not asked, and the caller gets the default facts.
    if (!gfx::window_open()) return gl;
    gfx::ContextInfo info = gfx::context_info();
    auto present = [](const std::string& s) {
        return s.empty() ? std::nullopt : std::optional<std::string>(s);
    };
    gl.vendor = info.vendor;
    gl.max_texture = info.max_texture_size;
    gl.renderer = present(info.renderer);
    gl.version = present(info.version);
    gl.glsl = present(info.shading);
    return gl;
}

}  // namespace

// Gives the fewest digits that read back as the same float, without an exponent: 0.75f gives
// "0.75" and 1.0f gives "1".
std::string shortest(float value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc{}) return fmt::format("{}", value);
    return std::string(buf, end);
}

// Adds the separating space only together with a text, so a line without an extra has no trailing
// space.
void push_extra(std::string& line, const std::optional<std::string>& extra) {
    if (extra && !extra->empty()) {
        line += ' ';
        line += *extra;
    }
}

// Carries no "device:" label of its own, since startup() and bench_header() put different ones
// before it.
std::string device_text() {
    std::string line =
        fmt::format("os=linux arch={} cpus={} os_name={}", arch(),
                    std::thread::hardware_concurrency(), bench::quoted(bench::os_name()));
    push_extra(line, std::nullopt);
    return line;
}

ScreenSize screen_size() {
    const frame_state::Screen& s = frame_state::SCREEN.slot();
    float w = s.width, h = s.height, dpi = s.dpi;
    // Written as !(w > 0) so that NaN is refused along with zero and negative sizes. The window is
    // then asked directly, and without a window the size is 0x0 at dpi 1.
    if (!(w > 0) || !(h > 0)) {
        if (gfx::window_open()) {
            w = gfx::screen_width();
            h = gfx::screen_height();
            dpi = gfx::dpi_scale();
        } else {
            w = h = 0;
            dpi = 1;
        }
    }
    return ScreenSize{round_size(w), round_size(h), dpi};
}

std::string display_text() {
    ScreenSize s = screen_size();
    std::string line = fmt::format("screen={}x{} dpi={}", s.width, s.height, shortest(s.dpi));
    push_extra(line, std::nullopt);
    return line;
}

// The pointer refers to the local facts, and the text is copied out before they go.
std::string gl_string(GlName name) {
    GlFacts gl = gl_facts();
    const std::optional<std::string>* v = nullptr;
    switch (name) {
        case GlName::Vendor:
            v = &gl.vendor;
            break;
        case GlName::Renderer:
            v = &gl.renderer;
            break;
        case GlName::Version:
            v = &gl.version;
            break;
        case GlName::ShadingLanguageVersion:
            v = &gl.glsl;
            break;
    }
    return *v ? base::unicode::replace_invalid(**v) : std::string("unknown");
}

// Driver strings need not be valid UTF-8, so bad bytes are replaced before quoting; a missing
// string reads "unknown".
std::string gl_line(const GlFacts& gl) {
    auto text = [](const std::optional<std::string>& v) {
        return bench::quoted(v ? base::unicode::replace_invalid(*v) : std::string("unknown"));
    };
    return fmt::format("gl: vendor={} renderer={} version={} glsl={} max_texture={}",
                       text(gl.vendor), text(gl.renderer), text(gl.version), text(gl.glsl),
                       gl.max_texture);
}

// after_frame() also compares this text to find changed settings, so a setting left out of it can
// change without being logged. The arguments must follow the order of the placeholders: two
// swapped values of the same type would still compile and be logged under each other's names.
std::string settings_line(const audio::Settings& s) {
    auto preset = quality_preset::current(s);
    return fmt::format(
        "quality={} map_render_scale={} frame_cap={} battery_saver={} map_anim={} map_light={} "
        "map_light_quality={} map_shadows={} map_mist={} map_live_water={} map_water_rate={} "
        "map_water_quality={} map_weather={} map_living={} map_holiday={} map_tilt={} "
        "map_first_person={} map_eyes={} map_horizon={} map_globe={} map_sprite_size={} "
        "map_extended={} map_steady={} map_zoom={} ui_scale={} text_size={} display={} "
        "show_fps={} debug_mode={} record_game={}",
        preset ? quality_preset::name(*preset) : std::string_view("none"),
        shortest(s.map_render_scale), s.frame_cap, yes_no(s.battery_saver), variant(s.map_anim),
        variant(s.map_light), optional_variant(s.map_light_quality), variant(s.map_shadows),
        variant(s.map_mist), yes_no(s.map_live_water), variant(s.map_water_rate),
        variant(s.map_water_quality), yes_no(s.map_weather), yes_no(s.map_living),
        yes_no(s.map_holiday), yes_no(s.map_tilt), yes_no(s.map_first_person), yes_no(s.map_eyes),
        yes_no(s.map_horizon), yes_no(s.map_globe), shortest(s.map_sprite_size),
        yes_no(s.map_extended), yes_no(s.map_steady), shortest(s.map_zoom), shortest(s.ui_scale),
        shortest(s.text_size), variant(s.display), yes_no(s.show_fps), yes_no(s.debug_mode),
        yes_no(s.record_game));
}

void remember(const audio::Settings& settings) {
    std::string line = settings_line(settings);
    LOG("settings: " + line);
    // Stored without the "settings: " label, to be compared with a fresh settings_line().
    LAST_SETTINGS.slot() = std::move(line);
}

// Each side is rounded up and is at least 1: 1281 at 0.75 is 960.75 and gives 961, and a side of 0
// gives 1.
std::pair<std::uint32_t, std::uint32_t> map_render_size(const ScreenSize& screen, float scale) {
    auto side = [&](std::uint32_t v) {
        float scaled = std::ceil(static_cast<float>(v) * scale);
        return std::max<std::uint32_t>(1, base::sat_cast<std::uint32_t>(scaled));
    };
    return {side(screen.width), side(screen.height)};
}

std::uint32_t scale_percent(float scale) {
    // The scales are floats, so each is matched within 0.001 and not by equality: 0.7495 still
    // reads as 75.
    if (std::fabs(scale - 1.0f) <= 0.001f) return 100;
    if (std::fabs(scale - 0.75f) <= 0.001f) return 75;
    if (std::fabs(scale - 0.5f) <= 0.001f) return 50;
    return 100;
}

// First person counts only in a tilted view; with the tilt off the setting is ignored and the view
// is "flat".
std::string_view view_name(bool tilted, bool first_person) {
    if (!tilted) return "flat";
    return first_person ? "first-person" : "2.5D";
}

// Coming from one of the from_loading() screens the lines are due even if logged before, as the
// map may be another one. Otherwise they are due once: back from "options" with `logged` set,
// nothing is written.
bool map_lines_due(std::string_view now, std::string_view before, bool logged) {
    if (now != "world map") return false;
    if (now != before && from_loading(before)) return true;
    return !logged;
}

std::vector<std::string> map_lines(const MapFacts& f, const ScreenSize& screen,
                                   const audio::Settings& settings, std::string_view terrain) {
    std::vector<std::string> lines;
    lines.push_back(fmt::format(
        "map: file={} title={} mod={} cells={}x{} objects={} buildings={} armies={} hero=({},{})",
        bench::quoted(f.file), bench::quoted(f.title), f.mod, f.width, f.height, f.objects,
        f.buildings, f.armies, f.hero_x, f.hero_y));
    // One scale feeds both the render size and the percentage, so the two figures in the view line
    // belong together.
    float m = map_scale::in_use_of(settings);
    auto [mw, mh] = map_render_size(screen, m);
    lines.push_back(fmt::format(
        "view: window={}x{} dpi={} map_render={}x{} map_scale={}% map_zoom={:.2f} view={} "
        "frame_cap_now={} terrain={}",
        screen.width, screen.height, shortest(screen.dpi), mw, mh, scale_percent(m), f.map_zoom,
        view_name(world_view::tilt_view(), settings.map_first_person), frame_cap::cap_in_use(),
        bench::quoted(terrain)));
    lines.push_back("gpu-textures: " + mem_probe::texture_text(5));
    return lines;
}

// An empty swap_interval means that the lab set none; the text then says that the value was
// requested and not read back.
std::string profile_line(std::uint32_t setting, std::uint32_t in_use,
                         std::optional<std::int32_t> swap_interval) {
    std::string swap = swap_interval ? fmt::format("{} (set by the lab)", *swap_interval)
                                     : std::string("1 (default, vsync; requested, not read back)");
    return fmt::format("profile: frame_cap setting={} in_use={} swap_interval={}", setting, in_use,
                       swap);
}

// Memory is rounded to whole megabytes, and "na" stands for a reading that could not be had.
std::string mem_line(std::optional<float> rss_mb, const std::string& textures) {
    std::string rss = rss_mb ? fmt::format("{:.0f}", *rss_mb) : std::string("na");
    std::string line = fmt::format("mem: rss_mb={} {}", rss, textures);
    push_extra(line, std::nullopt);
    return line;
}

void startup() {
    LOG("device: " + device_text());
    LOG(gl_line(gl_facts()));
    LOG("display: " + display_text());
    const bool retain = sharp::retain::switched_on();
    LOG(retain ? "sprite retain: on" : "sprite retain: off");
    if (lab::static_draw()) {
        // Static draw counts as on only with both the replay floor and the sprite retain off. The
        // answer goes to stderr and not through LOG, so a log set by testing::set_log() does not
        // receive it.
        const char* line = !lab::replay_floor() && !retain
                               ? "static draw: on"
                               : "static draw: off (the replay floor or the sprite retain is on)";
        std::fprintf(stderr, "%s\n", line);
    }
}

// None without a game, which after_frame() takes as "try again on a later frame".
std::optional<MapFacts> map_facts(const ui::App& app) {
    if (!app.game) return std::nullopt;
    const rules::game::Game& g = *app.game;
    MapFacts f;
    struct File {
        std::string operator()(const rules::save::Demo&) const { return "demo"; }
        std::string operator()(const rules::save::MapRef& m) const { return m.file; }
        std::string operator()(const rules::save::PackRef& p) const { return p.id + "/" + p.map; }
    };
    // A map from a pack is written as "id/map", a single map by its file name; a game without an
    // origin reads "demo", like the demo itself.
    f.file = g.origin ? std::visit(File{}, *g.origin) : std::string("demo");
    f.title = g.world.title;
    const std::optional<rules::save::SaveMod> mod = rules::save::played_mod();
    f.mod = mod ? mod->id + "@" + mod->version : std::string("none");
    // Raised to 0 before the cast, as a negative size would turn into a huge unsigned number.
    f.width = static_cast<std::uint32_t>(std::max(g.world.map.width, 0));
    f.height = static_cast<std::uint32_t>(std::max(g.world.map.height, 0));
    f.objects = g.world.map.objects.size();
    f.buildings = g.world.locations.size();
    f.armies = g.world.armies.size();
    const rules::map::Tile hero = rules::game::tile(g);
    f.hero_x = hero.x;
    f.hero_y = hero.y;
    f.map_zoom = app.world_map->view.zoom;
    return f;
}

// `before` is the name of the screen that was open earlier, compared with the present one to
// notice a change of screen.
void after_frame(ui::App& app, std::string_view before) {
    std::string_view now = screen_name(app.screen);
    if (now != before && (before == "options" || before == "settings")) {
        const auto& last = LAST_SETTINGS.slot();
        // Leaving the options without a change logs nothing, because the new line equals the
        // stored one.
        if (!last || *last != settings_line(app.settings)) remember(app.settings);
    }
    if (!map_lines_due(now, before, MAP_LOGGED.slot())) return;
    std::optional<MapFacts> facts = map_facts(app);
    if (!facts) return;
    // Set only once the facts exist, so a world map without a game does not use up the one
    // logging.
    MAP_LOGGED.slot() = true;
    for (const std::string& line :
         map_lines(*facts, screen_size(), app.settings, frame_probe::terrain_options().label()))
        LOG(line);
    // Written after each block of map lines even if unchanged, so the settings in force stand next
    // to the map they apply to.
    remember(app.settings);
}

void tick() {
    if (!diag::debug_mode()) return;
    const Instant now = std::chrono::steady_clock::now();
    auto& last_mem = LAST_MEM.slot();
    // Called again and again, but a memory line is due only once the 5 seconds have passed; the
    // time is noted before the line is written.
    if (frame_probe::due(last_mem, now, std::chrono::seconds(5))) {
        last_mem = now;
        LOG(mem_line(mem_probe::rss_mb(), mem_probe::texture_text(3)));
    }
    auto& last_thermal = LAST_THERMAL.slot();
    if (frame_probe::due(last_thermal, now, std::chrono::seconds(60))) last_thermal = now;
}

void profile_once() {
    // A reference into the slot, so setting it here holds for later calls too.
    bool& logged = PROFILE_LOGGED.slot();
    if (logged) return;
    logged = true;
    LOG(profile_line(frame_cap::setting(), frame_cap::cap_in_use(), lab::current().swap_interval));
}

// Gathers the screen, scale and view afresh at the call, so the header shows the state of that
// moment and not what was logged earlier.
std::vector<std::string> bench_header(const audio::Settings& settings) {
    ScreenSize screen = screen_size();
    float m = map_scale::in_use_of(settings);
    auto [mw, mh] = map_render_size(screen, m);
    return {
        "Device: " + device_text(),
        "Display: " + display_text(),
        fmt::format("Render: window {}x{}, map {}x{} (scale {}%), view {}", screen.width,
                    screen.height, mw, mh, scale_percent(m),
                    view_name(world_view::tilt_view(), settings.map_first_person)),
        "Settings: " + settings_line(settings),
    };
}

namespace testing {
// A null pointer puts the real log back.
void set_log(void (*log)(std::string_view)) {
    LOG = log ? log : real_log;
}
}  // namespace testing

}  // namespace ui::perf_log
