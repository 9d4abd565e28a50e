// The update window in the program: the offer over the main menu of a real
// offscreen run that checks the loopback server's feed, put off with
// "Later"; the offer taken, in English and Russian: the download, the new
// program swapped into a program folder of the test's, the menu's line and
// "Restart now" starting it, or a download whose digest is not the listed one
// refused; and the reviewed pictures of the staged offer (desktop and phone
// layout), of a failed install and of the menu line once installed.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../menu/menu_art_fixture.h"
#include "../menu/menu_services_fake.h"
#include "../shell/forget_window.h"
#include "../shell/staged_run.h"
#include "../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "net/http/sha256.h"
#include "net/remote_config/config.h"
#include "net/update/install.h"
#include "net/update/state.h"
#include "runtime/i18n.h"
#include "support/api_server.h"
#include "support/leak_check.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/display_mode.h"
#include "ui/draw/pan_fake.h"
#include "ui/input/pointer.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/exit.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/language.h"
#include "ui/text/script_font.h"
#include "ui/text/text_probe.h"
#include "ui/update/update_view.h"

namespace {
namespace update_program_tests {

namespace fs = std::filesystem;
namespace view = ui::update_view;
using testing_support::EnvVar;
using testing_support::TempDir;
using testing_support::write_file;
using update::Status;

// Puts the window's flags, its scroll offset and the update status back to the idle start. They
// are held outside the fixtures, so both fixtures call this in SetUp and TearDown; otherwise a
// LATER or SCROLL set by one test would carry into the next.
void reset_view() {
    view::STARTED.slot() = false;
    view::BY_HAND.slot() = false;
    view::LATER.slot() = false;
    view::ASKED.slot() = false;
    view::TOLD.slot() = false;
    view::SCROLL.slot() = 0;
    update::set({Status::Idle{}});
}

// This run's picture, kept to look at in MORVEK_TEST_SHOTS, else in the kept
// folder once the test has failed.
void keep(const gfx::Image& picture, const std::string& name) {
    const char* shots = std::getenv("MORVEK_TEST_SHOTS");
    // A passing run with no shots folder named writes nothing. Since the failure check is made at
    // the time of the call, a picture kept before the first failed expectation is not written in
    // that case.
    if (!shots && !::testing::Test::HasFailure()) return;
    const fs::path dir = shots ? fs::path(shots) : testing_support::kept_dir();
    (void)gfx::write_png(dir / (name + ".png"), picture);
}

// The real start-up in an offscreen window of 1280 x 800 with the menu art;
// the remote configuration's kept copy names the loopback server's feed and
// MORVEK_UPDATE_AS makes this run 1.7.0.
class UpdateOffer : public ::testing::Test {
  protected:
    // The order matters: the server must be up before its feed address is written into the kept
    // configuration, and the files must be in place before a test builds its Task and calls
    // startup, which works from them.
    void SetUp() override {
        ASSERT_TRUE(server.up());
        menu_art::write(dir / "art", true);
        write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        write_file(dir / "saves" / "audio.json", "{}");
        server.release("v1.8.0",
                       "### Added\n- The update window shows what changed.\n- Notes scroll.\n"
                       "### Fixed\n- A fallen squad keeps its items.",
                       "/morvek");
        // This path lies under the folder that the `config` member sets as XDG_CONFIG_HOME, so the
        // run finds this file and not one in the developer's own configuration.
        write_file(dir / "config" / "morvek" / "cache" / "remote-config.json",
                   R"({"schema":1,"update_feed":[")" + server.feed_url() + R"("]})");
        ASSERT_TRUE(gfx_test::open_test_window(1280, 800));
        sharp_test::reset_context();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        reset_view();
    }
    // The rejected requests are checked and the leak search made first, while the server's
    // requests and the folder's files can still be read. Then the shared state goes back, with the
    // window's leftovers forgotten before the window is closed.
    void TearDown() override {
        test_api::expect_no_rejects(server);
        // HOME may be unset, and a std::string must not be built from a null pointer, so an empty
        // string takes its place.
        const char* home = std::getenv("HOME");
        leak_check::Search search(leak_check::home(home ? home : ""));
        search.files(dir.path()).received(server.requests());
        leak_check::expect_none(search);
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui_test::forget_window();
        gfx::close_window();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
        reset_view();
        remote_config::testing::reset();
    }
    // Wraps the environment lookup of the quiet hooks: one name is answered with this test's art
    // folder, every other goes on to the former lookup. Both `real` and `art` are captured by
    // value, because the returned hook is used after this function has ended.
    ui::TaskHooks hooks() {
        ui::TaskHooks h = ui_test::quiet_hooks();
        const auto real = h.env;
        const std::string art = (dir / "art").string();
        h.env = [real, art](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "MORVEK_MENU_ART_DIR") return art;
            return real(name);
        };
        return h;
    }
    // A click takes three frames: the pointer moves there, the button goes down, the button comes
    // up. Each frame must return true, so this does not suit a click that ends the run. A failed
    // ASSERT leaves this helper alone, not the test that called it.
    static void click(ui::Task& task, gfx::Vec2 at) {
        gfx::input_mut().mouse = at;
        ASSERT_TRUE(task.frame());
        gfx::input_mut().buttons_held = 1;
        gfx::input_mut().buttons_pressed = 1;
        ASSERT_TRUE(task.frame());
        gfx::input_mut().buttons_held = 0;
        gfx::input_mut().buttons_released = 1;
        ASSERT_TRUE(task.frame());
    }
    // Where the text was drawn in the last frame.
    static std::optional<gfx::Vec2> drawn(std::string_view text) {
        // The whole logged text must match, and the first match wins. The point is the middle of
        // the text, as y is the baseline: x 100, width 40, y 50 and ascent 12 give (120, 44),
        // which a test can pass straight to click. Text that was not drawn gives nullopt.
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }

