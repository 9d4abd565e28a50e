// The map editor in the program on the offscreen driver, opened with
// --editor (the main menu's Editor entry opens the package studio), on the fixed clock with the
// built-in faces: the notice over it, a painted stroke with Home and the three overlays, an army's
// Leader and Troops tabs, a building's General tab and the Trade tab of
// ruins, a point, and the same editor in Russian at text size 1.5 in
// 800 × 600 with its toolbar wrapped; the find bar with a marked hit and the
// New map, Open, Save as, Test play and Map check windows, the check also in
// Russian; the settings window's Scenario, Knight, Factions and Characters
// tabs; each compared with a reviewed picture. A custom map made, saved
// under a typed name and opened again from the Open window's "Yours:" list
// by clicks and typing, and saved again over a private or another user's
// file; a listed map of a fixture install staged with a search; the status
// bar's cell line beside a long message; Ctrl+S, Ctrl+Z and Ctrl+Y with the
// caret in a castle's Name and X.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "../games/test_install.h"
#include "../text/drawn_beside.h"
#include "../windows/town/town_program.h"
#include "editor/command.h"
#include "editor_program.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "ka/install/locate.h"
#include "rules/save/folders.h"
#include "runtime/i18n.h"
#include "support/hostile_maps.h"
#include "ui/audio/engine.h"
#include "ui/core/display.h"
#include "ui/editor/screen.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {

using editor_program::EditorProgram;

namespace c = editor::command;
namespace ed = ui::editor;
namespace placed = editor::doc::placed;
using town_program::click;

TEST_F(EditorProgram, FromTheMainMenu) {
    open(1280, 800, "en");
    shot("editor_notice", 1280, 800);
    close_notice();

    // A stroke of coastal water, then the whole map and the overlays.
    screen->palette_state.surface = 1;
    keys({'T'});
    gfx::Input& in = gfx::input_mut();
    in.mouse = {300, 300};
    ASSERT_TRUE(task->frame());
    in.buttons_held = 1;
    in.buttons_pressed = 1;
    ASSERT_TRUE(task->frame());
    for (int i = 1; i <= 10; ++i) {
        in.mouse = {300.0f + 30.0f * i, 300.0f + 10.0f * i};
        ASSERT_TRUE(task->frame());
    }
    in.buttons_held = 0;
    in.buttons_released = 1;
    ASSERT_TRUE(task->frame());
    ASSERT_EQ(screen->doc.undo_list.size(), 1u);
    EXPECT_EQ(screen->doc.undo_list.back().label, "Paint terrain");
    key(gfx::Key::Home);
    keys({'G', 'H', 'R', 'V'});
    shot("editor_map", 1280, 800);

    // An army: its Leader and Troops tabs.
    screen->apply(c::PlaceArmy{20, 20}, std::nullopt);
    screen->doc.scenario.armies[0].name = "Grey Riders";
    screen->tools.selection = placed::Army{1};
    shot("editor_army_leader", 1280, 800);
    const auto troops = drawn("Troops");
    ASSERT_TRUE(troops);
    click(*task, *troops);
    shot("editor_army_troops", 1280, 800);

    // Ruins: the General tab, then Trade.
    screen->apply(c::PlaceBuilding{30, 30, 3, 3, 12, 12, 0}, std::nullopt);
    screen->tools.selection = placed::Building{1};
    screen->panel.tab = 0;
    shot("editor_building_general", 1280, 800);
    const auto trade = drawn("Trade");
    ASSERT_TRUE(trade);
    click(*task, *trade);
    shot("editor_building_trade_ruins", 1280, 800);

    // A lantern.
    screen->apply(c::PlacePoint{10, 12, true}, std::nullopt);
    screen->tools.selection = placed::Point{1};
    shot("editor_point", 1280, 800);
    EXPECT_TRUE(drawn("Lantern #1"));
}

