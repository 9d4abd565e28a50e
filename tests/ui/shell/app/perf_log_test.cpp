/*
 * Pins the exact text of the performance log and the rules for when each line is written. The
 * formatters are pure, so their output is compared with whole strings, and a changed default, a
 * renamed key or a new field shows up here. The hooks that run once per frame remember what they
 * wrote in per-thread slots, so their tests run on a new thread with a capturing sink and then
 * count the lines. A last test covers the device helpers that quote values and read the system's
 * name.
 */
#include "ui/shell/app/perf_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/diag.h"
#include "settings/settings.h"
#include "ui/bench/device.h"
#include "ui/core/frame_state.h"
#include "ui/display/display_follow.h"
#include "ui/shell/app/app.h"

namespace {

namespace plog = ui::perf_log;

// Guards PERF_LINES, which is written on the body's thread and read on the test's thread.
std::mutex PERF_LOCK;
std::vector<std::string> PERF_LINES;
// A plain function without captures, hence the globals it writes to. The view is copied into an
// owned string, so the list does not depend on the caller's buffer.
void perf_log_line(std::string_view line) {
    std::lock_guard lock(PERF_LOCK);
    PERF_LINES.emplace_back(line);
}

// Runs `body` on a thread of its own (fresh per-thread slots) with the log
// captured; gives the lines it wrote.
std::vector<std::string> perf_lines_of(const std::function<void()>& body) {
    {
        // This lock must be released before the thread starts. Held across the join, it would
        // block the first logged line while this thread waited for that same thread to end.
        std::lock_guard lock(PERF_LOCK);
        PERF_LINES.clear();
    }
    // The sink is set before the thread starts and removed after the join, so no line of the body
    // is missed and none arrives later.
    plog::testing::set_log(perf_log_line);
    std::thread(body).join();
    plog::testing::set_log(nullptr);
    std::lock_guard lock(PERF_LOCK);
    return PERF_LINES;
}

TEST(PerfLog, SettingsLine) {
    ui::audio::Settings s;
    // The defaults, key by key. The quality name is worked out from the other settings: it reads
    // Original here and none once the fields below are changed, though no quality is assigned. An
    // unset light quality prints None, a set one Some(Low).
    EXPECT_EQ(plog::settings_line(s),
              "quality=Original map_render_scale=1 frame_cap=0 battery_saver=false map_anim=On "
              "map_light=Off map_light_quality=None map_shadows=Painted map_mist=Off "
              "map_live_water=false map_water_rate=EveryFrame map_water_quality=High "
              "map_weather=false map_living=false map_holiday=false map_tilt=false "
              "map_first_person=false map_eyes=false map_horizon=false map_globe=false "
              "map_sprite_size=1.5 map_extended=false map_steady=true map_zoom=1 ui_scale=0 "
              "text_size=1 display=Windowed show_fps=false debug_mode=false record_game=true");
    s.map_render_scale = 0.75f;
    s.frame_cap = 60;
    s.battery_saver = true;
    s.map_anim = ui::map_anim::Mode::Near;
    s.map_light = ui::daylight::LightMode::GameClock;
    s.map_light_quality = ui::lights::Quality::Low;
    s.map_shadows = ui::daylight::ShadowMode::Sun;
    s.map_mist = ui::mist::MistMode::Billows;
    s.map_water_rate = ui::water::FrameRate::EveryThird;
    s.map_water_quality = ui::water::Quality::Medium;
    // 0.1 has no exact float form, so this checks that the shortest text that names the value is
    // printed, not a long tail of digits.
    s.map_zoom = 0.1f;
    s.ui_scale = 1.25f;
    s.display = ui::display::DisplayMode::Borderless;
    s.debug_mode = true;
    std::string line = plog::settings_line(s);
    EXPECT_EQ(line,
              "quality=none map_render_scale=0.75 frame_cap=60 battery_saver=true map_anim=Near "
              "map_light=GameClock map_light_quality=Some(Low) map_shadows=Sun map_mist=Billows "
              "map_live_water=false map_water_rate=EveryThird map_water_quality=Medium "
              "map_weather=false map_living=false map_holiday=false map_tilt=false "
              "map_first_person=false map_eyes=false map_horizon=false map_globe=false "
              "map_sprite_size=1.5 map_extended=false map_steady=true map_zoom=0.1 ui_scale=1.25 "
              "text_size=1 display=Borderless show_fps=false debug_mode=true record_game=true");
    // Counts the keys, one equals sign for each, so a setting added to the line has to be added
    // here too.
    EXPECT_EQ(std::count(line.begin(), line.end(), '='), 30);
}

TEST(PerfLog, MapLinesDecision) {
    // The screen now, the screen before it, whether the map lines were already written, and the
    // expected answer.
    struct Case {
        const char* now;
        const char* before;
        bool logged;
        bool due;
    };
    // Only the world map can be due. With nothing written yet, the rows expect the lines whatever
    // came before. Once written, they are due again only after a screen that may have brought in
    // another game, such as load or victory; coming back from a battle or the hero screen is the
    // same map.
    const Case cases[] = {
        {"world map", "main menu", false, true},      {"world map", "load", true, true},
        {"world map", "scenario select", true, true}, {"world map", "class select", true, true},
        {"world map", "tutorial offer", true, true},  {"world map", "victory", true, true},
        {"world map", "battle", true, false},         {"world map", "hero", true, false},
        {"world map", "battle", false, true},         {"world map", "world map", true, false},
        {"world map", "world map", false, true},      {"world map", "load", false, true},
        {"load", "world map", false, false},          {"battle", "world map", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plog::map_lines_due(c.now, c.before, c.logged), c.due)
            << c.before << " -> " << c.now << (c.logged ? " (logged)" : "");
}

TEST(PerfLog, SettingsLineOnLeavingTheOptionsAndNoMapLinesWithoutAGame) {
    auto lines = perf_lines_of([] {
        ui::App app;
        app.screen = ui::Screen(ui::screens::MainMenu{});
        // The label names the screen before the frame, while app.screen is the one after it.
        // Options before and the main menu now means the options were left.
        plog::after_frame(app, "options");  // left: the first settings line
        plog::after_frame(app, "options");  // the same line again: nothing
        plog::after_frame(app, "main menu");
        app.settings.map_tilt = true;
        // The settings label counts as an options screen too, and the text differs from the last
        // one written, so this gives the second line.
        plog::after_frame(app, "settings");  // one change: a line
        app.screen = ui::Screen(ui::screens::Options{});
        app.settings.map_tilt = false;
        // The text has changed again, but the options are still showing, so nothing is written
        // until they are left.
        plog::after_frame(app, "options");  // still on the options: nothing
        // The world map without a game writes no map lines.
        app.screen = ui::Screen(ui::screens::WorldMap{});
        // By the decision table both calls would be due, as nothing was logged yet. The missing
        // game is what stops them.
        plog::after_frame(app, "load");
        plog::after_frame(app, "world map");
        // Checked inside the body because the slot belongs to this thread; the test's own thread
        // would see a different one.
        EXPECT_FALSE(plog::MAP_LOGGED.slot());
    });
    ui::audio::Settings tilted;
    tilted.map_tilt = true;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "settings: " + plog::settings_line(ui::audio::Settings{}));
    EXPECT_EQ(lines[1], "settings: " + plog::settings_line(tilted));
}

TEST(PerfLog, MapLines) {
    plog::MapFacts f;
    f.file = "demo";
    // Double quotes inside a value become single ones, so the quoted field still ends where it
    // should.
    f.title = "The \"Old\" Road";
    f.mod = "none";
    f.width = 64;
    f.height = 48;
    f.objects = 120;
    f.buildings = 9;
    f.armies = 14;
    f.hero_x = 3;
    f.hero_y = 17;
    f.map_zoom = 1.5f;
    ui::audio::Settings s;
    s.map_render_scale = 0.5f;
    s.map_tilt = true;
    // The view line asks the map camera, which follows the map switches.
    bool& tilt = ui::display::map_switches().tilt_view;
    // The switch is shared by the process. It is put back before the first ASSERT, which would
    // leave the test early and keep the tilt on for later tests.
    const bool was = std::exchange(tilt, true);
    auto lines = plog::map_lines(f, plog::ScreenSize{1281, 721, 1.5f}, s, "opt=1+opt=2");
    tilt = was;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "map: file=\"demo\" title=\"The 'Old' Road\" mod=none cells=64x48 objects=120 "
              "buildings=9 armies=14 hero=(3,17)");
    // Half of 1281x721 is 640.5x360.5, given as 641x361. The zoom has two decimals here, unlike
    // the shortest form in the settings line.
    EXPECT_EQ(lines[1],
              "view: window=1281x721 dpi=1.5 map_render=641x361 map_scale=50% map_zoom=1.50 "
              "view=2.5D frame_cap_now=0 terrain=\"opt=1+opt=2\"");
    EXPECT_TRUE(lines[2].starts_with("gpu-textures: gpu_tex_est_mb=")) << lines[2];
}

