// The main menu in the app shell: its seam answers the frame, and F2 turns
// the interface Russian on that frame and keeps "ru" for the next start.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "fake_text.h"
#include "i18n.h"
#include "input_fixture.h"
#include "support/support.h"
#include "ui/app/app.h"
#include "ui/language.h"
#include "ui/main_menu_seam.h"
#include "ui/paint.h"

namespace {

// Runs the whole app on a fake host with a save folder of its own. Member order matters: dir must
// exist before save_dir reads its path, and the variable is set before app is built. Destruction
// runs backwards, so app goes before the variable and the folder do.
class MenuInApp : public ui_test::InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        testing_support::write_file(dir / "audio.json", "{}");
        ui::language::reset_for_tests();
        // Starts from English whatever ran before, so the first frame's labels are known.
        ui::language::set(std::string("Eng"));
        app.builtin =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        app.seams.main_menu = std::make_unique<ui::main_menu::Seam>();
        // Filling the slot gives the paint log somewhere to record; drawn() dereferences it, so it
        // must stay filled until TearDown.
        ui::paint::LOG.slot() = std::vector<ui::paint::Shape>{};
    }
    void TearDown() override {
        ui::paint::LOG.slot().reset();
        ui::language::reset_for_tests();
        // The language outlives the fixture, so it is put back to English for the tests that
        // follow.
        i18n::set_lang(i18n::Lang::En);
        InputTest::TearDown();
    }
    // True only when a logged text equals the whole label; a part of a longer text does not count.
    bool drawn(std::string_view text) const {
        for (const auto& s : *ui::paint::LOG.slot())
            if (s.kind == ui::paint::Kind::Text && s.text == text) return true;
        return false;
    }

    testing_support::TempDir dir;
    testing_support::EnvVar save_dir{"MORVEK_SAVE_DIR", dir.path().string()};
    paint_test::FakeText text;
    ui_test::FakeHost host;
    ui::App app;
};

TEST_F(MenuInApp, F2TurnsTheLabelsRussianAndStoresRu) {
    app.frame(host);
    EXPECT_TRUE(drawn("Editor"));
    next();
    // Drops the first frame's shapes, so the Russian label can only come from the frame that
    // handles F2.
    ui::paint::LOG.slot()->clear();
    press(gfx::Key::F2);
    app.frame(host);
    EXPECT_EQ(i18n::lang(), i18n::Lang::Ru);
    EXPECT_EQ(ui::language::data_prefix(), std::nullopt);
    EXPECT_TRUE(drawn("Редактор"));
    EXPECT_EQ(ui::language::Settings::load().language, "ru");
    // A restart reads it back.
    ui::language::reset_for_tests();
    // Memory is set back to English first, so the Russian found after init() must come from the
    // stored setting.
    i18n::set_lang(i18n::Lang::En);
    ui::language::init();
    EXPECT_EQ(i18n::lang(), i18n::Lang::Ru);
    EXPECT_EQ(ui::language::data_prefix(), std::nullopt);
}

TEST_F(MenuInApp, ExitQuitsAndAuthorsOpens) {
    press(gfx::Key::Escape);
    app.frame(host);
    EXPECT_TRUE(app.quit_requested);
    // Asks the menu's answer for entry 3 directly, with no key press or frame, and checks which
    // screen it opens.
    EXPECT_EQ(app.main_menu_answer(3)->id(), ui::ScreenId::Authors);
}

}  // namespace
