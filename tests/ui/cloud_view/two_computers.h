// Two computers of one player, each a forked child with its own
// configuration and save folders over one game install and the loopback
// server (the cloud worker is started once a process): the player's hands
// at one computer's window, and the fixture that starts a computer's run.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "cloud/account.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/recording/snapshot.h"
#include "rules/save/writers.h"
#include "rules/world/rng.h"
#include "runtime/i18n.h"
#include "support/api_server.h"
#include "support/child.h"
#include "support/leak_check.h"
#include "support/support.h"
#include "ui/cloud/store.h"
#include "ui/cloud_view/dialogs.h"
#include "ui/display/display_mode.h"
#include "ui/games/test_install.h"
#include "ui/install/game_import.h"
#include "ui/menu/main_menu.h"
#include "ui/session/session.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace two_computers {

namespace fs = std::filesystem;
namespace store = ui::cloud_store;
using namespace std::chrono_literals;
using testing_support::Env;
using testing_support::TempDir;
using testing_support::write_file;

// The state hash with the draws every load makes afresh set alike.
inline std::uint64_t hash_past_draws(rules::game::Game game) {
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
    // The recovery phrase read off its dialog ("-" between its lines) and
    // the key it stands for, written to `out` as "phrase=" and "key="; the
    // dialog and the options closed after. `shown` runs while it is open.
    bool read_phrase(std::string& out, const std::function<bool()>& shown = {}) {
        if (!click_row("Recovery phrase")) return false;
        if (!until("the phrase", [] { return find(i18n::tr("Write it down.")) != nullptr; }))
            return false;
        if (shown && !shown()) return false;
        const auto key = cloud::account::load_key(*store::cloud_dir());
        std::string phrase;
        for (const auto& line : ui::cloud_view::phrase_lines(key)) {
            if (!find(line)) failed = "the phrase line not shown: " + line;
            phrase += (phrase.empty() ? "" : "-") + line;
        }
        out += "phrase=" + phrase + "\nkey=" + key.value_or("") + "\n";
        return failed.empty() && tap(SDLK_ESCAPE) && tap(SDLK_ESCAPE);
    }
    // The account of `phrase` restored in the phrase dialog of the options'
    // cloud rows, and back at the menu. `shown` runs when the dialog opens.
    bool restore(const std::string& phrase, const std::string& key,
                 const std::function<bool()>& shown = {}) {
        if (!click_row("Recovery phrase")) return false;
        if (shown && !shown()) return false;
        const auto* last = find(
            ui::cloud_view::phrase_lines(cloud::account::load_key(*store::cloud_dir())).back());
        if (!last) {
            failed = "this computer's phrase not shown";
            return false;
        }
        if (!click({last->x, last->y + 38}) || !type(phrase) || !click_text("Restore"))
            return false;
        if (cloud::account::load_key(*store::cloud_dir()) != key) {
            failed = "the restored key is not the phrase's";
            return false;
        }
        return click_text("Apply") &&
               until("the menu", [&] { return task->app().screen.id() == ui::ScreenId::MainMenu; });
    }
    // A new game with `gold` quick-saved with F5 on the world map; its state
    // hash written to `out` as "NAME=". With a pause, the map is played for
    // that long before and after the save, so the session's save and the
    // quick save are seconds apart.
    bool quick_save(std::int32_t gold, const std::string& name, std::string& out,
                    std::chrono::milliseconds pause = 0ms) {
        const auto play = [&] {
            const auto until = std::chrono::steady_clock::now() + pause;
            while (std::chrono::steady_clock::now() < until) {
                if (!frame()) return false;
                std::this_thread::sleep_for(10ms);
            }
            return true;
        };
        ui::App& app = task->app();
        app.game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        app.game->gold = gold;
        app.screen = ui::Screen(ui::screens::WorldMap{});
        if (!frame() || !play()) return false;
        sdl_events::key(SDLK_F5, true);
        if (!frame()) return false;
        out += name + "=" + std::to_string(hash_past_draws(*app.game)) + "\n";
        sdl_events::key(SDLK_F5, false);
        if (!frame()) return false;
        rules::save::finish_pending_writes();
        return play();
    }
    // A sync asked for, until every local save is in the cloud.
    bool pushed() {
        store::submit(cloud::Job::Kind::Sync, true);
        return until("the push", [] {
            const auto s = store::snapshot();
            if (!s || s->marks.empty()) return false;
            for (const auto& [path, state] : s->marks)
                if (state != cloud::select::SaveState::InCloud) return false;
            return true;
        });
    }
};

