// The demo program's main menu as the player meets it: its pictures at
// 1280 × 800 with made-up menu art and with none, in Russian, sideways and
// upright on a touch screen; and, in a real offscreen window, where its
// items lead (the install box's archive picker through a stand-in zenity
// among them) and the language key kept for the next start.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../games/test_install.h"
#include "../shell/forget_window.h"
#include "../shell/task_fixture.h"
#include "../windows/town/town_program.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "ka/install/locate.h"
#include "menu_art_fixture.h"
#include "menu_services_fake.h"
#include "net/gdrive/links.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "telemetry/hub.h"
#include "telemetry/worker.h"
#include "ui/audio/engine.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/core/screen.h"
#include "ui/display/display_mode.h"
#include "ui/draw/crt.h"
#include "ui/draw/pan.h"
#include "ui/draw/render_cache.h"
#include "ui/games/scenario_list.h"
#include "ui/hub/ads.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/cursor.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/menu/not_found.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/language.h"
#include "ui/text/script_font.h"
#include "ui/text/text_probe.h"

namespace {
namespace main_menu_program_tests {

namespace fs = std::filesystem;
using testing_support::TempDir;

// One run of the program on the offscreen driver that ends with a picture
// of its sixth frame. `save_dir` holds "settings.json"; `art` the menu art.
gfx::Image program_picture(const TempDir& dir, const fs::path& save_dir,
                           std::optional<fs::path> art, const std::string& size,
                           std::optional<std::string> dp, const std::string& name,
                           std::optional<fs::path> ads = std::nullopt) {
    const std::string shot = (dir / (name + ".png")).string();
    std::map<std::string, std::string> vars = {{"SDL_VIDEODRIVER", "offscreen"},
                                               {"MORVEK_SAVE_DIR", save_dir.string()},
                                               {"MORVEK_SIZE", size},
                                               {"MORVEK_SNAPSHOT", shot},
                                               {"MORVEK_SNAPSHOT_FRAMES", "6"},
                                               {"MORVEK_LOG", (dir / (name + ".log")).string()},
                                               {"XDG_CONFIG_HOME", (dir / "config").string()},
                                               {"HOME", dir.path().string()},
                                               {"PATH", "/usr/bin:/bin"}};
    if (art) vars["MORVEK_MENU_ART_DIR"] = art->string();
    if (dp) vars["MORVEK_DP"] = *dp;
    if (ads) vars["MORVEK_ADS_DIR"] = ads->string();
    std::vector<std::string> env;
    for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A copy in the test's folder: the install box names the program's
    // folder, the same on every machine but for the temporary name.
    const fs::path copy = dir / "app" / "morvek";
    if (!fs::exists(copy)) {
        fs::create_directories(copy.parent_path());
        fs::copy_file(testing_support::program(), copy);
    }
    std::string program = copy.string();
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    auto picture = gfx::read_png(shot);
    EXPECT_TRUE(picture) << name << ": " << (picture ? "" : picture.error());
    return picture ? *picture : gfx::Image{};
}

using ui_test::forget_window;

// A promotion folder: a picture of gold and blue bands, 240 × 120, with its
// captions and link.
void write_promo(const fs::path& root) {
    gfx::Image picture{240, 120, std::vector<std::uint8_t>(std::size_t{240} * 120 * 4)};
    for (std::uint32_t y = 0; y < 120; ++y) {
        for (std::uint32_t x = 0; x < 240; ++x) {
            std::uint8_t* px = &picture.bytes[(std::size_t{y} * 240 + x) * 4];
            const bool gold = (x / 30 + y / 30) % 2 == 0;
            px[0] = gold ? 230 : 40;
            px[1] = gold ? 180 : 70;
            px[2] = gold ? 60 : 150;
            px[3] = 255;
        }
    }
    fs::create_directories(root / "Winter Sale");
    ASSERT_TRUE(gfx::write_png(root / "Winter Sale" / "picture.png", picture));
    testing_support::write_file(root / "Winter Sale" / "ad.ini",
                                "url=https://example.org/winter?from=menu\nimage=picture.png\n"
                                "caption_ru=Зимняя распродажа карт\n"
                                "caption_en=The winter sale of maps\n");
}

void same_as_reviewed(const gfx::Image& shot, const std::string& name) {
    gfx_test::same_as_reviewed(shot, "ui/menu/" + name + ".png");
}

TEST(MenuProgram, ReviewedPictures) {
    TempDir dir;
    menu_art::write(dir / "art", false);
    struct Case {
        std::string name;
        bool art;
        std::string language;
        std::string size;
        std::optional<std::string> dp;
    };
    const Case cases[] = {
        {"menu_no_install", false, "en", "1280x800", std::nullopt},
        {"menu_art", true, "en", "1280x800", std::nullopt},
        {"menu_russian", true, "ru", "1280x800", std::nullopt},
        {"menu_russian_no_install", false, "ru", "1280x800", std::nullopt},
        {"menu_sideways", true, "en", "1280x800", "1.5"},
        {"menu_upright", true, "en", "800x1280", "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path saves = dir / ("saves_" + c.name);
        testing_support::write_file(saves / "settings.json",
                                    R"({"language":")" + c.language + R"("})");
        const gfx::Image shot =
            program_picture(dir, saves, c.art ? std::optional<fs::path>(dir / "art") : std::nullopt,
                            c.size, c.dp, c.name);
        if (shot.width == 0) continue;
        same_as_reviewed(shot, c.name);
    }
}

// The fixture promotion on the desktop, upright with the ovals reaching the
// bottom band, and sideways.
TEST(MenuProgram, ReviewedPromotions) {
    TempDir dir;
    menu_art::write(dir / "art", false);
    write_promo(dir / "ads");
    struct Case {
        std::string name;
        std::string size;
        std::optional<std::string> dp;
    };
    const Case cases[] = {
        {"menu_promo_desktop", "1280x800", std::nullopt},
        {"menu_promo_upright", "1080x1920", "2.75"},
        {"menu_promo_sideways", "1920x1080", "2.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path saves = dir / ("saves_" + c.name);
        testing_support::write_file(saves / "settings.json", R"({"language":"en"})");
        const gfx::Image shot =
            program_picture(dir, saves, dir / "art", c.size, c.dp, c.name, dir / "ads");
        if (shot.width == 0) continue;
        same_as_reviewed(shot, c.name);
    }
}

// The app's task in a real offscreen window of 1280 × 800 with the menu art,
// input fed between its frames.
class MenuTask : public ::testing::Test {
  protected:
    void SetUp() override {
        menu_art::write(dir / "art", true);
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ASSERT_TRUE(gfx_test::open_test_window(1280, 800));
        sharp_test::reset_context();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
    }
    void TearDown() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        forget_window();
        gfx::close_window();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
        diag::set_forced_profile(false);
    }

    ui::TaskHooks hooks() {
        ui::TaskHooks h = ui_test::quiet_hooks(
            [this](ui::App&, std::string_view reason) { exits.emplace_back(reason); });
        const auto real = h.env;
        const std::string art = (dir / "art").string();
        h.env = [real, art](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "MORVEK_MENU_ART_DIR") return art;
            return real(name);
        };
        return h;
    }
    // The task started, without the window's two start-up nudges (a resize
    // 0.3 s and 0.8 s in), which would move a button between its press and
    // its release on a slow frame.
    static void start(ui::Task& task) {
        task.startup();
        ui::display::state().nudges = 2;
    }
    // A press and a release over (x, y), a frame each, after a frame of hover.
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
    static gfx::Vec2 oval(std::uint32_t i) {
        const gfx::Rect r = ui::main_menu::oval_rect(i);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }

    TempDir dir;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    std::vector<std::string> exits;
};

// Bright pixels of the picture within the rectangle.
std::size_t bright(const gfx::Image& p, gfx::Rect r) {
    std::size_t n = 0;
    for (auto y = std::uint32_t(r.y); y < std::uint32_t(r.y + r.h) && y < p.height; ++y)
        for (auto x = std::uint32_t(r.x); x < std::uint32_t(r.x + r.w) && x < p.width; ++x) {
            const std::uint8_t* px = &p.bytes[(std::size_t{y} * p.width + x) * 4];
            if (px[0] > 200 && px[1] > 150) ++n;
        }
    return n;
}

TEST_F(MenuTask, NewGameAuthorsAndExit) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    start(task);
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    // Both title flames are timed while the profiler is on.
    diag::set_forced_profile(true);
    ui::main_menu::TITLE_FLAME_TIME.slot() = {};
    ASSERT_TRUE(task.frame());
    diag::set_forced_profile(false);
    EXPECT_GT(ui::main_menu::TITLE_FLAME_TIME.slot()[0].count(), 0);
    EXPECT_GT(ui::main_menu::TITLE_FLAME_TIME.slot()[1].count(), 0);