// A pipe with no writer typed in the Open window's "Or a file:" is refused
// at once on the status line; the run's alarm ends a read that waits.
TEST_F(EditorProgram, APipeTypedAsTheFileIsRefusedAtOnce) {
    const auto run = [&] {
        ::alarm(120);
        open(1280, 800, "en");
        close_notice();
        const auto path = window.dir / "pipe.KAm";
        if (HasFailure() || ::mkfifo(path.c_str(), 0600) != 0) std::_Exit(2);
        press(i18n::tr_ctx("button", "Open"));
        // "Or a file:" of the 720 × 700 window at (280, 50).
        click(*task, {280 + 110 + 200, 50 + 700 - 110 + 12});
        std::u32string typed;
        for (char ch : path.string()) typed.push_back(static_cast<unsigned char>(ch));
        type(typed);
        press(i18n::tr_ctx("button", "Open file"));
        if (screen->modal && std::holds_alternative<ed::modal::Confirm>(*screen->modal))
            press(i18n::tr_ctx("button", "Yes"));
        for (int i = 0; i < 3; ++i) (void)task->frame();
        bool said = false;
        for (const auto& d : ui::text_probe::LOG.slot())
            said = said || (d.text.starts_with("Cannot open " + path.string() + ": ") &&
                            d.text.find("not a regular file") != std::string::npos);
        if (!said) std::fputs("no \"not a regular file\" on the status line\n", stderr);
        std::_Exit(said && !HasFailure() ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// The program's keys stay held under the editor's windows: the Music key
// (N) under the notice over a fresh home, which Enter, Esc or a tap outside
// it closes, leaving the map beneath as it was, and under
// "Please confirm" on leaving with changes, where the Language key (F2)
// leaves the editor's language as it was.
TEST_F(EditorProgram, ItsWindowsHoldTheProgramsKeys) {
    open(1280, 800, "en");
    ui::App& app = task->app();
    const std::string title(i18n::tr("Map editor"));
    ASSERT_TRUE(drawn(title)) << "the notice";
    const bool muted = app.settings.music_muted;
    keys({'N'});
    EXPECT_EQ(app.settings.music_muted, muted) << "the music under the notice";
    EXPECT_TRUE(app.editor_notice);
    key(gfx::Key::Enter);
    EXPECT_FALSE(app.editor_notice) << "Enter closes the notice";
    ASSERT_TRUE(task->frame());
    EXPECT_FALSE(drawn(title));
    if (app.editor_notice) close_notice();
    // Esc, and a tap outside it on the map, close the notice alone.
    const gfx::Rect canvas = screen->canvas_rect();
    const std::function<void()> closers[] = {
        [&] { key(gfx::Key::Escape); },
        [&] {
            click(*task, {canvas.x + canvas.w * 0.7f, canvas.y + canvas.h * 0.7f});
        }};
    for (const auto& close : closers) {
        SCOPED_TRACE(&close - closers);
        app.editor_notice = true;
        ASSERT_TRUE(task->frame());
        ASSERT_TRUE(drawn(title));
        const auto revision = screen->doc.revision;
        close();
        EXPECT_FALSE(app.editor_notice);
        ASSERT_TRUE(task->frame());
        EXPECT_FALSE(drawn(title));
        EXPECT_EQ(screen->doc.revision, revision) << "the map beneath";
        EXPECT_FALSE(screen->modal.has_value());
        EXPECT_EQ(app.screen.id(), ui::ScreenId::Editor);
        if (app.editor_notice) close_notice();
    }

    screen->apply(c::PlacePoint{10, 12, true}, std::nullopt);
    press(i18n::tr_ctx("button", "Exit"));
    const std::string question(i18n::tr("Please confirm"));
    ASSERT_TRUE(drawn(question));
    key(gfx::Key::F2);
    EXPECT_EQ(i18n::lang(), i18n::Lang::En) << "the language under the question";
    EXPECT_TRUE(drawn(question));
    const bool muted_then = app.settings.music_muted;
    keys({'N'});
    EXPECT_EQ(app.settings.music_muted, muted_then) << "the music under the question";
    EXPECT_EQ(app.screen.id(), ui::ScreenId::Editor);
}

TEST_F(EditorProgram, InRussianAtTheLargestTextSizeTheToolbarWraps) {
    open(800, 600, "ru");
    // The largest text size the options offer.
    task->app().settings.text_size = 1.5f;
    if (task->app().audio) task->app().audio->settings.text_size = 1.5f;
    ASSERT_TRUE(task->frame());
    close_notice();
    ASSERT_FLOAT_EQ(ui::display::TEXT_SIZE.load(), 1.5f);
    const auto exit = drawn(i18n::tr_ctx("button", "Exit"));
    ASSERT_TRUE(exit);
    EXPECT_GT(exit->y, 8.0f + 42.0f) << "Exit wraps onto a lower row";
    shot("editor_russian_wrapped", 800, 600);
}

TEST_F(EditorProgram, TheFindBarAndTheWindows) {
    open(1280, 800, "en");
    close_notice();
    screen->apply(c::PlaceArmy{20, 20}, std::nullopt);
    screen->doc.scenario.armies[0].name = "Grey Riders";
    screen->apply(c::PlaceArmy{24, 18}, std::nullopt);
    screen->doc.scenario.armies[1].name = "Grey Wolves of the northern marches and beyond";
    screen->find_bar = 0;
    screen->find_query = "grey";
    screen->find_next(false);
    shot("editor_find", 1280, 800);
    EXPECT_TRUE(drawn("2 found; Enter / F3: next, Shift: back"));
    screen->find_bar.reset();

    screen->modal = ed::modal::NewMap{3, 120, 80, 6};
    shot("editor_new_map", 1280, 800);
    screen->modal = ed::modal::Open{};
    shot("editor_open", 1280, 800);
    // A fixed folder: the run's own one is a fresh temporary.
    screen->user_maps = "/home/player/maps";
    screen->modal = ed::modal::SaveAs{"Grey march"};
    shot("editor_save_as", 1280, 800);
    screen->modal = ed::modal::TestPlay{};
    shot("editor_test_play", 1280, 800);
    screen->doc.scenario.armies[1].x = 500;
    screen->issues = screen->doc.issues(&screen->palette, screen->names);
    screen->modal = ed::modal::Check{};
    shot("editor_check", 1280, 800);
}

TEST_F(EditorProgram, TheMapCheckInRussian) {
    open(1280, 800, "ru");
    close_notice();
    screen->apply(c::PlaceArmy{20, 20}, std::nullopt);
    screen->apply(c::PlaceArmy{24, 18}, std::nullopt);
    screen->doc.scenario.armies[1].x = 500;
    screen->issues = screen->doc.issues(&screen->palette, screen->names);
    screen->modal = ed::modal::Check{};
    shot("editor_check_ru", 1280, 800);
    EXPECT_TRUE(
        drawn("Ошибок: 1, предупреждений: 2. С ошибками карту не сохранить. Щёлкните по "
              "строке, чтобы перейти к месту."));
}

TEST_F(EditorProgram, ANewMapSavedAsANameOpensFromYours) {
    open(1280, 800, "en");
    close_notice();
    press(i18n::tr_ctx("button", "New"));
    ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::NewMap>(*screen->modal));
    press("Custom");
    // The width and height fields of the 560 × 330 window at (360, 235).
    click(*task, {360 + 110 + 75, 235 + 92 + 12});
    type(U"120");
    click(*task, {360 + 350 + 75, 235 + 92 + 12});
    type(U"80");
    press(i18n::tr_ctx("button", "Create"));
    // The first map is unsaved: its loss is asked first.
    ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::Confirm>(*screen->modal));
    press(i18n::tr_ctx("button", "Yes"));
    EXPECT_FALSE(screen->modal);
    EXPECT_EQ(screen->status, "New 120 x 80 map.");
    ASSERT_EQ(screen->doc.scenario.header.width, 120u);
    ASSERT_EQ(screen->doc.scenario.header.height, 80u);

    press(i18n::tr_ctx("button", "Save as"));
    ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::SaveAs>(*screen->modal));
    // The name field of the 620 × 260 window at (330, 270).
    click(*task, {330 + 140 + 100, 270 + 76 + 12});
    type(U"Red marches");
    const auto saved = window.dir / "maps" / "Red marches.KAm";
    EXPECT_FALSE(screen->modal);
    EXPECT_EQ(screen->status, "Saved " + saved.string() + ".");
    ASSERT_TRUE(std::filesystem::is_regular_file(saved));
    EXPECT_FALSE(screen->doc.dirty());

    press(i18n::tr_ctx("button", "New"));
    press(i18n::tr_ctx("button", "Create"));
    ASSERT_EQ(screen->doc.scenario.header.width, 50u);
    press(i18n::tr_ctx("button", "Open"));
    ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::Open>(*screen->modal));
    shot("editor_open_yours", 1280, 800);
    press("Yours: Red marches");
    // The second new map is unsaved too.
    ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::Confirm>(*screen->modal));
    press(i18n::tr_ctx("button", "Yes"));
    EXPECT_FALSE(screen->modal);
    EXPECT_EQ(screen->status, "Opened " + saved.string() + ".");
    EXPECT_EQ(screen->doc.scenario.header.width, 120u);
    EXPECT_EQ(screen->doc.save_path, saved);
}

