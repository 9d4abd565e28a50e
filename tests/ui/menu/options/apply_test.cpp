// Applying the options: the values copied out each frame, the readers that
// follow the older game's own options (a cp1251 fixture install), and the
// running game's rule options recorded only when they change.
#include "ui/menu/options/options_apply.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "ka/preload.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/settings.h"
#include "rules/hook/hook.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/frame_cap.h"
#include "ui/display/display_follow.h"
#include "ui/draw/crt.h"
#include "ui/input/touchpad.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/map/camera/camera.h"
#include "ui/menu/options/options_controls.h"
#include "ui/menu/options/options_services.h"
#include "ui/menu/options/options_state.h"
#include "ui/menu/options/services_fake.h"
#include "ui/text/language.h"

namespace {
namespace options_apply_tests {

namespace mm = ui::main_menu;
namespace chrome = ui::chrome;
using ui::audio::Settings;

// "Скорость" and "Громкость" in cp1251.
const std::string SPEED = "\xd1\xea\xee\xf0\xee\xf1\xf2\xfc";
// Raw cp1251 holds one byte a letter, while the tests expect UTF-8 text, so a label matches only
// if the reader converts it.
const std::string VOLUME = "\xc3\xf0\xee\xec\xea\xee\xf1\xf2\xfc";

class OptionsApply : public ::testing::Test {
  protected:
    // The window texts, overrides, language and options state are process-wide, so each test
    // starts with none of them set and the interface in English.
    void SetUp() override {
        *chrome::CHROME.slot().borrow() = std::nullopt;
        chrome::OPTION_OVERRIDES.slot().clear();
        ui::language::reset_for_tests();
        // The slot holds a plain pointer to this fixture's member, so TearDown must clear it
        // before the fixture is destroyed.
        chrome::detail::PRELOADER.slot() = &store;
        mm::reset_options_state();
        i18n::set_lang(i18n::Lang::En);
    }
    void TearDown() override {
        *chrome::CHROME.slot().borrow() = std::nullopt;
        chrome::WARM.slot().clear();
        chrome::OPTION_OVERRIDES.slot().clear();
        ui::language::reset_for_tests();
        chrome::detail::PRELOADER.slot() = nullptr;
        mm::reset_options_state();
        i18n::set_lang(i18n::Lang::En);
        // apply_options writes this slot, and a value left here would reach later tests.
        ui::touchpad::SETTING.slot().reset();
    }
    // An install whose Russian texts hold these "Options" lines.
    void options(const std::string& lines) {
        // Writes the file anew and then points the program at the folder. A test may call this
        // twice; the second call replaces the earlier lines.
        testing_support::write_file(install / "Rus_KovendarAges.ini", "[Options]\r\n" + lines);
        chrome::set_install(install.path());
    }

