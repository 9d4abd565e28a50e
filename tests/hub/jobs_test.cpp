// The hub's worker jobs over the mock hub, served from its folder or by the
// loopback HTTPS server: their one message, the cached catalogue the
// missing-mod and hub-offer jobs need, the English map pack, and a body
// that throws.
#include "hub/jobs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hub/fetch.h"
#include "hub/installed.h"
#include "hub/mock.h"
#include "record/record.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace hub_jobs_tests {

namespace fs = std::filesystem;
namespace jobs = hub::jobs;
using hub::Catalog;
using hub::Hub;
using hub::Source;
using testing_support::EnvVar;
using testing_support::TempDir;
using Ids = std::vector<std::string>;

// Runs the body and returns what it wrote to stderr. The body must return normally, as an
// exception would skip the call that ends the capture, and captures cannot be nested.
std::string captured(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

// Takes what a finished job left in its channel. The jobs run on the calling thread, so the
// channel must be closed by now. The test still holds it, so the job has to close it itself;
// dropping its own handle would not do.
template <class T>
std::vector<T> drained(const jobs::Tx<T>& rx) {
    EXPECT_TRUE(rx->closed());
    std::vector<T> out;
    while (auto v = rx->try_recv()) out.push_back(std::move(*v));
    return out;
}

// The mock hub in a folder, its catalogue, and a hub folder using it.
struct Folder {
    // The mock hub's files and the folder that installs go to are kept apart. files must be
    // declared before source, whose initialiser uses its path.
    TempDir files;
    TempDir dir;
    EnvVar source{"MORVEK_HUB", files.path().string()};
    Catalog catalog;
    Folder() {
        EXPECT_TRUE(hub::mock::build(files.path()));
        auto read = hub().catalog();
        // Fatal assertions cannot be used in a constructor, so a failed read is noted and the
        // catalogue stays empty.
        EXPECT_TRUE(read) << read.error();
        if (read) catalog = *read;
    }
    // A new Hub each time, over the same two folders: what one job installs, the next one finds on
    // disk.
    Hub hub() const { return Hub{dir.path(), {Source::Folder{files.path()}}, {}, {}}; }
};

// Install, refused removal, update and removal follow one another on the same folder, and each
// step relies on what the one before it left there.
TEST(HubJobs, TheScreenJobsSendOneDoneEach) {
    Folder f;
    // Each job closes its channel, so every step needs a new one.
    auto tx = base::make_channel<jobs::Done>();
    jobs::install(tx, "merc-road", true, f.hub(), f.catalog);
    auto done = drained(tx);
    ASSERT_EQ(done.size(), 1u);
    const auto* installed = std::get_if<jobs::Done::Installed>(&done[0].value);
    // Two checks in one: the message is of the installed kind, and the result inside it is a
    // success.
    ASSERT_TRUE(installed && installed->ids);
    // One id was asked for and three were installed. The items it needs come first: varnel-mercs
    // needs varnel-mock, and merc-road needs varnel-mercs.
    EXPECT_EQ(*installed->ids, (Ids{"varnel-mock", "varnel-mercs", "merc-road"}));

    // Another item needs it: refused, as the removal's message.
    tx = base::make_channel<jobs::Done>();
    jobs::remove(tx, "varnel-mercs", f.hub(), f.catalog);
    done = drained(tx);
    ASSERT_EQ(done.size(), 1u);
    const auto* removed = std::get_if<jobs::Done::Removed>(&done[0].value);
    ASSERT_TRUE(removed && !removed->id);
    EXPECT_TRUE(removed->id.error().ends_with(": needed by merc-road")) << removed->id.error();

    tx = base::make_channel<jobs::Done>();
    jobs::update(tx, "merc-road", true, f.hub(), f.catalog);
    done = drained(tx);
    ASSERT_EQ(done.size(), 1u);
    const auto* updated = std::get_if<jobs::Done::Updated>(&done[0].value);
    ASSERT_TRUE(updated && updated->id);
    // An update reports the one id it was asked for, where an install reports a list.
    EXPECT_EQ(*updated->id, "merc-road");

    tx = base::make_channel<jobs::Done>();
    jobs::remove(tx, "merc-road", f.hub(), f.catalog);
    done = drained(tx);
    ASSERT_EQ(done.size(), 1u);
    removed = std::get_if<jobs::Done::Removed>(&done[0].value);
    ASSERT_TRUE(removed && removed->id);
    EXPECT_EQ(*removed->id, "merc-road");
    EXPECT_FALSE(f.hub().installed().has("merc-road"));
}

// An exception in a job must not reach the caller. The receiver sees a closed channel with no
// message, and the reason goes only to stderr.
TEST(HubJobs, AJobThatThrowsClosesItsChannelUnsent) {
    Folder f;
    Hub hub = f.hub();
    // The mod's folder is moved into place.
    hub.rename_dir = [](const fs::path&, const fs::path&) -> std::error_code {
        throw std::runtime_error("rename broke");
    };
    auto tx = base::make_channel<jobs::Done>();
    const auto log = captured([&] { jobs::install(tx, "merc-road", true, hub, f.catalog); });
    EXPECT_TRUE(drained(tx).empty());
    EXPECT_NE(log.find("rename broke"), std::string::npos) << log;
}

// Both jobs use the catalogue saved in the hub folder and do not fetch one themselves, so each is
// run before and after fetch_catalog has stored it.
TEST(HubJobs, TheMissingModAndTheHubOfferNeedACachedCatalog) {
    test_https::Server server;
    ASSERT_TRUE(server.up());
    ASSERT_TRUE(hub::mock::build(server.root()));
    TempDir dir;
    EnvVar source("MORVEK_HUB", server.url(""));
    EnvVar snapshot("MORVEK_SNAPSHOT", std::nullopt);

    auto tx = base::make_channel<base::Result<void, std::string>>();
    jobs::missing_mod(tx, dir.path(), "varnel-mock", false);
    auto got = drained(tx);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_FALSE(got[0]);
    EXPECT_EQ(got[0].error(), "The mod catalog is not loaded.");
    // The refusal comes before any traffic; the server has not been asked for a thing.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_NE(captured([&] {
                  // This job has no channel: its outcome is seen only in the log and in the
                  // installed record.
                  jobs::hub_offer(dir.path(), {"ford-outpost"}, true);
              }).find("hub offer: the catalog is not loaded"),
              std::string::npos);

    // Fetched from the same address as MORVEK_HUB, because a cache saved for another address would
    // not be used.
    ASSERT_TRUE((Hub{dir.path(), {Source::Url{server.url("")}}, {}, {}}.fetch_catalog()));
    tx = base::make_channel<base::Result<void, std::string>>();
    jobs::missing_mod(tx, dir.path(), "varnel-mock", false);
    got = drained(tx);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0]) << got[0].error();

    const auto log = captured([&] {
        // The unknown id stands in the middle on purpose. Its failure is logged under its name,
        // and black-wood after it must still be installed.
        jobs::hub_offer(dir.path(), {"ford-outpost", "no-such", "black-wood"}, true);
    });
    EXPECT_NE(log.find("hub offer: no-such: "), std::string::npos) << log;
    const auto installed = hub::read_installed(dir.path());
    EXPECT_TRUE(installed.has("ford-outpost"));
    EXPECT_TRUE(installed.has("black-wood"));
}