TEST(PerfLog, Pieces) {
    EXPECT_EQ(plog::shortest(1.0f), "1");
    EXPECT_EQ(plog::shortest(0.75f), "0.75");
    EXPECT_EQ(plog::shortest(0.1f), "0.1");
    EXPECT_EQ(plog::shortest(0.00001f), "0.00001");

    // An empty window still gives a 1x1 target, never a zero size.
    EXPECT_EQ(plog::map_render_size({0, 0, 1}, 0.5f), std::pair(1u, 1u));
    EXPECT_EQ(plog::map_render_size({1281, 721, 1}, 0.75f), std::pair(961u, 541u));
    EXPECT_EQ(plog::scale_percent(0.7505f), 75u);
    // Not simply the scale times 100: 0.8 reads as 100, while 0.7505 is close enough to count as
    // 75.
    EXPECT_EQ(plog::scale_percent(0.8f), 100u);
    EXPECT_EQ(plog::scale_percent(0.5f), 50u);
    // First-person counts only together with the tilt; without it the view is flat.
    EXPECT_EQ(plog::view_name(false, true), "flat");
    EXPECT_EQ(plog::view_name(true, true), "first-person");
    EXPECT_EQ(plog::view_name(true, false), "2.5D");

    plog::GlFacts gl;
    gl.renderer = "llvmpipe \"x\"";
    gl.version = "3.2";
    gl.glsl = "3.20";
    gl.max_texture = 8192;
    EXPECT_EQ(plog::gl_line(gl),
              "gl: vendor=\"unknown\" renderer=\"llvmpipe 'x'\" version=\"3.2\" glsl=\"3.20\" "
              "max_texture=8192");
    EXPECT_EQ(plog::gl_string(plog::GlName::Vendor), "unknown");  // no window here

    // An unknown memory size prints na, not 0, which would look like a reading.
    EXPECT_EQ(plog::mem_line(std::nullopt, "gpu_tex_est_mb=0.0 top=[]"),
              "mem: rss_mb=na gpu_tex_est_mb=0.0 top=[]");
    EXPECT_EQ(plog::mem_line(512.4f, "t"), "mem: rss_mb=512 t");

    // No swap interval given means the default of 1, and the line says it was only requested. A
    // given 0 is named as the lab's choice.
    EXPECT_EQ(plog::profile_line(0, 0, std::nullopt),
              "profile: frame_cap setting=0 in_use=0 swap_interval=1 (default, vsync; requested, "
              "not read back)");
    EXPECT_EQ(plog::profile_line(60, 60, 0),
              "profile: frame_cap setting=60 in_use=60 swap_interval=0 (set by the lab)");

    std::string line = "a";
    // A missing and an empty extra both add nothing, not even the separating space.
    plog::push_extra(line, std::nullopt);
    plog::push_extra(line, std::string());
    EXPECT_EQ(line, "a");
    plog::push_extra(line, std::string("b"));
    EXPECT_EQ(line, "a b");

    EXPECT_TRUE(plog::device_text().starts_with("os=linux arch=")) << plog::device_text();
    // The screen size lives in a per-thread slot, so setting it on a short-lived thread keeps it
    // from other tests. The sizes are rounded: 1280.4 to 1280 and 720.6 to 721.
    std::thread([] {
        ui::frame_state::SCREEN.slot() = {1280.4f, 720.6f, 2.0f};
        EXPECT_EQ(plog::display_text(), "screen=1280x721 dpi=2");
        auto header = plog::bench_header(ui::audio::Settings{});
        ASSERT_EQ(header.size(), 4u);
        EXPECT_EQ(header[2], "Render: window 1280x721, map 1280x721 (scale 100%), view flat");
        EXPECT_TRUE(header[3].starts_with("Settings: quality=Original "));
        EXPECT_TRUE(header[0].starts_with("Device: os=linux"));
        EXPECT_EQ(header[1], "Display: screen=1280x721 dpi=2");
    }).join();
}

