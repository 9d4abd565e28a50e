// Prepared game folders over temporary folders: when a folder is reused,
// completed or built again, the mod put into use, the start-up folder and
// the pruning of old folders.
#include "hub/mods/prepare.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hub/fetch.h"
#include "hub/installed.h"
#include "hub/mods/layers.h"
#include "hub/mods/store.h"
#include "ka/stored/compress.h"
#include "net/http/sha256.h"
#include "record/record.h"
#include "support/support.h"

namespace {
namespace prepare_tests {

namespace fs = std::filesystem;
using hub::mods::prepare_mod;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Prepares game folders in a temporary hub and watches inode numbers to learn whether files were
// kept or made anew. A build goes into mods/top/game.tmp and is then renamed to mods/top/game,
// where stamp.json records what it was built from; a later run compares that stamp with the base,
// the layers and the folder itself before reusing it. The fixture sets up the base, two mods and
// the record of installed entries, so a test starts with everything but the prepared folder.
// Messages for the player go to stderr and are caught as text.
std::string logged(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    // gtest allows one stderr capture at a time, so a body must not call `logged` again.
    body();
    return ::testing::internal::GetCapturedStderr();
}

// A missing file gives 0, so a stamp that appears for the first time also counts as changed.
ino_t inode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Sets the file's modification time to `seconds` since 1970.
void set_mtime(const fs::path& path, long seconds) {
    // Sets access and modification time alike, in whole seconds. A failed ASSERT ends only this
    // helper, not the test that called it.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A base game and two installed mods, "top" standing on "low".
class Prepared : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file(base_ / "Data/Units.ini", "[units]");
        write_file(base_ / "Maps/One.KAm", "map one");
        write_file(files("low") / "Data/Units.ini", "[low units]");
        write_file(files("top") / "Data/Spells.ini", "[spells]");
        hub::Installed installed;
        installed.entries["low"] = mod_entry("1.0", {});
        installed.entries["top"] = mod_entry("2.0", {"low"});
        // Installed but not a mod, for the tests that make such an entry active.
        installed.entries["a-map"].kind = hub::Kind::Map;
        ASSERT_TRUE(hub::Hub::save_installed(hub_, installed));
        // Only the mod asked for gets a manifest. Tests may change the files of "low" and still
        // expect a build, while a changed file of "top" is refused as damaged.
        write_manifest("top");
    }
    static hub::InstalledEntry mod_entry(std::string version, std::vector<std::string> needs) {
        hub::InstalledEntry e;
        e.kind = hub::Kind::Mod;
        e.version = std::move(version);
        e.requires_ = std::move(needs);
        return e;
    }
    fs::path files(const std::string& id) const { return hub::mods::mod_files_dir(hub_, id); }
    // The sums are taken from the files on disk, so those must be written first.
    void write_manifest(const std::string& id) {
        auto listed = hub::mods::mod_files(files(id));
        ASSERT_TRUE(listed);
        auto entries = hub::mods::manifest_files(*listed);
        ASSERT_TRUE(entries);
        ASSERT_TRUE(hub::mods::write_manifest(hub_, id, {*entries, {}}));
    }
    fs::path game() const { return hub::mods::mod_game_dir(hub_, "top"); }
    // The rename can be replaced to make the last step of a build fail; the empty default leaves
    // the ordinary one in place.
    base::Result<fs::path, std::string> prepare(const hub::mods::FolderRename& rename = {}) {
        return prepare_mod(hub_, base_, "top", rename);
    }
    // Prepares and tells whether the folder was built again.
    bool rebuilt() {
        // The old folder stands until the new one is complete, so a new stamp cannot be given the
        // old one's inode number.
        const ino_t before = inode(game() / "stamp.json");
        const auto got = prepare();
        EXPECT_TRUE(got) << got.error();
        // Neither a reused nor a rebuilt folder may leave the build folder behind.
        EXPECT_FALSE(fs::exists(hub_ / "mods/top/game.tmp"));
        return inode(game() / "stamp.json") != before;
    }

