// One press, one action, in the real program: keys bound as the options'
// keys page binds them and pressed where they act, on the demo's world map,
// in its keys list, in a battle and in the hero-and-army window, each held
// over two frames and tapped within one. A bound key runs its action alone;
// a fixed key of the screen on it (the zoom's "-", the console's grave
// accent, Space's stop) gives way to it, and the keys list names the action;
// a battle keeps its own keys; a press that a field types, or that closes
// the keys list or photo mode, does nothing more.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../shell/sdl_events.h"
#include "../windows/town/town_program.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "support/support.h"
#include "ui/battle/view.h"
#include "ui/input/keymap.h"
#include "ui/map/photo/photo.h"
#include "ui/map/screen/screen.h"
#include "ui/menu/options/options_keys.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"
#include "ui/windows/items_view.h"

namespace {
namespace bindings_program_tests {

namespace fs = std::filesystem;
using ui::keymap::Action;
using ui::keymap::KeyCode;

constexpr std::string_view LIST = "Tap a button to run its action";
constexpr std::string_view PHOTO = "photo mode: the game stands still, the camera is free";
constexpr std::string_view STOP =
    "stop (a walk after its step, a wait at once); drop the route shown";

// A key and the characters it types; the place it is at, when it matters.
struct Press {
    SDL_Keycode code;
    const char* text = nullptr;
    SDL_Scancode place = SDL_SCANCODE_UNKNOWN;
};

// The cases' steps reach the fixture through a reference, so all of it is
// open to them.
class Bindings : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(program.open(1280, 1024));
        ui::text_probe::detail::FORCE_ON.slot() = true;
    }
    void TearDown() override {
        task.reset();
        host.reset();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        ui::photo::MODE.slot().reset();
        ui::keymap::reset();
        ui::battle_view::reap_workers(true);
        program.close();
    }

