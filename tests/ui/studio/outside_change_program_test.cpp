// Changes other programs make to the package while the studio has it open,
// in the app's real task in an offscreen window over the fixture install, on
// a copy of the example package opened from the main menu's Editor entry,
// every key, click and typed character pushed into SDL's queue: an open
// file made unreadable or deleted, the package folder removed and copied
// back, a broken file repaired and an open one back from a link. Nothing
// another program wrote is saved over without a word, what it wrote is taken
// in, and what it deleted is kept as unsaved.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../shell/sdl_events.h"
#include "gfx/gui.h"
#include "runtime/i18n.h"
#include "studio_program.h"
#include "support/support.h"
#include "ui/shell/app/app.h"

namespace {
namespace studio_outside_change_program_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string REFUSED =
    "cannot save texts/en.toml: it changed on disk, and the change is not answered yet";
const std::string NOT_UTF8 =
    "cannot save texts/en.toml: it cannot be read on disk: the text is not valid UTF-8; your "
    "text is kept until it can";

// The calling thread's file accesses checked as nobody's while it lives, as
// a modder who is not root meets a file made unreadable.
class AsNobody {
  public:
    AsNobody() {
        if (::geteuid() != 0) return;
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
    ~AsNobody() {
        if (::geteuid() != 0) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
};

class OutsideChange : public studio_program::StudioProgram {
  protected:
    void type(std::string_view text) {
        for (const char c : text) {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            e.text.text[0] = c;
            sdl_events::push(e);
            frames(1);
        }
        frames(2);
    }
    // Some text drawn holds `part`.
    static bool drawn_with(std::string_view part) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.find(part) != std::string::npos) return true;
        return false;
    }
    // Frames for `time`, as the modder's other program takes its time.
    void frames_for(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            frames(1);
            std::this_thread::sleep_for(10ms);
        }
    }
    // The example package copied, the studio open on it in `lang`.
    void open_studio(std::string_view before = {}, const std::string& lang = "en") {
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
                 fs::copy_options::recursive);
        file = testing_support::read_file(texts());
        testing_support::write_file(texts(), std::string(before) + file);
        ASSERT_NO_FATAL_FAILURE(start(copy, lang));
        ASSERT_NO_FATAL_FAILURE(enter_studio());
    }
    // Frames until `done` holds, for at most `time` (a bound for a loaded
    // machine, not a measure: the wait ends as soon as it holds).
    template <class Done>
    void frames_until(Done done, std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end && !done()) {
            frames(1);
            std::this_thread::sleep_for(10ms);
        }
        frames(3);
    }
    // The drawer shown on its Output tab, or on its Problems tab.
    void drawer_on(bool output) {
        frames(1);
        if (screen().drawer && screen().drawer_flag == output) return;
        const char* tab = output ? "drawer-output" : "drawer-problems";
        ASSERT_TRUE(screen().drawn.contains(tab));
        const auto [x, y] = screen().drawn.at(tab);
        town_program::click(*task, {x, y});
        frames(2);
    }
    // The Script tab on `texts/en.toml`, an unsaved character typed at its
    // end.
    void type_in_script() {
        ASSERT_NO_FATAL_FAILURE(click_text("en.toml"));
        frames(2);
        ASSERT_TRUE(screen().script_doc);
        ASSERT_NO_FATAL_FAILURE(click_text("[welcome]"));
        chord(SDLK_END, {SDLK_LCTRL});
        type("#");
    }
    fs::path texts() const { return copy / "texts/en.toml"; }

    std::string file;  // the example's texts/en.toml
};

