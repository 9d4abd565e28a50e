// The layer chain, the tree walk, a mod's file listing with its logical
// paths, the case-folded keys, and reading a game file through the layers.
#include "hub/mods/layers.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hub/mods/store.h"
#include "ka/stored.h"
#include "support/support.h"

namespace {
namespace hub_layers_tests {

namespace fs = std::filesystem;
using hub::Installed;
using hub::InstalledEntry;
using hub::Kind;
using testing_support::TempDir;
using testing_support::write_file;

// Checks how mod layers are ordered, named, listed and read. The chain cases run on records in
// memory, the key cases on plain strings, and the rest on real files in temporary folders. A chain
// lists needed mods before the mods that need them, and `layer_bytes` takes it in that same order,
// its last entry being the topmost layer. Names are matched without regard to case when files are
// looked up, while mod ids are compared exactly.
InstalledEntry item(Kind kind, std::vector<std::string> requires_) {
    InstalledEntry e;
    e.version = "1";
    e.kind = kind;
    e.requires_ = std::move(requires_);
    return e;
}

TEST(HubLayerChain, Table) {
    using Chain = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, InstalledEntry>> installed;
        std::string asked;
        // The whole result is compared, so the wording of each error is checked as well.
        base::Result<Chain, std::string> want;
    };
    const auto mod = [](std::vector<std::string> r) { return item(Kind::Mod, std::move(r)); };
    // Needs are followed in depth and in their listed order, and a mod enters the chain once,
    // after its own needs. In "deep first", A needs B and D, and B needs C, which gives C, B, D,
    // A. In both diamonds C comes first however A lists its needs, and its second mention adds
    // nothing. Only mods count: a map or campaign under the id is reported as not installed.
    const Case cases[] = {
        {"alone", {{"A", mod({})}}, "A", Chain{"A"}},
        {"self",
         {{"A", mod({"A"})}},
         "A",
         base::err(std::string("A: mods need each other in a circle"))},
        {"a circle",
         {{"A", mod({"B"})}, {"B", mod({"A"})}},
         "A",
         base::err(std::string("A: mods need each other in a circle"))},
        {"diamond B first",
         {{"A", mod({"B", "C"})}, {"B", mod({"C"})}, {"C", mod({})}},
         "A",
         Chain{"C", "B", "A"}},
        {"diamond C first",
         {{"A", mod({"C", "B"})}, {"B", mod({"C"})}, {"C", mod({})}},
         "A",
         Chain{"C", "B", "A"}},
        {"deep first",
         {{"A", mod({"B", "D"})}, {"B", mod({"C"})}, {"C", mod({})}, {"D", mod({})}},
         "A",
         Chain{"C", "B", "D", "A"}},
        {"missing",
         {{"A", mod({"B"})}},
         "A",
         base::err(std::string("A needs B, which is not installed"))},
        {"a map as a mod",
         {{"A", mod({"B"})}, {"B", item(Kind::Map, {})}},
         "A",
         base::err(std::string("A needs B, which is not installed"))},
        {"asked for a map",
         {{"M", item(Kind::Campaign, {})}},
         "M",
         base::err(std::string("M: not installed"))},
        {"nothing", {}, "A", base::err(std::string("A: not installed"))},
        {"ids differ in case", {{"A", mod({"a"})}, {"a", mod({})}}, "A", Chain{"a", "A"}},
        {"case is not found",
         {{"A", mod({"b"})}, {"B", mod({})}},
         "A",
         base::err(std::string("A needs b, which is not installed"))},
    };
    for (const auto& c : cases) {
        Installed installed;
        for (const auto& [id, e] : c.installed) installed.entries[id] = e;
        EXPECT_EQ(hub::mods::layer_chain(installed, c.asked), c.want) << c.what;
    }
}

TEST(HubModKeys, LogicalPathsAndKeys) {
    // The .lz4 ending is cut only behind a .ugs or .lit in the file name itself, in either case. A
    // folder called dir.ugs does not make x.lz4 a picture, and a text's .lz4 stays part of its
    // name.
    const std::pair<const char*, const char*> logical[] = {
        {"a.lit.lz4", "a.lit"},
        {"a/b.ugs.lz4", "a/b.ugs"},
        {"Graphics/Hero.UGS.LZ4", "Graphics/Hero.UGS"},
        {".lz4", ".lz4"},
        {"x.lz4", "x.lz4"},
        {"dir.ugs/x.lz4", "dir.ugs/x.lz4"},
        {"Texts/readme.txt.lz4", "Texts/readme.txt.lz4"},
        {"plain.ugs", "plain.ugs"},
    };
    for (const auto& [stored, want] : logical) EXPECT_EQ(hub::mods::logical_rel(stored), want);

    EXPECT_EQ(hub::mods::file_key("Maps_Rus/Fort.KAm"), "fort.kam");
    // Only ASCII letters are folded, so the É stays a capital.
    EXPECT_EQ(hub::mods::file_key("Maps/ÉCOLE.KAm"), "École.kam");
    // A path that ends in a slash has no file name and so no key.
    EXPECT_EQ(hub::mods::file_key("Maps/"), std::nullopt);
    // The byte ff is not valid UTF-8 and becomes the replacement character U+FFFD, the bytes ef bf
    // bd.
    EXPECT_EQ(hub::mods::file_key("Maps/Bad\xff.KAm"), "bad\xef\xbf\xbd.kam");
    EXPECT_EQ(hub::mods::stem_key("Maps_Rus/Fort.KAm"), "fort");
    // Only the last ending goes; a leading dot, as in .Hidden below, does not start one.
    EXPECT_EQ(hub::mods::stem_key("x/Arch.tar.GZ"), "arch.tar");
    EXPECT_EQ(hub::mods::stem_key("x/.Hidden"), ".hidden");
    // Without a file name the whole path, folded, serves as the key, where `file_key` gives
    // nothing.
    EXPECT_EQ(hub::mods::stem_key("X/Y/"), "x/y/");
}

class HubModFolder : public ::testing::Test {
  protected:
    std::vector<std::string> listed(bool with_flags = false) {
        auto files = hub::mods::mod_files(dir_.path());
        // An error comes back as the only element, so a test compares failures and listings in the
        // same way.
        if (!files) return {files.error()};
        std::vector<std::string> out;
        for (const auto& f : *files) {
            EXPECT_EQ(f.path, dir_ / f.rel);
            out.push_back(with_flags ? f.logical + " <- " + f.rel + (f.compressed ? " (lz4)" : "")
                                     : f.rel);
        }
        return out;
    }
    TempDir dir_;
};

TEST_F(HubModFolder, ListingInByteOrderWithLogicalPaths) {
    write_file(dir_ / "a.txt", "a");
    write_file(dir_ / "B.txt", "b");
    write_file(dir_ / "Graphics/Hero.ugs", "plain");
    write_file(dir_ / "graphics/hero.UGS.lz4", "copy");
    write_file(dir_ / "Graphics/only.ugs.lz4", "copy");
    write_file(dir_ / "Graphics/a.ugs.lz4.PART", "half");
    write_file(dir_ / "Texts/readme.txt.lz4", "not a picture");
    fs::create_directories(dir_ / "empty");
    // The lz4 copy of Hero is left out because the plain form stands beside it, though folder and
    // name differ in case. The .PART file and the empty folder are left out too. Capitals sort
    // before small letters, so B.txt is first and a.txt last.
    EXPECT_EQ(listed(true), (std::vector<std::string>{
                                "B.txt <- B.txt",
                                "Graphics/Hero.ugs <- Graphics/Hero.ugs",
                                "Graphics/only.ugs <- Graphics/only.ugs.lz4 (lz4)",
                                "Texts/readme.txt.lz4 <- Texts/readme.txt.lz4",
                                "a.txt <- a.txt",
                            }));
}

TEST_F(HubModFolder, RefusedNamesAndMissingFolders) {
    // A mod folder that does not exist is an empty list, not an error.
    EXPECT_EQ(hub::mods::mod_files(dir_ / "none"), std::vector<hub::mods::ModFile>{});
    write_file(dir_ / "Data/CON.txt", "x");
    // CON is a device name on Windows, even with an ending, and Windows drops a trailing dot such
    // as the one in "name." below.
    EXPECT_EQ(listed(), std::vector<std::string>{"Data/CON.txt: not a file name a mod may use"});
    fs::remove(dir_ / "Data/CON.txt");
    write_file(dir_ / "Data/name.", "x");
    EXPECT_EQ(listed(), std::vector<std::string>{"Data/name.: not a file name a mod may use"});
}

TEST_F(HubModFolder, LinksCountAsWhatTheyPointTo) {
    TempDir outside;
    write_file(outside / "real.txt", "linked");
    fs::create_directories(outside / "sub");
    write_file(outside / "sub/inner.txt", "inner");
    fs::create_symlink(outside / "real.txt", dir_ / "link.txt");
    fs::create_directory_symlink(outside / "sub", dir_ / "folder");
    std::vector<hub::mods::TreeEntry> tree;
    ASSERT_TRUE(hub::mods::walk(dir_.path(), dir_.path(), tree));
    // The walk's order is not relied upon; sorting by relative path fixes the indexes used below.
    std::sort(tree.begin(), tree.end(), [](const auto& a, const auto& b) { return a.rel < b.rel; });
    ASSERT_EQ(tree.size(), 3u);
    // The linked folder counts as a folder and is entered, but the paths stay under the mod's
    // folder instead of leading to the link's target.
    EXPECT_EQ(tree[0], (hub::mods::TreeEntry{"folder", dir_ / "folder", true}));
    EXPECT_EQ(tree[1],
              (hub::mods::TreeEntry{"folder/inner.txt", dir_ / "folder/inner.txt", false}));
    EXPECT_EQ(tree[2], (hub::mods::TreeEntry{"link.txt", dir_ / "link.txt", false}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"folder/inner.txt", "link.txt"}));

