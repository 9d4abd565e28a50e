// The battle screen in the real program: an offscreen window of 1280 × 800
// on the fixed 1/60 s clock, a fresh save folder, input fed between frames.
// A started game's battle through the battle entry, won by clicks; the quick
// battle with the search AI; watching at speed 4; a save with a pending foe
// loaded and left by the exit dialog; a custom round and Again; the demo's
// last camp won, through the Summary when asked to the victory screen, and a
// new game after an ended one; the Summary's richest moment after two noons;
// the board in the portrait layout of an upright touch screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../shell/task_fixture.h"
#include "../windows/town/town_program.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "rules/battle/custom.h"
#include "rules/day/battle.h"
#include "rules/game/routes.h"
#include "rules/save/folders.h"
#include "rules/save/listing.h"
#include "rules/save/load_helpers.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/battle/frame_keep.h"
#include "ui/battle/layout.h"
#include "ui/battle/view.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/screen.h"
#include "ui/dialogs/game_bar.h"
#include "ui/draw/crt.h"
#include "ui/draw/pan.h"
#include "ui/draw/render_cache.h"
#include "ui/games/class_select.h"
#include "ui/games/game_ends.h"
#include "ui/games/scenario_list.h"
#include "ui/games/screen.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/cursor.h"
#include "ui/map/screen/screen.h"
#include "ui/map/view/toasts.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/session/session.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace battle_program_tests {

namespace fs = std::filesystem;
using rules::battle::Team;
using testing_support::TempDir;
using ui::battle_view::BattleView;
using ui::battle_view::Layout;

