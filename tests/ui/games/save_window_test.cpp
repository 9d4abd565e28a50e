// The save-game window: names, the matching row, the caret, the touch
// keyboard's Enter rule, the writes and their messages, and the window drawn
// in the running program.
#include "ui/games/save_window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../shell/task_fixture.h"
#include "gfx/window.h"
#include "ka/preload.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/meta_cache.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/shell/app/app.h"
#include "ui/shell/exit.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"

namespace {

namespace fs = std::filesystem;
namespace sw = ui::save_window;
using ui::Screen;
using ui::ScreenId;
namespace screens = ui::screens;

// Checks the save window's functions directly against a temporary save folder, then once through a
// whole Task in an offscreen window. Tests on the SaveWindow fixture call sw::save or
// sw::quick_save and judge the outcome by the files on disk and by app.notice or screen.message.
// The row test works on ListedSave values built in memory by this helper, which leaves the
// metadata out when no name is given. The caret, keyboard, clock, layout and text tests need no
// save folder; where they change process-wide settings, they put them back at the end.
rules::save::ListedSave listed(std::optional<std::string> name) {
    rules::save::ListedSave row;
    if (name) {
        row.meta = rules::save::SaveMeta{};
        row.meta->name = *name;
    }
    row.path = "/nowhere/" + name.value_or("unread") + ".mvsave";
    return row;
}

class SaveWindow : public ::testing::Test {
  protected:
    // Claims and the install setting belong to the process, not to this object, so they are
    // cleared before the game is made; otherwise what an earlier test left would carry over.
    SaveWindow() : save_dir("MORVEK_SAVE_DIR", saves.path().string()) {
        rules::save::clear_install();
        rules::save::forget_claims();
        app.game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    }
    // The body of a destructor runs before the members go, so pending writes finish while the
    // temporary folder and the environment variable still exist.
    ~SaveWindow() override {
        rules::save::finish_pending_writes();
        rules::save::forget_claims();
    }
    fs::path manual() const { return saves.path() / "manual"; }
    // Walks the whole tree and not just manual(), so that a save written into a wrong subfolder is
    // found too.
    std::vector<fs::path> saved() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(saves.path()))
            if (e.path().extension() == ".mvsave") out.push_back(e.path());
        return out;
    }

    // Must stay declared before save_dir, whose initialiser reads this folder's path.
    testing_support::TempDir saves;
    testing_support::EnvVar save_dir;
    ui::App app;
};

TEST_F(SaveWindow, BlankNamesAreRefusedAndNamesAreTrimmed) {
    EXPECT_FALSE(sw::save_enabled("   ", true));
    EXPECT_FALSE(sw::save_enabled("", true));
    EXPECT_FALSE(sw::save_enabled("Keep", false)) << "no games folder";
    screens::Save screen;
    screen.name = " \t ";
    // Spaces and a tab count as blank: save gives no next screen, and the empty folder shows that
    // nothing was written first.
    EXPECT_FALSE(sw::save(app, screen));
    EXPECT_TRUE(saved().empty());
    screen.name = "  Keep  ";
    auto next = sw::save(app, screen);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id(), ScreenId::WorldMap);
    EXPECT_EQ(app.notice, "Saved: Keep");
    EXPECT_TRUE(fs::exists(manual() / "Keep.mvsave"));
    // The trimmed name has to reach the header inside the file as well as the file name, because
    // the window matches rows by the header's name.
    auto meta = rules::save::read_meta_uncached(manual() / "Keep.mvsave");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->name, "Keep");
}

TEST_F(SaveWindow, TypedNamesBecomeFileNamesInsideManual) {
    for (const char* name : {"../x", "a/b", "../../etc/passwd", "/abs"}) {
        SCOPED_TRACE(name);
        screens::Save screen;
        screen.name = name;
        ASSERT_TRUE(sw::save(app, screen)) << screen.message.value_or("");
    }
    const auto files = saved();
    // Four files for four names also shows that no two of them were turned into the same file
    // name.
    EXPECT_EQ(files.size(), 4u);
    for (const fs::path& f : files) EXPECT_EQ(f.parent_path(), manual()) << f;
    // Each dot and slash becomes one underscore: "../x" has three such characters before the x,
    // hence "___x".
    EXPECT_TRUE(fs::exists(manual() / "___x.mvsave"));
    EXPECT_TRUE(fs::exists(manual() / "a_b.mvsave"));
    // These are the places where an unchanged "../x" would land, counted from manual() and from
    // the save folder itself.
    EXPECT_FALSE(fs::exists(saves.path() / "x.mvsave"));
    EXPECT_FALSE(fs::exists(saves.path().parent_path() / "x.mvsave"));
}

