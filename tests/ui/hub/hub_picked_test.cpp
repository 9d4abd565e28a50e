// The picked entry's actions over the mock catalogue (the install's count
// of requirements, the update's megabytes, a removal refused while another
// installed item needs the entry, everything off while a job runs, a click
// while the saves move), and its picture: the key, the picture before the
// preview, and a changed digest fetched again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../../gfx/gl_fixture.h"
#include "hub/catalog.h"
#include "hub/installed.h"
#include "hub/previews.h"
#include "hub/source.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/saves_move_busy.h"
#include "ui/hub/picked.h"
#include "ui/hub/view.h"

namespace {
namespace hub_picked_tests {

namespace fs = std::filesystem;
namespace hv = ui::hub_view;
using Kind = hv::Action::Kind;
using testing_support::TempDir;

class HubPicked : public ::testing::Test {
  protected:
    void SetUp() override {
        i18n::set_lang(i18n::Lang::En);
        view.hub = hub::Hub{dir.path(), {hub::Source::Mock{}}, {}, {}};
        auto got = view.hub->catalog();
        ASSERT_TRUE(got) << got.error();
        catalog = *got;
        view.show(hv::CatalogResult(catalog));
    }
    const hub::Entry& entry(const std::string& id) const { return *view.shown()->entry(id); }
    void installed(const std::vector<std::string>& ids) {
        for (const auto& id : ids) view.installed.entries[id].kind = view.shown()->entry(id)->kind;
    }