class BattleTask : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ASSERT_TRUE(gfx_test::open_test_window(width, height));
        sharp_test::reset_context();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        // The class choice's name field as on a first start: the hero unnamed.
        ui::screens::HERO_NAME.slot().clear();
        ui::clock::fixed::FIXED.store(true);
        ui::clock::STEP.store(1.0 / 60);
    }
    void TearDown() override {
        ui::clock::fixed::FIXED.store(false);
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        sharp_test::reset_context();
        chrome_test::reset_chrome();
        ui::menu_backdrop::STATE.slot() = ui::menu_backdrop::State{};
        *ui::render_cache::FILLING.slot().borrow() = std::nullopt;
        *ui::render_cache::BASE.slot().borrow() = std::nullopt;
        *ui::render_cache::SCREEN.slot().borrow() = std::nullopt;
        ui::render_cache::COPY.slot().reset();
        *ui::pan::PAN.slot().borrow() = ui::pan::Pan{};
        gfx::close_window();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::battle_view::reap_workers(true);
    }

    static void frame(ui::Task& task) { ASSERT_TRUE(task.frame()); }
    // A press and a release over (x, y), a frame each, after a frame of hover.
    static void click(ui::Task& task, gfx::Vec2 at) {
        gfx::input_mut().mouse = at;
        frame(task);
        gfx::input_mut().buttons_held = 1;
        gfx::input_mut().buttons_pressed = 1;
        frame(task);
        gfx::input_mut().buttons_held = 0;
        gfx::input_mut().buttons_released = 1;
        frame(task);
    }
    static void key(ui::Task& task, gfx::Key k) {
        gfx::input_mut().held.push_back(k);
        gfx::input_mut().pressed.push_back(k);
        frame(task);
        std::erase(gfx::input_mut().held, k);
        gfx::input_mut().released.push_back(k);
    }
    static BattleView* view(ui::Task& task) {
        auto* b = task.app().screen.get<ui::screens::Battle>();
        return b && b->view ? b->view.get() : nullptr;
    }
    void shot(const std::string& name) {
        const gfx::Image picture = gfx::read_screen();
        if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
            (void)gfx::write_png(fs::path(shots) / (name + ".png"), picture);
        gfx_test::same_as_reviewed(picture, "ui/battle/" + name + ".png");
    }
    // The game's army nearest the hero as its foe, and the battle entry.
    static void meet_nearest(ui::Task& task) {
        // (The world map's click on the gang lands with the world map.)
        town_program::meet_nearest_army(task.app());
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(view(task));
    }
    // The enemy at one hit point each, so that clicks win.
    static void weaken(BattleView& v) {
        for (auto& f : v.battle.fighters)
            if (f.team == Team::Enemy && f.hp > 0) f.hp = 1;
    }
    // The first target's card centre on the player's turn, by the layout.
    static std::optional<gfx::Vec2> target_centre(const BattleView& v) {
        if (v.fx || !v.battle.active) return std::nullopt;
        const std::size_t a = *v.battle.active;
        if (v.battle.fighters[a].team != Team::Player) return std::nullopt;
        const auto targets = v.battle.targets(a);
        for (const std::size_t t : targets) {
            const auto& f = v.battle.fighters[t];
            if (f.team != Team::Enemy) continue;
            const Layout l =
                Layout::make(v.battle.formation.three_rows, v.battle.formation.cols, v.is_custom);
            const gfx::Rect r = l.card(v.battle.formation, f.team, f.row, f.col);
            return gfx::Vec2{r.x + r.w / 2, r.y + r.w / 2};
        }
        return std::nullopt;
    }
    // Clicks the player's targets (SPACE when there is none) until decided.
    void win_by_clicks(ui::Task& task, bool strike_shot) {
        bool shot_taken = !strike_shot;
        for (int i = 0; i < 3000; ++i) {
            BattleView* v = view(task);
            ASSERT_TRUE(v);
            if (v->decided()) return;
            if (!shot_taken && v->fx && std::holds_alternative<ui::battle_view::ActionFx>(*v->fx)) {
                const auto& a = std::get<ui::battle_view::ActionFx>(*v->fx);
                if (a.elapsed > a.approach) {
                    shot("battle_strike");
                    shot_taken = true;
                }
            }
            if (auto at = target_centre(*v)) {
                click(task, *at);
            } else if (!v->fx && v->battle.active &&
                       v->battle.fighters[*v->battle.active].team == Team::Player) {
                key(task, gfx::Key::Space);
            } else {
                frame(task);
            }
        }
        FAIL() << "the battle did not end";
    }
    // The first drawn text equal to `text`, as a point inside it.
    static std::optional<gfx::Vec2> drawn(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }

    // The frame's shortcuts give the plain drawing's pixels, byte for byte:
    // on the opening board, on the player's turn with a move's cell under
    // the pointer and during a watched strike, each with the clock held.
    void shortcuts_give_plain_pixels() {
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        ui::clock::fixed::FIXED.store(true);
        frame(task);
        const gfx::Rect oval = ui::main_menu::oval_rect(0);
        click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
        const gfx::Rect card =
            ui::screens::card_rects(task.app().scenarios.size() + 1, float(width))[0];
        click(task, {card.x + card.w / 2, card.y + card.h / 2});
        click(task, {(float(width) - 960) / 2.0f + 150, 300});
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
        meet_nearest(task);
        gfx::input_mut().mouse = {5, 5};
        frame(task);
        frame(task);
        const auto shortcuts = [](bool on) {
            ui::render_cache::ROWS_DOWN_COPIES.slot() = on;
            ui::battle_view::KEEP_WINDOW_HOLE.slot() = on;
            ui::battle_view::KEEP_SURFACE.slot() = on;
        };
        const auto same_both_ways = [&](const char* when) {
            const double step = ui::clock::STEP.load();
            ui::clock::STEP.store(0.0);
            shortcuts(false);
            frame(task);
            const gfx::Image plain = gfx::read_screen();
            // What a pixel left unpainted would show.
            gfx::clear_background({1.0f, 0.0f, 1.0f, 1.0f});
            shortcuts(true);
            frame(task);
            const gfx::Image kept = gfx::read_screen();
            // Again from what was kept.
            gfx::clear_background({1.0f, 0.0f, 1.0f, 1.0f});
            frame(task);
            const gfx::Image kept_again = gfx::read_screen();
            shortcuts(false);
            frame(task);
            const gfx::Image again = gfx::read_screen();
            shortcuts(true);
            ui::clock::STEP.store(step);
            ASSERT_EQ(plain, again) << when << ": the held frame changed";
            EXPECT_EQ(plain, kept) << when;
            EXPECT_EQ(plain, kept_again) << when;
        };
        same_both_ways("opening");
        // The player's turn, the pointer over a highlighted move's cell.
        bool turn = false;
        for (int i = 0; i < 2000 && !turn; ++i) {
            frame(task);
            const BattleView* v = view(task);
            ASSERT_TRUE(v);
            turn = !v->fx && v->battle.active &&
                   v->battle.fighters[*v->battle.active].team == Team::Player &&
                   !v->battle.moves(*v->battle.active).empty();
        }
        ASSERT_TRUE(turn);
        {
            const BattleView& v = *view(task);
            const rules::battle::Cell move = v.battle.moves(*v.battle.active).front();
            const Layout l =
                Layout::make(v.battle.formation.three_rows, v.battle.formation.cols, v.is_custom);
            const gfx::Vec2 at = l.cell(v.battle.formation, Team::Player, move.row, move.col);
            gfx::input_mut().mouse = {at.x + l.card_w / 2, at.y + l.card_w / 2};
        }
        same_both_ways("the player's turn");
        gfx::input_mut().mouse = {5, 5};
        key(task, gfx::char_key('w'));
        bool struck = false;
        for (int i = 0; i < 2000 && !struck; ++i) {
            frame(task);
            BattleView* v = view(task);
            ASSERT_TRUE(v);
            if (v->fx && std::holds_alternative<ui::battle_view::ActionFx>(*v->fx)) {
                const auto& a = std::get<ui::battle_view::ActionFx>(*v->fx);
                struck = a.elapsed > a.approach;
            }
        }
        ASSERT_TRUE(struck);
        same_both_ways("strike");
    }

    TempDir dir;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    int width = 1280;
    int height = 800;
};

