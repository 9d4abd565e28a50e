// The start-up road and the frame loop with the player's settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "base/channel.h"
#include "ka/install/locate.h"
#include "ka/install/startup.h"
#include "rules/save/folders.h"
#include "settings/settings.h"
#include "support/support.h"
#include "ui/audio/file.h"
#include "ui/core/clock.h"
#include "ui/core/fake_host.h"
#include "ui/core/frame_cap.h"
#include "ui/core/frame_state.h"
#include "ui/core/saves_move_busy.h"
#include "ui/core/switches.h"
#include "ui/input/keymap.h"
#include "ui/install/game_import.h"
#include "ui/shell/task.h"

namespace {

namespace fs = std::filesystem;
using ui::audio::Settings;

// Runs the app's task against a fake host and checks what start-up, the frame loop and the wait
// for the loader do with the settings and the install. The task reports through hooks that gather
// its log and step lines in a vector, which the tests search afterwards. The fixture points the
// save folder at a temporary one and puts shared slots back when a test ends, since they outlive
// it. Settings files and channels are prepared before the call that reads them.
ui::TaskHooks quiet_hooks(std::vector<std::string>& lines) {
    ui::TaskHooks h;
    h.log = [&lines](std::string_view l) { lines.emplace_back(l); };
    // Steps get a "-- " prefix and log lines stay bare, so a search can tell the two apart.
    h.step = [&lines](std::string_view s) { lines.push_back("-- " + std::string(s)); };
    h.debug_mode = [] { return false; };
    h.profiling = [] { return false; };
    h.exit = [](ui::App&, std::string_view, int) {};
    h.export_png = [](const ui::Picture&, const std::string&, std::string_view) {};
    h.write_png = [](const ui::Picture&, const fs::path&) { return std::optional<std::string>{}; };
    h.env = [](const char*) { return std::optional<std::string>{}; };
    return h;
}

class StartupSettings : public testing::Test {
  protected:
    StartupSettings() : root_(tmp_.path() / "saves"), env_("MORVEK_SAVE_DIR", root_.string()) {
        // Nothing of the game import starts on its own in these frames.
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
    }
    // These slots belong to the whole process, so whatever a test leaves in them would reach the
    // next one.
    ~StartupSettings() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::keymap::reset();
        ui::audio::DEFERRED.slot().reset();
        ui::frame_cap::SETTING.store(std::numeric_limits<std::uint32_t>::max());
        // The frames' screen, which drawing code of later tests would see.
        ui::frame_state::SCREEN.slot() = {};
    }

    // Declaration order matters: root_ is built from tmp_ and env_ from root_, and env_ is
    // destroyed before the folder it names.
    testing_support::TempDir tmp_;
    fs::path root_;
    testing_support::EnvVar env_;
    // The hooks hold a reference to this, so it has to outlive the task; as a member it outlasts a
    // task local to the test body.
    std::vector<std::string> lines_;
};

TEST_F(StartupSettings, TheStartTakesThePlayersKeysCapAndClockMode) {
    Settings s;
    // One key name that resolves and one that does not: Music moves to F12, Photo falls back to
    // its default.
    s.keys = {{"Music", "F12"}, {"Photo", "NoSuchKey"}};
    s.frame_cap = 30;
    Settings::save(s);
    // Bindings left over from before the start are dropped first.
    ui::keymap::load({{"Journal", "K"}});
    // Set to the opposite of the expected value, so the check below passes only if the start
    // writes it.
    ui::clock::fixed::FIXED.store(!ui::clock::fixed::SNAPSHOT.get());

    ui_test::FakeHost host;
    ui::Task task(host, {"morvek"}, quiet_hooks(lines_));
    task.startup();
    using ui::keymap::Action;
    EXPECT_EQ(ui::keymap::key(Action::Music), *ui::keymap::key_code("F12"));
    EXPECT_EQ(ui::keymap::key(Action::Photo), ui::keymap::default_key(Action::Photo));
    EXPECT_EQ(ui::keymap::key(Action::Journal), ui::keymap::default_key(Action::Journal));
    EXPECT_EQ(ui::clock::fixed::FIXED.load(), ui::clock::fixed::SNAPSHOT.get());
    EXPECT_EQ(ui::frame_cap::setting(), 30u);
    if (!ui::frame_cap::in_use::SWITCH.get()) {
        EXPECT_EQ(ui::frame_cap::cap_in_use(), 30u);
    }
}