    // New game: the scenario choice, its demo card the class choice.
    click(task, oval(0));
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ScenarioSelect);
    const gfx::Rect card = ui::screens::card_rects(task.app().scenarios.size() + 1, 1280)[0];
    click(task, {card.x + card.w / 2, card.y + card.h / 2});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ClassSelect);

    // Authors: the window with the credit lines in a column to its right,
    // and the clock cursor while the credits scroll by themselves.
    task.app().screen = ui::Screen(ui::screens::MainMenu{});
    ASSERT_TRUE(task.frame());
    click(task, oval(3));
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::Authors);
    gfx::input_mut().mouse = {5, 5};
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(ui::cursor::slots().want, ui::cursor::CLOCK);
    const gfx::Image authors = gfx::read_screen();
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(fs::path(shots) / "menu_authors.png", authors);
    const float k = ui::chrome::k();
    const float right = (1280 + 594 * k) / 2;
    EXPECT_GT(bright(authors, {right + 16 * k, 0, 1280 - right - 32 * k, 800}), 200u);
    EXPECT_LT(bright(authors, {0, 0, (1280 - 594 * k) / 2 - 16 * k, 800}), 50u);

    // Exit ends the run.
    task.app().screen = ui::Screen(ui::screens::MainMenu{});
    ASSERT_TRUE(task.frame());
    gfx::input_mut().mouse = oval(4);
    ASSERT_TRUE(task.frame());
    gfx::input_mut().buttons_held = 1;
    gfx::input_mut().buttons_pressed = 1;
    ASSERT_TRUE(task.frame());
    gfx::input_mut().buttons_held = 0;
    gfx::input_mut().buttons_released = 1;
    EXPECT_FALSE(task.frame());
    EXPECT_TRUE(task.app().quit_requested);
    EXPECT_EQ(exits, std::vector<std::string>{"quit from a menu or the game"});
}

