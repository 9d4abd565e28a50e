// The scenario screen, its rules window, the class screen and the tutorial
// offer in scripted offscreen frames over a fixture install (BMP window
// art, window texts in cp1251, maps of the project's own making), and their
// reviewed pictures in English and Russian.
#include "ui/games/new_game/screen.h"

#include "ka/text.h"
#include "new_game_fixture.h"
#include "rules/game/settings.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "ui/art/assets.h"
#include "ui/core/game_slot.h"
#include "ui/core/scale.h"
#include "ui/core/snapshot.h"
#include "ui/games/class_select.h"
#include "ui/games/entry_map.h"
#include "ui/games/new_game/bar.h"
#include "ui/games/new_game/class_select.h"
#include "ui/games/new_game/panel.h"
#include "ui/games/new_game/rules_window.h"
#include "ui/games/new_game/tutorial.h"
#include "ui/games/new_game/window.h"
#include "ui/games/saves_move/state.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/widgets/popup.h"

namespace {
namespace new_game_screen_tests {

using namespace new_game_test;
using ui::ScreenId;

// The spaces around the map name are there for the tutorial tests, which expect it to match an
// entry named "Tutorial" all the same. The English variant has no captions, while the Russian one
// brings its own titles and button texts.
const char* const TEXTS_EN =
    "[Tutorial]\r\nTutorial_MapName= Tutorial.KAm \r\nPicture=Graphics\\Windows\\Tutor.lit\r\n";
const char* const TEXTS_RU =
    "[Tutorial]\r\nTutorial_MapName= Tutorial.KAm \r\nPicture=Graphics\\Windows\\Tutor.lit\r\n"
    "Title=Обучение\r\nText=*Добро пожаловать!#\\#\\Здесь вы узнаете, как играть.#\\#\\"
    "@Нажмите «Да», чтобы начать.\r\n"
    "[NewGame]\r\nTitle=Новая игра\r\n"
    "[Buttons]\r\nYes=Да\r\nNo=Нет\r\nNext=Далее\r\nCancel=Отмена\r\n"
    "[NewHero]\r\nTitle=Выбор героя\r\nPrivateHeroName=Безымянный\r\nStart=Начать\r\n"
    "[Skills]\r\nSHit=Жизнь\r\nSInitiative=Инициатива\r\n";

class Flow : public NewGameScreen {
  protected:
    // The base set-up comes first because the art and texts below are written into its install
    // folder. The rest puts process-wide state back to known values, whatever ran before.
    void SetUp() override {
        NewGameScreen::SetUp();
        i18n::set_lang(i18n::Lang::En);
        ui::snapshot::BASE_MAPS_SHOWN.store(false);
        ui::saves_move::reset_for_tests();
        ui::display::DP.store(0.0f);
        ui::display::TEXT_SIZE.store(1.0f);
        fixture_art();
        texts(false);
    }
    void TearDown() override {
        ui::snapshot::BASE_MAPS_SHOWN.store(false);
        ui::saves_move::reset_for_tests();
        ui::display::DP.store(0.0f);
        ui::display::TEXT_SIZE.store(1.0f);
        ui::screens::HERO_NAME.slot().clear();
        ui::screens::HERO_TYPING.slot() = false;
        // Saves may still be on their way to disk. They are finished before the base fixture tears
        // down its folders.
        rules::save::finish_pending_writes();
        i18n::set_lang(i18n::Lang::En);
        NewGameScreen::TearDown();
    }
    // The window texts (read again after a change) and the class art.
    void texts(bool russian) {
        // The source literals are UTF-8 and the game reads its window texts in another encoding,
        // so they are converted before they are written. The file name is the same for both
        // languages.
        const auto bytes = ka::text::encode_any(russian ? TEXTS_RU : TEXTS_EN);
        testing_support::write_file(install.path() / "Rus_KovendarAges.ini",
                                    std::string(bytes.begin(), bytes.end()));
        const auto put = [&](const std::string& name, chrome_test::Px px) {
            testing_support::write_file(install.path() / "Graphics" / "Windows" / (name + ".lit"),
                                        chrome_test::bmp(32, 32, px));
        };
        put("Hero0", {160, 60, 50, 255});
        put("hero1", {60, 80, 170, 255});
        put("hero2", {60, 150, 70, 255});
        put("Tutor", {200, 170, 90, 255});
        // Chrome must forget what it has read before the install is set again; otherwise a change
        // of language in mid-test would keep the old texts.
        chrome_test::reset_chrome();
        ui::chrome::set_install(install.path());
    }

