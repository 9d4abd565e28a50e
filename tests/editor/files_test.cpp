/*
 * Tests how a map gets from a typed name to a file on disk, against real files in a temporary
 * folder made afresh where a test needs one. `file_name` cleans the typed name, `existing_case`
 * finds a file that already has it in another case, `plan_save` settles the path or answers with a
 * `SaveBlock`, and `write_atomically` writes the bytes under a temporary name and renames them
 * into place. The folder listings after a write matter as much as the contents, since they show
 * whether the temporary file was left behind.
 */
#include "editor/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
namespace sb = editor::files::save_block;
using editor::files::Confirmed;
using editor::files::Path;
using editor::files::SaveBlock;
using Planned = base::Result<Path, SaveBlock>;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Copies the characters, so the result does not depend on the text it came from.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Hidden files are listed as well, so a forgotten temporary file shows up. The names are sorted
// because a directory iterator promises no order.
std::vector<std::string> names_in(const Path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs in `dir` as the working folder, going back afterwards.
class InFolder {
  public:
    // `back_` is filled before the body changes the folder. The working folder belongs to the
    // whole process, so nothing else may rely on it while this object lives.
    explicit InFolder(const Path& dir) : back_(fs::current_path()) { fs::current_path(dir); }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~InFolder() { fs::current_path(back_); }
    // A second copy would switch the folder back once more, at some other moment.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    Path back_;
};

// --- Writing --------------------------------------------------------------------

TEST(WriteAtomically, MakesTheFoldersAndLeavesOnlyTheTarget) {
    TempDir dir;
    // Neither `a` nor `b` exists yet.
    const Path target = dir / "a/b/c.KAm";
    ASSERT_TRUE(editor::files::write_atomically(target, bytes("map one")));
    EXPECT_EQ(read_file(target), "map one");
    EXPECT_EQ(names_in(dir / "a/b"), std::vector<std::string>{"c.KAm"});

    // Shorter than the first text, so any remainder of the old contents would show.
    ASSERT_TRUE(editor::files::write_atomically(target, bytes("two")));
    EXPECT_EQ(read_file(target), "two");
    EXPECT_EQ(names_in(dir / "a/b"), std::vector<std::string>{"c.KAm"});

    // No bytes at all is a valid write: it leaves an empty file and is not refused.
    ASSERT_TRUE(editor::files::write_atomically(target, {}));
    EXPECT_EQ(read_file(target), "");
}

TEST(WriteAtomically, AFailedRenameRemovesTheTemporaryFile) {
    TempDir dir;
    const Path target = dir / "a/b/c.KAm";
    // The target is itself a folder with something in it, so the data can be written but the
    // rename over it cannot succeed.
    fs::create_directories(target);
    write_file(target / "inside", "kept");
    const auto result = editor::files::write_atomically(target, bytes("map"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error());
    // `c.KAm` is still that folder; the temporary file beside it has to be gone.
    EXPECT_EQ(names_in(dir / "a/b"), std::vector<std::string>{"c.KAm"});
    EXPECT_EQ(read_file(target / "inside"), "kept");
}

TEST(WriteAtomically, ATargetWithoutAFileNameIsRefused) {
    TempDir dir;
    // A path that ends in a slash has an empty file name.
    const auto result = editor::files::write_atomically(dir / "a/", bytes("map"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), std::error_code(EINVAL, std::generic_category()));
    // `is_empty` throws for a missing folder, so this also shows that `a` was made before the
    // refusal.
    EXPECT_TRUE(fs::is_empty(dir / "a"));
}

TEST(WriteAtomically, ABareNameGoesToTheWorkingFolder) {
    TempDir dir;
    // Declared after `dir`, so it is destroyed first and the process has left the folder by the
    // time `dir` goes away.
    const InFolder here(dir.path());
    // A bare name has an empty parent path, which must not count as a folder that cannot be made.
    ASSERT_TRUE(editor::files::write_atomically("x.bin", bytes("bare")));
    EXPECT_EQ(read_file(dir / "x.bin"), "bare");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"x.bin"});
    // The temporary file is named there too: a folder in its way fails the write.
    fs::create_directories(dir / ".y.bin.morvek-tmp/full");
    EXPECT_FALSE(editor::files::write_atomically("y.bin", bytes("y")));
    EXPECT_FALSE(fs::exists(dir / "y.bin"));
}

TEST(WriteAtomically, AFolderThatCannotBeMadeFails) {
    TempDir dir;
    // A regular file stands where the parent folder would have to be.
    write_file(dir / "file", "not a folder");
    const auto result = editor::files::write_atomically(dir / "file/c.KAm", bytes("map"));
    ASSERT_FALSE(result);
    EXPECT_EQ(read_file(dir / "file"), "not a folder");
}