    test_api::Server server;
    // Declared before the environment variables, whose values are paths built from it. Members are
    // destroyed in reverse order, so the variables are put away before the folder they point into.
    TempDir dir;
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    EnvVar config{"XDG_CONFIG_HOME", (dir / "config").string()};
    EnvVar as{"MORVEK_UPDATE_AS", "1.7.0"};
};

TEST_F(UpdateOffer, ShownOverTheMenuAndPutOff) {
    // The tests find buttons and texts through the text log, so logging is switched on before the
    // first frame is drawn.
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ui::display::state().nudges = 2;
    ASSERT_FALSE(ui::clock::fixed_step());
    bool up = false;
    // The answer to the check arrives while frames run, so the test polls. With 1500 rounds of 10
    // ms it waits about 15 seconds plus the time of the frames, and stops at the first frame with
    // the window up.
    for (int i = 0; i < 1500 && !up; ++i) {
        ASSERT_TRUE(task.frame());
        up = task.app().update_window;
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up) << "the check found 1.8.0";
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    // One more frame with the window up, so that the log and the picture read below show it drawn
    // and do not rest on the flag alone.
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(drawn("A new version of Morvek"));
    EXPECT_TRUE(drawn("Morvek 1.8.0"));
    const auto later = drawn("Later");
    ASSERT_TRUE(later);
    keep(gfx::read_screen(), "update_offer");
    const std::vector<test_https::Request> asked = server.requests();
    ASSERT_FALSE(asked.empty());
    // The feed must be the first thing asked for; the loop at the end of the test then checks that
    // no other path followed.
    EXPECT_EQ(asked.front().path, "/feed.json");

    click(task, *later);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    EXPECT_FALSE(task.app().update_window);
    EXPECT_TRUE(view::LATER.slot());
    // Putting the offer off keeps the status: the release is still Available, and LATER is what
    // records the player's answer.
    EXPECT_TRUE(update::status().is<Status::Available>());
    EXPECT_FALSE(drawn("A new version of Morvek"));
    keep(gfx::read_screen(), "update_later");
    // The status would still allow an offer during these 30 frames, so a window that ignored LATER
    // would have the time to come back.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    EXPECT_FALSE(task.app().update_window) << "put off for the rest of the run";

    // "Check now" of the options brings a new offer; Escape puts it off again.
    view::check_by_hand();
    // The flag is cleared because the first offer left it true, and the loop below would end
    // without running a single frame.
    up = false;
    for (int i = 0; i < 1500 && !up; ++i) {
        ASSERT_TRUE(task.frame());
        up = task.app().update_window;
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up);
    // The key goes into the input that the next frame reads. The menu staying on screen afterwards
    // shows that Escape closed the window and did not also act on the menu beneath.
    gfx::input_mut().pressed.push_back(gfx::Key::Escape);
    ASSERT_TRUE(task.frame());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    EXPECT_FALSE(task.app().update_window);
    EXPECT_TRUE(view::LATER.slot());
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu) << "Escape went to the window";
    ui::text_probe::detail::FORCE_ON.slot() = false;
    // Nothing was downloaded: only the feed was asked for.
    for (const auto& r : server.requests()) EXPECT_EQ(r.path, "/feed.json");
}

