// The app's frame over fake neighbours: screen changes and their side
// effects, the order in which the frame's answers combine, the play log, the
// warm-up credit, cues, the tools' arms and the small services.
#include "ui/shell/app/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "gfx/input.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/save/format.h"
#include "rules/save/load_helpers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/audio/engine.h"
#include "ui/cloud/store.h"
#include "ui/cloud/synced.h"
#include "ui/core/clock.h"
#include "ui/core/fake_host.h"
#include "ui/core/frame_state.h"
#include "ui/core/requests.h"
#include "ui/draw/pan.h"
#include "ui/editor/screen.h"
#include "ui/games/entry_map.h"
#include "ui/games/game_start.h"
#include "ui/games/scenarios.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/mobile.h"
#include "ui/input/pointer.h"
#include "ui/install/game_import.h"
#include "ui/kit/widgets/popup.h"
#include "ui/session/session.h"
#include "ui/shell/task.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/update/update_view.h"

namespace {

using ui::Screen;
namespace screens = ui::screens;
using Id = ui::ScreenId;

// Neighbours that do what the test sets and remember what they were asked.
struct Calls {
    std::vector<std::string> log;
    bool has(const std::string& what) const {
        return std::find(log.begin(), log.end(), what) != log.end();
    }
};

// The world map's table entries: its frame's answer and its answer of the
// game's events.
struct FakeMap {
    Calls& calls;
    std::function<std::optional<Screen>()> answer;
    std::function<std::optional<Screen>()> events_answer;
    explicit FakeMap(Calls& c) : calls(c) {}
    void fill(ui::ScreenTable& table) {
        table.world_map = [this](ui::AppContext&, ui::FrameContext&, screens::WorldMap&) {
            return ui::map_screen::Answer{answer ? answer() : std::nullopt};
        };
        table.map_events = [this](ui::AppContext&, std::vector<rules::game::Event>) {
            calls.log.push_back("handle_events");
            return events_answer ? events_answer() : std::nullopt;
        };
    }
};

struct FakeNewGame {
    Calls& calls;
    std::uint8_t summary_code = 4;
    bool record_opens = true;
    std::optional<rules::game::Game> fresh;
    explicit FakeNewGame(Calls& c) : calls(c) {}
    // Stands in for the scenario list (these frames have no window to draw
    // it in), the summary and its victory, the record and the restart's new
    // game.
    void stand_in(ui::App& app) {
        app.table.scenario_select = [](ui::AppContext&, ui::FrameContext&,
                                       screens::ScenarioSelect&) {
            return std::optional<Screen>();
        };
        app.table.games.finish_victory = [](ui::App&) { return Screen(screens::Victory{}); };
        app.table.summary = [this](ui::AppContext&, ui::FrameContext& ctx, screens::Summary&) {
            ctx.summary = summary_code;
            if (summary_code == 0) ctx.summary_screen = std::make_unique<Screen>(screens::Hub{});
            return std::optional<Screen>();
        };
        app.table.games.open_record =
            [this](ui::App&, std::unique_ptr<Screen>& back) -> base::Result<Screen, std::string> {
            if (!record_opens) return base::err(std::string("no record"));
            screens::Watch w;
            w.next = std::move(back);
            return Screen(std::move(w));
        };
        app.table.games.start_with_rules = [this](ui::App&, const rules::game::Game&) {
            calls.log.push_back("start_with_rules");
            return std::move(fresh);
        };
        app.table.games.battle = [this](ui::AppContext&) {
            calls.log.push_back("battle");
            return std::optional<Screen>(Screen(screens::Battle{}));
        };
    }
};

// The console's step of the frame: a cheat entered once, the keys left alone.
struct FakeConsole {
    std::optional<std::string> cheat;
    ui::console::Answer step() { return {false, std::exchange(cheat, std::nullopt)}; }
};

// The chrome warm-up's costs.
struct FakeServices {
    std::vector<double> costs;  // the warm-up's cost of each run
    int runs = 0;
    double warm(double) {
        const double c = runs < static_cast<int>(costs.size()) ? costs[runs] : 0;
        runs += 1;
        return c;
    }
};

class AppFrame : public ::testing::Test {
  protected:
    AppFrame() {
        // No window and no screen: whatever an earlier test drew on.
        ui::frame_state::SCREEN.slot() = {};
        app.builtin =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        app.play = [this](std::string_view label, std::string_view text) {
            plays.push_back(std::string(label) + " | " + std::string(text));
        };
        map = std::make_unique<FakeMap>(calls);
        map->fill(app.table);
        new_game_fake = std::make_unique<FakeNewGame>(calls);
        new_game = new_game_fake.get();
        new_game->stand_in(app);
        app.table.console = [this](ui::AppContext&, bool) { return console.step(); };
        // The game windows stay on screen: these frames have no window to draw them in.
        app.table.building = [](ui::AppContext&, ui::FrameContext&, screens::Building&) {
            return std::optional<Screen>();
        };
        app.table.army = [](ui::AppContext&, ui::FrameContext&, screens::Army&) {
            return std::optional<Screen>();
        };
        app.table.hero = [](ui::AppContext&, ui::FrameContext&, screens::Hero&) {
            return std::optional<Screen>();
        };
        app.table.spell_book = [](ui::AppContext&, ui::FrameContext&, screens::SpellBook&) {
            return std::optional<Screen>();
        };
        app.table.editor = [](ui::AppContext&, ui::FrameContext&, screens::Editor&) {
            return ui::editor::Answer{};
        };
        app.table.editor_notice = [](std::string_view, std::string_view) { return false; };
        services = &warm_up;
        app.warm_chrome = [this](double budget) { return services->warm(budget); };
        app.continue_checked = true;
        ui::audio::CUES.slot().clear();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        // No update check leaves a worker behind these frames.
        ui::update_view::API.slot().check = [] {};
    }
    ~AppFrame() override {
        // The frames' session flushes are done before the process may end.
        ui::session::wait_for_writer();
        ui::update_view::API.slot() = ui::update_view::Api{};
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::audio::CUES.slot().clear();
        ui::widgets::SWALLOWED.slot() = false;
        // A test that puts in a text seam of its own may have failed before
        // taking it out: the seam would be gone with the test.
        ui::widgets::SEAM.slot() = nullptr;
    }