    void start() {
        host.emplace();
        task.emplace(*host, std::vector<std::string>{"morvek"}, ui_test::quiet_hooks());
        town_program::start_demo(*task, 1280, town_program::click);
        if (HasFatalFailure()) return;
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(*task, 1280, 1024);
    }
    ui::App& app() { return task->app(); }
    rules::game::Game& game() { return *app().game; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(task->frame());
    }
    // Held over two frames, or pressed and let go within one.
    void key(Press p) {
        send(p, true);
        if (p.text) type(p.text);
        if (quick) {
            send(p, false);
            frames(3);
            return;
        }
        frames(2);
        send(p, false);
        frames(1);
    }
    static void send(Press p, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = p.code;
        e.key.keysym.scancode = p.place;
        sdl_events::push(e);
    }
    static void type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        sdl_events::push(e);
    }
    // The keys bound anew on top of the defaults, one after another.
    static void bind(std::initializer_list<std::pair<Action, KeyCode>> keys) {
        ui::keymap::reset();
        const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
        for (const auto& [action, code] : keys) ui::keymap::assign(*map, action, code);
    }

    static const ui::text_probe::Drawn* drawn(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return &d;
        return nullptr;
    }
    // A row of the keys list: its keys and what they do on one baseline.
    static bool row_drawn(std::string_view keys, std::string_view what) {
        const auto& log = ui::text_probe::LOG.slot();
        for (const auto& k : log) {
            if (k.text != keys) continue;
            for (const auto& d : log)
                if (d.text == what && std::abs(d.y - k.y) < 0.5f && d.x > k.x) return true;
        }
        return false;
    }
    // The keys list opened with F1, the key bound to Help.
    void open_list() {
        sdl_events::key(SDLK_F1, true);
        sdl_events::key(SDLK_F1, false);
        for (int i = 0; i < 4 && !drawn(LIST); ++i) frames(1);
        ASSERT_TRUE(drawn(LIST));
    }
    // The button drawn around the text `label`, and every text drawn in it.
    struct Tile {
        gfx::Rect box;
        std::string texts;  // one after another, a space between
    };
    static std::optional<Tile> tile(std::string_view label) {
        const ui::text_probe::Drawn* d = drawn(label);
        if (!d) return std::nullopt;
        const auto in = [](const gfx::Rect& r, float x, float y) {
            return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
        };
        for (const auto& w : ui::text_probe::WIDGETS.slot()) {
            if (w.kind != ui::text_probe::Kind::Button || !in(w.box, d->x, d->y)) continue;
            Tile t{w.box, {}};
            for (const auto& text : ui::text_probe::LOG.slot()) {
                if (&text == d || !in(w.box, text.x, text.y)) continue;
                t.texts += (t.texts.empty() ? "" : " ") + text.text;
            }
            return t;
        }
        return std::nullopt;
    }
    // The keys window's key button on the row of an action's label.
    static std::optional<Tile> button_of(std::string_view label) {
        const ui::text_probe::Drawn* d = drawn(label);
        if (!d) return std::nullopt;
        std::optional<Tile> best;
        for (const auto& w : ui::text_probe::WIDGETS.slot()) {
            if (w.kind != ui::text_probe::Kind::Button || w.box.x <= d->x || d->y < w.box.y ||
                d->y > w.box.y + w.box.h)
                continue;
            if (best && best->box.x < w.box.x) continue;
            best = Tile{w.box, {}};
        }
        if (!best) return std::nullopt;
        for (const auto& text : ui::text_probe::LOG.slot())
            if (text.x >= best->box.x && text.x <= best->box.x + best->box.w &&
                text.y >= best->box.y && text.y <= best->box.y + best->box.h)
                best->texts += (best->texts.empty() ? "" : " ") + text.text;
        return best;
    }
    // The keys window opened from the keys list.
    void open_keys_window() {
        open_list();
        if (HasFatalFailure()) return;
        tap_tile("Change the keys…");
        frames(2);
    }
    // The list's tile labelled `label`, tapped.
    void tap_tile(std::string_view label) {
        const std::optional<Tile> t = tile(label);
        ASSERT_TRUE(t) << label;
        town_program::click(*task, {t->box.x + t->box.w / 2, t->box.y + t->box.h / 2});
        gfx::input_mut().mouse = {2, 2};
        frames(2);
    }

    static std::optional<fs::path> quick_save() {
        const auto games = rules::save::games_dir();
        return games ? rules::save::quick_save_path(*games) : std::nullopt;
    }
    static void forget_quick_save() {
        if (const auto path = quick_save()) fs::remove(*path);
    }
    bool quick_save_toast() const {
        return drawn("Quick save written (" +
                     ui::keymap::display(ui::keymap::key(Action::QuickLoad)) + " loads it).");
    }

    // The world map again, nothing open over it.
    void back_to_map() {
        ui::photo::MODE.slot().reset();
        app().help_open = false;
        app().console.open = false;
        app().dialogs.clear();
        app().notice.reset();
        game().wait_ticks = 0;
        game().endless_wait.reset();
        if (!app().screen.is<ui::screens::WorldMap>())
            app().screen = ui::Screen(ui::screens::WorldMap{});
        app().world_map->view.toasts.clear();
        app().world_map->view.minimap_open = false;
        frames(3);
        ASSERT_EQ(app().screen.id(), ui::ScreenId::WorldMap);
    }

    // A battle against the nearest army, its foes at one hit point each.
    ui::battle_view::BattleView& battle() {
        town_program::meet_nearest_army(app());
        auto* b = app().screen.get<ui::screens::Battle>();
        EXPECT_TRUE(b && b->view);
        for (auto& f : b->view->battle.fighters)
            if (f.team == rules::battle::Team::Enemy && f.hp > 0) f.hp = 1;
        frames(2);
        return *b->view;
    }
    // Enter on the victory window: it closes.
    void ok_victory() {
        key({SDLK_RETURN});
        for (int i = 0; i < 4 && drawn(victory_title); ++i) frames(1);
        EXPECT_FALSE(drawn(victory_title));
    }
    // Frames until the battle's victory pause ends on the map with its
    // window due; the list opened with F1 `pause_frames` into the pause.
    void through_victory(std::optional<int> f1_at) {
        for (int i = 0; i < 600 && app().screen.is<ui::screens::Battle>(); ++i) {
            if (f1_at && i == *f1_at) {
                open_list();
                if (HasFatalFailure()) return;
                ASSERT_TRUE(app().screen.is<ui::screens::Battle>()) << "still the pause";
            }
            frames(1);
        }
        ASSERT_EQ(app().screen.id(), ui::ScreenId::WorldMap);
        ASSERT_FALSE(app().dialogs.empty());
        victory_title = app().dialogs.front().title;
        for (int i = 0; i < 60 && !drawn(victory_title); ++i) frames(1);
    }

    town_program::ProgramWindow program;
    testing_support::TempDir config;
    testing_support::EnvVar xdg{"XDG_CONFIG_HOME", config.path().string()};
    std::optional<ui::GfxHost> host;
    std::optional<ui::Task> task;
    bool quick = false;
    std::string victory_title;
};