TEST_F(BattleTask, AMapBattleFromTheMenuToTheMap) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::clock::fixed::FIXED.store(true);  // the start-up reads it from the environment
    frame(task);
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    // New game, the demo's card, the first class.
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ScenarioSelect);
    const gfx::Rect card = ui::screens::card_rects(task.app().scenarios.size() + 1, 1280)[0];
    click(task, {card.x + card.w / 2, card.y + card.h / 2});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ClassSelect);
    click(task, {(1280 - 960) / 2.0f + 150, 300});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);

    // The battle entry: its autosave, then the battle's opening board.
    meet_nearest(task);
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    EXPECT_TRUE(fs::exists(*games) && !fs::is_empty(*games));
    gfx::input_mut().mouse = {5, 5};
    frame(task);
    frame(task);
    shot("battle_opening");
    // The side sheet's lines, down to the class note, end above the
    // controls at the panel's foot.
    {
        ui::text_probe::detail::FORCE_ON.slot() = true;
        frame(task);
        const BattleView& v = *view(task);
        const Layout l =
            Layout::make(v.battle.formation.three_rows, v.battle.formation.cols, v.is_custom);
        const std::vector<std::string_view> controls = {i18n::tr("Quick battle (Q)"),
                                                        i18n::tr("Finish automatically (Q)"),
                                                        i18n::tr("Watch (W)")};
        int sheet_lines = 0;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            if (d.x < l.sheet.x || d.x >= l.sheet.x + l.sheet.w || d.y < l.sheet.y ||
                d.y > l.panel.y + l.panel.h)
                continue;
            if (std::find(controls.begin(), controls.end(), d.text) != controls.end()) continue;
            ++sheet_lines;
            EXPECT_LE(d.y, l.controls.y) << d.text;
        }
        EXPECT_GT(sheet_lines, 10);
        ui::text_probe::detail::FORCE_ON.slot() = false;
    }
    weaken(*view(task));
    win_by_clicks(task, true);

    // The victory pause: 150 frames of the clock cursor, then the map with
    // the victory dialog queued.
    for (int i = 0; i < 200 && view(task) && view(task)->fx; ++i) frame(task);
    int frames = 0;
    while (task.app().screen.is<ui::screens::Battle>() && frames < 400) {
        frame(task);
        ++frames;
        if (frames == 60) shot("battle_victory_pause");
        if (task.app().screen.is<ui::screens::Battle>()) {
            EXPECT_EQ(ui::cursor::slots().want, ui::cursor::CLOCK);
        }
    }
    // The pause's first frame is the one in which the last animation ended.
    EXPECT_EQ(frames + 1, 150);
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
    EXPECT_FALSE(task.app().dialogs.empty());
    EXPECT_FALSE(task.app().game->foe);

    // Q with the search AI: frames go on while the worker plays.
    task.app().dialogs.clear();
    meet_nearest(task);
    view(task)->battle.max_ai = true;
    frame(task);
    key(task, gfx::char_key('q'));
    int waited = 0;
    while (view(task) && view(task)->quick && waited < 20000) {
        EXPECT_EQ(ui::cursor::slots().want, ui::cursor::CLOCK);
        frame(task);
        ++waited;
    }
    ASSERT_TRUE(view(task));
    EXPECT_TRUE(view(task)->decided());
    for (int i = 0; i < 400 && task.app().screen.is<ui::screens::Battle>(); ++i) frame(task);
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);

    // W, then S twice: the AI plays at speed 4.
    task.app().dialogs.clear();
    if (!task.app().game->world.armies.empty()) {
        meet_nearest(task);
        frame(task);
        key(task, gfx::char_key('w'));
        key(task, gfx::char_key('s'));
        key(task, gfx::char_key('s'));
        ASSERT_TRUE(view(task));
        EXPECT_TRUE(view(task)->watching);
        EXPECT_EQ(view(task)->speed, 4);
        for (int i = 0; i < 20000 && task.app().screen.is<ui::screens::Battle>(); ++i) frame(task);
        EXPECT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
    }
}

// Without an install, "Automatically save the current game" cleared in
// Options and applied: the gang met writes no battle autosave, only the
// session's file before the battle; ticked again in the game's Options, the
// next battle writes its autosave.
TEST_F(BattleTask, TheAutosaveBoxTurnsBattleAutosavesOffWithoutAnInstall) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::clock::fixed::FIXED.store(true);  // the start-up reads it from the environment
    frame(task);
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    ASSERT_FALSE(ui::chrome::texts_present()) << "no install's texts";
    ui::text_probe::detail::FORCE_ON.slot() = true;
    const std::string box(i18n::tr("Automatically save the current game"));
    // The box's label clicked (it toggles the box), then Apply; the main
    // menu's Options and the game's Settings draw the same window.
    const auto toggle_and_apply = [&](ui::ScreenId window) {
        ASSERT_EQ(task.app().screen.id(), window);
        frame(task);
        const auto label = drawn(box);
        ASSERT_TRUE(label);
        click(task, *label);
        const auto apply = drawn(i18n::tr("Apply"));
        ASSERT_TRUE(apply);
        click(task, *apply);
        EXPECT_NE(task.app().screen.id(), window);
    };
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto battle_autosaves = [&] {
        rules::save::finish_pending_writes();
        ui::session::wait_for_writer();
        std::size_t n = 0;
        for (const auto& e : rules::save::list(*games, rules::save::SaveKind::Auto))
            if (e.meta.name.starts_with("Battle")) ++n;
        return n;
    };

    const gfx::Rect options = ui::main_menu::oval_rect(2);
    click(task, {options.x + options.w / 2, options.y + options.h / 2});
    toggle_and_apply(ui::ScreenId::Options);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(task.app().settings.autosave, false);
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    const gfx::Rect card = ui::screens::card_rects(task.app().scenarios.size() + 1, 1280)[0];
    click(task, {card.x + card.w / 2, card.y + card.h / 2});
    click(task, {(1280 - 960) / 2.0f + 150, 300});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);

    meet_nearest(task);
    EXPECT_EQ(battle_autosaves(), 0u);
    EXPECT_TRUE(fs::exists(rules::save::session_path(*games))) << "the session's file";
    weaken(*view(task));
    win_by_clicks(task, false);
    for (int i = 0; i < 600 && task.app().screen.is<ui::screens::Battle>(); ++i) frame(task);
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
    task.app().dialogs.clear();
    frame(task);

    // The bar's Options (its second slot), the box ticked again.
    const gfx::Rect bar = ui::game_bar::current_layout().slots[1];
    click(task, {bar.x + bar.w / 2, bar.y + bar.h / 2});
    toggle_and_apply(ui::ScreenId::Settings);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(task.app().settings.autosave, true);
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
    meet_nearest(task);
    EXPECT_EQ(battle_autosaves(), 1u);
}