TEST_F(StartupSettings, EachFrameWritesAPutOffSettingsFile) {
    ui_test::FakeHost host;
    ui::Task task(host, {"morvek"}, quiet_hooks(lines_));
    task.stage(std::nullopt, false, std::nullopt);
    // The first frame writes the settings with the key bindings in them.
    ASSERT_TRUE(task.frame());
    // A recognisable text, parked after the first frame because that frame writes the same file
    // itself.
    ui::audio::DEFERRED.slot() = "{\"parked\": true}";
    ui::saves_move::STATE.slot() = ui::saves_move::Picking{};
    ASSERT_TRUE(task.frame());
    EXPECT_NE(testing_support::read_file(root_ / "audio.json"),
              "{\"parked\": true}");  // not while the saves move runs
    // The slot still holds the parked text, so the first frame after the move ends writes it
    // unchanged.
    ui::saves_move::STATE.slot() = ui::saves_move::Closed{};
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(testing_support::read_file(root_ / "audio.json"), "{\"parked\": true}");
}

// Without an install anywhere the install is looked for at once, the reason
// is recorded, and no loader thread is waited for.
TEST_F(StartupSettings, NoInstallIsRecordedWithoutAWait) {
    testing_support::EnvVar home("HOME", tmp_.path().string());
    testing_support::EnvVar ka_dir("MORVEK_KA_DIR", (tmp_.path() / "nowhere").string());
    // Cleared first, so a problem found after the start was recorded by that start.
    ka::install::set_problem(std::nullopt);
    ui_test::FakeHost host;
    ui::Task task(host, {"morvek"}, quiet_hooks(lines_));
    task.startup();
    auto problem = ka::install::problem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(std::holds_alternative<ka::install::NoInstall>(*problem));
    auto art = std::find(lines_.begin(), lines_.end(), "-- loading the art and sounds");
    ASSERT_NE(art, lines_.end());
    // Searched from `art` onwards, which keeps the range below valid and limits it to the lines
    // between the two steps.
    auto started = std::find(art, lines_.end(), "-- started");
    ASSERT_NE(started, lines_.end());
    EXPECT_TRUE(std::none_of(art, started,
                             [](const std::string& l) { return l.starts_with("prep wait: "); }));
    EXPECT_FALSE(task.app().assets.art.has_value());
    ka::install::set_problem(std::nullopt);
}

// An install that arrives over the loader's channel becomes the saves' install.
TEST_F(StartupSettings, TheLoadedInstallIsTheSavesInstall) {
    rules::save::clear_install();
    ui_test::FakeHost host;
    ui::Task task(host, {"morvek"}, quiet_hooks(lines_));
    task.stage(std::nullopt, false, std::nullopt);
    auto channel = base::make_channel<ka::install::LoadResult>();
    ka::install::KaInstall install;
    install.root = tmp_.path() / "Kovendar";
    // Sent and closed before the wait begins, so no second thread is needed.
    channel->send(install);
    channel->close();
    task.prep_wait(channel);
    ASSERT_TRUE(task.app().assets.art.has_value());
    // A base folder found on the machine takes precedence over the root that was sent.
    fs::path want = ka::install::base_dir().value_or(install.root);
    EXPECT_EQ(rules::save::install_dir(), want);
    rules::save::clear_install();
}

TEST(FrameCap, TheCapInForce) {
    struct Case {
        std::optional<std::uint32_t> override;
        std::uint32_t setting;
        std::uint32_t want;
    };
    // Without an override, 30 and 60 pass through while 45, 0 and the maximum give 0, meaning no
    // cap. An override wins either way: 0 over 60 gives 0, 60 over 30 gives 60.
    const Case cases[] = {
        {std::nullopt, 30, 30}, {std::nullopt, 60, 60},
        {std::nullopt, 45, 0},  {std::nullopt, std::numeric_limits<std::uint32_t>::max(), 0},
        {std::nullopt, 0, 0},   {0u, 60, 0},
        {60u, 30, 60},
    };
    // In a failure message 99 marks a case without an override.
    for (const auto& c : cases)
        EXPECT_EQ(ui::frame_cap::in_use_of(c.override, c.setting), c.want)
            << c.setting << " " << c.override.value_or(99);
}

TEST(PrepWait, TheFirstWaitFrameNamesTheSettingsOrientation) {
    ui_test::FakeHost host;
    std::vector<std::string> lines;
    ui::Task task(host, {"morvek"}, quiet_hooks(lines));
    task.stage(std::nullopt, false, std::nullopt);
    task.app().settings.orientation = ui::display::Orientation::Portrait;
    auto channel = base::make_channel<ka::install::LoadResult>();
    // Closing the empty channel from the first present lets one wait frame be shown and then ends
    // the wait.
    host.on_present = [&] { channel->close(); };
    task.prep_wait(channel);
    // Exactly one such line is expected.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "prep wait: first wait frame, settings orientation Some(Portrait)"),
              1);
}

}  // namespace