TEST_F(Bindings, EachBoundKeyRunsItsActionAloneWhereItIsPressed) {
    const auto F = [](const char* name) { return *ui::keymap::key_code(name); };
    struct Case {
        const char* name;
        std::vector<std::pair<Action, KeyCode>> keys;
        std::function<void(Bindings&)> run;
    };
    const Case cases[] = {
        {"the console on F5, quick save with stop waiting on the console's old key",
         {{Action::Console, F("F5")}},
         [](Bindings& t) {
             EXPECT_EQ(ui::keymap::key(Action::QuickSave), KeyCode{'`'});
             EXPECT_EQ(ui::keymap::key(Action::EndEndlessWait), KeyCode{'`'});
             t.forget_quick_save();
             t.key({SDLK_F5});
             EXPECT_TRUE(t.app().console.open);
             EXPECT_TRUE(drawn("Cheat console: help lists the commands; F5 or Esc closes it."));
             EXPECT_FALSE(quick_save()) << "F5 is the console's alone";
             t.key({SDLK_F5});
             EXPECT_FALSE(t.app().console.open);
             t.key({SDLK_BACKQUOTE, "`"});
             EXPECT_FALSE(t.app().console.open) << "the grave accent is quick save's";
             EXPECT_TRUE(quick_save());
             EXPECT_TRUE(t.quick_save_toast());
             // The list's tiles do what their keys do.
             t.forget_quick_save();
             t.open_list();
             ASSERT_FALSE(t.HasFatalFailure());
             const std::optional<Tile> save = tile("~");
             ASSERT_TRUE(save);
             EXPECT_EQ(save->texts, "quick save");
             const std::optional<Tile> console = tile("F5");
             ASSERT_TRUE(console);
             EXPECT_EQ(console->texts.substr(0, 13), "cheat console");
             t.tap_tile("~");
             ASSERT_FALSE(t.HasFatalFailure());
             EXPECT_FALSE(t.app().help_open);
             EXPECT_FALSE(t.app().console.open);
             EXPECT_TRUE(quick_save()) << "the tile of \"quick save\" saves";
             t.open_list();
             ASSERT_FALSE(t.HasFatalFailure());
             t.tap_tile("F5");
             ASSERT_FALSE(t.HasFatalFailure());
             EXPECT_TRUE(t.app().console.open) << "the F5 tile opens the console";
             t.key({SDLK_ESCAPE});
         }},
        {"the console on F5, the journal on the grave accent, the F5 pair on J",
         {{Action::Console, F("F5")}, {Action::Journal, '`'}},
         [](Bindings& t) {
             ASSERT_EQ(ui::keymap::stored(), (ui::keymap::Pairs{{"EndEndlessWait", "J"},
                                                                {"Journal", "GraveAccent"},
                                                                {"Console", "F5"},
                                                                {"QuickSave", "J"}}));
             t.forget_quick_save();
             t.key({SDLK_F5});
             ASSERT_TRUE(t.app().console.open);
             for (const Press p :
                  {Press{SDLK_BACKQUOTE, "~"}, Press{SDLK_BACKQUOTE, "`"}, Press{SDLK_j, "j"}}) {
                 SCOPED_TRACE(p.text);
                 t.key(p);
                 EXPECT_TRUE(t.app().console.open) << "the console keeps what is typed";
                 EXPECT_EQ(t.app().screen.id(), ui::ScreenId::WorldMap) << "no journal";
                 EXPECT_FALSE(quick_save()) << "no quick save";
                 EXPECT_FALSE(t.quick_save_toast());
             }
             EXPECT_EQ(t.app().console.line, "j") << "the grave accents dropped";
             t.key({SDLK_ESCAPE});
             EXPECT_FALSE(t.app().console.open);
             EXPECT_FALSE(quick_save());
             t.key({SDLK_j, "j"});
             EXPECT_TRUE(quick_save()) << "j on the map saves";
             EXPECT_TRUE(t.quick_save_toast());
             EXPECT_EQ(t.app().screen.id(), ui::ScreenId::WorldMap);
             t.app().console.set_line("");
         }},
        {"the journal on the grave accent",
         {{Action::Journal, '`'}},
         [](Bindings& t) {
             for (const char* typed : {"`", "~", "\u0451"}) {
                 SCOPED_TRACE(typed);
                 t.key({SDLK_BACKQUOTE, typed});
                 EXPECT_EQ(t.app().screen.id(), ui::ScreenId::Hero);
                 EXPECT_FALSE(t.app().console.open);
                 EXPECT_FALSE(drawn("Cheat console: help lists the commands; J or Esc closes it."));
                 t.key({SDLK_BACKQUOTE, typed});
                 EXPECT_EQ(t.app().screen.id(), ui::ScreenId::WorldMap) << "its key closes it";
                 EXPECT_FALSE(t.app().console.open);
             }
         }},
        {"the spell book on -",
         {{Action::SpellBook, '-'}},
         [](Bindings& t) {
             const ui::world_view::MapView& v = t.app().world_map->view;
             const auto step = v.zoom_step;
             const float zoom = v.zoom;
             t.key({SDLK_MINUS, "-"});
             EXPECT_EQ(t.app().screen.id(), ui::ScreenId::SpellBook);
             t.key({SDLK_MINUS, "-"});
             EXPECT_EQ(t.app().screen.id(), ui::ScreenId::WorldMap);
             t.frames(2);
             EXPECT_EQ(v.zoom_step, step);
             EXPECT_EQ(v.zoom, zoom);
         }},
        {"wait 4 hours on Space",
         {{Action::Wait4, ' '}},
         [](Bindings& t) {
             t.key({SDLK_SPACE, " "});
             EXPECT_GT(t.game().wait_ticks, 0) << "Space waits";
             t.key({SDLK_SPACE, " "});
             EXPECT_EQ(t.game().wait_ticks, 0) << "a second Space stops the wait";
             const double minutes = t.game().clock.minutes;
             t.frames(30);
             EXPECT_EQ(t.game().wait_ticks, 0) << "and starts none";
             EXPECT_EQ(t.game().clock.minutes, minutes);
         }},
        {"photo mode on Space",
         {{Action::Photo, ' '}},
         [](Bindings& t) {
             t.open_list();
             ASSERT_FALSE(t.HasFatalFailure());
             const std::optional<Tile> space = tile("Space");
             ASSERT_TRUE(space);
             EXPECT_EQ(space->texts, PHOTO) << "the Space tile is photo mode's";
             // The text rows scrolled through with the wheel.
             bool stop_row = false, space_stop = false;
             gfx::input_mut().mouse = {640, 700};
             for (int i = 0; i < 40; ++i) {
                 gfx::input_mut().wheel = {0, -1};
                 t.frames(1);
                 if (row_drawn("Right click", STOP)) stop_row = true;
                 if (drawn("Right click / Space")) space_stop = true;
             }
             EXPECT_TRUE(stop_row) << "the stop is listed with the right click alone";
             EXPECT_FALSE(space_stop);
             for (int i = 0; i < 40; ++i) {
                 gfx::input_mut().wheel = {0, 1};
                 t.frames(1);
             }
             t.tap_tile("Space");
             ASSERT_FALSE(t.HasFatalFailure());
             EXPECT_TRUE(ui::photo::MODE.slot());
             EXPECT_TRUE(drawn("Exit photo mode"));
             t.key({SDLK_SPACE, " "});
             EXPECT_FALSE(ui::photo::MODE.slot()) << "its key leaves it";
         }},
        {"the keys list on Q, pressed in a battle",
         {{Action::Help, 'Q'}},
         [](Bindings& t) {
             t.battle();
             ASSERT_FALSE(t.HasFatalFailure());
             t.key({SDLK_q, "q"});
             EXPECT_FALSE(t.app().help_open);
             EXPECT_FALSE(drawn(LIST));
             const auto* b = t.app().screen.get<ui::screens::Battle>();
             ASSERT_TRUE(b && b->view);
             EXPECT_TRUE(b->view->decided()) << "finished automatically";
             t.through_victory(std::nullopt);
             ASSERT_FALSE(t.HasFatalFailure());
             EXPECT_TRUE(drawn(t.victory_title));
             t.frames(60);
             EXPECT_TRUE(drawn(t.victory_title)) << "the victory window stays";
             t.ok_victory();
         }},
        {"the defaults: Q, F1 in the victory pause, Esc once the window is due",
         {},
         [](Bindings& t) {
             t.battle();
             ASSERT_FALSE(t.HasFatalFailure());
             t.key({SDLK_q, "q"});
             t.through_victory(30);
             ASSERT_FALSE(t.HasFatalFailure());
             EXPECT_TRUE(t.app().help_open);
             EXPECT_TRUE(drawn(t.victory_title));
             t.key({SDLK_ESCAPE});
             EXPECT_FALSE(t.app().help_open);
             EXPECT_FALSE(drawn(LIST));
             EXPECT_TRUE(drawn(t.victory_title)) << "the Esc closed the list alone";
             t.frames(10);
             EXPECT_TRUE(drawn(t.victory_title));
             t.ok_victory();
         }},
        {"quick save on S and quick load on L in the hero-and-army window",
         {{Action::QuickSave, 'S'}, {Action::QuickLoad, 'L'}},
         [](Bindings& t) {
             t.forget_quick_save();
             t.app().table.games.quick_save(t.app());
             t.app().notice.reset();
             const auto saved = quick_save();
             ASSERT_TRUE(saved);
             const std::string before = testing_support::read_file(*saved);
             t.game().gold += 777;
             const auto gold = t.game().gold;
             t.key({SDLK_a, "a"});
             ASSERT_EQ(t.app().screen.id(), ui::ScreenId::Army);
             // Each letter into an empty Search, as a first letter starts one.
             for (const Press p : {Press{SDLK_l, "l"}, Press{SDLK_s, "s"}}) {
                 SCOPED_TRACE(p.text);
                 t.key(p);
                 EXPECT_EQ(t.app().screen.id(), ui::ScreenId::Army) << "nothing loaded";
                 EXPECT_TRUE(drawn(p.text)) << "the letter typed into Search";
                 EXPECT_EQ(t.game().gold, gold);
                 EXPECT_FALSE(drawn("Quick save loaded."));
                 EXPECT_EQ(testing_support::read_file(*saved), before) << "no save written";
                 EXPECT_FALSE(t.quick_save_toast());
                 t.key({SDLK_ESCAPE});
                 EXPECT_TRUE(ui::items_view::FILTER.slot().empty()) << "Esc clears Search";
             }
             t.key({SDLK_ESCAPE});
         }},
        {"the debug overlay on F12",
         {{Action::Debug, F("F12")}},
         [](Bindings& t) {
             t.key({SDLK_F12});
             EXPECT_TRUE(drawn("Debug (F12)"));
             EXPECT_FALSE(drawn("Debug (F3)"));
             t.key({SDLK_F12});
             EXPECT_FALSE(drawn("Debug (F12)"));
         }},
    };
    start();
    ASSERT_FALSE(HasFatalFailure());
    for (const bool tapped : {false, true}) {
        quick = tapped;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tapped ? ", tapped" : ", held"));
            bind({});
            back_to_map();
            ASSERT_FALSE(HasFatalFailure());
            {
                const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
                for (const auto& [action, code] : c.keys) ui::keymap::assign(*map, action, code);
            }
            frames(1);
            // Each case plays on the game as it was before: the demo has two
            // armies to fight.
            const rules::game::Game before = game();
            c.run(*this);
            ASSERT_FALSE(HasFatalFailure());
            app().game = before;
        }
    }
}

