/*
 * Checks how a package gets into memory as a map from path to bytes, from a folder, from a zip
 * archive or through `overlay`, and which limits hold on the way. Two kinds of failure are kept
 * apart: a single bad name or link is noted in the report and the load goes on, while a broken
 * limit or a damaged entry ends the load with a `LoadError`. The limits are 32 MiB for a file, 64
 * MiB and 4096 files for the package, and 32 folder levels. The tests use real folders, links and
 * pipes in a `TempDir`, and archives that are partly altered after packing.
 */
#include "pack/files/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "pack/zip_support.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using pack::files::Bytes;
using pack::files::Files;
using pack::files::LoadError;
using pack_test::write_tree;
using testing_support::TempDir;

constexpr std::size_t MIB = 1 << 20;

Bytes bytes_of(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Keeps the order of `entries`, so comparing with a list also checks the sorting.
std::vector<std::string> paths_of(const Files& f) {
    std::vector<std::string> out;
    for (const auto& [p, b] : f.entries) out.push_back(p);
    return out;
}

// Shows the problems that did not end the load, each with the path it belongs to.
std::vector<std::string> refusals_of(const Files& f) {
    std::vector<std::string> out;
    for (const auto& d : f.report.items) out.push_back(d.file + ": " + d.message);
    return out;
}

// Creates the parent folders and replaces an existing file, so a test can write the same path
// again at another size.
void write_sized(const fs::path& path, std::size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(std::string(size, 'x').data(), static_cast<std::streamsize>(size));
}

TEST(PackPaths, SafePathNormalisesOrRefuses) {
    // Empty and `.` segments are dropped, which turns `./units//a.toml` into `units/a.toml`, and a
    // name with nothing left, such as `./`, is refused. A `..` segment is refused, but `..a` is an
    // ordinary name. A backslash or a colon is refused wherever it stands, since either can form a
    // Windows path.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"units/a.toml", "units/a.toml"},
        {"./units//a.toml", "units/a.toml"},
        {"units/./a.toml/", "units/a.toml"},
        {"..a/b..", "..a/b.."},
        {"", std::nullopt},
        {"./", std::nullopt},
        {"/abs.toml", std::nullopt},
        {"../evil.toml", std::nullopt},
        {"units/../../evil.toml", std::nullopt},
        {"units\\a.toml", std::nullopt},
        {"c:/a.toml", std::nullopt},
        {"units/a:b.toml", std::nullopt},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(pack::files::safe_path(name), want) << name;
}

TEST(PackPaths, SkippedTopFoldersInArchiveForm) {
    EXPECT_TRUE(pack::files::is_skipped_top(".git/config"));
    EXPECT_TRUE(pack::files::is_skipped_top(".claude/x/y"));
    // Without a slash the name is a file at the top, not a folder, and is kept.
    EXPECT_FALSE(pack::files::is_skipped_top(".git"));
    EXPECT_FALSE(pack::files::is_skipped_top("maps/.git/config"));
    EXPECT_FALSE(pack::files::is_skipped_top(".gitignore/x"));
}

TEST(PackPaths, RefusedPathsAreSharesAndDevices) {
    const std::vector<std::pair<std::string, std::optional<std::string_view>>> cases = {
        {"\\\\server\\share\\pkg", "a network share"},
        {"\\\\?\\UNC\\server\\share", "a network share"},
        {"\\\\?\\unc\\server\\share", "a network share"},
        {"\\??\\UNC\\server\\share", "a network share"},
        {"\\??\\C:\\pkg", "a device path"},
        {"\\\\.\\COM1", "a device path"},
        {"\\\\?\\Volume{1234}\\pkg", "a device path"},
        {"\\\\?\\C:\\pkg", std::nullopt},
        {"C:\\pkg", std::nullopt},
        {"\\\\", "a network share"},
        {"\\\\a", "a network share"},
        {"/home/me/pkg", std::nullopt},
    };
    for (const auto& [path, want] : cases) EXPECT_EQ(pack::files::refused_path(path), want) << path;
}

TEST(PackBudget, AdmitsWithinTheLimitsInOrder) {
    pack::files::Budget b;
    EXPECT_TRUE(b.admit("a", 32 * MIB));
    // A refused file uses up none of the budget: `b` leaves the total at 32 MiB, so `c` still fits
    // and brings it to exactly 64 MiB, which is allowed.
    EXPECT_EQ(b.admit("b", 32 * MIB + 1).error(), "b is larger than 32 MiB");
    EXPECT_TRUE(b.admit("c", 32 * MIB));
    EXPECT_EQ(b.admit("d", 1).error(), "the package is larger than 64 MiB (at d)");
    EXPECT_EQ(b.count, 2u);
    b.count = 4096;
    // The count is judged first, then the size.
    EXPECT_EQ(b.admit("e", UINT64_MAX).error(), "the package has more than 4096 files (at e)");
    // Adding this size to the total of 10 would wrap around to 4 and seem to fit, so the size of
    // the file has to be judged before the sum.
    pack::files::Budget huge{.count = 0, .total = 10};
    EXPECT_EQ(huge.admit("f", UINT64_MAX - 5).error(), "f is larger than 32 MiB");
}

TEST(PackOverlay, PutsAndReplacesWithinTheLimits) {
    Files f;
    ASSERT_TRUE(f.overlay("units/a.toml", bytes_of("one")));
    ASSERT_TRUE(f.overlay("units/a.toml", bytes_of("two")));
    EXPECT_EQ(f.entries.at("units/a.toml"), bytes_of("two"));
    // `overlay` wants a path that is already normalised; it refuses `units//a.toml` where
    // `safe_path` would have cleaned it up.
    for (const char* bad : {"units//a.toml", "./a.toml", ""})
        EXPECT_EQ(f.overlay(bad, {}).error(), "not a package path: \"" + std::string(bad) + "\"");
    EXPECT_EQ(f.overlay("big", Bytes(32 * MIB + 1)).error(), "big is larger than 32 MiB");
    ASSERT_TRUE(f.overlay("x", Bytes(32 * MIB)));
    // With the 3 bytes of `two` the total is now 64 MiB less 3 bytes, so the 4 bytes of `z` are
    // one too many.
    ASSERT_TRUE(f.overlay("y", Bytes(32 * MIB - 6)));
    EXPECT_EQ(f.overlay("z", Bytes(4)).error(), "the package is larger than 64 MiB (at z)");
    // Replacing counts the new size only.
    EXPECT_TRUE(f.overlay("y", Bytes(32 * MIB - 3)));
    // The refusals above went to the caller as return values and left no trace in the report.
    EXPECT_TRUE(f.report.items.empty());
}

TEST(PackOverlay, RefusesTheFileAfterTheLast) {
    Files f;
    for (int i = 0; i < 4096; ++i) f.insert("f" + std::to_string(i), {});
    // Replacing a file does not raise the count, so it works even when the package is full.
    EXPECT_TRUE(f.overlay("f7", bytes_of("x")));
    EXPECT_EQ(f.overlay("new", {}).error(), "the package has more than 4096 files (at new)");
}

TEST(PackFolder, ReadsFilesInByteOrderAndSkipsToolFoldersAtTheTop) {
    TempDir dir;
    // The three tool folders are skipped just at the top, so `maps/.git/config` stays. The name
    // starting with byte C3 sorts after `z.toml`, because bytes compare as unsigned values.
    write_tree(dir.path(), {{"package.toml", "id"},
                            {"z.toml", "z"},
                            {"\xc3\xa9.toml", "e"},
                            {"a.toml", "a"},
                            {".git/config", "x"},
                            {".editor/state", "x"},
                            {".claude/notes", "x"},
                            {"maps/.git/config", "kept"},
                            {"units/k.toml", "k"}});
    // A top folder whose name merely begins with `.git` is not a tool folder and is read.
    write_tree(dir.path(), {{".git2/keep", "kept"}});
    testing_support::write_file(dir / ".gitx", "top file");
    const auto f = Files::from_dir(dir.path());
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(paths_of(*f), (std::vector<std::string>{".git2/keep", ".gitx", "a.toml",
                                                      "maps/.git/config", "package.toml",
                                                      "units/k.toml", "z.toml", "\xc3\xa9.toml"}));
    EXPECT_EQ(f->entries.at("units/k.toml"), bytes_of("k"));
    EXPECT_TRUE(f->report.items.empty());
}

TEST(PackFolder, AGitFileAtTheTopIsRead) {
    TempDir dir;
    // The same rule as in `is_skipped_top`: the name is skipped as a folder but read as a file.
    testing_support::write_file(dir / ".git", "gitdir: elsewhere");
    const auto f = Files::from_dir(dir.path());
    ASSERT_TRUE(f);
    EXPECT_EQ(paths_of(*f), std::vector<std::string>{".git"});
}

TEST(PackFolder, NamesThatAreNotUtf8AreRefused) {
    TempDir dir;
    // Needs a file system that accepts any byte in a name, as the usual Linux ones do.
    write_tree(dir.path(), {{"units/bad\xff.toml", "x"}, {"units/ok.toml", "y"}});
    const auto f = Files::from_dir(dir.path());
    ASSERT_TRUE(f);
    EXPECT_EQ(paths_of(*f), std::vector<std::string>{"units/ok.toml"});
    ASSERT_EQ(f->report.items.size(), 1u);
    const auto& d = f->report.items[0];
    // The report has to be valid text itself, so the bad byte FF is shown as U+FFFD, which is EF
    // BF BD in UTF-8.
    EXPECT_EQ(d.file, "units/bad\xef\xbf\xbd.toml");
    EXPECT_EQ(d.message, "file name is not UTF-8");
    EXPECT_EQ(d.hint, "rename it with ASCII or UTF-8 characters");
    EXPECT_EQ(d.severity, pack::diag::Severity::Error);
}

TEST(PackFolder, AFileOfExactlyTheLimitLoadsOneByteMoreFails) {
    TempDir dir;
    write_sized(dir / "maps/big.bin", 32 * MIB);
    const auto f = Files::from_dir(dir.path());
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(f->entries.at("maps/big.bin").size(), 32 * MIB);
    // One byte over the limit for a file ends the whole load; the file is not left out with a
    // note.
    write_sized(dir / "maps/big.bin", 32 * MIB + 1);
    EXPECT_EQ(Files::from_dir(dir.path()).error(),
              (LoadError{"maps/big.bin is larger than 32 MiB", "maps/big.bin"}));
}

TEST(PackFolder, TheFileAfterTheLastFailsNamingIt) {
    TempDir dir;
    for (int i = 0; i < 4097; ++i) {
        char name[16];
        // Padding to four digits makes byte order equal to number order, so `f4096` is the last of
        // the 4097 files. The error must name it whatever order the file system lists the folder
        // in, which requires a sorted walk.
        std::snprintf(name, sizeof name, "f%04d", i);
        testing_support::write_file(dir / "units" / name, "");
    }
    EXPECT_EQ(Files::from_dir(dir.path()).error(),
              (LoadError{"the package has more than 4096 files (at units/f4096)", "units/f4096"}));
    // With one file gone the count is exactly 4096, which is still accepted.
    fs::remove(dir / "units/f4096");
    const auto f = Files::from_dir(dir.path());
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(f->entries.size(), 4096u);
}

TEST(PackFolder, ThirtyTwoLevelsAreReadTheNextFails) {
    TempDir dir;
    std::string rel;
    // Gives 32 nested folders with the file inside the deepest one, the last level that is read.
    for (int i = 0; i < 32; ++i) rel += "d/";
    write_tree(dir.path(), {{rel + "deep.toml", "x"}});
    const auto f = Files::from_dir(dir.path());
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(paths_of(*f), std::vector<std::string>{rel + "deep.toml"});
    // Adds a 33rd folder. The error's file field stays empty because the limit is broken by a
    // folder.
    write_tree(dir.path(), {{rel + "d/deeper.toml", "x"}});
    EXPECT_EQ(
        Files::from_dir(dir.path()).error(),
        (LoadError{"the package's folders nest deeper than 32 levels (at " + rel + "d/)", ""}))
        << "a folder, no file";
}

TEST(PackFolder, LinksInsideAreReadOutsideAndToFoldersRefused) {
    TempDir outside;
    testing_support::write_file(outside / "secret.toml", "secret");
    TempDir dir;
    // A sibling whose name begins with the package folder's: outside by
    // components, inside by a text prefix.
    const fs::path pkg = dir / "pkg";
    const fs::path sibling = dir / "pkg-evil";
    write_tree(pkg, {{"units/a.toml", "A"}});
    write_tree(sibling, {{"b.toml", "B"}});
    // Two links to the same file, one absolute and one relative, are both read, and the content is
    // stored under the name of the link.
    fs::create_symlink(pkg / "units/a.toml", pkg / "link.toml");
    fs::create_symlink("units/a.toml", pkg / "relative.toml");
    fs::create_symlink(outside / "secret.toml", pkg / "out.toml");
    fs::create_symlink(sibling / "b.toml", pkg / "prefix.toml");
    // The target lies inside the package but is a folder, so it is refused; following such links
    // could also lead round in circles.
    fs::create_symlink(pkg / "units", pkg / "folder");
    // The target does not exist, so it cannot be shown to lie inside and gets the same message as
    // a link that leads out.
    fs::create_symlink(pkg / "missing.toml", pkg / "dangling.toml");
    const auto f = Files::from_dir(pkg);
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(paths_of(*f),
              (std::vector<std::string>{"link.toml", "relative.toml", "units/a.toml"}));
    EXPECT_EQ(f->entries.at("link.toml"), bytes_of("A"));
    // Refusals come in byte order of their paths, and none of them stops the other files from
    // being read.
    EXPECT_EQ(refusals_of(*f),
              (std::vector<std::string>{
                  "dangling.toml: a symbolic link out of the package folder is not read",
                  "folder: not a regular file is not read",
                  "out.toml: a symbolic link out of the package folder is not read",
                  "prefix.toml: a symbolic link out of the package folder is not read"}));
}

TEST(PackFolder, AFifoIsRefusedWithoutWaiting) {
    TempDir dir;
    write_tree(dir.path(), {{"units/a.toml", "A"}});
    // Opening a pipe for reading normally waits for a writer, so without a check this test would
    // hang instead of failing.
    ASSERT_EQ(::mkfifo((dir / "units/pipe.toml").c_str(), 0600), 0);
    // The pipe is refused behind a link as well, so the kind that counts is that of the target.
    fs::create_symlink(dir / "units/pipe.toml", dir / "pipe-link.toml");
    const auto f = Files::from_dir(dir.path());
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(paths_of(*f), std::vector<std::string>{"units/a.toml"});
    EXPECT_EQ(refusals_of(*f),
              (std::vector<std::string>{"pipe-link.toml: not a regular file is not read",
                                        "units/pipe.toml: not a regular file is not read"}));
}

TEST(PackLoad, ChoosesFolderOrArchiveAndNamesWhatCannotBeRead) {
    TempDir dir;
    write_tree(dir / "src", {{"package.toml", "id = 1"}, {"units/a.toml", "A"}});
    const Bytes zip = pack_test::zip_folder(dir / "src", dir / "pkg.mvpack");
    // An archive is recognised without its usual extension, and also through a link.
    fs::rename(dir / "pkg.mvpack", dir / "pkg.anything");
    fs::create_symlink(dir / "pkg.anything", dir / "link.mvpack");
    for (const fs::path& p : {dir / "src", dir / "pkg.anything", dir / "link.mvpack"}) {
        const auto f = Files::load(p);
        ASSERT_TRUE(f) << p << ": " << f.error().message;
        EXPECT_EQ(paths_of(*f), (std::vector<std::string>{"package.toml", "units/a.toml"})) << p;
    }
    const fs::path missing = dir / "missing";
    EXPECT_EQ(Files::load(missing).error(),
              (LoadError{"no such package folder or file: " + missing.string(), ""}));
    // What is neither a folder nor a regular file is refused by its kind, before it is read as an
    // archive.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(Files::load(dir / "pipe").error().message,
              (dir / "pipe").string() + " is not a package folder or a .mvpack file");
    testing_support::write_file(dir / "notes.txt", "just text");
    // Just the start is compared, because the rest gives the archive reader's own reason.
    EXPECT_EQ(Files::load(dir / "notes.txt").error().message.rfind("not a zip archive: ", 0), 0u);
    // The content is no archive either, so getting the size error shows that the size is judged
    // before the file is parsed.
    write_sized(dir / "huge.mvpack", 64 * MIB + 1);
    EXPECT_EQ(Files::load(dir / "huge.mvpack").error(),
              (LoadError{(dir / "huge.mvpack").string() + " is larger than 64 MiB", ""}))
        << "the package itself";
    // Refused by its form before the disk is asked; otherwise the answer would be that there is no
    // such folder or file.
    EXPECT_EQ(Files::load("\\\\server\\share\\pkg").error().message,
              "\\\\server\\share\\pkg is a network share: a package is read from this computer "
              "only");
}

