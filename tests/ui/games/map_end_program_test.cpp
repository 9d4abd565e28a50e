// A map won or lost by its own events, in the app's real task in an offscreen
// window over the fixture install on the fixed clock, driven by pushed SDL
// events: the map's victory or defeat event (with its message or without)
// fires at the start and ends the game, through the Summary when the setting
// asks for it, to the main menu; a won map is marked completed with its run
// mark and New game lists it among the completed with its tick and hint. A
// campaign's first map won hands the hero over to its second map; the
// editor's test play of a won map shows the victory screen, marks nothing and
// leads back to the editor. A recorded game's Summary offers its record.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "../games/install_task.h"
#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "ka/kam.h"
#include "rules/game/game.h"
#include "rules/save/format.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/screen.h"
#include "ui/editor/screen.h"
#include "ui/games/class_select.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {
namespace map_end_program_tests {

namespace fs = std::filesystem;
using ui::ScreenId;

enum class End : std::uint8_t { Victory, Defeat };

struct Ending {
    const char* name;
    End end;
    bool message;
};

constexpr const char* MAP = "Crown";
constexpr const char* MAP_TITLE = "The Crown";

const char* event_title(End end) {
    return end == End::Victory ? "Crown taken" : "Crown lost";
}
const char* event_message(End end) {
    return end == End::Victory ? "The crown is yours." : "The crown is lost.";
}

// A global event due at the start, marked as the map's victory or defeat.
void ending_event(ka::kam::Scenario& s, End end, bool message) {
    s.header.clock_start = 1000;  // past the hour an event waits after its last firing
    ka::kam::Event e;
    e.kind = 1;
    e.title = event_title(end);
    if (message) e.message = event_message(end);
    s.events.push_back(e);
    const auto n = static_cast<std::uint16_t>(s.events.size());
    (end == End::Victory ? s.header.victory_event : s.header.defeat_event) = n;
}

class MapEnd : public install_task::InstallTask {
  public:
    // The install is each test's own; the clock steps a sixtieth a frame.
    void SetUp() override {
        shot_ = ui::clock::SHOT.load();
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60);
        ui::screens::HERO_NAME.slot().clear();
    }
    void TearDown() override {
        InstallTask::TearDown();
        ui::screens::HERO_NAME.slot().clear();
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
        ui::clock::FRAMES.store(0);
    }
    static test_install::Install install(std::vector<test_install::Map> maps) {
        test_install::Install in;
        in.maps = std::move(maps);
        return in;
    }
    static gfx::Vec2 oval(std::uint32_t i) {
        const gfx::Rect r = ui::main_menu::oval_rect(i);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    static void frames(ui::Task& task, int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(task.frame());
    }
    // Frames until the text is drawn; its middle.
    static std::optional<gfx::Vec2> wait_drawn(ui::Task& task, std::string_view text,
                                               int most = 120) {
        for (int i = 0; i < most; ++i) {
            if (!task.frame()) return std::nullopt;
            if (auto at = drawn(text)) return at;
        }
        return std::nullopt;
    }
    static void press(ui::Task& task, std::string_view label) {
        const auto at = wait_drawn(task, label, 10);
        ASSERT_TRUE(at) << label << "; drawn: " << texts();
        click(task, *at);
    }
    static std::string texts() {
        std::string out;
        for (const auto& d : ui::text_probe::LOG.slot()) out += "[" + d.text + "] ";
        return out;
    }
    // New game on the map titled `title`, the Knight with the name given.
    static void start(ui::Task& task, std::string_view title, std::string_view name = {}) {
        ui::App& app = task.app();
        ASSERT_TRUE(app.install_present());
        ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
        click(task, oval(0));
        ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
        const auto row = wait_drawn(task, title, 5);
        ASSERT_TRUE(row) << title << "; drawn: " << texts();
        click(task, *row);
        click(task, *row);
        ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
        ui::screens::HERO_NAME.slot() = std::string(name);
        press(task, "Start");
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
        ASSERT_TRUE(app.game);
    }
    // The event's window read and closed by Enter.
    static void read_the_message(ui::Task& task, End end) {
        // The window indents its text.
        const auto shown = [&] {
            for (const auto& d : ui::text_probe::LOG.slot())
                if (d.text.find(event_message(end)) != std::string::npos) return true;
            return false;
        };
        for (int i = 0; i < 120 && !shown(); ++i) ASSERT_TRUE(task.frame());
        ASSERT_TRUE(shown()) << texts();
        EXPECT_TRUE(drawn(event_title(end)));
        tap(task, SDLK_RETURN);
    }
    // Frames while the screen stays `id`.
    static void frames_on(ui::Task& task, ScreenId id, int most = 300) {
        for (int i = 0; i < most && task.app().screen.id() == id; ++i) ASSERT_TRUE(task.frame());
    }
    // The Summary drawn, left by its Next.
    static void through_the_summary(ui::Task& task) {
        ASSERT_TRUE(wait_drawn(task, i18n::tr("Summary"), 5))
            << task.app().screen.label() << "; drawn: " << texts();
        EXPECT_TRUE(drawn(i18n::tr("Totals")));
        press(task, i18n::tr("Next"));
        frames(task, 2);
    }
    std::string marks_file() const {
        const fs::path p = dir / "saves" / "marks.json";
        return fs::exists(p) ? testing_support::read_file(p) : std::string();
    }
    std::string settings_file() const {
        return testing_support::read_file(dir / "saves" / "settings.json");
    }
    // The middle of the tick's green pixels in the row band around `row`.
    static std::optional<gfx::Vec2> green_tick(gfx::Vec2 row) {
        const gfx::Image shot = gfx::read_screen();
        float sx = 0, sy = 0;
        int n = 0;
        const auto top = static_cast<std::uint32_t>(std::max(0.0f, row.y - 14));
        const auto bottom = std::min(shot.height, static_cast<std::uint32_t>(row.y + 14));
        for (std::uint32_t y = top; y < bottom; ++y)
            for (auto x = static_cast<std::uint32_t>(row.x); x < shot.width; ++x) {
                const std::uint32_t p = shot.pixel(x, y);
                const int r = int(p >> 24), g = int((p >> 16) & 255), b = int((p >> 8) & 255);
                if (std::abs(r - 115) < 12 && std::abs(g - 242) < 12 && std::abs(b - 89) < 12) {
                    sx += float(x);
                    sy += float(y);
                    ++n;
                }
            }
        if (n < 4) return std::nullopt;
        return gfx::Vec2{sx / float(n), sy / float(n)};
    }
    // New game with the list showing the completed scenarios only: the
    // map's row, when listed.
    static std::optional<gfx::Vec2> completed_row(ui::Task& task, std::string_view title) {
        ui::App& app = task.app();
        app.screen = ui::Screen(ui::screens::MainMenu{});
        frames(task, 2);
        click(task, oval(0));
        if (app.screen.id() != ScreenId::ScenarioSelect) return std::nullopt;
        press(task, i18n::tr("All scenarios"));
        press(task, i18n::tr("Completed scenarios"));
        frames(task, 2);
        EXPECT_TRUE(drawn(i18n::tr("Completed scenarios"))) << "the filter chosen";
        return drawn(title);
    }

    bool shot_ = false;
    double step_ = 1.0 / 60;
};

class AMapsOwnEnd : public MapEnd,
                    public ::testing::WithParamInterface<std::tuple<Ending, bool>> {};

TEST_P(AMapsOwnEnd, EndsTheGame) {
    const auto [ending, summary] = GetParam();
    set_up(install({{MAP, MAP_TITLE,
                     [&](ka::kam::Scenario& s) { ending_event(s, ending.end, ending.message); }}}));
    ASSERT_FALSE(HasFatalFailure());
    testing_support::write_file(
        dir / "saves" / "audio.json",
        std::string(R"({"chronicle_summary":)") + (summary ? "true" : "false") + "}");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    ASSERT_EQ(app.settings.chronicle_summary, summary);
    start(task, MAP_TITLE);
    ASSERT_FALSE(HasFatalFailure());
    if (ending.message) {
        read_the_message(task, ending.end);
        ASSERT_FALSE(HasFatalFailure());
    }
    frames_on(task, ScreenId::WorldMap);
    if (summary) {
        EXPECT_EQ(app.screen.id(), ScreenId::Summary) << app.screen.label();
        through_the_summary(task);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(app.screen.id(), ScreenId::MainMenu) << app.screen.label();
    EXPECT_FALSE(app.game) << "the game dropped";
    ASSERT_TRUE(task.frame());
    EXPECT_FALSE(drawn(i18n::tr("Victory!"))) << "no victory screen";

    const bool won = ending.end == End::Victory;
    const std::string marks = marks_file();
    EXPECT_EQ(marks.find("\"crown\"") != std::string::npos, won) << marks;
    EXPECT_EQ(settings_file().find("\"Crown\"") != std::string::npos, won) << settings_file();
    const auto row = completed_row(task, MAP_TITLE);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(row.has_value(), won) << texts();
    if (!won) return;
    // The tick, green, and its hint of the run mark.
    const auto tick = green_tick(*row);
    ASSERT_TRUE(tick) << "a green tick in the row";
    sdl_events::mouse(*tick, std::nullopt);
    bool hinted = false;
    for (int i = 0; i < 60 && !hinted; ++i) {
        ASSERT_TRUE(task.frame());
        hinted = drawn(i18n::tr("Completed honestly")).has_value();
    }
    EXPECT_TRUE(hinted) << texts();
}

constexpr Ending ENDINGS[] = {{"VictoryWithAMessage", End::Victory, true},
                              {"VictoryWithout", End::Victory, false},
                              {"DefeatWithAMessage", End::Defeat, true},
                              {"DefeatWithout", End::Defeat, false}};

INSTANTIATE_TEST_SUITE_P(Rows, AMapsOwnEnd,
                         ::testing::Combine(::testing::ValuesIn(ENDINGS), ::testing::Bool()),
                         [](const auto& run) {
                             return std::string(std::get<0>(run.param).name) +
                                    (std::get<1>(run.param) ? "SummaryOn" : "SummaryOff");
                         });

// A map won by its event while the game is recorded: the Summary offers the
// record being written beside Next, and it opens the watcher over the record,
// whose Escape leads back to the Summary.
TEST_F(MapEnd, TheSummaryOffersTheRecordBeingWritten) {
    set_up(install(
        {{MAP, MAP_TITLE, [](ka::kam::Scenario& s) { ending_event(s, End::Victory, false); }}}));
    ASSERT_FALSE(HasFatalFailure());
    testing_support::write_file(dir / "saves" / "audio.json",
                                R"({"chronicle_summary":true,"record_game":true})");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    start(task, MAP_TITLE);
    ASSERT_FALSE(HasFatalFailure());
    frames_on(task, ScreenId::WorldMap);
    ASSERT_EQ(app.screen.id(), ScreenId::Summary) << app.screen.label();
    ASSERT_TRUE(app.game && app.game->session) << "the game is recorded";
    ASSERT_FALSE(app.game->replay) << "no loaded save's link";
    ASSERT_TRUE(wait_drawn(task, i18n::tr("Summary"), 5)) << texts();
    EXPECT_TRUE(drawn(i18n::tr("Next"))) << texts();
    press(task, i18n::tr("Watch the record"));
    ASSERT_FALSE(HasFatalFailure());
    frames(task, 2);
    ASSERT_EQ(app.screen.id(), ScreenId::Watch) << app.screen.label() << "; drawn: " << texts();
    EXPECT_TRUE(app.dialogs.empty()) << app.dialogs.front().lines.front();
    EXPECT_TRUE(drawn(i18n::tr("Follow the hero"))) << "the watcher's bar; drawn: " << texts();
    tap(task, SDLK_ESCAPE);
    frames(task, 2);
    EXPECT_EQ(app.screen.id(), ScreenId::Summary) << app.screen.label();
    EXPECT_TRUE(drawn(i18n::tr("Watch the record"))) << texts();
}

// A campaign of two maps whose first names the second as its next: the
// first won by its event, the Summary's Next plays the second on the world
// map with the hero carried over.
TEST_F(MapEnd, ACampaignsFirstMapWonLeadsToTheSecond) {
    const auto chapter = [](std::uint8_t kind, std::string next) {
        return [kind, next](ka::kam::Scenario& s) {
            s.campaign_name = "The Crown War";
            s.header.scenario_kind = kind;
            s.next_map = next;
        };
    };
    set_up(install({{"CrownOne", "The Crown, part one",
                     [&](ka::kam::Scenario& s) {
                         chapter(1, "CrownTwo")(s);
                         ending_event(s, End::Victory, true);
                     }},
                    {"CrownTwo", "The Crown, part two", chapter(2, "")}}));
    ASSERT_FALSE(HasFatalFailure());
    testing_support::write_file(dir / "saves" / "audio.json", R"({"chronicle_summary":true})");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    start(task, "The Crown War", "Ardan");
    ASSERT_FALSE(HasFatalFailure());
    read_the_message(task, End::Victory);
    ASSERT_FALSE(HasFatalFailure());
    frames_on(task, ScreenId::WorldMap);
    through_the_summary(task);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << app.screen.label();
    ASSERT_TRUE(app.game);
    const auto* origin = std::get_if<rules::save::MapRef>(&*app.game->origin);
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->file, "CrownTwo");
    EXPECT_EQ(app.game->hero_name, std::optional<std::string>("Ardan"));
    // The hero's window names him.
    tap(task, SDLK_a);
    bool named = false;
    for (int i = 0; i < 10 && !named; ++i) {
        ASSERT_TRUE(task.frame());
        for (const auto& d : ui::text_probe::LOG.slot())
            named = named || d.text.ends_with(" Ardan");
    }
    EXPECT_TRUE(named) << app.screen.label() << "; drawn: " << texts();
    EXPECT_NE(marks_file().find("\"crownone\""), std::string::npos) << marks_file();
}

// The editor's test play of a map its victory event wins at the start: the
// victory screen with the event's title, nothing marked, and its New game
// leads back to the editor.
TEST_F(MapEnd, TheEditorsTestPlayOfAWonMapShowsTheVictory) {
    set_up(install({}));
    ASSERT_FALSE(HasFatalFailure());
    ui::GfxHost host;
    ui::Task task(host, {"morvek", "--editor"}, ui_test::quiet_hooks());
    ui::App& app = task.app();
    task.startup();
    ASSERT_TRUE(wait_drawn(task, i18n::tr_ctx("button", "OK"), 60));
    ASSERT_EQ(app.screen.id(), ScreenId::Editor);
    press(task, i18n::tr_ctx("button", "OK"));
    ASSERT_FALSE(HasFatalFailure());
    ui::editor::EditorScreen& editor = *app.editor_screen;
    ending_event(editor.doc.scenario, End::Victory, true);
    press(task, i18n::tr_ctx("button", "Test play"));
    press(task, i18n::tr_ctx("button", "Knight"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
    ASSERT_TRUE(app.test_play);
    read_the_message(task, End::Victory);
    ASSERT_FALSE(HasFatalFailure());
    frames_on(task, ScreenId::WorldMap);
    ASSERT_EQ(app.screen.id(), ScreenId::Victory) << app.screen.label();
    ASSERT_TRUE(wait_drawn(task, i18n::tr("Victory!"), 5)) << texts();
    EXPECT_TRUE(drawn(i18n::fill(i18n::tr("{title}, after {days} days."),
                                 {{"title", "Crown taken"}, {"days", std::uint64_t{0}}})))
        << texts();
    press(task, i18n::tr("New game"));
    ASSERT_FALSE(HasFatalFailure());
    frames(task, 2);
    EXPECT_EQ(app.screen.id(), ScreenId::Editor) << app.screen.label();
    EXPECT_FALSE(app.game);
    EXPECT_EQ(app.editor_screen.get(), &editor) << "the same editor";
    EXPECT_EQ(marks_file(), "");
    EXPECT_EQ(settings_file().find("completed"), std::string::npos) << settings_file();
}

}  // namespace map_end_program_tests
}  // namespace
