// The save window in the real program: a demo game started from the main
// menu, the game bar's Save, and the window's Quick save button, once with
// the name field empty and once with a name typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "../windows/town/town_program.h"
#include "gfx/input.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "ui/dialogs/game_bar.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {

namespace fs = std::filesystem;
using town_program::click;

class SaveWindowProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(program.open(1280, 800));
        ui::text_probe::detail::FORCE_ON.slot() = true;
    }
    void TearDown() override {
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        rules::save::finish_pending_writes();
        program.close();
    }
    // The middle of the last drawing of a text in the last frame.
    static std::optional<gfx::Vec2> last_text_at(std::string_view text) {
        std::optional<gfx::Vec2> at;
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text == text) at = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return at;
    }

    town_program::ProgramWindow program;
};

TEST_F(SaveWindowProgram, QuickSaveWritesTheQuickSaveWhateverTheNameField) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    gfx::input_mut().mouse = {2, 2};
    town_program::settle_size(task, 1280, 800);
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    for (const std::u32string typed : {U"", U"Bridge"}) {
        SCOPED_TRACE(typed.size());
        // Save: the fourth slot, Load stands before it.
        const gfx::Rect save = ui::game_bar::current_layout().slots[3];
        click(task, {save.x + save.w / 2, save.y + save.h / 2});
        ASSERT_EQ(app.screen.id(), ui::ScreenId::Save) << app.screen.label();
        gfx::input_mut().chars = typed;
        ASSERT_TRUE(task.frame());
        const auto button = last_text_at(i18n::tr("Quick save"));
        ASSERT_TRUE(button);
        click(task, *button);
        EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap) << app.screen.label();
        EXPECT_EQ(app.notice,
                  i18n::fill(i18n::tr("Quick save written ({key} loads it)."), {{"key", "F9"}}));
        const auto quick = rules::save::quick_save_path(*games);
        ASSERT_TRUE(quick) << "written";
        fs::remove(*quick);
    }
}

}  // namespace