// A castle named so on a map saved as "Keep" among the user's maps and
// opened again (so that a save's line is a new one), the castle picked; the
// keys a modder presses with the caret in its record panel.
class CastleKeep : public EditorProgram {
  protected:
    void keep(std::string_view name) {
        ASSERT_NO_FATAL_FAILURE(open(1280, 800, "en"));
        ASSERT_NO_FATAL_FAILURE(close_notice());
        screen->apply(
            c::PlaceBuilding{33, 20, 2, 2, static_cast<std::uint8_t>(ka::kam::BuildingType::Castle),
                             0, 0},
            std::nullopt);
        ASSERT_EQ(screen->doc.scenario.buildings.size(), 1u);
        screen->doc.scenario.buildings[0].name = name;
        screen->doc.scenario.title = "t16b";
        press(i18n::tr_ctx("button", "Save as"));
        click(*task, {330 + 140 + 100, 270 + 76 + 12});
        type(U"Keep");
        ASSERT_TRUE(std::filesystem::is_regular_file(file));
        press(i18n::tr_ctx("button", "Open"));
        press("Yours: Keep");
        ASSERT_TRUE(task->frame());
        ASSERT_TRUE(drawn(opened));
        screen->tools.selection = placed::Building{1};
        ASSERT_TRUE(task->frame());
    }
    // Ctrl (and Shift) with a letter, pressed and let go.
    void ctrl(char letter, bool shift = false) {
        gfx::Input& in = gfx::input_mut();
        in.held = {gfx::Key::LeftControl, gfx::char_key(letter)};
        if (shift) in.held.push_back(gfx::Key::LeftShift);
        in.pressed = {gfx::char_key(letter)};
        ASSERT_TRUE(task->frame());
        in.held.clear();
        ASSERT_TRUE(task->frame());
    }
    // Characters typed in one frame.
    void chars(std::u32string text) {
        gfx::Input& in = gfx::input_mut();
        in.chars = std::move(text);
        ASSERT_TRUE(task->frame());
        in.chars.clear();
        ASSERT_TRUE(task->frame());
    }
    // A key that picks the Building tool on the map, with its character.
    void b() {
        gfx::Input& in = gfx::input_mut();
        in.pressed = {gfx::char_key('B')};
        in.held = {gfx::char_key('B')};
        in.chars = U"b";
        ASSERT_TRUE(task->frame());
        in.held.clear();
        in.chars.clear();
        ASSERT_TRUE(task->frame());
    }
    bool still_picking() const {
        return std::holds_alternative<editor::tools::tool::Pick>(screen->tools.tool);
    }
    ka::kam::Building saved_building() const {
        auto read = editor::doc::EditorDoc::open(file, std::nullopt);
        EXPECT_TRUE(read);
        return read && !read->scenario.buildings.empty() ? read->scenario.buildings[0]
                                                         : ka::kam::Building{};
    }
    // A click into the field of the row labelled so.
    void into(std::string_view label, float x) {
        const auto row = drawn(label);
        ASSERT_TRUE(row) << label;
        click(*task, {x, row->y});
    }
    void into_name() { into("Name", 280); }
    void into_x() { into("X (bottom-right)", 18 + 155 + 75); }

