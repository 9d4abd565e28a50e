/*
 * Drives the analytics hooks and the performance report with made-up views and times, without the
 * app, then reads back what the tracker or the hub's queue holds. Tests that record something
 * first publish a real hub on a temporary folder, because the hooks find it through
 * telemetry::hub() and not through an argument. The hooks keep state between calls in per-thread
 * slots, so the order of the calls in a test is part of what it checks. Plain conversions to names
 * and text are checked without a hub.
 */
#include "ui/telemetry/analytics.h"

#include <gtest/gtest.h>

#include "record/record.h"
#include "rules/game/game.h"
#include "support/support.h"
#include "telemetry/hub.h"
#include "ui/telemetry/perf_analytics.h"

namespace ui::analytics {
namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;

// A published hub with the given consent, taken back at the test's end with
// the analytics' per-thread state, which it feeds.
class PublishedHub : public ::testing::Test {
  protected:
    // Without these resets the next test on this thread would start from the last screen, dialog
    // count and load mark of this one.
    void TearDown() override {
        telemetry::unpublish();
        TRACKER.slot().reset();
        GLUE.slot() = {};
        perf_analytics::GLUE.slot().reset();
    }
    // A function that returns a value cannot use ASSERT, hence EXPECT. The hub is moved into
    // publish(), so from there on it is reached through telemetry::hub(); the reference returned
    // is good until TearDown.
    telemetry::Hub& hub_with(telemetry::Consent consent) {
        auto made = telemetry::Hub::open(dir.path(), 64 << 20);
        EXPECT_TRUE(made);
        EXPECT_TRUE(telemetry::publish(std::move(*made)));
        telemetry::hub()->set_consent(consent, telemetry::CONSENT_VERSION);
        return *telemetry::hub();
    }
    TempDir dir;
};
class AnalyticsHooks : public PublishedHub {};
class PerfGlue : public PublishedHub {};

TEST_F(AnalyticsHooks, WindowsDialogsAndSettingsLeavingTheOptions) {
    hub_with(telemetry::Consent::Yes);
    audio::Settings settings;
    AppView view;
    // The view holds a pointer, so a later change to `settings` shows in the next frame without
    // touching the view. `settings` must outlive those frames.
    view.settings = &settings;
    auto at = [&](std::string_view screen, std::size_t dialogs) {
        view.screen = screen;
        view.dialogs = dialogs;
        frame(view);
    };
    session_start(view);  // sets the first timed flush a minute away
    at("hero", 0);        // the first frame's screen counts when it is no base screen
    at("world map", 0);
    at("world map", 3);  // three dialogs queued at once
    at("world map", 1);  // leaving the queue counts nothing
    at("options", 1);
    settings.map_tilt = true;
    at("main menu", 1);
    // Optional, so that a with_tracker() that never calls the lambda leaves it empty and fails the
    // comparison.
    std::optional<std::map<std::string, std::uint32_t>> windows;
    std::vector<morvek_wire::analytics::Event> pending;
    with_tracker([&](telemetry::events::Tracker& t, telemetry::Hub&) {
        windows = t.windows();
        pending = t.pending();
    });
    // Dialogs going from 0 to 3 add three, and the fall to 1 adds none. The world map, the options
    // and the main menu get no entry.
    EXPECT_EQ(windows, (std::map<std::string, std::uint32_t>{{"dialog", 3}, {"hero", 1}}));
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<morvek_wire::analytics::SessionStart>(pending[0].kind));
    const auto* changed = std::get_if<morvek_wire::analytics::SettingsChanged>(&pending[1].kind);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->changed, (std::vector<morvek_wire::analytics::Setting>{{"map_tilt", "on"}}));
}

// The demo goes first, while the slot is still empty, so a start found there could only be its
// own.
TEST_F(AnalyticsHooks, TheDemoStartsNoMapRun) {
    hub_with(telemetry::Consent::Yes);
    rules::game::Game demo;
    demo.origin = rules::save::Demo{};
    campaign_started(demo);
    EXPECT_FALSE(GLUE.slot().start);
    rules::game::Game map;
    map.origin = rules::save::MapRef{"North", 0xab};
    campaign_started(map);
    ASSERT_TRUE(GLUE.slot().start);
    // The hash is written as 16 hex digits with leading zeros: 0xab becomes fourteen zeros and
    // "ab".
    EXPECT_EQ(GLUE.slot().start->map_hash, "00000000000000ab");
}