TEST(PackZip, ReadsAnArchiveMadeByZip) {
    TempDir dir;
    write_tree(dir / "src", {{"package.toml", "id"},
                             {"units/a.toml", "A"},
                             {"maps/.git/config", "kept"},
                             {".git/config", "skipped"},
                             {".git2", "top file"}});
    // The top folder rules are those of a folder load: `.git/config` is left out without a report,
    // while the file `.git2` and the nested `.git` are kept.
    const auto f = Files::from_zip(pack_test::zip_folder(dir / "src", dir / "p.zip"));
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(paths_of(*f), (std::vector<std::string>{".git2", "maps/.git/config", "package.toml",
                                                      "units/a.toml"}));
    EXPECT_EQ(f->entries.at("units/a.toml"), bytes_of("A"));
    EXPECT_TRUE(f->report.items.empty());
}

TEST(PackZip, UnsafeNamesAreRefusedOneByOne) {
    // A name that can be normalised, like `./units//a.toml`, is accepted and stored in its clean
    // form. The four that `safe_path` refuses are reported under the name the archive gives them.
    const Bytes zip = pack_test::stored_zip({{"../evil.toml", "1"},
                                             {"/abs.toml", "2"},
                                             {"units\\win.toml", "3"},
                                             {"units/c:x.toml", "4"},
                                             {"./units//a.toml", "5"},
                                             {".git", "6"}});
    const auto f = Files::from_zip(zip);
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(paths_of(*f), (std::vector<std::string>{".git", "units/a.toml"}));
    EXPECT_EQ(f->entries.at("units/a.toml"), bytes_of("5"));
    std::vector<std::string> files;
    for (const auto& d : f->report.items) {
        files.push_back(d.file);
        EXPECT_EQ(d.message,
                  "unsafe path in the archive: absolute paths, `..` and backslashes are not "
                  "allowed");
        EXPECT_EQ(d.hint, "pack the package's folder as it is, without a parent folder entry");
        EXPECT_EQ(d.line, std::nullopt);
    }
    EXPECT_EQ(files, (std::vector<std::string>{"../evil.toml", "/abs.toml", "units\\win.toml",
                                               "units/c:x.toml"}));
}