    testing_support::TempDir install;
    ka::preload::Preloader store{std::make_shared<ka::preload::Seam>(), false};
};

TEST_F(OptionsApply, ValuesCopiedOutEachFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float sprite;
        float sprite_view;
        float render;
        float map_scale;
        std::uint32_t cap;
        std::uint32_t cap_set;
    };
    // Sprite sizes are held between 0.5 and 3, and NaN becomes 1.5. A render scale of 0.7499
    // settles on 0.75, while 0.6 is near no step and gives 1. A cap of 45 becomes 0; 30 and 60
    // pass as they are.
    const Case cases[] = {{0.2f, 0.5f, 0.7499f, 0.75f, 45, 0},
                          {7.0f, 3.0f, 0.6f, 1.0f, 30, 30},
                          {nan, 1.5f, 0.5f, 0.5f, 60, 60}};
    for (const Case& c : cases) {
        Settings s;
        s.map_sprite_size = c.sprite;
        s.map_render_scale = c.render;
        s.frame_cap = c.cap;
        mm::apply_options(s);
        const ui::display::MapSwitches& m = ui::display::map_switches();
        EXPECT_EQ(m.sprite_view, c.sprite_view) << c.sprite;
        EXPECT_EQ(m.map_scale, c.map_scale) << c.render;
        EXPECT_EQ(ui::frame_cap::SETTING.load(), c.cap_set) << c.cap;
    }
    Settings s;
    // Tilt and globe are switched on together, which gives the far ground its value of 2.
    s.map_tilt = s.map_globe = true;
    s.crt = ui::crt::Strength::Strong;
    s.map_third_tune.pitch = 40.0f;
    s.map_first_tune.fov = 70.0f;
    mm::apply_options(s);
    EXPECT_TRUE(ui::display::map_switches().tilt_view);
    EXPECT_EQ(ui::display::map_switches().far_ground, 2);
    // The hero camera tunes go to the camera's lock.
    EXPECT_EQ(ui::world_view::tunes()[0], s.map_third_tune);
    EXPECT_EQ(ui::world_view::tunes()[1], s.map_first_tune);
    // TearDown does not touch the camera tunes, so the standard ones are put back here.
    ui::world_view::set_tunes(ui::view25::THIRD_PERSON, ui::view25::FIRST_PERSON);
    EXPECT_EQ(ui::crt::SETTING.slot().strength, ui::crt::Strength::Strong);
}

TEST_F(OptionsApply, TheBattleScreenReadsTheSpeedAndShakeOfThisFrame) {
    using ui::battle_view::BattleOptions;
    Settings s;
    s.anim_speed = 40.0f;
    s.hit_shake = true;
    mm::apply_options(s);
    EXPECT_EQ(ui::battle_view::OPTIONS.slot(), (BattleOptions{40.0f, true}));
    // Unset, the older game's speed (an override first); a word is no speed.
    s.anim_speed.reset();
    s.hit_shake = false;
    // The record has no speed now, so the file's 150 is read and held to 99.
    options("AnimationSpeed=150\r\n");
    mm::apply_options(s);
    EXPECT_EQ(ui::battle_view::OPTIONS.slot(), (BattleOptions{99.0f, false}));
    chrome::set_option_override("AnimationSpeed", "quick");
    mm::apply_options(s);
    // The override hides the file even when it is no number: the result is the default, not the
    // file's 99.
    EXPECT_EQ(ui::battle_view::OPTIONS.slot(), BattleOptions{});
}

TEST_F(OptionsApply, OverridesFollowTheRecord) {
    Settings s;
    // The override is text in whole numbers, so 62.6 is stored as "63", and a switch that is off
    // as "0".
    s.scroll_speed = 62.6f;
    s.autosave = false;
    mm::apply_options(s);
    EXPECT_EQ(chrome::option_override("ScrollSpeed"), "63");
    EXPECT_EQ(chrome::option_override("OptValue8"), "0");
    // An unset value must take its override away again, or the older game's own option would stay
    // hidden behind the last one written.
    s.scroll_speed.reset();
    s.autosave.reset();
    mm::apply_options(s);
    EXPECT_FALSE(chrome::option_override("ScrollSpeed"));
    EXPECT_FALSE(chrome::option_override("OptValue8"));
    // Nothing else in a default record leaves an override behind either.
    EXPECT_TRUE(chrome::OPTION_OVERRIDES.slot().empty());
}

TEST_F(OptionsApply, TouchpadWaitsForTheWindowToClose) {
    Settings s;
    s.touchpad = false;
    // While this slot holds the settings the window was opened with, the touchpad follows that
    // copy and not the box just ticked. Resetting it stands for the window closing.
    mm::OPENED_WITH.slot() = s;
    s.touchpad = true;
    mm::apply_options(s);
    EXPECT_EQ(ui::touchpad::SETTING.slot(), std::optional<bool>(false));
    mm::OPENED_WITH.slot().reset();
    mm::apply_options(s);
    EXPECT_EQ(ui::touchpad::SETTING.slot(), std::optional<bool>(true));
}

TEST_F(OptionsApply, OlderGameReaders) {
    Settings s;
    // With no install and an empty record, these readers give no value or off; pursue is the
    // exception.
    EXPECT_FALSE(mm::anim_speed(s));
    EXPECT_FALSE(mm::expert_ai(s));
    EXPECT_FALSE(mm::impossible(std::nullopt));
    EXPECT_TRUE(mm::pursue(s));  // no texts: on
    EXPECT_FALSE(mm::hints_off(s));
    options("AnimationSpeed=150\r\nOptValue9=1\r\nOptValue10=x1\r\nOptValue6=1\r\n");
    // 150 is over the top of the range and is held to 99.
    EXPECT_EQ(mm::anim_speed(s), 99.0f);
    EXPECT_TRUE(mm::expert_ai(s));
    EXPECT_TRUE(mm::impossible(std::nullopt));  // loose reading: the digits of "x1"
    // A stored answer wins over the file, even when it is false.
    EXPECT_FALSE(mm::impossible(false));
    EXPECT_FALSE(mm::pursue(s));  // texts present, key missing: off
    EXPECT_TRUE(mm::hints_off(s));
    // Spaces around the number are ignored, and the fraction is kept.
    chrome::set_option_override("AnimationSpeed", " 12.5 ");
    EXPECT_EQ(mm::anim_speed(s), 12.5f);
    chrome::set_option_override("AnimationSpeed", "quick");
    // A word gives no speed at all, with no return to the 150 in the file.
    EXPECT_FALSE(mm::anim_speed(s));
    chrome::set_option_override("OptValue10", "0");  // not consulted
    EXPECT_TRUE(mm::impossible(std::nullopt));
    // Unlike OptValue10 just above, this key does listen to the override, which beats the file's
    // 1.
    chrome::set_option_override("OptValue9", "0");
    EXPECT_FALSE(mm::expert_ai(s));
    s.anim_speed = 40.0f;
    // The record comes before everything else; the override "quick" is still set here and no
    // longer matters.
    EXPECT_EQ(mm::anim_speed(s), 40.0f);
}

TEST_F(OptionsApply, SliderLabelsFromTheOlderGame) {
    // The older layout: "Option0" without "OptionSld0".
    options("Option0=" + VOLUME + "\r\nOption2=" + SPEED + "\r\nOption4=" + SPEED + "\r\n");
    const Settings s;
    EXPECT_EQ(mm::slider_row(s, 2).first, "Map scroll speed");  // English interface
    i18n::set_lang(i18n::Lang::Ru);
    // In Russian the labels come from the file, converted from cp1251.
    EXPECT_EQ(mm::slider_row(s, 0).first, "Громкость");
    EXPECT_EQ(mm::slider_row(s, 2).first, "Скорость");
    // The file has an "Option4", but in the older layout it is not taken for this slider, so the
    // program's own text stands.
    EXPECT_EQ(mm::slider_row(s, 4).first, i18n::tr("Battle animation speed"));
    // The newer layout reads "OptionSld".
    options("Option0=a\r\nOptionSld0=" + VOLUME + "\r\nOptionSld4=" + SPEED + "\r\n");
    // "OptionSld0" marks the newer layout, so the plain "Option0=a" must not be picked.
    EXPECT_EQ(mm::slider_row(s, 0).first, "Громкость");
    EXPECT_EQ(mm::slider_row(s, 4).first, "Скорость");
    // The file has no "OptionSld3", so this slider falls back to the translated text.
    EXPECT_EQ(mm::slider_row(s, 3).first, i18n::tr("Hero's walking speed"));
}

TEST_F(OptionsApply, StandardSliderValues) {
    Settings s;
    EXPECT_EQ(mm::slider_row(s, 2).second, 1.0f);  // no file: 100
    options("WalkSpeed=100\r\n");
    EXPECT_EQ(mm::slider_row(s, 3).second, 0.5f);  // the older game's top is the middle
    // The slider's whole length is 200 for walking, so its end stores 200; the animation speed
    // below has a length of 100, so its middle stores 50.
    mm::slider_store(s, 3, 1.0f);
    EXPECT_EQ(s.walk_speed, 200.0f);
    mm::slider_store(s, 4, 0.5f);
    EXPECT_EQ(s.anim_speed, 50.0f);
    // The volume moves in steps of a hundredth: 0.4249 is still 0.42 and changes nothing, while
    // 0.436 rounds to 0.44.
    EXPECT_EQ(mm::volume_moved(0.42f, 0.42f, 0.4249f), 0.42f);
    EXPECT_FLOAT_EQ(mm::volume_moved(0.42f, 0.42f, 0.436f), 0.44f);
    EXPECT_EQ(mm::volume_moved(0.99f, 0.99f, 1.0f), 1.0f);
}

TEST_F(OptionsApply, ChecksByTheOlderGamesKeys) {
    Settings s;
    // The last argument is the state the box shows now, so a click stores the opposite: shown on,
    // stored off.
    mm::toggle_check(s, "Option7", true);
    EXPECT_EQ(s.pursue, std::optional<bool>(false));
    mm::toggle_check(s, "Touchpad", false);
    EXPECT_EQ(s.touchpad, std::optional<bool>(true));
    mm::toggle_check(s, "Option5", false);
    EXPECT_TRUE(s.show_fps);
    const Settings before = s;
    // A key with no setting behind it must leave the whole record as it was.
    mm::toggle_check(s, "Option9", true);
    EXPECT_EQ(s, before);
}

TEST_F(OptionsApply, OwnTextsOnlyInRussian) {
    options("Title=" + SPEED + "\r\n");
    // The file does hold a title, yet the English interface shows the program's own words.
    EXPECT_EQ(mm::own("Options", "Title", "Sound, graphics and gameplay settings"),
              "Sound, graphics and gameplay settings");
    i18n::set_lang(i18n::Lang::Ru);
    EXPECT_EQ(mm::own("Options", "Title", "x"), "Скорость");
    chrome::set_option_override("Title", "Over");
    // An override comes before the file's text here too.
    EXPECT_EQ(mm::own("Options", "Title", "x"), "Over");
    // A key the file lacks gives the fallback, translated.
    EXPECT_EQ(mm::own("Options", "Missing", "Apply"), i18n::tr("Apply"));
}

TEST_F(OptionsApply, LabelsOfValues) {
    EXPECT_EQ(mm::sprite_size_label(1.0f), "1×");
    // The label rounds to one decimal and drops a zero one, so 1.0 above reads "1×" without a
    // fraction.
    EXPECT_EQ(mm::sprite_size_label(1.499f), "1.5×");
    // The same stored value 1 reads differently by the second argument.
    EXPECT_EQ(mm::updates_label(1, true), "Ask");
    EXPECT_EQ(mm::updates_label(1, false), "Always");
    EXPECT_EQ(mm::orientation_label(2), "Auto");
    EXPECT_EQ(mm::menu_frame_label(ui::main_menu::MenuFrame::Cropped), "Cropped");
}

namespace hook = rules::recording::hook;

// Counts only the entries that hold an action; other kinds of entry pass without being counted.
struct CountingRecorder : hook::Recorder {
    std::size_t actions = 0;
    void record(rules::recording::stream::Entry e) override {
        if (std::holds_alternative<rules::recording::stream::Action>(e.item)) ++actions;
    }
};

TEST_F(OptionsApply, SameOptionsEveryFrameRecordNoAction) {
    hook::HOOK.slot() = hook::Hook{};
    auto owned = std::make_unique<CountingRecorder>();
    // The hook takes ownership of the recorder, so a plain pointer is kept for reading the count.
    // It stays valid until the hook is replaced at the end of the test.
    CountingRecorder* recorder = owned.get();
    hook::install_recorder(std::move(owned));
    rules::game::Game game;
    // The rules read their tables through this pointer, so the game gets empty content instead of
    // a null one.
    game.content = std::make_shared<const rules::content::Content>();
    Settings s;
    s.walk_speed = 150.0f;
    s.max_ai = true;
    s.army_list = true;
    mm::follow_settings(s, game);
    const std::size_t first = recorder->actions;
    EXPECT_GE(first, 1u);  // the first frame changes the walking pace
    for (int frame = 0; frame < 5; ++frame) mm::follow_settings(s, game);
    EXPECT_EQ(recorder->actions, first);
    EXPECT_TRUE(game.army_list);
    EXPECT_TRUE(rules::game::rule_settings(game).max_ai);
    // One changed option is recorded again, which shows that the quiet frames came from comparing
    // values and not from a recorder that had stopped listening.
    s.keep_formation = !s.keep_formation;
    mm::follow_settings(s, game);
    EXPECT_GT(recorder->actions, first);
    // Replacing the hook destroys the recorder, so later tests do not record into it.
    hook::HOOK.slot() = hook::Hook{};
}

}  // namespace options_apply_tests
}  // namespace

