// The noon autosave: the full autosave, or only the map slot when the
// options window or the older game's option says autosaves are off.
#include "ui/session/autosave.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ka/preload.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "support/support.h"
#include "ui/games/saves/services.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/text/language.h"

namespace {

namespace fs = std::filesystem;
namespace chrome = ui::chrome;

// Much of what the autosave reads lives in slots shared by the whole program. The constructor
// empties them and the destructor does so again, so that no test sees the texts, overrides or
// claims of another.
class NoonAutosave : public ::testing::Test {
  protected:
    NoonAutosave() : save_dir("MORVEK_SAVE_DIR", saves.path().string()) {
        rules::save::clear_install();
        rules::save::forget_claims();
        *chrome::CHROME.slot().borrow() = std::nullopt;
        chrome::OPTION_OVERRIDES.slot().clear();
        ui::language::reset_for_tests();
        // The slot holds the address of a member of this fixture, so the destructor has to clear
        // it before the member is gone.
        chrome::detail::PRELOADER.slot() = &store;
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        // The map slot is named after the origin: "Valley" gives maps/valley.mvsave, in lower
        // case, the path slot_written looks for.
        game.origin = rules::save::MapRef{"Valley", 7};
    }
    ~NoonAutosave() override {
        // Must come first: a write still under way would otherwise land in the temporary folder
        // while it is being removed, or use state that is already cleared.
        rules::save::finish_pending_writes();
        *chrome::CHROME.slot().borrow() = std::nullopt;
        chrome::WARM.slot().clear();
        chrome::OPTION_OVERRIDES.slot().clear();
        chrome::detail::PRELOADER.slot() = nullptr;
        rules::save::forget_claims();
    }
    // Writes an install whose texts hold just this option, then makes it the current one. Without
    // a call to this there is no install at all, which is how the rows without a file are set up.
    void option(const std::string& value) {
        testing_support::write_file(install / "Rus_KovendarAges.ini",
                                    "[Options]\r\nOptValue8=" + value + "\r\n");
        chrome::set_install(install.path());
    }
    // A missing folder and an empty one both mean no autosave. Existence is asked first because
    // is_empty throws on a path that does not exist.
    bool autosaved() const {
        const fs::path dir = saves.path() / "auto";
        return fs::exists(dir) && !fs::is_empty(dir);
    }
    bool slot_written() const { return fs::exists(saves.path() / "maps" / "valley.mvsave"); }

    // The folder has to be declared before save_dir, whose value is taken from its path.
    testing_support::TempDir saves;
    testing_support::TempDir install;
    testing_support::EnvVar save_dir;
    ka::preload::Preloader store{std::make_shared<ka::preload::Seam>(), false};
    rules::game::Game game;
};

TEST_F(NoonAutosave, TheOptionAndItsOverrideChooseTheWrite) {
    struct Case {
        const char* name;
        std::optional<std::string> file;      // the texts' OptValue8; none: no install
        std::optional<std::string> override;  // the options window's
        bool full;
    };
    const Case cases[] = {
        {"no install", std::nullopt, std::nullopt, true},
        {"on", "1", std::nullopt, true},
        {"off", "0", std::nullopt, false},
        {"empty counts as missing", "", std::nullopt, true},
        {"override turns it on", "0", "1", true},
        {"override turns it off", "1", "0", false},
        {"no install, turned off", std::nullopt, "0", false},
        {"no install, turned on", std::nullopt, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the row before would make the checks pass by themselves, so both folders are
        // removed along with the texts and overrides.
        fs::remove_all(saves.path() / "auto");
        fs::remove_all(saves.path() / "maps");
        *chrome::CHROME.slot().borrow() = std::nullopt;
        chrome::OPTION_OVERRIDES.slot().clear();
        if (c.file) option(*c.file);
        // Set after the file, and it wins over it in both directions: file "0" with override "1"
        // saves in full, file "1" with "0" writes the map slot only.
        if (c.override) chrome::set_option_override(ui::autosave::OPTION_KEY, *c.override);
        EXPECT_EQ(ui::autosave::turned_off(), !c.full);
        ui::autosave::write(game, "Day 3", ui::saves::map_slot_only);
        // The write may still be pending when the call returns, so it is waited for before the
        // folders are looked at.
        rules::save::finish_pending_writes();
        EXPECT_EQ(autosaved(), c.full);
        EXPECT_TRUE(slot_written()) << "every noon writes the map's slot";
    }
}

// A folder that cannot be written: the failure is one "autosave: " line and
// the game goes on; a full autosave and a slot-only one alike.
TEST_F(NoonAutosave, AnUnwritableFolderLogsOneLine) {
    // "1" asks for the full autosave and "0" for the map slot alone.
    for (const char* value : {"1", "0"}) {
        SCOPED_TRACE(value);
        *chrome::CHROME.slot().borrow() = std::nullopt;
        option(value);
        fs::remove_all(saves.path() / "auto");
        fs::remove_all(saves.path() / "maps");
        // A plain file where a folder is needed stops the write even for root, whom permission
        // bits would not stop. Both places are blocked, so the full autosave can fail twice and
        // must still log once.
        testing_support::write_file(saves.path() / "auto", "not a folder");
        testing_support::write_file(saves.path() / "maps", "not a folder");
        // The capture stays open until the pending writes are finished, since the failure may be
        // logged only then.
        testing::internal::CaptureStderr();
        ui::autosave::write(game, "Day 3", ui::saves::map_slot_only);
        rules::save::finish_pending_writes();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("autosave: "), std::string::npos) << err;
        // The first and last places being equal means the text occurs exactly once; the check
        // before it rules out that it is missing altogether.
        EXPECT_EQ(err.find("autosave: "), err.rfind("autosave: ")) << err;
        EXPECT_TRUE(fs::is_regular_file(saves.path() / "auto"));
        EXPECT_TRUE(fs::is_regular_file(saves.path() / "maps"));
    }
    fs::remove(saves.path() / "auto");
    fs::remove(saves.path() / "maps");
}

// Without MORVEK_SAVE_DIR, XDG_CONFIG_HOME and HOME, for a user the password
// database does not know (a container started with a bare user id), there is
// no games folder: nothing is written and nothing is logged.
TEST_F(NoonAutosave, NoFolderWritesNothing) {
    // Either root, which can become another user, or a user already unknown to the database can
    // run this; others skip it.
    if (geteuid() != 0 && getpwuid(geteuid()) != nullptr) {
        GTEST_SKIP() << "needs a user without a password entry, which only root can become";
    }
    const fs::path former = saves.path();
    // The block runs in a child process, so the removed variables and the changed user do not
    // reach the other tests. Exit code 2 means the user could not be changed, 3 that a games
    // folder was found after all, and 0 with an empty error output is the pass.
    EXPECT_EXIT(
        {
            unsetenv("MORVEK_SAVE_DIR");
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("HOME");
            if (geteuid() == 0) {
                // Counts up from an arbitrary number until one has no entry, so a machine that
                // happens to use the first still works.
                uid_t unknown = 54321;
                while (getpwuid(unknown) != nullptr) ++unknown;
                if (setuid(unknown) != 0) std::_Exit(2);
            }
            if (rules::save::games_dir()) std::_Exit(3);
            ui::autosave::write(game, "Day 3", ui::saves::map_slot_only);
            rules::save::finish_pending_writes();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^$");
    // Looked at by the parent, since anything the child had written would be on the disk.
    EXPECT_TRUE(fs::is_empty(former));
}

}  // namespace
