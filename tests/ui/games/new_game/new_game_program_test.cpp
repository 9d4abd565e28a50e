// The road from "New game" to the world map in the app's real task, in an
// offscreen window, over a fixture install found through MORVEK_KA_DIR (its
// tables, maps of the project's own making, BMP window art and window texts)
// and a fresh save folder, driven by pushed SDL events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../../shell/sdl_events.h"
#include "../../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/image.h"
#include "ka/text.h"
#include "rules/content/content.h"
#include "rules/game/settings.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/writers.h"
#include "rules/world/world_helpers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/scale.h"
#include "ui/core/screen.h"
#include "ui/games/class_select.h"
#include "ui/games/install_task.h"
#include "ui/games/new_game/state.h"
#include "ui/games/test_install.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace new_game_program_tests {

namespace fs = std::filesystem;
using sdl_events::key;
using sdl_events::mouse;
using sdl_events::push;
using testing_support::EnvVar;
using testing_support::TempDir;
using ui::ScreenId;

class NewGameProgram : public install_task::InstallTask {
  public:
    static gfx::Vec2 oval(std::uint32_t i) {
        const gfx::Rect r = ui::main_menu::oval_rect(i);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
};

TEST_F(NewGameProgram, FromTheMainMenuToTheWorldMap) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    ASSERT_TRUE(app.install_present());
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);

    // A first-time player: the tutorial offer, whose No opens the list.
    click(task, oval(0));
    ASSERT_EQ(app.screen.id(), ScreenId::TutorialOffer);
    tap(task, SDLK_n);
    ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);

    // A map clicked twice: the class screen for it.
    ASSERT_TRUE(task.frame());
    const auto row = drawn("The Valley");
    ASSERT_TRUE(row) << "the Valley's row is drawn";
    std::size_t valley = 0;
    while (valley < app.scenarios.size() && app.scenarios[valley].name != "Valley") ++valley;
    ASSERT_LT(valley, app.scenarios.size());
    click(task, *row);
    click(task, *row);
    ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
    EXPECT_EQ(app.screen.get<ui::screens::ClassSelect>()->scenario,
              std::optional<std::size_t>(valley));

    // The Archmage, then Start: the world map with the new game.
    ASSERT_TRUE(task.frame());
    const auto start = drawn("Start");
    ASSERT_TRUE(start);
    const float k = ui::chrome::k();
    click(task, {start->x - 156.0f * k, start->y - 365.0f * k});
    click(task, *start);
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
    ASSERT_TRUE(app.game);
    const auto* origin = std::get_if<rules::save::MapRef>(&*app.game->origin);
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->file, "Valley");
    EXPECT_FALSE(app.game->hero_name) << "nothing typed: no name of his own";
    EXPECT_EQ(rules::content::HeroClass::of_unit(rules::game::hero(*app.game).def),
              rules::content::HeroClass(rules::content::HeroClass::Value(1)));

    // Once a save exists, New game opens the list.
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    ASSERT_TRUE(rules::save::write(*games, false, "Mine", *app.game));
    rules::save::finish_pending_writes();
    app.screen = ui::Screen(ui::screens::MainMenu{});
    ASSERT_TRUE(task.frame());
    click(task, oval(0));
    EXPECT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
}

// An install that lacks the Archmage's hero unit: the class screen refuses
// Start on him with the map's refusal and stays, and the Knight still starts.
TEST_F(NewGameProgram, StartOnAClassWhoseHeroUnitIsMissingIsRefused) {
    test_install::Install knight_only = test_install::with_tutorial();
    knight_only.units = {"Рыцарь"};
    test_install::write(dir / "Kovendar", knight_only);
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    ASSERT_TRUE(app.install_present());
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
    click(task, oval(0));
    tap(task, SDLK_n);
    ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
    ASSERT_TRUE(task.frame());
    const auto row = drawn("The Valley");
    ASSERT_TRUE(row);
    click(task, *row);
    click(task, *row);
    ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);

    ASSERT_TRUE(task.frame());
    const auto start = drawn("Start");
    ASSERT_TRUE(start);
    const float k = ui::chrome::k();
    const gfx::Vec2 archmage{start->x - 156.0f * k, start->y - 365.0f * k};
    for (const bool by_enter : {false, true}) {
        SCOPED_TRACE(by_enter ? "Enter" : "Start clicked");
        click(task, archmage);
        if (by_enter) {
            tap(task, SDLK_RETURN);
        } else {
            click(task, *start);
        }
        ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect) << "the start is refused";
        EXPECT_FALSE(app.game);
        bool told = false;
        for (const auto& d : ui::text_probe::LOG.slot())
            told = told || d.text.find("cannot be started") != std::string::npos;
        EXPECT_TRUE(told) << "the refusal is shown";
        tap(task, SDLK_ESCAPE);
        ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect) << "Escape closes the refusal only";
    }

    // The Knight's unit is there: he starts.
    click(task, {start->x - 353.0f * k, start->y - 365.0f * k});
    click(task, *start);
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
    ASSERT_TRUE(app.game);
}