// With no install the box's "How to install" starts the system's opener,
// a stand-in early on PATH, with the guide's address alone.
TEST_F(MenuTask, HowToInstallOpensTheGuide) {
    testing_support::FakeOpener opener;
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    start(task);
    ASSERT_FALSE(task.app().install_present());
    std::optional<gfx::Vec2> label;
    for (int i = 0; i < 3 && !label; ++i) {
        ASSERT_TRUE(task.frame());
        for (const auto& drawn : ui::text_probe::LOG.slot())
            if (drawn.text == "How to install")
                label = gfx::Vec2{drawn.x + drawn.width / 2, drawn.y - drawn.ascent / 2};
    }
    ui::text_probe::detail::FORCE_ON.slot() = false;
    ASSERT_TRUE(label) << "the install box shows its guide button";
    EXPECT_TRUE(opener.calls().empty());
    click(task, *label);
    EXPECT_EQ(
        opener.calls(1),
        (std::vector<std::vector<std::string>>{{"1", std::string(gdrive::links::guide(false))}}));
}

// With no install, "Download the game" on a machine without a network: the
// box with the failure's reason and the manual steps stays on the screen at
// every text size. Its heading and lines are drawn below the screen's top;
// where its lines are more than the screen holds they scroll under the
// wheel, the reason first, the last step brought into view and back.
TEST_F(MenuTask, AFailedDownloadsBoxStaysOnTheScreenAtEveryTextSize) {
    namespace gi = ui::game_import;
    const std::string heading(i18n::tr("Kovendar Ages not found."));
    const std::string failed(i18n::tr("Download failed: {why}."));
    const std::string reason = failed.substr(0, failed.find("{why}"));
    // The box's first line and its last, the folder the program looked in.
    const std::string first =
        std::string(i18n::tr("Morvek plays your own copy of Kovendar Ages: version 1.8 "
                             "with Hearth Update 1.2."))
            .substr(0, 12);
    const std::string lacks(i18n::tr("This folder has no {missing}: {dir}"));
    const std::string last = lacks.substr(0, lacks.find("{missing}"));
    ui::text_probe::detail::FORCE_ON.slot() = true;
    for (const float size : {1.0f, 1.25f, 1.5f}) {
        SCOPED_TRACE(size);
        gi::REACH.slot().cache_dir = std::optional<fs::path>(dir / "cache" / "dl");
        gi::DOWNLOAD_FAILURE.slot().reset();
        ui::screens::NOT_FOUND_SCROLL.slot() = 0.0f;
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, hooks());
        start(task);
        ASSERT_FALSE(task.app().install_present());
        task.app().settings.text_size = size;
        if (task.app().audio) task.app().audio->settings.text_size = size;
        const auto find = [](std::string_view head) -> std::optional<ui::text_probe::Drawn> {
            for (const auto& d : ui::text_probe::LOG.slot())
                if (d.text.starts_with(head)) return d;
            return std::nullopt;
        };
        std::optional<ui::text_probe::Drawn> button;
        for (int i = 0; i < 3 && !button; ++i) {
            ASSERT_TRUE(task.frame());
            button = find(i18n::tr("Download the game"));
        }
        ASSERT_TRUE(button) << "the box's download button";
        click(task, {button->x + button->width / 2, button->y - button->ascent / 2});
        for (int i = 0; i < 600 && !gi::download_failure(); ++i) {
            ASSERT_TRUE(task.frame());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(gi::download_failure()) << "the download fails";
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
        if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
            (void)gfx::write_png(
                fs::path(shots) / ("download_failed_" + std::to_string(int(size * 100)) + ".png"),
                gfx::read_screen());
        const auto inside = [&] {
            for (const auto& d : ui::text_probe::LOG.slot())
                EXPECT_GE(d.y - d.ascent, 0.0f) << d.text << " above the screen's top";
        };
        inside();
        const auto top = find(heading);
        ASSERT_TRUE(top) << heading;
        EXPECT_GE(top->y - top->ascent, 0.0f);
        const auto why = find(reason);
        ASSERT_TRUE(why) << "the reason, first of the box's lines";
        EXPECT_EQ(gi::download_failure()->rfind(reason, 0), 0u) << *gi::download_failure();
        EXPECT_EQ(ui::display::TEXT_SIZE.load(), size);
        if (find(last)) continue;  // every line fits: nothing scrolls

        // The lines scroll: the wheel over them brings the last line into
        // view, the first out of it, and back up the reason.
        const gfx::Vec2 over{why->x + 20.0f, why->y - why->ascent / 2};
        const auto wheel = [&](float notches) {
            gfx::input_mut().mouse = over;
            gfx::input_mut().wheel = {0.0f, notches};
            ASSERT_TRUE(task.frame());
            gfx::input_mut().wheel = {};
            ASSERT_TRUE(task.frame());
        };
        for (int i = 0; i < 20 && !find(last); ++i) wheel(-1.0f);
        EXPECT_TRUE(find(last)) << "the last line scrolled into view";
        EXPECT_FALSE(find(first)) << "the first line scrolled out";
        if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
            (void)gfx::write_png(fs::path(shots) / ("download_failed_" +
                                                    std::to_string(int(size * 100)) + "_end.png"),
                                 gfx::read_screen());
        inside();
        for (int i = 0; i < 20 && !find(reason); ++i) wheel(1.0f);
        EXPECT_TRUE(find(reason)) << "the reason back in view";
        inside();
        EXPECT_TRUE(find(heading));
    }
    ui::text_probe::detail::FORCE_ON.slot() = false;
    gi::REACH.slot() = gi::default_reach();
    gi::DOWNLOAD_FAILURE.slot().reset();
    ui::screens::NOT_FOUND_SCROLL.slot() = 0.0f;
}

