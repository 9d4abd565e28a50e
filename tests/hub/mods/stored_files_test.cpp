#include "hub/mods/stored_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ka/stored/compress.h"
#include "net/http/sha256.h"
#include "support/support.h"

namespace {
namespace stored_files_tests {

namespace fs = std::filesystem;
using hub::mods::ManifestFile;
using testing_support::TempDir;
using testing_support::write_file;

std::string digest(const std::string& s) {
    return update::sha256_hex(std::vector<std::uint8_t>(s.begin(), s.end()));
}

TEST(HubModFiles, DamagedEntries) {
    const TempDir dir;
    write_file(dir / "Graphics/Pic.ugs", "picture");
    write_file(dir / "Graphics/Pack.ugs", "packed picture");
    ASSERT_TRUE(ka::stored::compress_file(dir / "Graphics/Pack.ugs"));
    write_file(dir / "top.ini", "[a]");
    const std::string upper = [] {
        std::string d = digest("picture");
        for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return d;
    }();

    struct Case {
        ManifestFile entry;
        bool damaged;
    };
    for (const Case& c : {
             Case{{"Graphics/Pic.ugs", 7, digest("picture")}, false},
             Case{{"Graphics/PIC.UGS", 7, upper}, false},
             Case{{"Graphics/Pack.ugs", 14, digest("packed picture")}, false},
             Case{{"top.ini", 3, digest("[a]")}, false},
             Case{{"", 0, digest("")}, true},
             Case{{"Graphics/../top.ini", 3, digest("[a]")}, true},
             Case{{"Graphics//Pic.ugs", 7, digest("picture")}, true},
             Case{{"Graphics/None.ugs", 7, digest("picture")}, true},
             Case{{"Graphics/Pic.ugs", 8, digest("picture")}, true},
             Case{{"Graphics/Pic.ugs", 7, digest("pictures")}, true},
             Case{{"Graphics", 0, digest("")}, true},
         })
        EXPECT_EQ(hub::mods::is_damaged(c.entry, dir.path()), c.damaged) << c.entry.path;
}

TEST(HubModFiles, ManifestOfModFiles) {
    const TempDir dir;
    write_file(dir / "a.ugs", "plain");
    write_file(dir / "b.lit", "copied");
    const auto copy = ka::stored::compress_file(dir / "b.lit");
    ASSERT_TRUE(copy);
    const std::vector<hub::mods::ModFile> files = {
        {"x/a.ugs", "x/a.ugs", dir / "a.ugs", false},
        {"x/b.lit", "x/b.lit.lz4", *copy, true},
    };
    const auto manifest = hub::mods::manifest_files(files);
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(*manifest, (std::vector<ManifestFile>{{"x/a.ugs", 5, digest("plain")},
                                                    {"x/b.lit", 6, digest("copied")}}));
    const auto failed =
        hub::mods::manifest_files({files[0], {"x/c.ugs", "x/c.ugs", dir / "c.ugs", false}});
    EXPECT_EQ(failed.error(), "x/c.ugs: No such file or directory");
    EXPECT_TRUE(hub::mods::matches_entry("ABCdef", "abcdef"));
    EXPECT_FALSE(hub::mods::matches_entry("abcde", "abcdef"));
}

}  // namespace stored_files_tests
}  // namespace
