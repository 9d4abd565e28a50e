// Laying mod layers over a base tree made in the test: base files linked,
// layer files copied and never written through a link, case-folded
// spellings, one form per picture, and links that cannot be made.
#include "hub/mods/build.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "hub/mods/layers.h"
#include "support/support.h"

namespace {
namespace hub_build_tests {

namespace fs = std::filesystem;
using hub::mods::LayerSource;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Builds game folders in a temporary directory and checks them by listing, contents and inode
// numbers. Two paths with one inode are hard links to one file, which tells a linked base file
// from a copy where the contents alone would not. A test fills the base tree, turns lists of files
// into layers and passes them to the build, where a later layer wins over an earlier one. The
// target is removed before a test builds into it again. `inode` gives 0 when stat fails, so two
// missing paths would compare equal.
ino_t inode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Every file under the folder, relative, sorted.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        // The trailing "/" makes an empty folder show up and keeps a folder from passing for a
        // file of that name.
        out.push_back(fs::relative(e.path(), folder).generic_string() +
                      (e.is_directory() ? "/" : ""));
    }
    // The iterator promises no order. Sorting by bytes puts capitals before small letters, as in
    // "Map.lit", "hero.ugs.lz4".
    std::sort(out.begin(), out.end());
    return out;
}

class HubBuild : public ::testing::Test {
  protected:
    // A layer folder of the files given, listed as the mod store lists it.
    LayerSource layer(const std::vector<std::pair<std::string, std::string>>& files) {
        // The counter goes up before use, giving layer1, layer2 and so on, so the layers of one
        // test never share a folder.
        const fs::path folder = dir_ / ("layer" + std::to_string(++layers_));
        fs::create_directories(folder);
        for (const auto& [rel, content] : files) write_file(folder / rel, content);
        auto listed = hub::mods::mod_files(folder);
        EXPECT_TRUE(listed) << listed.error();
        LayerSource out;
        for (const auto& f : *listed) out.emplace_back(f.rel, f.path);
        return out;
    }
    // The linker is a parameter so that a test can stand in for a file system that refuses links.
    base::Result<void, std::string> build(const std::vector<LayerSource>& layers,
                                          const hub::mods::Linker& link = hub::mods::hard_link) {
        return hub::mods::build(base_, layers, target_, link);
    }
    std::string at(const std::string& rel) const { return read_file(target_ / rel); }

    // Declared first because the paths below are initialised from it. Base and target share this
    // folder, as a hard link cannot cross file systems.
    TempDir dir_;
    fs::path base_ = dir_ / "base";
    fs::path target_ = dir_ / "game.tmp";
    int layers_ = 0;
};

TEST_F(HubBuild, BaseFilesLinkedLayerFilesCopied) {
    write_file(base_ / "Graphics/Hero.ugs", "base hero");
    write_file(base_ / "Texts/a.txt", "base a");
    write_file(base_ / "Units.ini", "base units");
    fs::create_directories(base_ / "Empty");
    ASSERT_TRUE(build({layer({{"graphics/HERO.ugs", "mod hero"}, {"Texts/new.txt", "new"}})}));

    // The replaced picture keeps the base's spelling although the layer wrote graphics/HERO.ugs,
    // and the empty base folder is made too.
    EXPECT_EQ(files_in(target_),
              (std::vector<std::string>{"Empty/", "Graphics/", "Graphics/Hero.ugs", "Texts/",
                                        "Texts/a.txt", "Texts/new.txt", "Units.ini"}));
    EXPECT_EQ(at("Graphics/Hero.ugs"), "mod hero");
    EXPECT_EQ(read_file(base_ / "Graphics/Hero.ugs"), "base hero");
    // A different inode shows that the layer's file did not go through the link into the base.
    EXPECT_NE(inode(target_ / "Graphics/Hero.ugs"), inode(base_ / "Graphics/Hero.ugs"));
    EXPECT_EQ(inode(target_ / "Texts/a.txt"), inode(base_ / "Texts/a.txt"));
    EXPECT_EQ(inode(target_ / "Units.ini"), inode(base_ / "Units.ini"));
}

TEST_F(HubBuild, ALinkedSymlinkIsItsTarget) {
    TempDir outside;
    write_file(outside / "real.ini", "real");
    fs::create_directories(base_);
    fs::create_symlink(outside / "real.ini", base_ / "Linked.ini");
    ASSERT_TRUE(build({}));
    // A link that stayed symbolic would fail here; the entry has to be the outside file itself
    // under a second name.
    EXPECT_FALSE(fs::is_symlink(target_ / "Linked.ini"));
    EXPECT_EQ(inode(target_ / "Linked.ini"), inode(outside / "real.ini"));
}