// The keys window from the keys list: the console to F5 and back to the
// grave accent, the music to F5, then quick save to F5. Every key has one
// action but the pair sharing F5, and the list in the game has the music's
// tile again, in either language.
TEST_F(Bindings, RebindingInTheKeysWindowLeavesEachKeyOneAction) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    bind({});
    back_to_map();
    ASSERT_FALSE(HasFatalFailure());
    open_keys_window();
    ASSERT_FALSE(HasFatalFailure());
    const std::pair<const char*, Press> steps[] = {
        {"cheat console", {SDLK_F5}},
        {"cheat console", {SDLK_BACKQUOTE, "`"}},
        {"music off / on", {SDLK_F5}},
        {"quick save", {SDLK_F5}},
    };
    for (const auto& [label, press] : steps) {
        SCOPED_TRACE(label);
        const std::optional<Tile> b = button_of(label);
        ASSERT_TRUE(b);
        town_program::click(*task, {b->box.x + b->box.w / 2, b->box.y + b->box.h / 2});
        gfx::input_mut().mouse = {2, 2};
        frames(2);
        ASSERT_TRUE(drawn("press a key…"));
        key(press);
        ASSERT_FALSE(drawn("press a key…"));
    }
    // The keys the window shows in sight, and the keys every action is
    // bound to: one action a key, but the pair.
    std::vector<std::pair<std::string, std::string>> shown;
    for (const Action a : ui::keymap::all_actions()) {
        const std::string label = ui::main_menu::action_label(a);
        if (a == Action::QuickSave || a == Action::EndEndlessWait) {
            EXPECT_EQ(ui::keymap::key(a), ui::keymap::key(Action::QuickSave));
            continue;
        }
        for (const Action b : ui::keymap::all_actions())
            EXPECT_TRUE(a == b || ui::keymap::key(a) != ui::keymap::key(b))
                << label << " and " << ui::main_menu::action_label(b);
        const std::optional<Tile> b = button_of(label);
        if (!b) continue;
        for (const auto& [other, key] : shown)
            EXPECT_NE(key, b->texts) << label << " and " << other;
        shown.emplace_back(label, b->texts);
    }
    for (const auto& [label, want] : {std::pair{"quick save", "F5"}, {"music off / on", "N"}}) {
        const std::optional<Tile> b = button_of(label);
        ASSERT_TRUE(b) << label;
        EXPECT_EQ(b->texts, want) << label;
    }
    key({SDLK_ESCAPE});
    back_to_map();
    ASSERT_FALSE(HasFatalFailure());
    for (const char* music : {"music off / on", "музыка выкл. / вкл."}) {
        SCOPED_TRACE(music);
        sdl_events::key(SDLK_F1, true);
        sdl_events::key(SDLK_F1, false);
        for (int i = 0; i < 4 && !app().help_open; ++i) frames(1);
        frames(1);
        ASSERT_TRUE(app().help_open);
        const std::optional<Tile> n = tile("N");
        ASSERT_TRUE(n) << "the music's tile";
        EXPECT_EQ(n->texts, music);
        key({SDLK_ESCAPE});
        ASSERT_FALSE(app().help_open);
        key({SDLK_F2});
    }
}

