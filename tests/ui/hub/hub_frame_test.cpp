// The hub screen's frames over the mock hub in a folder of the test's own:
// an install from a click reported, read back and marking the mods changed;
// the catalogue download's answers (an equal catalogue keeping the pick and
// the scroll, a failure keeping the list offline); a stalled job's text;
// Escape clearing a focused search before it leaves; a picture whose digest
// changed asked for again; and the window's scale put back.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hub/source.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/games/new_game/new_game_fixture.h"
#include "ui/hub/frame.h"
#include "ui/hub/picked.h"
#include "ui/hub/view.h"
#include "ui/input/focus.h"
#include "ui/install/launch.h"
#include "ui/text/text_probe.h"

namespace {
namespace hub_frame_tests {

namespace hv = ui::hub_view;
using new_game_test::Click;
using testing_support::EnvVar;
using testing_support::TempDir;

class HubFrame : public new_game_test::NewGameScreen {
  protected:
    void SetUp() override {
        new_game_test::NewGameScreen::SetUp();
        i18n::set_lang(i18n::Lang::En);
        ui::text_probe::detail::FORCE_ON.slot() = true;
        ui::display::DP.store(0);
        ui::display::WINDOW_K.store(0);
        forget_kept();
        view = hv::HubView::make();
        // The mock's catalogue arrives on the download's thread.
        for (int i = 0; i < 3000 && view.fetch; ++i) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(view.shown()) << "no catalogue";
    }
    void TearDown() override {
        forget_kept();
        ui::widgets::FOCUS.slot().reset();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        ui::display::DP.store(0);
        new_game_test::NewGameScreen::TearDown();
    }
    // The catalogue a test's fetch kept as the run's newest would open the
    // next test's view.
    static void forget_kept() {
        auto& cells = ui::launch::cells();
        const std::lock_guard lock(cells.kept_mutex);
        cells.kept.reset();
    }
    // One frame of the screen; whether it leaves.
    bool step(gfx::Vec2 at = {-10, -10}, Click click = Click::None, bool escape = false) {
        bool leave = false;
        ui::text_probe::LOG.slot().clear();
        frame(
            [&] {
                if (escape) gfx::input_mut().pressed.push_back(gfx::Key::Escape);
                leave = hv::frame(view);
            },
            at, click);
        return leave;
    }
    std::optional<gfx::Vec2> where(std::string_view text) const {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    bool drawn(std::string_view text) const { return where(text).has_value(); }
    bool drawn_starting(std::string_view text) const {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with(text)) return true;
        return false;
    }
    ::testing::AssertionResult click(std::string_view text) {
        step();
        const auto at = where(text);
        if (!at) return ::testing::AssertionFailure() << "\"" << text << "\" not drawn";
        step(*at, Click::Press);
        step(*at, Click::Release);
        return ::testing::AssertionSuccess();
    }
    void until_done() {
        for (int i = 0; i < 30000 && view.job; ++i) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        step();
    }