// With no install, "Pick the game archive…" runs the file dialog (a
// stand-in zenity first on PATH, answering with a game archive) and imports
// what it answers into Morvek's own folder, whose game then loads.
TEST_F(MenuTask, ThePickedGameArchiveIsImportedAndLoaded) {
    namespace gi = ui::game_import;
    test_install::write(dir / "packed" / "Game", test_install::with_tutorial());
    const fs::path archive = dir / "game.zip";
    const std::string zip =
        "cd '" + (dir / "packed").string() + "' && zip -q -r '" + archive.string() + "' Game";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    const fs::path bin = dir / "bin";
    testing_support::write_file(bin / "zenity",
                                "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$ZENITY_ARGS\"\n"
                                "echo \"$ZENITY_ANSWER\"\n");
    fs::permissions(bin / "zenity", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const testing_support::EnvVar on_path("PATH", bin.string() + ":" + (path ? path : "/usr/bin"));
    const testing_support::EnvVar args("ZENITY_ARGS", (dir / "args").string());
    const testing_support::EnvVar answer("ZENITY_ANSWER", archive.string());
    // Morvek's own folder is the test's; the reload after the import finds
    // it by its name.
    const fs::path own = dir / "KovendarAges";
    const testing_support::EnvVar ka_dir("MORVEK_KA_DIR", own.string());
    const testing_support::EnvVar home("HOME", (dir / "home").string());
    ka::install::clear_base_dir();
    gi::REACH.slot().unpack_dir = std::optional<fs::path>(own);
    struct PutBack {
        ~PutBack() {
            gi::REACH.slot() = gi::default_reach();
            gi::MODAL.slot().reset();
            ka::install::clear_base_dir();
            ui::text_probe::detail::FORCE_ON.slot() = false;
        }
    } put_back;

    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    start(task);
    ASSERT_FALSE(task.app().install_present());
    std::optional<gfx::Vec2> label;
    for (int i = 0; i < 3 && !label; ++i) {
        ASSERT_TRUE(task.frame());
        for (const auto& drawn : ui::text_probe::LOG.slot())
            if (drawn.text == "Pick the game archive…")
                label = gfx::Vec2{drawn.x + drawn.width / 2, drawn.y - drawn.ascent / 2};
    }
    ASSERT_TRUE(label) << "the install box offers the archive picker";
    click(task, *label);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((gi::PICKER.slot() || gi::JOB.slot() || !gi::MODAL.slot()) &&
           std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(task.frame());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(testing_support::read_file(dir / "args"),
              "--file-selection\n--title=Update the game from an archive…\n"
              "--file-filter=Game archives | *.zip *.7z\n--file-filter=All files | *\n");
    ASSERT_TRUE(gi::MODAL.slot().has_value()) << "the import ended in a notice";
    const auto* notice = std::get_if<gi::Notice>(&*gi::MODAL.slot());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->lines,
              std::vector<std::string>{"The game is updated: «game.zip». The saves stay."});
    EXPECT_TRUE(fs::is_regular_file(own / "Rus_Units.ini"));
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(task.app().install_present());
    EXPECT_EQ(ka::install::base_dir(), own);
}

// A click on the promotion's text opens its link through the system's
// opener as its one argument, and the link-out is queued with its placement.
TEST_F(MenuTask, APromotionClickOpensItsLinkAndCountsIt) {
    write_promo(dir / "ads");
    const testing_support::EnvVar ads("MORVEK_ADS_DIR", (dir / "ads").string());
    const testing_support::EnvVar xdg("XDG_CONFIG_HOME", (dir / "xdg").string());
    const testing_support::EnvVar telemetry_env("MORVEK_TELEMETRY", std::nullopt);
    testing_support::write_file(dir / "xdg" / "morvek" / "telemetry" / "state.json",
                                R"({"consent":"yes"})");
    testing_support::FakeOpener opener;
    ui::ads::PROMO.slot() = {};
    // The program's telemetry and the promotion it found go with the test,
    // so that the next program starts without either.
    struct PutBack {
        ~PutBack() {
            telemetry::stop();
            ui::ads::PROMO.slot() = {};
            ui::text_probe::detail::FORCE_ON.slot() = false;
        }
    } put_back;
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    start(task);
    ASSERT_TRUE(telemetry::hub());
    std::optional<gfx::Vec2> caption;
    for (int i = 0; i < 3 && !caption; ++i) {
        ASSERT_TRUE(task.frame());
        for (const auto& drawn : ui::text_probe::LOG.slot())
            if (drawn.text == "The winter sale of maps")
                caption = gfx::Vec2{drawn.x + drawn.width / 2, drawn.y - drawn.ascent / 2};
    }
    ui::text_probe::detail::FORCE_ON.slot() = false;
    ASSERT_TRUE(caption) << "the promotion shows its caption";
    ASSERT_TRUE(ui::ads::PROMO.slot().promo);
    EXPECT_EQ(ui::ads::PROMO.slot().promo->tag, "winter-sale");
    click(task, *caption);
    EXPECT_EQ(
        opener.calls(1),
        (std::vector<std::vector<std::string>>{{"1", "https://example.org/winter?from=menu"}}));
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    std::string link_outs;
    for (const auto& e : fs::directory_iterator(dir / "xdg" / "morvek" / "telemetry" / "queue")) {
        const std::string item = testing_support::read_file(e.path());
        if (item.find("\"/v1/out\"") != std::string::npos) link_outs += item;
    }
    EXPECT_NE(link_outs.find("game-desktop"), std::string::npos) << link_outs;
    EXPECT_NE(link_outs.find("winter-sale"), std::string::npos) << link_outs;
}

// An install reload forgets the cached promotion.
TEST_F(MenuTask, AnInstallReloadForgetsThePromotion) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    start(task);
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(ui::ads::PROMO.slot().searched);
    task.app().reload_install();
    EXPECT_FALSE(ui::ads::PROMO.slot().searched);
}