    // A frame with keys pressed and the pointer at `at`.
    template <class F>
    static gfx::Image keyed(F draw, std::vector<gfx::Key> keys, gfx::Vec2 at = {-10, -10}) {
        // Input is wiped before the frame and again after it, so keys act in this frame alone. The
        // draw callable runs after the wipe and can add to the input itself, for example a
        // released button. The default pointer lies off the screen and touches nothing.
        gfx::next_frame();
        gfx::clear_background({0.18f, 0.2f, 0.24f, 1.0f});
        gfx::input_mut() = {};
        gfx::input_mut().mouse = at;
        gfx::input_mut().pressed = keys;
        // These flags may be left over from the frame before and would swallow or block this
        // frame's input.
        ui::widgets::SWALLOWED.slot() = false;
        ui::widgets::BLOCKED.slot() = false;
        ui::widgets::OUTSIDE_TAP.slot() = false;
        draw();
        ui::widgets::draw_later();
        gfx::flush();
        gfx::input_mut() = {};
        return gfx::read_screen();
    }

    // Valley and Hills (20 wide), a three-chapter campaign (32), a wider
    // "roadside" (40) listed before the campaign in load order.
    static std::vector<ui::ScenarioEntry> list_entries() {
        auto start = entry("road1", "The Long Road", "The Long Road", 32, 32);
        auto two = entry("road2", "The Ford");
        auto three = entry("road3", "The Keep");
        // Entries share their scenario, so the role is set on a copy that then replaces it. Kind 1
        // starts the campaign and kind 2 goes on; next_map links the chapters and an empty name
        // ends the chain.
        const auto role = [](ui::ScenarioEntry& e, std::uint8_t kind, std::string next) {
            auto map = std::make_shared<ka::kam::Scenario>(*e.scenario);
            map->header.scenario_kind = kind;
            map->next_map = std::move(next);
            e.scenario = map;
        };
        role(start, 1, "road2.KAm");
        role(two, 2, "road3.KAm");
        role(three, 2, "");
        // Load order and shown order differ. The loaded indexes are Valley 0, roadside 1, Hills 2
        // and the chapters 3 to 5; the rows are Valley, Hills, the campaign and roadside. Row 2
        // therefore answers with scenario 3, and row 1 with scenario 2.
        return {entry("Valley", "The Valley"),
                entry("roadside", "By the Road", {}, 40, 40),
                entry("Hills", "The Hills of the North"),
                start,
                two,
                three};
    }
    // The defaults describe an install that is present, with no mods. Passing false for present
    // gives the plain list.
    std::optional<ui::Screen> screen(const std::vector<ui::ScenarioEntry>& es,
                                     const ng::Mods& mods = {},
                                     std::optional<std::string> mod = std::nullopt,
                                     bool present = true) {
        return ng::scenario_select_screen(es, present, mods, mod, false, false, bar_port);
    }
    static ng::Win window() {
        ng::Win w;
        frame([&] { w = ng::Win::open("t", true, false); });
        return w;
    }
    static gfx::Vec2 middle(gfx::Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    // Rows are 30 apart and start 7 below the panel's top; 14 more lands in the middle. Row 2 is
    // hit at 7 + 60 + 14 = 81.
    static gfx::Vec2 on_row(const ng::Win& w, std::size_t i) {
        const gfx::Rect p = ng::panel_rect({w.rect.x, w.rect.y}, w.k, w.buttons_y);
        return {p.x + 104.0f, p.y + 7.0f + 30.0f * static_cast<float>(i) + 14.0f};
    }
    static ng::SelectButtons buttons(const ng::Win& w) {
        return ng::select_buttons(w.rect, w.k, w.buttons_y, 1.0f, false);
    }
};

TEST_F(Flow, PickThenNextGivesTheClassScreenWithTheHead) {
    const auto es = list_entries();
    const ng::Win w = window();
    std::optional<ui::Screen> out;
    const auto draw = [&] { out = screen(es); };
    // The first click on a row selects it and answers nothing; it takes Next, Enter or another
    // click to go on.
    click(draw, on_row(w, 2));
    EXPECT_FALSE(out);
    EXPECT_EQ(ng::PICKED.slot(), 2u);
    click(draw, middle(buttons(w).next));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->id(), ScreenId::ClassSelect);
    // Row 2 is the campaign, and the answer is the loaded index of its first chapter, not the row
    // number.
    EXPECT_EQ(out->get<ui::screens::ClassSelect>()->scenario, std::optional<std::size_t>(3));

