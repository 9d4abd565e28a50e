// The save screens' services without a window: the battle entry's title,
// writes and records on the demo and on a map game, a loaded game's content,
// the map slot alone, the quick save's lines, the battle exit row's fitting,
// and the saves-folder move's staged progress, ticks and summary.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ka/preload.h"
#include "rules/battle/battle.h"
#include "rules/day/battle.h"
#include "rules/save/folders.h"
#include "rules/save/load.h"
#include "rules/save/load_helpers.h"
#include "rules/save/meta_cache.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/games/saves/battle_entry.h"
#include "ui/games/saves/exit_dialog.h"
#include "ui/games/saves/services.h"
#include "ui/games/saves_move/state.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/session/autosave.h"
#include "ui/text/language.h"

namespace {
namespace saves_tests {

namespace fs = std::filesystem;
namespace chrome = ui::chrome;
namespace sm = ui::saves_move;
using rules::game::Game;
using testing_support::EnvVar;
using testing_support::TempDir;

// Lists the regular files at any depth, in no fixed order. A missing root gives an empty list, so
// tests can ask before anything was written. A root that is itself a file makes the iterator
// throw.
std::vector<fs::path> files_under(const fs::path& root) {
    std::vector<fs::path> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.push_back(e.path());
    return out;
}

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A temporary save folder, a fixture install for the older game's texts and
// a game on the small map of three armies, played from its .KAm file.
class Saves : public load_test::MapInstall {
  protected:
    // The save code, the window texts and the language keep process-wide state, so it is cleared
    // before each test and not only after it. The store is a member and already exists when its
    // address goes into the slot.
    Saves() {
        rules::save::clear_install();
        rules::save::forget_claims();
        *chrome::CHROME.slot().borrow() = std::nullopt;
        chrome::OPTION_OVERRIDES.slot().clear();
        ui::language::reset_for_tests();
        chrome::detail::PRELOADER.slot() = &store;
    }
    ~Saves() override {
        // Comes first because the temporary folders are removed only after this body, when the
        // members are destroyed. A write still under way would otherwise run into a folder that is
        // being deleted.
        rules::save::finish_pending_writes();
        *chrome::CHROME.slot().borrow() = std::nullopt;
        chrome::WARM.slot().clear();
        chrome::OPTION_OVERRIDES.slot().clear();
        chrome::detail::PRELOADER.slot() = nullptr;
        rules::save::forget_claims();
    }
    // Writes the texts file with this one option and loads it as the install. An empty value still
    // writes the line, with nothing after the equals sign.
    void option(const std::string& value) {
        testing_support::write_file(texts.path() / "Rus_KovendarAges.ini",
                                    "[Options]\r\nOptValue8=" + value + "\r\n");
        chrome::set_install(texts.path());
    }
    fs::path autos() const { return saves.path() / "auto"; }
    std::size_t autosaves() const { return files_under(autos()).size(); }
    bool slot_written() const { return fs::exists(saves.path() / "maps" / "isles.mvsave"); }

    // The battle against army `army` named `name`; what the keeper saw.
    struct Entered {
        // What one call of enter gave back. Either optional stays empty if its callback was not
        // called, which is a different result from a callback that saw false.
        ui::Screen screen;
        std::optional<bool> keeper_saw_foe;
        std::optional<bool> retreat;
    };
    // Sets the foe on g itself, so the caller can check afterwards what the battle entry left
    // there. Without an army the foe is cleared.
    Entered enter(Game& g, std::optional<std::uint64_t> army) {
        g.foe = army ? std::optional<rules::game::Foe>(rules::game::Army{*army}) : std::nullopt;
        std::optional<bool> saw;
        std::optional<bool> retreat;
        // The first callback gets the game to be kept and notes only whether it has a foe; the
        // second stands for the start of the battle and notes the retreat flag.
        ui::Screen screen = ui::saves::battle(
            g, [&](const Game& kept) { saw = kept.foe.has_value(); },
            [&](ui::screens::Battle&, rules::battle::Battle&&, bool r) { retreat = r; });
        // Waits for the writes, so that a test can count and read the files as soon as enter
        // returns.
        rules::save::finish_pending_writes();
        return {std::move(screen), saw, retreat};
    }