// The offer taken, in the settings' language. The program is a file of the
// test's folder; the release's file comes slowly (/drip: 20 bytes over a
// second) so the download is seen; SHA256SUMS lists `listed` for it.
class UpdateWalk : public UpdateOffer, public ::testing::WithParamInterface<const char*> {
  protected:
    // The base fixture runs first, then its English settings and its release are replaced. That is
    // early enough, as nothing reads them before a test calls take_offer, which does the start-up.
    void SetUp() override {
        UpdateOffer::SetUp();
        write_file(dir / "saves" / "settings.json",
                   std::string(R"({"language":")") + GetParam() + "\"}");
        offer("/drip/morvek");
        write_file(program, "the running program");
        // The exact mode is set so that the test of the swap can check that the new program ends
        // up with 0755 too.
        fs::permissions(program, fs::perms(0755), fs::perm_options::replace);
        // Directs the installation at the file in the test's folder; without this the swap would
        // not be aimed at it. TearDown takes the redirection back before the base fixture cleans
        // up.
        update::testing::set_program(program);
    }
    void TearDown() override {
        update::testing::reset_program();
        UpdateOffer::TearDown();
    }
    // The feed's release, its file at `file` of the server.
    void offer(const std::string& file) {
        server.release("v1.8.0", "### Fixed\n- A fallen squad keeps its items.", file);
    }
    // Sets the digest the server lists for the release's file. Tests call it before take_offer, so
    // the list is ready when the download is checked.
    void list(const std::string& digest) { server.sums(digest); }
    static std::string release_bytes_digest() {
        // The same 20 bytes that the slow path sends; the installed program is later compared with
        // this very string. Changing the server's filler byte or its length means changing it here
        // and there as well.
        const std::string bytes(20, 'd');
        return update::sha256_hex(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    template <class F>
    static bool frames_until(ui::Task& task, F done) {
        // Runs a frame, then asks `done`, then sleeps 10 ms. False means either that the run ended
        // or that about 15 seconds of waiting passed without the condition coming true.
        for (int i = 0; i < 1500; ++i) {
            if (!task.frame()) return false;
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Every text drawn in the last frame, one after another.
    static std::string all_drawn() {
        // The pieces are joined with a space, so a word or digest can be looked for without
        // knowing which line of a wrapped body holds it. It is found only if it was drawn in one
        // piece.
        std::string out;
        for (const auto& d : ui::text_probe::LOG.slot()) out += d.text + " ";
        return out;
    }
    // The start-up up to the offer and its "Update" clicked.
    void take_offer(ui::Task& task) {
        // A failed ASSERT in here returns from this function only, so each caller checks
        // HasFatalFailure straight after and leaves the test itself.
        task.startup();
        ui::display::state().nudges = 2;
        ASSERT_TRUE(frames_until(task, [&] { return task.app().update_window; }));
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
        ASSERT_TRUE(task.frame());
        // Translated after the start-up, which has by then taken the language from the settings;
        // asking earlier could give the text of another language.
        const std::string title(i18n::tr("A new version of Morvek"));
        EXPECT_TRUE(drawn(title)) << title;
        const auto update = drawn(std::string(i18n::tr("Update")));
        ASSERT_TRUE(update);
        keep(gfx::read_screen(), std::string("update_walk_offer_") + GetParam());
        click(task, *update);
        ASSERT_TRUE(task.frame());
    }
    // With the step "installed" and the parameter "ru" this gives "update_walk_installed_ru", so
    // the two languages do not overwrite each other's pictures.
    std::string shot(const char* step) const {
        return std::string("update_walk_") + step + "_" + GetParam();
    }

    fs::path program = dir / "app" / "morvek";
};

TEST_P(UpdateWalk, TakenOfferIsDownloadedCheckedAndSwappedIn) {
    // The listed digest is that of the bytes the server sends, so the check after the download
    // passes and the swap goes ahead.
    list(release_bytes_digest());
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    take_offer(task);
    if (HasFatalFailure()) return;

    // While the file comes the options row says so, in the player's language.
    ASSERT_TRUE(update::status().is<Status::Downloading>());
    // take_offer returns a frame or so after the click, while the file takes about a second to
    // come. That gap is what lets the test see the Downloading status with the window closed.
    EXPECT_FALSE(task.app().update_window) << "the game goes on during the download";
    const std::string downloading = i18n::fill(i18n::tr("Downloading {v}…"), {{"v", "1.8.0"}});
    EXPECT_EQ(view::status_label(), downloading);
    // The comparison above has translations on both sides and would hold even if the text came
    // back in English. The literal makes sure that the Russian one is really used.
    if (std::string_view(GetParam()) == "ru") {
        EXPECT_EQ(downloading, "Скачиваем 1.8.0…");
    }

    // Installed: the window reports it over the menu, and OK leaves the
    // menu's line for the next start.
    ASSERT_TRUE(frames_until(task, [&] { return task.app().update_window; }));
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(update::status().is<Status::Installed>());
    EXPECT_TRUE(drawn(std::string(i18n::tr("Update installed"))));
    EXPECT_TRUE(drawn(std::string(i18n::tr("Restart now"))));
    keep(gfx::read_screen(), shot("installed"));
    // After the swap the program's path holds the new bytes, the former program is kept at
    // old_path, and the staged file is gone because it became the program.
    EXPECT_EQ(testing_support::read_file(program), std::string(20, 'd'));
    EXPECT_EQ(testing_support::read_file(update::old_path(program)), "the running program");
    // The mask leaves just the permission bits for the comparison with 0755.
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::mask, fs::perms(0755));
    EXPECT_FALSE(fs::exists(update::staged_path(program)));
    const auto ok = drawn(std::string(i18n::tr("OK")));
    ASSERT_TRUE(ok);
    click(task, *ok);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    EXPECT_FALSE(task.app().update_window);
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    EXPECT_TRUE(drawn(
        i18n::fill(i18n::tr("Morvek {v} is installed and starts next time"), {{"v", "1.8.0"}})));
    EXPECT_EQ(view::status_label(), i18n::fill(i18n::tr("{v} starts next time"), {{"v", "1.8.0"}}));
    keep(gfx::read_screen(), shot("menu_line"));
    ui::text_probe::detail::FORCE_ON.slot() = false;
}

TEST_P(UpdateWalk, DownloadOfAnotherDigestIsRefusedAndTheProgramStays) {
    // 64 characters is the length of a SHA-256 digest in hex, so the entry has the right form and
    // differs from the real digest in value alone.
    const std::string listed(64, '0');
    list(listed);
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    take_offer(task);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(frames_until(task, [&] { return task.app().update_window; }));
    ASSERT_TRUE(task.frame());
    // A copy is kept in `now` because get returns a pointer into the status it is called on;
    // `failed` must stay valid for the checks below.
    const Status now = update::status();
    const auto* failed = now.get<Status::InstallFailed>();
    ASSERT_TRUE(failed);
    const std::string why = "SHA-256 " + release_bytes_digest() + " is not the release's " + listed;
    EXPECT_EQ(failed->why, why);
    EXPECT_TRUE(drawn(std::string(i18n::tr("Update failed"))));
    // The body names the version and both digests, in the player's language.
    const std::string shown = all_drawn();
    // Filling {why} with an empty text leaves the sentence around the reason. Only its first word
    // is looked for, as the body is broken into lines; in English the lead is "Morvek 1.8.0 could
    // not be installed: " and the word is "Morvek".
    const std::string lead = i18n::fill(i18n::tr("Morvek {v} could not be installed: {why}"),
                                        {{"v", "1.8.0"}, {"why", ""}});
    const std::string first_word = lead.substr(0, lead.find(' '));
    EXPECT_NE(shown.find(first_word), std::string::npos) << shown;
    EXPECT_NE(shown.find(release_bytes_digest()), std::string::npos) << shown;
    EXPECT_NE(shown.find(listed), std::string::npos) << shown;
    EXPECT_EQ(view::status_label(), std::string(i18n::tr("Could not update")));
    keep(gfx::read_screen(), shot("refused"));
    // Nothing installed and nothing left behind.
    EXPECT_EQ(testing_support::read_file(program), "the running program");
    // No old copy means that the running program was never moved aside, and no staged file means
    // that the refused download was removed.
    EXPECT_FALSE(fs::exists(update::old_path(program)));
    EXPECT_FALSE(fs::exists(update::staged_path(program)));
    const auto ok = drawn(std::string(i18n::tr("OK")));
    ASSERT_TRUE(ok);
    click(task, *ok);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    EXPECT_FALSE(task.app().update_window);
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    ui::text_probe::detail::FORCE_ON.slot() = false;
}

// "Restart now" ends the run through the real exit, which starts the new
// program in place of the old.
TEST_P(UpdateWalk, RestartNowStartsTheNewProgram) {
    // The new program creates this file when it runs, so its existence is the sign that the
    // restart took place.
    const fs::path started = dir / "started";
    // Written aside and renamed, so the file is whole once it is there.
    const std::string script = "#!/bin/sh\necho \"$0\" > '" + started.string() + ".part' && mv '" +
                               started.string() + ".part' '" + started.string() + "'\n";
    // The release's file is now a shell script. It writes the path it was started by, its $0,
    // which lets the end of the test tell where the new program was run from.
    write_file(server.root() / "morvek", script);
    // Replaces the slow release set up by the fixture; the digest listed next is taken over the
    // script's own bytes to match.
    offer("/morvek");
    list(update::sha256_hex(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(script.data()), script.size())));
    // Clears a restart request that an earlier test may have left; the same call at the end keeps
    // this test's request from reaching a later exit.
    update::testing::reset_restart();
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::GfxHost host;
    bool exited = false;
    // The exit hook passes on to the real ui::exit_with, but with a terminate that does nothing.
    // The exit's work is done, the test process lives on, and `exited` tells the loop below to
    // stop.
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks([&](ui::App& app, std::string_view why) {
                      exited = true;
                      ui::ExitHooks quiet;
                      quiet.log = [](std::string_view) {};
                      quiet.step = [](std::string_view) {};
                      quiet.profiling = [] { return false; };
                      quiet.terminate = [](int) {};
                      ui::exit_with(app, why, quiet);
                  }));
    take_offer(task);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(frames_until(task, [&] { return task.app().update_window; }));
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(update::status().is<Status::Installed>());
    const auto restart = drawn(std::string(i18n::tr("Restart now")));
    ASSERT_TRUE(restart);
    // Installing swaps the file and starts nothing; the start belongs to the exit that the button
    // asks for.
    EXPECT_FALSE(fs::exists(started)) << "nothing starts before the exit";
    // The frame of the release ends the run.
    gfx::input_mut().mouse = *restart;
    // The steps of click are written out here because click demands that each frame return true,
    // and the frame that handles the release ends this run.
    ASSERT_TRUE(task.frame());
    gfx::input_mut().buttons_held = 1;
    gfx::input_mut().buttons_pressed = 1;
    ASSERT_TRUE(task.frame());
    gfx::input_mut().buttons_held = 0;
    gfx::input_mut().buttons_released = 1;
    // The result is dropped, since a false from the ending frame is expected. Up to five frames
    // are allowed for the exit hook to be called.
    for (int i = 0; i < 5 && !exited; ++i) (void)task.frame();
    ui::text_probe::detail::FORCE_ON.slot() = false;
    ASSERT_TRUE(exited) << "the run ended";
    // The new program is a process of its own and needs time to write its file; the wait is up to
    // 300 rounds of 10 ms, about 3 seconds.
    for (int i = 0; i < 300 && !fs::exists(started); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(started)) << "the new program was started";
    // The script was started by the program's own path, not that of a staged or old file. The line
    // break comes from echo.
    EXPECT_EQ(testing_support::read_file(started), program.string() + "\n");
    update::testing::reset_restart();
}

// The parameter goes into the settings file and the picture names, so each UpdateWalk test runs
// once in English and once in Russian, each time with a fresh folder and server.
INSTANTIATE_TEST_SUITE_P(Languages, UpdateWalk, ::testing::Values("en", "ru"));

// One snapshot run of the staged update offer at `size`, from a copy of the
// program in a folder of its own.
gfx::Image staged_picture(const TempDir& dir, const std::string& name, const std::string& size,
                          std::optional<std::string> dp) {
    std::map<std::string, std::string> vars = {{"MORVEK_SIZE", size}, {"MORVEK_SCENE", "update"}};
    if (dp) vars["MORVEK_DP"] = *dp;
    const fs::path copy = dir / "app" / "morvek";
    // The cases share one folder, so the program is copied for the first of them and used again by
    // the others.
    if (!fs::exists(copy)) {
        fs::create_directories(copy.parent_path());
        fs::copy_file(testing_support::program(), copy);
    }
    return staged_run::picture(dir, name, vars, copy);
}

TEST(UpdateStaged, ReviewedPictures) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string language;
        std::string size;
        std::optional<std::string> dp;
    };
    for (const Case& c : {Case{"update_staged", "en", "1280x800", std::nullopt},
                          Case{"update_staged_russian", "ru", "1280x800", std::nullopt},
                          Case{"update_staged_phone", "en", "800x1280", "1.5"}}) {
        SCOPED_TRACE(c.name);
        // Rewritten for each case before its run, as the language reaches the program through this
        // file in the shared folder.
        write_file(dir / "saves" / "settings.json", R"({"language":")" + c.language + R"("})");
        const gfx::Image shot = staged_picture(dir, c.name, c.size, c.dp);
        // A picture of width 0 means that the run gave none. There is nothing to compare, and the
        // remaining cases still get their turn.
        if (shot.width == 0) continue;
        gfx_test::same_as_reviewed(shot, "ui/update/" + c.name + ".png");
    }
}

