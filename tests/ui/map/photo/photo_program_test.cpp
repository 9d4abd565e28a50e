// Photo mode in the real program: the in-game menu's Photo entry opens it
// over the demo's world map, Space saves a shot into the app folder's
// "photos" (passing over a pipe at a shot's first name), and the strip is
// drawn on desktop and touch, in both languages; photo mode bound to Space
// opens on it without a shot.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/input/keymap.h"
#include "ui/map/photo/photo.h"
#include "ui/map/photo/photo_frame.h"
#include "ui/map/screen/screen.h"
#include "ui/map/view/map_view.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"
#include "ui/windows/town/town_program.h"

namespace {

using town_program::click;

constexpr gfx::Vec2 OFF_WINDOW{-10.0f, -10.0f};

class PhotoProgram : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(program.open(1280, 800)); }
    void TearDown() override {
        open_gate();
        ui::photo::detail::BEFORE_WRITE.slot() = {};
        ui::photo::MODE.slot().reset();
        ui::keymap::reset();
        program.close();
    }
    // The demo's world map at 1280 x 800, the pointer off the window.
    void start(ui::Task& task) {
        town_program::start_demo(task, 1280, click);
        if (HasFatalFailure()) return;
        gfx::input_mut().mouse = OFF_WINDOW;
        town_program::settle_size(task, 1280, 800);
    }
    void open_gate() {
        if (!gate_open) gate.set_value();
        gate_open = true;
    }

    std::promise<void> gate;
    bool gate_open = false;

    town_program::ProgramWindow program;
    testing_support::TempDir config;
    testing_support::EnvVar xdg{"XDG_CONFIG_HOME", config.path().string()};
};

// Frames until a shot's toasts come (its writing thread is done).
void until_toasts(ui::Task& task, const ui::world_view::MapView& view) {
    for (int i = 0; i < 400 && view.toasts.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(task.frame());
    }
}

void press(ui::Task& task, gfx::Key key) {
    gfx::input_mut().pressed.push_back(key);
    gfx::input_mut().held.push_back(key);
    ASSERT_TRUE(task.frame());
    gfx::input_mut().held.clear();
    ASSERT_TRUE(task.frame());
}

// The files in the photos folder.
int shots_in(const std::filesystem::path& photos) {
    if (!std::filesystem::is_directory(photos)) return 0;
    const auto files = std::filesystem::directory_iterator(photos);
    return int(std::distance(std::filesystem::begin(files), std::filesystem::end(files)));
}

TEST_F(PhotoProgram, OnSpaceTheOpeningPressTakesNoShotAndTheShotButtonTakesOne) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    {
        const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
        ui::keymap::assign(*map, ui::keymap::Action::Photo, ' ');
    }
    const std::filesystem::path photos = config.path() / "morvek" / "photos";
    ui::world_view::MapView& view = app.world_map->view;
    const auto settle = [&] {
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(task.frame());
        for (int i = 0; i < 400 && ui::photo::shots_pending(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_TRUE(task.frame());
        }
    };

    // Held over two frames, then pressed and let go within one.
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "tapped" : "held");
        gfx::input_mut().pressed.push_back(gfx::Key::Space);
        if (!quick) gfx::input_mut().held.push_back(gfx::Key::Space);
        ASSERT_TRUE(task.frame());
        gfx::input_mut().held.clear();
        ASSERT_TRUE(ui::photo::MODE.slot());
        settle();
        EXPECT_EQ(shots_in(photos), 0);
        EXPECT_TRUE(view.toasts.empty());
        press(task, gfx::Key::Space);
        ASSERT_FALSE(ui::photo::MODE.slot()) << "its key leaves it";
        settle();
        EXPECT_EQ(shots_in(photos), 0);
    }

    press(task, gfx::Key::Space);
    ASSERT_TRUE(ui::photo::MODE.slot());
    const ui::photo::Strip strip = ui::photo::strip_layout(1280, 800, 0, 0, 1);
    const gfx::Rect shot = strip.buttons[ui::photo::SHOT];
    click(task, {shot.x + shot.w / 2, shot.y + shot.h / 2});
    until_toasts(task, view);
    EXPECT_EQ(shots_in(photos), 1);
    ASSERT_FALSE(view.toasts.empty());
    EXPECT_EQ(view.toasts[0].text.rfind("Shot saved: morvek-", 0), 0u) << view.toasts[0].text;
    ASSERT_TRUE(ui::photo::MODE.slot());
    press(task, gfx::Key::Space);
    EXPECT_FALSE(ui::photo::MODE.slot());
    EXPECT_EQ(shots_in(photos), 1) << "the key that leaves takes no shot";
}