// The hero alone stands in the reserve, so the rear steps forward when the
// battle begins and the battle's grid of cells lists a whole row more than
// the formation's slots. Each slot of both sides keeps its own place on the
// board: the pointer over it finds it, and its empty cell shows its row's
// picture once, as the same row of the other side does.
TEST_F(BattleTask, EverySlotOfTheBoardHasItsOwnCell) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::clock::fixed::FIXED.store(true);  // the start-up reads it from the environment
    frame(task);
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    const gfx::Rect card = ui::screens::card_rects(task.app().scenarios.size() + 1, 1280)[0];
    click(task, {card.x + card.w / 2, card.y + card.h / 2});
    click(task, {(1280 - 960) / 2.0f + 150, 300});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
    meet_nearest(task);
    gfx::input_mut().mouse = {5, 5};
    // The hero passes his first action; then the rear steps forward.
    const auto stepped = [&] {
        const BattleView& v = *view(task);
        for (std::uint8_t row = 0; row < 3; ++row)
            for (std::uint8_t col = 0; col < 6; ++col)
                if (v.battle.cell_exists(Team::Player, row, col) &&
                    !Layout::on_board(v.battle.formation, row, col))
                    return true;
        return false;
    };
    for (int i = 0; i < 2000 && !(stepped() && !view(task)->fx); ++i) {
        const BattleView& v = *view(task);
        if (!v.fx && v.battle.active && v.battle.fighters[*v.battle.active].team == Team::Player)
            key(task, gfx::Key::Space);
        else
            frame(task);
    }
    ASSERT_TRUE(stepped()) << "the player's rear did not step forward";
    frame(task);
    const BattleView& v = *view(task);
    ASSERT_FALSE(v.decided());
    const auto& shape = v.battle.formation;

    const Layout l = Layout::make(shape.three_rows, shape.cols, v.is_custom);
    const gfx::Image picture = gfx::read_screen();
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(fs::path(shots) / "stepped.png", picture);
    // The mean difference of two empty cells' squares, 0 to 255.
    const auto differ = [&](gfx::Rect a, gfx::Rect b) {
        double sum = 0;
        const int n = int(l.card_w);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const std::uint32_t pa =
                    picture.pixel(std::uint32_t(a.x) + x, std::uint32_t(a.y) + y);
                const std::uint32_t pb =
                    picture.pixel(std::uint32_t(b.x) + x, std::uint32_t(b.y) + y);
                for (int c = 8; c < 32; c += 8)
                    sum += std::abs(int((pa >> c) & 0xff) - int((pb >> c) & 0xff));
            }
        return sum / (3.0 * n * n);
    };
    const auto fighter_at = [&](Team side, std::uint8_t row, std::uint8_t col) {
        for (const auto& f : v.battle.fighters)
            if (f.team == side && f.row == row && f.col == col && f.standing()) return true;
        return false;
    };
    // The cells a move may enter are lit on the player's turn.
    std::vector<rules::battle::Cell> lit;
    if (!v.fx && v.battle.active && v.battle.fighters[*v.battle.active].team == Team::Player)
        lit = v.battle.moves(*v.battle.active);
    const auto is_lit = [&](Team side, std::uint8_t row, std::uint8_t col) {
        return side == Team::Player &&
               std::any_of(lit.begin(), lit.end(), [&](const rules::battle::Cell& c) {
                   return c.row == row && c.col == col;
               });
    };
    std::array<std::optional<gfx::Rect>, 3> first_empty;
    for (const Team side : {Team::Enemy, Team::Player}) {
        for (std::uint8_t row = 0; row < 3; ++row) {
            for (std::uint8_t col = 0; col < 6; ++col) {
                if (!Layout::on_board(shape, row, col)) continue;
                SCOPED_TRACE(testing::Message() << (side == Team::Player ? "player" : "enemy")
                                                << " row " << int(row) << " column " << int(col));
                const gfx::Rect r = l.card(shape, side, row, col);
                gfx::input_mut().mouse = {r.x + r.w / 2, r.y + r.w / 2};
                frame(task);
                const auto under = view(task)->cell_under_mouse(l);
                EXPECT_TRUE(under && (*under == BattleView::CellAt{side, row, col}));
                if (fighter_at(side, row, col) || is_lit(side, row, col)) continue;
                if (!first_empty[row]) first_empty[row] = r;
                const double d = differ(*first_empty[row], r);
                EXPECT_LT(d, 8.0);
            }
        }
    }
}

TEST_F(BattleTask, TheFramesShortcutsDrawThePlainPixels) {
    shortcuts_give_plain_pixels();
}

// The same where the window's rows start between pixels.
class OddSizeBattleTask : public BattleTask {
  protected:
    OddSizeBattleTask() {
        width = 1111;
        height = 777;
    }
};

TEST_F(OddSizeBattleTask, TheFramesShortcutsDrawThePlainPixels) {
    shortcuts_give_plain_pixels();
}

TEST_F(BattleTask, ASavedBattleLeftByTheExitDialog) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::clock::fixed::FIXED.store(true);  // the start-up reads it from the environment
    frame(task);
    // A save of the demo with a pending foe, loaded as the menu's load does.
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    const gfx::Rect card = ui::screens::card_rects(task.app().scenarios.size() + 1, 1280)[0];
    click(task, {card.x + card.w / 2, card.y + card.h / 2});
    click(task, {(1280 - 960) / 2.0f + 150, 300});
    ASSERT_TRUE(task.app().game);
    rules::game::Game pending = *task.app().game;
    pending.foe = rules::game::Army{0};
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto path = rules::save::write(*games, false, "pending", pending);
    ASSERT_TRUE(path);
    task.app().game.reset();
    task.app().screen = ui::Screen(ui::screens::MainMenu{});
    frame(task);
    task.app().load_request = path->string();
    frame(task);
    frame(task);
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::Battle);
    ASSERT_TRUE(view(task));

    // Escape: the exit dialog; its "To the menu" leaves to the main menu.
    ui::text_probe::detail::FORCE_ON.slot() = true;
    key(task, gfx::Key::Escape);
    frame(task);
    EXPECT_TRUE(view(task)->exit_open);
    shot("battle_exit_dialog");
    ui::text_probe::LOG.slot().clear();
    frame(task);
    const auto at = drawn(i18n::tr("To the menu"));
    ASSERT_TRUE(at);
    click(task, *at);
    frame(task);
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
}

