// The app's play analytics: the hooks between the app and the play-event
// tracker, the battle uploads and the performance reports. They stand below
// the app record: the shell hands them what they read of the app (`AppView`).
// Every hook does nothing without the telemetry hub.
//
// ui/telemetry/ may include ui/map/ and every folder below it, and
// telemetry/, cloud/ and wire/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/local.h"
#include "settings/settings.h"
#include "telemetry/events.h"

namespace rules::battle {
class Battle;
}
namespace rules::content {
struct ExperimentalRules;
}
namespace rules::game {
struct Game;
}

namespace ui::analytics {

// What the hooks read of the app, filled by the shell each time.
struct AppView {
    std::string_view screen;  // the current screen's name
    std::size_t dialogs = 0;  // the length of the dialog queue
    const rules::game::Game* game = nullptr;
    const audio::Settings* settings = nullptr;
    bool expert_ai = false;  // the main menu's expert battle AI
    float window_w = 0.0f;   // pixels
    float window_h = 0.0f;
};

struct Start {
    std::string map;
    std::string map_hash;
    std::string difficulty;
    std::vector<std::string> experiments;
};

struct Glue {
    std::string screen;
    std::optional<Start> start;
    std::uint64_t last_second = 0;
    std::size_t dialogs = 0;
    std::optional<std::uint64_t> battle_started;
    bool autobattle = false;
    bool reload = false;
};

inline constinit local::Local<std::optional<telemetry::events::Tracker>> TRACKER{
    [] { return std::optional<telemetry::events::Tracker>{}; }};
inline constinit local::Local<Glue> GLUE{[] { return Glue{}; }};

// Runs `f` on this thread's tracker (made on the hub's folder at first use);
// nothing without the hub.
void with_tracker(const std::function<void(telemetry::events::Tracker&, telemetry::Hub&)>& f);

// Every frame, before the screen is drawn.
void frame(const AppView& app);
// Once, after the app is built.
void session_start(const AppView& app);
// A new game on a scenario.
void campaign_started(const rules::game::Game& game);
// A save loaded and its screen shown.
void save_loaded(const AppView& app, const std::filesystem::path& save,
                 const rules::game::Game& game);
// A battle over; `defeat`: the player lost.
void battle_ended(const rules::game::Game& game, const rules::battle::Battle& battle, bool defeat);
// The battle screen's quick battle finished the fight.
void mark_autobattle();
// The session's end, at exit.
void session_end();

std::vector<morvek_wire::analytics::Setting> changed_settings(const audio::Settings& settings);
std::vector<std::string> experiment_names(const rules::content::ExperimentalRules& rules);
bool is_base_screen(std::string_view name);
// "max", "improved" or "original".
std::string ai_key(const audio::Settings& settings, bool expert_ai);

}  // namespace ui::analytics