    void start_game() { app.game = rules::game::new_game(app.builtin, 0); }
    void frame() { app.frame(host); }
    std::vector<std::string> plays_with(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& p : plays)
            if (p.find(prefix) != std::string::npos) out.push_back(p);
        return out;
    }

    ui_test::FakeHost host;
    ui::App app;
    Calls calls;
    std::unique_ptr<FakeMap> map;
    std::unique_ptr<FakeNewGame> new_game_fake;
    FakeNewGame* new_game = nullptr;
    FakeConsole console;
    FakeServices warm_up;
    FakeServices* services = nullptr;
    std::vector<std::string> plays;
};

TEST_F(AppFrame, TheBodysAnswerWinsOverTheCheats) {
    start_game();
    app.screen = Screen(screens::WorldMap{});
    console.cheat = "gold 10";
    map->events_answer = [] { return Screen(screens::Menu{}); };
    map->answer = [] { return Screen(screens::Hero{}); };
    frame();
    EXPECT_EQ(app.screen.id(), Id::Hero);
    EXPECT_TRUE(calls.has("handle_events"));  // the cheat's events were run
    EXPECT_EQ(plays_with("CHEAT").size(), 1u);
}

TEST_F(AppFrame, ACheatInTheMenuLogsAsMenuAndRunsWithoutAGame) {
    console.cheat = "gold 10";
    frame();
    const auto lines = plays_with("CHEAT gold 10");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("menu | CHEAT gold 10: ", 0), 0u) << lines[0];
    console.cheat = "no such thing";
    frame();
    EXPECT_EQ(plays_with("CHEAT").size(), 1u);  // a parse error only reaches the console
    EXPECT_FALSE(app.console.log.empty());
}

