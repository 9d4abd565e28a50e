// A session on the Map tab through the app's real task over the fixture
// install, reached from the main menu's Editor entry on a copy of the example
// package: the terrain brush dragged over the map, a marquee, copy and paste,
// a village placed, then the package saved, and the written map file and
// terrain picture compared with the expected ones; the Inspector on a
// renamed army and on an army's Cell, which has no reset. Driven by events
// pushed into SDL's queue, aimed through the canvas's rectangle and camera.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../games/install_task.h"
#include "../../shell/sdl_events.h"
#include "gfx/gui.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "studio/toml/toml.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/screen.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/studio/inspector.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/screen.h"
#include "ui/text/text_probe.h"

namespace {
namespace map_session_program_tests {

namespace fs = std::filesystem;
using ui::ScreenId;
using ui::studio::map_tab::Tool;

class MapSession : public install_task::InstallTask {
  public:
    // The fixture install with the militiaman the example's troops are; the
    // clock steps a sixtieth a frame. What the Inspector keeps while the
    // program runs (its search, the texts typed into its rows) starts empty
    // and is left empty; the toolkit, kept too, is left with no field
    // holding the keyboard.
    void SetUp() override {
        ui::studio::inspector::forget();
        shot_ = ui::clock::SHOT.load();
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60);
        auto install = test_install::with_tutorial();
        install.units.push_back("Ополченец");
        set_up(install);
    }
    void TearDown() override {
        gfx::gui::leave_text_field();
        task.reset();
        ui::studio::inspector::forget();
        InstallTask::TearDown();
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
        ui::clock::FRAMES.store(0);
    }
    ui::studio::StudioScreen& screen() {
        EXPECT_TRUE(task->app().studio_state.screen);
        return *task->app().studio_state.screen;
    }
    // The studio from the main menu's Editor entry on a copy of the example
    // package, `more` appended to its map file, its build in.
    void open_studio(std::string_view more = {}) {
        copy = dir / "hello";
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
                 fs::copy_options::recursive);
        const fs::path map = copy / "maps/meadow/map.toml";
        testing_support::write_file(map, testing_support::read_file(map) + std::string(more));
        testing_support::write_file(dir / "saves" / "audio.json",
                                    R"({"studio_package":")" + copy.string() + "\"}");
        task.emplace(host, std::vector<std::string>{"morvek"}, ui_test::quiet_hooks());
        task->startup();
        ASSERT_TRUE(task->app().install_present());
        ASSERT_TRUE(task->frame());
        ASSERT_EQ(task->app().screen.id(), ScreenId::MainMenu);
        const auto editor = drawn("Editor");
        ASSERT_TRUE(editor) << "the main menu shows its Editor entry";
        click(*task, *editor);
        ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
        settle();
        ASSERT_EQ(screen().map.shown(), "meadow");
        ASSERT_EQ(screen().layouts.current, ui::studio::workspaces::Workspace::Map);
    }
    // The terrain brush with the palette's Road row.
    void road_brush() {
        click(*task, {100, 248});
        ASSERT_EQ(screen().canvas.tool, Tool::Terrain);
        ASSERT_EQ(screen().canvas.terrain_code, 4) << "the palette's Road row is clicked";
    }
    // Frames until the newest build's results are in and the map is drawn.
    void settle() {
        for (int i = 0; i < 600; ++i) {
            ASSERT_TRUE(task->frame());
            const ui::studio::StudioScreen& s = screen();
            if (s.map.current() && s.canvas.cam && !s.build_wanted &&
                s.fast_gen == s.requested_gen && s.slow_gen == s.requested_gen)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the build did not settle";
    }
    // The middle of a map cell on the screen, in points.
    gfx::Vec2 at(int x, int y) {
        const ui::studio::map_tab::Canvas& c = screen().canvas;
        EXPECT_TRUE(c.cam && c.rect);
        const gfx::Vec2 p = c.cam->point_of({float(x) + 0.5f, float(y) + 0.5f});
        const gfx::Vec2 points{p.x / c.pixels_per_point, p.y / c.pixels_per_point};
        EXPECT_GE(points.x, c.rect->x);
        EXPECT_LT(points.x, c.rect->x + c.rect->w);
        EXPECT_GE(points.y, c.rect->y);
        EXPECT_LT(points.y, c.rect->y + c.rect->h);
        return points;
    }
    // The Inspector tab shown by a click on its name.
    void open_inspector() {
        const auto tab = drawn(i18n::tr("Inspector"));
        ASSERT_TRUE(tab);
        click(*task, *tab);
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(task->frame());
    }
    // The left button pressed over `from`, moved to `to` in steps, released.
    void drag(gfx::Vec2 from, gfx::Vec2 to) {
        sdl_events::drag(from, to, [this](int n) { frames(n); });
    }
    // A key with modifiers held, tapped for a frame.
    void chord(SDL_Keycode code, std::initializer_list<SDL_Keycode> mods = {}) {
        sdl_events::chord(code, mods, [this](int n) { frames(n); });
    }

    // Text typed into the field that has the keyboard.
    static void type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        sdl_events::push(e);
    }
    // The texts of the last frame joined in drawing order, a wrapped text's
    // lines joined by spaces.
    static std::string all_drawn() {
        std::string all;
        for (const auto& d : ui::text_probe::LOG.slot()) all += d.text + " ";
        return all;
    }
    // The refusal "Not written: {reason}" drawn whole right under the
    // Inspector row labelled `label`.
    static void expect_refused_under(std::string_view label, const std::string& reason) {
        const std::string refusal =
            i18n::fill(i18n::tr("Not written: {reason}"), {{"reason", reason}});
        const auto& log = ui::text_probe::LOG.slot();
        const auto at =
            std::find_if(log.begin(), log.end(), [&](const auto& d) { return d.text == label; });
        ASSERT_NE(at, log.end()) << all_drawn();
        const auto under = std::find_if(log.begin(), log.end(), [&](const auto& d) {
            return d.text.starts_with(refusal.substr(0, 20));
        });
        ASSERT_NE(under, log.end()) << all_drawn();
        EXPECT_GT(under->y, at->y) << "under the field";
        EXPECT_LT(under->y, at->y + 3 * at->ascent) << "right under the field";
        EXPECT_NE(all_drawn().find(refusal), std::string::npos) << all_drawn();
    }
    // The Inspector row labelled `label` as drawn: where its value field
    // is and the text drawn in it (empty for an empty field).
    struct Row {
        gfx::Vec2 field;
        std::string value;
    };
    static std::optional<Row> row(std::string_view label) {
        const auto& log = ui::text_probe::LOG.slot();
        const auto l =
            std::find_if(log.begin(), log.end(), [&](const auto& d) { return d.text == label; });
        if (l == log.end()) return std::nullopt;
        // The first text right of the label on its line: the field's value,
        // or the reset button's glyph after an empty field.
        const ui::text_probe::Drawn* value = nullptr;
        for (const auto& d : log)
            if (std::abs(d.y - l->y) < 6 && d.x > l->x + l->width && (!value || d.x < value->x))
                value = &d;
        if (!value || static_cast<unsigned char>(value->text[0]) >= 0xE0)
            return Row{{l->x + 140, l->y - l->ascent / 2}, ""};
        return Row{{value->x + value->width / 2, value->y - value->ascent / 2}, value->text};
    }
    // The subtitle under the Inspector header's title: the picked entry's id.
    static std::string header(std::string_view title) {
        const auto& log = ui::text_probe::LOG.slot();
        for (std::size_t i = 0; i + 1 < log.size(); ++i)
            if (log[i].text == title && log[i + 1].y > log[i].y &&
                std::abs(log[i + 1].x - log[i].x) < 2)
                return log[i + 1].text;
        return "no header";
    }
    // A new text typed over the whole of a row's field and committed by
    // Return, the build after it in.
    void retype(std::string_view label, const std::string& text) {
        const auto r = row(label);
        ASSERT_TRUE(r) << label;
        click(*task, r->field);
        chord(SDLK_a, {SDLK_LCTRL});
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        ASSERT_LT(text.size(), sizeof e.text.text);
        std::copy(text.begin(), text.end(), e.text.text);
        sdl_events::push(e);
        frames(2);
        chord(SDLK_RETURN);
        settle();
        frames(2);
    }

    ui::GfxHost host;
    std::optional<ui::Task> task;
    fs::path copy;
    bool shot_ = false;
    double step_ = 1.0 / 60;
};