// A battle lost with a save to go back to: the defeat answers its two
// buttons only. No key, bound to the quick save or the battle's Watch, to
// nothing, or one that closes a message, ends the game or saves it; "Load
// the last save" loads the newest save's game. With no save left, Enter
// ends the game on the Summary.
TEST_F(BattleTask, TheDefeatAnswersItsButtonsWhileASaveCanBeLoaded) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::clock::fixed::FIXED.store(true);  // the start-up reads it from the environment
    frame(task);
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    const gfx::Rect card = ui::screens::card_rects(task.app().scenarios.size() + 1, 1280)[0];
    click(task, {card.x + card.w / 2, card.y + card.h / 2});
    click(task, {(1280 - 960) / 2.0f + 150, 300});
    ui::App& app = task.app();
    ASSERT_TRUE(app.game);
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    rules::game::Game kept = *app.game;
    kept.gold = 4321;
    ui::text_probe::detail::FORCE_ON.slot() = true;
    const std::string exit(i18n::tr("Exit to main menu"));
    // The hero's army falls; the defeat comes up after its pause.
    const auto lose = [&](bool saves) {
        meet_nearest(task);
        frame(task);
        if (!saves) {
            rules::save::finish_pending_writes();
            fs::remove_all(*games);
        }
        for (auto& f : view(task)->battle.fighters)
            if (f.team == Team::Player) f.hp = 0;
        for (int i = 0; i < 2000 && !drawn(exit); ++i) frame(task);
        ASSERT_TRUE(drawn(exit));
        ASSERT_FALSE(app.dialogs.empty());
        ASSERT_TRUE(app.dialogs.front().defeat);
    };
    lose(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app.dialogs.front().can_load);
    // The newest save, after the battle's own autosave.
    ASSERT_TRUE(rules::save::write(*games, false, "Before the gang", kept));
    for (gfx::Key k : {gfx::Key::F5, gfx::char_key('w'), gfx::char_key('x'), gfx::char_key('y'),
                       gfx::Key::Space, gfx::Key::Enter, gfx::Key::Escape}) {
        SCOPED_TRACE(int(k));
        key(task, k);
        frame(task);
        ASSERT_FALSE(app.dialogs.empty());
        EXPECT_TRUE(app.dialogs.front().defeat);
        EXPECT_TRUE(drawn(exit)) << "the defeat stays";
        EXPECT_NE(app.screen.id(), ui::ScreenId::Summary);
        EXPECT_FALSE(rules::save::quick_save_path(*games)) << "no quick save";
    }
    const auto load = drawn(i18n::tr("Load the last save"));
    ASSERT_TRUE(load);
    click(task, *load);
    frame(task);
    EXPECT_TRUE(app.dialogs.empty());
    ASSERT_TRUE(app.game);
    EXPECT_EQ(app.game->gold, 4321) << "the newest save's game";
    EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap) << app.screen.label();

    // No save at all: Load is off and only a closing key ends the game.
    lose(false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(app.dialogs.front().can_load);
    key(task, gfx::char_key('x'));
    frame(task);
    EXPECT_TRUE(drawn(exit)) << "a key bound to nothing";
    key(task, gfx::Key::Enter);
    for (int i = 0; i < 3 && app.screen.id() != ui::ScreenId::Summary; ++i) frame(task);
    EXPECT_EQ(app.screen.id(), ui::ScreenId::Summary) << app.screen.label();
}

TEST_F(BattleTask, ACustomRoundAndAgain) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::clock::fixed::FIXED.store(true);  // the start-up reads it from the environment
    frame(task);
    auto& app = task.app();
    app.screen = ui::Screen(ui::screens::CustomBattleSetup{});
    frame(task);
    auto round = ui::custom_round(app);
    ASSERT_TRUE(round);
    app.screen = std::move(*round);
    ASSERT_TRUE(app.screen.is<ui::screens::CustomBattle>());
    frame(task);
    key(task, gfx::char_key('q'));
    for (int i = 0; i < 20000; ++i) {
        auto* c = app.screen.get<ui::screens::CustomBattle>();
        ASSERT_TRUE(c && c->view);
        if (c->view->decided() && !c->view->quick) break;
        frame(task);
    }
    gfx::input_mut().mouse = {5, 5};
    for (int i = 0; i < 5; ++i) frame(task);
    shot("battle_round_result");
    ASSERT_TRUE(app.setup && app.setup->session);
    EXPECT_EQ(app.setup->session->won + app.setup->session->lost, 1u);
    const auto* before = app.screen.get<ui::screens::CustomBattle>()->view.get();
    key(task, gfx::Key::Enter);
    frame(task);
    ASSERT_TRUE(app.screen.is<ui::screens::CustomBattle>());
    EXPECT_NE(app.screen.get<ui::screens::CustomBattle>()->view.get(), before);
    EXPECT_FALSE(app.screen.get<ui::screens::CustomBattle>()->view->decided());
    EXPECT_EQ(app.setup->session->won + app.setup->session->lost, 1u);
}

