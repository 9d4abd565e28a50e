// The shell's own answers of the new-game seam: the scenario list, the class
// choice and the tutorial offer (each with its plain fallback), loading, battle restarts, the game
// ends, the custom battle set-up and its rounds. Every other call goes to the seam it wraps (the
// screens of their own subsystem), or draws the screen's empty entry while that is missing.
#pragma once

#include <memory>

#include "ui/shell/app/seams.h"

namespace ui {

class ShellNewGame : public seams::NewGame {
  public:
    explicit ShellNewGame(std::unique_ptr<seams::NewGame> rest);

    bool present() const override { return true; }
    std::optional<Screen> scenario_select(App&) override;
    std::optional<Screen> tutorial_offer(App&) override;
    std::optional<Screen> class_select(App&, screens::ClassSelect&) override;
    std::optional<Screen> load(App&, screens::Load&) override;
    bool tutorial_offered(App&) override;
    bool saves_move_busy() override;
    // A switch under way without a status text: an empty channel.
    void stage_mod_busy(App& app) override;
    void stage_lacking(App& app, const std::string& file, const rules::save::SaveError& error,
                       std::string_view offer) override;
    bool saves_move_open() override;
    void saves_move_modal(App&) override;
    std::optional<int> exit_dialog(App&, screens::Menu&, std::string_view title,
                                   std::string_view warning) override;
    base::Result<Screen, std::string> open_record(App&, std::unique_ptr<Screen>& back) override;
    void load_game(App&, const std::string& path) override;
    void restart_battle(App&, BattleStart start) override;
    std::optional<Screen> custom_round(App&) override;
    std::optional<rules::game::Game> start_with_rules(App&, const rules::game::Game&) override;
    std::uint8_t story_end(const App&) override;
    std::optional<Screen> victory_end(App&) override;
    std::optional<Screen> finish_victory(App&) override;
    std::optional<Screen> defeat_end(App&) override;
    void watch_frame(App&, screens::Watch&, float) override;
    std::optional<Screen> victory(App&) override;
    std::optional<Screen> authors(App&, screens::Authors&) override;
    std::optional<Screen> save(App&, screens::Save&) override;
    void summary(App&, FrameContext&) override;
    std::optional<Screen> battle(App&) override;
    void end_round(App&) override;
    std::uint8_t custom_setup(App&) override;

  private:
    // The wrapped seam when its subsystem is there; else the empty entry is
    // drawn and none is returned.
    seams::NewGame* rest(const App& app);
    std::unique_ptr<seams::NewGame> rest_;
};

// The seams as the program runs them: the new-game wrapper over `seams`.
Seams with_shell_screens(Seams seams);

}  // namespace ui