TEST_F(SaveWindow, QuickSaveNameWritesTheQuickSave) {
    screens::Save screen;
    screen.name = "Quick save";
    ASSERT_TRUE(sw::save(app, screen));
    EXPECT_EQ(app.notice, "Saved: Quick save");
    // Quick saves are numbered. The typed name makes number 1 and the button below makes number 2,
    // so the second does not replace the first.
    EXPECT_TRUE(fs::exists(manual() / "Quick_save-1.mvsave"));
    // The button writes it too, with its own message.
    auto next = sw::quick_save(app);
    ASSERT_TRUE(next);
    EXPECT_EQ(app.notice, "Quick save written (F9 loads it).");
    EXPECT_TRUE(fs::exists(manual() / "Quick_save-2.mvsave"));
}

TEST_F(SaveWindow, TheFiftySaveLimitKeepsTheWindowOpenWithItsSentence) {
    // Fills the folder to exactly the limit with s0 to s49, so that the next new name is the
    // fifty-first.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(rules::save::write(saves.path(), false, "s" + std::to_string(i), *app.game));
    }
    screens::Save screen;
    screen.name = "one more";
    EXPECT_FALSE(sw::save(app, screen));
    // Built from the error kind and not spelled out, so the check follows the wording in
    // rules::save.
    const std::string sentence =
        rules::save::message(rules::save::SaveError::of(rules::save::SaveError::Kind::TooMany));
    EXPECT_EQ(screen.message, i18n::fill(i18n::tr("Not saved: {e}."), {{"e", sentence}}));
    EXPECT_EQ(screen.name, "one more") << "the typed name stays";
    // An existing name replaces its save.
    screen.name = "s7";
    EXPECT_TRUE(sw::save(app, screen));
}

TEST_F(SaveWindow, OnlyReadMetadataMatchesAndCopies) {
    const std::vector<rules::save::ListedSave> rows{listed("Alpha"), listed(std::nullopt),
                                                    listed("Beta"), listed("Beta")};
    // Rows count from 1 because 0 means no match. Beta stands at indexes 2 and 3 of the vector,
    // and the first of them gives 3.
    EXPECT_EQ(sw::matching_row(rows, "Beta"), 3u) << "the first match, from 1";
    EXPECT_EQ(sw::matching_row(rows, "Alpha"), 1u);
    EXPECT_EQ(sw::matching_row(rows, " Beta"), 0u) << "untrimmed";
    // The unread row has this word in its path but no metadata, so a match here would mean that
    // file names are compared.
    EXPECT_EQ(sw::matching_row(rows, "unread"), 0u);
    EXPECT_EQ(sw::matching_row(rows, ""), 0u);

    screens::Save screen;
    sw::View view;
    view.rows = rows;
    screen.name = "typed";
    // A caret in the middle, so that a click which moves it can be told from one that leaves it
    // alone.
    view.caret = {1, 1};
    sw::click_row(screen, view, 2);  // the unread save
    EXPECT_EQ(screen.name, "typed");
    EXPECT_EQ(view.caret, (ui::text_edit::TextEdit{1, 1}));
    sw::click_row(screen, view, 3);
    EXPECT_EQ(screen.name, "Beta");
    EXPECT_EQ(view.caret, sw::View{}.caret) << "the caret goes to the end";
    view.caret = {1, 1};
    // Row 0 is the line for a new save: it empties the name instead of copying one.
    sw::click_row(screen, view, 0);
    EXPECT_EQ(screen.name, "");
    EXPECT_EQ(view.caret, sw::View{}.caret);
}

TEST(SaveWindowCaret, BlinksOnceASecondAtTheCaret) {
    // Far past the end on purpose. with_caret changes the caret it is given, so 99 becomes 2, the
    // length of "ab".
    ui::text_edit::TextEdit end{99, 99};
    EXPECT_EQ(sw::with_caret("ab", end, 0.2), "ab|");
    EXPECT_EQ(end, (ui::text_edit::TextEdit{2, 2})) << "fitted to the name";
    // In the second half of each second a space takes the bar's place, so 0.7 shows none and 1.1
    // shows the bar again.
    EXPECT_EQ(sw::with_caret("ab", end, 0.7), "ab ");
    EXPECT_EQ(sw::with_caret("ab", end, 1.1), "ab|");
    // Each of these letters takes two bytes in UTF-8, so a caret counted in bytes would cut the
    // first one in half.
    ui::text_edit::TextEdit mid{1, 1};
    EXPECT_EQ(sw::with_caret("жё", mid, 0.0), "ж|ё") << "characters, not bytes";
}