// A game ended and a new one begun from the menu, on the fixed clock with
// the text probe on.
class GameAfterGame : public BattleTask {
  protected:
    // New game, the demo's card, the first class.
    static void start_demo(ui::Task& task) {
        const gfx::Rect oval = ui::main_menu::oval_rect(0);
        click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ScenarioSelect);
        const gfx::Rect card = ui::screens::card_rects(task.app().scenarios.size() + 1, 1280)[0];
        click(task, {card.x + card.w / 2, card.y + card.h / 2});
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ClassSelect);
        click(task, {(1280 - 960) / 2.0f + 150, 300});
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
    }
    // Every camp but the last cleared, the last one's garrison met and beaten
    // by clicks, and frames until the battle screen is left.
    void win_the_last_camp(ui::Task& task) {
        ui::App& app = task.app();
        auto& locations = app.game->world.locations;
        std::optional<std::size_t> last;
        for (std::size_t i = 0; i < locations.size(); ++i) {
            if (locations[i].kind != rules::world::LocationKind::Camp) continue;
            if (last) locations[*last].cleared = true;
            last = i;
        }
        ASSERT_TRUE(last) << "the demo has a camp";
        app.game->foe = rules::game::Garrison{*last};
        auto next = ui::games::battle(app);
        ASSERT_TRUE(next);
        app.screen = std::move(*next);
        ASSERT_TRUE(view(task));
        weaken(*view(task));
        win_by_clicks(task, false);
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < 600 && app.screen.is<ui::screens::Battle>(); ++i) frame(task);
        ASSERT_FALSE(app.screen.is<ui::screens::Battle>());
        frame(task);
    }
    // The program started, the summary setting as given, and the demo begun.
    static ui::App& begin(ui::Task& task, bool summary) {
        task.startup();
        ui::clock::fixed::FIXED.store(true);  // the start-up reads it from the environment
        frame(task);
        task.app().settings.chronicle_summary = summary;
        start_demo(task);
        return task.app();
    }
    static bool drawn_heading() {
        return drawn(i18n::tr("Victory!")) || drawn(i18n::tr("The bandits are broken"));
    }
    void SetUp() override {
        BattleTask::SetUp();
        ui::text_probe::detail::FORCE_ON.slot() = true;
    }
};

// The last game's toast on its map, then the game left (its last camp won,
// the victory screen's New game; or the exit dialog's To the menu) and a
// new game begun from the class choice: the new map draws no toast.
class ANewGame : public GameAfterGame, public ::testing::WithParamInterface<bool> {};

TEST_P(ANewGame, DrawsNoToastOfTheLastOne) {
    const bool won = GetParam();
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    ui::App& app = begin(task, false);
    ASSERT_FALSE(HasFatalFailure());
    const std::string toast =
        i18n::fill(i18n::tr("{place}: the garrison bars your way!"), {{"place", "Bandit lair"}});
    ui::world_view::push_toast(app.world_map->view.toasts, toast, app.world_map->view.clock);
    frame(task);
    ASSERT_TRUE(drawn(toast)) << "the toast on the last game's map";
    if (won) {
        win_the_last_camp(task);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(app.screen.id(), ui::ScreenId::Victory) << app.screen.label();
        const auto again = drawn(i18n::tr("New game"));
        ASSERT_TRUE(again);
        click(task, *again);
    } else {
        key(task, gfx::Key::Escape);
        frame(task);
        const auto menu = drawn(i18n::tr("To the menu"));
        ASSERT_TRUE(menu);
        click(task, *menu);
        frame(task);
    }
    ASSERT_EQ(app.screen.id(), ui::ScreenId::MainMenu) << app.screen.label();
    frame(task);
    start_demo(task);
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 5; ++i) {
        frame(task);
        EXPECT_FALSE(drawn(toast)) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ANewGame, ::testing::Bool(), [](const auto& run) {
    return std::string(run.param ? "AfterTheVictory" : "AfterToTheMenu");
});

// The demo's last camp won: with "a summary page after a map ends" on, the
// Summary, whose Next leads to the victory screen, whose New game leads to
// the main menu; with it off, the victory screen at once.
class TheDemoWon : public GameAfterGame, public ::testing::WithParamInterface<bool> {};

TEST_P(TheDemoWon, ShowsTheSummaryWhenAskedThenTheVictory) {
    const bool summary = GetParam();
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    ui::App& app = begin(task, summary);
    ASSERT_FALSE(HasFatalFailure());
    win_the_last_camp(task);
    ASSERT_FALSE(HasFatalFailure());
    if (summary) {
        EXPECT_TRUE(drawn(i18n::tr("Summary"))) << app.screen.label();
        EXPECT_TRUE(drawn(i18n::tr("Totals")));
        EXPECT_FALSE(drawn_heading()) << "no victory screen yet";
        const auto next = drawn(i18n::tr("Next"));
        ASSERT_TRUE(next);
        click(task, *next);
        frame(task);
    }
    EXPECT_TRUE(drawn_heading()) << "the victory screen, " << app.screen.label();
    EXPECT_FALSE(drawn(i18n::tr("Summary")));
    const auto again = drawn(i18n::tr("New game"));
    ASSERT_TRUE(again);
    click(task, *again);
    frame(task);
    EXPECT_EQ(app.screen.id(), ui::ScreenId::MainMenu) << app.screen.label();
    EXPECT_FALSE(app.game);
}

INSTANTIATE_TEST_SUITE_P(Rows, TheDemoWon, ::testing::Bool(), [](const auto& run) {
    return std::string(run.param ? "SummaryOn" : "SummaryOff");
});