// A line with a byte that is not UTF-8 appended to the open file from
// outside: the studio says it cannot read it, and Ctrl+S over typing is
// refused until the file reads again.
TEST_F(OutsideChange, AnUnreadableChangeIsNotSavedOver) {
    ASSERT_NO_FATAL_FAILURE(open_studio());
    ASSERT_NO_FATAL_FAILURE(type_in_script());
    const std::string theirs = file + "bad = \"\xff\"\n";
    testing_support::write_file(texts(), theirs);
    frames_for(700ms);
    type("x");
    chord(SDLK_s, {SDLK_LCTRL});
    frames(3);
    EXPECT_EQ(testing_support::read_file(texts()), theirs);
    EXPECT_TRUE(drawn(NOT_UTF8));
    EXPECT_TRUE(drawn("cannot read texts/en.toml: the text is not valid UTF-8"));
    EXPECT_TRUE(screen().ws.any_dirty());

    // The file readable again: the usual question, and its answer saves.
    const std::string mended = file + "# mended\n";
    testing_support::write_file(texts(), mended);
    frames_for(700ms);
    ASSERT_EQ(screen().conflicts.size(), 1u);
    EXPECT_TRUE(drawn("texts/en.toml changed on disk"));
    ASSERT_TRUE(screen().drawn.contains("keep-mine"));
    const auto [x, y] = screen().drawn.at("keep-mine");
    town_program::click(*task, {x, y});
    frames(2);
    chord(SDLK_s, {SDLK_LCTRL});
    frames(3);
    EXPECT_EQ(testing_support::read_file(texts()), file + "#x");
}

// The package folder removed and copied back while the studio has it open,
// then a comment appended to the open file from outside: Ctrl+S at once is
// refused, and a moment later the studio asks about the change it saw;
// Ctrl+S a second later finds the question already asked.
class FolderMadeAgain : public OutsideChange, public ::testing::WithParamInterface<bool> {};

TEST_P(FolderMadeAgain, AndTheChangeInItIsKept) {
    const bool at_once = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_studio());
    ASSERT_NO_FATAL_FAILURE(type_in_script());
    fs::remove_all(copy);
    frames_for(400ms);
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
             fs::copy_options::recursive);
    frames_for(400ms);
    const std::string theirs = file + "# theirs\n";
    testing_support::write_file(texts(), theirs);
    if (!at_once) frames_for(1000ms);
    chord(SDLK_s, {SDLK_LCTRL});
    frames(3);
    if (at_once) {
        EXPECT_TRUE(drawn(REFUSED));
        frames_for(700ms);
    }
    EXPECT_EQ(screen().conflicts.size(), 1u);
    EXPECT_TRUE(drawn("texts/en.toml changed on disk"));
    EXPECT_EQ(testing_support::read_file(texts()), theirs);
}

INSTANTIATE_TEST_SUITE_P(Saves, FolderMadeAgain, ::testing::Values(true, false),
                         [](const auto& run) {
                             return std::string(run.param ? "AtOnce" : "ASecondLater");
                         });

// A stray byte at the start of `texts/en.toml` (not open), a Title typed
// and refused, then the file repaired from outside: the package is built
// again, so the problem goes and the dialog's fields show the file's texts.
TEST_F(OutsideChange, ARepairedFileIsBuiltAgain) {
    ASSERT_NO_FATAL_FAILURE(open_studio("\xff"));
    EXPECT_TRUE(drawn_with("not UTF-8 text"));
    chord(SDLK_2, {SDLK_LALT});
    ASSERT_NO_FATAL_FAILURE(click_text(i18n::tr("Dialogs")));
    frames(3);
    const auto title = drawn(i18n::tr("Title"));
    const auto text = drawn(i18n::tr("Text"));
    ASSERT_TRUE(title && text);
    click({title->x + 6, (title->y + text->y) / 2 - title->ascent / 2});
    type("Hi");
    ASSERT_NO_FATAL_FAILURE(click_text(i18n::tr("Speaker")));
    settle();
    EXPECT_TRUE(drawn_with("Not written: "));
    EXPECT_FALSE(drawn("Welcome"));
    EXPECT_TRUE(drawn_with("not UTF-8 text"));

    testing_support::write_file(texts(), file);
    const auto end = std::chrono::steady_clock::now() + 1200ms;
    while (std::chrono::steady_clock::now() < end &&
           (drawn_with("not UTF-8 text") || !drawn("Welcome"))) {
        frames(1);
        std::this_thread::sleep_for(10ms);
    }
    frames(3);
    EXPECT_FALSE(drawn_with("not UTF-8 text"));
    EXPECT_TRUE(drawn("Welcome"));
    EXPECT_FALSE(drawn("Hi"));
    EXPECT_FALSE(drawn_with("Not written: "));
    EXPECT_TRUE(drawn_with("Raiders have camped"));
    EXPECT_TRUE(drawn("I will deal with them."));
    EXPECT_TRUE(drawn("Tell me more later."));
}