// The class window's name box over an install without and with its own
// default hero name, in English and Russian, with "Bram" typed (each letter
// held for a frame, or pressed and let go within one) or nothing typed: the
// box draws "(no name)" dim while it is empty, the install's name selected
// whole, or the typed name alone; after Start the game and the Army window's
// hero line hold that name, or none of his own.
enum class Typing { Nothing, Held, QuickTaps };

struct NameCase {
    bool russian;
    bool own_name;  // the install's window texts give a default hero name
    Typing typing;
};

std::string name_case(const testing::TestParamInfo<NameCase>& info) {
    const NameCase& c = info.param;
    static constexpr const char* TYPED[] = {"Nothing", "Held", "QuickTaps"};
    return std::string(c.russian ? "Ru" : "En") + (c.own_name ? "OwnName" : "NoText") +
           TYPED[int(c.typing)];
}

constexpr const char* OWN_NAME = "Безымянный";

class HeroNameBox : public NewGameProgram, public testing::WithParamInterface<NameCase> {
  public:
    void SetUp() override {
        test_install::Install in = test_install::with_tutorial();
        if (GetParam().own_name)
            in.game_ini += "[NewHero]\r\nPrivateHeroName=" + std::string(OWN_NAME);
        set_up(in);
        if (GetParam().russian)
            testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"ru"})");
    }

    // Over the text's box in the last frame drawn: the most red of a pixel,
    // and how many pixels are the selection's blue.
    struct Ink {
        int reddest = 0;
        int selected = 0;
    };
    static Ink ink(const ui::text_probe::Drawn& d) {
        const gfx::Image shot = gfx::read_screen();
        Ink out;
        // Right of the caret, which stands at the box's left end.
        for (int y = int(d.y - d.ascent); y < int(d.y); ++y)
            for (int x = int(d.x) + 2; x < int(d.x + d.width); ++x) {
                if (x < 0 || y < 0 || x >= int(shot.width) || y >= int(shot.height)) continue;
                const std::uint32_t p = shot.pixel(std::uint32_t(x), std::uint32_t(y));
                const int r = int(p >> 24), g = int((p >> 16) & 0xff), b = int((p >> 8) & 0xff);
                out.reddest = std::max(out.reddest, r);
                out.selected += b > 100 && b > r + 50 && b > g + 30;
            }
        return out;
    }
    static std::string texts() {
        std::string out;
        for (const auto& d : ui::text_probe::LOG.slot()) out += "«" + d.text + "» ";
        return out;
    }
};

TEST_P(HeroNameBox, StartsEmptyOrWithTheInstallsNameSelected) {
    const NameCase c = GetParam();
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    ASSERT_TRUE(app.install_present());
    ASSERT_EQ(i18n::lang(), c.russian ? i18n::Lang::Ru : i18n::Lang::En);
    ASSERT_TRUE(task.frame());
    click(task, oval(0));
    tap(task, SDLK_n);
    ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
    ASSERT_TRUE(task.frame());
    const auto row = drawn("The Valley");
    ASSERT_TRUE(row) << texts();
    click(task, *row);
    click(task, *row);
    ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
    ASSERT_TRUE(task.frame());

    // The install's name is used in Russian only, as the window's other texts.
    const bool own = c.own_name && c.russian;
    const std::string placeholder(i18n::tr("(no name)"));
    const std::string shown = c.typing != Typing::Nothing ? "Bram" : own ? OWN_NAME : placeholder;
    // F5 and F9 are no keys of this window: no save is written or loaded,
    // the window and its name stay.
    for (const SDL_Keycode code : {SDLK_F5, SDLK_F9}) {
        tap(task, code);
        ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect) << code;
        EXPECT_FALSE(app.game) << code;
    }
    for (const char ch : std::string_view("Bram")) {
        if (c.typing == Typing::Nothing) break;
        const SDL_Keycode code = SDL_Keycode(std::tolower(ch));
        key(code, true);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = ch;
        push(e);
        if (c.typing == Typing::Held) {
            ASSERT_TRUE(task.frame());
        }
        key(code, false);
        ASSERT_TRUE(task.frame());
    }
    ASSERT_TRUE(task.frame());
    const ui::text_probe::Drawn* box = nullptr;
    for (const auto& d : ui::text_probe::LOG.slot()) {
        EXPECT_EQ(d.text.find(c.typing == Typing::Nothing ? "Bram" : placeholder.c_str()),
                  std::string::npos)
            << d.text;
        if (d.text == shown) box = &d;
    }
    ASSERT_TRUE(box) << "the box draws «" << shown << "»; drawn: " << texts();
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(
            fs::path(shots) / fmt::format("hero_name_{}{}{}.png", c.russian ? "ru" : "en",
                                          c.own_name ? "_own" : "",
                                          c.typing == Typing::Nothing ? "" : "_typed"),
            gfx::read_screen());
    const Ink in = ink(*box);
    if (c.typing == Typing::Nothing && !own) {
        EXPECT_LT(in.reddest, 200) << "the placeholder is dim";
    } else {
        EXPECT_GT(in.reddest, 230) << "the name is drawn bright";
    }
    if (c.typing == Typing::Nothing && own)
        EXPECT_GT(in.selected, 40) << "the install's name is selected";
    else
        EXPECT_EQ(in.selected, 0) << "nothing is selected";

    const auto start = drawn(i18n::tr("Start"));
    ASSERT_TRUE(start) << texts();
    click(task, *start);
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
    ASSERT_TRUE(app.game);
    std::optional<std::string> name;
    if (c.typing != Typing::Nothing)
        name = "Bram";
    else if (own)
        name = OWN_NAME;
    EXPECT_EQ(app.game->hero_name, name);
    EXPECT_EQ(rules::game::hero_name(*app.game), name.value_or("Рыцарь"))
        << "an unnamed hero goes by his class";

    // The Army window's hero line: the class, then the name or the label of
    // a hero without one; "(no name)" is drawn nowhere else, neither on the
    // map nor in the window.
    const auto no_stray_placeholder = [&](const std::string& allowed) {
        for (const auto& d : ui::text_probe::LOG.slot()) {
            if (d.text != allowed) {
                EXPECT_EQ(d.text.find(placeholder), std::string::npos) << d.text;
            }
        }
    };
    ASSERT_TRUE(task.frame());
    no_stray_placeholder({});
    tap(task, SDLK_a);
    const std::string line = "Рыцарь " + name.value_or(placeholder);
    bool named = false;
    for (int i = 0; i < 10 && !named; ++i) {
        ASSERT_TRUE(task.frame());
        for (const auto& d : ui::text_probe::LOG.slot()) named = named || d.text == line;
    }
    EXPECT_TRUE(named) << "«" << line << "»; " << app.screen.label() << "; drawn: " << texts();
    no_stray_placeholder(line);
}