    // A second click on the picked row starts as well; that result stands
    // against the Enter of the same frame.
    click(draw, on_row(w, 1));
    frame(draw, on_row(w, 1), Click::Press);
    keyed(
        [&] {
            // keyed clears the input before it draws, so the release has to be set in here. That
            // puts the release of the second click and Enter into one frame.
            gfx::input_mut().buttons_released = 1;
            out = screen(es);
        },
        {gfx::Key::Enter}, on_row(w, 1));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->get<ui::screens::ClassSelect>()->scenario, std::optional<std::size_t>(2));
}

TEST_F(Flow, EscapeCancelAndOtherKeys) {
    const auto es = list_entries();
    const ng::Win w = window();
    std::optional<ui::Screen> out;
    const auto draw = [&] { out = screen(es); };
    ng::PICKED.slot() = 1;
    // None of these keys may move the selection, scroll the list or leave the screen.
    for (const gfx::Key k : {gfx::Key::Down, gfx::Key::Up, gfx::Key::PageDown, gfx::Key::PageUp,
                             gfx::Key::Tab, gfx::Key(int('n'))}) {
        keyed(draw, {k});
        EXPECT_FALSE(out);
        EXPECT_EQ(ng::PICKED.slot(), 1u);
        EXPECT_EQ(ng::SCROLL.slot(), 0.0f);
    }
    keyed(draw, {gfx::Key::Escape});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->id(), ScreenId::MainMenu);
    click(draw, middle(buttons(w).cancel));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->id(), ScreenId::MainMenu);
    keyed(draw, {gfx::Key::Enter});
    ASSERT_TRUE(out);
    // The pick of row 1 has survived both ways out, so Enter still starts Hills, loaded at index
    // 2.
    EXPECT_EQ(out->get<ui::screens::ClassSelect>()->scenario, std::optional<std::size_t>(2));
}

TEST_F(Flow, AModChangeAndNextInOneFrameLeaveTheRequest) {
    const auto es = list_entries();
    std::optional<ui::Screen> out;
    // The pick of key 1 and Enter arrive in the same frame. The mod request must not be lost to
    // the start, and the selection goes back to the first row because the list is about to change.
    ui::widgets::PICKED.slot() = ui::widgets::Picked{ui::widgets::field_id(ng::MOD_ID), 1};
    keyed([&] { out = screen(es, {{"m1", "Mod One"}}); }, {gfx::Key::Enter});
    ASSERT_TRUE(ng::MOD_REQUEST.slot());
    EXPECT_EQ(*ng::MOD_REQUEST.slot(), std::optional<std::string>("m1"));
    EXPECT_EQ(ng::PICKED.slot(), 0u);
}

TEST_F(Flow, TheStagedBaseSectionActsOncePerRun) {
    auto es = list_entries();
    // The section for base maps needs a mod's map beside maps that are not from the mod, so one
    // entry is marked.
    es[0].from_mod = true;  // only Valley is the mod's
    testing_support::EnvVar staged("MORVEK_SCENE_BASE_MAPS", "open");
    std::optional<ui::Screen> out;
    frame([&] { out = screen(es, {{"m1", "Mod One"}}, "m1"); });
    EXPECT_TRUE(ng::BASE_OPEN.slot());
    EXPECT_TRUE(ui::snapshot::BASE_MAPS_SHOWN.load());
    // Closed by hand while the variable is still set. The shown flag from the first frame keeps
    // the second from opening it again, which is why Flow resets that flag around each test.
    ng::BASE_OPEN.slot() = false;
    frame([&] { out = screen(es, {{"m1", "Mod One"}}, "m1"); });
    EXPECT_FALSE(ng::BASE_OPEN.slot()) << "once a run";
}

TEST_F(Flow, APickPrefixOfSeveralNamesPicksTheFirstShownGroup) {
    const auto es = list_entries();
    std::optional<ui::Screen> out;
    // "road" begins the names roadside, road1, road2 and road3. In load order roadside would win;
    // in shown order the campaign at row 2 comes first.
    ng::PICK.slot() = "road";
    frame([&] { out = screen(es); });
    EXPECT_EQ(ng::PICKED.slot(), 2u) << "the campaign stands before roadside";
    EXPECT_FALSE(ng::PICK.slot());
    // A prefix that matches nothing leaves the earlier selection alone instead of falling back to
    // row 0.
    ng::PICK.slot() = "nothing";
    frame([&] { out = screen(es); });
    EXPECT_EQ(ng::PICKED.slot(), 2u);
}