    TempDir dir;
    EnvVar source{"MORVEK_HUB", "mock"};
    EnvVar folder{"MORVEK_HUB_DIR", dir.path().string()};
    EnvVar today{"MORVEK_TODAY", "2026-12-01"};
    hv::HubView view;
};

TEST_F(HubFrame, AnInstallFromAClick) {
    view.picked = "merc-road";
    step();
    EXPECT_TRUE(drawn("Hub: mock"));
    ASSERT_TRUE(click("Install (+2)"));
    ASSERT_TRUE(view.job);
    EXPECT_TRUE(drawn("Downloading…"));
    ui::audio::CUES.slot().clear();
    until_done();
    ASSERT_TRUE(view.notice);
    EXPECT_FALSE(view.notice->error) << view.notice->text;
    EXPECT_EQ(view.notice->text,
              "Installed: Varnel (mock), Varnel: Mercenaries (mock), The Mercenary Road");
    EXPECT_TRUE(drawn_starting("Installed: Varnel")) << "fitted into the status line";
    EXPECT_TRUE(view.mods_changed);
    EXPECT_TRUE(view.installed.has("merc-road"));
    EXPECT_TRUE(view.installed.has("varnel-mock"));
    ASSERT_FALSE(ui::audio::CUES.slot().empty());
    EXPECT_EQ(ui::audio::CUES.slot().front().kind, ui::audio::Cue::Kind::ButtonDown);
    // The rows are marked and the entry can now be removed.
    EXPECT_TRUE(drawn("Installed"));
    EXPECT_TRUE(drawn("Remove"));
    EXPECT_TRUE(drawn("Its maps are in the new game's list."));
}

TEST_F(HubFrame, TheDownloadsAnswers) {
    const hub::Catalog shown = *view.shown();
    const auto answer = [&](hv::CatalogResult r) {
        view.fetch = base::make_channel<hv::CatalogResult>();
        view.fetch->send(std::move(r));
        step();
        EXPECT_FALSE(view.fetch);
    };
    // An equal catalogue: the pick, the list position and the list kept.
    view.picked = "black-wood";
    step();
    view.scroll = 1;
    view.details_scroll = 12;
    const std::uint64_t generation = view.catalog_generation;
    view.fetch = base::make_channel<hv::CatalogResult>();
    view.fetch->send(hv::CatalogResult(shown));
    hv::poll_fetch(view);
    EXPECT_FALSE(view.fetch);
    EXPECT_EQ(view.picked, "black-wood");
    EXPECT_EQ(view.scroll, 1u);
    EXPECT_EQ(view.details_scroll, 12.0f);
    EXPECT_EQ(view.catalog_generation, generation);

    // A failure while a list is shown: kept, marked and logged; under the
    // list, a hub read over the network says the connection, the mock why
    // it cannot be read.
    const hub::Source mock = view.hub->source;
    for (const bool remote : {true, false}) {
        view.hub->source = remote ? hub::Source{hub::Source::Url{"https://hub.invalid"}} : mock;
        ::testing::internal::CaptureStderr();
        answer(hv::CatalogResult(base::err(std::string("no address answered for the catalog"))));
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("hub: the catalog is not fetched, the saved list stays: no address "
                           "answered for the catalog"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(view.offline);
        ASSERT_TRUE(view.shown());
        step();
        EXPECT_EQ(drawn("No connection: showing the saved list."), remote);
        EXPECT_EQ(drawn("The hub can't be read: no address answered for the catalog"), !remote);
    }
    view.hub->source = mock;

    // Another catalogue without the pick: the first entry visible today,
    // and back online.
    hub::Catalog other = shown;
    std::erase_if(other.entries, [](const hub::Entry& e) { return e.id == "black-wood"; });
    answer(hv::CatalogResult(other));
    EXPECT_FALSE(view.offline);
    EXPECT_EQ(view.picked, other.entries.front().id);
    EXPECT_NE(view.catalog_generation, generation);

    // Without a list the error is shown in its place.
    view.show(std::nullopt);
    answer(hv::CatalogResult(base::err(std::string("the disk"))));
    ASSERT_TRUE(view.catalog);
    EXPECT_FALSE(*view.catalog);
    step();
    EXPECT_TRUE(drawn("The hub can't be read: the disk"));
}

TEST_F(HubFrame, AStalledJobsTextInRed) {
    view.job = base::make_channel<hub::jobs::Done>();
    view.job->send({hub::jobs::Done::Installed{base::err(std::string("stalled"))}});
    step();
    EXPECT_FALSE(view.job);
    ASSERT_TRUE(view.notice);
    EXPECT_TRUE(view.notice->error);
    EXPECT_EQ(view.notice->text,
              "The hub's download stopped: no data for 30 seconds. Check the "
              "internet or try again later.");
    EXPECT_TRUE(view.mods_changed);

    // Another error is shown as it is; a removal queues no sound.
    ui::audio::CUES.slot().clear();
    view.job = base::make_channel<hub::jobs::Done>();
    view.job->send({hub::jobs::Done::Removed{std::string("varnel-mock")}});
    step();
    EXPECT_EQ(view.notice->text, "Removed: Varnel (mock)");
    EXPECT_TRUE(ui::audio::CUES.slot().empty());

    // A job gone without an answer frees the buttons.
    view.job = base::make_channel<hub::jobs::Done>();
    view.job->close();
    step();
    EXPECT_FALSE(view.job);
}

// The job's state and its result lie clear of the search field in the bar;
// a long error is shown whole.
TEST_F(HubFrame, TheStatusLineKeepsOffTheSearchField) {
    const auto box = [&](std::string_view text) -> std::optional<gfx::Rect> {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with(text)) return gfx::Rect{d.x, d.y - d.ascent, d.width, d.ascent};
        return std::nullopt;
    };
    const auto apart = [](gfx::Rect a, gfx::Rect b) {
        return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    const std::string long_error =
        "https://127.0.0.1:40233/maps/broken-bridge/en/Hub_Bridge.KAm: the file does not "
        "match the catalog";
    view.job = base::make_channel<hub::jobs::Done>();
    step();
    const auto field = box("Search…");
    ASSERT_TRUE(field);
    const auto running = box("Downloading…");
    ASSERT_TRUE(running);
    EXPECT_TRUE(apart(*running, *field));
    for (const std::string& text : {std::string("Removed: Varnel (mock)"), long_error}) {
        view.notice = hv::Notice{text, true};
        view.job.reset();
        step();
        const auto shown = box(text.substr(0, 8));
        ASSERT_TRUE(shown) << text;
        EXPECT_TRUE(apart(*shown, *field)) << text;
        EXPECT_TRUE(drawn(text)) << "whole";
    }
}

// A job's error keeps what it is about and gives the hub's reason in the
// interface language; a text that is no reason of the hub's stays as it is.
TEST_F(HubFrame, AJobsErrorInTheInterfaceLanguage) {
    struct Case {
        std::string error;
        std::string ru;
    };
    const Case cases[] = {
        {"https://h.example/maps/a.KAm: the file does not match the catalog",
         "https://h.example/maps/a.KAm: файл не совпадает с каталогом"},
        {"maps/b.KAm: the file in the archive does not match the catalog",
         "maps/b.KAm: файл в архиве не совпадает с каталогом"},
        {"lost-update: not in the hub", "lost-update: нет в хабе"},
        {"varnel-mock: needed by rotten-castle, merc-road",
         "varnel-mock: нужен для rotten-castle, merc-road"},
        {"curl: (7) Failed to connect", "curl: (7) Failed to connect"},
        // The reasons of playing a mod.
        {"merc-road: not installed", "merc-road: не установлен"},
        {"merc-road needs varnel-mock, which is not installed",
         "merc-road требует varnel-mock, а он не установлен"},
        {"merc-road: damaged or missing: maps/a.KAm",
         "merc-road: повреждены или пропали: maps/a.KAm"},
        {"loop-a: mods need each other in a circle", "loop-a: моды по кругу требуют друг друга"},
        {"the file does not match the catalog", "the file does not match the catalog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(hv::error_text(c.error), c.error);
        i18n::set_lang(i18n::Lang::Ru);
        EXPECT_EQ(hv::error_text(c.error), c.ru);
        i18n::set_lang(i18n::Lang::En);
    }
    i18n::set_lang(i18n::Lang::Ru);
    view.job = base::make_channel<hub::jobs::Done>();
    view.job->send({hub::jobs::Done::Installed{base::err(cases[0].error)}});
    step();
    i18n::set_lang(i18n::Lang::En);
    ASSERT_TRUE(view.notice);
    EXPECT_TRUE(view.notice->error);
    EXPECT_EQ(view.notice->text, cases[0].ru);
}

TEST_F(HubFrame, RefreshWaitsForTheDownloadAndTheJob) {
    for (const bool job : {false, true}) {
        SCOPED_TRACE(job ? "a job" : "a download");
        auto waiting = base::make_channel<hv::CatalogResult>();
        view.fetch = job ? nullptr : waiting;
        if (job) view.job = base::make_channel<hub::jobs::Done>();
        ASSERT_TRUE(click("Refresh"));
        EXPECT_EQ(view.fetch, job ? nullptr : waiting) << "no new download";
        view.job.reset();
    }
    ASSERT_TRUE(click("Refresh"));
    EXPECT_TRUE(view.fetch) << "idle: a new download";
}

TEST_F(HubFrame, EscapeClearsAFocusedSearchThenLeaves) {
    view.search = "varnel";
    step();
    ui::widgets::FOCUS.slot() = ui::widgets::Focus{{}, ui::widgets::field_id("hub-search")};
    EXPECT_FALSE(step({-10, -10}, Click::None, true));
    EXPECT_EQ(view.search, "");
    ui::widgets::FOCUS.slot().reset();
    view.search = "varnel";
    EXPECT_TRUE(step({-10, -10}, Click::None, true));
    EXPECT_EQ(view.search, "varnel");
}

TEST_F(HubFrame, AChangedPictureDigestIsAskedForAgain) {
    view.picked = "ford-outpost";
    step();
    ASSERT_TRUE(view.preview);
    const hub::Entry& ford = *view.shown()->entry("ford-outpost");
    EXPECT_EQ(view.preview->key, "ford-outpost:" + ford.preview->sha256);

    // A picture besides the preview, of a digest the hub cannot give: its key
    // wins, its download is asked for and its failure logged.
    hub::Catalog other = *view.shown();
    for (auto& e : other.entries) {
        if (e.id != "ford-outpost") continue;
        e.picture = e.preview;
        e.picture->sha256 = std::string(64, 'a');
    }
    view.fetch = base::make_channel<hv::CatalogResult>();
    view.fetch->send(hv::CatalogResult(other));
    ::testing::internal::CaptureStderr();
    step();
    EXPECT_EQ(view.preview->key, "ford-outpost:" + std::string(64, 'a'));
    for (int i = 0; i < 3000 && view.preview->rx; ++i) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("hub: the picture of ford-outpost is not shown: "), std::string::npos)
        << log;
    EXPECT_FALSE(view.preview->texture);
}

TEST_F(HubFrame, TheDetailsScrollIsKeptForThePick) {
    hub::Catalog c = *view.shown();
    for (auto& e : c.entries) {
        if (e.id != "black-wood") continue;
        e.description.en.clear();
        for (int i = 0; i < 1200; ++i) e.description.en += "wood ";
    }
    view.show(hv::CatalogResult(c));
    view.picked = "black-wood";
    step();
    step();
    EXPECT_EQ(view.details_for, "black-wood");
    EXPECT_GT(view.details_height, 600.0f);
    view.details_scroll = 30;
    step();
    EXPECT_EQ(view.details_scroll, 30.0f);
    view.picked = "ford-outpost";
    step();
    EXPECT_EQ(view.details_for, "ford-outpost");
    EXPECT_EQ(view.details_scroll, 0.0f);
}

TEST_F(HubFrame, TheMobileScaleIsPutBack) {
    ui::display::DP.store(2);
    ui::display::WINDOW_K.store(0.5f);
    step();
    EXPECT_EQ(ui::display::WINDOW_K.load(), 0.5f);
    EXPECT_TRUE(drawn("Maps and mods"));
}

}  // namespace hub_frame_tests
}  // namespace