namespace {
namespace options_opener_tests {

namespace mm = ui::main_menu;

// The log folder reaches the system's opener as one argument; no shell sees it.
TEST(OptionsOpener, TheFolderIsOneArgumentAndNoShellSeesIt) {
    testing_support::FakeOpener opener;
    testing_support::TempDir tmp;
    // The name holds spaces, a semicolon and a command substitution. A shell would split it and
    // run the touch, leaving a file called "hacked"; passed as one argument it is only a name.
    const std::filesystem::path folder = tmp.path() / "a b; touch $(echo hacked)";
    std::filesystem::create_directories(folder);
    options_test::QuietServices plain;
    ASSERT_TRUE(plain.open_path(folder));
    EXPECT_EQ(opener.calls(1), (std::vector<std::vector<std::string>>{{"1", folder.string()}}));
    // A shell would create the file in the working folder; the next line looks beside the log
    // folder as well.
    EXPECT_FALSE(std::filesystem::exists("hacked"));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "hacked"));
}

// Notes the path and reports success without starting anything, so the test can see which folder
// was asked for.
struct Opener : options_test::QuietServices {
    std::vector<std::filesystem::path> opened;
    bool open_path(const std::filesystem::path& p) override {
        opened.push_back(p);
        return true;
    }
};

TEST(OptionsOpener, TheLogFolderIsTheLogsParent) {
    Opener opener;
    const bool done = [&] {
        // The services are swapped in for this block only, so open_log_folder has to be called
        // inside it.
        const mm::UseServices use(opener);
        return mm::open_log_folder();
    }();
    const std::optional<std::filesystem::path> log = diag::log_path();
    // A run may have no log, or one whose path has no folder part. Then the call must report
    // failure and open nothing.
    if (!log || log->parent_path().empty()) {
        EXPECT_FALSE(done);
        EXPECT_TRUE(opener.opened.empty());
        return;
    }
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], log->parent_path());
    EXPECT_TRUE(std::filesystem::is_directory(log->parent_path()));
}

}  // namespace options_opener_tests
}  // namespace
