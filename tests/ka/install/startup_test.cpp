/*
 * Drives the loading of an install at start-up, from locating its folder to handing over the
 * result. begin_load locates the folder and tells whether start-up has to wait; load_from_env uses
 * that location once, runs the guard, reads the tables and records a problem on failure.
 * install_load_body sends such a result over a channel, and start_install_load does so from a
 * thread. The base folder, the problem and the mod store are process-wide, so the order of calls
 * matters.
 */
#include "ka/install/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/channel.h"
#include "ka/integrity.h"
#include "ka/text.h"
#include "net/http/sha256.h"
#include "support/support.h"

namespace {
namespace startup_tests {

namespace fs = std::filesystem;
using ka::KaError;
using ka::install::LoadResult;
using ka::install::Problem;
using ka::install::Startup;
using testing_support::TempDir;
using testing_support::write_file;

// Ends each line with CRLF and passes the text through ka::text::encode_any, so the Cyrillic names
// reach the file as the bytes that encoder gives.
void write_table(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    const auto bytes = ka::text::encode_any(text);
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

// A loadable install of two units, one item, one spell and one map.
void write_install(const fs::path& dir) {
    write_table(dir / "_Global.ini", {"[GlobalOptions]", "BattleEndTurn=30"});
    // The log check for 2 units, 1 items, 1 spells and 1 maps depends on these entries; adding one
    // changes the count.
    write_table(dir / "Rus_Units.ini",
                {"[1 Витязь]", "GlobalIndex=1", "Name=Витязь", "StartExpirience=10", "Cost=100",
                 "[2 Лучник]", "GlobalIndex=2", "Name=Лучник", "StartExpirience=5", "Cost=50"});
    write_table(dir / "Rus_Artefacts.ini", {"[1 Меч]", "GlobalIndex=1", "Icon=sword.bmp",
                                            "Name=Меч", "Type=Weapon", "Cost=10"});
    write_table(dir / "Rus_Spells.ini",
                {"[1 Заживление]", "Name=Заживление", "Type=Life", "CostGold=20"});
    write_file(dir / "Maps_Rus/First.kam", "");
}

// Builds a Startup whose folders and variables come from the test, not from the machine it runs
// on. The lambda owns the map, so the Startup can be returned by value.
Startup startup_at(const TempDir& dir, std::map<std::string, std::string> vars) {
    Startup s;
    s.sys.home = dir / "home";
    s.sys.config = dir / "config";
    s.sys.program = dir / "app/morvek";
    fs::create_directories(*s.sys.home);
    write_file(*s.sys.program, "");
    s.env = [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
    // An empty answer lets every folder through; the missing-files test replaces this guard with a
    // real check.
    s.guard = [](const fs::path&) { return std::nullopt; };
    return s;
}

// The problem and the mod store outlive a test. SetUp clears both, because a recorded problem
// stays even after a later success; TearDown drops the store so that later tests do not get one
// naming a deleted folder.
class Startup_ : public testing::Test {
  protected:
    void SetUp() override {
        ka::install::set_problem(std::nullopt);
        ka::install::set_mod_store(nullptr);
    }
    void TearDown() override { ka::install::set_mod_store(nullptr); }
};

TEST_F(Startup_, NoInstallIsRecordedForTheProgramsFolder) {
    const TempDir dir;
    const Startup s = startup_at(dir, {});
    testing::internal::CaptureStderr();
    // False here, as for a found install below: the value tells only whether to wait, and the
    // failure shows up in load_from_env.
    EXPECT_FALSE(ka::install::begin_load(s));
    const auto loaded = ka::install::load_from_env(s);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(
        loaded.error().message(),
        "no Kovendar Ages install found (set MORVEK_KA_DIR once, or put the game in ~/Games)");
    EXPECT_EQ(ka::install::problem(), std::optional<Problem>(ka::install::NoInstall{
                                          dir / "app", {"Maps_Rus/", "Rus_Units.ini"}}));
}

TEST_F(Startup_, MissingNeededFilesRefuseTheInstallButAMissingIconDoesNot) {
    const TempDir dir;
    write_install(dir / "game");
    write_file(dir / "game/Graphics/Pic.ugs", "picture");
    write_file(dir / "game/help.ico", "icon");
    ka::integrity::Manifest m;
    m.archive.top = "Top";
    // Sizes and hashes are taken while the files are still in place, so the manifest describes the
    // complete install and the removals below count as missing.
    for (const std::string path : {"Graphics/Pic.ugs", "help.ico", "Maps_Rus/First.kam",
                                   "Rus_Units.ini", "_Global.ini", "Rus_Spells.ini"}) {
        const auto d = update::sha256_file(dir / "game" / path);
        m.files.push_back({path, fs::file_size(dir / "game" / path), *d});
    }
    Startup s = startup_at(dir, {{"MORVEK_KA_DIR", (dir / "game").string()}});
    // The guard holds m by reference, so m has to outlive s.
    s.guard = [&](const fs::path& folder) { return ka::install::check_game_files(folder, m); };

    fs::remove(dir / "game/help.ico");
    testing::internal::CaptureStderr();
    const auto loaded = ka::install::load_from_env(s);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_THAT(log, testing::HasSubstr("install loaded: 2 units, 1 items, 1 spells, 1 maps\n"));
    EXPECT_EQ(ka::install::problem(), std::nullopt);

    // help.ico is still gone, yet the error and the log count only Pic.ugs: the absent icon is not
    // added to the list.
    fs::remove(dir / "game/Graphics/Pic.ugs");
    testing::internal::CaptureStderr();
    const auto refused = ka::install::load_from_env(s);
    log = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), KaError(KaError::MissingFiles{{"Graphics/Pic.ugs"}}));
    EXPECT_EQ(refused.error().message(), "missing game files: Graphics/Pic.ugs");
    EXPECT_THAT(
        log, testing::HasSubstr("install: " + (dir / "game").string() + " lacks 1 game file(s)\n"));
    EXPECT_EQ(ka::install::problem(), std::optional<Problem>(ka::install::MissingFiles{
                                          dir / "game", {"Graphics/Pic.ugs"}}));
    // The base folder is set even though this install was refused.
    EXPECT_EQ(ka::install::base_dir(), dir / "game");
}

TEST_F(Startup_, LoadFailureIsRecordedAndALaterSuccessKeepsIt) {
    const TempDir dir;
    write_install(dir / "game");
    fs::remove(dir / "game/_Global.ini");
    const Startup s = startup_at(dir, {{"MORVEK_KA_DIR", (dir / "game").string()}});
    testing::internal::CaptureStderr();
    const auto failed = ka::install::load_from_env(s);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(failed);
    EXPECT_THAT(log,
                testing::HasSubstr("install failed to load: " + failed.error().message() + "\n"));
    const std::optional<Problem> recorded = ka::install::LoadFailed{failed.error().message()};
    EXPECT_EQ(ka::install::problem(), recorded);

    // Writes the whole install again, which brings back _Global.ini, so the same Startup now
    // loads.
    write_install(dir / "game");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ka::install::load_from_env(s));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ka::install::problem(), recorded);
}