TEST_F(AnalyticsHooks, NamesAndKeys) {
    audio::Settings settings;
    EXPECT_EQ(ai_key(settings, false), "original");
    EXPECT_EQ(ai_key(settings, true), "improved");
    settings.max_ai = true;
    EXPECT_EQ(ai_key(settings, false), "max");
    EXPECT_TRUE(is_base_screen("world map"));
    EXPECT_FALSE(is_base_screen("hero"));
    // Settings left at their defaults count as unchanged.
    EXPECT_TRUE(changed_settings(audio::Settings{}).empty());
}

TEST_F(PerfGlue, LoadsAndTheTenMinuteSend) {
    telemetry::Hub& hub = hub_with(telemetry::Consent::No);
    audio::Settings settings;
    perf_analytics::FrameView view;
    view.settings = &settings;
    view.window_w = 1280;
    view.window_h = 800;
    view.screen = "main menu";
    // The second argument is the time of the frame. The first frame at 2 s gives the "start" load
    // of 2000 ms; the map marked at 3 s and first shown at 4.5 s gives a "map" load of 1500 ms.
    perf_analytics::step(view, 2s, 5.0f);
    perf_analytics::mark_map(3s);
    view.screen = "world map";
    perf_analytics::step(view, 4500ms, 5.0f);
    perf_analytics::step(view, 5s, 5.0f);  // a second world-map frame: no second load
    // Consent given at nine minutes: the report at ten holds the whole period.
    hub.set_consent(telemetry::Consent::Yes, telemetry::CONSENT_VERSION);
    perf_analytics::step(view, 9min, 5.0f);
    // Exactly ten minutes after the first step, which came at 2 s.
    perf_analytics::step(view, 10min + 2s, 5.0f);
    // Held to the end of the test, since `item` refers into the queue.
    std::lock_guard lock(hub.queue_lock());
    ASSERT_EQ(hub.queue().items().size(), 1u);
    const auto& item = hub.queue().items().front();
    EXPECT_EQ(item.meta.path, "/v1/perf");
    auto body = hub.queue().body(item.meta.seq);
    auto report = record::parse(std::string(body->begin(), body->end()));
    ASSERT_TRUE(report);
    const auto& loads = *report->find("loads")->as_array();
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(*loads[0].find("what")->as_string(), "start");
    EXPECT_EQ(*loads[0].find("ms")->as_u64(), 2000u);
    EXPECT_EQ(*loads[1].find("what")->as_string(), "map");
    EXPECT_EQ(*loads[1].find("ms")->as_u64(), 1500u);
    const auto& screens = *report->find("screens")->as_array();
    EXPECT_EQ(screens.size(), 2u);
    EXPECT_EQ(*report->find("quality")->find("map_zoom")->as_string(), "1.0");
    EXPECT_EQ(*report->find("device")->find("screen_w")->as_u64(), 1280u);
}

TEST_F(PerfGlue, QualityForms) {
    audio::Settings s;
    s.map_sprite_size = 0.75f;
    const auto q = perf_analytics::quality(s);
    // A setting added to or taken from the quality map changes this count.
    EXPECT_EQ(q.size(), 25u);
    // Each value is text whatever the setting's type: numbers, switches and named choices alike.
    EXPECT_EQ(q.at("map_sprite_size"), "0.75");
    EXPECT_EQ(q.at("frame_cap"), "0");
    EXPECT_EQ(q.at("map_steady"), "true");
    EXPECT_EQ(q.at("map_water_rate"), "everyframe");
    EXPECT_EQ(q.at("map_light_quality"), "none");
    EXPECT_EQ(q.at("display"), "windowed");
    // The placeholder "unknown" becomes empty text, and a longer text is cut to 256 characters.
    EXPECT_EQ(perf_analytics::gl_text("unknown"), "");
    EXPECT_EQ(perf_analytics::gl_text(std::string(300, 'x')).size(), 256u);
}

}  // namespace
}  // namespace ui::analytics