    const std::filesystem::path file = window.dir / "maps" / "Keep.KAm";
    const std::string opened = "Opened " + file.string() + ".";
    const std::string saved = "Saved " + file.string() + ".";
};

// With the caret in a record panel's field, Ctrl+S and Ctrl+Z act on what is
// typed and leave the caret where it was: a castle's Name typed and saved,
// then undone, then its X's digits saved; a letter after each command types
// into the field rather than picking a tool.
TEST_F(CastleKeep, CtrlCommandsActOnWhatIsTypedAndLeaveTheCaret) {
    ASSERT_NO_FATAL_FAILURE(keep("Grey Keep"));
    ASSERT_NO_FATAL_FAILURE(into_name());
    key(gfx::Key::End);
    chars(U"Z");
    ASSERT_TRUE(drawn("Grey KeepZ"));

    ctrl('S');
    EXPECT_EQ(saved_building().name, "Grey KeepZ");
    EXPECT_TRUE(drawn(saved)) << "the save's own line";
    EXPECT_FALSE(drawn(opened));
    EXPECT_FALSE(drawn_starting("* ")) << "saved";
    b();
    EXPECT_TRUE(drawn("Grey KeepZb")) << "the caret is still in the Name";
    EXPECT_TRUE(still_picking());

    ctrl('Z');
    EXPECT_TRUE(drawn("Grey Keep")) << "the typing taken back";
    EXPECT_FALSE(drawn("Grey KeepZb"));
    b();
    EXPECT_TRUE(drawn("Grey Keepb")) << "the caret is still in the Name";
    EXPECT_TRUE(still_picking());

    // The X's digits, typed over its value and saved without Return.
    ASSERT_NO_FATAL_FAILURE(into_x());
    chars(U"20");
    ctrl('S');
    EXPECT_EQ(saved_building().x, 20u);
    EXPECT_EQ(saved_building().name, "Grey Keepb");
    EXPECT_FALSE(drawn_starting("* ")) << "saved";
    chars(U"7");
    EXPECT_TRUE(drawn("207")) << "the caret is still in the X";
}

// A map saved among the user's maps, then a castle's Name typed and Enter:
// the toolbar draws a title beginning "* " at the right of the lowest row,
// and after Ctrl+S a title without it; in Russian, whose buttons leave the
// title no room for its whole, too.
struct TitleCase {
    const char* name;
    const char* language;
    int w, h;
    bool whole;  // the whole title drawn
};

class EditorTitle : public EditorProgram, public ::testing::WithParamInterface<TitleCase> {
  protected:
    // The toolbar's title as drawn: the text that ends 10 pixels short of
    // the window's right edge above the toolbar's rule.
    std::optional<std::string> title() const {
        std::optional<std::string> out;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.y < ed::top() && std::abs(d.x + d.width - (float(GetParam().w) - 10.0f)) < 1.5f)
                out = d.text;
        return out;
    }
    void ctrl_s() {
        gfx::Input& in = gfx::input_mut();
        in.held = {gfx::Key::LeftControl, gfx::char_key('S')};
        in.pressed = {gfx::char_key('S')};
        ASSERT_TRUE(task->frame());
        in.held.clear();
        ASSERT_TRUE(task->frame());
        ASSERT_TRUE(task->frame());
    }
};