// Photo mode left with Esc: the same press leaves the world map alone; the
// next Esc opens the game menu.
TEST_F(Bindings, EscLeavesPhotoModeAndNothingMore) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    for (const bool tapped : {false, true}) {
        SCOPED_TRACE(tapped ? "tapped" : "held");
        quick = tapped;
        back_to_map();
        ASSERT_FALSE(HasFatalFailure());
        key({SDLK_p, "p"});
        ASSERT_TRUE(ui::photo::MODE.slot());
        EXPECT_TRUE(drawn("Exit photo mode"));
        key({SDLK_ESCAPE});
        EXPECT_FALSE(ui::photo::MODE.slot());
        EXPECT_EQ(app().screen.id(), ui::ScreenId::WorldMap);
        EXPECT_FALSE(drawn("Exit photo mode"));
        frames(2);
        EXPECT_EQ(app().screen.id(), ui::ScreenId::WorldMap) << "the world map still shown";
        key({SDLK_ESCAPE});
        EXPECT_EQ(app().screen.id(), ui::ScreenId::Menu);
    }
}

// The keypad's + and - zoom the world map and photo mode, on the defaults
// and while actions hold "=" and "-", which then run those actions alone.
TEST_F(Bindings, TheKeypadZooms) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    for (const bool tapped : {false, true}) {
        quick = tapped;
        for (const bool bound : {false, true}) {
            SCOPED_TRACE(std::string(bound ? "the minimap on =, the spell book on -" : "defaults") +
                         (tapped ? ", tapped" : ", held"));
            if (bound)
                bind({{Action::Minimap, '='}, {Action::SpellBook, '-'}});
            else
                bind({});
            back_to_map();
            ASSERT_FALSE(HasFatalFailure());
            const ui::world_view::MapView& v = app().world_map->view;
            ASSERT_FALSE(v.minimap_open);
            const auto step = v.zoom_step;
            const float zoom = v.zoom;
            key({SDLK_KP_MINUS});
            EXPECT_LT(v.zoom_step, step) << "keypad - zooms out";
            EXPECT_LT(v.zoom, zoom);
            key({SDLK_KP_PLUS});
            EXPECT_EQ(v.zoom_step, step) << "keypad + zooms in";
            EXPECT_EQ(v.zoom, zoom);
            EXPECT_FALSE(v.minimap_open);
            EXPECT_EQ(app().screen.id(), ui::ScreenId::WorldMap);
            if (bound) {
                key({SDLK_EQUALS, "="});
                EXPECT_TRUE(v.minimap_open) << "= opens the minimap";
                EXPECT_EQ(v.zoom_step, step) << "and zooms not";
                key({SDLK_EQUALS, "="});
                EXPECT_FALSE(v.minimap_open);
            }
            key({SDLK_p, "p"});
            ASSERT_TRUE(ui::photo::MODE.slot());
            const float photo_zoom = ui::photo::MODE.slot()->zoom;
            key({SDLK_KP_MINUS});
            ASSERT_TRUE(ui::photo::MODE.slot());
            EXPECT_LT(ui::photo::MODE.slot()->zoom, photo_zoom) << "photo mode zooms out";
            key({SDLK_KP_PLUS});
            EXPECT_FLOAT_EQ(ui::photo::MODE.slot()->zoom, photo_zoom) << "and in";
            EXPECT_FALSE(v.minimap_open);
            key({SDLK_ESCAPE});
            EXPECT_FALSE(ui::photo::MODE.slot());
        }
    }
}