// The open `texts/en.toml`, a character typed at its end and not saved, made
// a link out of the package, then a regular file again with its saved text:
// the problem the link gave goes within about a second, and the typing stays
// unsaved.
TEST_F(OutsideChange, AFileBackFromALinkIsBuiltAgain) {
    const std::string link = "a symbolic link out of the package folder";
    ASSERT_NO_FATAL_FAILURE(open_studio());
    ASSERT_NO_FATAL_FAILURE(type_in_script());
    const fs::path outside = window.dir / "outside.toml";
    testing_support::write_file(outside, file);
    fs::remove(texts());
    fs::create_symlink(outside, texts());
    const auto until = [&](bool shown, std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end && drawn_with(link) != shown) {
            frames(1);
            std::this_thread::sleep_for(10ms);
        }
        frames(3);
    };
    until(true, 1500ms);
    ASSERT_TRUE(drawn_with(link));

    fs::remove(texts());
    testing_support::write_file(texts(), file);
    until(false, 1000ms);
    EXPECT_FALSE(drawn_with(link));
    EXPECT_TRUE(drawn("#")) << "the typing";
    EXPECT_TRUE(drawn(i18n::tr("Unsaved changes")));
    EXPECT_EQ(testing_support::read_file(texts()), file);
}

// A package that does not load, then F7: the Check line names the failure
// in place of a count, and Problems has it as an error of the file it names
// (of the package when it names none) until the package loads again.
struct LoadRow {
    const char* name;
    const char* error;  // what the load says
    const char* file;   // the Problems row's file; "" the package's
    // A small file written at the package's root and listed first; its name
    // may stand in the error's words.
    const char* beside = "";
};

class NotLoaded : public OutsideChange, public ::testing::WithParamInterface<LoadRow> {};

TEST_P(NotLoaded, CheckSaysSoAndProblemsListIt) {
    const LoadRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_studio());
    if (*row.beside) {
        testing_support::write_file(copy / row.beside, "");
        const auto& listed = screen().ws.entries;
        frames_until(
            [&] { return std::find(listed.begin(), listed.end(), row.beside) != listed.end(); },
            30000ms);
    }
    const bool big = std::string_view(row.name) != "FoldersTooDeep";
    fs::path made;
    if (big) {
        // Sparse: its size alone is over the bound.
        made = copy / row.file;
        testing_support::write_file(made, "");
        fs::resize_file(made, 34u << 20);
    } else {
        made = copy / "d";
        fs::path folder = copy;
        for (int depth = 0; depth < 34; ++depth) folder /= "d";
        fs::create_directories(folder);
        testing_support::write_file(folder / "x.toml", "");
    }
    frames_for(700ms);
    chord(SDLK_F7, {});
    const std::string line =
        i18n::fill(i18n::tr("Check: the package could not be loaded: {error}"), {{"error", ""}});
    ASSERT_NO_FATAL_FAILURE(drawer_on(true));
    frames_until([&] { return drawn_with(line); }, 30000ms);
    EXPECT_TRUE(drawn_with(line + row.error));
    EXPECT_FALSE(drawn_with("Check: 0 errors"));

    ASSERT_NO_FATAL_FAILURE(drawer_on(false));
    const auto error = drawn(i18n::tr("Error"));
    ASSERT_TRUE(error) << "an Error row";
    EXPECT_TRUE(drawn_with(row.error));
    if (*row.file) {
        const auto file = drawn(row.file);
        ASSERT_TRUE(file) << row.file;
        EXPECT_NEAR(file->y, error->y, 2.0f) << "the row's file";
    }

    // The package loads again: the row goes.
    fs::remove_all(made);
    frames_until([&] { return !drawn_with(row.error); }, 30000ms);
    EXPECT_FALSE(drawn_with(row.error));
}

INSTANTIATE_TEST_SUITE_P(
    Check, NotLoaded,
    ::testing::Values(LoadRow{"FileOver32MiB", "theme.ogg is larger than 32 MiB", "theme.ogg"},
                      LoadRow{"FoldersTooDeep", "the package's folders nest deeper than", ""},
                      LoadRow{"BesideAFileNamedLarger", "x.ogg is larger than 32 MiB", "x.ogg",
                              "larger"}),
    [](const auto& run) { return std::string(run.param.name); });