TEST_P(EditorTitle, AChangedMapIsMarked) {
    const TitleCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(c.w, c.h, c.language));
    ASSERT_NO_FATAL_FAILURE(close_notice());
    screen->apply(c::PlaceBuilding{33, 20, 2, 2,
                                   static_cast<std::uint8_t>(ka::kam::BuildingType::Castle), 0, 0},
                  std::nullopt);
    screen->doc.scenario.buildings[0].name = "Grey Keep";
    const auto file = window.dir / "maps" / "Keep.KAm";
    screen->doc.save_path = file;
    ASSERT_NO_FATAL_FAILURE(ctrl_s());
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    ASSERT_FALSE(screen->doc.dirty());
    screen->tools.selection = placed::Building{1};
    ASSERT_TRUE(task->frame());

    const auto name = drawn(i18n::tr("Name"));
    ASSERT_TRUE(name);
    click(*task, {280, name->y});
    key(gfx::Key::End);
    gfx::input_mut().chars = U"Z";
    ASSERT_TRUE(task->frame());
    gfx::input_mut().chars.clear();
    key(gfx::Key::Enter);
    ASSERT_TRUE(task->frame());
    ASSERT_TRUE(screen->doc.dirty());
    ASSERT_EQ(screen->doc.scenario.buildings[0].name, "Grey KeepZ");
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(
            std::filesystem::path(shots) / ("editor_title_" + std::string(c.name) + ".png"),
            gfx_test::screen_top_left(c.w, c.h));
    const auto changed = title();
    ASSERT_TRUE(changed) << "a title in the toolbar";
    EXPECT_TRUE(changed->starts_with("* ")) << *changed;
    if (c.whole) {
        EXPECT_EQ(*changed, ed::window_title(screen->doc));
    }

    ASSERT_NO_FATAL_FAILURE(ctrl_s());
    ASSERT_FALSE(screen->doc.dirty());
    const auto saved = title();
    ASSERT_TRUE(saved) << "a title in the toolbar";
    EXPECT_FALSE(saved->starts_with("* ")) << *saved;
    EXPECT_FALSE(drawn_starting("* "));
    if (c.whole) {
        EXPECT_EQ(*saved, ed::window_title(screen->doc));
    }
}

INSTANTIATE_TEST_SUITE_P(Toolbar, EditorTitle,
                         ::testing::Values(TitleCase{"Russian1280x800", "ru", 1280, 800, false},
                                           TitleCase{"Russian1024x768", "ru", 1024, 768, false},
                                           TitleCase{"English1280x800", "en", 1280, 800, true}),
                         [](const auto& run) { return std::string(run.param.name); });

// With the scenario settings or the events window open, Ctrl+S commits
// the window's field and saves the map: a letter typed at the Title's end,
// digits over the Knight's Gold, digits over a new event's Gold.
struct WindowRow {
    const char* name;
    const char* window;  // the toolbar's button
    const char* tab;     // pressed in the window first; "" none
    const char* label;   // the row typed into
    const char* typed;   // at the text's end, or over the number
    bool event;          // a new event made first
    std::function<std::string(const ka::kam::Scenario&)> saved;
    const char* want;
};

class SavedUnderAWindow : public CastleKeep, public ::testing::WithParamInterface<WindowRow> {
  protected:
    // The text drawn right of a label on its row: a field's text, or the
    // number between its field's buttons.
    std::optional<ui::text_probe::Drawn> beside(std::string_view label) const {
        return ui_test::drawn_beside(label);
    }
};

TEST_P(SavedUnderAWindow, CtrlSSavesWhatIsTyped) {
    const WindowRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(keep("Grey Keep"));
    screen->tools.selection.reset();
    press(i18n::tr_ctx("button", row.window));
    ASSERT_TRUE(screen->modal);
    if (row.event) {
        // The list's "New" at (60, 720) of the 1180 × 740 window.
        click(*task, {60 + 50, 720 + 15});
        ASSERT_EQ(screen->events_state.selected, std::optional<std::uint16_t>(1));
    }
    if (*row.tab) press(row.tab);
    ASSERT_TRUE(task->frame());
    const auto field = beside(row.label);
    ASSERT_TRUE(field) << row.label;
    click(*task, {field->x + field->width / 2, field->y - field->ascent / 2});
    if (std::string_view(row.label) == "Title") key(gfx::Key::End);
    chars(std::u32string(row.typed, row.typed + std::strlen(row.typed)));
    ASSERT_FALSE(drawn(saved));

    ctrl('S');
    auto read = editor::doc::EditorDoc::open(file, std::nullopt);
    ASSERT_TRUE(read);
    EXPECT_EQ(row.saved(read->scenario), row.want);
    EXPECT_TRUE(drawn(saved)) << "the save's own line";
    EXPECT_FALSE(drawn(opened));
    EXPECT_FALSE(drawn_starting("* ")) << "saved";
    EXPECT_TRUE(screen->modal) << "the window stays";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SavedUnderAWindow,
    ::testing::Values(WindowRow{"SettingsTitle", "Settings", "", "Title", "W", false,
                                [](const ka::kam::Scenario& s) { return s.title; }, "t16bW"},
                      WindowRow{"SettingsGold", "Settings", "Knight", "Gold", "5001", false,
                                [](const ka::kam::Scenario& s) {
                                    return std::to_string(s.header.classes[0].gold);
                                },
                                "5001"},
                      WindowRow{"EventGold", "Events", "Result 1", "Gold", "5", true,
                                [](const ka::kam::Scenario& s) {
                                    return s.events.empty()
                                               ? std::string("no event")
                                               : std::to_string(s.events[0].results.gold);
                                },
                                "5"}),
    [](const auto& run) { return std::string(run.param.name); });