TEST_F(AppFrame, SummaryAnswers) {
    struct Case {
        std::uint8_t code;
        bool opens;
        Id want;
        bool game_kept;
        bool dialog;
    };
    const Case cases[] = {
        {0, true, Id::Hub, true, false},       {1, true, Id::Victory, true, false},
        {2, true, Id::MainMenu, false, false}, {3, true, Id::Watch, true, false},
        {3, false, Id::Summary, true, true},   {4, true, Id::Summary, true, false},
    };
    for (const auto& c : cases) {
        start_game();
        app.dialogs.clear();
        app.screen = Screen(screens::Summary{});
        new_game->summary_code = c.code;
        new_game->record_opens = c.opens;
        frame();
        EXPECT_EQ(app.screen.id(), c.want) << int(c.code);
        EXPECT_EQ(app.game.has_value(), c.game_kept) << int(c.code);
        EXPECT_EQ(app.dialogs.size(), c.dialog ? 1u : 0u) << int(c.code);
        if (c.want == Id::Watch) {
            const auto* w = app.screen.get<screens::Watch>();
            ASSERT_TRUE(w && w->next);
            EXPECT_EQ(w->next->id(), Id::Summary);  // the watch returns to the summary
        }
        if (c.dialog) {
            EXPECT_EQ(app.dialogs.front().title, "Watch the record");
        }
    }
}

TEST_F(AppFrame, BattleEndCodes) {
    struct Case {
        std::uint8_t code;
        Id want;
        bool quit, help;
    };
    const Case cases[] = {
        {0, Id::Battle, true, false},    {1, Id::MainMenu, false, false},
        {2, Id::WorldMap, false, false},  // no start record: the game restarts
        {3, Id::Battle, false, true},    {7, Id::Battle, false, false},
    };
    // Code 3 draws the key help in the same frame; its texts go nowhere.
    const ui::widgets::TextSeam quiet{[](std::string_view, float s) {
                                          return ui::widgets::TextSize{0, s, s};
                                      },
                                      [](std::string_view, float, float, float, gfx::Color) {}};
    ui::widgets::SEAM.slot() = &quiet;
    // The battle screen stays; its end code alone leads on.
    app.table.battle = [](ui::AppContext&, ui::FrameContext&, screens::Battle&) {
        return std::optional<Screen>{};
    };
    for (const auto& c : cases) {
        start_game();
        app.quit_requested = false;
        app.help_open = false;
        new_game->fresh = rules::game::new_game(app.builtin, 1);
        screens::Battle b;
        b.end_code = c.code;
        app.screen = Screen(std::move(b));
        frame();
        EXPECT_EQ(app.screen.id(), c.want) << int(c.code);
        EXPECT_EQ(app.quit_requested, c.quit) << int(c.code);
        EXPECT_EQ(app.help_open, c.help) << int(c.code);
        if (auto* left = app.screen.get<screens::Battle>()) {
            EXPECT_EQ(left->end_code, 7);
        }
    }
    ui::widgets::SEAM.slot() = nullptr;
    EXPECT_TRUE(calls.has("start_with_rules"));
}

TEST_F(AppFrame, TheMapsBattleRequestStartsTheBattle) {
    struct Case {
        const char* name;
        bool events_screen;  // the game's events answered with a screen too
        Id want;
    };
    const Case cases[] = {
        {"the battle's screen follows", false, Id::Battle},
        {"the events' screen wins, the battle started all the same", true, Id::Hero},
    };
    app.table.battle = [](ui::AppContext&, ui::FrameContext&, screens::Battle&) {
        return std::optional<Screen>{};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_game();
        calls.log.clear();
        app.screen = Screen(screens::WorldMap{});
        app.table.world_map = [&c](ui::AppContext&, ui::FrameContext&, screens::WorldMap&) {
            ui::map_screen::Answer answer;
            answer.request = ui::map_screen::Request::Battle;
            if (c.events_screen) answer.next = Screen(screens::Hero{});
            return answer;
        };
        frame();
        EXPECT_TRUE(calls.has("battle"));
        EXPECT_EQ(app.screen.id(), c.want);
    }
    // A frame that asks for nothing starts none.
    calls.log.clear();
    app.screen = Screen(screens::WorldMap{});
    map->fill(app.table);
    frame();
    EXPECT_FALSE(calls.has("battle"));
    EXPECT_EQ(app.screen.id(), Id::WorldMap);
}