    TempDir dir_;
    fs::path hub_ = dir_ / "hub";
    fs::path base_ = dir_ / "base";
};

TEST_F(Prepared, TheReuseMatrix) {
    const auto first = prepare();
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, game());
    EXPECT_EQ(read_file(game() / "Data/Units.ini"), "[low units]");
    EXPECT_EQ(read_file(game() / "Data/Spells.ini"), "[spells]");
    EXPECT_EQ(read_file(base_ / "Data/Units.ini"), "[units]");
    EXPECT_EQ(inode(game() / "Maps/One.KAm"), inode(base_ / "Maps/One.KAm"));

    const ino_t map = inode(game() / "Maps/One.KAm");
    const ino_t units = inode(game() / "Data/Units.ini");
    EXPECT_FALSE(rebuilt());
    EXPECT_EQ(inode(game() / "Data/Units.ini"), units);
    EXPECT_EQ(inode(game() / "Maps/One.KAm"), map);

    // Base files are judged by size and time, not by content, so a new time alone is enough for a
    // rebuild.
    set_mtime(base_ / "Maps/One.KAm", 1'000'000);
    EXPECT_TRUE(rebuilt()) << "a touched base file";
    // A mod's files are judged by content, so here a new time alone changes nothing.
    set_mtime(files("low") / "Data/Units.ini", 2'000'000);
    EXPECT_FALSE(rebuilt()) << "a touched lower file with the same content";
    write_file(files("low") / "Data/Units.ini", "[other units]");
    EXPECT_TRUE(rebuilt()) << "a lower file's new content";
    EXPECT_EQ(read_file(game() / "Data/Units.ini"), "[other units]");

    // The paths and sizes in the prepared folder are compared with the stamp, so a file lost or
    // added shows without reading any contents.
    fs::remove(game() / "Data/Spells.ini");
    EXPECT_TRUE(rebuilt()) << "a prepared file removed";
    EXPECT_TRUE(fs::exists(game() / "Data/Spells.ini"));
    write_file(game() / "Extra.txt", "x");
    EXPECT_TRUE(rebuilt()) << "a prepared file added";
    EXPECT_FALSE(fs::exists(game() / "Extra.txt"));

    auto stamp = hub::mods::read_stamp(game());
    ASSERT_TRUE(stamp);
    // The installed versions are 1.0 and 2.0, so 0.9 matches neither layer.
    stamp->layers[0].version = "0.9";
    write_file(game() / "stamp.json", record::to_text(*stamp, {.pretty = true}));
    EXPECT_TRUE(rebuilt()) << "an edited stamp";

    // An empty `game` that otherwise matches is completed in place.
    stamp = hub::mods::read_stamp(game());
    const std::string fingerprint = stamp->game;
    stamp->game.clear();
    write_file(game() / "stamp.json", record::to_text(*stamp, {.pretty = true}));
    // Completing the folder writes to the stamp, so `rebuilt` cannot be used here; the inode of a
    // copied file shows that the folder itself was kept.
    const ino_t spells = inode(game() / "Data/Spells.ini");
    ASSERT_TRUE(prepare());
    EXPECT_EQ(inode(game() / "Data/Spells.ini"), spells);
    EXPECT_EQ(hub::mods::read_stamp(game())->game, fingerprint);
    // The completed value has to equal both the one saved before and the one worked out from the
    // folder now.
    EXPECT_EQ(hub::mods::game_fingerprint(game()), fingerprint);
}

TEST_F(Prepared, FailedBuildsAndRenames) {
    ASSERT_TRUE(prepare());
    const ino_t spells = inode(game() / "Data/Spells.ini");
    // Two files of one mod differing only in case cannot be built.
    write_file(files("low") / "Data/units.ini", "[clash]");
    auto got = prepare();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "Data/units.ini: two files of one mod differ only in case");
    // A failed build clears its own folder, and the game folder prepared earlier stays as it was.
    EXPECT_FALSE(fs::exists(hub_ / "mods/top/game.tmp"));
    EXPECT_EQ(inode(game() / "Data/Spells.ini"), spells);
    fs::remove(files("low") / "Data/units.ini");

    // A failed rename leaves the built folder, which the next run replaces.
    write_file(files("low") / "Data/New.ini", "new");
    // Reports an error without moving anything, so the finished build stays in game.tmp.
    const auto refuse = [](const fs::path&, const fs::path&) {
        return std::make_error_code(std::errc::permission_denied);
    };
    got = prepare(refuse);
    ASSERT_FALSE(got);
    // The message names the folder that was to be put in place, not the temporary one.
    EXPECT_EQ(got.error(), game().string() + ": " +
                               std::make_error_code(std::errc::permission_denied).message());
    EXPECT_TRUE(fs::exists(hub_ / "mods/top/game.tmp/Data/New.ini"));
    // A stray file in the abandoned build must not reach the next one, which has to start from an
    // empty folder.
    write_file(hub_ / "mods/top/game.tmp/Leftover.txt", "old");
    got = prepare();
    ASSERT_TRUE(got) << got.error();
    EXPECT_FALSE(fs::exists(hub_ / "mods/top/game.tmp"));
    EXPECT_FALSE(fs::exists(game() / "Leftover.txt"));
    EXPECT_EQ(read_file(game() / "Data/New.ini"), "new");
}