TEST_F(MapSession, PaintSelectCopyPastePlaceAndSave) {
    open_studio();
    ui::studio::StudioScreen& s = screen();

    // The terrain brush with Road from the palette's terrain rows, a stroke
    // of size 1 along row 10.
    road_brush();
    drag(at(8, 10), at(16, 10));
    EXPECT_TRUE(s.ws.any_dirty());

    // A marquee over the stroke's first half, copied, pasted at (20, 20).
    chord(SDLK_m);
    ASSERT_EQ(s.canvas.tool, Tool::Marquee);
    drag(at(8, 9), at(11, 11));
    ASSERT_TRUE(s.canvas.selection);
    EXPECT_EQ(s.canvas.selection->count(), 12u);
    chord(SDLK_c, {SDLK_LCTRL});
    ASSERT_TRUE(s.canvas.clip);
    chord(SDLK_v, {SDLK_LCTRL});
    ASSERT_TRUE(s.canvas.paste_armed);
    click(*task, at(20, 20));
    EXPECT_FALSE(s.canvas.paste_armed);

    // A village at (40, 12) with the building tool.
    chord(SDLK_u);
    ASSERT_EQ(s.canvas.tool, Tool::Building);
    EXPECT_EQ(s.canvas.building_kind, "village");
    click(*task, at(40, 12));
    ASSERT_FALSE(s.log.empty());
    EXPECT_EQ(s.log.back().rfind("Added", 0), 0u) << s.log.back();

    // Ctrl+Shift+S saves every file.
    chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT});
    EXPECT_EQ(s.log.back(), i18n::tr("All files saved.")) << s.log.back();
    EXPECT_FALSE(s.ws.any_dirty());

    // The files as written, to look at, when they are not the expected ones.
    const fs::path written = copy / "maps/meadow";
    const auto kept = [&](const char* name) {
        const fs::path out = testing_support::kept_dir() / (std::string("map_session_") + name);
        fs::copy_file(written / name, out, fs::copy_options::overwrite_existing);
        return out.string();
    };
    const fs::path expected = testing_support::data_dir() / "ui/studio/map_session";
    EXPECT_EQ(testing_support::read_file(written / "map.toml"),
              testing_support::read_file(expected / "map.toml"))
        << kept("map.toml");
    const auto saved = gfx::read_png(written / "terrain.png");
    const auto wanted = gfx::read_png(expected / "terrain.png");
    ASSERT_TRUE(saved) << saved.error();
    ASSERT_TRUE(wanted) << wanted.error() << "; this run's: " << kept("terrain.png");
    EXPECT_EQ(saved->width, wanted->width);
    EXPECT_EQ(saved->height, wanted->height);
    EXPECT_TRUE(saved->bytes == wanted->bytes)
        << "the saved terrain differs: " << kept("terrain.png");
}

