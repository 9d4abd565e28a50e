// The scripted player: the real program (the app's task with the program's
// seams, as `morvek` starts it) in an offscreen window on the fixed clock,
// given input only as a player gives it, through the platform's event queue,
// and pressing where the screen's own records say a text or tile is. After
// every step the screen is written to the run's folder.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "play/finder.h"
#include "play/script.h"
#include "support/support.h"
#include "ui/core/switches.h"

namespace ui {
class App;
class Task;
class GfxHost;
}  // namespace ui

namespace play {

// What the checks after a run are handed: the program's save folder (the
// saves, the session autosave, the replays) and the play log's folder.
struct RunFiles {
    std::filesystem::path saves;
    std::filesystem::path logs;
};
using AfterRunHook = std::function<void(const RunFiles&)>;

struct Options {
    // The run's name: its pictures of every step go to <temp>/play-<name>/
    // (a repeat's one picture, of where it ended).
    std::string name = "demo";
    int width = 1280;
    int height = 800;
    // The settings file's language at the first start: "en" or "ru".
    std::string language = "en";
    // Seconds of UI time a frame.
    double step = 1.0 / 15;
    // Reviewed pictures: tests/data/<reviewed><shot>.png.
    std::string reviewed = "play/";
    // What `check-after-run` runs; none: the step only notes the files.
    AfterRunHook after_run;
    // Run after each `shot`, given its name: a test's own server lets a
    // held answer go once the picture of the wait is taken.
    std::function<void(const std::string&)> after_shot;
    // Screen density for a touch layout (MORVEK_DP); none: the desktop's.
    // The density is a staged run's, so the window's size goes to MORVEK_SIZE.
    std::optional<std::string> dp;
    // The save store's install folder, as the install layer names one it
    // finds: a folder holding an empty "Maps_Rus". The game is recorded
    // into a replay only with an install folder; the program still finds
    // no install of its own (no art, the built-in content).
    bool saves_install = false;
    // The pointer's button is a finger on a touch screen (taps and swipes
    // through the gesture mapper), as MORVEK_FAKE_TOUCH=gestures makes it.
    bool touch = false;
    // The program's command line after its name, as a player starts it
    // ("--editor" for the map editor).
    std::vector<std::string> args;
};

struct Outcome {
    std::size_t reached = 0;             // steps done
    std::optional<std::string> failure;  // "line N: why" of the step that failed
    std::vector<std::string> shots;      // the pictures compared, by name
};

class Player {
  public:
    explicit Player(Options options);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Starts the program and plays the steps until one fails.
    Outcome play(const std::vector<Step>& steps);

    const std::filesystem::path& saves() const { return saves_; }
    const std::filesystem::path& shots() const { return shots_; }
    // The last frame's records.
    const Records& records() const { return records_; }
    bool running() const { return task_ != nullptr && !ended_; }
    ui::App& app();

  private:
    // Opens the window and starts the program; false when the window
    // would not open.
    bool start();
    void stop();
    // One frame; false once the program has ended.
    bool frame();
    // Runs one step; the reason it failed.
    std::optional<std::string> run(const Step& s, Outcome& out);
    std::optional<std::string> click_at(gfx::Vec2 at, bool right);
    void write_step_picture(std::size_t index, const Step& s);
    // Waits until every step picture handed to a writer is written.
    void finish_pictures();
    // The steps [from, to), repeats run as they say; "line N: why" of a failure.
    std::optional<std::string> run_range(const std::vector<Step>& steps, std::size_t from,
                                         std::size_t to, Outcome& out, bool top);
    // The index of the `end` of the repeat at `repeat`.
    static std::size_t block_end(const std::vector<Step>& steps, std::size_t repeat);

    Options options_;
    testing_support::TempDir dir_;
    std::filesystem::path saves_;
    std::filesystem::path shots_;
    std::filesystem::path install_;
    std::unique_ptr<testing_support::EnvVar> save_var_;
    std::unique_ptr<testing_support::EnvVar> log_var_;
    std::unique_ptr<testing_support::EnvVar> dp_var_;
    std::unique_ptr<testing_support::EnvVar> size_var_;
    ui::fake_touch::mode::Mode touch_mode_{};
    // The screen density before the run: a touch run's program sets its own.
    float dp_ = 0.0f;
    std::unique_ptr<ui::GfxHost> host_;
    std::unique_ptr<ui::Task> task_;
    bool ended_ = false;
    bool window_ = false;
    bool shot_clock_ = false;
    double step_clock_ = 1.0 / 60;
    // The install the process had located before the run: the program's
    // start-up locates the run's own, whose folder goes with the run.
    std::optional<std::filesystem::path> base_dir_;
    Records records_;
    // The step pictures being written beside the run, oldest first.
    std::deque<std::future<void>> writes_;
    // Where the run's wall time goes, step by step: <pictures>/timing.txt.
    struct Timing {
        std::uint64_t frames = 0;
        double start_s = 0;    // in the program's start-ups (with the first frame)
        double frame_s = 0;    // in the program's frames
        double picture_s = 0;  // in the pictures written after the steps
        double read_s = 0;     // of it, in reading them from the screen
        double shot_s = 0;     // in the comparisons with reviewed pictures
        double after_s = 0;    // in the checks after the run
        std::string lines;
    };
    Timing timing_;
};

// A key by its script name: "Escape", "Enter", "Tab", "Space", "Backspace",
// "Delete", "Up", "Down", "Left", "Right", "Home", "End", "PageUp",
// "PageDown", "F1" to "F12", or one printable character.
std::optional<std::int32_t> key_named(std::string_view name);
// A run named `name` in `language` over `args`, its pictures compared with
// the reviewed ones under tests/data/play/<name>-.
Options reviewed_run(const std::string& name, const std::string& language,
                     std::vector<std::string> args = {});
// Whether the run reached all `steps`; a test failure naming where the
// pictures of its steps are otherwise.
bool walked(const Outcome& out, const Player& player, std::size_t steps);

// A key with the modifiers held for it, "Ctrl+A", "Shift+Tab", "Alt+F4":
// the modifiers' keys first, the key last; a plain key alone.
std::optional<std::vector<std::int32_t>> chord_named(std::string_view name);

}  // namespace play
