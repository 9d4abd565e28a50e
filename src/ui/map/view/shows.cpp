/*
 * Steers the map view towards newly revealed ground and back, one show at a time. take_new_shows
 * moves the game's reveals into view.shows; play_shows then stamps the front one with its start,
 * writes its glide into view.view_override and pops it when its time is up, starting a return
 * glide if nothing else can play. The opening show sits beside that queue and does not move the
 * view. Times are compared with view.clock, so the caller must advance it before play_shows. The
 * queries share front_plays with play_shows, so both agree on whether the front show runs.
 */
#include "ui/map/view/shows.h"

#include <algorithm>
#include <utility>

#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/view_queries.h"
#include "ui/map/sky/weather.h"
#include "ui/map/view/map_view.h"

namespace ui::world_view {

namespace {

double clamp01(double t) {
    return std::clamp(t, 0.0, 1.0);
}

// The glide's eased share at `now`: (3 - 2t) t^2 over SHOW_GLIDE_S.
float glide_share(double start, double now) {
    // Clamping holds the share at 0 before the start and at 1 after the glide. For example, 0.2 s
    // in gives t = 0.25 and a share of 2.5 * 0.0625 = 0.156.
    const double t = clamp01((now - start) / SHOW_GLIDE_S);
    return static_cast<float>((3.0 - 2.0 * t) * t * t);
}

gfx::Vec2 towards(gfx::Vec2 from, gfx::Vec2 to, float s) {
    return {from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s};
}

// The opening radius by the hero's archetype.
std::int32_t opening_radius(std::uint8_t archetype) {
    if (archetype == 2) return 9;
    if (archetype == 3) return 11;
    return 10;
}

bool front_plays(const MapView& view, const std::deque<dialog::Dialog>& dialogs) {
    // A null front entry counts as not playing, so play_shows may dereference the front once this
    // returns true.
    return !view.shows.empty() && view.shows.front() &&
           !waits(view.shows.front()->after_window, dialogs);
}

}  // namespace

bool waits(const std::optional<std::uint16_t>& after_window,
           const std::deque<dialog::Dialog>& dialogs) {
    if (!after_window) return !dialogs.empty();
    return std::any_of(dialogs.begin(), dialogs.end(),
                       [&](const dialog::Dialog& d) { return d.event == after_window; });
}

void forget_shows(MapView& view) {
    view.shows.clear();
    view.returning.reset();
    view.opening.reset();
    view.spell_fx.clear();
    view.route_plan.reset();
    view.back_to.reset();
    // These three slots live outside the MapView, so clearing the view's own fields would leave
    // them holding state from the previous game.
    IDLE.slot().clear();
    WAKES.slot() = water::Wakes{};
    weather::SHOWN.slot().reset();
}

void open_around_hero(MapView& view, const rules::game::Game& game) {
    forget_shows(view);
    const std::int32_t k = opening_radius(game.archetype);
    rules::game::Shown around;
    around.centre = rules::game::tile(game);
    around.cells = explored_cells_around(game, around.centre, k);
    around.radius = k;
    auto show = std::make_shared<Showing>(Showing::make(game, around));
    // The start is set back by the glide time so that the ring begins at once: at clock 10.0 it is
    // stamped 9.2, the ring runs from 10.0, and play_shows drops the show at 11.2. The empty
    // origin does no harm, as the opening show never steers the view.
    show->started = Showing::Started{view.clock - SHOW_GLIDE_S, {}};
    view.opening = std::move(show);
}

bool holds_dialogs(const MapView& view, const std::deque<dialog::Dialog>& dialogs) {
    if (view.returning) return true;
    if (front_plays(view, dialogs)) return true;
    return !view.spell_fx.empty();
}

bool shows_due(const MapView& view, const rules::game::Game& game,
               const std::deque<dialog::Dialog>& dialogs) {
    if (front_plays(view, dialogs)) return true;
    if (!game.reveals.empty()) return !waits(game.reveals.front().after_window, dialogs);
    return false;
}

bool shows_playing(const MapView& view, const std::deque<dialog::Dialog>& dialogs) {
    return view.returning.has_value() || front_plays(view, dialogs);
}

void take_new_shows(MapView& view, rules::game::Game& game) {
    // The exchange leaves the game's list empty, so a reveal is queued only once.
    std::vector<rules::game::Shown> fresh = std::exchange(game.reveals, {});
    for (const rules::game::Shown& shown : fresh)
        view.shows.push_back(std::make_shared<Showing>(Showing::make(game, shown)));
}

void play_shows(MapView& view, const std::deque<dialog::Dialog>& dialogs, gfx::Vec2 followed) {
    const double now = view.clock;
    if (view.returning) {
        const Glide back = *view.returning;
        // The target is this frame's `followed`, so the glide still ends on the right spot if the
        // hero moves meanwhile, and dropping the override then causes no jump.
        view.view_override = towards(back.from, followed, glide_share(back.start, now));
        if (now - back.start >= SHOW_GLIDE_S) {
            view.returning.reset();
            view.view_override.reset();
        }
    } else if (front_plays(view, dialogs)) {
        Showing& show = *view.shows.front();
        // The start is stamped when the show first plays, not when it is queued, so waiting behind
        // a dialog costs it no time. Starting from the current override lets one show follow
        // another without jumping back.
        if (!show.started)
            show.started = Showing::Started{now, view.view_override.value_or(followed)};
        const Showing::Started at = *show.started;
        // The share stays at 1 after 0.8 s, so the view rests on the centre until the show ends at
        // 2.0 s.
        view.view_override = towards(at.from, show.centre, glide_share(at.at, now));
        if (now - at.at > SHOW_LENGTH_S) {
            view.shows.pop_front();
            // A next show that does not wait starts on the next frame from
            // here; otherwise the view glides back.
            if (!front_plays(view, dialogs))
                view.returning = Glide{now, view.view_override.value_or(followed)};
        }
    }
    // This stands outside the branches above, so the opening show ends on time whether or not the
    // queue is playing or gliding back.
    if (view.opening && view.opening->started &&
        (now - view.opening->started->at - SHOW_GLIDE_S) / SHOW_RING_S >= 1.0)
        view.opening.reset();
}

float ring_progress(const Showing& show, double now) {
    if (!show.started) return 0.0f;
    const double p = clamp01((now - show.started->at - SHOW_GLIDE_S) / SHOW_RING_S);
    // Quick at first, then slowing: halfway through the ring, 1.4 s after the start, p = 0.5 gives
    // 0.75.
    return static_cast<float>(1.0 - (1.0 - p) * (1.0 - p));
}

std::vector<std::shared_ptr<const Showing>> shows_in_progress(const MapView& view) {
    std::vector<std::shared_ptr<const Showing>> out;
    out.reserve(view.shows.size() + 1);
    if (view.opening) out.push_back(view.opening);
    for (const auto& show : view.shows)
        if (show) out.push_back(show);
    return out;
}

}  // namespace ui::world_view