    fs::create_symlink(dir_ / "nowhere", dir_ / "broken.txt");
    tree.clear();
    auto walked = hub::mods::walk(dir_.path(), dir_.path(), tree);
    ASSERT_FALSE(walked);
    // The error names the link, not the missing file it points to.
    EXPECT_EQ(walked.error(), (dir_ / "broken.txt").string() + ": No such file or directory");
    // The listing passes the walk's error on unchanged.
    EXPECT_EQ(listed(), std::vector<std::string>{walked.error()});
}

TEST(HubLayerBytes, TheTopmostLayerDecides) {
    TempDir hub_dir;
    TempDir base;
    const auto a = hub::mods::mod_files_dir(hub_dir.path(), "A");
    const auto b = hub::mods::mod_files_dir(hub_dir.path(), "B");
    write_file(base / "Units.ini", "base units");
    write_file(base / "base.ini", "base only");
    write_file(b / "UNITS.INI", "b units");
    write_file(b / "hero.ugs", "b hero");
    write_file(a / "units.ini", "a units");
    const std::string picture = "a hero picture";
    // A real encoded copy, so that reading it back proves the unpacking.
    const auto copy =
        ka::stored::encode({reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size()});
    write_file(a / "Hero.ugs.lz4", std::string(copy.begin(), copy.end()));
    write_file(a / "broken.ugs.lz4", "not an lz4 frame");
    write_file(b / "broken.ugs", "b broken");
    write_file(base / "broken.ugs", "base broken");

    const std::vector<std::string> chain{"B", "A"};
    const auto bytes = [&](const char* name) -> std::string {
        const auto got = hub::mods::layer_bytes(hub_dir.path(), base.path(), chain, name);
        // "(none)" stands for no result, which differs from an empty file.
        return got ? std::string(got->begin(), got->end()) : "(none)";
    };
    EXPECT_EQ(bytes("units.ini"), "a units");
    // A has only the lz4 form and B the plain one; the upper layer still wins, and its bytes come
    // back unpacked.
    EXPECT_EQ(bytes("hero.ugs"), picture);
    EXPECT_EQ(bytes("base.ini"), "base only");
    // A's damaged copy decides the matter: neither B's nor the base's readable file is used in its
    // place.
    EXPECT_EQ(bytes("broken.ugs"), "(none)");
    EXPECT_EQ(bytes("missing.ini"), "(none)");
    // With B alone in the chain, A's file is ignored although it lies in the same hub folder.
    EXPECT_EQ(hub::mods::layer_bytes(hub_dir.path(), base.path(), {"B"}, "units.ini"),
              (std::vector<std::uint8_t>{'b', ' ', 'u', 'n', 'i', 't', 's'}));
}

}  // namespace hub_layers_tests
}  // namespace