TEST_F(Flow, WithoutAnInstallThePlainListsDotsOpenTheRulesWindow) {
    const auto es = list_entries();
    std::optional<ui::Screen> out;
    const auto draw = [&] { out = screen(es, {}, std::nullopt, false); };
    click(draw, {70, 30});
    EXPECT_TRUE(ng::RULES_OPEN.slot());
    // Emptied first, so that an entry found after the next frame can come only from that frame.
    ui::chrome::DRAWN_WINDOWS.slot().clear();
    frame(draw);
    EXPECT_FALSE(out);
    EXPECT_FALSE(ui::chrome::DRAWN_WINDOWS.slot().empty()) << "the rules window is drawn";
    keyed(draw, {gfx::Key::Escape});
    EXPECT_FALSE(ng::RULES_OPEN.slot());
    EXPECT_FALSE(out) << "Escape closes only the window";
}

TEST_F(Flow, TheRulesWindowsPresetsAndEscape) {
    const auto es = list_entries();
    std::optional<ui::Screen> out;
    const auto draw = [&] { out = screen(es); };
    // Two rules are switched on before any preset is clicked, to see whether the presets keep
    // them.
    ng::EXPERIMENTAL.slot().six_cells = true;
    ng::EXPERIMENTAL.slot().free_units = true;
    ng::RULES_OPEN.slot() = true;
    ng::RulesPlaces at;
    frame([&] {
        // The places are worked out inside the frame, from the same settings the window is then
        // drawn with, so the clicks below hit the real buttons.
        at = ng::rules_places(ng::EXPERIMENTAL.slot());
        draw();
    });
    click(draw, middle(at.presets[1]));
    EXPECT_EQ(ng::preset_index(ng::EXPERIMENTAL.slot()), 1u);
    click(draw, middle(at.presets[0]));
    EXPECT_EQ(ng::preset_index(ng::EXPERIMENTAL.slot()), 0u);
    // Going to preset 1 and back to preset 0 must leave these two rules as they were.
    EXPECT_TRUE(ng::EXPERIMENTAL.slot().six_cells && ng::EXPERIMENTAL.slot().free_units);
    click(draw, middle(at.presets[1]));
    ng::PICKED.slot() = 1;
    keyed(draw, {gfx::Key::Escape});
    EXPECT_FALSE(ng::RULES_OPEN.slot());
    EXPECT_FALSE(out);
    const auto kept = ui::language::Settings::load().experimental_rules;
    EXPECT_EQ(kept, ng::EXPERIMENTAL.slot()) << "closing keeps the edits";
    // keep_xp came from preset 1 and free_units from the start of the test, so what is stored is
    // both together.
    EXPECT_TRUE(kept.keep_xp && kept.free_units);
    frame(draw);
    EXPECT_EQ(ng::PICKED.slot(), 1u) << "the list as it was";
}

