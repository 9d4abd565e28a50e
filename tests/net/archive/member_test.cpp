/*
 * Checks the rule for which member names are accepted, and the reading of one named file out of an
 * archive. The archives are made by the real `zip` tool, run through `sh` in a temporary folder,
 * so both must be installed. Expected failures are compared by their message, since the message is
 * what the reader returns in place of the bytes.
 */
#include "net/archive/member.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace member_tests {

using testing_support::TempDir;
using testing_support::write_file;

// Dots are refused only as a whole path component, so "..a" passes while "a/.." does not. Empty
// components, which a leading, trailing or doubled slash makes, are refused too, as are colons and
// backslashes.
TEST(ArchiveMember, PlainNames) {
    struct Case {
        std::string name;
        bool plain;
    };
    const std::vector<Case> cases = {
        {"Morvek.exe", true}, {"dir/file.exe", true}, {"a/b/c", true},   {"..a", true},
        {"", false},          {"/abs", false},        {"dir/", false},   {"a//b", false},
        {"a/./b", false},     {"./a", false},         {"a/..", false},   {"../a", false},
        {"..", false},        {".", false},           {"c:file", false}, {"dir\\file", false},
    };
    for (const auto& c : cases) EXPECT_EQ(archive::plain_member(c.name), c.plain) << c.name;
}

// A zip made by `zip` in `dir` of the files named (relative to `dir`).
std::filesystem::path zip_of(const TempDir& dir, const std::vector<std::string>& files) {
    const auto zip = dir / "a.zip";
    // The word after the script becomes $0, here the folder, and the files become "$@". Names with
    // spaces or quotes thus reach zip unchanged.
    std::vector<std::string> words{"sh", "-c", "cd \"$0\" && exec zip -q a.zip \"$@\"",
                                   dir.path().string()};
    words.insert(words.end(), files.begin(), files.end());
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(test_https::run_quietly(words));
    return zip;
}

TEST(ArchiveMember, ReadsAMemberByItsExactName) {
    const TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    write_file(dir / "bin/Morvek.exe", "program bytes");
    write_file(dir / "readme.txt", "hello");
    const auto zip = zip_of(dir, {"bin/Morvek.exe", "readme.txt"});

    const auto program = archive::member(zip, "bin/Morvek.exe");
    ASSERT_TRUE(program) << program.error();
    EXPECT_EQ(std::string(program->begin(), program->end()), "program bytes");

    struct Case {
        std::string name;
        std::string error;
    };
    // The first three names are plain but match no entry: the folder is missing, the case differs,
    // or only a folder is named. The others are refused as names, and the message quotes them with
    // escapes, a tab as \t.
    const std::vector<Case> cases = {
        {"Morvek.exe", "the archive has no Morvek.exe: No such file"},
        {"BIN/Morvek.exe", "the archive has no BIN/Morvek.exe: No such file"},
        {"bin", "the archive has no bin: No such file"},
        {"../x", "the archive's file \"../x\" is not a plain name"},
        {"a\\\"b", "the archive's file \"a\\\\\\\"b\" is not a plain name"},
        {"\t:x", "the archive's file \"\\t:x\" is not a plain name"},
    };
    for (const auto& c : cases) {
        const auto got = archive::member(zip, c.name);
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error(), c.error);
    }

    const auto absent = archive::member(dir / "none.zip", "readme.txt");
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error(), (dir / "none.zip").string() + ": No such file or directory");
    const auto not_zip = archive::member(dir / "readme.txt", "readme.txt");
    ASSERT_FALSE(not_zip);
    // The rest of the message is left open, so only its start is compared.
    EXPECT_TRUE(not_zip.error().starts_with("the archive cannot be read: ")) << not_zip.error();
}

TEST(ArchiveMember, SizeCap) {
    const TempDir dir;
    // Sparse files of zeros: nothing is written but the zip.
    for (const auto& [name, size] :
         {std::pair{"exact", archive::MEMBER_CAP}, std::pair{"over", archive::MEMBER_CAP + 1}}) {
        write_file(dir / name, "");
        std::filesystem::resize_file(dir / name, size);
    }
    const auto zip = zip_of(dir, {"exact", "over"});
    // With the sources gone, the bytes read below can only come from the zip.
    std::filesystem::remove(dir / "exact");
    std::filesystem::remove(dir / "over");

    const auto exact = archive::member(zip, "exact");
    ASSERT_TRUE(exact) << exact.error();
    EXPECT_EQ(exact->size(), archive::MEMBER_CAP);
    // The size alone would not show that the content is right; every byte has to be zero as well.
    EXPECT_EQ(std::count(exact->begin(), exact->end(), 0), static_cast<long>(archive::MEMBER_CAP));

    // One byte above the cap is refused, while a member of exactly the cap is read whole.
    const auto over = archive::member(zip, "over");
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "over is bigger than 268435456 bytes");
}

}  // namespace member_tests
}  // namespace
