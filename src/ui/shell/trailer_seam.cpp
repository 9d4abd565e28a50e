/*
 * Lets the trailer player read and drive the app through a port that holds nothing but a reference
 * to it. The seam makes a new port for each call, so what must last between frames lives in the
 * app or the player, apart from the last pointer position kept in the fly controls.
 */
#include "ui/shell/trailer_seam.h"

#include <algorithm>
#include <utility>

#include "rules/save/folders.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/input/input.h"
#include "ui/shell/app/app.h"

namespace ui {

bool TrailerPort::install() const {
    return app_.install_present();
}
std::optional<std::filesystem::path> TrailerPort::install_folder() const {
    return rules::save::install_dir();
}
const std::vector<ScenarioEntry>& TrailerPort::scenarios() const {
    return app_.scenarios;
}
std::shared_ptr<const rules::content::Content> TrailerPort::content() const {
    return app_.content;
}
audio::Settings& TrailerPort::settings() {
    return app_.settings;
}
std::optional<rules::game::Game>& TrailerPort::game() {
    return app_.game;
}
std::deque<dialog::Dialog>& TrailerPort::dialogs() {
    return app_.dialogs;
}
Screen& TrailerPort::screen() {
    return app_.screen;
}
// A wait runs while its half-hour steps are left, or without end.
bool TrailerPort::waiting() const {
    return app_.game && (app_.game->wait_ticks > 0 || app_.game->endless_wait);
}

void TrailerPort::install_game(rules::game::Game game) {
    // Content is copied before the game is moved from. The map is reset and opened around the hero
    // only once the new game and screen are in place, as both calls work on the app.
    if (game.content) app_.content = game.content;
    app_.game = std::move(game);
    app_.screen = Screen(screens::WorldMap{});
    app_.seams.world_map->reset_game(app_);
    app_.seams.world_map->open_around_hero(app_);
}

trailer::Port::FlyKeys TrailerPort::fly_keys() {
    using input::is_key_down;
    FlyKeys keys;
    trailer::FlyInput& in = keys.input;
    in.frame_time = clock::frame_dt();
    in.w = is_key_down('W');
    in.a = is_key_down('A');
    in.s = is_key_down('S');
    in.d = is_key_down('D');
    in.q = is_key_down('Q');
    in.e = is_key_down('E');
    // Either code counts as shift.
    in.shift = is_key_down(0xffe1) || is_key_down(0xffe2);
    // The pointer's movement of the frame in the window's normalised units.
    static gfx::Vec2 last = input::mouse_position();
    // The remembered position is first set on the first call, so that call reports no movement.
    const gfx::Vec2 now = input::mouse_position();
    // At least 1, so the divisions below never divide by zero.
    const float w = std::max(frame_state::screen_w(), 1.0f),
                h = std::max(frame_state::screen_h(), 1.0f);
    in.right_drag = input::is_mouse_button_down(input::Button::Right);
    // The position is updated even when the right button is up, so starting a drag causes no jump.
    const gfx::Vec2 before = std::exchange(last, now);
    // In a window 1000 wide, moving from 400 to 450 gives 0.05.
    in.mouse_move = {(now.x - before.x) / w, (now.y - before.y) / h};
    in.wheel = input::mouse_wheel().y;
    keys.f8 = input::is_key_pressed(0xffc5);
    return keys;
}

void TrailerSeam::trailer_before(App& app) {
    TrailerPort port(app);
    trailer::before_frame(port);
}

bool TrailerSeam::trailer_after(App& app, Host& host) {
    TrailerPort port(app);
    return trailer::after_frame(port, host);
}

std::optional<Screen> TrailerSeam::battle_on_map(App& app) {
    TrailerPort port(app);
    return trailer::battle_on_map(port);
}

}  // namespace ui