// The class screen over a map written to disk (for its saves).
class ClassScreen : public Flow {
  protected:
    void SetUp() override {
        Flow::SetUp();
        map_entry = entry("Isles", "The Isles");
        const auto payload = map_entry.scenario->to_payload();
        ASSERT_TRUE(payload);
        // The scenario is also written to disk, because old_game reads the map back from this
        // path.
        map_entry.path = install.path() / "Maps_Rus" / "Isles.KAm";
        testing_support::write_file(map_entry.path, std::string(payload->begin(), payload->end()));
    }
    // The window over the entry's map as listed.
    std::optional<ui::Screen> screen_of(const ui::ScenarioEntry* e) {
        // The map is built from the entry in memory, so a test can change the classes without
        // writing a new file.
        const ui::GameMap map{e->name, e->scenario, std::nullopt, nullptr};
        return ng::class_select(game, content, &map, content, assets);
    }
    // A game of the map file, as the window starts it.
    rules::game::Game old_game() {
        // Unlike screen_of, this reads the file again and expects the result to have its ref. If
        // reading fails, a null map is passed on; if the start fails, value() throws and ends the
        // test.
        const auto map = ui::read_game_map(map_entry);
        EXPECT_TRUE(map && map->ref);
        return ui::screens::start_game_with_rules(content, map ? &*map : nullptr, content, 0, "Old",
                                                  {})
            .value();
    }
    // Repeats the window's placement: 632 by 516 units times k, centred across, 202 units below
    // the canvas top, and pulled up when its bottom would pass the screen's edge. If the window's
    // layout changes, this must follow or the clicks will miss.
    gfx::Rect window_rect() const {
        const float k = ui::chrome::k();
        return {std::round((SW - 632 * k) / 2),
                std::min(ui::chrome::canvas_top() + 202 * k, SH - 516 * k), 632 * k, 516 * k};
    }
    // Turns window units into screen pixels, so the points below hold at any scale.
    gfx::Vec2 at(float x, float y) const {
        const gfx::Rect r = window_rect();
        const float k = ui::chrome::k();
        return {r.x + x * k, r.y + y * k};
    }
    // Cards are 197 units apart: their points are at x = 118, 315 and 512.
    gfx::Vec2 card(std::size_t c) const { return at(118.0f + 197.0f * float(c), 122); }
    // Start is aimed at x = 471 and Continue at x = 394, in the same row at y = 487.
    gfx::Vec2 start() const { return at(622 - 188 - 10 + 47, 487); }
    gfx::Vec2 continue_button() const { return at(622 - 188 - 10 - 30, 487); }

    ui::ScenarioEntry map_entry;
    ui::GameSlot game;
    ui::screens::ContentRef content = load_test::demo_content();
    ui::assets::Assets assets;
};

TEST_F(ClassScreen, ARangerOnlyMapAndAMapWithoutClasses) {
    auto ranger = map_entry;
    auto map = std::make_shared<ka::kam::Scenario>(*ranger.scenario);
    // A start position of (0, 0) means that the map does not offer the class. With classes 0 and 1
    // cleared, the screen has to open on class 2.
    map->header.classes[0].start_x = map->header.classes[0].start_y = 0;
    map->header.classes[1].start_x = map->header.classes[1].start_y = 0;
    ranger.scenario = map;
    std::optional<ui::Screen> out;
    const auto draw = [&] { out = screen_of(&ranger); };
    frame(draw);
    EXPECT_EQ(ng::HERO.slot(), 2u);
    click(draw, card(0));
    click(draw, card(1));
    EXPECT_EQ(ng::HERO.slot(), 2u) << "the greyed cards are inert";
    EXPECT_FALSE(out);

    auto none = ranger;
    auto bare = std::make_shared<ka::kam::Scenario>(*none.scenario);
    bare->header.classes[2].start_x = bare->header.classes[2].start_y = 0;
    none.scenario = bare;
    // Marked as not open, so that the next frame goes through the opening again with the map that
    // offers no class. It must answer with the main menu and not stay open.
    ng::HERO_OPEN.slot() = false;
    frame([&] { out = screen_of(&none); });
    ASSERT_TRUE(out);
    EXPECT_EQ(out->id(), ScreenId::MainMenu);
    EXPECT_FALSE(ng::HERO_OPEN.slot());
}

TEST_F(ClassScreen, StartOverAFilledSlotAsksFirst) {
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    auto old = old_game();
    // The slot is saved under the entry's own name, which is how the screen finds it.
    ASSERT_TRUE(rules::save::write_map_slot(*games, "Isles", old));
    std::optional<ui::Screen> out;
    const auto draw = [&] { out = screen_of(&map_entry); };
    // The look for a slot save happens in a drawn frame, so one is needed before the check below.
    frame(draw);
    ASSERT_TRUE(ng::HERO_SLOT.slot()) << "the slot is found";
    click(draw, card(1));
    EXPECT_EQ(ng::HERO.slot(), 1u);
    click(draw, start());
    EXPECT_TRUE(ng::HERO_ASK.slot());
    EXPECT_FALSE(out);
    // While asking, cards and buttons are inert and Escape answers No.
    click(draw, card(2));
    EXPECT_EQ(ng::HERO.slot(), 1u);
    // Escape closes just the question. The same key without a question leaves for the main menu,
    // as the cancel test shows.
    keyed(draw, {gfx::Key::Escape});
    EXPECT_FALSE(ng::HERO_ASK.slot());
    EXPECT_FALSE(out) << "No keeps the screen";
    // Yes starts the game with the class, the name and the rules.
    click(draw, start());
    ASSERT_TRUE(ng::HERO_ASK.slot());
    ui::screens::HERO_NAME.slot() = "Brann";
    // Changed after the screen was opened, so the game below has to use the rules as they stand at
    // the moment of starting.
    ng::EXPERIMENTAL.slot().fast_ai = true;
    keyed(draw, {gfx::Key::Enter});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->id(), ScreenId::WorldMap);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->hero_name, std::optional<std::string>("Brann"));
    // Class 1 was picked before the question came up. The click on card 2 made while asking must
    // not have got through.
    EXPECT_EQ(rules::content::HeroClass::of_unit(rules::game::hero(*game).def),
              rules::content::HeroClass(rules::content::HeroClass::Value(1)));
    ASSERT_TRUE(game->content);
    EXPECT_TRUE(game->content->rules().fast_ai);
    // Starting also stores the rules in the settings, not just in the new game's content.
    EXPECT_TRUE(ui::language::Settings::load().experimental_rules.fast_ai);
    EXPECT_FALSE(ng::HERO_OPEN.slot() || ng::HERO_ASK.slot() || ng::HERO_SLOT.slot());
}