    TempDir dir;
    hub::Catalog catalog;
    hv::HubView view;
};

TEST_F(HubPicked, TheActionsAsTheEntryAllows) {
    using Actions = std::vector<hv::Action>;
    // merc-road needs varnel-mercs, which needs varnel-mock.
    EXPECT_EQ(hv::actions(view, entry("merc-road"), false),
              (Actions{{Kind::Install, "Install (+2)", true}}));
    EXPECT_EQ(hv::actions(view, entry("varnel-mock"), false),
              (Actions{{Kind::Install, "Install", true}}));
    // A requirement the hub lacks: Install is off.
    EXPECT_EQ(hv::actions(view, entry("lost-update"), false),
              (Actions{{Kind::Install, "Install", false}}));

    installed({"varnel-mock", "varnel-mercs"});
    EXPECT_EQ(hv::actions(view, entry("varnel-mock"), false),
              (Actions{{Kind::Remove, "Remove", false}}))
        << "varnel-mercs needs it";
    EXPECT_EQ(hv::actions(view, entry("varnel-mercs"), false),
              (Actions{{Kind::Remove, "Remove", true}}));

    // An update of 12,345,678 bytes in the interface language.
    hub::Catalog sized = catalog;
    for (auto& e : sized.entries) {
        if (e.id != "varnel-mercs") continue;
        e.files.resize(1);
        e.files[0].lang.reset();
        e.files[0].size = 12'345'678;
    }
    view.show(hv::CatalogResult(sized));
    view.updates = {"varnel-mercs"};
    EXPECT_EQ(hv::actions(view, entry("varnel-mercs"), false),
              (Actions{{Kind::Update, "Update (12.3 MB)", true}, {Kind::Remove, "Remove", true}}));
    EXPECT_EQ(hv::actions(view, entry("varnel-mercs"), true)[0].label, "Update");

    // While a job runs, nothing can be clicked.
    view.job = base::make_channel<hub::jobs::Done>();
    for (const auto& a : hv::actions(view, entry("varnel-mercs"), false))
        EXPECT_FALSE(a.enabled) << a.label;
}

TEST_F(HubPicked, AClickWhileTheSavesMoveOnlyLogs) {
    view.picked = "varnel-mock";
    ui::saves_move::STATE.slot() = ui::saves_move::Picking{};
    ::testing::internal::CaptureStderr();
    view.start(hv::HubView::Job::Install);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ui::saves_move::STATE.slot() = ui::saves_move::Closed{};
    EXPECT_FALSE(view.job);
    EXPECT_NE(log.find("saves move: the start waits until the folder is read"), std::string::npos)
        << log;

    // Otherwise the job runs and reports once.
    view.notice = hv::Notice{"old", false};
    view.start(hv::HubView::Job::Install);
    ASSERT_TRUE(view.job);
    EXPECT_FALSE(view.notice);
    auto done = view.job->recv_for(std::chrono::seconds(30));
    ASSERT_TRUE(done);
    const auto* installed = std::get_if<hub::jobs::Done::Installed>(&done->value);
    ASSERT_TRUE(installed);
    ASSERT_TRUE(installed->ids) << installed->ids.error();
    EXPECT_EQ(*installed->ids, (std::vector<std::string>{"varnel-mock"}));
}

TEST(HubPictureKey, PictureBeforePreview) {
    hub::Entry e;
    e.id = "x";
    EXPECT_EQ(hv::picture_key(e), "x");
    EXPECT_EQ(hv::picture_file(e), nullptr);
    e.preview = hub::FileRef{};
    e.preview->sha256 = "aa";
    EXPECT_EQ(hv::picture_key(e), "x:aa");
    e.picture = hub::FileRef{};
    e.picture->sha256 = "bb";
    EXPECT_EQ(hv::picture_key(e), "x:bb");
    EXPECT_EQ(hv::picture_file(e), &*e.picture);
}

class HubPickedPicture : public gfx_test::GlTest {};

TEST_F(HubPickedPicture, FetchedOnceAndAgainForAChangedDigest) {
    TempDir dir;
    hv::HubView view;
    view.hub = hub::Hub{dir.path(), {hub::Source::Mock{}}, {}, {}};
    const auto catalog = view.hub->catalog();
    ASSERT_TRUE(catalog);
    hub::Entry e = *catalog->entry("ford-outpost");
    ASSERT_TRUE(e.preview);
    const auto settle = [&] {
        for (int i = 0; i < 3000 && view.preview->rx; ++i) {
            hv::ensure_preview(view, e);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    hv::ensure_preview(view, e);
    ASSERT_TRUE(view.preview);
    EXPECT_EQ(view.preview->key, "ford-outpost:" + e.preview->sha256);
    EXPECT_TRUE(view.preview->rx) << "not cached yet: fetched";
    settle();
    ASSERT_TRUE(view.preview->texture);
    EXPECT_EQ(view.preview->texture->width(), 480u);
    // Seen again: the cached file, no job.
    view.preview.reset();
    hv::ensure_preview(view, e);
    EXPECT_FALSE(view.preview->rx);
    EXPECT_TRUE(view.preview->texture);
    // Another digest: started over, and a digest the hub cannot give is
    // only logged.
    e.preview->sha256 = std::string(64, 'c');
    hv::ensure_preview(view, e);
    EXPECT_FALSE(view.preview->texture);
    EXPECT_TRUE(view.preview->rx);
    ::testing::internal::CaptureStderr();
    settle();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(view.preview->texture);
    EXPECT_NE(log.find("hub: the picture of ford-outpost is not shown: "), std::string::npos)
        << log;
}

TEST(HubPickedPane, BesideTheListOrInItsPlace) {
    // Wide: right of the list, to the inner right edge less 10u, down to
    // the list's bottom (12 rows from 228), leaving the line under both to
    // the status; the buttons 220·u·t wide.
    const hv::Layout wide = hv::layout({40, 180, 880, 520}, 1, 1, false);
    EXPECT_EQ(hv::pane_rect(wide, {40, 180, 880, 520}), (gfx::Rect{446, 190, 464, 446}));
    EXPECT_EQ(hv::action_width(wide), 220.0f);
    // Narrow: the list's place, down to 40u above the bar; the buttons fill
    // the bar beside "To the list".
    const hv::Layout narrow = hv::layout({10, 40, 400, 700}, 2, 1, true);
    ASSERT_TRUE(narrow.narrow);
    EXPECT_EQ(hv::pane_rect(narrow, {10, 40, 400, 700}), (gfx::Rect{30, 60, 360, 492}));
    EXPECT_EQ(hv::action_width(narrow), 360.0f - 280.0f - 16.0f);
}

}  // namespace hub_picked_tests
}  // namespace
