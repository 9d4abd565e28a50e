// The main menu in the app shell: its seam answers the frame, and F2 turns
// the interface Russian on that frame and keeps "ru" for the next start.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>

#include "../core/fake_host.h"
#include "../input/input_fixture.h"
#include "../kit/fake_text.h"
#include "gfx/image.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/install/game_import.h"
#include "ui/kit/paint.h"
#include "ui/shell/app/app.h"
#include "ui/text/language.h"

namespace {

class MenuInApp : public ui_test::InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        testing_support::write_file(dir / "audio.json", "{}");
        ui::language::reset_for_tests();
        ui::language::set(std::string("Eng"));
        app.builtin =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        ui::paint::LOG.slot() = std::vector<ui::paint::Shape>{};
        // The game import's automatic check waits in these frames, as on a
        // first start whose catalogue has not come.
        ui::game_import::AUTO.slot() = ui::game_import::Auto::CheckingStaged;
    }
    void TearDown() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::paint::LOG.slot().reset();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
        InputTest::TearDown();
    }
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
    ui::paint::LOG.slot()->clear();
    press(gfx::Key::F2);
    app.frame(host);
    EXPECT_EQ(i18n::lang(), i18n::Lang::Ru);
    EXPECT_EQ(ui::language::data_prefix(), std::nullopt);
    // The key is taken after the screen drew: the next frame is Russian.
    next();
    ui::paint::LOG.slot()->clear();
    app.frame(host);
    EXPECT_TRUE(drawn("Редактор"));
    EXPECT_FALSE(drawn("Editor"));
    EXPECT_EQ(ui::language::Settings::load().language, "ru");
    // A restart reads it back.
    ui::language::reset_for_tests();
    i18n::set_lang(i18n::Lang::En);
    ui::language::init();
    EXPECT_EQ(i18n::lang(), i18n::Lang::Ru);
    EXPECT_EQ(ui::language::data_prefix(), std::nullopt);
}

TEST_F(MenuInApp, ExitQuitsAndAuthorsOpens) {
    press(gfx::Key::Escape);
    app.frame(host);
    EXPECT_TRUE(app.quit_requested);
    EXPECT_EQ(app.main_menu_answer(ui::main_menu::Answer::Authors)->id(), ui::ScreenId::Authors);
}

// The real program opens on the menu: with no install the backdrop is the
// dark brown and the items stand in their column.
TEST(MenuProgram, OpensOnTheMenu) {
    testing_support::TempDir dir;
    testing_support::write_file(dir / "settings.json", R"({"language":"ru"})");
    const std::string shot = (dir / "menu.png").string();
    std::map<std::string, std::string> vars = {{"SDL_VIDEODRIVER", "offscreen"},
                                               {"MORVEK_SAVE_DIR", dir.path().string()},
                                               {"MORVEK_SIZE", "1280x800"},
                                               {"MORVEK_SNAPSHOT", shot},
                                               {"MORVEK_SNAPSHOT_FRAMES", "6"},
                                               {"MORVEK_LOG", (dir / "morvek.log").string()},
                                               {"XDG_CONFIG_HOME", dir.path().string()},
                                               {"HOME", dir.path().string()},
                                               {"PATH", "/usr/bin:/bin"}};
    std::vector<std::string> env;
    for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = testing_support::program().string();
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto picture = gfx::read_png(shot);
    ASSERT_TRUE(picture) << picture.error();
    ASSERT_EQ(picture->width, 1280u);
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = picture->bytes.data() + (std::size_t{y} * picture->width + x) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(5, 5), (std::array<int, 3>{60, 30, 12}));
    // The first oval's outline crosses the window's middle column above its centre.
    bool outline = false;
    for (std::uint32_t y = 180; y < 230 && !outline; ++y) outline = at(640, y)[2] > 150;
    EXPECT_TRUE(outline);
    EXPECT_NE(testing_support::read_file(dir / "settings.json").find("\"ru\""), std::string::npos);
}

}  // namespace
