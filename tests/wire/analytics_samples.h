// One valid value of each telemetry message, as the golden texts in
// tests/data/wire/seeds/ write them.
#pragma once

#include <string>
#include <vector>

#include "wire/analytics.h"
#include "wire/samples.h"

namespace analytics_samples {

namespace analytics = morvek_wire::analytics;

// Exactly 32 lowercase hex digits, the only form the `install_id` check accepts; one digit more or
// fewer is refused.
inline const std::string INSTALL = "fedcba9876543210fedcba9876543210";
inline const std::string PLATFORM = "linux x86_64 64";

inline analytics::Ping ping() {
    // Filled by position, so a change in the order of the fields in `Ping` has to be followed
    // here. The day is left absent.
    return {1, INSTALL, "1.7.1", PLATFORM, "kovendar", "ru", std::nullopt};
}

inline analytics::BattleOutcome battle() {
    // The winner, the turns, then the losses of the player and of the foe.
    return {analytics::Side::Player, 9, 41, 120};
}

// One event of each kind, in the order of EventKind's alternatives.
inline std::vector<analytics::Event> events() {
    using namespace analytics;
    // Tests pick events by position, such as 1 for `SessionEnd` and 3 for `Progress`, so the order
    // must hold. The times are deliberately not ascending, and the batch is valid all the same.
    return {
        {1767225600, SessionStart{1920, 1080, "high"}},
        {1767229200, SessionEnd{3600}},
        {1767225700,
         MapStart{"Green Vale", "0123456789abcdef", "normal", "strong", {"new-ai", "fast-paths"}}},
        {1767225800, Progress{12, 7, 340}},
        {1767231100, MapEnd{"Green Vale", Outcome::Win, 31, "world map", battle(), 5400}},
        {1767225650, OlderSaveLoaded{SaveSource::Quick, 250}},
        {1767225660, SettingsChanged{{{"audio.music", "0.8"}, {"ui.lang", "ru"}}}},
        {1767229190, UiCounters{{{"spell book", 1}, {"army", 3}}, 12}},
    };
}

inline analytics::EventBatch batch() {
    return {1, INSTALL, "1.7.1", events()};
}

inline analytics::LinkOut link_out() {
    return {"discord", "game-desktop", true, 20454};
}

inline analytics::PerfReport perf_report() {
    analytics::PerfReport r;
    r.install_id = INSTALL;
    r.morvek = "1.7.1";
    r.device = wire_samples::device();
    r.quality = {{"shadows", "high"}, {"msaa", "4"}};
    // Values such as 16.67 and 0.1 have no exact binary form, so reading them back as equal needs
    // enough digits in the text.
    r.screens = {{"world map", 16.67f, 33.4f, 50.1f, 12.5f}, {"battle", 8.25f, 16.5f, 0.1f, 3.0f}};
    r.loads = {{"map Green Vale", 1250}, {"save", 87}};
    // One value present, one absent and one zero, so that absent and zero stay distinguishable.
    r.memory = {1850, std::nullopt, 0};
    r.profile = {{"draw", 4.75f}, {"rules", 0.3f}};
    return r;
}

inline analytics::CrashReport crash_report() {
    analytics::CrashReport r;
    r.install_id = INSTALL;
    r.morvek = "1.7.1";
    r.platform = PLATFORM;
    r.game = "kovendar";
    r.screen = "world map";
    r.at = 1767225600;
    r.settings = {{"ui.lang", "ru"}, {"audio.music", "0.8"}};
    // The line break here, and the empty entry and tab in the log, have to survive JSON escaping.
    r.panic_text = "panicked at 'index out of range'\nrules/army.cpp:120";
    r.log = {"boot: ready", "", "save: wrote slot 3\tok"};
    r.has_save = true;
    return r;
}

// Every optional field present; the record excerpt is "hello".
inline analytics::BattleUpload battle_upload() {
    analytics::BattleUpload u;
    u.install_id = INSTALL;
    u.morvek = "1.7.1";
    u.platform = PLATFORM;
    u.game = "kovendar";
    u.map = "Green Vale";
    u.map_hash = "0123456789abcdef";
    u.mod_hash = "fedcba9876543210";
    // The largest unsigned 64-bit value, 2^64 - 1, which a reader going through a double would not
    // keep.
    u.rules = 18446744073709551615u;
    u.experiments = {"new-ai"};
    u.tags = {analytics::BattleTag::Autobattle, analytics::BattleTag::ReloadBeforeEnd};
    u.outcome = battle();
    u.started_at = 1767225600;
    u.ended_at = 1767225900;
    u.record_sha256 = wire_samples::SHA;
    // The length of "hello", five bytes; it has to agree with the excerpt.
    u.record_len = 5;
    u.commit = "909de07";
    u.ai = analytics::BattleAi{true, false, true};
    return u;
}

}  // namespace analytics_samples