// An undo or a redo with the caret in a panel field puts the caret at the
// end of what changed in it: the next letter goes there, and a save keeps
// it so.
struct FollowRow {
    const char* name;
    bool x_field;  // the X, else the Name ("KeepY")
    bool home;     // Home before the typing, else End
    const char* typed;
    const char* commands;  // z Ctrl+Z, y Ctrl+Y, Z Ctrl+Shift+Z
    const char* shown;     // after the commands
    const char* then;      // after a letter typed then (b, or 7 in the X)
};

class CaretFollows : public CastleKeep, public ::testing::WithParamInterface<FollowRow> {};

TEST_P(CaretFollows, TheNextLetterGoesWhereTheChangeEnded) {
    const FollowRow row = GetParam();
    ASSERT_NO_FATAL_FAILURE(keep("KeepY"));
    ASSERT_NO_FATAL_FAILURE(row.x_field ? into_x() : into_name());
    if (!row.x_field) key(row.home ? gfx::Key::Home : gfx::Key::End);
    // One character a frame, as typed.
    for (const char ch : std::string_view(row.typed))
        ASSERT_NO_FATAL_FAILURE(chars(std::u32string(1, static_cast<char32_t>(ch))));
    for (const char command : std::string_view(row.commands))
        ASSERT_NO_FATAL_FAILURE(ctrl(command == 'y' ? 'Y' : 'Z', command == 'Z'));
    EXPECT_TRUE(drawn(row.shown)) << row.shown;
    if (row.x_field) {
        chars(U"7");
    } else {
        b();
        EXPECT_TRUE(still_picking());
    }
    EXPECT_TRUE(drawn(row.then)) << "the caret at the end of the change";
    if (row.x_field) return;
    ctrl('S');
    EXPECT_TRUE(drawn(saved));
    EXPECT_EQ(saved_building().name, row.then);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CaretFollows,
    ::testing::Values(FollowRow{"RedoCtrlY", false, false, "ZQ", "zy", "KeepYZQ", "KeepYZQb"},
                      FollowRow{"RedoCtrlShiftZ", false, false, "ZQ", "zZ", "KeepYZQ", "KeepYZQb"},
                      FollowRow{"UndoAtTheStart", false, true, "A", "z", "KeepY", "bKeepY"},
                      FollowRow{"UndoInTheX", true, false, "5", "z", "33", "337"}),
    [](const auto& run) { return std::string(run.param.name); });

// Save over a map the user keeps private, and (as root) over one another
// user owns: the map is written afresh and keeps its mode and owner.
struct KeptMode {
    const char* name;
    mode_t mode;
    // Given to nobody (uid and gid 65534) before the save.
    bool nobody;
};

class EditorSaveOver : public EditorProgram, public ::testing::WithParamInterface<KeptMode> {};

