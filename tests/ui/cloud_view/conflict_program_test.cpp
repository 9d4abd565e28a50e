// Both computers of one account save into the same slot while one of them
// is offline. Cloud saves belong to the device that made them: a push
// replaces only this device's own server saves, another device's save is an
// offer to download beside the local ones. So when B comes back online both
// quick saves are on the server, B keeps its own, and A's, listed in B's
// cloud tab, downloads beside it with A's state. On its way back B's
// connection breaks twice, a cut and a busy server, and each failed sync
// shows as no connection until Sync now goes through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "rules/save/load.h"
#include "two_computers.h"

namespace {
namespace conflict_tests {

using namespace two_computers;
namespace wire = morvek_wire::cloud;

class Conflict : public TwoComputers {
  protected:
    fs::path shot(const std::string& name) const {
        return dir / "shots" /
               (name + (std::string(GetParam()) == "ru" ? "_russian" : "") + ".png");
    }
    // The gold of the game a save file loads as; -1 when it does not load.
    static std::int64_t gold_of(const fs::path& file) {
        auto game = rules::save::load(
            file,
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()),
            std::nullopt);
        return game ? game->gold : -1;
    }
    // The quick saves the server holds (a run that ends in a game also
    // leaves its session save).
    std::vector<test_cloud::Stored> quick_saves() const {
        std::vector<test_cloud::Stored> out;
        for (const auto& s : server.state().saves)
            if (s.meta.kind == wire::SaveKind::Quick) out.push_back(s);
        return out;
    }
    // The quick save of a computer's save folder.
    fs::path quick_file(const char* computer) const {
        for (const auto& e : fs::recursive_directory_iterator(dir / computer / "saves"))
            if (e.path().filename() == "Quick_save-1.mvsave") return e.path();
        return {};
    }
    // The picture without the save lists' time column, which shows the
    // clock's day and minute.
    static gfx::Image without_times(gfx::Image picture) {
        for (std::uint32_t y = 280; y < 630 && y < picture.height; ++y)
            for (std::uint32_t x = 690; x < 950 && x < picture.width; ++x)
                for (std::uint32_t c = 0; c < 3; ++c)
                    picture.bytes[(std::size_t{y} * picture.width + x) * 4 + c] = 0;
        return picture;
    }
};

TEST_P(Conflict, BothComputersQuickSaveOneOfflineAndNeitherSaveIsLost) {
    // A: cloud on, the phrase written down.
    const auto a1 = run(env_of("a"), [](Computer& c, std::string& out) {
        (void)(c.cloud_on() && c.read_phrase(out));
    });
    ASSERT_EQ(a1.code, 0) << a1.out << a1.err;
    const std::string phrase = value_of(a1.out, "phrase");
    const std::string key = value_of(a1.out, "key");

    // B: the same account, restored from the phrase.
    const auto b1 = run(env_of("b"), [&](Computer& c, std::string&) {
        (void)(c.cloud_on() && c.restore(phrase, key));
    });
    ASSERT_EQ(b1.code, 0) << b1.out << b1.err;

    // B offline: its quick save stays on B, the sync finds no connection.
    api("b", "https://127.0.0.1:9");
    const auto b2 = run(env_of("b"), [&](Computer& c, std::string& out) {
        if (!c.quick_save(2222, "b", out)) return;
        store::submit(cloud::Job::Kind::Sync, true);
        if (!c.until("no connection", [] {
                const auto s = store::snapshot();
                return s && s->state == cloud::CloudState::NoConnection;
            }))
            return;
        c.task->app().screen = ui::Screen(ui::screens::Options{});
        if (!c.frame() || !c.click_text("Cloud") ||
            !c.until("the state line", [] { return Computer::find(i18n::tr("No connection")); }))
            return;
        (void)shoot(c, shot("conflict_offline"));
    });
    ASSERT_EQ(b2.code, 0) << b2.out << b2.err;

    // A, meanwhile: a quick save of its own, pushed.
    // (Its session is saved too, seconds apart, so B's cloud tab lists the
    // two in one order.)
    const auto a2 = run(env_of("a"), [](Computer& c, std::string& out) {
        if (c.quick_save(3333, "a", out, 1100ms)) (void)c.pushed();
    });
    ASSERT_EQ(a2.code, 0) << a2.out << a2.err;
    ASSERT_EQ(quick_saves().size(), 1u) << "A's quick save";

    // B online again, over a connection that breaks twice (the list's
    // connection cut, the upload answered 500 after a wait): the rows say
    // so until Sync now goes through. Then B's quick save is up beside A's,
    // and A's is in B's cloud tab; downloaded, it is a save of its own
    // beside B's.
    api("b", server.url(""));
    server.fault("GET", "/v1/saves", {0, "", std::nullopt});
    server.fault("PUT", "/v1/saves", {500, R"({"error":"busy"})", std::nullopt}, false, 300);
    const auto b3 = run(env_of("b"), [&](Computer& c, std::string& out) {
        // The last run's session is offered first; put off.
        if (!c.click_text("No") || !c.open_menu_item(2, ui::ScreenId::Options) ||
            !c.click_text("Cloud"))
            return;
        const auto in_cloud = [] {
            const auto s = store::snapshot();
            if (!s || s->marks.empty() || s->state != cloud::CloudState::Ready) return false;
            for (const auto& [path, state] : s->marks)
                if (state != cloud::select::SaveState::InCloud) return false;
            return true;
        };
        int offline = 0;
        for (int i = 0; i < 4 && !in_cloud(); ++i) {
            const std::size_t asked = server.requests().size();
            if (!c.click_row("Sync now")) return;
            const auto settled = [&] {
                const auto s = store::snapshot();
                return s && s->state != cloud::CloudState::Syncing &&
                       server.requests().size() > asked;
            };
            if (!c.until("the sync to settle", settled)) return;
            if (in_cloud()) break;
            if (store::snapshot()->state != cloud::CloudState::NoConnection) {
                c.failed = "a failed sync not shown as no connection";
                return;
            }
            if (!c.until("the state line",
                         [] { return Computer::find(i18n::tr("No connection")); }))
                return;
            ++offline;
        }
        out += "offline=" + std::to_string(offline) + "\n";
        if (!c.until("the push", in_cloud) || !c.tap(SDLK_ESCAPE)) return;
        if (!c.open_menu_item(1, ui::ScreenId::Load) || !c.click_text("Cloud")) return;
        const std::string title(i18n::tr("Quick save"));
        const auto listed = [&] {
            for (const auto& d : ui::text_probe::LOG.slot())
                if (d.text == title && d.x > 300) return &d;
            return static_cast<const ui::text_probe::Drawn*>(nullptr);
        };
        if (!c.until("A's save in the cloud tab", [&] { return listed() != nullptr; })) return;
        if (!shoot(c, shot("conflict_cloud_tab"))) return;
        const gfx::Vec2 row = Computer::middle(*listed());
        if (!c.click(row) || !c.click(row)) return;
        if (!c.until("the download", [] {
                const auto s = store::snapshot();
                return s && s->downloaded;
            }))
            return;
        out += "downloaded=" + store::snapshot()->downloaded->second + "\n";
        if (c.until("the rows read", [] { return !Computer::find("\u2026"); }))
            (void)shoot(c, shot("conflict_downloaded"));
    });
    ASSERT_EQ(b3.code, 0) << b3.out << b3.err;
    EXPECT_GE(std::atoi(value_of(b3.out, "offline").c_str()), 1) << "a broken sync was seen";
    int cut = 0, busy = 0;
    for (const auto& r : server.requests()) {
        cut += r.method == "GET" && r.path == "/v1/saves" && r.status == 0;
        busy += r.method == "PUT" && r.path == "/v1/saves" && r.status == 500;
    }
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(busy, 1);

    // The server holds one quick save of each computer.
    const auto held = quick_saves();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_NE(held[0].meta.device_id, held[1].meta.device_id);
    // B kept its own quick save, and A's, downloaded beside it, is A's file.
    EXPECT_EQ(gold_of(quick_file("b")), 2222);
    const fs::path downloaded = value_of(b3.out, "downloaded");
    EXPECT_NE(downloaded, quick_file("b"));
    EXPECT_EQ(gold_of(downloaded), 3333);
    EXPECT_EQ(testing_support::read_file(downloaded), testing_support::read_file(quick_file("a")));

    expect_no_leaks({&a1, &b1, &b2, &a2, &b3}, key, phrase);
    for (const char* name : {"conflict_offline", "conflict_cloud_tab", "conflict_downloaded"}) {
        const auto picture = gfx::read_png(shot(name));
        ASSERT_TRUE(picture) << name;
        gfx_test::same_as_reviewed(
            std::string_view(name) == "conflict_offline" ? *picture : without_times(*picture),
            "ui/cloud_view/" + shot(name).filename().string());
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, Conflict, ::testing::Values("en", "ru"));

}  // namespace conflict_tests
}  // namespace