TEST_F(AppFrame, ARestartOfAMapFileNeedsTheMapByItsExactName) {
    start_game();
    app.content = app.builtin;
    app.game->origin = rules::save::MapRef{"Forest", 1};
    ui::ScenarioEntry forest;
    forest.name = "forest";
    forest.path = "Maps_Rus/forest.KAm";
    app.scenarios.push_back(forest);
    app.screen = Screen(screens::Battle{2});
    frame();
    EXPECT_EQ(app.notice, "The map of this game is not in the install.");
    EXPECT_EQ(app.screen.id(), Id::WorldMap);
    EXPECT_TRUE(app.game.has_value());
    EXPECT_FALSE(calls.has("start_with_rules"));
}

// A restart of a map file's game reads the file again: the restarted game
// keeps those bytes and their reference; bytes that no longer read as a map
// restart nothing; a file gone since leaves the game's own copy of its map.
TEST_F(AppFrame, ARestartReadsTheMapFileOnce) {
    testing_support::TempDir dir;
    const auto file = dir / "Forest.KAm";
    const auto first = load_test::bytes_of(load_test::small_map());
    auto retitled = load_test::small_map();
    retitled.title = "The Forest, again";
    const auto second = load_test::bytes_of(retitled);
    // Rewritten by a mod: an army of a unit the game's content lacks.
    auto modded = load_test::small_map();
    modded.armies[0].troops[0] = {200, 0, 1};
    const auto third = load_test::bytes_of(modded);
    const struct {
        const char* what;
        std::optional<std::vector<std::uint8_t>> since;  // none: the file removed
        bool restarted;
        const std::vector<std::uint8_t>* kept;
    } cases[] = {
        {"as it was", first, true, &first},
        {"rewritten", second, true, &second},
        {"damaged", std::vector<std::uint8_t>{1, 2, 3, 4}, false, &first},
        {"gone", std::nullopt, true, &first},
        {"naming a unit the game lacks", third, false, &first},
    };
    app.content = app.builtin;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_test::write_bytes(file, first);
        const auto entry = ui::load_entry({"Forest", file}, std::nullopt);
        ASSERT_TRUE(entry);
        app.scenarios = {*entry};
        const auto map = ui::read_game_map(*entry);
        ASSERT_TRUE(map && map->ref);
        app.game =
            ui::screens::start_game_with_rules(app.builtin, &*map, app.builtin, 0, "", {}).value();
        app.game->gold = 98765;
        app.notice.reset();
        if (c.since) {
            load_test::write_bytes(file, *c.since);
        } else {
            std::filesystem::remove(file);
        }
        app.screen = Screen(screens::Battle{2});
        frame();
        ASSERT_TRUE(app.game);
        EXPECT_EQ(app.game->gold != 98765, c.restarted);
        EXPECT_EQ(app.notice.has_value(), !c.restarted);
        if (c.since == third) {
            EXPECT_NE(app.notice.value_or("").find("(units 200)"), std::string::npos)
                << app.notice.value_or("");
        }
        ASSERT_TRUE(app.game->map_bytes);
        EXPECT_EQ(*app.game->map_bytes, *c.kept);
        EXPECT_EQ(app.game->origin, rules::save::ScenarioRef(rules::save::MapRef{
                                        "Forest", rules::save::fnv1a(*c.kept)}));
        if (c.restarted) {
            EXPECT_EQ(app.game->world.title,
                      c.kept == &second ? retitled.title : load_test::small_map().title);
        }
    }
}

