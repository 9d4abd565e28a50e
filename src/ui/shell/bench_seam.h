// The app shell's performance test seam: the test's steps and window over
// the app record.
#pragma once

#include "ui/bench/run.h"
#include "ui/shell/app/seams.h"

namespace ui {

// What the performance test asks of the app, answered by the app record.
class BenchPort : public bench::Port {
  public:
    explicit BenchPort(App& app) : app_(app) {}
    bool install() const override;
    const std::vector<ScenarioEntry>& scenarios() const override;
    std::shared_ptr<const rules::content::Content> content() const override;
    audio::Settings& settings() override;
    std::optional<rules::game::Game>& game() override;
    std::deque<dialog::Dialog>& dialogs() override;
    std::optional<std::string>& notice() override;
    Screen& screen() override;
    void open_map_view() override;
    std::optional<bench::PanPath> pan_path() override;
    void pan_look(float x, float y) override;
    std::string gpu() const override;
    std::array<float, 2> window_size() const override;
    std::vector<std::string> header_lines(const audio::Settings& settings) const override;

  private:
    App& app_;
};

class BenchSeam : public seams::Bench {
  public:
    bool present() const override { return true; }
    bool handle_escape(App& app) override;
    void autorun_tick(App& app) override;
    void before_frame(App& app) override;
    // The test's window is open: it holds the input of the screen beneath.
    bool running() const override;
    void modal(App& app) override;
    void after_frame(App& app, std::chrono::steady_clock::duration cpu,
                     std::chrono::steady_clock::duration frame) override;
    Pictures pictures(std::optional<std::uint64_t> mid_cell, bool end_set) override;
    void abort(App& app) override;
    std::optional<std::string> start_run(App& app, bool all) override;
};

}  // namespace ui
