// Telemetry and consent, as a player meets them: the first start's question
// declined, a few frames of the menu and the options, and nothing of the
// consent class reaches the loopback server, only the day's ping, which
// carries the install's id and nothing else that tells who the player is;
// then consent given in the options row, and a battle lost in a new game
// whose report reaches the server at its hour with the install's id. And a crashed run of the real
// program, reported at the next start only with consent. In English and in
// Russian, each step's picture compared with its reviewed one.
#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "../games/install_task.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "net/remote_config/config.h"
#include "record/record.h"
#include "record/value.h"
#include "runtime/telemetry/state.h"
#include "support/api_server.h"
#include "support/leak_check.h"
#include "telemetry/hub.h"
#include "telemetry/transport.h"
#include "telemetry/worker.h"
#include "ui/battle/view.h"
#include "ui/core/screen.h"
#include "ui/display/display_mode.h"
#include "ui/games/screen.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"
#include "ui/update/update_view.h"
#include "wire/analytics.h"

extern char** environ;

namespace {
namespace consent_walk_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::EnvVar;
using testing_support::write_file;

class ConsentWalk : public install_task::InstallTask,
                    public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        InstallTask::SetUp();
        ASSERT_TRUE(server.up());
        write_file(dir / "saves" / "settings.json",
                   std::string(R"({"language":")") + GetParam() + "\"}");
        write_file(dir / "xdg" / "morvek" / "cache" / "remote-config.json",
                   R"({"schema":1,"telemetry":true,"api":[")" + server.url("") + R"("]})");
    }
    void TearDown() override {
        // The program's sender and its hub go with the test, so that the
        // next test's start opens the hub on its own folder.
        telemetry::stop();
        test_api::expect_no_rejects(server);
        // The crashed run's home is the test's folder.
        auto homes = leak_check::home(dir.path().string());
        if (const char* home = std::getenv("HOME"))
            for (auto& h : leak_check::home(home)) homes.push_back(h);
        leak_check::Search search(homes);
        search.files(dir.path()).received(server.requests());
        leak_check::expect_none(search);
        remote_config::testing::reset();
        InstallTask::TearDown();
    }
    template <class F>
    static bool frames_until(ui::Task& task, F done) {
        for (int i = 0; i < 2000; ++i) {
            if (!task.frame()) return false;
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    static void click_text(ui::Task& task, std::string_view english) {
        const std::string text(i18n::tr(english));
        ASSERT_TRUE(frames_until(task, [&] { return drawn(text).has_value(); })) << text;
        // The last drawn of that text: a window's over the screen's.
        gfx::Vec2 at{};
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) at = {d.x + d.width / 2, d.y - d.ascent / 2};
        click(task, at);
        ASSERT_TRUE(task.frame());
    }
    // The step's picture, the pointer at rest first on the middle of the
    // screen's lower half, where the windows have no row to light.
    void same_as_reviewed(ui::Task& task, const std::string& name) const {
        sdl_events::mouse({640, 600}, std::nullopt);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
        gfx_test::same_as_reviewed(
            gfx::read_screen(),
            "ui/telemetry/" + name + (std::string(GetParam()) == "ru" ? "_russian" : "") + ".png");
    }
    // The value button of the options' "Help Morvek" row, the Other tab open.
    static std::optional<ui::text_probe::Drawn> consent_button() {
        const std::string label(i18n::tr("Help Morvek"));
        const ui::text_probe::Drawn* row = nullptr;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == label) row = &d;
        if (!row) return std::nullopt;
        const ui::text_probe::Drawn* button = nullptr;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            if (d.x <= row->x + row->width || std::abs(d.y - row->y) > 10.0f) continue;
            if (!button || d.x < button->x) button = &d;
        }
        if (!button) return std::nullopt;
        return *button;
    }
    // The main menu's Options, its Other tab.
    static void open_other_tab(ui::Task& task) {
        const gfx::Rect options = ui::main_menu::oval_rect(2);
        click(task, {options.x + options.w / 2, options.y + options.h / 2});
        click_text(task, "Other");
        ASSERT_TRUE(frames_until(task, [] { return consent_button().has_value(); }));
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(task.frame());
    }
    static void toggle_consent(ui::Task& task) {
        const auto button = consent_button();
        ASSERT_TRUE(button);
        click(task, {button->x + button->width / 2, button->y - button->ascent / 2});
    }
    // The telemetry requests the server saw.
    std::vector<test_https::Request> telemetry_sent() const { return server.telemetry(); }

    void crash_walk(bool consent);
    void battle_lost(ui::Task& task);

    test_api::Server server;
    EnvVar xdg{"XDG_CONFIG_HOME", (dir / "xdg").string()};
    EnvVar telemetry_on{"MORVEK_TELEMETRY", std::nullopt};
};