TEST(WriteAtomically, AStaleTemporaryFileOrLinkIsNotWrittenThrough) {
    TempDir dir;
    const Path target = dir / "Castle.KAm";
    // Must match the name the writer uses, a dot before the file name and the suffix after it, or
    // the links below stand in nobody's way.
    const Path temp = dir / ".Castle.KAm.morvek-tmp";
    write_file(dir / "elsewhere", "precious");
    // A link planted where the temporary file goes, and a hard link to another file.
    fs::create_symlink(dir / "elsewhere", temp);
    // Opening the temporary name as it stands would follow the link and overwrite "elsewhere".
    ASSERT_TRUE(editor::files::write_atomically(target, bytes("castle")));
    EXPECT_EQ(read_file(target), "castle");
    EXPECT_EQ(read_file(dir / "elsewhere"), "precious");

    // `create_hard_link` throws if the name is taken, so this line also needs the first write to
    // have removed the symbolic link. A hard link shares its data with the other file, so
    // truncating it would destroy "precious"; the name has to be removed instead.
    fs::create_hard_link(dir / "elsewhere", temp);
    ASSERT_TRUE(editor::files::write_atomically(target, bytes("castle 2")));
    EXPECT_EQ(read_file(target), "castle 2");
    EXPECT_EQ(read_file(dir / "elsewhere"), "precious");
    EXPECT_FALSE(fs::exists(temp));
}

TEST(WriteAtomically, ThreadsWritingOneTargetTakeTurns) {
    TempDir dir;
    const Path target = dir / "shared.bin";
    constexpr int THREADS = 6;
    constexpr int WRITES = 25;
    std::vector<std::vector<std::uint8_t>> payloads;
    // Each thread has its own letter and its own length, 20000 to 20005 bytes, so a mix of two
    // writes equals none of the payloads.
    for (int t = 0; t < THREADS; ++t) payloads.emplace_back(20000 + t, std::uint8_t('a' + t));
    // One counter per thread: no two threads touch the same element, so no lock is needed.
    std::vector<int> failures(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // `t` is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < WRITES; ++i) {
                if (!editor::files::write_atomically(target, payloads[t])) ++failures[t];
            }
        });
    }
    // The counters and the file may be read only after every thread has ended.
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(THREADS, 0));
    const std::string got = read_file(target);
    // Which thread writes last is open, so any one payload will do as long as it is whole.
    EXPECT_TRUE(std::any_of(payloads.begin(), payloads.end(),
                            [&](const auto& p) { return got == std::string(p.begin(), p.end()); }));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"shared.bin"});
}

// --- The user's maps folder --------------------------------------------------------

TEST(UserMapsDir, VariableOrConfigurationFolder) {
    TempDir dir;
    // Makes the fallback folder a known one instead of that of whoever runs the tests.
    const testing_support::EnvVar config("XDG_CONFIG_HOME", dir.path().string());
    {
        const testing_support::EnvVar maps("MORVEK_MAPS_DIR", "/srv/maps");
        // The variable wins over the configuration folder and is returned as it stands, with
        // nothing appended.
        EXPECT_EQ(editor::files::user_maps_dir(), Path("/srv/maps"));
    }
    // An empty value and no value at all both lead to the configuration folder.
    for (std::optional<std::string> value :
         {std::optional<std::string>(""), std::optional<std::string>()}) {
        const testing_support::EnvVar maps("MORVEK_MAPS_DIR", value);
        EXPECT_EQ(editor::files::user_maps_dir(), dir.path() / "morvek" / "maps");
    }
}

// --- Listing ---------------------------------------------------------------------

TEST(ListDir, MapFilesByName) {
    TempDir dir;
    // The ending counts in any case, but "e.KAmm" is another ending and ".KAm" has no name before
    // it. "a.b.kAM" loses just its last part and is listed as "a.b".
    for (const char* name : {"b.kam", "A.KAm", "c.txt", "e.KAmm", ".KAm", "a.b.kAM", "Z.KAm"})
        write_file(dir / name, "x");
    // A folder is skipped even when its name ends like a map's.
    fs::create_directories(dir / "d.KAm");
    const auto maps = editor::files::list_dir(dir.path());
    std::vector<std::string> names;
    for (const auto& m : maps) {
        names.push_back(m.name);
        EXPECT_EQ(m.path.parent_path(), dir.path());
    }
    // Byte order: capitals first.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Z", "a.b", "b"}));
    // The path keeps the spelling on disk, while the listed name drops the ending.
    EXPECT_EQ(maps[0].path, dir / "A.KAm");
    // A missing folder, or a file in its place, gives an empty list and no error.
    EXPECT_TRUE(editor::files::list_dir(dir / "missing").empty());
    EXPECT_TRUE(editor::files::list_dir(dir / "c.txt").empty());
}

