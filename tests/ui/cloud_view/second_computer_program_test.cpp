// A player's save following them to a second computer, through the window:
// on computer A cloud saves are turned on, the recovery phrase read from its
// dialog and a quick save pushed with Sync now; computer B turns the cloud on,
// restores the account from that phrase, downloads the save from the load
// screen's cloud tab and loads it. Each computer is its own process (a forked
// child: the cloud worker is started once per process) with its own
// configuration and save folders, over the same game install and the
// stateful loopback cloud.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "cloud/account.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/recording/snapshot.h"
#include "rules/save/writers.h"
#include "rules/world/rng.h"
#include "runtime/i18n.h"
#include "support/api_server.h"
#include "support/child.h"
#include "support/support.h"
#include "ui/cloud/store.h"
#include "ui/cloud_view/dialogs.h"
#include "ui/cloud_view/view.h"
#include "ui/display/display_mode.h"
#include "ui/games/test_install.h"
#include "ui/install/game_import.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/amain.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace second_computer_tests {

namespace fs = std::filesystem;
namespace store = ui::cloud_store;
using namespace std::chrono_literals;
using testing_support::Env;
using testing_support::TempDir;
using testing_support::write_file;

// The state hash with the draws every load makes afresh set alike.
std::uint64_t hash_past_draws(rules::game::Game game) {
    game.rng = rules::rng::Rng{1};
    game.music_wait = std::nullopt;
    game.event_rng = 0;
    return rules::recording::snapshot::state_hash(game);
}

// One computer's run in the child: the window, the task and the player's
// hands. A failed step ends the run with its text.
struct Computer {
    ui::GfxHost host;
    std::optional<ui::Task> task;
    std::string failed;

    bool frame() {
        if (!task->frame()) failed = "the program ended";
        return failed.empty();
    }
    template <class F>
    bool until(std::string_view what, F done) {
        for (int i = 0; i < 2000 && failed.empty(); ++i) {
            if (!frame()) return false;
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        if (failed.empty()) failed = "never: " + std::string(what);
        return false;
    }
    static const ui::text_probe::Drawn* find(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return &d;
        return nullptr;
    }
    static gfx::Vec2 middle(const ui::text_probe::Drawn& d) {
        return {d.x + d.width / 2, d.y - d.ascent / 2};
    }
    bool click(gfx::Vec2 at) {
        sdl_events::mouse(at, std::nullopt);
        if (!frame()) return false;
        sdl_events::mouse(at, true);
        if (!frame()) return false;
        sdl_events::mouse(at, false);
        return frame() && frame() && frame();
    }
    // The texts below are English, shown in the run's language.
    bool click_text(std::string_view english) {
        const std::string text(i18n::tr(english));
        if (!until(text, [&] { return find(text) != nullptr; })) return false;
        return click(middle(*find(text)));
    }
    // The button right of a row's label.
    bool click_row(std::string_view english) {
        const std::string label(i18n::tr(english));
        if (!until(label, [&] { return find(label) != nullptr; })) return false;
        const auto* l = find(label);
        const ui::text_probe::Drawn* v = nullptr;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            if (d.x <= l->x + l->width || std::abs(d.y - l->y) > 10.0f) continue;
            if (!v || d.x < v->x) v = &d;
        }
        if (!v) {
            failed = "no button beside " + std::string(label);
            return false;
        }
        return click(middle(*v));
    }
    bool tap(SDL_Keycode code) {
        sdl_events::key(code, true);
        if (!frame()) return false;
        sdl_events::key(code, false);
        return frame() && frame();
    }
    bool type(const std::string& text) {
        for (std::size_t i = 0; i < text.size(); i += 16) {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            const std::string part = text.substr(i, 16);
            std::memcpy(e.text.text, part.data(), part.size());
            sdl_events::push(e);
        }
        return frame() && frame();
    }
    bool open_menu_item(std::uint32_t item, ui::ScreenId id) {
        const gfx::Rect r = ui::main_menu::oval_rect(item);
        if (!click({r.x + r.w / 2, r.y + r.h / 2})) return false;
        return until("the screen", [&] { return task->app().screen.id() == id; });
    }
    // The options window's cloud rows, with cloud saves turned on, an
    // account made for this computer and synced.
    bool cloud_on() {
        if (!open_menu_item(2, ui::ScreenId::Options) || !click_text("Cloud")) return false;
        if (!click_row("Cloud saves")) return false;
        // A new account is not synced until the player asks.
        return until("an account", [] { return store::has_account(); }) && click_row("Sync now") &&
               until("the first sync", [] {
                   const auto s = store::snapshot();
                   return s && s->synced_at;
               });
    }
};