// The frame tells the pan layer its screen and dialogs; the world map pans
// only while a dialog is queued (its scene is drawn unpanned).
TEST_F(AppFrame, PanningFollowsTheScreenAndItsDialogs) {
    start_game();
    struct Case {
        Screen (*screen)();
        std::size_t dialogs;
        bool enabled;
    };
    for (const Case& c : {Case{[] { return Screen(screens::MainMenu{}); }, 0, true},
                          Case{[] { return Screen(screens::Hero{}); }, 0, true},
                          Case{[] { return Screen(screens::WorldMap{}); }, 0, false},
                          Case{[] { return Screen(screens::WorldMap{}); }, 1, true}}) {
        app.screen = c.screen();
        const Id id = app.screen.id();
        SCOPED_TRACE(static_cast<int>(id));
        app.dialogs.assign(c.dialogs, {});
        frame();
        const ui::pan::FrameInput& in = ui::pan::FRAME.slot();
        EXPECT_EQ(in.enabled, c.enabled);
        EXPECT_EQ(in.key, static_cast<std::uint64_t>(id));
        EXPECT_EQ(in.dialogs, c.dialogs);
        EXPECT_GT(in.k, 0.0f);
        ui::pan::end_frame();
    }
    app.dialogs.clear();
}

TEST_F(AppFrame, PuttingAScreenInPlace) {
    start_game();
    // The dialog queue is emptied on the main menu and the scenario list.
    for (const Id next : {Id::MainMenu, Id::ScenarioSelect}) {
        app.dialogs.push_back({});
        app.screen = Screen(screens::Options{});
        app.put_in_place(next == Id::MainMenu ? Screen(screens::MainMenu{})
                                              : Screen(screens::ScenarioSelect{}));
        EXPECT_TRUE(app.dialogs.empty());
    }
    // A window closing onto the map runs the window-closed events.
    app.screen = Screen(screens::Army{});
    app.game->held_item = 3;
    app.put_in_place(Screen(screens::WorldMap{}));
    EXPECT_TRUE(calls.has("handle_events"));
    EXPECT_FALSE(app.game->held_item) << "the held item goes back on leaving the army";
    // The map to a building keeps the held item; entering the hero drops it.
    app.game->held_item = 3;
    app.put_in_place(Screen(screens::Building{}));
    EXPECT_EQ(app.game->held_item, 3u);
    app.put_in_place(Screen(screens::Hero{}));
    EXPECT_FALSE(app.game->held_item);
    // From outside the windows to the map: the transient state is reset.
    calls.log.clear();
    app.world_map->view.cursor = 3;
    app.screen = Screen(screens::Victory{});
    app.put_in_place(Screen(screens::WorldMap{}));
    EXPECT_EQ(app.world_map->view.cursor, 0) << "the transient state reset";
    EXPECT_FALSE(calls.has("handle_events"));
    app.load_error = "x";
    app.put_in_place(Screen(screens::Load{}));
    EXPECT_FALSE(app.load_error);
}

TEST_F(AppFrame, APulledSettingSurvivesTheFrame) {
    testing_support::TempDir dir;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    testing_support::EnvVar config{"XDG_CONFIG_HOME", (dir / "config").string()};
    testing_support::EnvVar quiet{"MORVEK_NO_AUDIO", "1"};
    app.audio = std::make_shared<ui::audio::Audio>(ui::audio::Audio::make(std::nullopt));
    (void)ui::cloud_store::take_pulled();
    morvek_wire::cloud::SyncedSettings pulled;
    pulled.values["walk_speed"] = {"1.5", 10};
    pulled.values["keys"] = {R"([["end_turn","F"]])", 10};
    ui::cloud_store::Store().set_settings(pulled);
    frame();
    EXPECT_EQ(app.settings.walk_speed, 1.5f);
    EXPECT_EQ(app.audio->settings.walk_speed, 1.5f);
    EXPECT_EQ(app.settings.keys,
              (std::vector<std::pair<std::string, std::string>>{{"end_turn", "F"}}));
    frame();
    EXPECT_EQ(app.settings.walk_speed, 1.5f);
    app.audio.reset();
}