// The Editor entry without a package chosen shows the studio's start page:
// no recent package, the example button disabled without its folder; its
// "Back to the menu" returns to the menu.
TEST_F(MenuTask, TheEditorEntryShowsTheStudioStartPage) {
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    start(task);
    ASSERT_FALSE(task.app().settings.studio_package);
    std::optional<gfx::Vec2> label;
    for (int i = 0; i < 3 && !label; ++i) {
        ASSERT_TRUE(task.frame());
        for (const auto& drawn : ui::text_probe::LOG.slot())
            if (drawn.text == "Editor")
                label = gfx::Vec2{drawn.x + drawn.width / 2, drawn.y - drawn.ascent / 2};
    }
    ui::text_probe::detail::FORCE_ON.slot() = false;
    ASSERT_TRUE(label);
    click(task, *label);
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::Studio);
    EXPECT_TRUE(task.app().start_page);
    gfx::input_mut().mouse = {5, 5};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    same_as_reviewed(gfx::read_screen(), "studio_start_page");
    // The example's button, hovered: its note says why it is disabled.
    gfx::input_mut().mouse = {800, 198};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    same_as_reviewed(gfx::read_screen(), "studio_start_example_note");
    click(task, {315, 273});  // Back to the menu
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    EXPECT_FALSE(task.app().start_page);
}