// The computers "a" and "b" in the run's language, both with the server as
// their API.
class TwoComputers : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.up());
        test_install::write(dir / "Kovendar", test_install::with_tutorial());
        for (const char* computer : {"a", "b"}) {
            write_file(dir / computer / "saves" / "settings.json",
                       std::string(R"({"language":")") + GetParam() + "\"}");
            write_file(dir / computer / "saves" / "audio.json", "{}");
            api(computer, server.url(""));
        }
    }
    void TearDown() override { test_api::expect_no_rejects(server); }
    // The step's picture in the run's language, in the test's folder.
    fs::path shot(const std::string& name) const {
        return dir / "shots" /
               (name + (std::string(GetParam()) == "ru" ? "_russian" : "") + ".png");
    }
    // The one picture that shows the phrase: its own window on the first
    // computer.
    static constexpr std::string_view PHRASE_SHOT = "phrase_window";
    // The picture without the save lists' time column, which shows the
    // clock's day and minute.
    static gfx::Image without_times(gfx::Image picture) {
        return blanked(std::move(picture), {690, 280, 260, 350});
    }
    static gfx::Image blanked(gfx::Image picture, gfx::Rect r) {
        for (auto y = std::uint32_t(r.y); y < std::uint32_t(r.y + r.h) && y < picture.height; ++y)
            for (auto x = std::uint32_t(r.x); x < std::uint32_t(r.x + r.w) && x < picture.width;
                 ++x)
                for (std::uint32_t c = 0; c < 3; ++c)
                    picture.bytes[(std::size_t{y} * picture.width + x) * 4 + c] = 0;
        return picture;
    }
    // The reviewed picture `name` of this run, `mask` applied to both.
    void same_as_reviewed(const std::string& name,
                          const std::function<gfx::Image(gfx::Image)>& mask = {}) const {
        const auto picture = gfx::read_png(shot(name));
        ASSERT_TRUE(picture) << name;
        gfx_test::same_as_reviewed(mask ? mask(*picture) : *picture,
                                   "ui/cloud_view/" + shot(name).filename().string());
    }
    // The API address a computer's next run finds in its remote configuration.
    void api(const char* computer, const std::string& address) const {
        write_file(dir / computer / "xdg" / "morvek" / "cache" / "remote-config.json",
                   R"({"schema":1,"cloud":true,"api":[")" + address + R"("]})");
    }
    Env env_of(const char* computer) const {
        return {{"XDG_CONFIG_HOME", (dir / computer / "xdg").string()},
                {"MORVEK_SAVE_DIR", (dir / computer / "saves").string()},
                {"MORVEK_CONFIG_DIR", (dir / computer / "config").string()},
                {"MORVEK_KA_DIR", (dir / "Kovendar").string()},
                {"MORVEK_HUB_DIR", (dir / computer / "hub").string()},
                {"MORVEK_TELEMETRY", "off"},
                {"HOME", (dir / "home").string()},
                {"MORVEK_LOG", (dir / computer / "morvek.log").string()}};
    }
    // A computer's run in a child process; `body` gives its report.
    static testing_support::Outcome run(const Env& env,
                                        const std::function<void(Computer&, std::string&)>& body) {
        // The child has only the forking thread: the cloud worker and the
        // session writer an earlier program run left go first, so that the
        // child starts its own.
        store::stop();
        ui::session::writer::restart();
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
    // This step's picture at `file`, and beside it (".txt") the texts it
    // shows, one a line; the pointer rests first on the middle of the
    // screen's lower half, where the windows have no row to light.
    static bool shoot(Computer& c, const fs::path& file) {
        sdl_events::mouse({640, 600}, std::nullopt);
        if (!c.frame() || !c.frame() || !c.frame()) return false;
        fs::create_directories(file.parent_path());
        if (!gfx::write_png(file, gfx::read_screen()).has_value())
            c.failed = "no picture " + file.string();
        std::string texts;
        for (const auto& d : ui::text_probe::LOG.slot()) texts += d.text + "\n";
        write_file(fs::path(file.string() + ".txt"), texts);
        return c.failed.empty();
    }
    // The shared search over both computers' folders, the runs' logs, the
    // texts of the pictures in dir/shots and what the server received; the
    // account's key is kept in a key file of each computer.
    void expect_no_leaks(const std::vector<const testing_support::Outcome*>& runs,
                         const std::string& key, const std::string& phrase) const {
        auto secrets = leak_check::account(key, phrase);
        for (auto& h : leak_check::home((dir / "home").string())) secrets.push_back(h);
        leak_check::Search search(secrets);
        search.files(dir / "a").files(dir / "b").received(server.requests());
        for (const auto* r : runs) search.log("a run's log", r->err);
        if (fs::exists(dir / "shots")) {
            for (const auto& e : fs::directory_iterator(dir / "shots")) {
                if (e.path().extension() != ".txt") continue;
                const std::string texts = testing_support::read_file(e.path());
                if (e.path().filename() ==
                    shot(std::string(PHRASE_SHOT)).filename().string() + ".txt")
                    search.phrase_window(e.path().string(), texts);
                else
                    search.picture(e.path().string(), texts);
            }
        }
        leak_check::expect_none(search);
        EXPECT_EQ(search.key_files().size(), 2u) << "one key file on each computer";
    }
    // The value of "name=value" in a child's report.
    static std::string value_of(const std::string& out, const std::string& name) {
        const auto at = out.find(name + "=");
        if (at == std::string::npos) return {};
        const auto end = out.find('\n', at);
        return out.substr(at + name.size() + 1, end - at - name.size() - 1);
    }

    test_api::Server server;
    TempDir dir;
};

}  // namespace two_computers