// A pipe at a shot's first name is passed over like a file: the toast drawn
// names the "-2" file, which holds the shot, and the pipe stays. The name
// follows the wall clock, so a pipe stands at the first name of every second
// the shot may fall in.
TEST_F(PhotoProgram, AShotPassesOverAPipeAtItsFirstName) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ASSERT_FALSE(HasFatalFailure());
    ui::world_view::MapView& view = task.app().world_map->view;
    press(task, static_cast<gfx::Key>('p'));
    ASSERT_TRUE(ui::photo::MODE.slot());

    const std::filesystem::path photos = config.path() / "morvek" / "photos";
    std::filesystem::create_directories(photos);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    for (auto at = now - 1; at <= now + 120; ++at)
        ASSERT_EQ(::mkfifo((photos / ui::photo::shot_name(at)).c_str(), 0600), 0);
    press(task, gfx::Key::Space);
    until_toasts(task, view);

    std::vector<std::filesystem::path> shots;
    for (const auto& e : std::filesystem::directory_iterator(photos))
        if (e.is_regular_file()) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    const std::string name = shots[0].filename();
    ASSERT_TRUE(name.ends_with("-2.png")) << name;
    const auto shot = gfx::read_png(shots[0]);
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_EQ(shot->width, 1280u);
    const std::filesystem::path first = photos / (name.substr(0, name.size() - 6) + ".png");
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(first))) << first;

    ui::text_probe::detail::FORCE_ON.slot() = true;
    ASSERT_TRUE(task.frame());
    ui::text_probe::detail::FORCE_ON.slot() = false;
    std::vector<std::string> drawn;
    for (const auto& d : ui::text_probe::LOG.slot()) drawn.push_back(d.text);
    ui::text_probe::LOG.slot().clear();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Shot saved: " + name), drawn.end())
        << ::testing::PrintToString(drawn);
    for (const std::string& text : drawn)
        EXPECT_EQ(text.find("not saved"), std::string::npos) << text;
}

TEST_F(PhotoProgram, TheMenusPhotoEntryOpensItAndSpaceTakesAShot) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(task.frame());
    press(task, gfx::Key::Escape);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ui::ScreenId::Menu);
    click(task, {812, 594});
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    ASSERT_TRUE(ui::photo::MODE.slot());
    EXPECT_FALSE(app.photo_request);

    const std::filesystem::path photos = config.path() / "morvek" / "photos";
    ui::world_view::MapView& view = app.world_map->view;
    // The shot is written on a thread of its own: while it is held the
    // frames go on, with no file and no toast yet.
    ui::photo::detail::BEFORE_WRITE.slot() = [wait = gate.get_future().share()] { wait.wait(); };
    press(task, gfx::Key::Space);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(ui::photo::MODE.slot());
    EXPECT_TRUE(ui::photo::shots_pending());
    EXPECT_TRUE(view.toasts.empty());
    EXPECT_FALSE(std::filesystem::exists(photos) && !std::filesystem::is_empty(photos));
    open_gate();
    until_toasts(task, view);
    EXPECT_FALSE(ui::photo::shots_pending());
    ASSERT_TRUE(std::filesystem::is_directory(photos));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(photos)) {
        EXPECT_EQ(e.path().filename().string().rfind("morvek-", 0), 0u) << e.path();
        const auto shot = gfx::read_png(e.path());
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_EQ(shot->width, 1280u);
        EXPECT_EQ(shot->height, 800u);
        ++files;
    }
    EXPECT_EQ(files, 1);
    ASSERT_EQ(view.toasts.size(), 2u);
    EXPECT_EQ(view.toasts[0].text.rfind("Shot saved: morvek-", 0), 0u) << view.toasts[0].text;
    EXPECT_EQ(view.toasts[1].text, "Photos folder: " + photos.string());

    // A folder that cannot be made: one failure toast, photo mode goes on.
    std::filesystem::remove_all(photos);
    testing_support::write_file(photos, "a file in the way");
    view.toasts.clear();
    press(task, gfx::Key::Space);
    until_toasts(task, view);
    ASSERT_TRUE(ui::photo::MODE.slot());
    ASSERT_EQ(view.toasts.size(), 1u);
    EXPECT_EQ(view.toasts[0].text.rfind("The shot was not saved: ", 0), 0u) << view.toasts[0].text;

    // The strip without the toasts (their names change): English, Russian, touch.
    view.toasts.clear();
    ASSERT_TRUE(task.frame());
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800), "ui/map/photo_strip.png");
    i18n::set_lang(i18n::Lang::Ru);
    app.lang = i18n::Lang::Ru;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/map/photo_strip_ru.png");
    i18n::set_lang(i18n::Lang::En);
    app.lang = i18n::Lang::En;
    ui::display::DP.store(2.0f);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    const gfx::Image touch = town_program::screen_top_left(1280, 800);
    ui::display::DP.store(0.0f);
    gfx_test::same_as_reviewed(touch, "ui/map/photo_strip_touch.png");

    // E held turns the camera.
    const float yaw = ui::photo::MODE.slot()->yaw;
    gfx::input_mut().held.push_back(static_cast<gfx::Key>('e'));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
    gfx::input_mut().held.clear();
    ASSERT_TRUE(ui::photo::MODE.slot());
    EXPECT_GT(ui::photo::MODE.slot()->yaw, yaw);

    // The exit button leaves.
    const ui::photo::Strip strip = ui::photo::strip_layout(1280, 800, 0, 0, 1);
    const gfx::Rect exit = strip.buttons[ui::photo::EXIT];
    click(task, {exit.x + exit.w / 2, exit.y + exit.h / 2});
    EXPECT_FALSE(ui::photo::MODE.slot());
}

}  // namespace