// The language picker's hint on the scenario choice, in Russian at
// 1024 x 768 and in English at 1280 x 800: its lines make up the whole hint,
// each inside the screen, and no button is drawn over them.
TEST_F(MenuTask, TheLanguageHintIsReadWholeOverTheScenarioChoice) {
    // The fixed clock, so the hint fades in by frames; put back however the
    // test ends.
    struct FixedClock {
        bool shot = ui::clock::SHOT.load();
        double step = ui::clock::STEP.load();
        FixedClock() {
            ui::clock::SHOT.store(true);
            ui::clock::STEP.store(0.1);
            ui::text_probe::detail::FORCE_ON.slot() = true;
        }
        ~FixedClock() {
            ui::text_probe::detail::FORCE_ON.slot() = false;
            ui::clock::SHOT.store(shot);
            ui::clock::STEP.store(step);
            ui::clock::FRAMES.store(0);
        }
    } fixed;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    start(task);
    ASSERT_TRUE(task.frame());
    struct Case {
        const char* what;
        int w, h;
        i18n::Lang lang;
    };
    const Case cases[] = {{"ru", 1024, 768, i18n::Lang::Ru}, {"en", 1280, 800, i18n::Lang::En}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
        town_program::settle_size(task, c.w, c.h);
        if (i18n::lang() != c.lang) {
            gfx::input_mut().pressed.push_back(gfx::Key::F2);
            gfx::input_mut().held.push_back(gfx::Key::F2);
            ASSERT_TRUE(task.frame());
            gfx::input_mut().held.clear();
            ASSERT_TRUE(task.frame());
        }
        ASSERT_EQ(i18n::lang(), c.lang);
        click(task, oval(0));
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ScenarioSelect);
        const std::string hint = i18n::fill(
            i18n::tr("Language ({key}). Morvek's own texts exist in English and Russian only: "
                     "with another language the game's texts (units, items, spells, its "
                     "windows) are in it, the rest in English."),
            {{"key", "F2"}});
        const std::string first_word = hint.substr(0, hint.find(' '));
        // Over the picker, at rest until the hint has faded in.
        gfx::input_mut().mouse = {float(c.w) - 108, 38};
        const auto& log = ui::text_probe::LOG.slot();
        const auto first_line = [&] {
            return std::find_if(log.begin(), log.end(),
                                [&](const auto& d) { return d.text.starts_with(first_word); });
        };
        for (int i = 0; i < 20 && first_line() == log.end(); ++i) ASSERT_TRUE(task.frame());
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
        const auto from = first_line();
        ASSERT_NE(from, log.end()) << "the hint";
        if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
            (void)gfx::write_png(
                fs::path(shots) / (std::string("language_hint_") + c.what + ".png"),
                gfx::read_screen());
        std::string joined;
        for (auto d = from; d != log.end() && joined.size() < hint.size(); ++d) {
            SCOPED_TRACE(d->text);
            const auto index = std::size_t(d - log.begin());
            // A line's shadow is recorded as a text of its own.
            if (d == from || d[-1].text != d->text || std::abs(d[-1].y - d->y) >= 2)
                joined += (joined.empty() ? "" : " ") + d->text;
            EXPECT_GE(d->x, 0.0f);
            EXPECT_LE(d->x + d->width, float(c.w));
            EXPECT_GE(d->y - d->ascent, 0.0f);
            EXPECT_LE(d->y + 0.3f * d->size, float(c.h));
            const gfx::Rect line{d->x, d->y - d->ascent, d->width, d->ascent + 0.3f * d->size};
            for (const auto& w : ui::text_probe::WIDGETS.slot()) {
                const bool over = w.box.x < line.x + line.w && line.x < w.box.x + w.box.w &&
                                  w.box.y < line.y + line.h && line.y < w.box.y + w.box.h;
                EXPECT_FALSE(w.kind == ui::text_probe::Kind::Button && over && w.after > index)
                    << "a button drawn over it at " << w.box.x << ", " << w.box.y;
            }
        }
        EXPECT_EQ(joined, hint);
        gfx::input_mut().mouse = {2, float(c.h) - 2};
        gfx::input_mut().pressed.push_back(gfx::Key::Escape);
        gfx::input_mut().held.push_back(gfx::Key::Escape);
        ASSERT_TRUE(task.frame());
        gfx::input_mut().held.clear();
        ASSERT_TRUE(task.frame());
    }
}