// The build of a stroke's first cells comes back while the button is still
// down: the stroke goes on painting.
TEST_F(MapSession, AStrokeGoesOnWhenItsBuildArrives) {
    open_studio();
    ui::studio::StudioScreen& s = screen();
    road_brush();
    const gfx::Vec2 from = at(5, 30);
    sdl_events::mouse(from, std::nullopt);
    frames(1);
    sdl_events::mouse(from, true);
    frames(1);
    sdl_events::mouse(at(7, 30), std::nullopt);
    frames(1);
    const std::uint64_t installed = s.fast_gen;
    for (int i = 0; i < 2000 && s.fast_gen == installed; ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(s.fast_gen, installed) << "the stroke's build came back";
    sdl_events::mouse(at(12, 30), std::nullopt);
    frames(1);
    sdl_events::mouse(at(12, 30), false);
    // The whole stroke is in the map once the build after it is.
    settle();
    const auto* view = s.map.current();
    ASSERT_TRUE(view);
    for (std::uint32_t x = 5; x <= 12; ++x)
        EXPECT_EQ(view->compiled.scenario.terrain_at(x, 30), 4) << x;
}

// The Inspector on an army placed with the Army tool: a new Id takes the
// pick along, so the header and the rows show the renamed army and a Cell
// typed then is saved into its table; an outside change that takes the id
// away leaves the note and no rows until it is undone; undoing the rename
// leaves nothing picked.
TEST_F(MapSession, TheInspectorFollowsARenamedArmy) {
    open_studio();
    ui::studio::StudioScreen& s = screen();
    chord(SDLK_a);
    ASSERT_EQ(s.canvas.tool, Tool::Army);
    click(*task, at(18, 14));
    settle();
    ASSERT_NO_FATAL_FAILURE(open_inspector());
    ASSERT_EQ(header("Army"), "army_1");
    ASSERT_TRUE(row("Id"));
    EXPECT_EQ(row("Id")->value, "army_1");

    retype("Id", "guards2");
    EXPECT_EQ(header("Army"), "guards2");
    ASSERT_TRUE(row("Id") && row("Cell"));
    EXPECT_EQ(row("Id")->value, "guards2");
    EXPECT_EQ(row("Cell")->value, "[18, 14]");
    retype("Cell", "[5, 5]");
    EXPECT_EQ(row("Cell")->value, "[5, 5]");
    chord(SDLK_s, {SDLK_LCTRL});
    const fs::path file = copy / "maps/meadow/map.toml";
    const std::string saved = testing_support::read_file(file);
    EXPECT_EQ(saved.find("id = \"army_1\""), std::string::npos) << saved;
    const std::string renamed = "id = \"guards2\"";
    const std::size_t at_id = saved.find(renamed);
    ASSERT_NE(at_id, std::string::npos) << saved;
    const std::string table = saved.substr(at_id, saved.find("[[", at_id) - at_id);
    EXPECT_NE(table.find("cell = [5, 5]\n"), std::string::npos) << table;

    // Another program renames the army: its id is gone from the file.
    std::string other = saved;
    other.replace(at_id, renamed.size(), "id = \"sentries\"");
    testing_support::write_file(file, other);
    const std::string changed(i18n::tr("The map changed since its last build: wait for the build"));
    for (int i = 0; i < 1000 && all_drawn().find(changed) == std::string::npos; ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(all_drawn().find(changed), std::string::npos) << all_drawn();
    EXPECT_FALSE(row("Id"));
    EXPECT_FALSE(row("Cell"));
    settle();
    frames(2);
    EXPECT_NE(all_drawn().find(changed), std::string::npos) << "the built map has no guards2";
    EXPECT_FALSE(row("Cell"));

    // Ctrl+Z takes the outside change back, then the Cell, then the rename.
    chord(SDLK_z, {SDLK_LCTRL});
    settle();
    frames(2);
    EXPECT_EQ(header("Army"), "guards2");
    ASSERT_TRUE(row("Cell"));
    EXPECT_EQ(row("Cell")->value, "[5, 5]");
    chord(SDLK_z, {SDLK_LCTRL});
    settle();
    frames(2);
    ASSERT_TRUE(row("Cell"));
    EXPECT_EQ(row("Cell")->value, "[18, 14]");
    chord(SDLK_z, {SDLK_LCTRL});
    settle();
    frames(2);
    EXPECT_NE(all_drawn().find(i18n::tr("Nothing selected")), std::string::npos) << all_drawn();
    EXPECT_FALSE(row("Id"));
    EXPECT_FALSE(row("Cell"));
}

// An army cannot be without its cell: the Cell row's reset button does
// nothing and says why, and the map file stays as it was.
TEST_F(MapSession, AnArmysCellHasNoReset) {
    open_studio();
    const fs::path file = copy / "maps/meadow/map.toml";
    const std::string before = testing_support::read_file(file);
    click(*task, at(30, 30));
    settle();
    ASSERT_NO_FATAL_FAILURE(open_inspector());
    ASSERT_EQ(header("Army"), "raiders");
    ASSERT_TRUE(row("Cell"));
    EXPECT_EQ(row("Cell")->value, "[30, 30]");
    // The reset button's glyph, the icon drawn last on the Cell row.
    const auto& log = ui::text_probe::LOG.slot();
    const auto label =
        std::find_if(log.begin(), log.end(), [](const auto& d) { return d.text == "Cell"; });
    ASSERT_NE(label, log.end());
    const auto glyph = std::find_if(log.rbegin(), log.rend(), [&](const auto& d) {
        return std::abs(d.y - label->y) < 6 && !d.text.empty() &&
               static_cast<unsigned char>(d.text[0]) >= 0xE0;
    });
    ASSERT_NE(glyph, log.rend()) << all_drawn();
    const gfx::Vec2 reset{glyph->x + glyph->width / 2, glyph->y - glyph->ascent / 2};
    click(*task, reset);
    settle();
    frames(2);
    ASSERT_TRUE(row("Cell"));
    EXPECT_EQ(row("Cell")->value, "[30, 30]");
    EXPECT_EQ(all_drawn().find(i18n::tr("Unsaved changes")), std::string::npos) << all_drawn();
    sdl_events::mouse(reset, std::nullopt);
    frames(3);
    EXPECT_NE(all_drawn().find(i18n::tr("The entry cannot be without this field")),
              std::string::npos)
        << all_drawn();
    chord(SDLK_s, {SDLK_LCTRL});
    frames(2);
    EXPECT_EQ(testing_support::read_file(file), before);
}

// A Cell typed into the Inspector that is no cell, then Ctrl+Z with the
// caret still there: the typing alone goes, the field shows the army's cell
// again and the army placed before stays.
TEST_F(MapSession, AnInspectorTypingRefusedIsUndoneAlone) {
    open_studio();
    ui::studio::StudioScreen& s = screen();
    chord(SDLK_a);
    click(*task, at(18, 14));
    settle();
    ASSERT_NO_FATAL_FAILURE(open_inspector());
    const auto cell = row("Cell");
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->value, "[18, 14]");
    click(*task, cell->field);
    chord(SDLK_a, {SDLK_LCTRL});
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = 'z';
    sdl_events::push(e);
    frames(2);
    ASSERT_EQ(row("Cell")->value, "z");
    const std::size_t logged = s.log.size();
    chord(SDLK_z, {SDLK_LCTRL});
    settle();
    frames(2);
    ASSERT_GT(s.log.size(), logged) << "the refusal is told";
    for (std::size_t i = logged; i < s.log.size(); ++i)
        EXPECT_FALSE(s.log[i].starts_with("Undone: ")) << s.log[i];
    ASSERT_TRUE(row("Cell"));
    EXPECT_EQ(row("Cell")->value, "[18, 14]");
    EXPECT_EQ(header("Army"), "army_1");
}

// A Cell typed that is no cell, then Ctrl+S: the field keeps the typing
// with the refusal drawn under it, the reason goes to Output too, and the
// map file stays as it was; Ctrl+Z puts the cell back and the refusal goes.
TEST_F(MapSession, ARefusedInspectorValueIsShownRefused) {
    open_studio();
    ui::studio::StudioScreen& s = screen();
    const fs::path file = copy / "maps/meadow/map.toml";
    const std::string before = testing_support::read_file(file);
    click(*task, at(30, 30));
    settle();
    ASSERT_NO_FATAL_FAILURE(open_inspector());
    const auto cell = row("Cell");
    ASSERT_TRUE(cell);
    click(*task, cell->field);
    chord(SDLK_a, {SDLK_LCTRL});
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, "[30, 34]x", sizeof e.text.text - 1);
    sdl_events::push(e);
    frames(2);
    const std::size_t logged = s.log.size();
    chord(SDLK_s, {SDLK_LCTRL});
    settle();
    frames(2);
    const std::string reason = "`cell` takes x, y, not \"[30, 34]x\"";
    EXPECT_NE(std::find(s.log.begin() + std::ptrdiff_t(logged), s.log.end(), reason), s.log.end())
        << "the reason in Output";
    ASSERT_TRUE(row("Cell"));
    EXPECT_EQ(row("Cell")->value, "[30, 34]x");
    ASSERT_NO_FATAL_FAILURE(expect_refused_under("Cell", reason));
    const std::string refusal = i18n::fill(i18n::tr("Not written: {reason}"), {{"reason", reason}});
    EXPECT_EQ(testing_support::read_file(file), before);

    chord(SDLK_z, {SDLK_LCTRL});
    settle();
    frames(2);
    ASSERT_TRUE(row("Cell"));
    EXPECT_EQ(row("Cell")->value, "[30, 30]");
    EXPECT_EQ(all_drawn().find(refusal.substr(0, 20)), std::string::npos) << all_drawn();
}