// The zoom keys go by what the player's layout gives: on a German layout
// the "+" at the US "]" zooms in as "=" does and the "-" at the US "/"
// zooms out; on a Swedish one the "+" at the US "-" zooms in; the German
// dead accent at the US "=", which gives no key of its own, is the "=" at
// its place. In the keys window the "+" is "RightBracket" still, and bound
// there it runs its action and zooms not.
TEST_F(Bindings, TheZoomKeysAreTheLayouts) {
    struct Row {
        const char* what;
        Press press;
        int zoom;  // the way the step moves
    };
    const Row rows[] = {
        {"the German +", {SDLK_PLUS, "+", SDL_SCANCODE_RIGHTBRACKET}, 1},
        {"the German -", {SDLK_MINUS, "-", SDL_SCANCODE_SLASH}, -1},
        {"the German dead accent", {SDLK_UNKNOWN, nullptr, SDL_SCANCODE_EQUALS}, 1},
        {"the Swedish +", {SDLK_PLUS, "+", SDL_SCANCODE_MINUS}, 1},
        {"the Swedish -", {SDLK_MINUS, "-", SDL_SCANCODE_SLASH}, -1},
        {"the US =", {SDLK_EQUALS, "=", SDL_SCANCODE_EQUALS}, 1},
    };
    start();
    ASSERT_FALSE(HasFatalFailure());
    const ui::world_view::MapView& v = app().world_map->view;
    for (const bool tapped : {false, true}) {
        quick = tapped;
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (tapped ? ", tapped" : ", held"));
            bind({});
            back_to_map();
            ASSERT_FALSE(HasFatalFailure());
            // Room for the press's way first.
            key({r.zoom > 0 ? SDLK_KP_MINUS : SDLK_KP_PLUS});
            const auto step = v.zoom_step;
            key(r.press);
            EXPECT_EQ(v.zoom_step > step ? 1 : v.zoom_step < step ? -1 : 0, r.zoom);
            EXPECT_FALSE(v.minimap_open);
        }
    }
    bind({});
    back_to_map();
    ASSERT_FALSE(HasFatalFailure());
    open_keys_window();
    ASSERT_FALSE(HasFatalFailure());
    const std::string minimap = ui::main_menu::action_label(Action::Minimap);
    const std::optional<Tile> b = button_of(minimap);
    ASSERT_TRUE(b);
    town_program::click(*task, {b->box.x + b->box.w / 2, b->box.y + b->box.h / 2});
    gfx::input_mut().mouse = {2, 2};
    frames(2);
    ASSERT_TRUE(drawn("press a key…"));
    key(rows[0].press);
    ASSERT_FALSE(drawn("press a key…"));
    const std::optional<Tile> bound = button_of(minimap);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->texts, "RightBracket");
    const ui::keymap::Pairs stored = ui::keymap::stored();
    EXPECT_NE(std::find(stored.begin(), stored.end(),
                        std::pair<std::string, std::string>{"Minimap", "RightBracket"}),
              stored.end());
    key({SDLK_ESCAPE});
    back_to_map();
    ASSERT_FALSE(HasFatalFailure());
    key({SDLK_KP_MINUS});
    const auto step = v.zoom_step;
    key(rows[0].press);
    EXPECT_TRUE(v.minimap_open) << "the + opens the minimap";
    EXPECT_EQ(v.zoom_step, step) << "and zooms not";
}