TEST_F(ClassScreen, ContinueAndABusyMove) {
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    auto old = old_game();
    const auto written = rules::save::write_map_slot(*games, "Isles", old);
    ASSERT_TRUE(written);
    std::optional<ui::Screen> out;
    const auto draw = [&] { out = screen_of(&map_entry); };
    frame(draw);
    click(draw, continue_button());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->id(), ScreenId::MainMenu);
    // The screen does not load the save itself. It answers with the main menu and leaves the path
    // of the save in the request slot.
    EXPECT_EQ(ng::CONTINUE_REQUEST.slot(), std::optional<std::string>(written->string()));
    EXPECT_FALSE(ng::HERO_OPEN.slot());

    // Without a slot save, a busy move holds the start back with its line.
    std::filesystem::remove(*written);
    // With the save gone there is no question to answer, so the folder being picked is the one
    // thing in the way of the start.
    ui::saves_move::STATE.slot() = ui::saves_move::Picking{};
    frame(draw);
    testing::internal::CaptureStderr();
    keyed(draw, {gfx::Key::Enter});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(out);
    EXPECT_NE(log.find("saves move: the start waits until the folder is read"), std::string::npos);
    // The same Enter works once the move is closed, so the refused start has left the screen
    // usable.
    ui::saves_move::STATE.slot() = ui::saves_move::Closed{};
    keyed(draw, {gfx::Key::Enter});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->id(), ScreenId::WorldMap);
}

TEST_F(ClassScreen, OnTouchTheFirstEnterOnlyClosesTheKeyboard) {
    // A DP above 0 makes this a touch screen; Flow puts it back to 0 afterwards.
    ui::display::DP.store(1.0f);
    std::optional<ui::Screen> out;
    const auto draw = [&] { out = screen_of(&map_entry); };
    frame(draw);
    // While the name is being typed, Enter belongs to the on-screen keyboard: the first one ends
    // the typing and the second starts the game.
    ui::screens::HERO_TYPING.slot() = true;
    keyed(draw, {gfx::Key::Enter});
    EXPECT_FALSE(out);
    EXPECT_FALSE(ui::screens::HERO_TYPING.slot());
    keyed(draw, {gfx::Key::Enter});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->id(), ScreenId::WorldMap);
}

TEST_F(ClassScreen, CancelGoesToTheMainMenu) {
    std::optional<ui::Screen> out;
    const auto draw = [&] { out = screen_of(&map_entry); };
    frame(draw);
    keyed(draw, {gfx::Key::Escape});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->id(), ScreenId::MainMenu);
    EXPECT_FALSE(ng::HERO_OPEN.slot());
}