// --- Names ---------------------------------------------------------------------------

TEST(FileName, TypedNames) {
    const std::string empty = "type a name for the map";
    // The name is trimmed, loses one ".kam" ending in any case, is trimmed again and gets ".KAm".
    // So "Castle .KAM" gives "Castle.KAm", and "Castle.KAm.KAm" comes out unchanged. The refusal
    // names the first forbidden character, '|' for "a|<>?", with control characters escaped.
    // U+0085 and U+009F are refused as controls, whereas U+00A0 is allowed inside a name.
    const struct {
        std::string_view typed;
        std::string want;  // the file name, or the refusal
        bool ok;
    } cases[] = {
        {"  Castle.kam  ", "Castle.KAm", true},
        {"Castle.KAm.KAm", "Castle.KAm.KAm", true},
        {"Castle", "Castle.KAm", true},
        {"Castle .KAM", "Castle.KAm", true},
        {"Castle.kamm", "Castle.kamm.KAm", true},
        {"Замок", "Замок.KAm", true},
        {"..", empty, false},
        {".", empty, false},
        {"", empty, false},
        {" .kam ", empty, false},
        {"\u3000 ", empty, false},
        {"a/b", "a map name cannot contain '/'", false},
        {"a\\b", "a map name cannot contain '\\\\'", false},
        {"a\"b", "a map name cannot contain '\"'", false},
        {"a:b*", "a map name cannot contain ':'", false},
        {"a|<>?", "a map name cannot contain '|'", false},
        {"a\tb", "a map name cannot contain '\\t'", false},
        {"a\x1b", "a map name cannot contain '\\u{1b}'", false},
        {"a\x7f", "a map name cannot contain '\\u{7f}'", false},
        {"a\u0085b", "a map name cannot contain '\\u{85}'", false},
        {"a\u009fb", "a map name cannot contain '\\u{9f}'", false},
        {"a\u00a0b", "a\u00a0b.KAm", true},
    };
    for (const auto& c : cases) {
        const auto got = editor::files::file_name(c.typed);
        if (c.ok) {
            EXPECT_EQ(got, c.want) << c.typed;
        } else {
            // Stops here if a bad name was accepted, since there would be no error to read.
            ASSERT_FALSE(got) << c.typed;
            EXPECT_EQ(got.error().message, c.want) << c.typed;
        }
    }
}

// --- Paths ---------------------------------------------------------------------------

TEST(IsInside, ComponentByComponent) {
    TempDir dir;
    fs::create_directories(dir / "maps/sub");
    fs::create_directories(dir / "mapsx");
    write_file(dir / "maps/sub/a.KAm", "x");
    fs::create_directory_symlink(dir / "maps", dir / "link");
    // "mapsx" begins with the text "maps" but is a different component, so comparing strings would
    // be wrong. A folder counts as inside itself. Links and ".." are resolved first, a file that
    // does not exist yet is still placed by its folder, and doubled or trailing slashes and "."
    // make no difference.
    const struct {
        Path path, folder;
        bool want;
    } cases[] = {
        {dir / "maps/sub/a.KAm", dir / "maps", true},
        {dir / "maps", dir / "maps", true},
        {dir / "mapsx", dir / "maps", false},
        {dir / "maps", dir / "maps/sub", false},
        {dir / "link/sub/a.KAm", dir / "maps", true},         // through the link
        {dir / "maps/sub/../../mapsx", dir / "maps", false},  // canonical
        {dir / "maps/new.KAm", dir / "maps", true},           // not there yet
        {dir / "mapsx/new.KAm", dir / "maps/", false},
        {"rel/maps//x.KAm", "rel/maps/", true},
        {"rel/./maps/x.KAm", "rel/maps", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editor::files::is_inside(c.path, c.folder), c.want)
            << c.path << " in " << c.folder;
    }
}

TEST(ExistingCase, ExactThenFirstMatch) {
    TempDir dir;
    write_file(dir / "castle.KAm", "x");
    write_file(dir / "Замок.kam", "x");
    EXPECT_EQ(editor::files::existing_case(dir.path(), "castle.KAm"), dir / "castle.KAm");
    // The answer is the name on disk, not the one asked for. On a file system that tells case
    // apart, saving under the asked name would leave two files.
    EXPECT_EQ(editor::files::existing_case(dir.path(), "Castle.KAm"), dir / "castle.KAm");
    // The name and the ending differ in case here, and the name is Cyrillic.
    EXPECT_EQ(editor::files::existing_case(dir.path(), "ЗАМОК.KAm"), dir / "Замок.kam");
    EXPECT_EQ(editor::files::existing_case(dir.path(), "fort.KAm"), std::nullopt);
    EXPECT_EQ(editor::files::existing_case(dir / "missing", "castle.KAm"), std::nullopt);
}

