// One frame of each battle screen: the shared prelude (scale, layout,
// stepping, backdrop, window, cursor), then the map battle's end and exit
// dialog, the custom round's result window and leave question, or nothing
// more for a replay.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/window.h"
#include "rules/battle/custom.h"
#include "rules/day/battle.h"
#include "rules/game/settings.h"
#include "runtime/frame_probe.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/battle/frame_keep.h"
#include "ui/battle/layout.h"
#include "ui/battle/map_behind.h"
#include "ui/battle/view.h"
#include "ui/battle/view_up.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/gpu_probe.h"
#include "ui/core/screen.h"
#include "ui/display/window_layout.h"
#include "ui/draw/blit_holes.h"
#include "ui/draw/pan.h"
#include "ui/draw/sharp.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/cursor.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/telemetry/analytics.h"
#include "ui/text/font_slots.h"
#include "ui/text/text.h"

namespace ui::battle_view {

using rules::battle::Outcome;

namespace {

constexpr gfx::Color RESULT_GOLD{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color RESULT_RED{1.0f, 0.33f, 0.25f, 1.0f};
constexpr gfx::Color RESULT_TEXT{0.96f, 0.91f, 0.76f, 1.0f};

// Custom switches the layout, skips the write-back and passes no squad; Replay leaves the shared
// prelude before the controls and the exit handling.
enum class FrameOf { Map, Custom, Replay };

// The victory pause: 2.5 s of frame time, within half a millisecond (a sum
// of 150 steps of 1/60 s stays just below 2.5).
constexpr float VICTORY_MS = 2500;
constexpr float VICTORY_SLACK_MS = 0.5f;

// Markers go out only while the probe waits on the GPU; otherwise this costs one test per call.
void gpu_step(frame_probe::Stage stage) {
    if (frame_probe::gpu_waits_on()) gpu_probe::timers::marker(frame_probe::current_frame(), stage);
}

// The portrait scale, else the window scale in force (0 when neither).
float frame_scale(const Battle& battle, bool custom) {
    const float h = design_height(battle.formation.three_rows, battle.formation.cols, custom,
                                  display::TEXT_SIZE.load());
    if (auto p = window_layout::portrait_game_now(590, h)) return p->s;
    // A factor that is zero, negative or not a number comes back as 0, the same value that the
    // dialogs pass for a plain scale.
    const float k = display::WINDOW_K.load();
    return k > 0 ? k : 0.0f;
}

bool keys_free() {
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
}

}  // namespace

// Gives the whole drawable pixels that a surface is sure to cover, so the backdrop can leave them
// out. Whenever coverage is in doubt the answer is nullopt, which costs some drawing but leaves no
// gap.
std::optional<gfx::IRect> opaque_interior(gfx::Rect r, chrome::SurfaceKind kind) {
    if (!chrome::surface_opaque(kind) || !sharp::BLEND.slot().borrow()->empty() ||
        sharp::FOG_CELL.slot()[0] > 0.0f || display::DP.load() > 0.0f || !paint::drawing()) {
        return std::nullopt;
    }
    // The rectangle is computed without any pan, so a shifted or overflowing view would put the
    // hole beside the window instead of under it.
    if (pan::ON.slot()) {
        const pan::FrameInput& in = pan::FRAME.slot();
        const gfx::Vec2 o = pan::offset();
        if (o.x != 0.0f || o.y != 0.0f || pan::overflows(in.w, in.h, in.k)) return std::nullopt;
    }
    const float sw = gfx::screen_width();
    const float sh = gfx::screen_height();
    // Written as a negated test so that a NaN size fails too; it also guards the two divisions
    // below.
    if (!(sw > 0.0f) || !(sh > 0.0f)) return std::nullopt;
    const float sx = static_cast<float>(gfx::drawable_width()) / sw;
    const float sy = static_cast<float>(gfx::drawable_height()) / sh;
    // The first pixel whose centre lies at or past the edge.
    const auto first = [](float e) { return static_cast<std::int32_t>(std::ceil(e - 0.5f)); };
    // Each side gives up one more pixel to keep the window's edge out of the hole. With a scale of
    // 2, x = 10.2 and w = 100, the edges 20.4 and 220.4 give pixels 20 and 220, so the hole runs
    // from 21 up to but excluding 219, 198 pixels wide.
    const std::int32_t x0 = first(r.x * sx) + 1;
    const std::int32_t y0 = first(r.y * sy) + 1;
    const std::int32_t x1 = first((r.x + r.w) * sx) - 1;
    const std::int32_t y1 = first((r.y + r.h) * sy) - 1;
    // A rectangle too small to survive the inset yields no hole, never an empty or negative one.
    if (x0 >= x1 || y0 >= y1) return std::nullopt;
    return gfx::IRect{x0, y0, x1 - x0, y1 - y0};
}

// The prelude's steps 2 to 9; the caller holds the scale of step 1.
struct Prelude {
    Layout layout;
    BattleView::Advanced advanced;
    bool blocked_before = false;
};

namespace {

template <class Backdrop>
Prelude prelude(BattleView& view, FrameOf kind, rules::game::Game* game,
                const assets::Assets& assets, std::string_view title, const MapBehind& map,
                Backdrop&& backdrop) {
    Prelude p;
    p.layout = Layout::make(view.battle.formation.three_rows, view.battle.formation.cols,
                            kind == FrameOf::Custom);
    // Read before the stepping and the window run, because the map and custom frames put this
    // value back before their dialogs, which then see the input state the frame began with.
    p.blocked_before = widgets::BLOCKED.slot();
    p.advanced = view.advance(p.layout);
    // Runs after the step, so the game already holds the new battle state when the backdrop is
    // drawn and when a finished battle is resolved.
    if (game && kind != FrameOf::Custom) rules::game::battle_write_back(*game, view.battle);
    frame_probe::set_kind(frame_probe::FrameKind::Battle, map.tilted() ? 1 : 0);
    {
        // Stays empty when holes are off or the interior is in doubt; the backdrop is then drawn
        // whole. The inner block limits the holes to the backdrop, so the window itself is not
        // cut.
        std::vector<gfx::IRect> hole;
        if (KEEP_WINDOW_HOLE.slot()) {
            if (const auto in = opaque_interior(p.layout.panel)) hole.push_back(*in);
        }
        const render_cache::WithHoles holes(std::move(hole));
        frame_probe::time(frame_probe::Stage::Backdrop, backdrop);
    }
    gpu_step(frame_probe::Stage::GpuBackdrop);
    frame_probe::time(frame_probe::Stage::BattleWindow, [&] {
        sharp::session([&] {
            const std::uint64_t minutes =
                game ? rules::clock::whole_minutes(game->clock.minutes) : 0;
            // The squad is lent for the draw call alone and cleared right after, so the view keeps
            // no pointer into the game between frames.
            view.squad = game && kind == FrameOf::Map ? &game->squad : nullptr;
            const bool closed = view.draw(p.layout, title, minutes, assets);
            view.squad = nullptr;
            // Leaves only the inner lambda: the GPU marker and the cursor below still run for a
            // replay.
            if (kind == FrameOf::Replay) return;
            if (closed) view.exit_asked = true;
            view.controls(p.layout, p.advanced.exit_opened);
            if (p.layout.portrait) view.hint(p.layout);
        });
    });
    gpu_step(frame_probe::Stage::GpuWindow);
    cursor::slots().want = view.pointer();
    return p;
}

}  // namespace

std::optional<Screen> BattleView::frame(rules::game::Game& game, const assets::Assets& assets,
                                        std::optional<std::string>& message, Up& up) {
    // Must exist before the prelude, which computes the layout under this scale, and lasts for the
    // rest of the frame.
    const display::WindowScale scale(frame_scale(battle, false));
    const std::string title = battle_title(game);
    MapBehind& map = up.map_behind();
    const Prelude p = prelude(*this, FrameOf::Map, &game, assets, title, map, [&] {
        map.draw(game, assets.art ? &*assets.art : nullptr, backdrop, &assets);
    });
    // With quick_done set, a finished battle skips this block and stays on screen, with the exit
    // dialog still available below.
    if (p.advanced.finished && !quick_done) {
        const Outcome outcome = battle.outcome();
        // The victory pause passes here on many frames; the flag keeps the cue to the first one.
        if (!end_seen) {
            end_seen = true;
            if (outcome == Outcome::Victory) audio::cue(audio::Cue::Kind::Triumph);
        }
        // Any outcome but a victory is resolved at once, without the pause. Only Outcome::Defeat
        // is reported to analytics as a defeat.
        if (outcome != Outcome::Victory) {
            (void)rules::game::resolve_battle(game, battle);
            analytics::battle_ended(game, battle, outcome == Outcome::Defeat);
            up.queue_defeat(clock::now() + 0.25);
            message.reset();
            return Screen(screens::WorldMap{});
        }
        // Replaces the cursor that the prelude has just asked for, so this has to come after it.
        cursor::slots().want = cursor::CLOCK;
        if (!victory_wait) {
            victory_wait = true;
            victory_time = 0;
        }
        // The frame that starts the wait counts as well, so at 60 frames a second the pause ends
        // on the 150th frame; without the slack it could take a 151st.
        victory_time += clock::frame_dt();
        if (victory_time * 1000 >= VICTORY_MS - VICTORY_SLACK_MS) {
            // Both paths below return a new screen, so the battle is resolved once. The check for
            // a won game comes after it and takes precedence over the queued victory notice.
            const auto result = rules::game::resolve_battle(game, battle);
            analytics::battle_ended(game, battle, false);
            if (rules::game::won(game)) return Screen(screens::Victory{});
            up.queue_victory(result, clock::now() + 0.25);
            message.reset();
            return Screen(screens::WorldMap{});
        }
        return std::nullopt;
    }
    // The dialog waits one frame after opening, so the press that opened it cannot also answer it.
    if ((!p.advanced.finished || quick_done) && exit_open && !p.advanced.exit_opened) {
        widgets::BLOCKED.slot() = p.blocked_before;
        std::optional<std::string> shown;
        if (note && clock::now() - note_at < 10) shown = note;
        std::pair<std::optional<std::uint8_t>, bool> answer;
        {
            // The dialog is laid out under scale 0 instead of the battle window's scale; the block
            // ends that before the answer is handled.
            const display::WindowScale plain(0);
            answer = up.battle_exit_dialog(exit_state, can_retreat, shown);
        }
        const auto [choice, close] = answer;
        // No choice and no close means the dialog stays open for the next frame. Choice 6 also
        // leaves it open after copying the code, while the others shut it.
        if (!choice) {
            if (close) exit_open = false;
        } else if (*choice == 6) {
            copy_battle_code();
        } else if (*choice == 5) {
            exit_open = false;
            // If the retreat is refused, the dialog is already shut and the battle simply goes on.
            if (rules::game::retreat_battle(game)) return Screen(screens::WorldMap{});
        } else {
            exit_open = false;
            exit_choice = *choice;
        }
    }
    return std::nullopt;
}

// Returns 0 to fight again, 1 to go back to the choice of armies, 2 for the main menu and 3 to
// stay on this screen.
std::uint8_t BattleView::frame_custom(const assets::Assets& assets, rules::custom::Session& session,
                                      Up& up) {
    const display::WindowScale scale(frame_scale(battle, true));
    const Prelude p = prelude(*this, FrameOf::Custom, nullptr, assets, i18n::tr("Custom battle"),
                              up.map_behind(), [&] { up.menu_backdrop(); });
    const Layout& l = p.layout;
    const float k = l.k;
    if (p.advanced.finished && !quick_done) {
        const bool won = battle.outcome() == Outcome::Victory;
        // The result window is redrawn every frame until a choice is made; without this flag the
        // tally would grow each time.
        if (!end_seen) {
            end_seen = true;
            if (won) audio::cue(audio::Cue::Kind::Triumph);
            (won ? session.won : session.lost) += 1;
        }
        // Text size below 1 does not shrink the box. The 84 is three buttons of 28, so the box
        // grows just as they do: at t = 1.5 the height is 292 and each button 42, before k.
        const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
        const gfx::Rect box{l.sheet.x + 8 * k, l.sheet.y + 130 * k, l.sheet.w - 16 * k,
                            (250 + 84 * (t - 1)) * k};
        widgets::window_drawn();
        const auto win =
            chrome::window_styled(box, i18n::tr("Custom battle"), 0, false, std::nullopt, 0);
        const gfx::Rect& c = win.content;
        const float cx = c.x + c.w / 2;
        const std::string_view head =
            won ? i18n::tr("Your army wins!") : i18n::tr("The enemy army wins!");
        chrome::shadow_centered(head, cx, c.y + 34 * k,
                                widgets::fit_size(head, c.w - 12 * k, std::round(24 * k)),
                                won ? RESULT_GOLD : RESULT_RED);
        std::string_view reason;
        // A missing reason becomes 4 and lands in the default branch, which words the end by who
        // won.
        switch (battle.end_reason().value_or(4)) {
            case 0:
                reason = i18n::tr("Your army surrenders.");
                break;
            case 1:
                reason = i18n::tr("The enemy surrenders.");
                break;
            case 3:
                reason = i18n::tr("The turns run out; the field is yours.");
                break;
            default:
                reason = won ? i18n::tr("The whole enemy army has fallen.")
                             : i18n::tr("Your whole army has fallen.");
                break;
        }
        const float small = std::round(13 * k);
        float y = c.y + 58 * k;
        for (const auto& row : widgets::wrap(reason, c.w - 16 * k, small)) {
            widgets::text_centered(row, cx, y, small, RESULT_TEXT);
            y += 15 * k;
        }
        widgets::text_centered(i18n::fill(i18n::tr("Rounds won: {won}, lost: {lost}"),
                                          {{"won", static_cast<std::int64_t>(session.won)},
                                           {"lost", static_cast<std::int64_t>(session.lost)}}),
                               cx, c.y + 96 * k, small, RESULT_GOLD);
        // Buttons are stacked up from the bottom of the content: with k and t at 1 the pitch is 34
        // and their tops lie 106, 72 and 38 above it.
        const float b = 28 * k * t;
        const float pitch = b + 6 * k;
        const bool again = widgets::button(c.x + 15 * k, c.y + c.h - 3 * pitch - 4 * k,
                                           c.w - 30 * k, b, i18n::tr("Again (Enter)"), true);
        const bool change = widgets::button(c.x + 15 * k, c.y + c.h - 2 * pitch - 4 * k,
                                            c.w - 30 * k, b, i18n::tr("Change armies (Esc)"), true);
        const bool menu = widgets::button(c.x + 15 * k, c.y + c.h - pitch - 4 * k, c.w - 30 * k, b,
                                          i18n::tr("Main menu"), true);
        // Held keys block the shortcuts and the outside tap only; button presses count regardless.
        // All three buttons are drawn before any result is acted on.
        const bool free = keys_free();
        if (again || (free && (input::is_key_pressed(widgets::keys::RETURN) ||
                               input::is_key_pressed(widgets::keys::KP_ENTER))))
            return 0;
        if (change ||
            (free && (input::is_key_pressed(widgets::keys::ESCAPE) ||
                      input::is_key_pressed(widgets::keys::BACK) || widgets::OUTSIDE_TAP.slot())))
            return 1;
        if (menu) return 2;
        return 3;
    }
    // Unlike the map battle, a finished round never asks, even with quick_done set.
    if (!p.advanced.finished && exit_open && !p.advanced.exit_opened) {
        widgets::BLOCKED.slot() = p.blocked_before;
        std::optional<bool> answer;
        {
            const display::WindowScale plain(0);
            answer = up.question_box(
                i18n::tr("Leave the battle"),
                i18n::tr("The battle is not over. Leave it for the setup of the armies?"));
        }
        // An empty answer keeps the question open, a no closes it and the battle continues, and a
        // yes returns 1.
        if (answer) {
            exit_open = false;
            if (*answer) return 1;
        }
    }
    return 3;
}

// Returns true once the replay has finished; it resolves nothing and opens no dialog, so leaving
// is up to the caller.
bool BattleView::frame_replay(rules::game::Game& game, const assets::Assets& assets,
                              MapBehind& behind) {
    const display::WindowScale scale(frame_scale(battle, false));
    const Prelude p = prelude(*this, FrameOf::Replay, &game, assets, {}, behind, [&] {
        // Covers only the backdrop call; the window is still laid out and drawn for the outer
        // scale.
        const display::WindowScale plain(0);
        behind.draw(game, assets.art ? &*assets.art : nullptr, backdrop, &assets);
    });
    return p.advanced.finished;
}

}  // namespace ui::battle_view