TEST_F(Startup_, TheEarlyLocationServesOneLoadAndTheNextLocatesAgain) {
    const TempDir dir;
    write_install(dir / "first");
    write_install(dir / "second");
    const Startup first = startup_at(dir, {{"MORVEK_KA_DIR", (dir / "first").string()}});
    const Startup second = startup_at(dir, {{"MORVEK_KA_DIR", (dir / "second").string()}});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ka::install::begin_load(first));
    EXPECT_EQ(ka::install::base_dir(), dir / "first");
    // Although given second, this call takes the location begin_load left and returns first. That
    // uses the location up, so the next call goes by its own Startup and returns second.
    const auto one = ka::install::load_from_env(second);
    const auto two = ka::install::load_from_env(second);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    EXPECT_EQ(one->root, dir / "first");
    EXPECT_EQ(two->root, dir / "second");
}

TEST_F(Startup_, TheModStoreChoosesTheFolderAndWhetherToWait) {
    struct Store : ka::install::ModStore {
        fs::path hub;
        fs::path mod;
        std::optional<fs::path> hub_dir() const override { return hub; }
        // True only for the folder hub_dir gave, so a true begin_load also proves that the hub was
        // passed on.
        bool install_waits_for_conversion(const fs::path& h, const fs::path&) const override {
            return h == hub;
        }
        // Ignores the install it is given and answers mod, so the two folders can be told apart
        // below: root is mod while base_dir stays game.
        fs::path active_install_dir(const fs::path&) const override { return mod; }
    };
    const TempDir dir;
    write_install(dir / "game");
    write_install(dir / "mod");
    auto store = std::make_shared<Store>();
    store->hub = dir / "hub";
    store->mod = dir / "mod";
    ka::install::set_mod_store(store);
    const Startup s = startup_at(dir, {{"MORVEK_KA_DIR", (dir / "game").string()}});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ka::install::begin_load(s));

    // The worker sends its result over the channel; a closed channel drops it.
    base::Channel<LoadResult> results;
    // Runs on the calling thread, so the result is already in the channel when try_recv looks.
    ka::install::install_load_body(results, s);
    const auto got = results.try_recv();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ((*got)->root, dir / "mod");
    EXPECT_EQ(ka::install::base_dir(), dir / "game");
    results.close();
    testing::internal::CaptureStderr();
    ka::install::install_load_body(results, s);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(results.try_recv());
}

// The worker thread sends its result and closes the channel when it ends, so
// the start-up wait never outlives the loader.
TEST(InstallLoadThread, SendsItsResultThenClosesTheChannel) {
    const TempDir dir;
    write_install(dir / "game");
    // start_install_load takes no Startup, so the folder comes in through the real environment
    // variable, set before the thread starts.
    testing_support::EnvVar ka_dir("MORVEK_KA_DIR", (dir / "game").string());
    auto results = base::make_channel<LoadResult>();
    testing::internal::CaptureStderr();
    auto thread = ka::install::start_install_load(results);
    ASSERT_TRUE(thread);
    const auto got = results->recv();
    // The worker sends one result, so this call comes back empty only once the channel is closed;
    // without the close it would keep waiting.
    const auto after = results->recv();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ((*got)->root, dir / "game");
    EXPECT_FALSE(after);
    EXPECT_TRUE(results->closed());
}

}  // namespace startup_tests
}  // namespace
