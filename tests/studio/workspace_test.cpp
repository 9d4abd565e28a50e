// The workspace's files: opening, the accepted paths, reading, listing,
// creating and saving, over temporary package folders with links.
#include "studio/workspace.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "runtime/i18n.h"
#include "support/support.h"

namespace {
namespace workspace_test {

namespace fs = std::filesystem;
using studio::Workspace;

// Makes the parent folders first, so a test can name a nested path in one call.
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    testing_support::write_file(p, text);
}

// The package and the folder outside it are neighbours in one temporary folder, so a link or a
// ".." can really leave the package while staying inside what the test cleans up. `tmp` comes
// first because the initialisers of the other two use it.
struct Package {
    testing_support::TempDir tmp;
    fs::path root = tmp / "pack";
    fs::path outside = tmp / "outside";

    Package() {
        put(root / "package.toml", "id = \"p\"\n");
        put(outside / "secret.toml", "secret = 1\n");
    }
    // An `ASSERT_` macro needs a function returning void, so a failed opening is recorded with
    // `EXPECT_TRUE` and the test goes on with an empty workspace.
    Workspace open() {
        auto ws = Workspace::open(root);
        EXPECT_TRUE(ws) << (ws ? "" : ws.error());
        return ws ? std::move(*ws) : Workspace();
    }
};

// Names of the temporary files left directly in `folder`, without looking into its subfolders.
// Tests expect none after a save, whether it worked or failed.
std::vector<std::string> temporaries(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().ends_with(".tmp"))
            out.push_back(e.path().filename().string());
    return out;
}

TEST(StudioWorkspace, OpeningNeedsAPackageFolder) {
    Package p;
    put(p.tmp / "plain" / "readme.txt", "x");
    // Two different refusals: a folder that lacks package.toml, and a path that exists but is a
    // file.
    EXPECT_EQ(Workspace::open(p.tmp / "plain").error(),
              (p.tmp / "plain").string() + " has no package.toml: not a package folder");
    EXPECT_EQ(Workspace::open(p.root / "package.toml").error(),
              (p.root / "package.toml").string() + " is not a folder");
    EXPECT_TRUE(Workspace::open(p.root));
}

TEST(StudioWorkspace, PackagePaths) {
    // "a..b/c" is accepted because the dots are part of a name; just a whole component of "." or
    // ".." is refused.
    for (const std::string ok : {"maps/main/map.toml", "a", "texts/ru.toml", "a..b/c"})
        EXPECT_TRUE(studio::safe_rel(ok)) << ok;
    // Drive letters and backslashes are refused on every platform, and so are empty components, as
    // in "a//b" and "a/", which leaves one spelling for each file.
    for (const std::string bad : {"", "..", "../x", "a/../b", "/etc/passwd", "C:/x", "c:x", "./a",
                                  "a/./b", "a\\b", "a//b", "a/", "."})
        EXPECT_FALSE(studio::safe_rel(bad)) << bad;
    // The path is four characters: a, backslash, quote, b. The message puts it in quotes and
    // escapes the backslash and the inner quote, so it reads a, two backslashes, a backslash and a
    // quote, b.
    EXPECT_EQ(studio::safe_rel("a\\\"b").error(), "not a package path: \"a\\\\\\\"b\"");
    // The extension is compared without regard to case. A bare "toml" has no dot and so no
    // extension.
    EXPECT_TRUE(studio::is_text("maps/M.TOML"));
    EXPECT_TRUE(studio::is_text("notes.Md"));
    EXPECT_FALSE(studio::is_text("maps/m/terrain.png"));
    EXPECT_FALSE(studio::is_text("toml"));
}

TEST(StudioWorkspace, ReadingTextAndPictures) {
    Package p;
    put(p.root / "maps/m/MAP.TOML", "title = \"t\"\n");
    put(p.root / "maps/m/terrain.png", std::string("\x89PNG\r\n", 6));
    // Neither byte can occur in UTF-8, so the file has a text name but no readable text.
    put(p.root / "bad.txt", "\xff\xfe");
    fs::create_symlink(p.outside / "secret.toml", p.root / "leak.toml");
    // Two links to compare: the one above leads out of the package, this one stays in it. A link
    // is judged by where it ends, so `alias.toml` is read and `leak.toml` refused.
    fs::create_symlink(p.root / "maps/m/MAP.TOML", p.root / "alias.toml");
    Workspace ws = p.open();
    EXPECT_EQ(*ws.read_text("maps/m/MAP.TOML"), "title = \"t\"\n");
    EXPECT_EQ(ws.read_text("maps/m/terrain.png").error(), "maps/m/terrain.png is not a text file");
    EXPECT_EQ(ws.read_bytes("maps/m/terrain.png")->size(), 6u);
    EXPECT_EQ(ws.read_text("leak.toml").error(), "leak.toml is not a file of the package");
    EXPECT_EQ(*ws.read_text("alias.toml"), "title = \"t\"\n");
    EXPECT_TRUE(ws.read_text("missing.toml").error().starts_with("cannot read missing.toml: "));
    EXPECT_TRUE(ws.read_text("bad.txt").error().starts_with("cannot read bad.txt: "));
    EXPECT_TRUE(ws.read_text("maps").error().ends_with(" is not a text file"));
    // The file exists and could be reached through "..", but the path is refused by its spelling.
    EXPECT_TRUE(
        ws.read_bytes("../outside/secret.toml").error().starts_with("not a package path: "));
}