// The demo's gang met and its lair entered on the hero's walk, each battle
// won or retreated from: back on the map, the battle's opening toast
// ("… attacks!", "…: the garrison bars your way!") is not drawn again.
enum class Contact : std::uint8_t { Gang, Lair };

struct ToastRow {
    const char* name;
    Contact contact;
    bool won;
};

class ABattlesOpeningToast : public GameAfterGame, public ::testing::WithParamInterface<ToastRow> {
  protected:
    static std::optional<std::string> drawn_opening_toast() {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.ends_with(" attacks!") || d.text.ends_with(": the garrison bars your way!"))
                return d.text;
        return std::nullopt;
    }
    // The hero sent on, as a double click on the target sends him, until a
    // battle opens; the opening toast drawn meanwhile.
    static std::optional<std::string> walk_into(ui::Task& task, Contact contact) {
        ui::App& app = task.app();
        const auto lair = town_program::location(*app.game, "Bandit lair");
        if (!lair) return std::nullopt;
        std::optional<std::string> toast;
        for (int i = 0; i < 20000 && app.screen.is<ui::screens::WorldMap>(); ++i) {
            rules::game::Game& g = *app.game;
            if (g.path.empty() && app.dialogs.empty()) {
                rules::map::Tile target{g.world.locations[*lair].anchor.first,
                                        g.world.locations[*lair].anchor.second};
                if (contact == Contact::Gang) {
                    const rules::map::Tile hero = rules::game::tile(g);
                    std::optional<std::int64_t> best;
                    for (const auto& a : g.world.armies) {
                        const rules::map::Tile t = a.tile(g.world.map);
                        const std::int64_t d = std::abs(t.x - hero.x) + std::abs(t.y - hero.y);
                        if (a.troops.empty() || (best && d >= *best)) continue;
                        best = d;
                        target = t;
                    }
                }
                (void)rules::game::set_destination(g, target);
            }
            if (!app.dialogs.empty()) {
                key(task, gfx::Key::Enter);
            } else {
                frame(task);
            }
            if (!toast) toast = drawn_opening_toast();
        }
        return toast;
    }
};

TEST_P(ABattlesOpeningToast, IsGoneBackOnTheMap) {
    const ToastRow row = GetParam();
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    ui::App& app = begin(task, false);
    ASSERT_FALSE(HasFatalFailure());
    // No gang meets the hero on his road to the lair.
    if (row.contact == Contact::Lair) app.game->world.armies.clear();
    const auto toast = walk_into(task, row.contact);
    ASSERT_TRUE(app.screen.is<ui::screens::Battle>()) << app.screen.label();
    ASSERT_TRUE(toast) << "the opening toast on the map before the battle";
    EXPECT_EQ(toast->ends_with("bars your way!"), row.contact == Contact::Lair) << *toast;
    frame(task);
    ASSERT_TRUE(view(task));
    if (row.won) {
        weaken(*view(task));
        win_by_clicks(task, false);
        ASSERT_FALSE(HasFatalFailure());
    } else {
        ASSERT_TRUE(view(task)->can_retreat);
        key(task, gfx::Key::Escape);
        frame(task);
        const auto retreat = drawn(i18n::tr("Retreat"));
        ASSERT_TRUE(retreat);
        click(task, *retreat);
    }
    for (int i = 0; i < 600 && app.screen.is<ui::screens::Battle>(); ++i) frame(task);
    ASSERT_FALSE(app.screen.is<ui::screens::Battle>()) << "the battle left";
    // The battle's windows closed as they come; the map's next seconds.
    int on_map = 0;
    for (int i = 0; i < 600 && on_map < 120; ++i) {
        if (!app.dialogs.empty() && i % 20 == 19) {
            key(task, gfx::Key::Enter);
        } else if (app.screen.is<ui::screens::Building>() && i % 20 == 19) {
            key(task, gfx::Key::Escape);
        } else {
            frame(task);
        }
        if (app.screen.is<ui::screens::WorldMap>()) ++on_map;
        const auto again = drawn_opening_toast();
        ASSERT_FALSE(again) << *again << " drawn " << i << " frames after the battle, on the "
                            << app.screen.label();
    }
    EXPECT_EQ(on_map, 120) << app.screen.label();
}

INSTANTIATE_TEST_SUITE_P(Rows, ABattlesOpeningToast,
                         ::testing::Values(ToastRow{"GangWon", Contact::Gang, true},
                                           ToastRow{"GangRetreated", Contact::Gang, false},
                                           ToastRow{"LairWon", Contact::Lair, true},
                                           ToastRow{"LairRetreated", Contact::Lair, false}),
                         [](const auto& run) { return std::string(run.param.name); });

// Two noons let pass on the demo's map by four-hour waits, each day's report
// closed by Enter, then the last camp won: the Summary's richest moment is
// the larger of the golds the bar draws after the two noons' pay, on that
// noon's day as the Summary counts days (the first from the start). Only a
// noon counts: the start's gold and the battle's spoils are no row of it.
struct RichestRow {
    const char* name;
    const char* language;
    const char* line;  // the Summary's line, as the language words it
};