TEST_F(Prepared, RefusedIdsAndDamagedFiles) {
    // An id of 65 letters, an empty one and one with a dot. The error starts with the id, so the
    // empty one reads ": not a mod id".
    for (const std::string& id : {std::string(65, 'a'), std::string(), std::string("top.x")}) {
        const auto got = prepare_mod(hub_, base_, id);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), id + ": not a mod id");
    }
    // "[spoilt]" is as long as "[spells]", eight bytes, so only the sum in the manifest gives the
    // change away.
    write_file(files("top") / "Data/Spells.ini", "[spoilt]");
    const auto got = prepare();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "top: damaged or missing: Data/Spells.ini");
}

TEST_F(Prepared, UseModAndTheStartUpFolder) {
    auto used = hub::mods::use_mod(hub_, base_, "top");
    ASSERT_TRUE(used) << used.error();
    EXPECT_EQ(*used, game());
    EXPECT_EQ(hub::mods::active_mod(hub_), "top");
    // Putting a mod into use also marks it as played, which the pruning of old folders goes by.
    EXPECT_TRUE(fs::exists(hub_ / "mods/top/last_played"));
    EXPECT_EQ(hub::mods::active_install_dir(hub_, base_), game());
    // Without a hub folder there is no active mod to look up, and the base is used.
    EXPECT_EQ(hub::mods::active_install_dir(std::nullopt, base_), base_);

    // No mod means the base game: nothing is prepared and the record of the active mod is removed.
    used = hub::mods::use_mod(hub_, base_, std::nullopt);
    ASSERT_TRUE(used);
    EXPECT_EQ(*used, base_);
    EXPECT_FALSE(fs::exists(hub_ / "active.json"));
    EXPECT_EQ(hub::mods::active_install_dir(hub_, base_), base_);

    // An active map entry is cleared.
    ASSERT_TRUE(hub::mods::write_active(hub_, "a-map"));
    std::string log = logged([&] { EXPECT_EQ(hub::mods::active_install_dir(hub_, base_), base_); });
    EXPECT_NE(log.find("hub: the active mod a-map is not installed; the base game is played"),
              std::string::npos)
        << log;
    // Cleared, so the next start does not meet the same entry again.
    EXPECT_FALSE(hub::mods::active_mod(hub_));

    // Damaged files: both lines, the base folder, the active mod cleared.
    ASSERT_TRUE(hub::mods::write_active(hub_, "top"));
    // The game folder prepared earlier still exists, but a mod with a missing file is not started
    // from it.
    fs::remove(files("top") / "Data/Spells.ini");
    log = logged([&] { EXPECT_EQ(hub::mods::active_install_dir(hub_, base_), base_); });
    EXPECT_NE(log.find("hub: the active mod top did not build (top: damaged or missing: "
                       "Data/Spells.ini); once more after the conversion"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("hub: the active mod top does not build (top: damaged or missing: "
                       "Data/Spells.ini); the base game is played"),
              std::string::npos)
        << log;
    EXPECT_FALSE(hub::mods::active_mod(hub_));
    used = hub::mods::use_mod(hub_, base_, "top");
    ASSERT_FALSE(used);
    // A mod that cannot be prepared does not become the active one.
    EXPECT_FALSE(fs::exists(hub_ / "active.json"));
}

TEST_F(Prepared, TheConversionIsWaitedFor) {
    ASSERT_TRUE(hub::mods::write_active(hub_, "top"));
    auto converting =
        std::make_unique<ka::stored::Converting>(ka::stored::Converting::enter(base_));
    EXPECT_TRUE(hub::mods::install_waits_for_conversion(hub_, base_));
    std::thread done([&] {
        // The check below asks for 150 ms, not the full 200, because this sleep may begin before
        // `started` is taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        converting->release();
    });
    const auto started = std::chrono::steady_clock::now();
    const auto used = hub::mods::use_mod(hub_, base_, "top");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150));
    // Joined before the ASSERT: a return with the thread still joinable would end the whole
    // program.
    done.join();
    ASSERT_TRUE(used) << used.error();
    EXPECT_FALSE(hub::mods::install_waits_for_conversion(hub_, base_));
    ASSERT_TRUE(hub::mods::write_active(hub_, "a-map"));
    EXPECT_FALSE(hub::mods::install_waits_for_conversion(hub_, base_));
}