TEST(SaveWindowKeyboard, TouchEnterFirstPutsTheKeyboardAway) {
    using sw::Wish;
    EXPECT_EQ(sw::keyboard_wish(0, false, 0, false), Wish::Show);
    // A chosen save hides the keyboard even though the second argument alone would show it, as the
    // next line does.
    EXPECT_EQ(sw::keyboard_wish(2, true, 0, false), Wish::Hide);
    EXPECT_EQ(sw::keyboard_wish(std::nullopt, true, 0, false), Wish::Show);
    EXPECT_EQ(sw::keyboard_wish(std::nullopt, true, 3, false), Wish::None) << "scrolled";
    EXPECT_EQ(sw::keyboard_wish(std::nullopt, false, 0, true), Wish::Hide);
    EXPECT_EQ(sw::keyboard_wish(std::nullopt, false, 0, false), Wish::None);

    sw::View touch;
    // The result tells whether Enter should save now. The third argument is the Enter key and the
    // last one a touch display.
    EXPECT_FALSE(sw::apply_keyboard(touch, Wish::Show, false, true));
    EXPECT_TRUE(touch.keyboard);
    EXPECT_FALSE(sw::apply_keyboard(touch, Wish::None, true, true)) << "the first Enter hides";
    EXPECT_FALSE(touch.keyboard);
    EXPECT_TRUE(sw::apply_keyboard(touch, Wish::None, true, true)) << "the next one saves";

    sw::View desk;
    // Without a touch display the wish to hide is overruled, so the first Enter saves at once.
    EXPECT_TRUE(sw::apply_keyboard(desk, Wish::Hide, true, false));
    EXPECT_TRUE(desk.keyboard) << "always set off touch displays";
}

TEST(SaveWindowClock, ShotRunsShowAFixedDate) {
    ui::clock::fixed::FIXED.store(true);
    EXPECT_EQ(sw::wall_time(), sw::SHOT_TIME);
    // Cleared before the second check, which needs the running clock, and so that later tests do
    // not get the fixed date.
    ui::clock::fixed::FIXED.store(false);
    EXPECT_NE(sw::wall_time(), sw::SHOT_TIME);
}

TEST(SaveWindowLayout, HeightAndClosing) {
    ui::display::TEXT_SIZE.store(1.0f);
    // The height is not a plain multiple of the text size: the sum below gives 572 at size 2, but
    // at size 1 it would give 516 and not 482.
    EXPECT_FLOAT_EQ(sw::height(), 482);
    ui::display::TEXT_SIZE.store(2.0f);
    EXPECT_FLOAT_EQ(sw::height(), 460 + 56 * 2);
    ui::display::TEXT_SIZE.store(1.0f);
    screens::Save s;
    EXPECT_EQ(sw::closed(s).id(), ScreenId::WorldMap);
    s.back_to_menu = true;
    EXPECT_EQ(sw::closed(s).id(), ScreenId::MainMenu);
}

// In Russian the older game's own texts come first and the catalogue fills
// the rest; in English the older game's are never used.
TEST(SaveWindowTexts, RussianTakesTheOlderGamesTextsFirst) {
    namespace chrome = ui::chrome;
    testing_support::TempDir install;
    // A local object whose address goes into a process-wide slot, so the slot has to be emptied
    // before this test returns.
    ka::preload::Preloader store{std::make_shared<ka::preload::Seam>(), false};
    *chrome::CHROME.slot().borrow() = std::nullopt;
    ui::language::reset_for_tests();
    chrome::detail::PRELOADER.slot() = &store;
    // "Записать игру" and "Отменить" in cp1251.
    testing_support::write_file(install / "Rus_KovendarAges.ini",
                                "[SaveGame]\r\nTitle=\xc7\xe0\xef\xe8\xf1\xe0\xf2\xfc "
                                "\xe8\xe3\xf0\xf3\r\nGameName=\r\n[Buttons]\r\n"
                                "Cancel=\xce\xf2\xec\xe5\xed\xe8\xf2\xfc\r\n");
    chrome::set_install(install.path());
    // Kept for the end. The checks in this test are all EXPECT, which do not return early, so the
    // restoring lines are reached even after a failed check.
    const i18n::Lang before = i18n::lang();

    i18n::set_lang(i18n::Lang::Ru);
    const sw::Texts ru = sw::texts();
    EXPECT_EQ(ru.title, "Записать игру");
    EXPECT_EQ(ru.cancel, "Отменить");
    EXPECT_EQ(ru.game_name, "Название сохранения") << "an empty value counts as missing";
    // The ini above has no entry for this text or the two after it, so they show the catalogue
    // filling in.
    EXPECT_EQ(ru.scenario_name, "Название сценария");
    EXPECT_EQ(ru.save_anew, "(новое сохранение)");
    EXPECT_EQ(ru.quick_save, "Быстрое сохранение");

    i18n::set_lang(i18n::Lang::En);
    const sw::Texts en = sw::texts();
    EXPECT_EQ(en.title, "Save the game");
    EXPECT_EQ(en.cancel, "Cancel");
    EXPECT_EQ(en.save, "Save");

    i18n::set_lang(before);
    *chrome::CHROME.slot().borrow() = std::nullopt;
    chrome::WARM.slot().clear();
    ui::language::reset_for_tests();
    // The preloader is destroyed on return; a pointer left here would dangle for the next test.
    chrome::detail::PRELOADER.slot() = nullptr;
}