// The walk in English and in Russian.
class SecondComputer : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.up());
        test_install::write(dir / "Kovendar", test_install::with_tutorial());
        for (const char* computer : {"a", "b"}) {
            write_file(dir / computer / "saves" / "settings.json",
                       std::string(R"({"language":")") + GetParam() + "\"}");
            write_file(dir / computer / "saves" / "audio.json", "{}");
            write_file(dir / computer / "xdg" / "morvek" / "cache" / "remote-config.json",
                       R"({"schema":1,"cloud":true,"api":[")" + server.url("") + R"("]})");
        }
    }
    Env env_of(const char* computer) const {
        return {{"XDG_CONFIG_HOME", (dir / computer / "xdg").string()},
                {"MORVEK_SAVE_DIR", (dir / computer / "saves").string()},
                {"MORVEK_CONFIG_DIR", (dir / computer / "config").string()},
                {"MORVEK_KA_DIR", (dir / "Kovendar").string()},
                {"MORVEK_HUB_DIR", (dir / computer / "hub").string()},
                {"MORVEK_TELEMETRY", "off"},
                {"MORVEK_LOG", (dir / computer / "morvek.log").string()}};
    }
    // A computer's run in a child process; `body` gives its report.
    static testing_support::Outcome run(const Env& env,
                                        const std::function<void(Computer&, std::string&)>& body) {
        return testing_support::in_child(env, [&](std::string& out) {
            if (!ui_test::open_offscreen(1280, 800)) return 2;
            ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
            ui::text_probe::detail::FORCE_ON.slot() = true;
            ui::language::reset_for_tests();
            Computer c;
            c.task.emplace(c.host, std::vector<std::string>{"morvek"}, ui_test::quiet_hooks());
            c.task->startup();
            ui::display::state().nudges = 2;
            body(c, out);
            (void)store::finish(10s);
            rules::save::finish_pending_writes();
            if (!c.failed.empty()) {
                out += "failed: " + c.failed + "\n";
                return 1;
            }
            return 0;
        });
    }
    // The value of "name=value" in a child's report.
    static std::string value_of(const std::string& out, const std::string& name) {
        const auto at = out.find(name + "=");
        if (at == std::string::npos) return {};
        const auto end = out.find('\n', at);
        return out.substr(at + name.size() + 1, end - at - name.size() - 1);
    }

    void TearDown() override { test_api::expect_no_rejects(server); }

    test_api::Server server;
    TempDir dir;
};

