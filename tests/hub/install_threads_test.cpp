// Installs started at once on two threads: the hub writer lock keeps each
// from removing the other's downloads or record entry. Also built with the
// hub library's own files under ThreadSanitizer (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hub/fetch.h"
#include "hub/install.h"
#include "support/support.h"

namespace {
namespace hub_install_thread_tests {

namespace fs = std::filesystem;
using hub::Hub;
using hub::Source;
using testing_support::TempDir;

TEST(HubInstallConcurrent, TwoInstallsAtOnceBothEndRecorded) {
    const TempDir dir;
    const Hub hub{dir.path(), {Source::Mock{}}};
    const auto catalog = hub.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    for (int round = 0; round < 8; ++round) {
        fs::remove(dir / "installed.json");
        base::Result<std::vector<std::string>, std::string> first, second;
        std::thread one([&] { first = hub.install(*catalog, "north-march", false); });
        std::thread two([&] { second = hub.install(*catalog, "varnel-mercs", false); });
        one.join();
        two.join();
        ASSERT_TRUE(first) << first.error();
        ASSERT_TRUE(second) << second.error();
        const auto installed = hub::read_installed(dir.path());
        EXPECT_EQ(installed.entries.size(), 3u);
        for (const auto& [id, entry] : installed.entries) {
            EXPECT_FALSE(entry.files.empty()) << id;
            for (const auto& f : entry.files) EXPECT_TRUE(fs::is_regular_file(dir / f)) << f;
        }
        EXPECT_FALSE(fs::exists(dir / "downloads"));
    }
}

}  // namespace hub_install_thread_tests
}  // namespace