TEST_P(ConsentWalk, BeforeConsentOnlyTheDaysPingIsSentAfterItABattlesReport) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::display::state().nudges = 2;
    const fs::path state = dir / "xdg" / "morvek" / "telemetry";

    // The first start asks; No is kept.
    const std::string question(i18n::tr("Help Morvek?"));
    ASSERT_TRUE(frames_until(task, [&] { return drawn(question).has_value(); }));
    same_as_reviewed(task, "walk_question");
    // Its text sends the player to the menu's own entry.
    const std::string entry(i18n::tr("Options"));
    EXPECT_TRUE(std::any_of(
        ui::text_probe::LOG.slot().begin(), ui::text_probe::LOG.slot().end(),
        [&](const auto& d) { return d.text != entry && d.text.find(entry) != std::string::npos; }))
        << entry;
    click_text(task, "No");
    EXPECT_EQ(telemetry::state::load(state).consent, telemetry::state::Consent::No);
    open_other_tab(task);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(task.frame());
        std::this_thread::sleep_for(20ms);
    }
    // Only the daily ping goes whatever the answer; nothing of the consent
    // class comes.
    for (const auto& r : telemetry_sent())
        EXPECT_EQ(r.path, morvek_wire::analytics::PING_PATH) << "before consent";

    // Allowed in the options, given as they are applied.
    toggle_consent(task);
    same_as_reviewed(task, "walk_allowed");
    EXPECT_EQ(telemetry::state::load(state).consent, telemetry::state::Consent::No);
    tap(task, SDLK_RETURN);
    ASSERT_EQ(telemetry::state::load(state).consent, telemetry::state::Consent::Yes);
    // The day's ping went already; what consent lets through next is queued.
    const auto sent = telemetry_sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().path, morvek_wire::analytics::PING_PATH);
    const auto body = record::parse(sent.front().body);
    ASSERT_TRUE(body && body->as_object()) << sent.front().body;
    std::set<std::string> keys;
    for (const auto& m : *body->as_object()) keys.insert(m.key);
    std::set<std::string> allowed{"schema", "install_id", "morvek", "platform",
                                  "game",   "lang",       "day"};
    for (const auto& k : keys)
        EXPECT_TRUE(allowed.count(k)) << "a key the ping does not carry: " << k;
    const auto pings = server.pings();
    ASSERT_EQ(pings.size(), 1u) << "the day's ping, read and checked";
    EXPECT_EQ(pings.front().install_id, telemetry::hub()->install_id());
    EXPECT_EQ(pings.front().lang, GetParam());

    // A battle with consent: a new game on the Valley from the menu, a gang
    // met beside the hero and the player's side fallen. Its report is held
    // to an hour of the install's; the sender is stepped at that hour.
    ASSERT_TRUE(
        frames_until(task, [&] { return task.app().screen.id() == ui::ScreenId::MainMenu; }));
    battle_lost(task);
    const std::uint64_t hour = telemetry::now_secs() + 2 * 3600 + 1;
    telemetry::transport::Live live;
    for (int i = 0; i < 20 && server.battles().empty(); ++i)
        (void)telemetry::worker::step(*telemetry::hub(), live, remote_config::api(), hour);
    const auto battles = server.battles();
    ASSERT_EQ(battles.size(), 1u) << "the battle's report, read and checked";
    const auto& report = battles.front();
    EXPECT_EQ(report.install_id, telemetry::hub()->install_id());
    EXPECT_EQ(report.map, "Valley");
    EXPECT_EQ(report.outcome.winner, morvek_wire::analytics::Side::Foe);
    EXPECT_GE(report.outcome.player_losses, 1u);
    EXPECT_LE(report.started_at, report.ended_at);
    // Its header holds the upload's keys and no other.
    const auto frame =
        test_api::split_frame(server.to(morvek_wire::analytics::BATTLES_PATH)[0].body);
    ASSERT_TRUE(frame);
    const auto header = record::parse(frame->header);
    ASSERT_TRUE(header && header->as_object());
    const std::set<std::string> upload_keys{
        "schema",     "install_id", "morvek",        "platform",    "game",   "map",
        "map_hash",   "mod_hash",   "rules",         "experiments", "tags",   "outcome",
        "started_at", "ended_at",   "record_sha256", "record_len",  "commit", "ai"};
    for (const auto& m : *header->as_object())
        EXPECT_TRUE(upload_keys.count(m.key))
            << "a key the battle report does not carry: " << m.key;

    // No home path and no user name in anything sent.
    for (const auto& r : telemetry_sent()) {
        EXPECT_EQ(r.body.find(dir.path().string()), std::string::npos) << r.path;
        if (const char* user = std::getenv("USER"); user && std::strlen(user) > 2) {
            EXPECT_EQ(r.body.find(user), std::string::npos) << r.path;
        }
    }
}