// The open `texts/en.toml`, a character typed and its build in, made a link
// out of the package or unreadable: Problems shows the link within about a
// second with no edit, and Save all is refused for what is so, in the
// studio's language, with no question about a change, the typing kept and
// the file as it was.
struct RefusedRow {
    const char* name;
    bool link;  // else made unreadable (mode 000)
    const char* lang;
    const char* refused;  // the Output line, {error} the system's reason
};

class TrueReason : public OutsideChange, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(TrueReason, ARefusedSaveGivesIt) {
    const RefusedRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_studio({}, row.lang));
    ASSERT_NO_FATAL_FAILURE(type_in_script());
    settle();
    const fs::path outside = window.dir / "outside.toml";
    const std::string refused = i18n::fill(row.refused, {{"error", std::strerror(EACCES)}});
    std::optional<AsNobody> nobody;
    if (row.link) {
        testing_support::write_file(outside, file);
        fs::rename(texts(), window.dir / "moved.toml");
        fs::create_symlink(outside, texts());
        const std::string link = "a symbolic link out of the package folder";
        ASSERT_NO_FATAL_FAILURE(drawer_on(false));
        frames_until([&] { return drawn_with(link); }, 30000ms);
        EXPECT_TRUE(drawn_with(link)) << "Problems shows the link";
    } else {
        // The package's folders open to nobody, the file to no one.
        fs::permissions(window.dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
        fs::permissions(texts(), fs::perms::none);
        nobody.emplace();
        frames_for(700ms);
    }
    chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT});
    frames(3);
    ASSERT_NO_FATAL_FAILURE(drawer_on(true));
    EXPECT_TRUE(drawn(refused)) << refused;
    EXPECT_FALSE(drawn_with("not answered yet"));
    EXPECT_TRUE(screen().conflicts.empty());
    EXPECT_TRUE(drawn(i18n::tr("Unsaved changes")));
    nobody.reset();
    if (row.link) {
        EXPECT_TRUE(fs::is_symlink(texts()));
        EXPECT_EQ(testing_support::read_file(outside), file);
    } else {
        fs::permissions(texts(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(testing_support::read_file(texts()), file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, TrueReason,
    ::testing::Values(
        RefusedRow{"Link", true, "en",
                   "cannot save texts/en.toml: it is a link out of the package"},
        RefusedRow{"Unreadable", false, "en",
                   "cannot save texts/en.toml: it cannot be read on disk: {error}; your text is "
                   "kept until it can"},
        RefusedRow{"LinkInRussian", true, "ru",
                   "не удаётся сохранить texts/en.toml: это ссылка за пределы пакета"},
        RefusedRow{"UnreadableInRussian", false, "ru",
                   "не удаётся сохранить texts/en.toml: файл на диске не читается: {error}; ваш "
                   "текст останется здесь, пока файл снова не станет читаемым"}),
    [](const auto& run) { return std::string(run.param.name); });

// The field holding the keyboard while another program changes what it
// shows: it shows the file, and a save writes only what it shows.
class HeldField : public OutsideChange {
  protected:
    // The example package copied with `file` (package-relative) holding
    // `text`, the studio open on it.
    void open_with(const std::string& path, const std::string& text) {
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
                 fs::copy_options::recursive);
        testing_support::write_file(copy / path, text);
        ASSERT_NO_FATAL_FAILURE(start(copy, "en"));
        ASSERT_NO_FATAL_FAILURE(enter_studio());
    }
    // `path`'s text with `from` put as `to`, as another program writes it.
    std::string write_over(const std::string& path, std::string_view from, std::string_view to) {
        std::string text = testing_support::read_file(copy / path);
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        testing_support::write_file(copy / path, text);
        return text;
    }
    // Frames until the log has a line holding `part` (the studio has taken
    // the change in).
    void until_logged(std::string_view part) {
        const auto logged = [&] {
            const auto& log = screen().log;
            return std::any_of(log.begin(), log.end(), [&](const std::string& l) {
                return l.find(part) != std::string::npos;
            });
        };
        frames_until(logged, 30000ms);
        ASSERT_TRUE(logged()) << part;
    }
    void click_at(const char* button) {
        ASSERT_TRUE(screen().drawn.contains(button)) << button;
        const auto [x, y] = screen().drawn.at(button);
        town_program::click(*task, {x, y});
        frames(3);
    }
};

struct ScriptRow {
    const char* name;
    const char* path;
    const char* from;  // a line of the file, clicked into
    const char* to;    // what another program makes of it
};

class ScriptHeld : public HeldField, public ::testing::WithParamInterface<ScriptRow> {};

// The caret in the Script tab, nothing typed, the line changed on disk: the
// tab shows the change, clean, and Ctrl+S leaves it.
TEST_P(ScriptHeld, ShowsTheChangeAndSavesIt) {
    const ScriptRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_studio());
    const std::string name = fs::path(row.path).filename().string();
    ASSERT_NO_FATAL_FAILURE(click_text(name));
    frames(2);
    ASSERT_NO_FATAL_FAILURE(click_text(row.from));
    ASSERT_TRUE(gfx::gui::want_text_input()) << "the caret in the tab";
    const std::string theirs = write_over(row.path, row.from, row.to);
    ASSERT_NO_FATAL_FAILURE(until_logged(std::string(row.path) + " changed on disk: reloaded"));
    EXPECT_TRUE(drawn(row.to));
    EXPECT_FALSE(drawn(row.from));
    EXPECT_TRUE(drawn(name));
    EXPECT_FALSE(drawn(name + " (*)"));
    EXPECT_FALSE(drawn(i18n::tr("Unsaved changes")));
    EXPECT_TRUE(gfx::gui::want_text_input()) << "the caret still in the tab";
    chord(SDLK_s, {SDLK_LCTRL});
    frames(3);
    EXPECT_EQ(testing_support::read_file(copy / row.path), theirs);
    EXPECT_TRUE(drawn(row.to));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScriptHeld,
    ::testing::Values(ScriptRow{"Map", "maps/meadow/map.toml", "gold = 500", "gold = 800"},
                      ScriptRow{"Texts", "texts/en.toml", "win = \"The meadow is safe again.\"",
                                "win = \"The meadow is safe for good.\""}),
    [](const auto& run) { return std::string(run.param.name); });

// Typing in the Script tab, then the file changed on disk: the question,
// and its answer holds: Reload shows the disk's text, clean; Keep mine keeps
// the typing, and Ctrl+S writes it.
class ScriptAnswered : public HeldField, public ::testing::WithParamInterface<bool> {};

TEST_P(ScriptAnswered, TheAnswerHolds) {
    const bool reload = GetParam();
    const std::string line = "win = \"The meadow is safe again.\"";
    const std::string changed = "win = \"The meadow is safe for good.\"";
    ASSERT_NO_FATAL_FAILURE(open_studio());
    ASSERT_NO_FATAL_FAILURE(type_in_script());
    const std::string theirs = write_over("texts/en.toml", line, changed);
    frames_until([&] { return !screen().conflicts.empty(); }, 30000ms);
    ASSERT_EQ(screen().conflicts.size(), 1u);
    EXPECT_TRUE(drawn("texts/en.toml changed on disk"));
    EXPECT_TRUE(drawn(i18n::tr("Reload")));
    EXPECT_TRUE(drawn(i18n::tr("Keep mine")));
    ASSERT_NO_FATAL_FAILURE(click_at(reload ? "reload" : "keep-mine"));
    EXPECT_TRUE(screen().conflicts.empty());
    EXPECT_EQ(drawn(changed).has_value(), reload);
    EXPECT_EQ(drawn(line).has_value(), !reload);
    EXPECT_EQ(drawn("#").has_value(), !reload) << "the typing";
    EXPECT_EQ(drawn("en.toml (*)").has_value(), !reload);
    EXPECT_EQ(drawn(i18n::tr("Unsaved changes")).has_value(), !reload);
    chord(SDLK_s, {SDLK_LCTRL});
    frames(3);
    EXPECT_EQ(testing_support::read_file(texts()), reload ? theirs : file + "#");
}

INSTANTIATE_TEST_SUITE_P(Answers, ScriptAnswered, ::testing::Values(true, false),
                         [](const auto& run) {
                             return std::string(run.param ? "Reload" : "KeepMine");
                         });

// A hero's gold the game cannot take, written outside the studio: its
// Problems row puts the caret in the Script tab on its line, another program
// mends the line, and the tab shows the mend; Ctrl+S leaves it.
TEST_F(HeldField, AMendAfterAProblemsRowIsShownAndKept) {
    const std::string map = "maps/meadow/map.toml";
    std::string text = testing_support::read_file(testing_support::source_dir() /
                                                  "examples/packs/hello-story" / map);
    text.replace(text.find("gold = 500"), 10, "gold = -1");
    ASSERT_NO_FATAL_FAILURE(open_with(map, text));
    ASSERT_NO_FATAL_FAILURE(drawer_on(false));
    ASSERT_NO_FATAL_FAILURE(click_text(map + ":9"));
    frames(3);
    ASSERT_TRUE(drawn("gold = -1"));
    ASSERT_TRUE(gfx::gui::want_text_input()) << "the caret in the tab";
    const std::string theirs = write_over(map, "gold = -1", "gold = 700");
    ASSERT_NO_FATAL_FAILURE(until_logged(map + " changed on disk: reloaded"));
    EXPECT_TRUE(drawn("gold = 700"));
    EXPECT_FALSE(drawn("gold = -1"));
    EXPECT_FALSE(drawn("map.toml (*)"));
    chord(SDLK_s, {SDLK_LCTRL});
    frames(3);
    EXPECT_EQ(testing_support::read_file(copy / map), theirs);
}

// The purse's "Give gold" clicked into, its value changed on disk, a click
// elsewhere: with nothing typed the field shows the disk's value and nothing
// is marked or saved over it; a value typed first is written.
class GiveGold : public HeldField, public ::testing::WithParamInterface<const char*> {};

TEST_P(GiveGold, TakesTheDisksValueUnlessTyped) {
    const std::string typed = GetParam();
    const std::string story = "triggers/story.toml";
    ASSERT_NO_FATAL_FAILURE(open_studio());
    chord(SDLK_2, {SDLK_LALT});
    frames(2);
    ASSERT_NO_FATAL_FAILURE(click_text("purse"));
    frames(3);
    ASSERT_NO_FATAL_FAILURE(click_text("100"));
    ASSERT_TRUE(gfx::gui::want_text_input()) << "the caret in Give gold";
    if (!typed.empty()) {
        chord(SDLK_END, {});
        for (int i = 0; i < 3; ++i) chord(SDLK_BACKSPACE, {});
        type(typed);
    }
    // The form reads the file as it draws.
    const std::string theirs = write_over(story, "give_gold = 100", "give_gold = 150");
    frames(3);
    ASSERT_NO_FATAL_FAILURE(click_text("purse"));
    settle();
    frames(3);
    const std::string shown = typed.empty() ? "150" : typed;
    EXPECT_TRUE(drawn(shown)) << shown;
    EXPECT_FALSE(drawn("100"));
    EXPECT_EQ(drawn(i18n::tr("Unsaved changes")).has_value(), !typed.empty());
    chord(SDLK_s, {SDLK_LCTRL});
    frames(3);
    const std::string saved = testing_support::read_file(copy / story);
    if (typed.empty())
        EXPECT_EQ(saved, theirs);
    else
        EXPECT_NE(saved.find("give_gold = " + typed), std::string::npos) << saved;
}

INSTANTIATE_TEST_SUITE_P(Typed, GiveGold, ::testing::Values("", "120"), [](const auto& run) {
    return std::string(*run.param ? "Typed" : "NothingTyped");
});

// `maps/meadow/map.toml` and `texts/en.toml` open in Script tabs, nothing
// typed, each deleted from outside: Output names each and its tab is marked
// unsaved. Save all then writes each back as the tab shows it; with nothing
// saved, leaving asks and F5 says the unsaved edits are not in the game.
enum class Gone : std::uint8_t {
    REMOVED,
    FOLDER_MOVED,  // `texts/` moved out of the package, the map file removed
    SAVED_AT_ONCE  // both removed and Save all before the watcher's report settles
};
enum class Then : std::uint8_t { SAVE_ALL, LEAVE, PLAY };

struct GoneRow {
    const char* name;
    Gone gone;
    Then then;
    const char* lang = "en";
    const char* said = "{path} was deleted on disk: its text is kept here; save to write it again";
};

class DeletedOutside : public HeldField, public ::testing::WithParamInterface<GoneRow> {};

TEST_P(DeletedOutside, IsKeptAsUnsaved) {
    const GoneRow& row = GetParam();
    const std::vector<std::string> paths{"maps/meadow/map.toml", "texts/en.toml"};
    std::optional<testing_support::EnvVar> no_install;
    if (row.then == Then::PLAY)
        no_install.emplace("MORVEK_KA_DIR", (window.dir / "no-install").string());
    ASSERT_NO_FATAL_FAILURE(open_studio({}, row.lang));
    std::vector<std::string> texts;
    for (const std::string& path : paths) {
        texts.push_back(testing_support::read_file(copy / path));
        ASSERT_NO_FATAL_FAILURE(click_text(fs::path(path).filename().string()));
        frames(2);
    }
    ASSERT_EQ(screen().ws.docs.size(), 2u);
    ASSERT_FALSE(drawn(i18n::tr("Unsaved changes")));

    if (row.gone == Gone::FOLDER_MOVED) {
        fs::rename(copy / "texts", window.dir / "texts");
        fs::remove(copy / paths[0]);
    } else {
        for (const std::string& path : paths) fs::remove(copy / path);
    }
    if (row.gone == Gone::SAVED_AT_ONCE) chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT});
    for (const std::string& path : paths)
        ASSERT_NO_FATAL_FAILURE(until_logged(i18n::fill(row.said, {{"path", path}})));
    ASSERT_NO_FATAL_FAILURE(drawer_on(true));
    for (const std::string& path : paths) {
        EXPECT_TRUE(drawn(i18n::fill(row.said, {{"path", path}}))) << path;
        if (row.gone != Gone::SAVED_AT_ONCE) {
            EXPECT_TRUE(drawn(fs::path(path).filename().string() + " (*)")) << path;
            EXPECT_FALSE(fs::exists(copy / path)) << path;
        }
    }
    EXPECT_EQ(drawn(i18n::tr("Unsaved changes")).has_value(), row.gone != Gone::SAVED_AT_ONCE);

    switch (row.then) {
        case Then::SAVE_ALL:
            if (row.gone != Gone::SAVED_AT_ONCE) chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT});
            // The watcher's reports of the writes taken in.
            frames_until([&] { return screen().pending.empty(); }, 30000ms);
            EXPECT_TRUE(drawn(i18n::tr("All files saved.")));
            EXPECT_FALSE(drawn(i18n::tr("Unsaved changes")));
            EXPECT_TRUE(screen().conflicts.empty());
            for (std::size_t i = 0; i < paths.size(); ++i) {
                const std::string name = fs::path(paths[i]).filename().string();
                EXPECT_EQ(testing_support::read_file(copy / paths[i]), texts[i]) << paths[i];
                EXPECT_EQ(screen().ws.text_of(paths[i]).value_or(""), texts[i])
                    << "shown: " << paths[i];
                EXPECT_TRUE(drawn(name)) << name;
                EXPECT_FALSE(drawn(name + " (*)")) << name;
            }
            break;
        case Then::LEAVE:
            ASSERT_NO_FATAL_FAILURE(click_at("exit"));
            EXPECT_TRUE(drawn(i18n::tr("Save the changed files before leaving?")));
            EXPECT_EQ(task->app().screen.id(), ui::ScreenId::Studio);
            break;
        case Then::PLAY:
            chord(SDLK_F5, {});
            frames(2);
            EXPECT_TRUE(
                drawn(i18n::tr("Playing the saved files; unsaved edits are not in the game.")));
            EXPECT_TRUE(drawn(i18n::tr("Playing needs the game's install (MORVEK_KA_DIR).")));
            break;
    }
    if (row.then != Then::SAVE_ALL) {
        for (const std::string& path : paths) EXPECT_FALSE(fs::exists(copy / path)) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeletedOutside,
    ::testing::Values(
        GoneRow{"RemovedThenSaveAll", Gone::REMOVED, Then::SAVE_ALL},
        GoneRow{"RemovedThenLeave", Gone::REMOVED, Then::LEAVE},
        GoneRow{"RemovedThenPlay", Gone::REMOVED, Then::PLAY},
        GoneRow{"FolderMovedThenSaveAll", Gone::FOLDER_MOVED, Then::SAVE_ALL},
        GoneRow{"SavedAtOnce", Gone::SAVED_AT_ONCE, Then::SAVE_ALL},
        GoneRow{"RemovedThenSaveAllInRussian", Gone::REMOVED, Then::SAVE_ALL, "ru",
                "{path} удалён на диске: его текст остаётся здесь; сохраните, чтобы записать "
                "файл снова"}),
    [](const auto& run) { return std::string(run.param.name); });

}  // namespace studio_outside_change_program_tests
}  // namespace