TEST_F(AppFrame, TheBuildingSwitchPlaysNoSecondCue) {
    start_game();
    screens::Building market;
    market.view.tab = ui::building_view::BuildingTab::Market;
    app.screen = Screen(std::move(market));
    frame();  // entering: one cue
    ASSERT_EQ(ui::audio::CUES.slot().size(), 1u);
    ui::audio::CUES.slot().clear();
    // A show due sends the window behind the map until it has played.
    app.game->reveals.push_back(rules::game::Shown{});
    frame();
    EXPECT_EQ(app.screen.id(), Id::WorldMap);
    ASSERT_TRUE(app.world_map->view.back_to);
    EXPECT_EQ(app.world_map->view.back_to->tab, ui::building_view::BuildingTab::Market);
    app.game->reveals.clear();
    frame();
    EXPECT_EQ(app.screen.id(), Id::Building);
    EXPECT_EQ(app.screen.get<screens::Building>()->view.tab,
              ui::building_view::BuildingTab::Market);
    frame();
    EXPECT_TRUE(ui::audio::CUES.slot().empty());
}

TEST_F(AppFrame, EntryCuesByPlace) {
    using Kind = ui::audio::Cue::Kind;
    start_game();
    auto& locations = app.game->world.locations;
    const auto village = std::find_if(locations.begin(), locations.end(), [](const auto& l) {
        return l.kind == rules::world::LocationKind::Village;
    });
    ASSERT_NE(village, locations.end());
    app.game->location = static_cast<std::uint64_t>(village - locations.begin());
    app.screen = Screen(screens::Building{});
    frame();
    ASSERT_EQ(ui::audio::CUES.slot().size(), 1u);
    EXPECT_EQ(ui::audio::CUES.slot()[0].kind, Kind::GlobalEvent);
    EXPECT_GE(ui::audio::CUES.slot()[0].value, 1);
    EXPECT_LE(ui::audio::CUES.slot()[0].value, 3);
    ui::audio::CUES.slot().clear();
    // Leaving and coming back within one frame plays nothing.
    app.screen = Screen(screens::WorldMap{});
    app.screen = Screen(screens::Building{});
    frame();
    EXPECT_TRUE(ui::audio::CUES.slot().empty());
    // Elsewhere (a tavern, or no place): the cast-spell sound.
    app.game->location.reset();
    app.screen = Screen(screens::WorldMap{});
    frame();
    app.screen = Screen(screens::Building{});
    frame();
    ASSERT_EQ(ui::audio::CUES.slot().size(), 1u);
    EXPECT_EQ(ui::audio::CUES.slot()[0].kind, Kind::CastSpell);
}

TEST_F(AppFrame, ScreenAndMessageLinesOnChangeOnly) {
    frame();
    frame();
    app.screen = Screen(screens::Authors{1.0});
    app.notice = "Quick save loaded.";
    frame();
    frame();
    app.notice.reset();
    frame();
    app.notice = "Quick save loaded.";
    frame();
    EXPECT_EQ(plays, (std::vector<std::string>{"menu | SCREEN main menu", "menu | SCREEN authors",
                                               "menu | MESSAGE Quick save loaded.",
                                               "menu | MESSAGE Quick save loaded."}));
}

TEST_F(AppFrame, ASlowWarmUpSkipsFramesUntilPaidOff) {
    services->costs = {10, 1};
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(services->runs, 1);  // 10 ms leave 6, then 2, then 0
    frame();
    EXPECT_EQ(services->runs, 2);
}

TEST_F(AppFrame, TheEditorKeepsTheFontMetricsFlag) {
    struct Menu {
        bool seen = false;
    };
    auto menu = std::make_shared<Menu>();
    app.table.main_menu = [menu](ui::AppContext&, ui::FrameContext&, screens::MainMenu&) {
        menu->seen = ui::ka_font::NATIVE_METRICS.slot();
        return ui::main_menu::Answer::None;
    };
    ui::ka_font::NATIVE_METRICS.slot() = false;
    frame();
    EXPECT_TRUE(menu->seen);
    EXPECT_FALSE(ui::ka_font::NATIVE_METRICS.slot());
    app.editor = true;
    app.screen = Screen(screens::Editor{});
    frame();
    EXPECT_FALSE(ui::ka_font::NATIVE_METRICS.slot());
}

