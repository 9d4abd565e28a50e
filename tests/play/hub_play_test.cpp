// The hub played through the real program by its script, as a player meets
// it: a hub on 127.0.0.1 over HTTPS lists a map, a map whose download is
// damaged and the hello-story package; from the main menu to "Maps and
// mods", the map installed with its progress shown, found in the scenario
// list, started and walked, then removed from the hub screen and gone from
// the list; the damaged map refused with nothing installed; the package
// installed and removed. In English and in Russian.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../ka/unpack/zip_support.h"
#include "hub/catalog.h"
#include "hub/installed.h"
#include "hub/mock.h"
#include "play/player.h"
#include "play/script.h"
#include "record/record.h"
#include "support/https_server.h"
#include "support/support.h"
#include "ui/games/test_install.h"
#include "ui/install/launch.h"

namespace {

namespace fs = std::filesystem;

// The package's folder as one stored zip, its paths as the package names them.
std::string packed(const fs::path& folder) {
    std::vector<zip_support::Member> members;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        const std::string data = testing_support::read_file(f);
        members.push_back({fs::relative(f, folder).generic_string(), data,
                           static_cast<std::uint32_t>(data.size())});
    }
    return zip_support::zip_of(members);
}

// The served hub: "ford-outpost", a map in both languages; "broken-bridge",
// whose file's digest in the catalogue is not the file's; "hello-story", the
// example package. The ford's first download is held until the picture of
// its progress is taken, then turned away for a second; the bridge's is
// turned away for a second, so that its progress is drawn before the refusal.
struct Remote {
    test_https::Server server;

    ::testing::AssertionResult build() {
        if (!server.up()) return ::testing::AssertionFailure() << "no test server";
        hub::mock::Out out(server.root());
        const std::vector<std::string> both{"ru", "en"};
        auto made = out.maps(
            "ford-outpost", hub::Kind::Map, {"Застава у брода", "The Outpost at the Ford"},
            "Ярослав",
            {"Удержите брод, пока не подойдёт подмога.", "Hold the ford until help comes."}, both,
            {}, "2026-09-02",
            {{"Hub_Ford",
              {"Застава у брода", "The Outpost at the Ford"},
              {"Удержите брод.", "Hold the ford."},
              40,
              6}});
        if (!made) return ::testing::AssertionFailure() << made.error();
        made =
            out.maps("broken-bridge", hub::Kind::Map, {"Сломанный мост", "The Broken Bridge"},
                     "Милена", {"Мост рухнул.", "The bridge has fallen."}, both, {}, "2026-09-03",
                     {{"Hub_Bridge",
                       {"Сломанный мост", "The Broken Bridge"},
                       {"Почините мост.", "Mend the bridge."},
                       30,
                       3}});
        if (!made) return ::testing::AssertionFailure() << made.error();
        for (auto& f : out.entries().back().files) f.sha256 = std::string(64, 'a');

        const std::string pack =
            packed(testing_support::source_dir() / "examples/packs/hello-story");
        auto file = out.file("packages/hello-story.mvpack", "hello-story.mvpack", std::nullopt,
                             {reinterpret_cast<const std::uint8_t*>(pack.data()), pack.size()});
        if (!file) return ::testing::AssertionFailure() << file.error();
        hub::Entry package;
        package.id = "hello-story";
        package.kind = hub::Kind::Map;
        package.title = {"Привет, история", "Hello, Story"};
        package.author = "Morvek";
        package.version = "0.1.0";
        package.description = {"Маленький луг, шайка разбойников и слово приветствия.",
                               "A small meadow, a band of raiders and a word of welcome."};
        package.languages = both;
        package.added = "2026-09-04";
        package.files.push_back(std::move(*file));
        out.entries().push_back(std::move(package));

        hub::Catalog catalog;
        catalog.format = 1;
        catalog.entries = std::move(out.entries());
        const auto checked = hub::Catalog::checked(catalog);
        if (!checked) return ::testing::AssertionFailure() << checked.error();
        testing_support::write_file(server.root() / "index.json",
                                    record::to_text(catalog, {.pretty = true}));
        for (const char* lang : {"en", "ru"}) {
            server.answer(std::string("/maps/ford-outpost/") + lang + "/Hub_Ford.KAm", {503, "", 1},
                          true);
            server.answer(std::string("/maps/broken-bridge/") + lang + "/Hub_Bridge.KAm",
                          {503, "", 1});
        }
        return ::testing::AssertionSuccess();
    }
};

void play_hub(const char* file, const char* name, const char* language) {
    const play::Script script =
        play::load((testing_support::source_dir() / "tests/play" / file).string());
    ASSERT_FALSE(script.error) << *script.error;
    Remote remote;
    ASSERT_TRUE(remote.build());
    testing_support::TempDir hub_dir;
    // A small install of the older game: a hub map is played on its content.
    testing_support::TempDir ka;
    test_install::write(ka.path(), {});
    testing_support::EnvVar ka_var("MORVEK_KA_DIR", ka.path().string());
    testing_support::EnvVar source("MORVEK_HUB", remote.server.url(""));
    testing_support::EnvVar folder("MORVEK_HUB_DIR", hub_dir.path().string());
    // The launch's catalogue fetch is this run's own, stopped with it.
    ui::launch::Cells launch;
    const ui::launch::Scope launch_scope{launch};
    struct Stop {
        ui::launch::Cells& cells;
        ~Stop() { ui::launch::stop(cells); }
    } stop{launch};
    play::Options options = play::reviewed_run(name, language);
    options.after_shot = [&](const std::string& shot) {
        if (shot == "installing") remote.server.release();
    };
    play::Player player(std::move(options));
    const play::Outcome out = player.play(script.steps);
    if (!play::walked(out, player, script.steps.size())) return;

    // Everything installed was removed again, and the damaged map left
    // nothing behind.
    const auto installed = hub::read_installed(hub_dir.path());
    EXPECT_TRUE(installed.entries.empty());
    const fs::path maps = hub_dir.path() / "maps";
    EXPECT_TRUE(!fs::exists(maps) || fs::is_empty(maps)) << maps;
    EXPECT_FALSE(fs::exists(hub_dir.path() / "downloads"));
}

TEST(HubPlay, AMapAndAPackageInstalledPlayedAndRemoved) {
    play_hub("hub.play", "hub", "en");
}

TEST(HubPlay, TheSameInRussian) {
    play_hub("hub_ru.play", "hub-ru", "ru");
}

}  // namespace