TEST(PerfLog, ProfileOnceAndNoMemoryLineOutsideDebugMode) {
    // Must come before the tick, which would write a memory line in debug mode and spoil the count
    // of one.
    diag::set_debug(false);
    auto lines = perf_lines_of([] {
        plog::tick();
        plog::profile_once();
        // The second call is silent because the first left its mark in the thread's slot.
        plog::profile_once();
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("profile: frame_cap setting=0 in_use=0 ")) << lines[0];
}

TEST(BenchDevice, QuotedAndOsName) {
    EXPECT_EQ(ui::bench::quoted("say \"hi\""), "\"say 'hi'\"");
    EXPECT_EQ(ui::bench::quoted(""), "\"\"");
    EXPECT_EQ(ui::bench::os_name_from("NAME=x\nPRETTY_NAME=\"Fedora Linux 44\"\nID=fedora\n"),
              "Fedora Linux 44");
    // The carriage return has to go before the closing quote can be found at the end of the value.
    EXPECT_EQ(ui::bench::os_name_from("PRETTY_NAME=\"Debian 12\"\r\nID=debian"), "Debian 12");
    // A key with an empty value gives an empty name. A missing key, or one without its equals
    // sign, gives no name at all.
    EXPECT_EQ(ui::bench::os_name_from("PRETTY_NAME="), "");
    EXPECT_EQ(ui::bench::os_name_from("PRETTY_NAM\nPRETTY_NAME"), std::nullopt);
    EXPECT_EQ(ui::bench::os_name_from("ID=x\n"), std::nullopt);
    EXPECT_FALSE(ui::bench::os_name().empty());
}

}  // namespace
