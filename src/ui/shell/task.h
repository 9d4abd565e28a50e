// The UI thread's one task: the start-up road from the opened window to the
// first real frame, then the frame loop until the ordered exit ends the
// process. The task waits for the next frame through `Host::next_frame`.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/frame_cap.h"
#include "ui/core/host.h"
#include "ui/core/snapshot.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/prep_line.h"
#include "ui/shell/exit.h"

namespace rules::content {
class Content;
}

namespace ui {

// The parts of the task that tests replace.
struct TaskHooks {
    std::function<void(std::string_view)> log;
    std::function<void(std::string_view)> step;
    std::function<bool()> debug_mode;
    std::function<bool()> profiling;
    // Ends the run with the exit code; the real one never returns.
    std::function<void(App&, std::string_view, int)> exit;
    // A final picture (logged) and a silent one.
    std::function<void(const Picture&, const std::string&, std::string_view)> export_png;
    PngWriter write_png;
    std::function<std::optional<std::string>(const char*)> env;
    // The program's hooks on the UI thread (the item cards), set before the
    // app is made; none: the screens' own defaults.
    std::function<void()> program_hooks;
    static TaskHooks real();
};

struct PrepWait {
    std::uint32_t frames = 0;
    double longest_ms = 0;
    bool first_logged = false;
};

using Instant = std::chrono::steady_clock::time_point;

class Task {
  public:
    Task(Host& host, std::vector<std::string> args, TaskHooks hooks = TaskHooks::real());
    // A task left without the exit (a test's) closes its game's recording,
    // which the UI thread keeps past the app otherwise.
    ~Task();

    // The start-up road up to the frame loop (the loop itself is `run`).
    void startup();
    // Its first stretch: the services started and one black frame shown.
    void first_black_frame();
    // Polls the loader's channel once a frame, drawing wait frames, until a
    // message arrives or the channel closes.
    void prep_wait(const prep_line::InstallReceiver& receiver);
    // One iteration of the frame loop; false once it called the exit.
    bool frame();
    // The frame loop; never returns with the real exit.
    void run();

    // The staging values of the loop, set by `startup`.
    void stage(std::optional<snapshot::Target> target, bool quiet,
               std::optional<std::uint64_t> limit);

    App& app() { return *app_; }
    std::uint64_t frames() const { return frames_; }
    const PrepWait& prep() const { return prep_; }

  private:
    void wait_frame(Instant& previous);
    void debug_banner();
    void take_picture(const std::string& path, std::string_view what, bool final);
    bool exit(std::string_view reason, int code = 0);

    Host& host_;
    std::vector<std::string> args_;
    TaskHooks hooks_;
    std::shared_ptr<const rules::content::Content> content_;
    std::optional<App> app_;
    frame_cap::Pacer pacer_;
    PrepWait prep_;
    bool quiet_ = false;
    std::optional<std::uint64_t> limit_;
    std::optional<snapshot::Target> target_;
    std::uint64_t frames_ = 0;
    std::uint32_t slow_countdown_ = 0;
};

// The task's body as the window framework runs it.
void amain(Host& host, std::vector<std::string> args);

}  // namespace ui