TEST_F(Flow, TheTutorialIsOfferedByItsRules) {
    std::vector<ui::ScenarioEntry> es = {entry("Valley", "V"), entry("TUTORIAL", "T")};
    // The file says " Tutorial.KAm " and the entry "TUTORIAL": spaces, the extension and ASCII
    // case are ignored.
    EXPECT_EQ(ng::tutorial_map(es), std::optional<std::size_t>(1)) << "spaces and ASCII case";
    es[1].name = "Туториал";
    EXPECT_EQ(ng::tutorial_map(es), std::nullopt);
    {
        // Letters outside ASCII must match exactly.
        const auto bytes = ka::text::encode_any("[Tutorial]\r\nTutorial_MapName=Обучение\r\n");
        testing_support::write_file(install.path() / "Rus_KovendarAges.ini",
                                    std::string(bytes.begin(), bytes.end()));
        chrome_test::reset_chrome();
        ui::chrome::set_install(install.path());
        // Same word in capitals. Case is ignored for ASCII letters alone, so this must not match,
        // while the exact spelling below does.
        es[1].name = "ОБУЧЕНИЕ";
        EXPECT_EQ(ng::tutorial_map(es), std::nullopt);
        es[1].name = "Обучение";
        EXPECT_EQ(ng::tutorial_map(es), std::optional<std::size_t>(1));
    }
    texts(false);
    es[1].name = "Tutorial";
    // Checked again right before the save is written, so that the missing offer at the end can be
    // put down to the autosave.
    ASSERT_TRUE(ng::tutorial_map(es));
    // One autosave: no offer.
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto game = load_test::demo_game();
    ASSERT_TRUE(rules::save::write_autosave(*games, "Noon", game, std::nullopt));
    // The autosave has to be on disk before the offer looks for it.
    rules::save::finish_pending_writes();
    EXPECT_EQ(ng::tutorial_map(es), std::nullopt);
}

TEST_F(Flow, TheTutorialOffersKeys) {
    const std::vector<ui::ScenarioEntry> es = {entry("Valley", "V"), entry("Tutorial", "T")};
    struct Case {
        gfx::Key key;
        std::optional<ScreenId> answer;
    };
    // Yes and Enter go to the class screen, No, Escape and Back to the scenario list. An empty
    // answer means that the key is ignored and the offer stays.
    const Case cases[] = {
        {gfx::Key(int('y')), ScreenId::ClassSelect},
        {gfx::Key::Enter, ScreenId::ClassSelect},
        {gfx::Key(int('n')), ScreenId::ScenarioSelect},
        {gfx::Key::Escape, ScreenId::ScenarioSelect},
        {gfx::Key::Back, ScreenId::ScenarioSelect},
        {gfx::Key::Space, std::nullopt},
        {gfx::Key(int('x')), std::nullopt},
        {gfx::Key::Down, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<ui::Screen> out;
        keyed([&] { out = ng::tutorial_offer(es); }, {c.key});
        EXPECT_EQ(out ? std::optional<ScreenId>(out->id()) : std::nullopt, c.answer) << int(c.key);
        if (out && out->id() == ScreenId::ClassSelect) {
            // Yes must pass on the index of the tutorial map, 1 here, not the first entry of the
            // list.
            EXPECT_EQ(out->get<ui::screens::ClassSelect>()->scenario,
                      std::optional<std::size_t>(1));
        }
    }
}

// The reviewed pictures, in English and in Russian.
TEST_F(ClassScreen, ReviewedPictures) {
    auto es = list_entries();
    const std::vector<ui::ScenarioEntry> tutorial = {entry("Valley", "V"), entry("Tutorial", "T")};
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian);
        texts(russian);
        i18n::set_lang(russian ? i18n::Lang::Ru : i18n::Lang::En);
        const std::string lang = russian ? "_ru" : "_en";
        for (auto& e : es) e.lang = russian ? i18n::Lang::Ru : i18n::Lang::En;
        // The second pass has to start from the same state as the first, or the Russian pictures
        // would show leftovers from the English ones.
        ng::reset_for_tests();
        ng::PICKED.slot() = 2;
        same_as_reviewed(frame([&] { (void)screen(es); }), "screen" + lang + ".png");

        ui::display::TEXT_SIZE.store(1.5f);
        same_as_reviewed(frame([&] { (void)screen(es); }), "screen_text15" + lang + ".png");
        // Back to 1 at once, as the pictures that follow are reviewed at normal text size.
        ui::display::TEXT_SIZE.store(1.0f);

        ng::RULES_OPEN.slot() = true;
        ng::EXPERIMENTAL.slot().fast_ai = true;
        ng::EXPERIMENTAL.slot().six_cells = true;
        same_as_reviewed(frame([&] { (void)screen(es); }), "rules_two_columns" + lang + ".png");
        ng::RULES_OPEN.slot() = false;

        // Cleared before and after the class picture, so the screen opens afresh in both passes
        // with no state from an earlier one.
        ng::HERO_OPEN.slot() = false;
        same_as_reviewed(frame([&] { (void)screen_of(&map_entry); }), "class" + lang + ".png");
        ng::HERO_OPEN.slot() = false;

        same_as_reviewed(frame([&] { (void)ng::tutorial_offer(tutorial); }),
                         "tutorial" + lang + ".png");
    }
}