TEST_F(AppFrame, ALanguageChangeKeepsABuiltInGamesContent) {
    start_game();
    app.screen = Screen(screens::Battle{});
    const auto content = app.game->content;
    const auto builtin = app.builtin;
    app.lang = app.lang == i18n::Lang::En ? i18n::Lang::Ru : i18n::Lang::En;  // now differs
    frame();
    EXPECT_EQ(app.game->content, content);
    EXPECT_NE(app.builtin, builtin);  // rebuilt in the new language
    EXPECT_EQ(app.lang, i18n::lang());
}

// The figures drawn without pictures carry their names' first letters: a
// language chosen on the menu gives the next game Russian letters.
TEST_F(AppFrame, ALanguageChangeGivesTheFiguresTheNewNames) {
    i18n::set_lang(i18n::Lang::En);
    app.lang = i18n::Lang::En;
    app.assets.content = app.builtin;
    app.assets.png_content = app.builtin;
    constexpr std::uint32_t SPEARMAN = 4;
    ASSERT_EQ(ui::assets::token(*app.assets.content, SPEARMAN).letter, "S");
    i18n::set_lang(i18n::Lang::Ru);
    frame();
    i18n::set_lang(i18n::Lang::En);
    EXPECT_TRUE(app.assets.content == app.builtin);
    EXPECT_TRUE(app.assets.png_content == app.builtin);
    EXPECT_EQ(ui::assets::token(*app.assets.content, SPEARMAN).letter, "К");
}

TEST_F(AppFrame, ScreensThatShowTheGameAnswerTheMainMenuWithoutOne) {
    const std::function<Screen()> makes[] = {[] { return Screen(screens::Army{}); },
                                             [] { return Screen(screens::Save{}); },
                                             [] { return Screen(screens::Summary{}); }};
    for (const auto& make : makes) {
        app.screen = make();
        frame();
        EXPECT_EQ(app.screen.id(), Id::MainMenu);
    }
}

TEST_F(AppFrame, AModRequestIsAppliedAndAContinueFailureGoesToTheMenu) {
    // A switch under way takes the request as its queued choice.
    app.mod_switch = ui::ModSwitch{base::make_channel<ui::ModBuilt>(), std::nullopt};
    ui::new_game::MOD_REQUEST.slot() = std::optional<std::string>("forest-pack");
    frame();
    EXPECT_EQ(app.queued_mod, std::optional<std::optional<std::string>>("forest-pack"));
    EXPECT_FALSE(ui::new_game::MOD_REQUEST.slot());
    app.mod_switch.reset();
    app.queued_mod.reset();
    app.table.games.load_game = [](ui::App& a, const std::string&) {
        a.load_error = "Cannot load.";
    };
    app.screen = Screen(screens::Authors{});
    ui::new_game::CONTINUE_REQUEST.slot() = "auto/session.mvsave";
    frame();
    EXPECT_EQ(app.screen.id(), Id::MainMenu);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].title, "Continue the game?");
    EXPECT_EQ(app.dialogs[0].lines, std::vector<std::string>{"Cannot load."});
    EXPECT_FALSE(app.load_error);
}

}  // namespace

namespace {

TEST_F(AppFrame, TheLanguageDropdownsPickIsTakenAndApplied) {
    struct Menu {
        std::vector<std::int64_t> chosen;
    };
    auto menu = std::make_shared<Menu>();
    app.menu.choose_language = [menu](std::int64_t v) { menu->chosen.push_back(v); };
    ui::widgets::PICKED.slot() = ui::widgets::Picked{ui::widgets::field_id("other:field"), 3};
    frame();
    EXPECT_TRUE(ui::widgets::PICKED.slot()) << "another field's pick is left alone";
    ui::widgets::PICKED.slot() = ui::widgets::Picked{ui::widgets::field_id("morvek:language"), 1};
    frame();
    EXPECT_FALSE(ui::widgets::PICKED.slot());
    EXPECT_EQ(menu->chosen, std::vector<std::int64_t>{1});
    ui::widgets::PICKED.slot().reset();
}

}  // namespace