TEST_P(SecondComputer, ASavePushedOnOneComputerLoadsOnTheOtherWithTheSameState) {
    // Computer A: cloud on, the phrase read off its dialog, a quick save
    // pushed.
    const auto a = run(env_of("a"), [](Computer& c, std::string& out) {
        if (!c.cloud_on() || !c.click_row("Recovery phrase")) return;
        if (!c.until("the phrase",
                     [] { return Computer::find(i18n::tr("Write it down.")) != nullptr; }))
            return;
        const auto key = cloud::account::load_key(*store::cloud_dir());
        std::string phrase;
        for (const auto& line : ui::cloud_view::phrase_lines(key)) {
            if (!Computer::find(line)) c.failed = "the phrase line not shown: " + line;
            phrase += (phrase.empty() ? "" : "-") + line;
        }
        out += "phrase=" + phrase + "\nkey=" + key.value_or("") + "\n";
        if (!c.tap(SDLK_ESCAPE) || !c.tap(SDLK_ESCAPE)) return;
        ui::App& app = c.task->app();
        app.game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        app.game->gold = 4321;
        app.screen = ui::Screen(ui::screens::WorldMap{});
        if (!c.frame()) return;
        sdl_events::key(SDLK_F5, true);
        if (!c.frame()) return;
        out += "hash=" + std::to_string(hash_past_draws(*app.game)) + "\n";
        sdl_events::key(SDLK_F5, false);
        if (!c.frame()) return;
        rules::save::finish_pending_writes();
        store::submit(cloud::Job::Kind::Sync, true);
        (void)c.until("the push", [] {
            const auto s = store::snapshot();
            return s && !s->marks.empty() &&
                   s->marks.begin()->second == cloud::select::SaveState::InCloud;
        });
    });
    ASSERT_EQ(a.code, 0) << a.out << a.err;
    const std::string phrase = value_of(a.out, "phrase");
    const std::string key = value_of(a.out, "key");
    ASSERT_FALSE(phrase.empty()) << a.out;
    const auto held = server.state().saves;
    ASSERT_TRUE(std::any_of(held.begin(), held.end(), [](const test_cloud::Stored& s) {
        return s.meta.kind == morvek_wire::cloud::SaveKind::Quick;
    })) << "the server holds A's quick save";

    // Computer B: cloud on, the account restored from A's phrase, the save
    // downloaded from the cloud tab and loaded.
    const auto b = run(env_of("b"), [&](Computer& c, std::string& out) {
        if (!c.cloud_on() || !c.click_row("Recovery phrase")) return;
        const auto* last = Computer::find(
            ui::cloud_view::phrase_lines(cloud::account::load_key(*store::cloud_dir())).back());
        if (!last) {
            c.failed = "B's phrase not shown";
            return;
        }
        if (!c.click({last->x, last->y + 38}) || !c.type(phrase) || !c.click_text("Restore"))
            return;
        if (cloud::account::load_key(*store::cloud_dir()) != key) {
            c.failed = "the restored key is not A's";
            return;
        }
        if (!c.click_text("Apply") || !c.until("the menu", [&] {
                return c.task->app().screen.id() == ui::ScreenId::MainMenu;
            }))
            return;
        if (!c.open_menu_item(1, ui::ScreenId::Load) || !c.click_text("Cloud")) return;
        const std::string title(i18n::tr("Quick save"));
        if (!c.until("A's save in the cloud tab", [&] {
                for (const auto& d : ui::text_probe::LOG.slot())
                    if (d.text == title && d.x > 300) return true;
                return false;
            }))
            return;
        const gfx::Vec2 row = Computer::middle(*Computer::find(title));
        if (!c.click(row) || !c.click(row)) return;
        if (!c.until("the download", [] {
                const auto s = store::snapshot();
                return s && s->downloaded;
            }))
            return;
        // The downloaded save is selected on the private tab: one click loads.
        (void)c.until("the save's row", [&] { return Computer::find(title) != nullptr; });
        if (!c.click(Computer::middle(*Computer::find(title)))) return;
        if (!c.until("the game", [&] {
                return c.task->app().screen.id() == ui::ScreenId::WorldMap && c.task->app().game;
            }))
            return;
        if (!c.frame()) return;
        out += "hash=" + std::to_string(hash_past_draws(*c.task->app().game)) + "\n";
    });
    ASSERT_EQ(b.code, 0) << b.out << b.err;
    EXPECT_EQ(value_of(b.out, "hash"), value_of(a.out, "hash"));
    // B's requests after the restore went with A's key.
    const auto all = server.requests();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().header("x-morvek-key"), key);

    // Neither computer wrote the key or the phrase into its log.
    for (const auto* run : {&a, &b}) {
        std::string log = run->err;
        for (const char* computer : {"a", "b"}) {
            const fs::path file = dir / computer / "morvek.log";
            if (fs::exists(file)) log += testing_support::read_file(file);
        }
        ASSERT_NE(log.find("remote config"), std::string::npos) << "the run's log was read";
        EXPECT_EQ(log.find(key), std::string::npos);
        EXPECT_EQ(log.find(phrase.substr(0, 24)), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SecondComputer, ::testing::Values("en", "ru"));

}  // namespace second_computer_tests
}  // namespace