// F2 turns the interface Russian and keeps "ru": the next start of the
// program opens on the Russian menu.
TEST_F(MenuTask, TheLanguageKeyIsKeptForTheNextStart) {
    {
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, hooks());
        task.startup();
        ASSERT_TRUE(task.frame());
        EXPECT_EQ(i18n::lang(), i18n::Lang::En);
        gfx::input_mut().pressed.push_back(gfx::Key::F2);
        gfx::input_mut().held.push_back(gfx::Key::F2);
        ASSERT_TRUE(task.frame());
        gfx::input_mut().held.clear();
        EXPECT_EQ(i18n::lang(), i18n::Lang::Ru);
        EXPECT_EQ(ui::language::data_prefix(), std::nullopt);
        ASSERT_TRUE(task.frame());
    }
    EXPECT_EQ(ui::language::Settings::load().language, "ru");
    const gfx::Image next =
        program_picture(dir, dir / "saves", dir / "art", "1280x800", std::nullopt, "restart");
    if (next.width > 0) same_as_reviewed(next, "menu_russian");
}

// The touch shapes with an install present: the side entries become tiles,
// a column right of the ovals sideways and a row along the bottom upright.
// One window holds both shapes; each is drawn in its own corner of it.
class MenuShapes : public ::testing::Test {
  protected:
    void SetUp() override {
        menu_art::write(dir / "art", false);
        shot_ = ui::clock::SHOT.load();
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(0.1);
        ui::clock::FRAMES.store(3);
        ASSERT_TRUE(gfx_test::open_test_window(1280, 1280));
        forget_window();
        ui::chrome::detail::PRELOADER.slot() = &store;
        ui::fonts::load([](const char*) { return std::optional<std::string>{}; },
                        [](std::string_view) {});
        *ui::script_font::CHAIN.slot().borrow() = ui::script_font::Chain::make({}, nullptr);
        ui::display::DP.store(1.5f);
        ui::chrome::set_install(dir / "art");
    }
    void TearDown() override {
        store.wait_idle();
        forget_window();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
        ui::widgets::FONT.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
        gfx::close_window();
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
        ui::clock::FRAMES.store(0);
        ui::display::DP.store(0.0f);
    }
    // The menu of a w × h screen, cut from the window's top left.
    static gfx::Image shape(std::uint32_t w, std::uint32_t h) {
        ui::frame_state::SCREEN.slot() = {float(w), float(h), 1.0f};
        gfx::next_frame();
        gfx::clear_background(gfx::BLACK);
        gfx::input_mut() = {};
        gfx::input_mut().mouse = {-10, -10};
        menu_test::FakeMenu services;
        (void)ui::main_menu::frame(false, {}, std::nullopt, false, services);
        gfx::flush();
        const gfx::Image all = gfx::read_screen();
        gfx::Image out{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
        for (std::uint32_t y = 0; y < h; ++y)
            std::copy_n(all.bytes.begin() + std::ptrdiff_t(std::size_t{y} * all.width * 4),
                        std::size_t{w} * 4,
                        out.bytes.begin() + std::ptrdiff_t(std::size_t{y} * w * 4));
        return out;
    }

    TempDir dir;
    bool shot_ = false;
    double step_ = 1.0 / 60;
    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    ka::preload::Preloader store{seam, false};
};

TEST_F(MenuShapes, TilesSidewaysAndUpright) {
    same_as_reviewed(shape(1280, 800), "menu_tiles_sideways");
    same_as_reviewed(shape(800, 1280), "menu_tiles_upright");
}

}  // namespace main_menu_program_tests
}  // namespace