TEST_F(HubBuild, PicturesStandInOneFormOnly) {
    write_file(base_ / "Graphics/Hero.ugs", "base hero");
    write_file(base_ / "Graphics/Map.lit", "base map");
    write_file(base_ / "Graphics/keep.ugs", "kept");
    const LayerSource compressed = layer({{"Graphics/hero.ugs.lz4", "lz4 hero"}});
    const LayerSource plain_again = layer({{"graphics/HERO.UGS", "plain hero"}});
    const LayerSource map_copy = layer({{"graphics/MAP.LIT.lz4", "lz4 map"}});

    // The lz4 form replaces the base's plain one, so Hero.ugs is gone from the target while the
    // base keeps it.
    ASSERT_TRUE(build({compressed}));
    EXPECT_EQ(files_in(target_ / "Graphics"),
              (std::vector<std::string>{"Map.lit", "hero.ugs.lz4", "keep.ugs"}));
    EXPECT_EQ(read_file(base_ / "Graphics/Hero.ugs"), "base hero");

    // A later layer's plain form finds the copy an earlier layer put there.
    fs::remove_all(target_);
    // Hero goes from Hero.ugs to hero.ugs.lz4 to HERO.UGS, and Map.lit becomes MAP.LIT.lz4. Each
    // change of form brings the spelling of the layer that made it.
    ASSERT_TRUE(build({compressed, plain_again, map_copy}));
    EXPECT_EQ(files_in(target_ / "Graphics"),
              (std::vector<std::string>{"HERO.UGS", "MAP.LIT.lz4", "keep.ugs"}));
    EXPECT_EQ(at("Graphics/HERO.UGS"), "plain hero");
    EXPECT_EQ(at("Graphics/MAP.LIT.lz4"), "lz4 map");
    EXPECT_EQ(inode(target_ / "Graphics/keep.ugs"), inode(base_ / "Graphics/keep.ugs"));
}

TEST_F(HubBuild, SpellingsLayersAndCollisions) {
    write_file(base_ / "Texts/a.txt", "base");
    ASSERT_TRUE(build({layer({{"MUSIC/y.ogg", "y"}, {"texts/A.TXT", "lower"}}),
                       layer({{"Music/x.ogg", "x"}, {"TEXTS/a.txt", "upper"}})}));
    // MUSIC is not in the base, so the first layer's spelling stands and the second layer's
    // Music/x.ogg lands in it. Texts/a.txt keeps the base's spelling through both layers.
    EXPECT_EQ(files_in(target_), (std::vector<std::string>{"MUSIC/", "MUSIC/x.ogg", "MUSIC/y.ogg",
                                                           "Texts/", "Texts/a.txt"}));
    EXPECT_EQ(at("Texts/a.txt"), "upper");
    EXPECT_EQ(read_file(base_ / "Texts/a.txt"), "base");

    fs::remove_all(target_);
    auto collided = build({layer({{"Texts/A.TXT", "1"}, {"Texts/a.txt", "2"}})});
    ASSERT_FALSE(collided);
    EXPECT_EQ(collided.error(), "Texts/a.txt: two files of one mod differ only in case");
    // Also a picture and a copy of it in another case.
    fs::remove_all(target_);
    write_file(dir_ / "one", "1");
    // This layer is put together by hand; both entries may read one file because only their
    // relative paths clash. The error shows the name without .lz4, the form in which the two meet.
    collided = build({{{"x/A.ugs", dir_ / "one"}, {"x/a.UGS.lz4", dir_ / "one"}}});
    EXPECT_EQ(collided.error(), "x/a.UGS: two files of one mod differ only in case");
}

TEST_F(HubBuild, AFileOverABaseFolderFails) {
    write_file(base_ / "Data/units.ini", "units");
    auto got = build({layer({{"data", "a file"}})});
    ASSERT_FALSE(got);
    // The message starts with the base's spelling of the folder, not the layer's "data".
    EXPECT_TRUE(got.error().starts_with("Data: ")) << got.error();
    EXPECT_EQ(read_file(base_ / "Data/units.ini"), "units");
}

TEST_F(HubBuild, WithoutLinksOnlyFoldersAndLayerFiles) {
    write_file(base_ / "Graphics/Hero.ugs", "base hero");
    write_file(base_ / "Units.ini", "base units");
    int asked = 0;
    const auto refuse = [&](const fs::path&, const fs::path&) {
        ++asked;
        return false;
    };
    ASSERT_TRUE(build({layer({{"graphics/new.ugs", "new"}})}, refuse));
    // One call for each of the two base files: a refusal neither ends the build nor stops the next
    // attempt. The files refused are then absent from the target, not copied.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(files_in(target_), (std::vector<std::string>{"Graphics/", "Graphics/new.ugs"}));
}

}  // namespace hub_build_tests
}  // namespace