std::vector<NameCase> name_cases() {
    std::vector<NameCase> out;
    for (const bool russian : {false, true})
        for (const bool own_name : {false, true})
            for (const Typing typing : {Typing::Nothing, Typing::Held, Typing::QuickTaps})
                out.push_back({russian, own_name, typing});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, HeroNameBox, testing::ValuesIn(name_cases()), name_case);

// The demo's class choice on small windows, from the main menu without an
// install: every text of the screen lies on it, the name typed lands in the
// field, and a click on a class's name starts the game.
class SmallClassChoice : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        ui::text_probe::detail::FORCE_ON.slot() = true;
    }
    void TearDown() override {
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        gfx::close_window();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
    }

    TempDir dir;
    EnvVar ka{"MORVEK_KA_DIR", (dir / "none").string()};
    EnvVar config{"MORVEK_CONFIG_DIR", (dir / "config").string()};
};

TEST_F(SmallClassChoice, EveryControlIsOnScreenAndUsable) {
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{640, 480}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        ui::screens::HERO_NAME.slot().clear();
        ui::screens::HERO_EDIT.slot() = {};
        // A fresh save folder: no game to continue.
        const fs::path folder = dir / fmt::format("saves-{}", w);
        testing_support::write_file(folder / "settings.json", R"({"language":"en"})");
        testing_support::write_file(folder / "audio.json", "{}");
        EnvVar saves{"MORVEK_SAVE_DIR", folder.string()};
        ASSERT_TRUE(ui_test::open_offscreen(w, h));
        {
            ui::GfxHost host;
            ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
            task.startup();
            ui::App& app = task.app();
            ASSERT_TRUE(task.frame());
            ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
            const auto start = NewGameProgram::drawn("New game");
            ASSERT_TRUE(start);
            NewGameProgram::click(task, *start);
            ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
            ASSERT_TRUE(task.frame());
            const auto demo = NewGameProgram::drawn("Built-in demo: the bandit kingdom");
            ASSERT_TRUE(demo);
            NewGameProgram::click(task, *demo);
            ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
            ASSERT_TRUE(task.frame());
            if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
                (void)gfx::write_png(fs::path(shots) / fmt::format("classes-{}.png", w),
                                     gfx::read_screen());
            const float sw = gfx::screen_width();
            const float sh = gfx::screen_height();
            for (const auto& d : ui::text_probe::LOG.slot()) {
                EXPECT_GE(d.x, 0) << d.text;
                EXPECT_LE(d.x + d.width, sw) << d.text;
                EXPECT_GE(d.y - d.ascent, 0) << d.text;
                EXPECT_LE(d.y, sh) << d.text;
            }
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            std::snprintf(e.text.text, sizeof e.text.text, "%s", "Aldric");
            push(e);
            ASSERT_TRUE(task.frame());
            ASSERT_TRUE(task.frame());
            ASSERT_TRUE(NewGameProgram::drawn("Aldric")) << "the name is drawn in its field";
            const auto knight = NewGameProgram::drawn("Knight");
            ASSERT_TRUE(knight);
            NewGameProgram::click(task, *knight);
            ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
            ASSERT_TRUE(app.game);
            EXPECT_EQ(app.game->hero_name, std::optional<std::string>("Aldric"));
        }
        gfx::close_window();
    }
}

}  // namespace new_game_program_tests
}  // namespace