// The example with a village and a lantern added; each whole-number key of
// the Inspector typed one past the range the map stores, Enter, Ctrl+S:
// "Not written" names the range under the field, the map file stays byte
// for byte and the package still loads; the key's bound itself is written.
TEST_F(MapSession, AWholeNumberPastItsKeysRangeIsNotWritten) {
    ASSERT_NO_FATAL_FAILURE(open_studio(R"(
[[building]]
id = "village_1"
type = "village"
name = "meadow.title"
cell = [17, 11]
faction = "neighbour"

[[point]]
id = "lantern"
cell = [12, 20]
)"));
    ui::studio::StudioScreen& s = screen();
    const fs::path file = copy / "maps/meadow/map.toml";
    struct Key {
        int x, y;  // the entry's cell
        const char* label;
        const char* key;
        std::vector<const char*> past;
        const char* bound;
        bool played = false;  // the range is the game's, narrower than the file's
    };
    const std::vector<Key> keys = {
        // The hero's gold and mana and an army's gold: what the world reads
        // in 16 signed bits, past what the file can hold too.
        {5, 5, "Gold", "gold", {"40000", "4294967296", "-5"}, "32767", true},
        {5, 5, "Mana", "mana", {"40000", "-5"}, "32767", true},
        {30, 30, "Gold", "gold", {"40000", "4294967296"}, "32767", true},
        {17, 11, "Income", "income", {"65536"}, "65535"},
        {17, 11, "Max gold", "gold_max", {"65536"}, "65535"},
        {12, 20, "Radius", "radius", {"256"}, "255"},
    };
    const std::string no_build(i18n::tr("The map has no build yet: wait for it"));
    std::optional<gfx::Vec2> search;
    for (const Key& k : keys) {
        SCOPED_TRACE(std::string(k.key) + " at " + std::to_string(k.x) + ", " +
                     std::to_string(k.y));
        click(*task, at(k.x, k.y));
        settle();
        ASSERT_NO_FATAL_FAILURE(open_inspector());
        // The key searched for, so that its row and refusal are drawn whole
        // however far down the fields it stands.
        if (!search) search = drawn(i18n::tr("Search fields"));
        ASSERT_TRUE(search);
        click(*task, *search);
        chord(SDLK_a, {SDLK_LCTRL});
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, k.key, sizeof e.text.text - 1);
        sdl_events::push(e);
        frames(3);
        ASSERT_TRUE(row(k.label)) << all_drawn();
        const std::string max = k.bound;
        for (const char* past : k.past) {
            SCOPED_TRACE(past);
            const std::string before = testing_support::read_file(file);
            ASSERT_NO_FATAL_FAILURE(retype(k.label, past));
            chord(SDLK_s, {SDLK_LCTRL});
            settle();
            frames(2);
            const std::string reason =
                "`" + std::string(k.key) +
                (k.played ? "` plays from 0 to " : "` takes a whole number from 0 to ") + max +
                ", not \"" + past + "\"";
            ASSERT_NO_FATAL_FAILURE(expect_refused_under(k.label, reason));
            EXPECT_EQ(testing_support::read_file(file), before);
            EXPECT_FALSE(s.ws.load_error) << s.ws.load_error->message;
            EXPECT_EQ(all_drawn().find(no_build), std::string::npos) << "the package still loads";
        }
        ASSERT_NO_FATAL_FAILURE(retype(k.label, max));
        chord(SDLK_s, {SDLK_LCTRL});
        settle();
        frames(2);
        EXPECT_NE(testing_support::read_file(file).find(std::string(k.key) + " = " + max),
                  std::string::npos)
            << testing_support::read_file(file);
        EXPECT_EQ(all_drawn().find("Not written: "), std::string::npos) << all_drawn();
        EXPECT_FALSE(s.ws.load_error) << s.ws.load_error->message;
    }
}