// The window and the menu line drawn alone with the built-in faces.
class UpdatePictures : public ::testing::Test {
  protected:
    pan_test::Frame pan_frame;
    void SetUp() override {
        // The clock is put on fixed values, a step of 0.1 and frame count 3, so that whatever
        // moves with time looks the same in each run. The former flag is remembered for TearDown
        // to put back.
        shot_ = ui::clock::SHOT.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(0.1);
        ui::clock::FRAMES.store(3);
        ASSERT_TRUE(gfx_test::open_test_window(1280, 800));
        ui_test::forget_window();
        // A bare pointer to a member of this fixture; TearDown must clear it before the fixture is
        // destroyed.
        ui::chrome::detail::PRELOADER.slot() = &store;
        // The lookup answers nullopt for every name, so no font file is named and the pictures do
        // not depend on the fonts of the machine.
        ui::fonts::load([](const char*) { return std::optional<std::string>{}; },
                        [](std::string_view) {});
        *ui::script_font::CHAIN.slot().borrow() = ui::script_font::Chain::make({}, nullptr);
        reset_view();
    }
    void TearDown() override {
        // Waits for loads still under way before the store is detached. The fonts are then
        // released while the window is open, and the window is closed after them.
        store.wait_idle();
        ui_test::forget_window();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
        ui::widgets::FONT.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
        gfx::close_window();
        ui::clock::SHOT.store(shot_);
        ui::clock::FRAMES.store(0);
        reset_view();
    }
    template <class F>
    static gfx::Image picture(F&& draw) {
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        gfx::next_frame();
        gfx::clear_background(gfx::BLACK);
        // Input is emptied and the pointer put outside the window, so nothing is drawn as hovered.
        // It happens before `draw`, so a test that needs a key or the wheel must set it inside
        // `draw`, or it is wiped here.
        gfx::input_mut() = {};
        gfx::input_mut().mouse = {-10, -10};
        draw();
        // Sends the batched drawing out before the pixels are read back; without it the picture
        // could lack the last things drawn.
        gfx::flush();
        return gfx_test::screen_top_left(1280, 800);
    }
    // A release without notes; NotesScroll adds its own to a copy.
    static update::Release release() {
        update::Release r;
        r.version = {1, 8, 0};
        r.page = "https://example.com/r/1.8.0";
        return r;
    }