// "Help Morvek" turned on and the options cancelled: no consent is given,
// what asks for it meanwhile is not queued, and the row reads Off again.
TEST_P(ConsentWalk, ACancelledConsentIsNotGiven) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::display::state().nudges = 2;
    const fs::path state = dir / "xdg" / "morvek" / "telemetry";
    ASSERT_TRUE(frames_until(task, [&] { return drawn(i18n::tr("Help Morvek?")).has_value(); }));
    sdl_events::mouse({640, 600}, std::nullopt);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    click_text(task, "No");
    open_other_tab(task);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(task.frame());
        std::this_thread::sleep_for(20ms);
    }

    toggle_consent(task);
    ASSERT_TRUE(frames_until(task, [] {
        const auto button = consent_button();
        return button && button->text == i18n::tr("On");
    }));
    // The play-event batch of the moment, as the tracker queues it.
    telemetry::Hub* hub = telemetry::hub();
    ASSERT_TRUE(hub);
    const std::string_view body = "{}";
    (void)hub->enqueue_bytes(morvek_wire::analytics::EVENTS_PATH, telemetry::queue::Class::Consent,
                             {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()},
                             std::nullopt, std::nullopt, std::nullopt, 0);
    tap(task, SDLK_ESCAPE);
    ASSERT_TRUE(
        frames_until(task, [&] { return task.app().screen.id() == ui::ScreenId::MainMenu; }));
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(task.frame());
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(telemetry::state::load(state).consent, telemetry::state::Consent::No);
    {
        std::lock_guard lock(hub->queue_lock());
        for (const auto& item : hub->queue().items())
            EXPECT_NE(item.meta.klass, telemetry::queue::Class::Consent) << item.meta.path;
    }
    for (const auto& r : telemetry_sent())
        EXPECT_EQ(r.path, morvek_wire::analytics::PING_PATH) << "after the cancel";

    open_other_tab(task);
    EXPECT_EQ(consent_button()->text, i18n::tr("Off"));
    tap(task, SDLK_ESCAPE);
    EXPECT_TRUE(
        frames_until(task, [&] { return task.app().screen.id() == ui::ScreenId::MainMenu; }));
}

void ConsentWalk::battle_lost(ui::Task& task) {
    ui::App& app = task.app();
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    tap(task, SDLK_n);
    ASSERT_TRUE(frames_until(task, [&] { return drawn("The Valley").has_value(); }));
    const auto row = drawn("The Valley");
    click(task, *row);
    click(task, *row);
    ASSERT_EQ(app.screen.id(), ui::ScreenId::ClassSelect);
    click_text(task, "Start");
    ASSERT_TRUE(frames_until(task, [&] { return app.screen.id() == ui::ScreenId::WorldMap; }));
    ASSERT_TRUE(app.game);
    rules::world::Army gang;
    gang.uid = 9000;
    gang.pos = app.game->pos;
    gang.attitude = -1;
    rules::world::Troop troop;
    troop.unit = rules::content::UnitId{1};
    troop.level = 5;
    gang.troops = {troop, troop, troop};
    app.game->world.armies.push_back(gang);
    app.game->foe = rules::game::Foe{rules::game::Army{app.game->world.armies.size() - 1}};
    auto battle = ui::games::battle(app);
    ASSERT_TRUE(battle);
    app.screen = std::move(*battle);
    ASSERT_TRUE(task.frame());
    auto* shown = app.screen.get<ui::screens::Battle>();
    ASSERT_TRUE(shown && shown->view);
    for (auto& f : shown->view->battle.fighters) {
        if (f.team == rules::battle::Team::Player) f.hp = 0;
    }
    ASSERT_TRUE(frames_until(task, [&] { return app.screen.id() != ui::ScreenId::Battle; }));
}