// Over photo mode Esc closes the window on top alone, the console or the
// keys list; a second Esc leaves photo mode and a third opens the game menu.
TEST_F(Bindings, EscClosesOnlyTheTopWindowOverPhotoMode) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    struct Window {
        const char* name;
        std::function<void(Bindings&)> open;
        std::function<bool(Bindings&)> up;
    };
    const Window windows[] = {
        {"the console",
         [](Bindings& t) {
             t.key({SDLK_BACKQUOTE, "`"});
         },
         [](Bindings& t) { return t.app().console.open; }},
        {"the keys list", [](Bindings& t) { t.open_list(); },
         [](Bindings& t) { return t.app().help_open && drawn(LIST); }},
    };
    for (const bool tapped : {false, true}) {
        quick = tapped;
        for (const Window& w : windows) {
            SCOPED_TRACE(std::string(w.name) + (tapped ? ", tapped" : ", held"));
            back_to_map();
            ASSERT_FALSE(HasFatalFailure());
            key({SDLK_p, "p"});
            ASSERT_TRUE(ui::photo::MODE.slot());
            w.open(*this);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(w.up(*this));
            ASSERT_TRUE(ui::photo::MODE.slot());
            key({SDLK_ESCAPE});
            EXPECT_FALSE(w.up(*this)) << "Esc closes the window";
            EXPECT_TRUE(ui::photo::MODE.slot()) << "and photo mode stays";
            frames(2);
            EXPECT_TRUE(drawn("Exit photo mode"));
            key({SDLK_ESCAPE});
            EXPECT_FALSE(ui::photo::MODE.slot()) << "the second Esc leaves it";
            EXPECT_FALSE(drawn("Exit photo mode"));
            EXPECT_EQ(app().screen.id(), ui::ScreenId::WorldMap);
            key({SDLK_ESCAPE});
            EXPECT_EQ(app().screen.id(), ui::ScreenId::Menu);
        }
    }
}