class TheRichestMoment : public GameAfterGame, public ::testing::WithParamInterface<RichestRow> {
  protected:
    // The whole numbers in the drawn text, in order.
    static std::vector<std::uint64_t> numbers(std::string_view text) {
        std::vector<std::uint64_t> out;
        for (std::size_t i = 0; i < text.size();) {
            std::uint64_t n = 0;
            const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), n);
            if (ec == std::errc{}) {
                out.push_back(n);
                i = std::size_t(end - text.data());
            } else {
                ++i;
            }
        }
        return out;
    }
    // The figure the bar draws right of its "gold" label, on its baseline.
    static std::optional<std::int32_t> bar_gold() {
        const auto& log = ui::text_probe::LOG.slot();
        for (const auto& label : log) {
            if (label.text != i18n::tr("gold")) continue;
            const ui::text_probe::Drawn* value = nullptr;
            for (const auto& d : log)
                if (d.y == label.y && d.x > label.x && (!value || d.x < value->x)) value = &d;
            std::int32_t gold = 0;
            const char* end = value ? value->text.data() + value->text.size() : nullptr;
            if (value && std::from_chars(value->text.data(), end, gold).ptr == end) return gold;
        }
        return std::nullopt;
    }
    // The bar's clock, the text drawn after "Time:": the day counted from
    // the calendar's start, and the hour.
    struct BarTime {
        std::uint64_t day = 0;
        std::uint64_t hour = 0;
    };
    static std::optional<BarTime> bar_time() {
        const auto& log = ui::text_probe::LOG.slot();
        for (std::size_t i = 0; i + 1 < log.size(); ++i) {
            if (log[i].text != i18n::tr("Time:") || log[i + 1].text == log[i].text) continue;
            // The year, the month, the day and the hour.
            const std::vector<std::uint64_t> n = numbers(log[i + 1].text);
            if (n.size() != 4 || n[1] == 0) return std::nullopt;
            return BarTime{(n[0] * 12 + n[1] - 1) * 30 + n[2], n[3]};
        }
        return std::nullopt;
    }
    // What the bar draws after the next noon: four-hour waits until the
    // day's report is up, the report closed by Enter, a frame of the map.
    void after_a_noon(ui::Task& task, std::int32_t& gold, BarTime& time) {
        ui::App& app = task.app();
        const auto report_up = [&] { return !app.dialogs.empty() && app.dialogs.front().report; };
        for (int i = 0; i < 20000 && !report_up(); ++i) {
            ASSERT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
            if (app.game->wait_ticks == 0) {
                key(task, gfx::char_key('4'));
            } else {
                frame(task);
            }
        }
        ASSERT_TRUE(report_up()) << "the day's report";
        key(task, gfx::Key::Enter);
        frame(task);
        ASSERT_FALSE(report_up()) << "closed";
        const auto drawn_gold = bar_gold();
        const auto drawn_time = bar_time();
        ASSERT_TRUE(drawn_gold) << "the bar's gold";
        ASSERT_TRUE(drawn_time) << "the bar's clock";
        gold = *drawn_gold;
        time = *drawn_time;
    }
};

TEST_P(TheRichestMoment, IsTheBarsGoldAfterTheRichestNoon) {
    const RichestRow row = GetParam();
    testing_support::write_file(dir / "saves" / "settings.json",
                                std::string(R"({"language":")") + row.language + R"("})");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    ui::App& app = begin(task, true);
    ASSERT_FALSE(HasFatalFailure());
    frame(task);
    const auto start = bar_time();
    ASSERT_TRUE(start) << "the bar's clock";
    // A noon's day then counts from the start's in whole days.
    ASSERT_LT(start->hour, 12u) << "the game begins before noon";

    std::array<std::int32_t, 2> gold{};
    std::array<BarTime, 2> at{};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the first noon" : "the second noon");
        after_a_noon(task, gold[i], at[i]);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GE(at[i].hour, 12u);
    }
    EXPECT_GT(at[1].day, at[0].day) << "two days' noons";
    // The earlier of two equal figures stays the richest.
    const std::size_t richest = gold[1] > gold[0] ? 1 : 0;

    win_the_last_camp(task);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(drawn(i18n::tr("Summary"))) << app.screen.label();
    const std::string line =
        i18n::fill(row.line, {{"gold", gold[richest]}, {"day", at[richest].day - start->day + 1}});
    EXPECT_TRUE(drawn(line)) << line << " (the bar drew " << gold[0] << " and " << gold[1] << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TheRichestMoment,
    ::testing::Values(RichestRow{"English", "en", "Richest moment — {gold} (day {day})"},
                      RichestRow{"Russian", "ru", "Пик богатства — {gold} зол. (день {day})"}),
    [](const auto& run) { return std::string(run.param.name); });

// A phone held upright: a touch density on a window taller than wide.
class PortraitBattleTask : public BattleTask {
  protected:
    PortraitBattleTask() {
        width = 720;
        height = 1280;
    }
    void TearDown() override {
        ui::display::DP.store(0.0f);
        BattleTask::TearDown();
    }
    // The pointer out of the way and the window at its size for two frames
    // (the program may put it back a pixel wider).
    void settle(ui::Task& task) {
        gfx::input_mut().mouse = {2, 2};
        for (int i = 0; i < 8; ++i) {
            gfx::set_window_size(width, height);
            frame(task);
            frame(task);
            if (gfx::screen_width() == float(width) && gfx::screen_height() == float(height))
                return;
        }
        FAIL() << "the window stays " << gfx::screen_width() << " x " << gfx::screen_height();
    }
};

TEST_F(PortraitBattleTask, TheBoardInThePortraitLayout) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::clock::fixed::FIXED.store(true);  // the start-up reads it from the environment
    ui::display::DP.store(1.5f);
    frame(task);
    auto& app = task.app();
    app.game = load_test::demo_game();
    app.screen = ui::Screen(ui::screens::WorldMap{});
    frame(task);
    meet_nearest(task);
    settle(task);
    BattleView* v = view(task);
    ASSERT_TRUE(v);
    const Layout l =
        Layout::make(v->battle.formation.three_rows, v->battle.formation.cols, v->is_custom);
    EXPECT_TRUE(l.portrait);
    shot("battle_portrait");
}

}  // namespace battle_program_tests
}  // namespace
