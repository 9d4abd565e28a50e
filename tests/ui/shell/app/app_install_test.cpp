// The app's construction over fake neighbours, the install and map-list
// reloads, the hub's map check, the interrupted session's offer and the
// frame steps around the imports, the minimap and the hub's mod updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <list>
#include <thread>

#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "hub/installed.h"
#include "hub/source.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/writers.h"
#include "support/support.h"
#include "ui/audio/engine.h"
#include "ui/core/fake_host.h"
#include "ui/core/requests.h"
#include "ui/games/scenarios.h"
#include "ui/input/focus.h"
#include "ui/install/game_import.h"
#include "ui/install/map_import.h"
#include "ui/map/minimap_window/window.h"
#include "ui/map/sky/holiday.h"
#include "ui/shell/app/app.h"
#include "ui/text/font_slots.h"
#include "ui/update/update_view.h"

namespace {

namespace fs = std::filesystem;
using ui::Screen;
namespace screens = ui::screens;

// Builds the whole app over fakes that log calls or give fixed answers, then runs its
// construction, polls and frames and checks the app's fields, the process-wide slots and the files
// written. The fakes' closures point back into the fixture, so the fakes must keep their addresses
// while an app made from them runs. Tests that alter a fake first create the fakes, change them
// and only then make the app, because construction already reads the ports and starts the map
// check. The fixture puts the slots it touches back, since they outlive a test.
struct Record {
    std::vector<std::string> log;
    bool has(const std::string& what) const {
        return std::find(log.begin(), log.end(), what) != log.end();
    }
    std::ptrdiff_t at(const std::string& what) const {
        return std::find(log.begin(), log.end(), what) - log.begin();
    }
};

// Names the entry after the file without its last extension: Maps/isle.KAm becomes "isle". The
// file need not exist.
ui::ScenarioEntry entry(const fs::path& path) {
    ui::ScenarioEntry e;
    e.name = path.stem().string();
    e.path = path;
    return e;
}

// The hub folder the app looks at (the scenario list's is the environment's).
struct HubSource {
    // Empty stands for a program without a hub folder.
    std::optional<fs::path> dir;
};

// The hub folder's mods and map check as the app reads them.
struct HubFake {
    Record& record;
    ui::MapRepair repair;
    const HubSource& source;
    HubFake(Record& r, const HubSource& s) : record(r), source(s) {}
    // The closures hold this object's address, so it must not move or go away while an app uses
    // the port.
    ui::hub_view::Port port() {
        return {.local_dir = [this] { return source.dir; },
                .installed_mods =
                    [this](const fs::path&) {
                        record.log.push_back("installed_mods");
                        return std::vector<std::pair<std::string, std::string>>{
                            {"winter", "Winter"}, {"sea", "Sea"}};
                    },
                .active_mod = [](const fs::path&) { return std::optional<std::string>("sea"); },
                .map_check =
                    [this](const fs::path&) {
                        // The result is copied when the check is asked for, so the job can run on
                        // the worker thread without touching the fake; later changes to the fake
                        // do not reach it.
                        return std::function<ui::MapRepair()>([r = repair] { return r; });
                    }};
    }
};

// The main menu's frame and the shell's seasonal calls on it.
struct MenuFake {
    Record& record;
    bool env_on = false;
    std::vector<bool> blocked;  // the input blocking the body saw
    explicit MenuFake(Record& r) : record(r) {}
    ui::main_menu::Answer frame() {
        // Read while the body runs, because the app may set the blocking for the body alone; one
        // entry is added per menu frame.
        blocked.push_back(ui::widgets::BLOCKED.slot());
        return ui::main_menu::Answer::None;
    }
    ui::main_menu::Port port() {
        // Starts from the menu's real port and replaces just the two calls the tests look at.
        ui::main_menu::Port port = ui::main_menu::own_port();
        port.set_running_mod = [this](const std::optional<std::string>& id) {
            // No mod is logged as "-", which tells a call without a mod from no call at all.
            record.log.push_back("set_running_mod " + id.value_or("-"));
        };
        port.holiday_env_on = [this] { return env_on; };
        return port;
    }
};

struct SavesMoveFake {
    bool open = false;
    int drawn = 0;
    // Stands in for the saves move's window.
    void stand_in(ui::App& app) {
        app.table.games.saves_move_open = [this] { return open; };
        // Counts every call, open or not, so a test can see that the app asks for the window in
        // each frame.
        app.table.games.saves_move_modal = [this](ui::App&) { drawn += 1; };
    }
};

// The updater as the update window sees it: an offer while `up`.
struct UpdateFake {
    bool up = false;
    UpdateFake() {
        // The table is process-wide and this closure holds the fake's address, which is why the
        // destructor puts a default one back.
        ui::update_view::API.slot().status = [this] {
            if (!up) return update::Status{};
            update::Release r;
            r.version = {9, 0, 0};
            return update::Status{update::Status::Available{r}};
        };
        // Keeps a check asked for by the app from doing anything.
        ui::update_view::API.slot().check = [] {};
        ui::update_view::LATER.slot() = false;
    }
    ~UpdateFake() { ui::update_view::API.slot() = ui::update_view::Api{}; }
};

class AppInstall : public ::testing::Test {
  protected:
    AppInstall() : saves("MORVEK_SAVE_DIR", (tmp.path() / "saves").string()) {
        fs::create_directories(tmp.path() / "saves");
        // Nothing of the game import starts on its own in these frames.
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::new_game::PICK.slot().reset();
        hub.dir = tmp.path() / "hub";
        fs::create_directories(*hub.dir / "maps");
        // One real map on disk, so a list built from the hub folder holds exactly one entry,
        // "fresh".
        fs::copy_file(testing_support::data_dir() / "ka/kam/sample.KAm",
                      *hub.dir / "maps" / "fresh.KAm");
    }
    // These slots are shared by the whole process; a value left here would leak into the next
    // test's first frame.
    ~AppInstall() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::map_import::MODAL.slot().reset();
        ui::new_game::PICK.slot().reset();
        ui::widgets::BLOCKED.slot() = false;
        ui::minimap::SIZE.slot().reset();
        ui::minimap::CORNER.slot() = ui::minimap::Corner::TopRight;
        ui::minimap::DRAG.slot().reset();
    }