// A letter key acts by its place where the layout gives a key the bindings
// cannot name: on a layout whose first group is Russian, M opens the
// minimap, J the journal, A the hero-and-army window and the semicolon's key
// the journal bound there, as on a US layout, while the letter it types
// still goes into Search. A key the layout names acts by its name: on
// AZERTY the comma at M's place opens no minimap, the M beside L does.
TEST_F(Bindings, LetterKeysActByTheirPlaceOnEveryLayout) {
    struct Layout {
        const char* name;
        Press m, j, a, semicolon;
    };
    const Layout layouts[] = {
        {"Russian",
         {0x44c, "\u044c", SDL_SCANCODE_M},
         {0x43e, "\u043e", SDL_SCANCODE_J},
         {0x444, "\u0444", SDL_SCANCODE_A},
         {0x436, "\u0436", SDL_SCANCODE_SEMICOLON}},
        {"US",
         {SDLK_m, "m", SDL_SCANCODE_M},
         {SDLK_j, "j", SDL_SCANCODE_J},
         {SDLK_a, "a", SDL_SCANCODE_A},
         {SDLK_SEMICOLON, ";", SDL_SCANCODE_SEMICOLON}},
    };
    start();
    ASSERT_FALSE(HasFatalFailure());
    const ui::world_view::MapView& v = app().world_map->view;
    for (const bool tapped : {false, true}) {
        quick = tapped;
        for (const Layout& l : layouts) {
            SCOPED_TRACE(std::string(l.name) + (tapped ? ", tapped" : ", held"));
            bind({});
            back_to_map();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_FALSE(v.minimap_open);
            key(l.m);
            EXPECT_TRUE(v.minimap_open) << "M opens the minimap";
            key(l.m);
            EXPECT_FALSE(v.minimap_open);
            key(l.j);
            EXPECT_EQ(app().screen.id(), ui::ScreenId::Hero) << "J opens the journal";
            key(l.j);
            EXPECT_EQ(app().screen.id(), ui::ScreenId::WorldMap);
            bind({{Action::Journal, ';'}});
            key(l.semicolon);
            EXPECT_EQ(app().screen.id(), ui::ScreenId::Hero) << "the journal on ;";
            key(l.semicolon);
            EXPECT_EQ(app().screen.id(), ui::ScreenId::WorldMap);
            bind({});
            key(l.a);
            ASSERT_EQ(app().screen.id(), ui::ScreenId::Army) << "A opens the hero and army";
            key(l.m);
            EXPECT_TRUE(drawn(l.m.text)) << "the letter typed into Search";
            EXPECT_EQ(ui::items_view::FILTER.slot(), l.m.text);
            EXPECT_EQ(app().screen.id(), ui::ScreenId::Army);
            EXPECT_FALSE(v.minimap_open);
            key({SDLK_ESCAPE});
            key({SDLK_ESCAPE});
            EXPECT_EQ(app().screen.id(), ui::ScreenId::WorldMap);
        }
        SCOPED_TRACE(tapped ? "AZERTY, tapped" : "AZERTY, held");
        bind({});
        back_to_map();
        ASSERT_FALSE(HasFatalFailure());
        key({SDLK_COMMA, ",", SDL_SCANCODE_M});
        EXPECT_FALSE(v.minimap_open) << "the comma is no M";
        key({SDLK_m, "m", SDL_SCANCODE_SEMICOLON});
        EXPECT_TRUE(v.minimap_open) << "the M beside L is";
        key({SDLK_m, "m", SDL_SCANCODE_SEMICOLON});
        EXPECT_FALSE(v.minimap_open);
    }
}

}  // namespace bindings_program_tests
}  // namespace