// A crashed run of the real program, then the next start: with consent the
// question comes and Send makes the report reach the server without the
// player's home folder in it; without consent nothing is asked or sent.
// (One start a test: the crash check runs once a process.)
void ConsentWalk::crash_walk(bool consent) {
    const fs::path telemetry = dir / "xdg" / "morvek" / "telemetry";
    {
        write_file(telemetry / "state.json",
                   std::string(R"({"consent":")") + (consent ? "yes" : "no") + "\"}");
        std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen",
                                        "MORVEK_CRASH_TEST=crash",
                                        "CI=1",
                                        "XDG_CONFIG_HOME=" + (dir / "xdg").string(),
                                        "MORVEK_SAVE_DIR=" + (dir / "saves").string(),
                                        "MORVEK_KA_DIR=" + (dir / "Kovendar").string(),
                                        "MORVEK_LOG=" + (dir / "crash.log").string(),
                                        "HOME=" + dir.path().string(),
                                        "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = testing_support::program().string();
        char* argv[] = {program.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run crashed";
        ASSERT_TRUE(fs::exists(telemetry / "crash-pending.json"));

        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        ui::display::state().nudges = 2;
        const std::string question(i18n::tr("The game crashed"));
        if (!consent) {
            for (int i = 0; i < 100; ++i) {
                ASSERT_TRUE(task.frame());
                std::this_thread::sleep_for(20ms);
            }
            EXPECT_FALSE(drawn(question)) << "not asked";
            for (const auto& r : server.requests())
                EXPECT_NE(r.path, morvek_wire::analytics::CRASH_PATH) << "not sent";
            return;
        }
        ASSERT_TRUE(frames_until(task, [&] { return drawn(question).has_value(); }));
        same_as_reviewed(task, "walk_crash");
        click_text(task, "Send");
        const auto crash_sent = [&] {
            for (const auto& r : server.requests())
                if (r.path == morvek_wire::analytics::CRASH_PATH) return r.body;
            return std::string();
        };
        ASSERT_TRUE(frames_until(task, [&] { return !crash_sent().empty(); }));
        const std::string body = crash_sent();
        EXPECT_EQ(body.find(dir.path().string()), std::string::npos) << body;
        EXPECT_NE(body.find("\"install_id\""), std::string::npos);
    }
}

TEST_P(ConsentWalk, ACrashIsReportedOnTheNextStartWithConsent) {
    crash_walk(true);
}

TEST_P(ConsentWalk, ACrashIsNeitherAskedNorSentWithoutConsent) {
    crash_walk(false);
}

// An update offer at the first start: the question waits, neither drawn over
// the offer, whose window takes the clicks, nor answered through it; once the
// offer is put off the question shows and its No is kept.
TEST_P(ConsentWalk, TheQuestionWaitsForAnUpdateOffer) {
    namespace view = ui::update_view;
    struct Offer {
        Offer() {
            update::Release release;
            release.version = {1, 8, 0};
            view::API.slot().status = [release] {
                return update::Status{update::Status::Available{release}};
            };
            view::API.slot().check = [] {};
        }
        ~Offer() {
            view::API.slot() = view::Api{};
            view::STARTED.slot() = false;
            view::LATER.slot() = false;
        }
    } offer;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::display::state().nudges = 2;
    const std::string title(i18n::tr("A new version of Morvek"));
    const std::string question(i18n::tr("Help Morvek?"));
    ASSERT_TRUE(frames_until(task, [&] { return drawn(title).has_value(); }));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
    EXPECT_TRUE(drawn(title));
    EXPECT_FALSE(drawn(question)) << "drawn over the offer";
    click_text(task, "Later");
    ASSERT_TRUE(frames_until(task, [&] { return drawn(question).has_value(); }));
    EXPECT_FALSE(drawn(title));
    click_text(task, "No");
    EXPECT_EQ(telemetry::state::load(dir / "xdg" / "morvek" / "telemetry").consent,
              telemetry::state::Consent::No);
}

INSTANTIATE_TEST_SUITE_P(Languages, ConsentWalk, ::testing::Values("en", "ru"));

}  // namespace consent_walk_tests
}  // namespace
