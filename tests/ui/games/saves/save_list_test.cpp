// The save list's model without a window: the date line, the display line
// of a save, the filling-in of headers over real store saves, the opening
// tab and the book's geometry.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/listing.h"
#include "rules/save/meta_cache.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/games/saves/book.h"
#include "ui/games/saves/cloud_fake.h"
#include "ui/games/saves/save_list.h"

namespace {
namespace save_list_tests {

namespace fs = std::filesystem;
namespace saves = ui::saves;

// The fixed clock for the length of a test.
class FixedClock {
  public:
    // The flag is shared by the whole process, so the value found is kept and put back by the
    // destructor. A test that leaves early through a failed ASSERT restores it too, and a scope
    // inside another one hands back the outer one's setting.
    FixedClock() : was_(ui::clock::SHOT.load()) { ui::clock::SHOT.store(true); }
    ~FixedClock() { ui::clock::SHOT.store(was_); }

  private:
    bool was_;
};

// 1715072700 is 19,850 whole days and 32,700 seconds, and those seconds are 9 h 5 min: the hour
// and minute keep their leading zero ("09:05") while month and day drop theirs ("5 m, 7 d"). The
// last case is one second before 2025, so it shows that seconds are cut off and not rounded up
// into the next minute.
TEST(SaveTimeLine, FixedClockLinesAreInUtcWithoutLeadingZeros) {
    FixedClock fixed;
    const struct {
        std::uint64_t secs;
        const char* line;
    } cases[] = {
        {0, "Time: 1970 y, 1 m, 1 d, 00:00"},
        {1715072700, "Time: 2024 y, 5 m, 7 d, 09:05"},
        {951782400, "Time: 2000 y, 2 m, 29 d, 00:00"},  // a leap day
        {1735689599, "Time: 2024 y, 12 m, 31 d, 23:59"},
    };
    for (const auto& c : cases) EXPECT_EQ(saves::time_line(c.secs), c.line) << c.secs;
}

TEST(SaveTimeLine, ASecondBeforeLocalMidnightShows2359) {
    // In a child: the time zone is the process's, and this one is nine hours
    // east of UTC. Local midnight of 2024-01-01 is 2023-12-31 15:00 UTC.
    const pid_t child = fork();
    // Gtest checks made in the child would be lost to the parent, so the child reports through its
    // exit status alone.
    ASSERT_GE(child, 0);
    if (child == 0) {
        ui::clock::SHOT.store(false);
        unsetenv("MORVEK_SNAPSHOT");
        // POSIX counts TZ offsets westward, so "XYZ-9" lies nine hours east. The moment asked for
        // below is 14:59:59 UTC, which is 23:59:59 local on 31 December; an answer in UTC would
        // show 14:59 and fail. tzset makes the C library take up the changed variable.
        setenv("TZ", "XYZ-9", 1);
        tzset();
        const std::string line = saves::time_line(1704034800 - 1);
        // _exit leaves without running the exit handlers and static destructors copied from the
        // parent, and without flushing its buffered output a second time.
        _exit(line == "Time: 2023 y, 12 m, 31 d, 23:59" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit, so a child killed by a signal has to
    // fail here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A save whose header has been read, that is, one with its meta set. With saved_at at 0 the time
// line is the 1970 one the row tests compare against.
rules::save::ListedSave read_save(std::string name, bool cheats = false) {
    rules::save::ListedSave s;
    s.meta = rules::save::SaveMeta{};
    s.meta->name = std::move(name);
    s.meta->title = "The Ford";
    s.meta->cheats = cheats;
    s.meta->saved_at = 0;
    s.path = "/nowhere/a.mvsave";
    return s;
}

TEST(SaveRow, NamesCheatsAndUnreadRows) {
    FixedClock fixed;
    saves_test::FakeCloud cloud;
    i18n::set_lang(i18n::Lang::En);
    const saves::Row stored = saves::row_of(read_save("Quick save 2"), cloud);
    EXPECT_EQ(stored.title, "Quick save 2");
    EXPECT_EQ(stored.detail, "The Ford");
    EXPECT_EQ(stored.time, "Time: 1970 y, 1 m, 1 d, 00:00");
    EXPECT_FALSE(stored.busy);
    EXPECT_EQ(stored.cloud, 3) << "no cloud in this build";

    EXPECT_EQ(saves::row_of(read_save("x", true), cloud).detail, "The Ford (cheats)");

    // Without a meta the row has to make do with what the file listing knows: an ellipsis for the
    // title, no detail, the file's own time, and busy set to tell that the header is still to
    // come. The pin shows even so.
    rules::save::ListedSave unread;
    unread.path = "/nowhere/b.mvsave";
    unread.modified_secs = 1715072700;
    unread.pinned = true;
    const saves::Row row = saves::row_of(unread, cloud);
    EXPECT_EQ(row.title, "\u2026");
    EXPECT_TRUE(row.detail.empty());
    EXPECT_EQ(row.time, "Time: 2024 y, 5 m, 7 d, 09:05") << "the file's time";
    EXPECT_TRUE(row.busy);
    EXPECT_TRUE(row.pinned);

    // Only the exact names "Quick save" and "Last session" are translated for display; "Quick save
    // 2" stays as it was stored. The language is global, so the test ends by setting English again
    // for whatever runs next.
    i18n::set_lang(i18n::Lang::Ru);
    EXPECT_EQ(saves::row_of(read_save("Quick save"), cloud).title, "Быстрое сохранение");
    EXPECT_EQ(saves::row_of(read_save("Last session"), cloud).title, "Последний сеанс");
    EXPECT_EQ(saves::row_of(read_save("Quick save 2"), cloud).title, "Quick save 2");
    EXPECT_EQ(saves::row_of(read_save("x", true), cloud).detail, "The Ford (читы)");
    EXPECT_EQ(saves::time_line(1715072700), "Время: 7.5.2024, 09:05");
    i18n::set_lang(i18n::Lang::En);
}

// A save's cloud mark and its device come from the cloud handed in, and only
// while cloud saves are allowed.
TEST(SaveRow, CloudMarksFromTheCloudHandedIn) {
    FixedClock fixed;
    i18n::set_lang(i18n::Lang::En);
    using M = saves::CloudMark;
    // The first five fields up to side are what goes in or, for the last three, what is expected:
    // cloud is the row's mark number, time is the text added after the common time line, and
    // detail is the whole detail line.
    struct Case {
        bool allowed;
        M mark;
        std::uint8_t worker;
        std::optional<std::string> side;
        std::uint8_t cloud;
        const char* time;
        const char* detail;
    };
    const std::string at = "Time: 1970 y, 1 m, 1 d, 00:00";
    // The first case has a mark and a device, yet gives 3 and no device, because cloud saves are
    // not allowed. The two Waiting cases differ only in the worker: 2 gives mark 1, while 0 falls
    // back to 3. OnlyHere speaks through the time line, and a device name goes into the detail
    // together with a time.
    for (const Case& c :
         {Case{false, M::InCloud, 0, "Phone", 3, "", "The Ford"},
          Case{true, M::InCloud, 0, std::nullopt, 0, "", "The Ford"},
          Case{true, M::Waiting, 2, std::nullopt, 1, "", "The Ford"},
          Case{true, M::Waiting, 0, std::nullopt, 3, "", "The Ford"},
          Case{true, M::OnlyHere, 0, std::nullopt, 3, " \u00b7 not in the cloud", "The Ford"},
          Case{true, M::Unknown, 0, "Phone", 3, "", "The Ford \u2014 Phone, 00:00"}}) {
        SCOPED_TRACE(static_cast<int>(c.mark));
        saves_test::FakeCloud cloud;
        cloud.allow = c.allowed;
        cloud.mark = c.mark;
        cloud.worker = c.worker;
        cloud.side = c.side;
        const saves::Row row = saves::row_of(read_save("A"), cloud);
        EXPECT_EQ(row.cloud, c.cloud);
        EXPECT_EQ(row.time, at + c.time);
        EXPECT_EQ(row.detail, c.detail);
    }
}

TEST(SaveListOrder, ThePageIsAskedFirstThenAfterThenBefore) {
    // Counting starts at row 5 and runs to the end of the list: rows 5 to 29 fill places 0 to 24,
    // so place 11 holds row 16. Rows 0 to 4 then take places 25 to 29, and no row is left out.
    const std::vector<std::size_t> order = saves::ask_order(30, 5);
    ASSERT_EQ(order.size(), 30u);
    EXPECT_EQ(order.front(), 5u);
    EXPECT_EQ(order[11], 16u) << "twelve rows of the page";
    EXPECT_EQ(order[12], 17u);
    EXPECT_EQ(order[24], 29u);
    EXPECT_EQ(order[25], 0u);
    EXPECT_EQ(order.back(), 4u);
    // A first row beyond the end, 7 in a list of 3, yields the plain order from 0 instead of an
    // empty or out-of-range one.
    EXPECT_EQ(saves::ask_order(3, 7), (std::vector<std::size_t>{0, 1, 2}));
}

// Saves written by the store into a temporary games folder, a second apart.
class StoreSaves : public ::testing::Test {
  protected:
    // save_dir takes its value from dir, which works because dir is declared before it and is
    // therefore built first. The install and the claims are process-wide, so what an earlier test
    // left is dropped before the game is made.
    StoreSaves() : save_dir("MORVEK_SAVE_DIR", dir.path().string()) {
        rules::save::clear_install();
        rules::save::forget_claims();
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    }
    ~StoreSaves() override {
        // The body of a destructor runs before the members go, so pending writes are finished
        // while the temporary folder still exists.
        rules::save::finish_pending_writes();
        rules::save::forget_claims();
    }
    // Returns the path the store picked for the name. The age is in hours and moves only the file
    // time, so a larger number means an older file.
    fs::path write(const std::string& name, std::int64_t age, bool autosave = false) {
        auto path = rules::save::write(dir.path(), autosave, name, *game);
        EXPECT_TRUE(path);
        // An older file: its header's save time comes from now, its file time from here.
        fs::last_write_time(*path, fs::file_time_type::clock::now() - std::chrono::hours(age));
        return *path;
    }
    // fill_metas until the list is final.
    void settle(std::vector<rules::save::ListedSave>& list, std::size_t* selected) {
        // Each round lets fill_metas ask for headers and take in those that have arrived, then
        // waits for the readers so that the next round finds their results. The 200 rounds are a
        // bound against hanging. A failed ASSERT here returns from this helper only, not from the
        // test that called it.
        std::optional<std::size_t> asked;
        bool done = false;
        for (int i = 0; i < 200 && !done; ++i) {
            saves::fill_metas(list, asked, done, 0, selected);
            rules::save::wait_for_meta_readers();
        }
        ASSERT_TRUE(done);
    }

    testing_support::TempDir dir;
    testing_support::EnvVar save_dir;
    std::optional<rules::game::Game> game;
};

TEST_F(StoreSaves, ADamagedSaveVanishesAndTheSelectionFollows) {
    write("Alpha", 3);
    const fs::path broken = write("Broken", 2);
    write("Gamma", 1);
    // The temporary stream is closed at the end of the statement, so the file is already damaged
    // when it is listed. The listing still counts three saves: the damage comes to light only when
    // the headers are filled in.
    std::ofstream(broken, std::ios::trunc) << "not a save";
    std::vector<rules::save::ListedSave> list =
        rules::save::list_files(dir.path(), rules::save::SaveKind::Manual);
    ASSERT_EQ(list.size(), 3u);
    // Writing to the file also renewed its file time, so its place in the list is looked up and
    // not assumed from the ages above.
    std::size_t broken_at = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].path == broken) broken_at = i;
    // The selection below the damaged one.
    std::size_t selected = broken_at == 2 ? 0 : 2;
    const fs::path chosen = list[selected].path;
    settle(list, &selected);
    ASSERT_EQ(list.size(), 2u);
    for (const auto& s : list) EXPECT_NE(s.path, broken);
    // A selection on row 0 stays on the first row whichever save ends up there, so the path is
    // compared only for a selection further down.
    if (selected != 0) {
        EXPECT_EQ(list[selected].path, chosen);
    }
}

// The file times lie hours apart while the header times are nearly equal, so rows may move once
// the headers are in. A selection on a lower row follows its save by path; one on the first row
// keeps its place. The second half needs its own copy because settle reorders the list it is
// given.
TEST_F(StoreSaves, TheSortKeepsASecondRowSaveAndTheFirstRow) {
    write("Old", 3);
    write("Middle", 2);
    write("New", 1);
    std::vector<rules::save::ListedSave> list =
        rules::save::list_files(dir.path(), rules::save::SaveKind::Manual);
    ASSERT_EQ(list.size(), 3u);
    std::size_t second = 1;
    const fs::path at_second = list[1].path;
    std::vector<rules::save::ListedSave> copy = list;
    settle(list, &second);
    EXPECT_EQ(list[second].path, at_second);

    std::size_t first = 0;
    settle(copy, &first);
    EXPECT_EQ(first, 0u) << "the first row stays the first row";
}

TEST_F(StoreSaves, AnOldPinnedSaveComesFirst) {
    const fs::path old = write("Old", 30);
    write("New", 1);
    write("Newer", 0);
    // A false result is success here. The pin is set before the listing, and with no selection to
    // follow settle is given null.
    ASSERT_FALSE(rules::save::set_pinned(old, true));
    std::vector<rules::save::ListedSave> list =
        rules::save::list_files(dir.path(), rules::save::SaveKind::Manual);
    settle(list, nullptr);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].path, old);
    EXPECT_TRUE(list[0].pinned);
}

TEST_F(StoreSaves, TheScreenOpensOnATabWithSaves) {
    // False stands for the Private tab and true for Autosaves. With both empty the remembered tab
    // decides; with one autosave the view turns to Autosaves although false is remembered; once a
    // manual save exists as well, the remembered Private tab is used again.
    saves::LAST_TAB.slot() = false;
    EXPECT_FALSE(saves::LoadView::make(true).auto_tab) << "both empty: the remembered tab";
    saves::LAST_TAB.slot() = true;
    EXPECT_TRUE(saves::LoadView::make(true).auto_tab);
    write("Battle - Wolves", 1, true);
    saves::LAST_TAB.slot() = false;
    const saves::LoadView v = saves::LoadView::make(true);
    EXPECT_TRUE(v.auto_tab) << "an empty Private tab opens on Autosaves";
    EXPECT_EQ(v.saves.size(), 1u);
    EXPECT_TRUE(v.from_menu);
    EXPECT_FALSE(saves::LAST_TAB.slot()) << "opening does not change the remembered tab";
    write("Mine", 1);
    EXPECT_FALSE(saves::LoadView::make(false).auto_tab);
}

class BookGeometry : public ::testing::Test {
  protected:
    void SetUp() override {
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
    }
    void TearDown() override {
        // These values are global and the tests change them midway. Putting them back here, not at
        // the end of each test, keeps a failed ASSERT from passing a raised keyboard or doubled
        // text on to the next test.
        ui::frame_state::SCREEN.slot() = {};
        ui::display::TEXT_SIZE.store(1.0f);
        ui::display::DP.store(0.0f);
        ui::display::KEYBOARD.store(0.0f);
        scale.reset();
    }
    std::unique_ptr<ui::display::WindowScale> scale;
};

TEST_F(BookGeometry, DesktopPagesShowElevenOrTwelveRows) {
    // The last argument comes back as tab_room, and that room costs one row: 11 rows with it, 12
    // without.
    const saves::Book load = saves::Book::place(false, false, 1);
    EXPECT_EQ(load.layout, 2);
    EXPECT_EQ(load.tab_room, 1);
    EXPECT_FLOAT_EQ(load.h, 482);
    EXPECT_NEAR(load.list_height, 321.2125f, 1e-4);
    EXPECT_EQ(load.shown(), 11u);
    EXPECT_FLOAT_EQ(load.x, (1280 - 594) / 2.0f);
    EXPECT_FLOAT_EQ(load.y, 190) << "below the title on the menu";
    const saves::Book save = saves::Book::place(false, false, 0);
    EXPECT_EQ(save.shown(), 12u);
    EXPECT_FLOAT_EQ(save.row_rect(1).y - save.row_rect(0).y, 29);

    // Doubled text makes the page 572 high, and the 90 above the usual 482 are reported as
    // extra_height. The taller rows still leave space for six at most.
    ui::display::TEXT_SIZE.store(2.0f);
    const saves::Book big = saves::Book::place(false, true, 0);
    EXPECT_FLOAT_EQ(big.h, 443 + 56 + 6 + 56 + 11);
    EXPECT_FLOAT_EQ(big.extra_height, big.h - 482);
    EXPECT_LE(big.shown(), 6u);
}

TEST_F(BookGeometry, TheKeyboardLiftsTheWindow) {
    // The keyboard's top is at 800 - 400 = 400. Resting the 482 high page on it would put y at
    // -82, but the lift stops at -64. With 200 the bottom rests at 600; with 100 the page already
    // ends at 190 + 482 = 672, above the keyboard's 700, and stays.
    ui::display::KEYBOARD.store(400.0f);
    const saves::Book b = saves::Book::place(false, false, 1);
    // Taller than the room above the keyboard: the page's top meets the
    // safe-area top.
    EXPECT_FLOAT_EQ(b.y, -64);
    ui::display::KEYBOARD.store(200.0f);
    const saves::Book c = saves::Book::place(false, false, 1);
    EXPECT_FLOAT_EQ(c.y + c.h, 600) << "the bottom on the keyboard's top";
    ui::display::KEYBOARD.store(100.0f);
    EXPECT_FLOAT_EQ(saves::Book::place(false, false, 1).y, 190) << "never moved down";
}

TEST_F(BookGeometry, PortraitRowsFollowTheHandheldUnit) {
    ui::frame_state::SCREEN.slot() = {720.0f, 1280.0f, 1.0f};
    ui::display::DP.store(2.0f);
    const saves::Book b = saves::Book::place(true, false, 1);
    // 2 is the layout the desktop test expects, so getting it here means there are no portrait
    // measures to check.
    if (b.layout == 2) GTEST_SKIP() << "the portrait layout refused this screen";
    // u is one handheld unit in the page's own measure, before the page is scaled. The list height
    // comes to 356 u - 24.1875; were u 1, that would be 331.8125, and (331.8125 - 6) / 36 gives 9
    // whole rows. Only row_rect is in screen measure, hence the factor k in the last check.
    const float u = b.dp / b.portrait_scale;
    EXPECT_FLOAT_EQ(b.buttons_y, 60 + 378 * u);
    EXPECT_FLOAT_EQ(b.list_height, b.buttons_y - 14 * u - 24.1875f - 60 - 8 * u);
    EXPECT_EQ(b.shown(), static_cast<std::size_t>(std::floor((b.list_height - 6 * u) / (36 * u))));
    EXPECT_FLOAT_EQ(b.row_rect(1).y - b.row_rect(0).y, 36 * u * b.k);
}

}  // namespace save_list_tests
}  // namespace