    // Must be declared before save_dir, whose initialiser uses its path. On the way out the order
    // is reversed, so the variable is dropped before the folder it names.
    TempDir saves;
    TempDir texts;
    EnvVar save_dir{"MORVEK_SAVE_DIR", saves.path().string()};
    ka::preload::Preloader store{std::make_shared<ka::preload::Seam>(), false};
};

TEST_F(Saves, TheBattleTitleCutsTheFoeBeforeItsHash) {
    struct Case {
        std::string name;
        std::optional<std::uint64_t> army;  // none: no foe
        std::string title;
    };
    // The name is cut at the hash and then trimmed: "  Wolves  #" becomes "  Wolves  " and then
    // "Wolves". If nothing is left, as with "#1" or blanks, the title is the bare word without a
    // dash. Army 99 is not in the world and counts as no foe.
    const Case cases[] = {
        {"Raiders #12", 0, "Battle - Raiders"},
        {"  Wolves  #", 0, "Battle - Wolves"},
        {"", 0, "Battle"},
        {"#1", 0, "Battle"},
        {"   ", 0, "Battle"},
        {"Raiders", std::nullopt, "Battle"},
        {"Raiders", 99, "Battle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.world.armies[0].name = c.name;
        game.foe =
            c.army ? std::optional<rules::game::Foe>(rules::game::Army{*c.army}) : std::nullopt;
        EXPECT_EQ(ui::saves::battle_title(game), c.title);
    }
    // A garrison's location name the same way.
    if (game.world.locations.empty()) game.world.locations.emplace_back();
    game.world.locations[0].name = "Old fort #3";
    game.foe = rules::game::Garrison{0};
    EXPECT_EQ(ui::saves::battle_title(game), "Battle - Old fort");
    // An index equal to the number of locations is the first one past the end.
    game.foe = rules::game::Garrison{game.world.locations.size()};
    EXPECT_EQ(ui::saves::battle_title(game), "Battle");
}

// The autosave and the keeper's snapshot hold the game without its foe; the
// pre-battle record and the game going into the battle hold it.
TEST_F(Saves, TheBattleAutosaveAndSnapshotHaveNoFoeTheRecordHasIt) {
    // Both kinds of game go through the same steps; the one difference expected is the map slot,
    // which a demo game does not have.
    for (const bool map_game : {false, true}) {
        SCOPED_TRACE(map_game ? "map game" : "demo");
        // Emptied in each round, since the second one also expects exactly one autosave.
        fs::remove_all(saves.path());
        Game g = map_game ? game : load_test::demo_game();
        ASSERT_FALSE(g.world.armies.empty());
        g.world.armies[0].name = "Raiders #12";
        const Entered e = enter(g, 0);
        EXPECT_EQ(e.keeper_saw_foe, false);
        // Shows that the battle was started; whether a retreat is allowed is left open here.
        EXPECT_EQ(e.retreat.has_value(), true);
        ASSERT_TRUE(g.foe.has_value()) << "the foe is back";
        EXPECT_EQ(e.screen.id(), ui::ScreenId::Battle);

        const auto written = files_under(autos());
        ASSERT_EQ(written.size(), 1u);
        auto meta = rules::save::read_meta_uncached(written[0]);
        ASSERT_TRUE(meta);
        EXPECT_EQ(meta->name, "Battle - Raiders");
        // The description in the file still names the foe, although the saved game beside it has
        // none. The foe is thus removed only from the game that is written.
        EXPECT_EQ(meta->battle_foe, rules::save::foe_id(g.world, g.foe));
        const std::string file = testing_support::read_file(written[0]);
        auto back = rules::save::decode(file);
        ASSERT_TRUE(back) << rules::save::message(back.error());
        EXPECT_FALSE(back->second.foe.has_value()) << "the autosave has no foe";
        EXPECT_EQ(slot_written(), map_game);

        const auto* shown = e.screen.get<ui::screens::Battle>();
        ASSERT_TRUE(shown && shown->start);
        // The record taken before the battle lives in the screen, in memory. The view below reads
        // it in place, so the screen must stay alive until it is decoded.
        const auto& bytes = shown->start->bytes;
        auto decoded = rules::save::decode(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->first.name, "Battle - Raiders");
        // The opposite of the autosave: here the foe must come back equal to the one the battle
        // was entered with.
        EXPECT_EQ(decoded->second.foe, g.foe);
    }
}

TEST_F(Saves, AFoeNamedLikeAPathWritesInsideAuto) {
    // Used as it stands in a file name, this would climb out of the autosave folder and add a part
    // with a colon and a space.
    game.world.armies[0].name = "../x: y";
    const Entered e = enter(game, 0);
    EXPECT_EQ(e.screen.id(), ui::ScreenId::Battle);
    const auto written = files_under(saves.path());
    ASSERT_FALSE(written.empty());
    for (const fs::path& f : written) {
        // The first part of the path relative to the save folder tells where a file ended up; a
        // file that had climbed out would start with two dots.
        const fs::path rel = f.lexically_relative(saves.path());
        EXPECT_TRUE(rel.begin()->string() == "auto" || rel.begin()->string() == "maps") << f;
    }
    EXPECT_EQ(autosaves(), 1u);
    EXPECT_FALSE(fs::exists(saves.path().parent_path() / "x: y.mvsave"));
}

// "OptValue8" other than 1 (the options window's, else the texts') writes
// only the map slot, with or without an install; a missing option or no
// install and no choice made writes the autosave.
TEST_F(Saves, TheAutosaveOptionChoosesAutosaveOrSlot) {
    // The file field gives the option in the texts, where no value means that no install is loaded
    // at all. The override field is the choice from the options window and wins over the file: "1"
    // in the texts with "0" chosen writes no autosave.
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::optional<std::string> override;
        bool autosave;
    };
    const Case cases[] = {
        {"no install", std::nullopt, std::nullopt, true},
        {"missing", "", std::nullopt, true},
        {"on", "1", std::nullopt, true},
        {"texts off", "0", std::nullopt, false},
        {"override off", "1", "0", false},
        {"override on", "0", "1", true},
        {"no install, override off", std::nullopt, "0", false},
        {"no install, override on", std::nullopt, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty save folder, no install and no choice, or the leftovers
        // of the last case would decide this one.
        fs::remove_all(saves.path());
        *chrome::CHROME.slot().borrow() = std::nullopt;
        chrome::OPTION_OVERRIDES.slot().clear();
        if (c.file) option(*c.file);
        if (c.override) chrome::set_option_override(ui::autosave::OPTION_KEY, *c.override);
        const Entered e = enter(game, 1);
        EXPECT_EQ(e.screen.id(), ui::ScreenId::Battle);
        EXPECT_EQ(autosaves(), c.autosave ? 1u : 0u);
        // Holds in every row: the option decides about the autosave only, and this map game gets
        // its slot either way.
        EXPECT_TRUE(slot_written());
    }
}

TEST_F(Saves, AFailedAutosaveLogsAndTheBattleStarts) {
    // A plain file where the folder should be makes the write fail even for root, whom file
    // permissions would not stop.
    testing_support::write_file(autos(), "not a folder");
    testing::internal::CaptureStderr();
    const Entered e = enter(game, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // One failure must give one log line, and the battle screen must come up all the same.
    EXPECT_EQ(count(err, "autosave: "), 1u) << err;
    EXPECT_EQ(e.screen.id(), ui::ScreenId::Battle);
    fs::remove(autos());
}

// Without MORVEK_SAVE_DIR, XDG_CONFIG_HOME and HOME, for a user the password
// database does not know, there is no games folder: the battle starts, with
// nothing written and no quick save.
TEST_F(Saves, NoGamesFolderWritesNothing) {
    // Two kinds of user can go on: root, who can switch to an unknown id, and a user who already
    // has no password entry.
    if (geteuid() != 0 && getpwuid(geteuid()) != nullptr) {
        GTEST_SKIP() << "needs a user without a password entry, which only root can become";
    }
    // The statement runs in a child process, so the removed variables and the changed user do not
    // reach the other tests. Each step has its own exit code, from 2 to 5, which tells where it
    // went wrong. Leaving through _Exit runs no destructors, so the child does not delete the
    // temporary folders its parent still uses. The pattern asks for an empty error output.
    EXPECT_EXIT(
        {
            unsetenv("MORVEK_SAVE_DIR");
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("HOME");
            if (geteuid() == 0) {
                // Only a starting point; the loop counts up until it meets an id the password
                // database does not have.
                uid_t unknown = 54321;
                while (getpwuid(unknown) != nullptr) ++unknown;
                if (setuid(unknown) != 0) std::_Exit(2);
            }
            if (rules::save::games_dir()) std::_Exit(3);
            game.foe = rules::game::Army{0};
            Game g = game;
            const ui::Screen s = ui::saves::battle(g, {}, {});
            if (s.id() != ui::ScreenId::Battle || !g.foe) std::_Exit(4);
            if (ui::saves::quick_save_message(game) !=
                "No data folder for saves: set MORVEK_SAVE_DIR.")
                std::_Exit(5);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^$");
    // The parent looks into the save folder as well, since the child could have written there only
    // by ignoring its own environment.
    EXPECT_TRUE(files_under(saves.path()).empty());
}

TEST_F(Saves, TheQuickSaveLines) {
    EXPECT_EQ(ui::saves::quick_save_message(game), "Quick save written (F9 loads it).");
    EXPECT_EQ(files_under(saves.path() / "manual").size(), 1u);
    // The folder gives way to a file of the same name, so that the next quick save must fail.
    fs::remove_all(saves.path() / "manual");
    testing_support::write_file(saves.path() / "manual", "not a folder");
    const std::string line = ui::saves::quick_save_message(game);
    // The middle of the line is the system's own error text, which can vary, so only the start and
    // the closing full stop are checked. Searching backwards from position 0 finds the words only
    // at the very start.
    EXPECT_EQ(line.rfind("Not saved: ", 0), 0u) << line;
    EXPECT_EQ(line.back(), '.');
    // With the file gone the next save can make its folder again and succeed, which the Russian
    // line needs.
    fs::remove(saves.path() / "manual");
    // In Russian the catalogue's sentence around the error's own text.
    i18n::set_lang(i18n::Lang::Ru);
    EXPECT_EQ(ui::saves::quick_save_message(game),
              "Быстрое сохранение записано (F9 загружает его).");
    // The language is shared by the whole process and has to be put back for the tests that
    // follow.
    i18n::set_lang(i18n::Lang::En);
}

TEST_F(Saves, TheMapSlotAloneLogsOneLineOrNothing) {
    Game demo = load_test::demo_game();
    testing::internal::CaptureStderr();
    // A demo game must pass without a word and without a file; having no slot is not an error.
    ui::saves::map_slot_only(saves.path(), demo, "Day 2");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a demo game has no slot";
    EXPECT_TRUE(files_under(saves.path()).empty());

    // The result is checked at once, with no wait for pending writes, so the slot has to be on
    // disk when the call returns.
    ui::saves::map_slot_only(saves.path(), game, "Day 2");
    EXPECT_TRUE(slot_written());
    fs::remove_all(saves.path() / "maps");
    testing_support::write_file(saves.path() / "maps", "not a folder");
    testing::internal::CaptureStderr();
    ui::saves::map_slot_only(saves.path(), game, "Day 2");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(err, "autosave: "), 1u) << err;
    // Together with the check above it this means one single line: the error's own text must not
    // add a line break.
    EXPECT_EQ(count(err, "\n"), 1u) << err;
    fs::remove(saves.path() / "maps");
}

TEST(SessionContent, KeptByPointerUnlessAMapGameNeedsOtherFormations) {
    using rules::content::Content;
    const auto session = std::make_shared<const Content>(Content::builtin());
    // Differs from the session's content in both parts of the formation: the choice of three rows
    // is turned round and there is one column more. A result that took over only one of them would
    // be caught below.
    const auto other = std::make_shared<const Content>(
        session->with_formation(!session->three_rows(), std::uint8_t(session->columns() + 1)));
    Game g = load_test::demo_game();
    // The demo now carries content with another formation and must still get the session's own.
    // The comparisons here are between pointers, so an equal copy would not pass.
    g.content = other;
    EXPECT_EQ(ui::saves::session_content(session, g), session) << "the demo keeps it";
    g.origin = rules::save::PackRef{};
    EXPECT_EQ(ui::saves::session_content(session, g), session) << "a package map keeps it";
    // With no session content there is nothing to adapt, and the answer is null.
    EXPECT_EQ(ui::saves::session_content(nullptr, g), nullptr);

    // From here it counts as a game on a map, the one kind whose formation is taken over, through
    // a new content object.
    g.origin = rules::save::MapRef{"Isles", 7};
    const auto first = ui::saves::session_content(session, g);
    ASSERT_NE(first, session);
    EXPECT_EQ(first->three_rows(), other->three_rows());
    EXPECT_EQ(first->columns(), other->columns());
    // The adapted content already has the right formation, so it comes back as the same object.
    // Otherwise each game loaded would add another copy.
    EXPECT_EQ(ui::saves::session_content(first, g), first) << "a second such game copies nothing";
    // The other way to need no copy: a map game whose formation is the session's own.
    g.content = session;
    EXPECT_EQ(ui::saves::session_content(session, g), session);
}

// --- The battle exit window's row --------------------------------------------

TEST(BattleExitRow, TheWidthsFitTheWindowInTurn) {
    // Start holds the widths the buttons would like, least the widths below which their labels no
    // longer fit.
    struct Case {
        const char* name;
        std::vector<float> start;
        std::vector<float> least;
        bool touch;
        ui::saves::ExitRow fit;
    };
    // The row must fit into 634. In the third case the widths add up to 590 and the margins to 20,
    // so 24 are left for four gaps of 6. In the fourth, 606 and four gaps of 4 leave 12, or 6 at
    // each end. In the fifth, 700 + 12 + 8 is 86 too many; the buttons can spare 100, 20, 100 and
    // 0, and each gives its share of 86 / 220. In the last not even the least widths fit, so all
    // shrink by 622 / 900.
    const Case cases[] = {
        {"fits", {160, 128, 96, 96}, {60, 60, 60, 60}, false, {{160, 128, 96, 96}, 8, 10}},
        {"a long label widens its button",
         {160, 128, 96, 96},
         {60, 200, 60, 60},
         false,
         {{160, 200, 96, 96}, 8, 10}},
        {"the gap gives first",
         {160, 128, 110, 96, 96},
         {60, 60, 60, 60, 60},
         false,
         {{160, 128, 110, 96, 96}, 6, 10}},
        {"then the margin",
         {160, 128, 128, 96, 94},
         {60, 60, 60, 60, 60},
         false,
         {{160, 128, 128, 96, 94}, 4, 6}},
        {"then the spare widths, in proportion",
         {200, 200, 200, 100},
         {100, 180, 100, 100},
         false,
         {{200 - 86 * 100 / 220.0f, 200 - 86 * 20 / 220.0f, 200 - 86 * 100 / 220.0f, 100}, 4, 4}},
        {"last, one scale",
         {300, 300, 300},
         {290, 300, 290},
         true,
         {{622 / 900.0f * 300, 622 / 900.0f * 300, 622 / 900.0f * 300}, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::saves::ExitRow got = ui::saves::fit_exit_row(c.start, c.least, c.touch);
        ASSERT_EQ(got.widths.size(), c.fit.widths.size());
        for (std::size_t i = 0; i < got.widths.size(); ++i)
            EXPECT_NEAR(got.widths[i], c.fit.widths[i], 0.01f) << i;
        EXPECT_NEAR(got.gap, c.fit.gap, 0.01f);
        EXPECT_NEAR(got.margin, c.fit.margin, 0.01f);
        // The sum is checked on its own as well, whatever the case expects: widths, gaps and both
        // margins must stay within the window. The extra 0.01 is for rounding.
        float total = 2 * got.margin + got.gap * float(got.widths.size() - 1);
        for (float w : got.widths) total += w;
        EXPECT_LE(total, 634.01f);
    }
}

TEST(BattleExitRow, TouchStartWidthsAndCancelInTheRow) {
    for (const bool retreat : {true, false}) {
        const auto row = ui::saves::battle_exit_buttons(retreat, true);
        std::vector<float> start;
        for (const auto& b : row) start.push_back(b.start);
        // Retreat adds a second button of 110 after the first; the rest of the row stays as it is.
        const std::vector<float> want = retreat ? std::vector<float>{150, 110, 110, 84, 104, 84}
                                                : std::vector<float>{150, 110, 84, 104, 84};
        EXPECT_EQ(start, want);
        EXPECT_EQ(row.back().choice, std::nullopt) << "Cancel ends the row";
        // On touch, Keys stands directly before Cancel.
        EXPECT_EQ(row[row.size() - 2].choice, ui::saves::ExitChoice::Keys);
    }
    // The same fitted row is laid out twice, and only the place of the last button depends on
    // touch. There it follows on at 10 + 448 + 16 = 474; with the mouse it is set from the right
    // edge, at 634 - 10 - 84 = 540.
    const ui::saves::ExitRow fit{{150, 110, 84, 104, 84}, 4, 10};
    const auto touch = ui::saves::exit_row_lefts(fit, true);
    EXPECT_FLOAT_EQ(touch.back(), 10 + 150 + 110 + 84 + 104 + 4 * 4) << "after Keys";
    const auto mouse = ui::saves::exit_row_lefts(fit, false);
    EXPECT_FLOAT_EQ(mouse.back(), 634 - 10 - 84) << "aligned right";
    // The mouse row without art: 160, 128, 96 wide, no Keys.
    const auto desk = ui::saves::battle_exit_buttons(true, false);
    std::vector<float> widths;
    // With retreat allowed there are two buttons of 128, one more than without it would need.
    for (const auto& b : desk) widths.push_back(b.start);
    EXPECT_EQ(widths, (std::vector<float>{160, 128, 128, 96, 96}));
}

TEST(ExitDialog, TheButtonTableInOrder) {
    // Turns each button into its label and its width without the fraction, so that one comparison
    // checks order, wording and size.
    const auto labels = [](const std::vector<ui::saves::ExitButton>& row) {
        std::vector<std::string> out;
        for (const auto& b : row) out.push_back(b.label + ":" + std::to_string(int(b.width)));
        return out;
    };
    using V = std::vector<std::string>;
    // Between this call and the next only the last flag changes: it adds Keys and widens Restart
    // and Photo. In the battle's rows the third flag adds Retreat.
    EXPECT_EQ(labels(ui::saves::exit_buttons(false, true, false, false)),
              (V{"Quit the game:150", "To the menu:150", "Restart:86", "Photo:84", "Cancel:84"}));
    EXPECT_EQ(labels(ui::saves::exit_buttons(false, true, false, true)),
              (V{"Quit the game:150", "To the menu:150", "Restart:110", "Keys:104", "Photo:104",
                 "Cancel:84"}));
    // The battle's rows have no Quit and no Photo, and their widths are 0 in this table; the start
    // widths tested above come from battle_exit_buttons.
    EXPECT_EQ(labels(ui::saves::exit_buttons(true, false, true, false)),
              (V{"To the menu:0", "Restart:0", "Retreat:0", "Cancel:0"}));
    EXPECT_EQ(labels(ui::saves::exit_buttons(true, false, false, true)),
              (V{"To the menu:0", "Restart:0", "Keys:0", "Cancel:0"}));
    // The seam's answers are the choices' positions.
    EXPECT_EQ(int(ui::saves::ExitChoice::Quit), 0);
    EXPECT_EQ(int(ui::saves::ExitChoice::Restart), 2);
    // These numbers are the answers themselves, so a new choice put in between the others would
    // change the meaning of the later ones.
    EXPECT_EQ(int(ui::saves::ExitChoice::BattleCode), 6);
}

// --- The saves-folder move -----------------------------------------------------

class SavesMove : public ::testing::Test {
  protected:
    // The state of the move and its flags belong to the process, so they are cleared on both sides
    // of each test.
    void SetUp() override { sm::reset_for_tests(); }
    void TearDown() override { sm::reset_for_tests(); }
    // Puts the future straight into the running state, with no thread behind it. The test keeps
    // the promise itself and so decides between which ticks the work ends. The flag marks the move
    // as begun from the automatic offer.
    static void run(std::future<sm::Outcome> worker) {
        sm::STATE.slot() = sm::Running{true, std::move(worker)};
    }
};

TEST_F(SavesMove, StagedProgress) {
    using sm::Counts;
    // No value in want means that the text is refused; an empty Progress is a valid answer, a move
    // whose counts are not known yet.
    struct Case {
        const char* text;
        std::optional<sm::Progress> want;
    };
    // Numbers above 100 are cut to 100, up to the largest that fits into 64 bits. One more no
    // longer fits and is refused, not cut. A plus sign is accepted, while a minus sign, a missing
    // number, trailing letters and a capital C are not.
    const Case cases[] = {
        {"copying", sm::Progress{}},
        {"copying:40", sm::Progress{Counts{100, 40}}},
        {"copying:+7", sm::Progress{Counts{100, 7}}},
        {"copying:150", sm::Progress{Counts{100, 100}}},
        {"copying:18446744073709551615", sm::Progress{Counts{100, 100}}},
        {"copying:18446744073709551616", std::nullopt},
        {"copying:-1", std::nullopt},
        {"copying:", std::nullopt},
        {"copying:4x", std::nullopt},
        {"Copying", std::nullopt},
        {"1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sm::copy_fake(c.text), c.want);
    }
    // The line gives the done part first and the total second, while Counts has the total first,
    // so 3/9 becomes {9, 3}. Blanks and the line break around it do no harm.
    EXPECT_EQ(sm::read_progress_line(" 3/9\n"), (Counts{9, 3}));
    EXPECT_EQ(sm::read_progress_line(""), std::nullopt);
    // A line cut off after the slash counts as no progress, not as a total of 0.
    EXPECT_EQ(sm::read_progress_line("3/"), std::nullopt);
}

TEST_F(SavesMove, TheWorkerEndsInTheSummaryOrBackInTheOffer) {
    // Not finished: nothing changes, nothing waits.
    std::promise<sm::Outcome> pending;
    run(pending.get_future());
    // This tick must not wait for the worker. The promise is kept further down on this same
    // thread, so a waiting tick would hang the test.
    sm::tick();
    EXPECT_TRUE(std::holds_alternative<sm::Running>(sm::STATE.slot()));
    EXPECT_TRUE(sm::busy());

    // A finished report leads to the summary at the next tick; nothing changes in the state until
    // then.
    pending.set_value(sm::Report{3, 0, 0, 0, false});
    sm::tick();
    const auto* done = std::get_if<sm::Done>(&sm::STATE.slot());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->summary, "Saves moved: 3. Maps and mods: 0.");
    EXPECT_TRUE(sm::FINISHED.slot());
    EXPECT_FALSE(sm::busy());
    // Opening the window from the settings must not replace a summary that has not been closed
    // yet.
    sm::open_from_settings();
    EXPECT_TRUE(std::holds_alternative<sm::Done>(sm::STATE.slot())) << "the summary stays";

    // Also clears the finished flag, which the first worker raised and which must stay down after
    // a refusal.
    sm::reset_for_tests();
    std::promise<sm::Outcome> refused;
    // An outcome is either a report or a text. A text means that the folder was refused, and it
    // becomes the message of the offer, from which another folder can be picked.
    refused.set_value(std::string("No saves folder there."));
    run(refused.get_future());
    sm::tick();
    const auto* offer = std::get_if<sm::Offer>(&sm::STATE.slot());
    ASSERT_TRUE(offer);
    // Taken over from the running state, which run marked as automatic.
    EXPECT_TRUE(offer->automatic);
    EXPECT_EQ(offer->message, "No saves folder there.");
    EXPECT_FALSE(sm::FINISHED.slot());

    std::promise<sm::Outcome> failed;
    // The worker ends by throwing. The tick must catch this, log it and go back to the offer with
    // a fixed sentence; the exception's own text does not become the message.
    failed.set_exception(std::make_exception_ptr(std::runtime_error("boom")));
    run(failed.get_future());
    testing::internal::CaptureStderr();
    sm::tick();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("saves move: the import ended without a result"), std::string::npos) << err;
    // The old pointer belongs to the offer from before the second worker, and the state has been
    // replaced twice since.
    offer = std::get_if<sm::Offer>(&sm::STATE.slot());
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->message, "The folder cannot be read.");
}

TEST_F(SavesMove, TheSummaryLines) {
    struct Case {
        sm::Report report;
        const char* text;
    };
    // The counts are, in order, moved, already here, of other maps, and maps and mods. The first
    // three are left out when they are 0. The fourth is optional and is left out only when it has
    // no value: the worker test above prints it as 0. The last flag adds the sentence about the
    // settings, even when no saves were found.
    const Case cases[] = {
        {{}, "No saves of this game were found in the folder."},
        {{0, 0, 0, std::nullopt, true},
         "No saves of this game were found in the folder. Settings were not replaced: they are "
         "already there."},
        {{2, 1, 4, 5, false},
         "Saves moved: 2. Saves already in this game: 1. Saves of other maps and mods, they show "
         "when their game is played: 4. Maps and mods: 5."},
        {{0, 0, 1, std::nullopt, false},
         "Saves of other maps and mods, they show when their game is played: 1."},
    };
    for (const Case& c : cases) EXPECT_EQ(sm::summary(c.report), c.text);
}

TEST_F(SavesMove, TheAutomaticOfferOpensOnceInAStagedRun) {
    // Marks the run as a staged one, without which the automatic offer does not open here; the
    // next test shows the same scene without it.
    EnvVar snapshot("MORVEK_SNAPSHOT", "/tmp/never.png");
    {
        EnvVar scene("MORVEK_SCENE_SAVES_MOVE", "copying:40");
        // This call must not use up the one automatic offer of the run, which is still expected
        // further down.
        sm::offer_if_due(true);
        EXPECT_FALSE(sm::open()) << "a staged progress shows the moving window instead";
        EXPECT_EQ(sm::staged(), (sm::Progress{sm::Counts{100, 40}}));
    }
    EnvVar scene("MORVEK_SCENE_SAVES_MOVE", "1");
    // The argument tells whether an install is loaded. A call that comes too early is not counted
    // either, so the next one can still open the offer.
    sm::offer_if_due(false);
    EXPECT_FALSE(sm::open()) << "no install loaded";
    sm::offer_if_due(true);
    const auto* offer = std::get_if<sm::Offer>(&sm::STATE.slot());
    ASSERT_TRUE(offer);
    EXPECT_TRUE(offer->automatic);
    EXPECT_TRUE(sm::SHOWN.slot());
    // Closed by hand, which leaves the shown flag up. That flag alone holds back the next call.
    sm::STATE.slot() = sm::Closed{};
    sm::offer_if_due(true);
    EXPECT_FALSE(sm::open()) << "once a run";
    // From the options, with its flag clear.
    sm::open_from_settings();
    offer = std::get_if<sm::Offer>(&sm::STATE.slot());
    ASSERT_TRUE(offer);
    EXPECT_FALSE(offer->automatic);
}

TEST_F(SavesMove, NoStagedRunNoOffer) {
    // The scene variable by itself is not enough: the snapshot variable has to be there too for an
    // automatic offer.
    EnvVar scene("MORVEK_SCENE_SAVES_MOVE", "1");
    unsetenv("MORVEK_SNAPSHOT");
    sm::offer_if_due(true);
    EXPECT_FALSE(sm::open());
    EXPECT_EQ(sm::staged(), std::nullopt);
}

}  // namespace saves_tests
}  // namespace