// The same in Russian: the hero's Gold typed 40000 is refused under the
// field with the range the game plays, in the interface's language.
TEST_F(MapSession, APlayedRangeIsNamedInRussian) {
    ASSERT_NO_FATAL_FAILURE(open_studio());
    i18n::set_lang(i18n::Lang::Ru);
    struct English {
        ~English() { i18n::set_lang(i18n::Lang::En); }
    } english;
    frames(2);
    const fs::path file = copy / "maps/meadow/map.toml";
    const std::string before = testing_support::read_file(file);
    click(*task, at(5, 5));
    settle();
    ASSERT_NO_FATAL_FAILURE(open_inspector());
    const std::string gold(i18n::tr_ctx("field", "Gold"));
    ASSERT_NE(gold, "Gold");
    ASSERT_NO_FATAL_FAILURE(retype(gold, "40000"));
    chord(SDLK_s, {SDLK_LCTRL});
    settle();
    frames(2);
    const std::string reason = "`gold`: игра принимает от 0 до 32767, а не «40000»";
    ASSERT_NO_FATAL_FAILURE(expect_refused_under(gold, reason));
    EXPECT_EQ(testing_support::read_file(file), before);
}

// A later army given the Id of an earlier one: refused under the field,
// and the Inspector goes on with the army picked on the map, so a Cell
// typed then moves it and not the other.
TEST_F(MapSession, AnIdAnotherArmyHasIsRefused) {
    ASSERT_NO_FATAL_FAILURE(open_studio(R"(
[[army]]
id = "pirates"
name = "meadow.raiders"
cell = [24, 20]
faction = "enemy"
model = "bandits"
troops = [{ unit = "ka:militiaman", count = 2 }]
)"));
    const fs::path file = copy / "maps/meadow/map.toml";
    const std::string before = testing_support::read_file(file);
    click(*task, at(24, 20));
    settle();
    ASSERT_NO_FATAL_FAILURE(open_inspector());
    ASSERT_EQ(header("Army"), "pirates");
    ASSERT_NO_FATAL_FAILURE(retype("Id", "raiders"));
    chord(SDLK_s, {SDLK_LCTRL});
    settle();
    frames(2);
    ASSERT_NO_FATAL_FAILURE(expect_refused_under("Id", "an army `raiders` already exists"));
    EXPECT_EQ(testing_support::read_file(file), before);
    EXPECT_EQ(header("Army"), "pirates");
    ASSERT_TRUE(row("Cell"));
    EXPECT_EQ(row("Cell")->value, "[24, 20]") << "the pirates' fields";

    ASSERT_NO_FATAL_FAILURE(retype("Cell", "[25, 21]"));
    chord(SDLK_s, {SDLK_LCTRL});
    settle();
    const std::string saved = testing_support::read_file(file);
    const auto table = [&](const std::string& id) {
        const std::size_t at = saved.find("id = \"" + id + "\"");
        EXPECT_NE(at, std::string::npos) << id;
        return at == std::string::npos ? std::string()
                                       : saved.substr(at, saved.find("[[", at) - at);
    };
    EXPECT_NE(table("pirates").find("cell = [25, 21]\n"), std::string::npos) << saved;
    EXPECT_NE(table("raiders").find("cell = [30, 30]\n"), std::string::npos) << saved;
}

// An army placed, then picked on the map while the Script tab shows the
// map file: the tab shows its table selected, but the keys stay the map's:
// `b` takes the Brush and leaves the file as it was, Delete deletes the
// army, and Ctrl+Z brings it back into a file that parses.
TEST_F(MapSession, APickOnTheMapLeavesTheKeysToTheMap) {
    open_studio();
    ui::studio::StudioScreen& s = screen();
    const std::string file = "maps/meadow/map.toml";
    chord(SDLK_a);
    ASSERT_EQ(s.canvas.tool, Tool::Army);
    click(*task, at(18, 14));
    settle();
    const auto map_file = drawn("map.toml");
    ASSERT_TRUE(map_file);
    click(*task, *map_file);
    frames(2);
    ASSERT_TRUE(s.script_doc);
    chord(SDLK_v);
    settle();
    click(*task, at(18, 14));
    frames(3);
    ASSERT_TRUE(s.selection);
    const std::string before = s.ws.text_of(file).value_or("");
    ASSERT_NE(before.find("id = \"army_1\""), std::string::npos) << before;
    // Its table shows selected: past the end of its lines, not of the
    // raiders'.
    const auto past_end = [](std::string_view text) -> std::optional<gfx::Vec2> {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width + 1.5f, d.y - d.ascent / 2};
        return std::nullopt;
    };
    const auto picked = past_end("id = \"army_1\""), other = past_end("id = \"raiders\"");
    ASSERT_TRUE(picked && other);
    const gfx::Image shot = gfx::read_screen();
    EXPECT_NE(shot.pixel(std::uint32_t(picked->x), std::uint32_t(picked->y)),
              shot.pixel(std::uint32_t(other->x), std::uint32_t(other->y)));

    sdl_events::letter('b', [this](int n) { frames(n); });
    EXPECT_EQ(s.ws.text_of(file).value_or(""), before);
    EXPECT_NE(all_drawn().find(i18n::tr(ui::studio::tool_hint(5))), std::string::npos)
        << "the Brush's hint: " << all_drawn();
    EXPECT_EQ(s.canvas.tool, Tool::Terrain);

    chord(SDLK_DELETE);
    settle();
    EXPECT_EQ(s.ws.text_of(file).value_or("").find("army_1"), std::string::npos);
    chord(SDLK_z, {SDLK_LCTRL});
    settle();
    ASSERT_FALSE(s.log.empty());
    EXPECT_EQ(s.log.back(), "Undone: delete army army_1");
    EXPECT_EQ(s.ws.text_of(file).value_or(""), before);
    chord(SDLK_s, {SDLK_LCTRL});
    const std::string saved = testing_support::read_file(copy / file);
    EXPECT_EQ(saved, before);
    EXPECT_TRUE(::studio::toml::Document::parse(saved)) << saved;
}