TEST(PackZip, TwoNamesOfOnePathKeepTheLaterAndCountBoth) {
    const auto f = Files::from_zip(
        pack_test::stored_zip({{"units/a.toml", "first"}, {"./units/a.toml", "second"}}));
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(f->entries.at("units/a.toml"), bytes_of("second"));
    const std::string third(22 * MIB, 'x');
    // The two names of `a.toml` use 44 MiB of the budget although one copy would be kept, so
    // `b.toml` brings it to 66 MiB and fails. Counting kept files alone would give 44 MiB and
    // pass.
    EXPECT_EQ(Files::from_zip(pack_test::stored_zip(
                                  {{"a.toml", third}, {"./a.toml", third}, {"b.toml", third}}))
                  .error(),
              (LoadError{"the package is larger than 64 MiB (at b.toml)", "b.toml"}));
}

TEST(PackZip, TooManyEntriesCountFolders) {
    std::vector<std::pair<std::string, std::string>> entries;
    // A trailing slash makes each entry a folder, so the package would hold no files at all. The
    // limit on entries is separate from the one on files, and its error names no path.
    for (int i = 0; i < 4097; ++i) entries.emplace_back("d" + std::to_string(i) + "/", "");
    EXPECT_EQ(Files::from_zip(pack_test::stored_zip(entries)).error(),
              (LoadError{"the package has more than 4096 entries", ""}));
}