    // Fakes for every port and entry the tests look at.
    void fakes() {
        // A std::list does not move its elements when it grows, so the pointers an earlier app
        // holds stay good when a test makes a second one.
        hub_fake = &hubs.emplace_back(record, hub);
        menu_fake = &menus.emplace_back(record);
        saves_move_owned = std::make_unique<SavesMoveFake>();
        saves_move_fake = saves_move_owned.get();
    }
    ui::App faked() {
        fakes();
        return make();
    }
    // Needs fakes() to have run, since it reads both fake pointers. It is apart from faked() so
    // that a test can set up the fakes before construction uses them.
    ui::App make() {
        MenuFake* menu = menu_fake;
        ui::App app = ui::App::make({}, builtin, menu->port(), hub_fake->port());
        // The fake is captured by pointer value, so the closure does not depend on this function's
        // locals after the app is returned.
        app.table.main_menu = [menu](ui::AppContext&, ui::FrameContext&, screens::MainMenu&) {
            return menu->frame();
        };
        if (saves_move_fake) saves_move_fake->stand_in(app);
        return app;
    }
    // Polls until the worker's receiver is dropped.
    void wait_for_repair(ui::App& app) {
        // Gives up quietly after 500 rounds of 2 ms, about a second, so a caller that needs the
        // result must check for it. With the receiver already gone it does nothing.
        for (int i = 0; i < 500 && app.map_repair_rx; ++i) {
            app.poll_map_repair();
            if (app.map_repair_rx) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // To have an effect on construction this must run before the app is made; the minimap's size
    // and corner sit in the same file as the audio settings.
    void write_settings(std::string_view json) {
        std::ofstream(tmp.path() / "saves" / "audio.json") << json;
    }

    // Comes first because the environment variables below take their paths from it.
    testing_support::TempDir tmp;
    testing_support::EnvVar saves;
    // Points to the same folder as the hub source's, so the scenario list and the app's port
    // agree.
    testing_support::EnvVar hub_env{"MORVEK_HUB_DIR", (tmp.path() / "hub").string()};
    std::shared_ptr<const rules::content::Content> builtin =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    Record record;
    std::list<HubFake> hubs;
    HubFake* hub_fake = nullptr;
    HubSource hub;
    std::list<MenuFake> menus;
    MenuFake* menu_fake = nullptr;
    UpdateFake update_fake;
    std::unique_ptr<SavesMoveFake> saves_move_owned;
    SavesMoveFake* saves_move_fake = nullptr;
    ui_test::FakeHost host;
};

TEST_F(AppInstall, ConstructionWithAHubFolder) {
    write_settings(R"({"minimap_size": [180, 140], "minimap_corner": "bottom_left"})");
    fakes();
    // Set between the fakes and the app, as construction decides on the seasonal look.
    menu_fake->env_on = true;
    hub::Installed installed;
    installed.entries["sea"].kind = hub::Kind::Mod;
    installed.entries["sea"].version = "3.1";
    // Construction looks up the active mod's version in this record, so it has to be on disk by
    // then.
    ASSERT_TRUE(hub::Hub::save_installed(*hub.dir, installed));
    ui::App app = make();
    EXPECT_TRUE(app.screen.is<screens::MainMenu>());
    EXPECT_EQ(app.installed_mods.size(), 2u);
    EXPECT_EQ(app.active_mod, "sea");
    // New saves record the played mod as the hub folder's record has it.
    EXPECT_EQ(rules::save::played_mod(), (rules::save::SaveMod{"sea", "3.1"}));
    // The played mod is process-wide; left set, it would go into saves made by later tests.
    rules::save::set_played_mod(std::nullopt);
    EXPECT_TRUE(record.has("set_running_mod sea"));
    ASSERT_EQ(app.scenarios.size(), 1u) << "the hub's map, without an install";
    EXPECT_EQ(app.scenarios[0].name, "fresh");
    EXPECT_TRUE(app.holiday_look) << "the environment's switch turns the look on";
    ASSERT_TRUE(ui::minimap::SIZE.slot()) << "the minimap seeded";
    EXPECT_EQ(*ui::minimap::SIZE.slot(), (std::array<float, 2>{180, 140}));
    EXPECT_EQ(ui::minimap::CORNER.slot(), ui::minimap::Corner::BottomLeft);
    EXPECT_TRUE(app.map_repair_rx) << "the hub-maps worker runs";
}

TEST_F(AppInstall, ConstructionWithoutAHubFolder) {
    // Names a corner but no size, so the size must come out empty and not keep an old value.
    write_settings(R"({"minimap_corner": "top_left"})");
    hub.dir.reset();
    // A size from before, which the seeding replaces.
    ui::minimap::SIZE.slot() = std::array<float, 2>{1, 1};
    ui::App app = faked();
    EXPECT_TRUE(app.installed_mods.empty());
    EXPECT_FALSE(app.active_mod);
    EXPECT_FALSE(app.map_repair_rx);
    EXPECT_TRUE(record.has("set_running_mod -"));
    EXPECT_FALSE(app.holiday_look);
    EXPECT_EQ(ui::minimap::CORNER.slot(), ui::minimap::Corner::TopLeft);
    EXPECT_FALSE(ui::minimap::SIZE.slot());
}

TEST_F(AppInstall, ARepairResultWaitsOutTheScenarioScreens) {
    fakes();
    // Set before the app is made, because construction starts the check with a copy of this
    // result.
    hub_fake->repair.restored = {"a.KAm"};
    ui::App app = make();
    // One entry outside the hub folder and one inside it that is not on disk, to show which of
    // them the rebuild replaces.
    app.scenarios = {entry("Maps/isle.KAm"), entry(tmp.path() / "hub" / "maps" / "old.KAm")};
    const std::function<Screen()> choices[] = {[] { return Screen(screens::ScenarioSelect{}); },
                                               [] { return Screen(screens::TutorialOffer{}); },
                                               [] { return Screen(screens::ClassSelect{}); }};
    for (const auto& choice : choices) {
        app.screen = choice();
        wait_for_repair(app);
        // The result is held back, and no notice appears, while a screen that works with the
        // scenario list is up.
        ASSERT_TRUE(app.map_repair);
        EXPECT_FALSE(app.notice);
    }
    EXPECT_FALSE(app.map_repair_rx) << "the receiver is dropped after its one result";
    app.screen = Screen(screens::MainMenu{});
    // Back on the main menu the same poll hands out the held result: it sets the notice, rebuilds
    // the hub's entries and clears the result.
    app.poll_map_repair();
    EXPECT_EQ(app.notice, "The hub's damaged or missing maps were restored.");
    EXPECT_FALSE(app.map_repair);
    ASSERT_EQ(app.scenarios.size(), 2u);
    EXPECT_EQ(app.scenarios[0].name, "isle");
    EXPECT_EQ(app.scenarios[1].name, "fresh") << "the hub's entries are replaced";
}

TEST_F(AppInstall, ARepairFailureReplacesTheRestoredMessage) {
    fakes();
    // Both a restored map and an error are set; the error must win the one notice.
    hub_fake->repair = {{"a.KAm"}, "disk full"};
    ui::App app = make();
    wait_for_repair(app);
    // The app starts on the main menu, so a result the wait only received is turned into its
    // notice here.
    app.poll_map_repair();
    EXPECT_EQ(app.notice, "A hub map is damaged or missing and could not be restored: disk full.");
}

TEST_F(AppInstall, WrittenMapsRebuildTheListAndPickTheFirst) {
    // The names of the maps written and the pick expected from them: only the last extension goes,
    // so "two.dots.KAm" gives "two.dots", "plain" stays as it is, and an empty list picks nothing.
    struct Case {
        std::vector<std::string> names;
        std::optional<std::string> pick;
    };
    const Case cases[] = {
        {{"two.dots.KAm", "other.KAm"}, "two.dots"},
        {{"plain"}, "plain"},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        ui::App app = faked();
        // The fake port makes "sea" active at construction; clearing it takes the path without a
        // mod.
        app.active_mod.reset();
        ui::new_game::PICK.slot().reset();
        // Construction itself logs a read of the installed mods, which would spoil the check
        // below.
        record.log.clear();
        app.scenarios.clear();
        app.maps_written(c.names);
        EXPECT_EQ(ui::new_game::PICK.slot(), c.pick);
        // The named maps are not on disk; the list is rebuilt from the folder, which holds only
        // "fresh".
        EXPECT_EQ(app.scenarios.size(), 1u);
        EXPECT_FALSE(record.has("installed_mods")) << "no mod: the install is not reloaded";
    }
    // With a mod, the install is reloaded first.
    testing_support::EnvVar ka("MORVEK_KA_DIR", (tmp.path() / "none").string());
    ui::App app = faked();
    app.active_mod = "sea";
    record.log.clear();
    app.maps_written({"x.KAm"});
    EXPECT_TRUE(record.has("installed_mods")) << "the store's mods are read again";
}

TEST_F(AppInstall, HubMapsReload) {
    ui::App app = faked();
    const fs::path hub_maps = tmp.path() / "hub" / "maps";
    // Two maps in the hub's folder, one of them nested, one elsewhere, and "mapsx.KAm" beside the
    // folder, whose path merely begins with the same letters.
    app.scenarios = {entry(hub_maps / "a.KAm"), entry("Maps/isle.KAm"),
                     entry(hub_maps / "sub" / "b.KAm"), entry(tmp.path() / "hub" / "mapsx.KAm")};
    app.reload_hub_maps();
    std::vector<std::string> names;
    for (const auto& e : app.scenarios) names.push_back(e.name);
    // The kept entries hold their order and the maps found on disk follow. Comparing paths as
    // plain text would have dropped "mapsx" too.
    EXPECT_EQ(names, (std::vector<std::string>{"isle", "mapsx", "fresh"}));
}

TEST_F(AppInstall, TheInterruptedSessionIsOfferedOnce) {
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    auto game = rules::game::new_game(builtin, 0);
    const auto parts = rules::save::session_json(game);
    ASSERT_TRUE(parts);
    // Writing the session also leaves the marker, as the next check confirms; the marker is what
    // makes a session count as interrupted.
    ASSERT_TRUE(rules::save::write_session(*games, parts->first, parts->second));
    ASSERT_TRUE(fs::exists(rules::save::session_marker(*games)));
    ui::App app = faked();
    app.frame(host);
    ASSERT_EQ(app.dialogs.size(), 1u);
    const auto& d = app.dialogs.front();
    EXPECT_EQ(d.title, "Continue the game?");
    EXPECT_EQ(d.lines, (std::vector<std::string>{parts->first.title, parts->first.date}));
    EXPECT_TRUE(d.question);
    EXPECT_TRUE(d.continue_offer);
    // Making the offer removes the marker, before the player has answered; this is why the second
    // app finds nothing to offer.
    EXPECT_FALSE(fs::exists(rules::save::session_marker(*games)));
    // The next start finds no marker.
    ui::App next = faked();
    next.frame(host);
    EXPECT_TRUE(next.dialogs.empty());
    // The check counts as done even when it found nothing.
    EXPECT_TRUE(next.continue_checked);
}

TEST_F(AppInstall, TheMinimapPlacementIsSavedOnChange) {
    ui::App app = faked();
    // Skips the interrupted session's offer, so no dialog gets into these frames.
    app.continue_checked = true;
    ui::minimap::DRAG.slot() = ui::minimap::Drag{};
    app.frame(host);
    EXPECT_FALSE(app.settings.minimap_size) << "no placement (a drag runs): nothing changes";
    ui::minimap::DRAG.slot().reset();
    ui::minimap::SIZE.slot() = std::array<float, 2>{200, 150};
    ui::minimap::CORNER.slot() = ui::minimap::Corner::BottomRight;
    app.frame(host);
    EXPECT_EQ(app.settings.minimap_size, (std::array<float, 2>{200, 150}));
    EXPECT_EQ(app.settings.minimap_corner, ui::minimap::Corner::BottomRight);
    // The engine keeps its own copy of the saved settings, which has to follow; the next check
    // reads the file back.
    EXPECT_EQ(app.audio->saved.minimap_size, app.settings.minimap_size) << "saved at once";
    EXPECT_EQ(ui::audio::Settings::load().minimap_corner, ui::minimap::Corner::BottomRight);

    // A program without its audio engine saves the placement too.
    app.audio.reset();
    ui::minimap::CORNER.slot() = ui::minimap::Corner::TopLeft;
    app.frame(host);
    EXPECT_EQ(app.settings.minimap_corner, ui::minimap::Corner::TopLeft);
    const ui::audio::Settings written = ui::audio::Settings::load();
    EXPECT_EQ(written.minimap_corner, ui::minimap::Corner::TopLeft);
    // Only the corner changed in this frame, yet the size is still in the file: the settings are
    // written as a whole.
    EXPECT_EQ(written.minimap_size, (std::array<float, 2>{200, 150}));
}

TEST_F(AppInstall, FrameStepsAroundTheBody) {
    // The update window draws in a window of its own.
    ASSERT_TRUE(gfx_test::open_test_window(640, 480));
    // Closes the window on every way out, a failed assertion included. Being declared before the
    // app, it is destroyed after it, so the app goes while the window is still open.
    struct Close {
        ~Close() { gfx::close_window(); }
    } close;
    ui::App app = faked();
    app.table.options = [](ui::AppContext&, ui::FrameContext&, screens::Options&) {
        return std::optional<Screen>{};
    };
    app.continue_checked = true;
    // The hub's mod updates: the played mod is chosen again, never another;
    // a switch under way takes the choice as its queued one.
    app.mod_switch = ui::ModSwitch{base::make_channel<ui::ModBuilt>(), "sea"};
    // "winter" is not the played mod and comes twice; only "sea" may be queued.
    app.updated_mods = {"winter", "sea", "winter"};
    // The seasonal step notes a changed look.
    std::uint64_t& look = ui::holiday::GENERATION.slot();
    const std::uint64_t look_before = look;
    look = app.holiday_generation + 1;
    app.frame(host);
    EXPECT_TRUE(app.updated_mods.empty());
    // The outer optional tells whether a switch is queued at all, the inner one which mod, empty
    // meaning none.
    EXPECT_EQ(app.queued_mod, std::optional<std::optional<std::string>>("sea"));
    app.mod_switch.reset();
    app.queued_mod.reset();
    // The seasonal look and English maps steps run on the main menu only.
    EXPECT_EQ(app.holiday_generation, look);
    EXPECT_EQ(app.maps_lang, app.lang);
    // Puts the counter ahead again and, with the language forgotten below, gives both steps work
    // to do, so a run on the options screen would show.
    look += 1;
    app.screen = Screen(screens::Options{});
    app.maps_lang.reset();
    app.frame(host);
    EXPECT_NE(app.holiday_generation, look);
    EXPECT_FALSE(app.maps_lang);
    look = look_before;
    // The update window and the save-folder move's window block the body's input.
    app.screen = Screen(screens::MainMenu{});
    // Earlier frames on the main menu have logged their blocking too; the list must hold just the
    // three frames that follow.
    menu_fake->blocked.clear();
    saves_move_fake->drawn = 0;
    int drawn = 0;  // frames with the update window up
    app.frame(host);
    // The flag adds 0 or 1, so the sum is the number of frames with the update window up.
    drawn += app.update_window;
    update_fake.up = true;
    app.frame(host);
    drawn += app.update_window;
    EXPECT_EQ(drawn, 1);
    // Taken down before the save-folder move opens, so the blocking in the third frame can come
    // only from the move.
    update_fake.up = false;
    saves_move_fake->open = true;
    app.frame(host);
    // In order: neither window up, the update window, the save-folder move.
    EXPECT_EQ(menu_fake->blocked, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(saves_move_fake->drawn, 3);
}

}  // namespace