TEST(StudioWorkspace, ListingSkipsDotNamesAndOutsideLinks) {
    Package p;
    put(p.root / "b", "b");
    put(p.root / "a/c", "c");
    put(p.root / ".hidden", "h");
    put(p.root / ".editor/stamps/x.toml", "x");
    fs::create_symlink(p.outside / "secret.toml", p.root / "leak.toml");
    fs::create_symlink(p.outside, p.root / "outdir");
    fs::create_symlink(p.root / "a", p.root / "adir");
    fs::create_symlink(p.root / "a/c", p.root / "alias");
    fs::create_symlink(p.root / "nowhere", p.root / "dangling");
    Workspace ws = p.open();
    // The link to a file inside is listed under its own name. The link to the folder `a` is not
    // followed, or "adir/c" would be here too and the same file would appear under two folders.
    // The dangling link is dropped without an error.
    EXPECT_EQ(ws.entries, (std::vector<std::string>{"a/c", "alias", "b", "package.toml"}));
}

TEST(StudioWorkspace, ListingStopsBelowDepth32) {
    Package p;
    fs::path folder = p.root;
    // Each level holds one file named after its depth, so f32 is the last that may be listed and
    // f33 to f40 must be missing.
    for (int depth = 1; depth <= 40; ++depth) {
        folder /= "d";
        put(folder / ("f" + std::to_string(depth)), "x");
    }
    Workspace ws = p.open();
    ASSERT_EQ(ws.entries.size(), 33u) << "package.toml and the files of depths 1 to 32";
    std::string deepest;
    for (int depth = 1; depth <= 32; ++depth) deepest += "d/";
    // The deepest file sorts first, since at each level "d" comes before "f". The first 62
    // characters of `deepest` are 31 folders, and "d/f32" adds the 32nd and its file.
    EXPECT_EQ(ws.entries.front(), deepest.substr(0, 31 * 2) + "d/f32");
}

TEST(StudioWorkspace, SavingAndItsRefusals) {
    Package p;
    put(p.root / "a.toml", "a = 1\n");
    put(p.root / "b.toml", "b = 1\n");
    put(p.root / "c.toml", "c = 1\n");
    fs::create_symlink(p.outside / "secret.toml", p.root / "leak.toml");
    Workspace ws = p.open();
    // The order of opening fixes the indices: a is 0, b is 1, c is 2. The checks below rely on it.
    for (const char* f : {"a.toml", "b.toml", "c.toml"}) ASSERT_TRUE(ws.open_doc(f));
    EXPECT_EQ(*ws.open_doc("b.toml"), 1u) << "an open document is not read again";
    for (auto& d : ws.docs) d.text += "x = 2\n";
    // Set by hand to stand for outside changes seen but not answered, with b free between two
    // refused documents.
    ws.unanswered = {"a.toml", "c.toml"};
    // One refusal does not stop the rest: b is still written, and the messages are joined with ";
    // " in document order.
    EXPECT_EQ(ws.save_all().error(),
              "cannot save a.toml: it changed on disk, and the change is not answered yet; "
              "cannot save c.toml: it changed on disk, and the change is not answered yet");
    EXPECT_EQ(testing_support::read_file(p.root / "a.toml"), "a = 1\n");
    EXPECT_EQ(testing_support::read_file(p.root / "b.toml"), "b = 1\nx = 2\n");
    EXPECT_FALSE(ws.docs[1].is_dirty());
    EXPECT_TRUE(ws.any_dirty());
    EXPECT_EQ(ws.save(7).error(), "no open document 7");

    // A link to a file outside the package is never written through.
    const std::string bytes = "secret = 2\n";
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(ws.write_package_file("leak.toml", {data, bytes.size()}).error(),
              "cannot save leak.toml: not a regular file of the package");
    EXPECT_EQ(testing_support::read_file(p.outside / "secret.toml"), "secret = 1\n");

    // Nor a folder that leads outside, not even to make folders in it.
    fs::create_symlink(p.outside, p.root / "outdir");
    EXPECT_EQ(ws.write_package_file("outdir/new/x.toml", {data, bytes.size()}).error(),
              "cannot save outdir/new/x.toml: outside the package folder");
    // The check has to come before the parent folders are made, otherwise the refusal would still
    // leave a folder outside.
    EXPECT_FALSE(fs::exists(p.outside / "new"));
    EXPECT_EQ(ws.write_package_file("outdir/y.toml", {data, bytes.size()}).error(),
              "cannot save outdir/y.toml: outside the package folder");
    EXPECT_FALSE(fs::exists(p.outside / "y.toml"));

    // Missing parent folders inside the package are made on the way.
    ASSERT_TRUE(ws.write_package_file("maps/m/new.toml", {data, bytes.size()}));
    EXPECT_EQ(testing_support::read_file(p.root / "maps/m/new.toml"), bytes);
    EXPECT_TRUE(temporaries(p.root / "maps/m").empty());
}

