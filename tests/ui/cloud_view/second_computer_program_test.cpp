// A player's save following them to a second computer, through the window:
// on computer A cloud saves are turned on, the recovery phrase read from its
// dialog and a quick save pushed with Sync now; computer B turns the cloud on,
// restores the account from that phrase, downloads the save from the load
// screen's cloud tab and loads it. Each computer is its own process (a forked
// child: the cloud worker is started once per process) with its own
// configuration and save folders, over the same game install and the
// stateful loopback cloud. Each step's picture is compared with its reviewed
// one: the phrase's window on A, A's save listed as in the cloud, B's phrase
// dialog before the phrase is typed, and B's cloud tab listing A's save.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "two_computers.h"

namespace {
namespace second_computer_tests {

using namespace two_computers;

class SecondComputer : public TwoComputers {
  protected:
    // The phrase's lines, which a new account makes anew each run.
    static gfx::Image without_phrase(gfx::Image picture) {
        return blanked(std::move(picture), PHRASE_LINES);
    }
    static constexpr gfx::Rect PHRASE_LINES{405, 364, 330, 68};
    // And the clock's minute of the first sync, beside the dialog.
    static gfx::Image without_phrase_and_sync(gfx::Image picture) {
        return blanked(without_phrase(std::move(picture)), {896, 306, 84, 26});
    }
};

TEST_P(SecondComputer, ASavePushedOnOneComputerLoadsOnTheOtherWithTheSameState) {
    // Computer A: cloud on, the phrase read off its dialog, a quick save
    // pushed.
    const auto a = run(env_of("a"), [&](Computer& c, std::string& out) {
        if (!c.cloud_on() ||
            !c.read_phrase(out, [&] { return shoot(c, shot(std::string(PHRASE_SHOT))); }) ||
            !c.quick_save(4321, "hash", out) || !c.pushed())
            return;
        // The save's row on the load screen marked as in the cloud.
        c.task->app().screen = ui::Screen(ui::screens::Load{});
        if (!c.until("the save's row",
                     [] { return Computer::find(i18n::tr("Quick save")) != nullptr; }))
            return;
        (void)shoot(c, shot("second_synced"));
    });
    ASSERT_EQ(a.code, 0) << a.out << a.err;
    const std::string phrase = value_of(a.out, "phrase");
    const std::string key = value_of(a.out, "key");
    ASSERT_FALSE(phrase.empty()) << a.out;
    const auto held = server.state().saves;
    ASSERT_TRUE(std::any_of(held.begin(), held.end(), [](const test_cloud::Stored& s) {
        return s.meta.kind == morvek_wire::cloud::SaveKind::Quick;
    })) << "the server holds A's quick save";

    // Computer B: cloud on, the account restored from A's phrase, the save
    // downloaded from the cloud tab and loaded.
    const auto b = run(env_of("b"), [&](Computer& c, std::string& out) {
        if (!c.cloud_on() ||
            !c.restore(phrase, key, [&] { return shoot(c, shot("second_restore")); }))
            return;
        if (!c.open_menu_item(1, ui::ScreenId::Load) || !c.click_text("Cloud")) return;
        const std::string title(i18n::tr("Quick save"));
        if (!c.until("A's save in the cloud tab", [&] {
                for (const auto& d : ui::text_probe::LOG.slot())
                    if (d.text == title && d.x > 300) return true;
                return false;
            }))
            return;
        if (!shoot(c, shot("second_cloud_tab"))) return;
        const gfx::Vec2 row = Computer::middle(*Computer::find(title));
        if (!c.click(row) || !c.click(row)) return;
        if (!c.until("the download", [] {
                const auto s = store::snapshot();
                return s && s->downloaded;
            }))
            return;
        // The downloaded save is shown selected on the private tab: a click
        // chooses it, a second loads it.
        (void)c.until("the save's row", [&] { return Computer::find(title) != nullptr; });
        const gfx::Vec2 saved = Computer::middle(*Computer::find(title));
        if (!c.click(saved) || !c.click(saved)) return;
        if (!c.until("the game", [&] {
                return c.task->app().screen.id() == ui::ScreenId::WorldMap && c.task->app().game;
            }))
            return;
        if (!c.frame()) return;
        out += "hash=" + std::to_string(hash_past_draws(*c.task->app().game)) + "\n";
    });
    ASSERT_EQ(b.code, 0) << b.out << b.err;
    EXPECT_EQ(value_of(b.out, "hash"), value_of(a.out, "hash"));
    // B's requests after the restore went with A's key.
    const auto all = server.requests();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().header("x-morvek-key"), key);

    // Neither computer wrote the key or the phrase where it does not belong
    // (its log among the places searched).
    for (const auto* run : {&a, &b})
        ASSERT_NE(run->err.find("remote config"), std::string::npos) << "the run's log was read";
    expect_no_leaks({&a, &b}, key, phrase);
    same_as_reviewed(std::string(PHRASE_SHOT), without_phrase_and_sync);
    same_as_reviewed("second_restore", without_phrase_and_sync);
    // The selected row's cloud mark stands in the time column: only the time
    // line left out.
    same_as_reviewed("second_synced", [](gfx::Image p) {
        return blanked(std::move(p), {725, 299, 140, 13});
    });
    same_as_reviewed("second_cloud_tab", without_times);
}

INSTANTIATE_TEST_SUITE_P(Languages, SecondComputer, ::testing::Values("en", "ru"));

}  // namespace second_computer_tests
}  // namespace