// Presses of one key sent in one burst, as a quick hand or a slow frame
// brings them, each reach the palette's Search field: three Backspaces take
// three characters, three Lefts move the caret three places, three Deletes
// take the three after it; nothing more comes of them in later frames. A
// letter rolled over Backspace or Left lands where it was typed.
TEST_F(MapSession, EveryPressInABurstReachesAField) {
    open_studio();
    road_brush();
    const auto search = drawn(i18n::tr("Search"));
    ASSERT_TRUE(search) << "the palette's Search field";
    click(*task, *search);
    type("abcdefghij");
    frames(2);
    const std::string& filter = screen().canvas.palette_filter;
    ASSERT_EQ(filter, "abcdefghij");
    struct Step {
        const char* what;
        SDL_Keycode key;
        const char* typed_after;  // or nothing
        const char* want;
    };
    const Step steps[] = {
        {"Backspace", SDLK_BACKSPACE, nullptr, "abcdefg"},
        {"Left", SDLK_LEFT, "X", "abcdXefg"},
        {"Delete", SDLK_DELETE, nullptr, "abcdX"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (int i = 0; i < 3; ++i) {
            sdl_events::key(step.key, true);
            sdl_events::key(step.key, false);
        }
        if (step.typed_after) type(step.typed_after);
        for (int i = 0; i < 40 && filter != step.want; ++i) frames(1);
        frames(4);
        EXPECT_EQ(filter, step.want);
    }

    // A letter still down when an editing key is pressed again, as a
    // rollover brings them in one frame, lands between the key's two
    // presses, as drawn (a "|" typed after marks the caret).
    struct Rollover {
        const char* what;
        SDL_Keycode key;
        char letter;
        const char* want;
    };
    const Rollover rollovers[] = {
        {"Backspace over x", SDLK_BACKSPACE, 'x', "abcdefghi|"},
        {"Left over y", SDLK_LEFT, 'y', "abcdefghi|yj"},
    };
    for (const Rollover& step : rollovers) {
        SCOPED_TRACE(step.what);
        chord(SDLK_a, {SDLK_LCTRL});
        type("abcdefghij");
        for (int i = 0; i < 10 && !drawn("abcdefghij"); ++i) frames(1);
        ASSERT_TRUE(drawn("abcdefghij")) << all_drawn();
        const SDL_Keycode letter = SDL_Keycode(step.letter);
        const char text[] = {step.letter, '\0'};
        sdl_events::key(step.key, true);
        sdl_events::key(step.key, false);
        sdl_events::key(letter, true);
        type(text);
        sdl_events::key(step.key, true);
        sdl_events::key(letter, false);
        sdl_events::key(step.key, false);
        frames(8);
        type("|");
        for (int i = 0; i < 40 && !drawn(step.want); ++i) frames(1);
        EXPECT_TRUE(drawn(step.want)) << all_drawn();
    }
}

// The caret in the raiders' Model or Cell after a typing, then Ctrl+S,
// Ctrl+Shift+S, or Ctrl+Z and Ctrl+Y: the field has the keyboard again,
// so `b` lands in it rather than picking the Brush, and Backspace takes it
// back rather than deleting the army.
enum class Then : std::uint8_t { SAVE, SAVE_ALL, UNDO_REDO };

struct CaretCase {
    const char* name;
    const char* label;
    // Typed over the whole field.
    const char* typed;
    Then then;
    // With `b` typed after the command: at the caret kept by a save, at the
    // end of what changed after an undo and a redo.
    const char* with_b;
};

class InspectorCaret : public MapSession, public ::testing::WithParamInterface<CaretCase> {};

TEST_P(InspectorCaret, TheFieldKeepsTheKeyboard) {
    const CaretCase c = GetParam();
    open_studio();
    ui::studio::StudioScreen& s = screen();
    const std::string file = "maps/meadow/map.toml";
    click(*task, at(30, 30));
    settle();
    ASSERT_NO_FATAL_FAILURE(open_inspector());
    ASSERT_EQ(header("Army"), "raiders");
    const auto r = row(c.label);
    ASSERT_TRUE(r) << c.label;
    click(*task, r->field);
    chord(SDLK_a, {SDLK_LCTRL});
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, c.typed, sizeof e.text.text - 1);
    sdl_events::push(e);
    frames(2);
    ASSERT_EQ(row(c.label)->value, c.typed);
    const Tool tool = s.canvas.tool;
    switch (c.then) {
        case Then::SAVE:
            chord(SDLK_s, {SDLK_LCTRL});
            break;
        case Then::SAVE_ALL:
            chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT});
            break;
        case Then::UNDO_REDO:
            chord(SDLK_z, {SDLK_LCTRL});
            settle();
            chord(SDLK_y, {SDLK_LCTRL});
            break;
    }
    settle();
    frames(2);
    const std::string saved = testing_support::read_file(copy / file);
    const std::string line = std::string(c.label) == "Model"
                                 ? "model = \"" + std::string(c.typed) + "\""
                                 : "cell = " + std::string(c.typed);
    EXPECT_NE(s.ws.text_of(file).value_or("").find(line), std::string::npos) << line;
    EXPECT_EQ(saved.find(line) != std::string::npos, c.then != Then::UNDO_REDO) << saved;

    sdl_events::letter('b', [this](int n) { frames(n); });
    ASSERT_TRUE(row(c.label));
    EXPECT_EQ(row(c.label)->value, c.with_b);
    EXPECT_EQ(all_drawn().find(i18n::tr(ui::studio::tool_hint(5))), std::string::npos)
        << "the Brush's hint: " << all_drawn();
    EXPECT_EQ(s.canvas.tool, tool);
    chord(SDLK_BACKSPACE);
    settle();
    frames(2);
    ASSERT_TRUE(row(c.label));
    EXPECT_EQ(row(c.label)->value, c.typed);
    EXPECT_EQ(header("Army"), "raiders");
    EXPECT_NE(s.ws.text_of(file).value_or("").find("id = \"raiders\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, InspectorCaret,
    ::testing::Values(CaretCase{"ModelSave", "Model", "banditsx", Then::SAVE, "banditsxb"},
                      CaretCase{"ModelSaveAll", "Model", "banditsx", Then::SAVE_ALL, "banditsxb"},
                      CaretCase{"ModelUndoRedo", "Model", "banditsx", Then::UNDO_REDO, "banditsxb"},
                      CaretCase{"CellSave", "Cell", "[29, 30]", Then::SAVE, "[29, 30]b"},
                      CaretCase{"CellSaveAll", "Cell", "[29, 30]", Then::SAVE_ALL, "[29, 30]b"},
                      CaretCase{"CellUndoRedo", "Cell", "[29, 30]", Then::UNDO_REDO, "[29b, 30]"}),
    [](const auto& run) { return std::string(run.param.name); });

}  // namespace map_session_program_tests
}  // namespace