    bool shot_ = false;
    // Declared before `store`, which is built from it; swapping the two would hand the store a
    // pointer not yet made.
    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    ka::preload::Preloader store{seam, false};
};

TEST_F(UpdatePictures, FailedInstall) {
    update::set({Status::InstallFailed{
        release(),
        "SHA-256 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08 is "
        "not the release's 0000000000000000000000000000000000000000000000000000000000000000"}});
    view::ASKED.slot() = true;
    update::Mode mode = update::Mode::Ask;
    const gfx::Image shot = picture([&] { (void)view::frame(mode, true); });
    gfx_test::same_as_reviewed(shot, "ui/update/update_failed.png");
    // Drawing the failure is not the same as the player having answered it, so the flag must still
    // be false after one frame without input.
    EXPECT_FALSE(view::TOLD.slot());
}

// However long the failure text, the body shows 5 lines (8 on the phone
// layout).
TEST_F(UpdatePictures, TheBodyKeepsToItsLines) {
    std::string why;
    // 80 times 32 characters make 2560, far more than 5 or 8 lines can show, so the body has to be
    // cut in both layouts.
    for (int i = 0; i < 80; ++i) why += "curl: (35) the handshake failed ";
    update::set({Status::InstallFailed{release(), why}});
    view::ASKED.slot() = true;
    ui::text_probe::detail::FORCE_ON.slot() = true;
    // Each entry holds the DP value, the size of the body text and the line limit. With DP 1.5 the
    // size 22.5 is already in pixels; with DP 0 the 14 is still multiplied by chrome::k().
    for (const auto& [dp, size, lines] :
         std::vector<std::tuple<float, float, std::size_t>>{{0.0f, 14.0f, 5}, {1.5f, 22.5f, 8}}) {
        ui::display::DP.store(dp);
        update::Mode mode = update::Mode::Ask;
        (void)picture([&] {
            // Emptied just before the window is drawn, so that the lines of the desktop pass are
            // not counted again in the phone pass.
            ui::text_probe::LOG.slot().clear();
            (void)view::frame(mode, true);
        });
        // Each line is drawn twice, its shadow a little right and below.
        const float drawn = dp > 0.0f ? size : size * ui::chrome::k();
        // Finds the left edge of the body among the texts of its size. The shadow lies further
        // right, so asking for exactly this x drops it: with a line at 100 and its shadow at 101,
        // only the first counts. The exact comparison works because `left` is copied from one of
        // the same values.
        float left = 1e9f;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (std::abs(d.size - drawn) < 0.01f) left = std::min(left, d.x);
        // A set, so texts that share a baseline count as one line.
        std::set<float> baselines;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (std::abs(d.size - drawn) < 0.01f && d.x == left) baselines.insert(d.y);
        EXPECT_EQ(baselines.size(), lines) << "DP " << dp;
    }
    // DP is shared with the tests that follow, which expect the desktop layout.
    ui::display::DP.store(0.0f);
    ui::text_probe::detail::FORCE_ON.slot() = false;
}