TEST(PreparedFolders, OnlyTheRecentOnesAreKept) {
    const TempDir hub;
    const std::vector<std::string> ids = {"A", "B", "C", "D", "E"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        write_file(hub / "mods" / ids[i] / "game/x", "x");
        write_file(hub / "mods" / ids[i] / "files/x", "x");
        if (ids[i] == "E") continue;  // never played
        write_file(hub / "mods" / ids[i] / "last_played", "");
        // Times fall by 1,000 seconds from A to D: A gets 4,000,000 and D 3,997,000.
        set_mtime(hub / "mods" / ids[i] / "last_played", static_cast<long>(4'000'000 - i * 1000));
    }
    // A name with spaces is no mod id, so the pruning must leave this folder alone.
    write_file(hub / "mods/not a mod/game/x", "x");
    ASSERT_TRUE(hub::mods::write_active(hub.path(), "D"));
    // A and B are the two played last, D stays because it is active, and C and the never played E
    // lose their game folder. The mods' own files stay in every case.
    hub::mods::keep_recent_game_folders(hub.path(), 2);
    for (const auto& [id, kept] : std::vector<std::pair<std::string, bool>>{
             {"A", true}, {"B", true}, {"C", false}, {"D", true}, {"E", false}}) {
        EXPECT_EQ(fs::exists(hub / "mods" / id / "game"), kept) << id;
        EXPECT_TRUE(fs::exists(hub / "mods" / id / "files/x")) << id;
    }
    EXPECT_TRUE(fs::exists(hub / "mods/not a mod/game/x"));
}

TEST(PreparedFolders, Fingerprints) {
    const TempDir dir;
    write_file(dir / "b.txt", "bb");
    write_file(dir / "a/c.txt", "c");
    write_file(dir / "stamp.json", "{}");
    set_mtime(dir / "b.txt", 100);
    // A time before 1970 enters the fingerprint as 0.
    set_mtime(dir / "a/c.txt", -5);
    set_mtime(dir / "stamp.json", 7);
    const auto hex = [](const std::string& text) {
        return update::sha256_hex(std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    // One line per file, sorted by path: path, size and seconds with tabs between them, and no
    // line break after the last.
    EXPECT_EQ(hub::mods::base_fingerprint(dir.path()),
              hex("a/c.txt\t1\t0\nb.txt\t2\t100\nstamp.json\t2\t7"));
    // The prepared folder's fingerprint leaves out times and stamp.json; the stamp holds this very
    // value and could not cover itself.
    EXPECT_EQ(hub::mods::game_fingerprint(dir.path()), hex("a/c.txt\t1\nb.txt\t2"));

    // A new file, never a write through a link.
    write_file(dir / "base.txt", "base");
    // Both names now share one file, so writing into linked.txt in place would change base.txt as
    // well.
    fs::create_hard_link(dir / "base.txt", dir / "linked.txt");
    ASSERT_TRUE(hub::mods::write_fresh(dir / "linked.txt", "fresh"));
    EXPECT_EQ(read_file(dir / "base.txt"), "base");
    EXPECT_EQ(read_file(dir / "linked.txt"), "fresh");
}

}  // namespace prepare_tests
}  // namespace
