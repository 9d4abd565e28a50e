// The trailer player: it builds the shot's game once, then directs every
// frame on the fixed clock (battle pace, hour, camera, the timeline's walks,
// passes and reveals), resolves map battles at once, and after every frame
// hands the picture to the recording. It works on the app from outside
// through `Port`, answered by the shell.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/game/game.h"
#include "rules/save/format.h"
#include "settings/settings.h"
#include "trailer/camera.h"
#include "ui/core/dialog.h"
#include "ui/core/game_slot.h"
#include "ui/core/host.h"
#include "ui/core/scenario_entry.h"
#include "ui/core/screen.h"
#include "ui/core/trailer.h"
#include "ui/display/display_follow.h"
#include "ui/trailer/camera.h"
#include "ui/trailer/record.h"

namespace ui::trailer {

// What the player asks of the app.
class Port {
  public:
    virtual ~Port() = default;
    virtual bool install() const = 0;
    // The older game's install folder, when one is known.
    virtual std::optional<std::filesystem::path> install_folder() const = 0;
    virtual const std::vector<ScenarioEntry>& scenarios() const = 0;
    // The install's content.
    virtual std::shared_ptr<const rules::content::Content> content() const = 0;
    // A save's game, read as the game's Load reads it.
    virtual rules::save::SaveResult<rules::game::Game> read_save(
        const std::filesystem::path& path) const = 0;
    virtual audio::Settings& settings() = 0;
    virtual GameSlot& game() = 0;
    virtual std::deque<dialog::Dialog>& dialogs() = 0;
    virtual Screen& screen() = 0;
    // Puts the game in the app with its content and opens the world map
    // around its hero.
    virtual void install_game(rules::game::Game game) = 0;
    // The app runs a wait of its own.
    virtual bool waiting() const = 0;
    // The fly controls' input of this frame (keys, mouse, wheel, F8).
    struct FlyKeys {
        FlyInput input;
        bool f8 = false;
    };
    virtual FlyKeys fly_keys() = 0;
};

// The player's state of this thread.
struct Player {
    std::optional<double> pass_target;  // game-clock minute
    std::optional<Sinks> sinks;
    std::deque<::trailer::Cell> walk_queue;
    std::optional<FlyState> fly;
    std::size_t next_action = 0;
    std::size_t next_report = 0;
    bool started = false;
    bool ended = false;
    bool failed = false;  // the set-up or the encoder failed: the run ends as failed
    bool size_warned = false;
    bool army_warned = false;
    bool battle_hurried = false;
};
Player& player();
// Forgets the player's state (tests start afresh).
void reset_player();

void before_frame(Port& app);
// True when the run is over (the frame loop then exits). A quit request
// that ended the encoder or the sound's mux makes it a stopped run:
// "trailer: the render was stopped at frame {n} of {total}" printed and the
// run failed.
bool after_frame(Port& app, Host& host);
// The frame loop leaves before the shot's last frame (a quit request): a shot
// run under way ends there as failed, its encoder's input closed and the
// encoder waited for, nothing put at the out path, and "trailer: the render
// was stopped at frame {n} of {total}" printed. False when no such run was
// under way (no trailer, a fly run, a run already ended). `quit_pending` tells
// whether a quit was requested, asked when the encoder fails; `frames` is
// the count drawn, the frame clock's when none.
bool stop(const std::function<bool()>& quit_pending = {},
          std::optional<std::uint64_t> frames = std::nullopt);

// A map encounter resolved at once in shot runs whose battles stay on the
// map, and in fly runs: the screen to show next; none otherwise.
std::optional<Screen> battle_on_map(Port& app);

// The shot's answer to a map event's question (choice 0 or none: yes),
// logged as "event {n}: {answer}".
bool event_answer(std::uint16_t event);

// World position of a target; none when its army is gone.
std::optional<std::array<float, 2>> resolve(const rules::game::Game& game,
                                            const ::trailer::Target& target);

// Reports the keyframes due at `t` not reported yet (plan runs).
void report_keys(const rules::game::Game* game, const std::vector<::trailer::Keyframe>& keys,
                 double t);
// The report of one keyframe with the world's armies.
std::string keyframe_report(const rules::game::Game& game, const ::trailer::Keyframe& key,
                            float fitted);

// The shot's frame size when it asks for the phone layout; none otherwise.
std::optional<display::FrameSize> phone_frame();

// The shot time of frame `frames` at `fps`.
double shot_time(std::uint64_t frames, std::uint32_t fps);

// The hero class of a shot's hero name: "ranger" 2, "archmage" 1, else 0.
std::uint8_t hero_class(std::string_view hero);
// Applies the shot's look pairs to the settings for this run.
void apply_look(audio::Settings& settings,
                const std::vector<std::pair<std::string, std::string>>& pairs);
// The debug form of look pairs: [("lighting", "on")].
std::string pairs_text(const std::vector<std::pair<std::string, std::string>>& pairs);
// The debug form of cells: [(3, 4), (5, 6)].
std::string cells_text(const std::vector<::trailer::Cell>& cells);

}  // namespace ui::trailer