namespace {

// With the fixed step of snapshot runs the UI clock moves exactly 1/60 s a
// frame, whatever the frames really take.
// The sound meant for the release waits while the left button is held: the
// frame hands the engine the window's buttons.
TEST_F(AppFrame, TheReleaseSoundWaitsForTheRelease) {
    testing_support::TempDir tmp;
    testing_support::EnvVar saves("MORVEK_SAVE_DIR", (tmp.path() / "saves").string());
    // A silent engine without a device or its watcher.
    app.audio = std::make_shared<ui::audio::Audio>();
    ui::audio::ON_RELEASE.slot() = ui::audio::Cue{ui::audio::Cue::Kind::ItemGold};
    gfx::input_mut().buttons_held = 1;
    frame();
    frame();
    EXPECT_TRUE(ui::audio::ON_RELEASE.slot()) << "held: the sound waits";
    gfx::input_mut().buttons_held = 0;
    frame();
    EXPECT_FALSE(ui::audio::ON_RELEASE.slot()) << "released: the sound goes";
    ui::audio::ON_RELEASE.slot().reset();
}

// The handheld install poll looks for archives only on the main menu and
// the scenario list, and only while no install content is in use.
TEST_F(AppFrame, TheInstallPollLooksForArchivesOnlyWhereItShould) {
    namespace mobile = ui::mobile;
    int scans = 0;
    const mobile::Finder kept = mobile::FINDER.slot();
    mobile::FINDER.slot() = {
        [&] {
            ++scans;
            return std::vector<std::filesystem::path>{};
        },
        [](const std::vector<std::filesystem::path>&) { return std::vector<ka::unpack::Found>{}; }};
    const auto scan_now = [] { mobile::NEXT_SCAN.slot() = 0.0; };
    app.content = nullptr;
    scan_now();
    frame();
    EXPECT_EQ(scans, 1) << "the main menu without an install";
    app.screen = Screen(screens::Hero{});
    scan_now();
    frame();
    EXPECT_EQ(scans, 1) << "not off the menus";
    app.screen = Screen(screens::ScenarioSelect{});
    scan_now();
    frame();
    EXPECT_EQ(scans, 2) << "the scenario list";
    app.content = app.builtin;
    scan_now();
    frame();
    EXPECT_EQ(scans, 2) << "not while content is in use";
    mobile::FINDER.slot() = kept;
    mobile::NEXT_SCAN.slot() = 0.0;
}

TEST(AppClock, TheFixedStepAdvancesOneSixtiethAFrame) {
    testing_support::TempDir tmp;
    testing_support::EnvVar saves("MORVEK_SAVE_DIR", (tmp.path() / "saves").string());
    // The clock starts at its first frame, as in a new program, and is put
    // back however the test ends.
    struct ClockBack {
        bool fixed = ui::clock::fixed::FIXED.load();
        double step = ui::clock::STEP.load();
        std::uint64_t frames = ui::clock::FRAMES.load();
        ~ClockBack() {
            ui::clock::fixed::FIXED.store(fixed);
            ui::clock::STEP.store(step);
            ui::clock::FRAMES.store(frames);
        }
    } back;
    ui::clock::fixed::FIXED.store(true);
    ui::clock::STEP.store(1.0 / 60);
    ui::clock::FRAMES.store(0);
    ui_test::FakeHost host;
    ui::TaskHooks h;
    h.log = [](std::string_view) {};
    h.step = [](std::string_view) {};
    h.debug_mode = [] { return false; };
    h.profiling = [] { return false; };
    h.exit = [](ui::App&, std::string_view, int) {};
    h.export_png = [](const ui::Picture&, const std::string&, std::string_view) {};
    h.write_png = [](const ui::Picture&, const std::filesystem::path&) {
        return std::optional<std::string>{};
    };
    h.env = [](const char*) { return std::optional<std::string>{}; };
    // Nothing of the game import starts on its own in these frames.
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
    ui::Task task(host, {"morvek"}, h);
    task.stage(std::nullopt, false, std::nullopt);
    ASSERT_TRUE(task.frame());
    const double before = ui::clock::now();
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    EXPECT_DOUBLE_EQ(ui::clock::now() - before, 2.0 / 60.0);
    EXPECT_FLOAT_EQ(ui::clock::frame_dt(), 1.0f / 60.0f);
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
}

}  // namespace