TEST(PackZip, DeclaredSizesAreJudgedBeforeAnythingIsInflated) {
    TempDir dir;
    write_tree(dir / "src", {{"a.toml", "a"}, {"b.toml", "b"}, {"c.toml", "c"}});
    Bytes zip = pack_test::zip_folder(dir / "src", dir / "p.zip");
    // Each declared size is under the limit for a file, and two make 48 MiB; the third brings the
    // sum to 72 MiB, so the error names `c.toml`.
    for (const char* name : {"a.toml", "b.toml", "c.toml"})
        pack_test::declare_size(zip, name, 24 * MIB);
    // Inflating a.toml would fail first.
    pack_test::break_crc(zip, "a.toml");
    EXPECT_EQ(Files::from_zip(zip).error(),
              (LoadError{"the package is larger than 64 MiB (at c.toml)", "c.toml"}));
}

TEST(PackZip, AnEntryLargerThanDeclaredIsRefusedByTheArchiveReader) {
    // The archive reader checks every entry's size against its declaration.
    TempDir dir;
    write_tree(dir / "src", {{"units/a.toml", std::string(100000, 'q')}});
    Bytes zip = pack_test::zip_folder(dir / "src", dir / "p.zip");
    // The real 100000 bytes are far below the limit for a file, so the false declaration alone
    // causes this failure.
    pack_test::declare_size(zip, "units/a.toml", 10);
    EXPECT_EQ(Files::from_zip(zip).error().message.rfind("cannot read units/a.toml: ", 0), 0u);
    EXPECT_EQ(Files::from_zip(zip).error().file, "units/a.toml");
}