TEST_P(EditorSaveOver, TheMapKeepsItsModeAndOwner) {
    const KeptMode row = GetParam();
    if (row.nobody && ::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another owner needs root";
    }
    open(1280, 800, "en");
    close_notice();
    press(i18n::tr_ctx("button", "Save as"));
    // The name field of the 620 × 260 window at (330, 270).
    click(*task, {330 + 140 + 100, 270 + 76 + 12});
    type(U"Kept");
    const auto saved = window.dir / "maps" / "Kept.KAm";
    ASSERT_EQ(screen->status, "Saved " + saved.string() + ".");
    ASSERT_EQ(::chmod(saved.c_str(), row.mode), 0);
    constexpr uid_t NOBODY = 65534;
    if (row.nobody) {
        ASSERT_EQ(::chown(saved.c_str(), NOBODY, NOBODY), 0);
    }
    struct stat st {};
    ASSERT_EQ(::stat(saved.c_str(), &st), 0);
    const ino_t before = st.st_ino;

    screen->status.reset();
    press(i18n::tr_ctx("button", "Save"));
    EXPECT_FALSE(screen->modal);
    EXPECT_EQ(screen->status, "Saved " + saved.string() + ".");
    ASSERT_EQ(::stat(saved.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before);
    EXPECT_EQ(st.st_mode & 07777, row.mode);
    EXPECT_EQ(st.st_uid, row.nobody ? NOBODY : ::geteuid());
    EXPECT_EQ(st.st_gid, row.nobody ? NOBODY : ::getegid());
}

INSTANTIATE_TEST_SUITE_P(Files, EditorSaveOver,
                         ::testing::Values(KeptMode{"Private", 0600, false},
                                           KeptMode{"NobodysFile", 0640, true}),
                         [](const auto& run) { return std::string(run.param.name); });

TEST_F(EditorProgram, OpeningAMapPastItsBoundsTellsWhyInTheStatusLine) {
    // 1.3 KB among your maps that would unpack to a 16384 × 16384 picture.
    const auto huge = window.dir / "maps" / "Huge.KAm";
    const auto bytes = hostile_maps::raw_picture_map();
    testing_support::write_file(huge, std::string(bytes.begin(), bytes.end()));
    open(1280, 800, "en");
    close_notice();
    press(i18n::tr_ctx("button", "Open"));
    ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::Open>(*screen->modal));
    press("Yours: Huge");
    // The new map on show is unsaved: its loss is asked first.
    ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::Confirm>(*screen->modal));
    press(i18n::tr_ctx("button", "Yes"));
    EXPECT_EQ(screen->status,
              "Cannot open " + huge.string() + ": the picture is larger than 4096 × 4096");
    EXPECT_EQ(screen->doc.scenario.header.width, 50u);
}

TEST_F(EditorProgram, AHoveredCellsLineEndsShortOfALongStatus) {
    open(1280, 800, "en");
    close_notice();
    press(i18n::tr_ctx("button", "New"));
    press("Custom");
    // The width and height fields of the 560 × 330 window at (360, 235).
    click(*task, {360 + 110 + 75, 235 + 92 + 12});
    type(U"800");
    click(*task, {360 + 350 + 75, 235 + 92 + 12});
    type(U"800");
    press(i18n::tr_ctx("button", "Create"));
    press(i18n::tr_ctx("button", "Yes"));
    ASSERT_EQ(screen->doc.scenario.header.width, 800u);
    const auto status_line = [&]() -> std::pair<ui::text_probe::Drawn, ui::text_probe::Drawn> {
        // The canvas's middle.
        gfx::input_mut().mouse = {490, 420};
        EXPECT_TRUE(task->frame());
        std::pair<ui::text_probe::Drawn, ui::text_probe::Drawn> out;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            if (d.y != 800 - 8) continue;
            if (d.text.starts_with("(")) out.first = d;
            if (!d.text.starts_with("(") && d.x > 8) out.second = d;
        }
        return out;
    };
    const std::string cell = status_line().first.text;
    unsigned x = 0;
    unsigned y = 0;
    ASSERT_EQ(std::sscanf(cell.c_str(), "(%u, %u)", &x, &y), 2) << cell;
    const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    screen->apply(
        c::PlaceObjects{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1, 9, 0},
        std::nullopt);
    screen->apply(c::PlaceBuilding{30, 30, 3, 3, 12, 12, 0}, std::nullopt);
    screen->status = "New 800 x 800 map.";
    // A short message leaves room for the whole line.
    const auto [whole, short_status] = status_line();
    EXPECT_TRUE(whole.text.starts_with(at)) << whole.text;
    EXPECT_TRUE(whole.text.ends_with(
        "   |   Trees and bushes 0   |   buildings 1, armies 0, points 0, events 0"))
        << whole.text;
    EXPECT_EQ(short_status.text, "New 800 x 800 map.");

    press(i18n::tr_ctx("button", "Save as"));
    // The name field of the 620 × 260 window at (330, 270).
    click(*task, {330 + 140 + 100, 270 + 76 + 12});
    type(U"Great Plain of the Far Northern Marches");
    ASSERT_TRUE(screen->status && screen->status->starts_with("Saved "));
    const auto [left, status] = status_line();
    ASSERT_TRUE(left.text.starts_with(at)) << left.text;
    ASSERT_TRUE(status.text.starts_with("Saved ")) << status.text;
    // The message keeps its place, the line ends short of it.
    EXPECT_EQ(status.x, 0.45f * 1280);
    EXPECT_EQ(left.x, 8);
    EXPECT_LT(left.x + left.width, status.x);
}

TEST_F(EditorProgram, TheSettingsTabs) {
    open(1280, 800, "en");
    close_notice();
    screen->doc.scenario.header.clock_start = 2 * 518400 + 4 * 43200 + 11 * 1440 + 9 * 60 + 30;
    screen->apply(c::PlaceBuilding{30, 30, 3, 3, 12, 12, 0}, std::nullopt);
    press(i18n::tr_ctx("button", "Settings"));
    ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::Settings>(*screen->modal));
    shot("editor_settings_scenario", 1280, 800);
    press("Knight");
    shot("editor_settings_knight", 1280, 800);
    press("Factions");
    press("All at war");
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, "relations");
    shot("editor_settings_factions", 1280, 800);
    press("Characters");
    press("Add a named character");
    ASSERT_EQ(screen->doc.scenario.named_characters.size(), 1u);
    shot("editor_settings_characters", 1280, 800);
    press(i18n::tr_ctx("button", "Close"));
    EXPECT_FALSE(screen->modal);
}

