/*
 * Checks the logic behind the cloud dialogs and the hub offer by calling it directly on temporary
 * folders, without a window or a server. An offer starts from another device's hub list:
 * check_list compares it with the installed items and the remembered answer, then leaves an offer
 * in OFFER_ASKING for remember to write down. OFFER_CHECKED, TYPED and PANEL are statics shared by
 * the whole process, so tests have to reset or set them before relying on them. The remaining
 * tests cover how a phrase is split into lines, how a dialog opens, and how a restored phrase
 * becomes the stored key.
 */
#include "ui/cloud_view/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cloud/account.h"
#include "hub/installed.h"
#include "record/record.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
namespace view = ui::cloud_view;
namespace wire = morvek_wire::cloud;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Keeps the order given, so a test can pass an unsorted list. Every item is a map.
wire::HubList list_of(std::vector<std::pair<std::string, std::string>> items) {
    wire::HubList list;
    for (auto& [id, version] : items) list.items.push_back({id, wire::HubKind::Map, version});
    return list;
}

// A cloud and a hub folder, with the offer statics as a new process has them.
class HubOffer : public ::testing::Test {
  protected:
    // Cleared on both sides, as the statics outlive the fixture and a list checked by one test
    // would be skipped in the next.
    HubOffer() { forget(); }
    ~HubOffer() override { forget(); }
    static void forget() {
        view::OFFER_ASKING.value.reset();
        view::OFFER_CHECKED.value.reset();
    }
    void install(const std::vector<std::string>& ids) {
        hub::Installed installed;
        // All ids get version 1.0. A listed item with another version still counts as installed,
        // as a at 1.1 shows further down.
        for (const auto& id : ids) installed.entries[id].version = "1.0";
        write_file(hub() / "installed.json", record::to_text(installed));
    }
    // The offer a check of the list sets, taken away as an answer would.
    std::optional<view::Offer> offered(const wire::HubList& list) {
        view::check_list(list, hub(), cloud());
        // Only the question is cleared. OFFER_CHECKED stays, which is why a second call with the
        // same list gives nothing until forget() runs.
        auto offer = view::OFFER_ASKING.value;
        view::OFFER_ASKING.value.reset();
        return offer;
    }
    fs::path hub() const { return dir_.path() / "hub"; }
    fs::path cloud() const { return dir_.path() / "cloud"; }
    TempDir dir_;
};

TEST_F(HubOffer, KeyIsTheSortedList) {
    EXPECT_EQ(view::offer_key(list_of({{"b", "2.0"}, {"a", "1.0"}, {"c", ""}})),
              "a 1.0\nb 2.0\nc ");
    EXPECT_EQ(view::offer_key({}), "");
}

TEST_F(HubOffer, MissingItemsOfferedUntilAnsweredThenAgainOnAChange) {
    install({"a"});
    const auto first = list_of({{"a", "1.0"}, {"b", "2.0"}});
    auto offer = offered(first);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->names, std::vector<std::string>{"b"});
    EXPECT_EQ(offer->key, "a 1.0\nb 2.0");

    // The same list is checked once in a process.
    EXPECT_FALSE(offered(first));

    // No: remembered, also for the next start.
    view::remember(*offer, cloud());
    EXPECT_EQ(read_file(cloud() / view::OFFER_FILE), "a 1.0\nb 2.0");
    // Stands in for a new process: with the statics empty, only the file can hold the offer back.
    forget();
    EXPECT_FALSE(offered(first));

    // A remembered key with a trailing newline still counts.
    forget();
    write_file(cloud() / view::OFFER_FILE, "a 1.0\nb 2.0\n");
    EXPECT_FALSE(offered(first));

    // A moves on: b is offered again.
    const auto moved = offered(list_of({{"a", "1.1"}, {"b", "2.0"}}));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->names, std::vector<std::string>{"b"});
}

TEST_F(HubOffer, NothingMissingWritesNothing) {
    install({"a", "b"});
    EXPECT_FALSE(offered(list_of({{"a", "1.0"}, {"b", "2.0"}})));
    EXPECT_FALSE(fs::exists(cloud() / view::OFFER_FILE));
}

TEST_F(HubOffer, WithoutAHubFolderAListIsCheckedOnce) {
    const auto list = list_of({{"a", "1.0"}});
    view::check_list(list, std::nullopt, cloud());
    EXPECT_FALSE(view::OFFER_ASKING.value);
    // The list is marked as checked even though there was no hub folder to compare it with.
    EXPECT_EQ(view::OFFER_CHECKED.value, std::optional<std::string>("a 1.0"));
    // The folder appears; the list is not read again in this process.
    view::check_list(list, hub(), cloud());
    EXPECT_FALSE(view::OFFER_ASKING.value);
}

TEST(CloudDialogs, PhraseInLinesOfFiveGroups) {
    const std::string key(64, 'c');
    const auto phrase = cloud::account::phrase(key);
    ASSERT_TRUE(phrase);
    const auto lines = view::phrase_lines(key);
    std::string joined;
    for (const auto& line : lines) {
        // Five groups are joined by four dashes, so a line never has more than four.
        EXPECT_LE(std::count(line.begin(), line.end(), '-'), 4) << line;
        joined += (joined.empty() ? "" : "-") + line;
    }
    EXPECT_EQ(joined, *phrase);
    // The 14 groups fall into lines of 5, 5 and 4.
    EXPECT_EQ(lines.size(), 3u);  // 14 groups
    EXPECT_EQ(view::phrase_lines(std::nullopt),
              std::vector<std::string>{"No account on this device."});
    EXPECT_EQ(view::phrase_lines("not a key"),
              std::vector<std::string>{"No account on this device."});
}

TEST(CloudDialogs, OpenEmptiesTheTypedTextAndSetsTheDialog) {
    view::TYPED.value = "left over";
    view::open(view::PHRASE);
    EXPECT_EQ(view::PANEL.value, view::PHRASE);
    EXPECT_EQ(view::TYPED.value, "");
    // 9 is not the number of a dialog, so open falls back to none.
    view::open(9);
    EXPECT_EQ(view::PANEL.value, view::NO_DIALOG);
}

TEST(CloudDialogs, RestoreStoresAPhrasesKeyAndSwitchesSyncOn) {
    TempDir dir;
    const fs::path cloud = dir.path() / "cloud";
    fs::create_directories(cloud);
    // The presence of this file is what keeps sync off; a successful restore removes it.
    write_file(cloud / "off", "off\n");
    const std::string key(64, 'a');
    const auto phrase = cloud::account::phrase(key);
    ASSERT_TRUE(phrase);

    // A phrase that does not check out changes nothing.
    view::restore("  ", true, cloud);
    view::restore("ABCD-EFGH", true, cloud);
    EXPECT_FALSE(cloud::account::load_key(cloud));
    EXPECT_TRUE(fs::exists(cloud / "off"));

    // Spaces and the newline around the phrase are trimmed before it is turned back into its key.
    view::restore("  " + *phrase + " \n", false, cloud);
    EXPECT_EQ(cloud::account::load_key(cloud), std::optional<std::string>(key));
    EXPECT_FALSE(fs::exists(cloud / "off"));
}

}  // namespace