// --- Planning a save ---------------------------------------------------------------------

TEST(PlanSave, UserFolder) {
    TempDir dir;
    const Path user = dir / "user";
    fs::create_directories(user);
    write_file(user / "castle.KAm", "x");
    const std::optional<Path> none;

    // The arguments are the typed name, whether to save into the game's folder, the user's folder,
    // the game's folder, the document's own path and the questions already confirmed. A free name
    // gives the path straight away.
    EXPECT_EQ(editor::files::plan_save("Fort", false, user, none, none, {}), user / "Fort.KAm");
    // The question names "castle.KAm", the file that would really be replaced, not the typed
    // "Castle".
    EXPECT_EQ(editor::files::plan_save("Castle", false, user, none, none, {}),
              Planned(base::err(SaveBlock{sb::Replace{user / "castle.KAm"}})));
    // The third flag answers this question, and the path again has the spelling on disk.
    EXPECT_EQ(editor::files::plan_save("Castle", false, user, none, none, {false, false, true}),
              user / "castle.KAm");
    // The document's own file asks nothing, also by another spelling of its path.
    EXPECT_EQ(
        editor::files::plan_save("Castle", false, user, none, dir / "user/../user/castle.KAm", {}),
        user / "castle.KAm");
    // A game folder is given, but the save was not meant for it, so it is not used in place of the
    // missing user folder.
    EXPECT_EQ(editor::files::plan_save("Castle", false, none, user, none, {}),
              Planned(base::err(SaveBlock{sb::NoFolder{}})));
    // The refusal of `file_name` is passed on as `BadName`, with its text unchanged.
    const auto bad = editor::files::plan_save(" .. ", false, user, none, none, {});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), SaveBlock{sb::BadName{"type a name for the map"}});
    // A user folder not made yet.
    EXPECT_EQ(editor::files::plan_save("Fort", false, dir / "new", none, none, {}),
              dir / "new/Fort.KAm");
}

TEST(PlanSave, GameFolderAsksTwice) {
    TempDir dir;
    const Path game = dir / "game";
    fs::create_directories(game);
    write_file(game / "CASTLE.KAM", "shipped");
    // Typed as "Castle", the name must find this file despite its capitals.
    const Path t = game / "CASTLE.KAM";
    // Going into the game's folder is asked first, even if the file exists, and replacing a file
    // there second, each with its own flag. The third flag, for replacing in the user's folder,
    // does not answer the second question. "Fort" replaces nothing, so its first confirmation is
    // enough.
    const struct {
        std::string_view typed;
        Confirmed confirmed;
        std::optional<Path> save_path;
        Planned want;
    } cases[] = {
        {"Castle", {}, {}, base::err(SaveBlock{sb::IntoGameFolder{t}})},
        {"Castle", {true, false, false}, {}, base::err(SaveBlock{sb::ReplaceInGameFolder{t}})},
        // Its own file in the game's folder asks too.
        {"Castle", {true, false, true}, t, base::err(SaveBlock{sb::ReplaceInGameFolder{t}})},
        {"Castle", {true, true, false}, {}, t},
        {"Fort", {}, {}, base::err(SaveBlock{sb::IntoGameFolder{game / "Fort.KAm"}})},
        {"Fort", {true, false, false}, {}, game / "Fort.KAm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            editor::files::plan_save(c.typed, true, dir / "user", game, c.save_path, c.confirmed),
            c.want)
            << c.typed;
    }
    // With no game folder, no confirmation helps: there is nowhere to save.
    EXPECT_EQ(editor::files::plan_save("Castle", true, dir / "user", std::nullopt, std::nullopt,
                                       {true, true, true}),
              Planned(base::err(SaveBlock{sb::NoFolder{}})));
}

TEST(SaveBlock, Texts) {
    const Path p = "/maps/Castle.KAm";
    // The two refusals are plain statements with no flag in `Confirmed` to lift them. The three
    // below are questions, one for each flag, and show the full path so the user sees which file
    // is meant.
    EXPECT_EQ(editor::files::display(sb::BadName{"type a name for the map"}),
              "type a name for the map");
    EXPECT_EQ(editor::files::display(sb::NoFolder{}), "there is no folder to save into");
    EXPECT_EQ(editor::files::display(sb::IntoGameFolder{p}),
              "Save into the game's maps folder as /maps/Castle.KAm?");
    EXPECT_EQ(editor::files::display(sb::ReplaceInGameFolder{p}),
              "/maps/Castle.KAm already exists in the game's folder (it may be a shipped map). "
              "Replace it?");
    EXPECT_EQ(editor::files::display(sb::Replace{p}),
              "/maps/Castle.KAm already exists. Replace it?");
}

}  // namespace