// The mock catalogue with an English pack: a copy of a map entry as
// "vanilla-en", optionally with another map's file.
Catalog with_english(Catalog catalog, bool other_file) {
    // A copy, not a reference: its id and files are changed, and push_back may move the entries.
    // The catalogue came in by value, so the caller's is untouched.
    hub::Entry pack = *catalog.entry("ford-outpost");
    pack.id = jobs::ENGLISH_MAPS;
    // Other files under the same id make an installed pack differ from its catalogue entry, which
    // is what calls for a new download.
    if (other_file) pack.files = catalog.entry("black-wood")->files;
    catalog.entries.push_back(pack);
    return catalog;
}

TEST(HubJobs, TheEnglishMapPack) {
    Folder f;
    // Runs the job once in the shared hub folder and hands back its single answer, with the log
    // through the reference. Later runs see what earlier ones installed, so their order matters.
    const auto run = [&](std::optional<Catalog> catalog, std::string& log) {
        auto tx = base::make_channel<base::Result<bool, std::string>>();
        log = captured([&] { jobs::english_maps(tx, f.dir.path(), std::move(catalog)); });
        auto got = drained(tx);
        EXPECT_EQ(got.size(), 1u);
        // If no message came, an error stands in for it, so the empty vector is not indexed.
        return got.empty() ? base::Result<bool, std::string>(base::err(std::string("none")))
                           : got[0];
    };
    std::string log;
    // No catalogue, or none with the pack: no, and no line.
    for (const auto& catalog : {std::optional<Catalog>(), std::optional<Catalog>(f.catalog)}) {
        auto got = run(catalog, log);
        ASSERT_TRUE(got);
        // False is not a failure: it means that this run installed nothing.
        EXPECT_FALSE(*got);
        EXPECT_EQ(log.find("english maps"), std::string::npos) << log;
    }
    auto got = run(with_english(f.catalog, false), log);
    ASSERT_TRUE(got) << got.error();
    // True, as the pack was absent and has now been installed.
    EXPECT_TRUE(*got);
    EXPECT_NE(log.find("english maps: vanilla-en is downloaded"), std::string::npos) << log;
    EXPECT_NE(log.find("english maps: vanilla-en is installed"), std::string::npos) << log;

    got = run(with_english(f.catalog, false), log);
    ASSERT_TRUE(got) << got.error();
    // The same catalogue again: the installed pack matches it, so nothing is downloaded and the
    // answer is false.
    EXPECT_FALSE(*got);
    EXPECT_NE(log.find("english maps: vanilla-en is installed and the same as the catalog"),
              std::string::npos)
        << log;

    // The pack now lists black-wood's files in place of ford-outpost's, so being installed is not
    // enough and the answer is true again.
    got = run(with_english(f.catalog, true), log);
    ASSERT_TRUE(got) << got.error();
    EXPECT_TRUE(*got);
    EXPECT_NE(log.find("english maps: vanilla-en differs from the catalog; it is downloaded again"),
              std::string::npos)
        << log;
}

}  // namespace hub_jobs_tests
}  // namespace
