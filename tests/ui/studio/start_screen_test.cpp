// The studio's start page in a real window on the offscreen driver: with
// recent packages, with the new-package form open, and with an error, in
// English and Russian, compared with reviewed pictures.
#include <gtest/gtest.h>

#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/start.h"

namespace {
namespace studio_start_screen_test {

namespace fs = std::filesystem;
using namespace ui::studio::start;

// Renders one start page in three successive states per language and compares each with a stored
// picture. SetUp moves the process into a temporary folder holding two small packages, so the
// relative recent paths resolve there, and TearDown moves it back. shot() draws the page it is
// given, so the test changes the page's fields between shots and each state builds on the one
// before.
constexpr int W = 1024;
constexpr int H = 640;

class StartScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ui::display::DP.store(0.0f);
        old_ = fs::current_path();
        fs::current_path(tmp_.path());
        // The number is how many maps to create: coast gets maps/0 and maps/1, hills gets maps/0.
        for (const auto& [name, maps] : {std::pair{"coast", 2}, std::pair{"hills", 1}}) {
            const fs::path folder = fs::path("packs") / name;
            fs::create_directories(folder);
            testing_support::write_file(folder / "package.toml", "id = \"p\"\n");
            for (int i = 0; i < maps; ++i) {
                fs::create_directories(folder / "maps" / std::to_string(i));
                testing_support::write_file(folder / "maps" / std::to_string(i) / "map.toml", "");
            }
        }
    }
    void TearDown() override {
        i18n::OVERRIDE.slot() = std::nullopt;
        // This runs before tmp_ is destroyed, so the process has left the folder by the time it is
        // removed.
        fs::current_path(old_);
    }

    void shot(StartPage& page, const std::string& name) {
        for (int i = 0; i < 3; ++i) {
            gfx::next_frame();
            gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
            (void)ui::studio::gui_frame::begin(keys_, 100, true);
            (void)page.pass(760);
            ui::studio::gui_frame::end();
        }
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(W, H), "ui/studio/" + name + ".png");
    }

  private:
    testing_support::TempDir tmp_;
    fs::path old_;
    ui::studio::commands::Keys keys_;
};

TEST_F(StartScreen, RecentFormAndErrorInEnglishAndRussian) {
    for (const bool ru : {false, true}) {
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        const std::string lang = ru ? "_ru" : "_en";
        StartPage page = StartPage::with_recent(
            {{"packs/coast", 1700000000}, {"packs/gone", 1600000000}, {"packs/hills", 0}});
        // A fixed path keeps the picture the same on every machine; a temporary folder's name
        // would change it.
        page.where = "/home/author/packages";
        page.example.reset();
        shot(page, "start_recent" + lang);
        page.show_form = true;
        shot(page, "start_form" + lang);
        // The form and the recent entries are taken away first, since the same page goes on to the
        // error shot.
        page.show_form = false;
        page.entries.clear();
        page.error = "/home/author/notes: " + std::string(i18n::tr("not a package folder"));
        shot(page, "start_error" + lang);
    }
}

}  // namespace studio_start_screen_test
}  // namespace