// Test play of a new map with a lantern over the install with its units
// table cut: a hero whose unit the content lacks is refused with its id on
// the status line, the editor still open on the map as it was; one whose unit
// is there plays.
class EditorTestPlay : public EditorProgram {
  protected:
    void TearDown() override {
        EditorProgram::TearDown();
        ka::install::clear_base_dir();
        rules::save::clear_install();
    }
    // Test play with the hero; `lacking` empty: it starts.
    void test_play(const char* hero, const std::string& lacking) {
        SCOPED_TRACE(hero);
        const ka::kam::Scenario kept = screen->doc.scenario;
        const std::size_t edits = screen->doc.undo_list.size();
        ASSERT_NO_FATAL_FAILURE(press(i18n::tr("Test play")));
        ASSERT_NO_FATAL_FAILURE(press(i18n::tr_ctx("button", hero)));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task->frame());
        ui::App& app = task->app();
        if (lacking.empty()) {
            EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
            EXPECT_TRUE(app.test_play);
            return;
        }
        EXPECT_EQ(app.screen.id(), ui::ScreenId::Editor);
        EXPECT_FALSE(app.test_play);
        EXPECT_FALSE(app.game);
        EXPECT_EQ(app.editor_screen.get(), screen) << "the same editor";
        EXPECT_TRUE(screen->doc.scenario == kept) << "the map as it was";
        EXPECT_EQ(screen->doc.undo_list.size(), edits);
        EXPECT_TRUE(screen->doc.dirty()) << "the lantern is still to be saved";
        const std::string why = "The map uses units or items the game lacks: " + lacking;
        EXPECT_EQ(screen->status, why);
        EXPECT_TRUE(drawn(why)) << why;
    }
    void lantern_then(test_install::Cut cut) {
        test_install::write(window.dir / "Kovendar", test_install::watch_test(cut));
        open(1280, 800, "en");
        close_notice();
        screen->apply(c::PlacePoint{10, 12, true}, std::nullopt);
    }

    testing_support::EnvVar ka{"MORVEK_KA_DIR", (window.dir / "Kovendar").string()};
    testing_support::EnvVar config{"MORVEK_CONFIG_DIR", (window.dir / "config").string()};
};

TEST_F(EditorTestPlay, OnAnEmptyUnitsTableNoHeroPlays) {
    lantern_then(test_install::Cut::Empty);
    test_play("Knight", "units 1");
    test_play("Archmage", "units 2");
}

TEST_F(EditorTestPlay, WithoutTheKnightsUnitTheArchmagePlays) {
    lantern_then(test_install::Cut::NoHeroUnit);
    test_play("Knight", "units 1");
    test_play("Archmage", "");
}

// The staged scene over a fixture install: the editor opened on a listed map
// with the find bar's hits of the search.
TEST(EditorScene, OpensAListedMapWithTheFindBar) {
    town_program::ProgramWindow window;
    testing_support::EnvVar maps{"MORVEK_MAPS_DIR", (window.dir / "maps").string()};
    testing_support::EnvVar ka{"MORVEK_KA_DIR", (window.dir / "Kovendar").string()};
    testing_support::EnvVar config{"MORVEK_CONFIG_DIR", (window.dir / "config").string()};
    testing_support::EnvVar scene{"MORVEK_SCENE", "editor:Valley:start"};
    test_install::write(window.dir / "Kovendar", test_install::with_tutorial());
    ASSERT_TRUE(window.open(1280, 800));
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    town_program::settle_size(task, 1280, 800);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::Editor);
    ASSERT_TRUE(task.app().editor_screen);
    ed::EditorScreen& editor = *task.app().editor_screen;
    // A game map: saving goes to the user's own folder.
    const auto* from = std::get_if<editor::doc::origin::GameFolder>(&editor.doc.origin);
    ASSERT_TRUE(from);
    EXPECT_EQ(from->path.filename(), "Valley.KAm");
    EXPECT_FALSE(editor.doc.save_path);
    EXPECT_EQ(editor.doc.scenario.header.width, 20u);
    EXPECT_EQ(editor.status, "Found 1 of 3: Knight start: Knight");
    EXPECT_EQ(editor.find_bar, std::optional<std::size_t>(0));
    EXPECT_EQ(editor.find_query, "start");
    EXPECT_EQ(editor.find_hits.size(), 3u);
    EXPECT_EQ(editor.find_current, std::optional<std::size_t>(0));
    ui::text_probe::detail::FORCE_ON.slot() = false;
    window.close();
}

}  // namespace