// A save reads the file first: what another program wrote there since the
// studio last read or wrote it, unseen as yet, is refused like a change
// waiting for its answer and listed to be read again; a text that cannot be
// read is refused as such; a file gone, or holding the studio's text, is
// written.
TEST(StudioWorkspace, ASaveLooksAtTheDiskFirst) {
    const std::string refused =
        "cannot save a.toml: it changed on disk, and the change is not answered yet";
    // One state of the disk at the moment of saving, and whether the save may write over it. An
    // empty optional means no file, which differs from an empty file.
    struct Case {
        const char* name;
        std::optional<std::string> disk;  // none: the file removed
        bool writes;
    };
    {
        SCOPED_TRACE("a stray byte");
        Package p;
        put(p.root / "a.toml", "a = 1\n");
        Workspace ws = p.open();
        ASSERT_TRUE(ws.open_doc("a.toml"));
        ws.docs[0].text = "a = 2\n";
        // Kept out of the table below because the message is another one: text that cannot be
        // decoded cannot be compared either, so the save refuses and the edit stays unsaved.
        testing_support::write_file(p.root / "a.toml", "a = 1\n\xff\n");
        EXPECT_EQ(ws.save(0).error(),
                  "cannot save a.toml: it cannot be read on disk: the text is not valid UTF-8; "
                  "your text is kept until it can");
        EXPECT_EQ(testing_support::read_file(p.root / "a.toml"), "a = 1\n\xff\n");
        EXPECT_TRUE(ws.docs[0].is_dirty());
    }
    // The document was read as "a = 1" and edited to "a = 2". Disk text equal to either one loses
    // nothing when written over; any other text, even an empty one, is somebody's change.
    const Case cases[] = {
        {"another text", "a = 1\n# theirs\n", false},
        {"emptied", "", false},
        {"the studio's text", "a = 2\n", true},
        {"as last read", "a = 1\n", true},
        {"removed", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Package p;
        put(p.root / "a.toml", "a = 1\n");
        Workspace ws = p.open();
        ASSERT_TRUE(ws.open_doc("a.toml"));
        ws.docs[0].text = "a = 2\n";
        if (c.disk)
            testing_support::write_file(p.root / "a.toml", *c.disk);
        else
            fs::remove(p.root / "a.toml");
        const auto saved = ws.save(0);
        if (c.writes) {
            EXPECT_TRUE(saved) << saved.error();
            EXPECT_EQ(testing_support::read_file(p.root / "a.toml"), "a = 2\n");
            EXPECT_FALSE(ws.docs[0].is_dirty());
            EXPECT_TRUE(ws.reread.empty());
            continue;
        }
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), refused);
        // A second refusal of the same file; `reread` must still name it once.
        EXPECT_EQ(ws.save_all().error(), refused);
        EXPECT_EQ(testing_support::read_file(p.root / "a.toml"), *c.disk);
        EXPECT_TRUE(ws.docs[0].is_dirty());
        EXPECT_EQ(ws.reread, std::vector<std::string>{"a.toml"}) << "listed once";
        // Told the disk's text, the studio writes over it.
        ASSERT_TRUE(ws.keep_mine("a.toml", *c.disk));
        // `keep_mine` made the disk's text the known one, so the same comparison that refused
        // before now lets the save through.
        EXPECT_TRUE(ws.save(0));
        EXPECT_EQ(testing_support::read_file(p.root / "a.toml"), "a = 2\n");
    }
    {
        SCOPED_TRACE("in Russian, the refusal whole");
        Package p;
        put(p.root / "a.toml", "a = 1\n");
        Workspace ws = p.open();
        ASSERT_TRUE(ws.open_doc("a.toml"));
        ws.docs[0].text = "a = 2\n";
        testing_support::write_file(p.root / "a.toml", "a = 3\n");
        // The language is global to the process. It is set back right after the save, before any
        // assertion, because a failed `ASSERT_` leaves the test at once and would keep Russian on
        // for later tests.
        i18n::set_lang(i18n::Lang::Ru);
        const auto saved = ws.save(0);
        i18n::set_lang(i18n::Lang::En);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(),
                  "не удаётся сохранить a.toml: файл изменён на диске, а на это изменение ещё "
                  "нет ответа");
    }
    {
        SCOPED_TRACE("a new file where the studio makes one");
        Package p;
        Workspace ws = p.open();
        // The new file lives in the document alone until it is saved. The studio expects no file
        // at that path, so one that turns up meanwhile is an outside change and is not
        // overwritten.
        ASSERT_TRUE(ws.create_text_file("b.toml", "b = 1\n", "new"));
        put(p.root / "b.toml", "b = 9\n");
        EXPECT_FALSE(ws.save(0));
        EXPECT_EQ(testing_support::read_file(p.root / "b.toml"), "b = 9\n");
    }
}

