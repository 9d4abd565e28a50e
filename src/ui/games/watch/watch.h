// The watch screen: a recorded playthrough played back on the world map,
// paused, sped up, sought by day or mark, its battles watched or skipped,
// stopped with an explanation where the replayed game leaves the record, and
// the game's messages turned into short notices. Nothing is recorded while a
// view lives and the battle rules' patch counters come back when it goes.
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "gfx/types.h"
#include "rules/battle/battle.h"
#include "rules/hook/hook.h"
#include "rules/recording/watch.h"
#include "ui/core/screen.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/map/view/map_view.h"

namespace rules::game {
struct Game;
}
namespace ui::dialog {
struct Dialog;
}
namespace ui::assets {
class Assets;
}
namespace ui::battle_view {
class BattleView;
}

namespace ui::watch {

namespace rw = rules::recording::watch;

using MapView = world_view::MapView;
using BattleView = battle_view::BattleView;

// The speed multipliers.
inline constexpr std::array<std::uint8_t, 5> SPEEDS{1, 2, 4, 8, 16};

enum class WatchMode : std::uint8_t { Map, Seeking, Offer, Watching, Ended, Drifted };

// Seconds a battle offer waits for a choice.
inline constexpr float OFFER_SECONDS = 3.0f;
// The longest frame time handed on, in seconds.
inline constexpr float MAX_DELTA = 0.1f;
// The seek's budget per second of frame time.
inline constexpr float SEEK_RATE = 60.0f;

struct Toast {
    std::string text;
    float life = 0.0f;  // seconds left on screen
    bool operator==(const Toast&) const = default;
};

// A dialog as one line: "title: lines", the title alone, or the lines alone.
std::string dialog_text(const dialog::Dialog& d);
// The seconds a notice stays at a speed multiplier.
float toast_life(std::uint8_t multiplier);

// --- The bar's layout ---

struct BarLayout {
    float u = 1.0f;  // the bar's length unit
    bool touch = false;
    bool narrow = false;
    float w = 0.0f;  // the screen
    float h = 0.0f;
    gfx::Rect bar;
    gfx::Rect track;
    gfx::Rect play;
    std::array<gfx::Rect, 5> tabs{};
    gfx::Rect day;
    gfx::Rect follow;
    gfx::Rect exit;
};
// The layout of a w × h screen; `dp` the touch density (0 off touch
// screens), `k` the chrome scale.
BarLayout bar_layout(float w, float h, float dp, float k);

// A group of battle marks close together on the track.
struct Cluster {
    float x = 0.0f;                  // the mean of its marks' x
    std::vector<std::size_t> marks;  // indices into the mark list, in x order
};
// Each mark's x on the track (days first to last).
std::vector<float> mark_xs(const std::vector<rw::Mark>& marks, std::uint64_t first,
                           std::uint64_t last, gfx::Rect track);
std::vector<Cluster> clusters(const std::vector<rw::Mark>& marks, const std::vector<float>& xs,
                              float u);
// What the pointer's x points at: an event mark (Taken, HeroFell, Victory)
// within 9 pixels, else a cluster within 9 pixels, else nothing.
struct Pointed {
    std::optional<std::size_t> mark;     // index into the mark list
    std::optional<std::size_t> cluster;  // index into the clusters
};
Pointed pointed(const std::vector<rw::Mark>& marks, const std::vector<float>& xs,
                const std::vector<Cluster>& groups, float x);
// The tooltip lines of an event mark and of a cluster (ten days at most).
widgets::TipLines mark_lines(const rw::Mark& mark, std::uint64_t first);
widgets::TipLines cluster_lines(const std::vector<rw::Mark>& marks, const Cluster& cluster,
                                std::uint64_t first);
// The day a click at x on the track seeks to.
std::uint64_t day_at(float x, gfx::Rect track, std::uint64_t first, std::uint64_t last);
// The notices' text size, the step between the lines of a wrapped one, and
// their boxes for texts of these widths and line counts (one when not given),
// top down.
float toast_size(const BarLayout& l);
float toast_step(const BarLayout& l);
std::vector<gfx::Rect> toast_boxes(const std::vector<float>& text_widths, const BarLayout& l,
                                   const std::vector<std::size_t>& line_counts = {});
// "Day {n}" counted from the record's first day.
std::string day_label(std::uint64_t day, std::uint64_t first);

class WatchView {
  public:
    // A view over the replay file, or the player's error text.
    static base::Result<std::unique_ptr<WatchView>, std::string> open(
        const std::filesystem::path& path, rw::Content content,
        std::optional<std::filesystem::path> install, rw::MapBytes map_bytes);
    // A view over the player, standing at the record's start; a drift there
    // fails with its debug text and puts everything back.
    static base::Result<std::unique_ptr<WatchView>, std::string> with_player(
        rw::ReplayPlayer player);

    ~WatchView();
    WatchView(const WatchView&) = delete;
    WatchView& operator=(const WatchView&) = delete;

    // One frame: advances, draws the map or the battle (with the app's
    // assets), the bar, the notices and the drift box. True when the screen
    // is to be left.
    bool frame(float delta, const assets::Assets& assets);
    void tick(float delta);
    void pump(float budget);
    void stop_at_drift(rw::Drift drift);
    // After a seek request: its drift, or none when it started.
    void begin_seek_or_stay(std::optional<rw::Drift> failed);
    void seek_day(std::uint64_t day);
    std::pair<std::uint64_t, std::uint64_t> days() const;
    // The offer's choice: skip applies the recorded result, else it is watched.
    void choose(bool skip);
    // The bar outside battles; true when Exit was clicked.
    bool strip(const BarLayout& layout);
    void speed_tabs(const BarLayout& layout);
    // The battle bar's Skip: the watched battle goes back to the player.
    void skip_battle();
    // The drift box's seek to the last place that played without a fault.
    void watch_up_to_here();
    std::uint8_t multiplier() const { return SPEEDS[speed]; }

    // Released last: the live recording comes back after everything else went.
    rules::recording::hook::ReadOnly read_only;
    rw::ReplayPlayer player;
    std::uint8_t speed = 0;
    std::unique_ptr<BattleView> battle_view;
    std::size_t healed_logged = 0;
    rules::battle::PatchGlobals patch;
    WatchMode mode = WatchMode::Map;
    float countdown = 0.0f;
    std::optional<rw::Drift> drift;
    std::vector<Toast> toasts;
    std::optional<rules::battle::Battle> pending_battle;
    MapView map_view;
    bool playing = false;
    bool follow = true;
    bool battle_paused = false;

  private:
    WatchView(rw::ReplayPlayer player, rules::battle::PatchGlobals saved);
    void notices();
    // The watched battle drawn above the bar, whose top edge is `bar_top`.
    void watching(const assets::Assets& assets, float bar_top);
    void battle_bar(const BarLayout& layout);
    void offer(const BarLayout& layout);
    bool drift_box(const BarLayout& layout);
    void draw_toasts(const BarLayout& layout) const;
    void track(const BarLayout& layout);
};

// The watch screen over a view; `back` is shown when it is left.
Screen screen(std::unique_ptr<WatchView> view, std::unique_ptr<Screen> back);

// The running game's own record up to now (with a checkpoint of `game`, the
// recorded game, when its day is past the last one), returning to `back`
// (moved into the screen); on failure the error text, with `back` left as it
// was.
base::Result<Screen, std::string> open_record(rw::Content content, rw::MapBytes map_bytes,
                                              std::unique_ptr<Screen>& back,
                                              const rules::game::Game* game = nullptr);

}  // namespace ui::watch