TEST(PackZip, AnEntryInflatingPastTheLimitFails) {
    TempDir dir;
    write_sized(dir / "src/maps/big.bin", 40 * MIB);
    Bytes zip = pack_test::zip_folder(dir / "src", dir / "p.zip");
    // The declared 10 bytes pass the check made in advance, so the limit has to be applied again
    // to the bytes as they come out. It stops the entry at 32 MiB with its own message, before the
    // reader's complaint about the size seen in the test above.
    pack_test::declare_size(zip, "maps/big.bin", 10);
    EXPECT_EQ(Files::from_zip(zip).error(),
              (LoadError{"maps/big.bin is larger than 32 MiB (more than its declared size)",
                         "maps/big.bin"}));
}

TEST(PackZip, ADamagedEntryEndsTheLoad) {
    TempDir dir;
    write_tree(dir / "src", {{"units/a.toml", std::string(5000, 'z')}});
    Bytes zip = pack_test::zip_folder(dir / "src", dir / "p.zip");
    // The name and the sizes stay correct and just the checksum is wrong, so the damage comes to
    // light when the entry is read. Unlike a refused name, it ends the load and no partial package
    // is returned.
    pack_test::break_crc(zip, "units/a.toml");
    EXPECT_EQ(Files::from_zip(zip).error().message.rfind("cannot read units/a.toml: ", 0), 0u);
    EXPECT_EQ(Files::from_zip(zip).error().file, "units/a.toml");
}

}  // namespace