// A write that fails midway (the file size limit stands in for a full disk)
// keeps the old text whole and leaves no temporary.
TEST(StudioWorkspace, AFailedWriteKeepsTheOldFile) {
    Package p;
    put(p.root / "map.toml", "old = 1\n");
    Workspace ws = p.open();
    ASSERT_TRUE(ws.open_doc("map.toml"));
    // 65,537 bytes against a limit of 4,096: the write starts and then fails partway, rather than
    // at its first byte.
    ws.docs[0].text = std::string(64 * 1024, '#') + "\n";
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Growing a file past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write return an error that the save can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Just the soft limit is lowered. With the hard limit as it was, the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the signal handler are back, so a failing
    // assertion cannot leave either in force for other tests.
    const auto saved = ws.save(0);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().starts_with("cannot save map.toml: ")) << saved.error();
    EXPECT_EQ(testing_support::read_file(p.root / "map.toml"), "old = 1\n");
    EXPECT_TRUE(temporaries(p.root).empty());
    // A failed save must not mark the text as saved, or the edit could be lost without a warning.
    EXPECT_TRUE(ws.docs[0].is_dirty());
}

TEST(StudioWorkspace, CreatingATextFile) {
    Package p;
    put(p.root / "texts/en.toml", "x = \"\"\n");
    Workspace ws = p.open();
    EXPECT_EQ(ws.create_text_file("texts/en.toml", "y = 1\n", "new").error(),
              "texts/en.toml already exists");
    EXPECT_TRUE(
        ws.create_text_file("/etc/passwd", "", "new").error().starts_with("not a package path: "));
    EXPECT_TRUE(ws.create_text_file("../outside/secret.toml", "", "new")
                    .error()
                    .starts_with("not a package path"));
    // An open document that is empty on both sides takes the new text.
    ws.docs.push_back(studio::Doc{"texts/ru.toml", "", ""});
    ASSERT_TRUE(ws.create_text_file("texts/ru.toml", "a = \"\"\n", "add texts"));
    EXPECT_EQ(ws.docs.size(), 1u);
    EXPECT_EQ(ws.docs[0].text, "a = \"\"\n");
    // Nothing is on disk yet; the open document with text in it is enough for the path to count as
    // taken.
    EXPECT_EQ(ws.create_text_file("texts/ru.toml", "b\n", "again").error(),
              "texts/ru.toml already exists");
    ASSERT_TRUE(ws.create_text_file("triggers/t.toml", "[[trigger]]\n", "new trigger"));
    EXPECT_FALSE(fs::exists(p.root / "triggers/t.toml")) << "reaches the disk when saved";
    // One step for each file created; the refused calls left none. The last argument of
    // `create_text_file` is the label that undo returns.
    ASSERT_EQ(ws.history.undo.size(), 2u);
    EXPECT_EQ(*ws.undo(), "new trigger");
    // Undo empties the new document but keeps it open, so index 1 stays valid.
    EXPECT_EQ(ws.docs[1].text, "");
    ASSERT_TRUE(ws.save_all());
    EXPECT_EQ(testing_support::read_file(p.root / "texts/ru.toml"), "a = \"\"\n");
}

}  // namespace workspace_test
}  // namespace
