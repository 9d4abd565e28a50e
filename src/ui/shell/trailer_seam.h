// The app shell's trailer seam: the trailer player's steps over the app
// record, beside the performance test's.
#pragma once

#include "ui/shell/bench_seam.h"
#include "ui/trailer/player.h"

namespace ui {

// What the trailer player asks of the app, answered by the app record.
class TrailerPort : public trailer::Port {
  public:
    explicit TrailerPort(App& app) : app_(app) {}
    bool install() const override;
    std::optional<std::filesystem::path> install_folder() const override;
    const std::vector<ScenarioEntry>& scenarios() const override;
    std::shared_ptr<const rules::content::Content> content() const override;
    audio::Settings& settings() override;
    std::optional<rules::game::Game>& game() override;
    std::deque<dialog::Dialog>& dialogs() override;
    Screen& screen() override;
    void install_game(rules::game::Game game) override;
    bool waiting() const override;
    FlyKeys fly_keys() override;

  private:
    App& app_;
};

class TrailerSeam : public BenchSeam {
  public:
    void trailer_before(App& app) override;
    bool trailer_after(App& app, Host& host) override;
    std::optional<Screen> battle_on_map(App& app) override;
    bool event_answer(std::uint16_t event) override { return trailer::event_answer(event); }
};

}  // namespace ui