// The window in the running program, in an offscreen window.
class SaveWindowShown : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(ui_test::open_offscreen(960, 640)); }
    // Resets the clock here because a failed ASSERT leaves the test body early. The task and its
    // host are locals of that body, so they are gone before the window closes.
    void TearDown() override {
        ui::clock::fixed::FIXED.store(false);
        rules::save::forget_claims();
        gfx::close_window();
    }
    ui::TaskHooks hooks() { return ui_test::quiet_hooks(); }
    testing_support::TempDir tmp;
};

TEST_F(SaveWindowShown, DrawsTheBookWithTheNameRowAndTheSaves) {
    testing_support::EnvVar saves("MORVEK_SAVE_DIR", (tmp.path() / "saves").string());
    rules::save::clear_install();
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(task.frame());
    ui::App& app = task.app();
    // Replaces the app's game after the first frame, so the window opens over a known game without
    // going through the menu.
    app.game = rules::game::new_game(app.builtin, 0);
    ASSERT_TRUE(rules::save::write(tmp.path() / "saves", false, "Before the bridge", *app.game));
    ASSERT_TRUE(rules::save::write(tmp.path() / "saves", false, "Castle siege", *app.game));
    // Lets header reads under way finish before the clock is fixed and the window is shown.
    rules::save::wait_for_meta_readers();
    ui::clock::fixed::FIXED.store(true);
    screens::Save s;
    s.name = "Castle siege";
    app.screen = Screen(std::move(s));
    // The headers are read in the background, so each frame is followed by a wait and the next
    // frame can show what came in.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(task.frame());
        rules::save::wait_for_meta_readers();
    }
    ASSERT_EQ(app.screen.id(), ScreenId::Save);
    const ui::Picture p = host.read_back();
    // The book's page (its box paper without the older game's art) fills
    // the middle of the picture.
    std::size_t paper = 0;
    // Looks at the middle ninth. In a 960 by 640 picture that is 320 by 213 pixels, 68160 in all,
    // and the limit of 20480 asks for about three tenths of them.
    for (std::uint32_t y = p.height / 3; y < 2 * p.height / 3; ++y)
        for (std::uint32_t x = p.width / 3; x < 2 * p.width / 3; ++x) {
            const std::uint8_t* px = &p.pixels[(std::size_t{y} * p.width + x) * 4];
            // A warm paper tone: red clearly over green, and green over blue. The bytes are
            // widened to int, so adding 30 cannot wrap.
            if (px[0] > 90 && px[0] > px[1] + 30 && px[1] > px[2]) ++paper;
        }
    EXPECT_GT(paper, p.width * p.height / 30);
    auto* view = app.screen.get<screens::Save>()->view.get();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->rows.size(), 2u);
    // Castle siege was written second, so it comes first in the list.
    EXPECT_EQ(sw::matching_row(view->rows, "Castle siege"), 1u) << "the newest first, marked";
    const char* shots = std::getenv("MORVEK_TEST_SHOTS");
    if (shots) (void)ui::write_png(p, fs::path(shots) / "save_window.png");
    // In Russian, without an install: the catalogue's texts.
    const i18n::Lang before = i18n::lang();
    i18n::set_lang(i18n::Lang::Ru);
    // Differs from the title the ini gives in the test above, which shows that this one comes from
    // the catalogue.
    EXPECT_EQ(sw::texts().title, "Сохранить игру");
    EXPECT_EQ(sw::texts().quick_save, "Быстрое сохранение");
    ASSERT_TRUE(task.frame());
    if (shots) (void)ui::write_png(host.read_back(), fs::path(shots) / "save_window_ru.png");
    i18n::set_lang(before);
}

}  // namespace