// The pictures of other screen shapes: the rules window in one and in
// three columns, and the portrait list and card page of a touch screen.
template <int W, int H>
class Shaped : public NewGameScreenAt<W, H> {
  protected:
    void SetUp() override {
        NewGameScreenAt<W, H>::SetUp();
        this->fixture_art();
    }
    void TearDown() override {
        ui::display::DP.store(0.0f);
        i18n::set_lang(i18n::Lang::En);
        NewGameScreenAt<W, H>::TearDown();
    }
    // Writes the window texts and makes chrome read them again before the interface language
    // changes, so that both sources of text agree in the picture.
    void language(bool russian) {
        const auto bytes = ka::text::encode_any(russian ? TEXTS_RU : TEXTS_EN);
        testing_support::write_file(this->install.path() / "Rus_KovendarAges.ini",
                                    std::string(bytes.begin(), bytes.end()));
        chrome_test::reset_chrome();
        ui::chrome::set_install(this->install.path());
        i18n::set_lang(russian ? i18n::Lang::Ru : i18n::Lang::En);
    }
    // The rules window with two fixes and a cheat on.
    void rules_picture(std::size_t columns, const std::string& name) {
        for (const bool russian : {false, true}) {
            language(russian);
            ng::reset_for_tests();
            ng::RULES_OPEN.slot() = true;
            ng::EXPERIMENTAL.slot().fast_ai = true;
            ng::EXPERIMENTAL.slot().keep_xp = true;
            ng::EXPERIMENTAL.slot().undying_units = true;
            std::size_t drawn = 0;
            const auto shot = this->frame([&] {
                // The layout is asked for inside the frame, at this screen's size. Checking the
                // column count apart from the image makes a changed layout show up as a plain
                // number.
                drawn = ng::rules_places(ng::EXPERIMENTAL.slot()).layout.columns;
                (void)ng::scenario_select_screen({}, true, {}, std::nullopt, false, false,
                                                 this->bar_port);
            });
            EXPECT_EQ(drawn, columns);
            this->same_as_reviewed(shot, name + (russian ? "_ru.png" : "_en.png"));
        }
    }
};

// The shape decides the number of columns: this tall screen gives one and the low, wide one below
// gives three. The picture with two comes from ClassScreen.
class RulesTall : public Shaped<900, 1400> {};
class RulesLow : public Shaped<1600, 600> {};
class Upright : public Shaped<600, 960> {};

TEST_F(RulesTall, OneColumn) {
    rules_picture(1, "rules_one_column");
}

TEST_F(RulesLow, ThreeColumns) {
    rules_picture(3, "rules_three_columns");
}

TEST_F(Upright, TheListAndTheCardPage) {
    // Puts the screen in touch mode, in which the list and the card are separate pages; the first
    // picture shows the list and the second the card.
    ui::display::DP.store(1.5f);
    auto es = std::vector<ui::ScenarioEntry>{entry("Valley", "The Valley"),
                                             entry("Hills", "The Hills of the North"),
                                             entry("Isles", "The Isles", {}, 40, 40)};
    for (const bool russian : {false, true}) {
        language(russian);
        for (auto& e : es) e.lang = russian ? i18n::Lang::Ru : i18n::Lang::En;
        ng::reset_for_tests();
        const std::string lang = russian ? "_ru.png" : "_en.png";
        same_as_reviewed(frame([&] {
                             (void)ng::scenario_select_screen(es, true, {}, std::nullopt, false,
                                                              true, bar_port);
                         }),
                         "upright_list" + lang);
        // The card belongs to the picked group, so the pick comes before the opening. The next
        // call of the same screen function then draws the card page instead of the list.
        ng::PICKED.slot() = 2;
        ng::open_card();
        std::optional<ui::Screen> out;
        same_as_reviewed(frame([&] {
                             out = ng::scenario_select_screen(es, true, {}, std::nullopt, false,
                                                              true, bar_port);
                         }),
                         "upright_card" + lang);
        // Drawing the card without any input must not start the game or leave the screen.
        EXPECT_FALSE(out);
    }
}

}  // namespace new_game_screen_tests
}  // namespace
