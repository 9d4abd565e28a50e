// The army window of the real program, read from the text probe: in both
// languages a card strip's actions and initiative stay apart.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../input/input_fixture.h"
#include "../town/town_program.h"
#include "gfx/gfx.h"
#include "gfx/input.h"
#include "rules/day/actions.h"
#include "runtime/i18n.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {

namespace tp = ui::text_probe;

// Runs the whole program in its test window up to the army screen, then reads the texts of one
// frame per language and checks that the actions text of a card ends before its initiative text
// begins. texts() forces the probe on for a single frame and hands back what was logged. The
// probe's switch, its log and the language live outside the test object, so TearDown puts them
// back before it closes the window.
class ArmyFit : public ::testing::Test {
  protected:
    void TearDown() override {
        tp::detail::FORCE_ON.slot() = false;
        tp::LOG.slot().clear();
        i18n::set_lang(i18n::Lang::En);
        program.close();
    }
    // The texts of the next frame.
    static std::vector<tp::Drawn> texts(ui::Task& task) {
        tp::LOG.slot().clear();
        tp::detail::FORCE_ON.slot() = true;
        EXPECT_TRUE(task.frame());
        tp::detail::FORCE_ON.slot() = false;
        std::vector<tp::Drawn> out = tp::LOG.slot();
        tp::LOG.slot().clear();
        return out;
    }

    town_program::ProgramWindow program;
};

TEST_F(ArmyFit, ActionsAndInitiativeOfACardStayApart) {
    ASSERT_TRUE(program.open(1280, 800));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280.0f, town_program::click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    rules::game::Game& g = *app.game;
    // Every recruit of Oakford hired: the archer's initiative has two digits.
    const std::optional<std::uint64_t> oakford = town_program::location(g, "Oakford");
    ASSERT_TRUE(oakford);
    g.gold = 1000;
    // A copy, so the loop stays valid should a hire change the location's own list.
    const auto recruits = g.world.locations[*oakford].recruits;
    for (const auto& r : recruits) EXPECT_TRUE(rules::game::hire(g, r.unit));
    ui_test::press_key(gfx::char_key('a'));
    ASSERT_TRUE(task.frame());
    ui_test::release_key(gfx::char_key('a'));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(app.screen.is<ui::screens::Army>()) << app.screen.label();

    for (const i18n::Lang lang : {i18n::Lang::En, i18n::Lang::Ru}) {
        i18n::set_lang(lang);
        const auto label = [](std::string_view templ) {
            const std::string t(i18n::tr(templ));
            // Keeps the translated text up to its first placeholder: "Mnvr: {mn}" gives "Mnvr: "
            // in English. A text without a brace is kept whole, since find then returns npos.
            return t.substr(0, t.find('{'));
        };
        const std::string actions = label("Mnvr: {mn}");
        const std::string initiative = label("Ini: {ini}");
        SCOPED_TRACE(actions);
        const std::vector<tp::Drawn> drawn = texts(task);
        std::size_t pairs = 0;
        for (const tp::Drawn& a : drawn) {
            if (!a.text.starts_with(actions)) continue;
            // The card's own initiative: the nearest on the row to the right.
            const tp::Drawn* own = nullptr;
            for (const tp::Drawn& i : drawn)
                if (i.text.starts_with(initiative) && i.y == a.y && i.x > a.x &&
                    (!own || i.x < own->x))
                    own = &i;
            // An actions text with no initiative to its right on the same row is not counted as a
            // card.
            if (!own) continue;
            ++pairs;
            // At least 2 pixels must stay free: a text at x 100 with width 40 needs its initiative
            // at 142 or later.
            EXPECT_LE(a.x + a.width + 2.0f, own->x) << a.text << " runs into " << own->text;
        }
        // Without this count the loop would pass when no text matched at all.
        EXPECT_EQ(pairs, g.squad.size());
    }
}

}  // namespace