// Long notes scroll by the arrow keys and the wheel over the panel, never
// above the top or past the end.
TEST_F(UpdatePictures, NotesScroll) {
    update::Release r = release();
    r.notes.push_back(update::Note::of_version(r.version));
    // With the version heading this makes 41 notes, more than the panel shows at once, so there is
    // something to scroll.
    for (int i = 0; i < 40; ++i)
        r.notes.push_back(update::Note::bullet("A change of the release."));
    update::set({Status::Available{r}});
    update::Mode mode = update::Mode::Ask;
    // Draws one frame with at most one key and one turn of the wheel, and returns the scroll
    // offset after it. The pointer is at the middle of the 1280 x 800 screen, over the panel, as
    // the wheel needs. SWALLOWED is cleared so that a mark from the frame before cannot block this
    // input.
    const auto step = [&](std::optional<gfx::Key> key, float wheel) {
        (void)picture([&] {
            if (key) gfx::input_mut().pressed.push_back(*key);
            gfx::input_mut().mouse = {640, 400};
            gfx::input_mut().wheel = {0, wheel};
            ui::widgets::SWALLOWED.slot() = false;
            (void)view::frame(mode, true);
        });
        return view::SCROLL.slot();
    };
    const float row = 18 * ui::chrome::k();
    EXPECT_FLOAT_EQ(step(std::nullopt, 0), 0);
    // Already at the top, so Up must leave the offset at 0 and not make it negative.
    EXPECT_FLOAT_EQ(step(gfx::Key::Up, 0), 0);
    EXPECT_FLOAT_EQ(step(gfx::Key::Down, 0), 3 * row);
    // A negative wheel goes down: one notch adds three rows to the three from the Down key, making
    // 6, and the opposite notch below takes them off again.
    EXPECT_FLOAT_EQ(step(std::nullopt, -1), 6 * row);
    EXPECT_FLOAT_EQ(step(std::nullopt, 1), 3 * row);
    float end = 0;
    // From row 3, 20 presses ask for 60 rows more, past the end of the 41 notes. The offset
    // therefore stops at its limit, which the next turn of the wheel confirms by not moving it.
    for (int i = 0; i < 20; ++i) end = step(gfx::Key::Down, 0);
    EXPECT_GT(end, 6 * row);
    EXPECT_FLOAT_EQ(step(std::nullopt, -5), end);
    // Ten turns of 3 notches ask for 90 rows up, more than the whole way back, so the offset has
    // to stop at 0.
    for (int i = 0; i < 10; ++i) step(std::nullopt, 3);
    EXPECT_FLOAT_EQ(view::SCROLL.slot(), 0);
    EXPECT_EQ(mode, update::Mode::Ask);
    EXPECT_FALSE(view::LATER.slot() || view::ASKED.slot()) << "scrolling answers nothing";
}

TEST_F(UpdatePictures, MenuLineOnceInstalled) {
    update::set({Status::Installed{release()}});
    menu_test::FakeMenu services;
    // The menu draws the update line through this service, so the picture shows the line in its
    // real place among the menu's other parts.
    services.line = [] { view::title_line(); };
    const gfx::Image shot =
        picture([&] { (void)ui::main_menu::frame(false, {}, std::nullopt, false, services); });
    gfx_test::same_as_reviewed(shot, "ui/update/update_menu_line.png");
}

}  // namespace update_program_tests
}  // namespace
