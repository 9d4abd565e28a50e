/*
 * Runs the program inside the test and works it by a list of steps. play() starts it and hands the
 * steps to run_range(), which expands repeats and passes the others to run(); that finds a point
 * in records_, pushes input and calls frame(), which draws and refreshes records_ for the next
 * search. Input therefore shows in the records only after a frame. The constructor changes
 * settings that live outside the object, such as environment variables, clocks, probes and touch
 * mode, and the destructor puts them back or switches them off.
 */
#include "play/player.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "../ui/shell/forget_window.h"
#include "../ui/shell/task_fixture.h"
#include "gfx/events.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "ka/install/locate.h"
#include "ka/install/startup.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/class_select.h"
#include "ui/games/new_game/state.h"
#include "ui/input/input.h"
#include "ui/install/game_import.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"

namespace play {

namespace fs = std::filesystem;

namespace {

struct Named {
    std::string_view name;
    gfx::Key key;
};

// Names match exactly, capitals included. Function keys and single characters are not in the
// table; key_named() works them out.
constexpr Named KEYS[] = {
    {"Escape", gfx::Key::Escape}, {"Enter", gfx::Key::Enter},         {"Tab", gfx::Key::Tab},
    {"Space", gfx::Key::Space},   {"Backspace", gfx::Key::Backspace}, {"Delete", gfx::Key::Delete},
    {"Up", gfx::Key::Up},         {"Down", gfx::Key::Down},           {"Left", gfx::Key::Left},
    {"Right", gfx::Key::Right},   {"Home", gfx::Key::Home},           {"End", gfx::Key::End},
    {"PageUp", gfx::Key::PageUp}, {"PageDown", gfx::Key::PageDown},
};

// The pointer parked outside the window between steps: nothing hovered.
constexpr gfx::Vec2 AWAY{-10.0f, -10.0f};

// The screen's name as a script writes it: words joined by "-".
std::string script_name(std::string_view label) {
    std::string out(label);
    std::replace(out.begin(), out.end(), ' ', '-');
    return out;
}

std::string_view op_name(Op op) {
    switch (op) {
        case Op::Click:
            return "click";
        case Op::RightClick:
            return "right-click";
        case Op::Point:
            return "point";
        case Op::ClickTile:
            return "click-tile";
        case Op::ClickAny:
            return "click-any";
        case Op::Repeat:
            return "repeat";
        case Op::End:
            return "end";
        case Op::Drag:
            return "drag";
        case Op::Key:
            return "key";
        case Op::Type:
            return "type";
        case Op::Wheel:
            return "wheel";
        case Op::WaitUntil:
            return "wait-until";
        case Op::WaitFor:
            return "wait-for";
        case Op::WaitForWhole:
            return "wait-for-whole";
        case Op::Frames:
            return "frames";
        case Op::Shot:
            return "shot";
        case Op::Restart:
            return "restart";
        case Op::CheckAfterRun:
            return "check-after-run";
        case Op::Hold:
            return "hold";
        case Op::Swipe:
            return "swipe";
        case Op::DragTile:
            return "drag-tile";
    }
    return "step";
}

// A name safe as part of a file name.
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Works byte by byte: "New game" gives "New_game", and a Cyrillic letter, two bytes in UTF-8,
// gives two underscores. The cut at 24 bytes also fits the 24-wide column of the timing lines.
std::string file_part(std::string_view text) {
    std::string out;
    for (char c : text) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        out.push_back(plain ? c : '_');
        if (out.size() >= 24) break;
    }
    return out;
}

}  // namespace

std::optional<std::int32_t> key_named(std::string_view name) {
    for (const Named& k : KEYS)
        if (k.name == name) return static_cast<std::int32_t>(k.key);
    // A lone "F" is too short for this branch and is looked up as a character below. "F12" gives n
    // = 12 and so the code of F1 plus 11, which relies on the function keys having consecutive
    // codes; "F0" and "F13" name nothing.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12) return static_cast<std::int32_t>(gfx::Key::F1) + (n - 1);
        return std::nullopt;
    }
    // Takes the printable ASCII characters except the blank, which a script has to write as
    // "Space".
    if (name.size() == 1 && name[0] > ' ' && name[0] < 127)
        return static_cast<std::int32_t>(gfx::char_key(name[0]));
    return std::nullopt;
}

// Splits a chord into keys in the order they are to be pressed; one unknown part makes the whole
// chord unknown. Modifiers are recognised only before a "+", so "Ctrl" alone names no key.
std::optional<std::vector<std::int32_t>> chord_named(std::string_view name) {
    constexpr Named MODIFIERS[] = {{"Ctrl", gfx::Key::LeftControl},
                                   {"Shift", gfx::Key::LeftShift},
                                   {"Alt", gfx::Key::LeftAlt}};
    std::vector<std::int32_t> out;
    for (;;) {
        const std::size_t plus = name.find('+');
        // A "+" at the very start or end is not a separator, which lets the plus key itself be
        // named: "Ctrl++" gives Ctrl and leaves "+", which is then looked up as a character.
        if (plus == std::string_view::npos || plus == 0 || plus + 1 == name.size()) break;
        const std::string_view part = name.substr(0, plus);
        const Named* m = nullptr;
        for (const Named& n : MODIFIERS)
            if (n.name == part) m = &n;
        // Besides the modifiers, any named key: keys pressed in one frame.
        const auto key =
            m ? std::optional<std::int32_t>(static_cast<std::int32_t>(m->key)) : key_named(part);
        if (!key) return std::nullopt;
        out.push_back(*key);
        name.remove_prefix(plus + 1);
    }
    const auto key = key_named(name);
    if (!key) return std::nullopt;
    out.push_back(*key);
    return out;
}

// The order matters: each old value is remembered before it is overwritten, for the destructor to
// restore, and the environment variables and settings files are in place before start() creates
// the program that reads them.
Player::Player(Options options) : options_(std::move(options)) {
    saves_ = dir_ / "saves";
    // Kept after a failed run, to look at.
    shots_ = testing_support::kept_dir() / ("play-" + options_.name);
    std::error_code ec;
    fs::remove_all(shots_, ec);
    fs::create_directories(shots_, ec);
    save_var_ = std::make_unique<testing_support::EnvVar>("MORVEK_SAVE_DIR", saves_.string());
    if (options_.dp) {
        dp_var_ = std::make_unique<testing_support::EnvVar>("MORVEK_DP", options_.dp);
        size_var_ = std::make_unique<testing_support::EnvVar>(
            "MORVEK_SIZE", fmt::format("{}x{}", options_.width, options_.height));
    }
    // Remembered even for a run without touch, because the destructor restores both values
    // unconditionally.
    touch_mode_ = ui::fake_touch::MODE.slot();
    dp_ = ui::display::DP.load();
    if (options_.touch) ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Gestures;
    // The run's log and play log, as the program starts them.
    log_var_ = std::make_unique<testing_support::EnvVar>("MORVEK_LOG",
                                                         (dir_ / "logs" / "morvek.log").string());
    // Comes after MORVEK_LOG is set, so that the log goes to this run's own folder.
    diag::init();
    if (options_.saves_install) {
        install_ = dir_ / "Kovendar";
        fs::create_directories(install_ / "Maps_Rus", ec);
    }
    testing_support::write_file(saves_ / "settings.json",
                                fmt::format(R"({{"language":"{}"}})", options_.language));
    testing_support::write_file(saves_ / "audio.json", "{}");
    shot_clock_ = ui::clock::SHOT.load();
    step_clock_ = ui::clock::STEP.load();
    base_dir_ = ka::install::base_dir();
    ui::clock::SHOT.store(true);
    ui::clock::STEP.store(options_.step);
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::touch_probe::ON.slot() = true;
    ui::world_view::tile_probe::ON.slot() = true;
}

// The program is stopped first, while the probes and clocks are still as it ran with. stop() also
// waits for the picture writers, so none is still writing into the folder when it is removed.
Player::~Player() {
    stop();
    // Asks about the whole current test, not just this run: a failure of another check in the same
    // test keeps these pictures too.
    if (!::testing::Test::HasFailure()) {
        std::error_code ec;
        fs::remove_all(shots_, ec);
    }
    ui::text_probe::detail::FORCE_ON.slot() = false;
    ui::touch_probe::ON.slot() = false;
    ui::world_view::tile_probe::ON.slot() = false;
    ui::touch_probe::LOG.slot().clear();
    ui::world_view::tile_probe::LOG.slot().clear();
    ui::fake_touch::MODE.slot() = touch_mode_;
    ui::display::DP.store(dp_);
    i18n::set_lang(i18n::Lang::En);
    ui::clock::SHOT.store(shot_clock_);
    // An empty value means no base folder was set before the run, and that state is brought back
    // by clearing, not by setting an empty path.
    if (base_dir_)
        ka::install::set_base_dir(*base_dir_);
    else
        ka::install::clear_base_dir();
    ui::clock::STEP.store(step_clock_);
    ui::clock::FRAMES.store(0);
}

// Valid only after start() has made the task and until stop() destroys it. A program that has
// ended by itself still has its task, so its state can be read after play().
ui::App& Player::app() {
    return task_->app();
}

// Serves both the first start and a restart. Stopping first closes the old window and task, while
// the saves folder is left alone, so a restarted program finds what the previous one saved.
bool Player::start() {
    const auto began = Clock::now();
    stop();
    const ::testing::AssertionResult opened =
        gfx_test::open_test_window(options_.width, options_.height);
    if (!opened) {
        ADD_FAILURE() << opened.message();
        return false;
    }
    window_ = true;
    sharp_test::reset_context();
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
    ui::language::reset_for_tests();
    if (!install_.empty()) rules::save::set_install(install_);
    // A program starts with no hero name typed.
    ui::screens::HERO_NAME.slot().clear();
    ui::screens::HERO_EDIT.slot() = {std::numeric_limits<std::size_t>::max(),
                                     std::numeric_limits<std::size_t>::max()};
    ui::screens::HERO_TYPING.slot() = false;
    ended_ = false;
    host_ = std::make_unique<ui::GfxHost>();
    std::vector<std::string> command{"morvek"};
    command.insert(command.end(), options_.args.begin(), options_.args.end());
    // An exit reported through the hook only sets ended_, and the test process goes on. The hook
    // holds `this`, so the Player must stay at one address while the task lives.
    task_ = std::make_unique<ui::Task>(
        *host_, std::move(command),
        ui_test::quiet_hooks([this](ui::App&, std::string_view) { ended_ = true; }));
    // Pushed before startup so that the very first frame is drawn with nothing hovered.
    gfx::push_pointer(AWAY);
    task_->startup();
    // Fills records_, without which the first step would have nothing to search.
    frame();
    timing_.start_s += seconds_since(began);
    return true;
}

// May be called more than once, or before any start: the resets do nothing on empty pointers, and
// window_ guards the part that needs an open window. The task goes before the host it was given by
// reference, and both go before the window is closed.
void Player::stop() {
    finish_pictures();
    task_.reset();
    host_.reset();
    if (!install_.empty()) rules::save::clear_install();
    if (!window_) return;
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
    // The scenario screen's pictures are textures of this window.
    ui::new_game::reset_for_tests();
    ui_test::forget_window();
    gfx::close_window();
    ui::language::reset_for_tests();
    window_ = false;
}

namespace {
const std::filesystem::path PROGRAM_DIR = "/opt/morvek";
}  // namespace

// Each step moves the program on through this method alone. False means that the program has
// ended, either before the call or during this frame.
bool Player::frame() {
    if (!running()) return false;
    // Emptied before drawing, so that the records hold the targets and tiles of this frame only;
    // left-over entries would give points to press that are no longer there.
    ui::touch_probe::LOG.slot().clear();
    ui::world_view::tile_probe::LOG.slot().clear();
    // The program's folder, which the screens name when no install is found,
    // as one fixed place: the pictures must not hang on where the tests live.
    if (const auto problem = ka::install::problem()) {
        // Only a missing install that names another folder is rewritten. Its list of what is
        // missing is carried over, and other kinds of problem stay as they are.
        if (const auto* none = std::get_if<ka::install::NoInstall>(&*problem);
            none && none->dir != PROGRAM_DIR)
            ka::install::set_problem(ka::install::NoInstall{PROGRAM_DIR, none->missing});
    }
    const auto began = Clock::now();
    // There are two ways to end: the task says so here, or the exit hook has already set ended_
    // during the call.
    if (!task_->frame()) ended_ = true;
    timing_.frame_s += seconds_since(began);
    ++timing_.frames;
    // Copied even when this frame ended the program, so a failure message can still list the last
    // texts drawn.
    records_.texts = ui::text_probe::LOG.slot();
    records_.targets = ui::touch_probe::LOG.slot();
    records_.tiles = ui::world_view::tile_probe::LOG.slot();
    records_.screen = {gfx::screen_width(), gfx::screen_height()};
    return !ended_;
}

// Spends three frames: the pointer arrives, the button goes down, the button comes up. The last
// frame's result is ignored because a click may rightly end the program, as on a quit button. The
// pointer is then sent away without a frame, so a shot taken straight after a click shows the
// frame of the release.
std::optional<std::string> Player::click_at(gfx::Vec2 at, bool right) {
    const gfx::MouseButton b = right ? gfx::MouseButton::Right : gfx::MouseButton::Left;
    gfx::push_pointer(at);
    if (!frame()) return "the program ended";
    gfx::push_button(b, true, at);
    if (!frame()) return "the program ended";
    gfx::push_button(b, false, at);
    frame();
    gfx::push_pointer(AWAY);
    return std::nullopt;
}

// Carries out one step that is not a repeat. Returns nothing when it is done, else the reason, to
// which run_range() adds the script's line and the step's name.
std::optional<std::string> Player::run(const Step& s, Outcome& out) {
    // Restart and the check after a run are handled before the test for a running program, since
    // both expect it to have ended. Restart gives it up to 120 frames to do so and fails if it has
    // not.
    if (s.op == Op::Restart) {
        // An exit asked for ends the program within a few frames.
        for (int i = 0; i < 120 && running(); ++i) frame();
        if (running()) return "the program is still running";
        if (!start()) return "the program did not start";
        return std::nullopt;
    }
    if (s.op == Op::CheckAfterRun) {
        if (!options_.after_run) return std::nullopt;
        // An exit asked for ends the program within a few frames: the checks
        // read the files as it left them.
        for (int i = 0; i < 120 && running(); ++i) frame();
        // Saves may still be waiting to be written when the program ends; the checks must not read
        // the folder before they are on disk.
        rules::save::finish_pending_writes();
        const auto log = diag::log_path();
        const auto began = Clock::now();
        options_.after_run(RunFiles{saves_, log ? log->parent_path() : dir_ / "logs"});
        timing_.after_s += seconds_since(began);
        return std::nullopt;
    }
    if (!running()) return "the program has ended";
    std::string why;
    switch (s.op) {
        case Op::Click:
        case Op::RightClick:
        case Op::Point: {
            const auto at = s.text_is_target ? find_target(records_, s.text, s.nth, &why)
                                             : find_text(records_, s.text, s.nth, &why);
            if (!at) return why + "; drawn:\n" + drawn_texts(records_);
            if (s.op == Op::Point) {
                gfx::push_pointer(*at);
                frame();
                return std::nullopt;
            }
            return click_at(*at, s.op == Op::RightClick);
        }
        // Tries the alternatives in the order written and clicks the first one shown. None being
        // shown is no failure, so this suits a button that may or may not appear. any_targets runs
        // parallel to any and must be as long.
        case Op::ClickAny:
            for (std::size_t i = 0; i < s.any.size(); ++i) {
                const auto at = s.any_targets[i] ? find_target(records_, s.any[i], 1)
                                                 : find_text(records_, s.any[i], 1);
                if (at) return click_at(*at, false);
            }
            return std::nullopt;
        case Op::ClickTile: {
            const auto at = find_tile(records_, s.x, s.y);
            if (!at) return fmt::format("tile {} {} is not on the screen", s.x, s.y);
            return click_at(*at, false);
        }
        // Both ends are looked up before the button goes down, so the drop point is where the
        // target stood before the drag and does not follow a layout that shifts under it.
        case Op::Drag:
        case Op::DragTile: {
            std::optional<gfx::Vec2> from;
            std::optional<gfx::Vec2> to;
            if (s.op == Op::DragTile) {
                from = find_tile(records_, s.x, s.y);
                if (!from) return fmt::format("tile {} {} is not on the screen", s.x, s.y);
                to = find_tile(records_, s.to_x, s.to_y);
                if (!to) return fmt::format("tile {} {} is not on the screen", s.to_x, s.to_y);
            } else {
                from = s.text_is_target ? find_target(records_, s.text, 1, &why)
                                        : find_text(records_, s.text, 1, &why);
                if (!from) return why;
                to = s.target_is_target ? find_target(records_, s.target, 1, &why)
                                        : find_text(records_, s.target, 1, &why);
                if (!to) return why;
            }
            gfx::push_pointer(*from);
            if (!frame()) return "the program ended";
            gfx::push_button(gfx::MouseButton::Left, true, *from);
            if (!frame()) return "the program ended";
            // The pointer moves an eighth of the way in each frame: from x = 100 to x = 180 it
            // passes 110, 120 and so on to 180. The program sees a movement with the button held,
            // not a single jump.
            constexpr int steps = 8;
            for (int i = 1; i <= steps; ++i) {
                const float t = float(i) / steps;
                gfx::push_pointer(
                    {from->x + (to->x - from->x) * t, from->y + (to->y - from->y) * t});
                if (!frame()) return "the program ended";
            }
            gfx::push_button(gfx::MouseButton::Left, false, *to);
            frame();
            gfx::push_pointer(AWAY);
            return std::nullopt;
        }
        case Op::Key: {
            const auto chord = chord_named(s.text);
            if (!chord) return "no key is named \"" + s.text + "\"";
            // The keys of a chord all go down before one frame, in the order written, and come up
            // in reverse before the next. For "Ctrl+S" Ctrl is thus pressed first and released
            // last.
            for (const std::int32_t k : *chord) gfx::push_key(static_cast<gfx::Key>(k), true);
            if (!frame()) return std::nullopt;  // a key may end the program
            for (auto k = chord->rbegin(); k != chord->rend(); ++k)
                gfx::push_key(static_cast<gfx::Key>(*k), false);
            frame();
            return std::nullopt;
        }
        // Enters the text one UTF-8 character a frame. The first byte tells the length: 0xD0,
        // which begins many Cyrillic letters, masked with 0xE0 gives 0xC0, so two bytes are taken.
        // Printable ASCII and the blank also get a key press and release around the frame, while
        // other characters arrive as text only.
        case Op::Type: {
            std::size_t at = 0;
            while (at < s.text.size()) {
                std::size_t n = 1;
                const auto lead = static_cast<unsigned char>(s.text[at]);
                if ((lead & 0xE0) == 0xC0) n = 2;
                if ((lead & 0xF0) == 0xE0) n = 3;
                if ((lead & 0xF8) == 0xF0) n = 4;
                const std::string one = s.text.substr(at, n);
                at += n;
                const bool ascii = n == 1 && lead > ' ' && lead < 127;
                const gfx::Key key = lead == ' ' ? gfx::Key::Space : gfx::char_key(char(lead));
                if (ascii || lead == ' ') gfx::push_key(key, true);
                if (!gfx::push_text(one)) return "the program takes no text now";
                if (!frame()) return "the program ended";
                if (ascii || lead == ' ') gfx::push_key(key, false);
            }
            // The last character's key release was pushed after its frame; this one lets the
            // program see it.
            frame();
            return std::nullopt;
        }
        case Op::Wheel: {
            // With no text named, the wheel turns over the middle of the window. The pointer gets
            // a frame of its own first, so that the program knows what lies under it before the
            // scroll arrives.
            gfx::Vec2 middle{records_.screen.x / 2, records_.screen.y / 2};
            if (!s.text.empty()) {
                const auto at = s.text_is_target ? find_target(records_, s.text, 1, &why)
                                                 : find_text(records_, s.text, 1, &why);
                if (!at) return why + "; drawn:\n" + drawn_texts(records_);
                middle = *at;
            }
            gfx::push_pointer(middle);
            if (!frame()) return "the program ended";
            gfx::push_wheel({0.0f, float(s.y)});
            frame();
            gfx::push_pointer(AWAY);
            return std::nullopt;
        }
        // Keeps one key down over s.x frames, for actions that go on while a key is held, such as
        // scrolling the map. Chords are not accepted here.
        case Op::Hold: {
            const auto k = key_named(s.text);
            if (!k) return "no key is named \"" + s.text + "\"";
            gfx::push_key(static_cast<gfx::Key>(*k), true);
            for (int i = 0; i < s.x; ++i)
                if (!frame()) return "the program ended";
            gfx::push_key(static_cast<gfx::Key>(*k), false);
            frame();
            return std::nullopt;
        }
        // s.x and s.y are the distance to move, not a point. On a window of 800 by 1280 a swipe of
        // 0, -400 starts at 400, 640 and ends at 400, 240, moving 50 pixels up in each of its
        // eight frames.
        case Op::Swipe: {
            const gfx::Vec2 from{records_.screen.x / 2, records_.screen.y / 2};
            gfx::push_pointer(from);
            if (!frame()) return "the program ended";
            gfx::push_button(gfx::MouseButton::Left, true, from);
            if (!frame()) return "the program ended";
            constexpr int steps = 8;
            gfx::Vec2 at = from;
            for (int i = 1; i <= steps; ++i) {
                const float t = float(i) / steps;
                at = {from.x + float(s.x) * t, from.y + float(s.y) * t};
                gfx::push_pointer(at);
                if (!frame()) return "the program ended";
            }
            gfx::push_button(gfx::MouseButton::Left, false, at);
            frame();
            gfx::push_pointer(AWAY);
            return std::nullopt;
        }
        case Op::WaitUntil:
            // The screen is looked at before each frame, so being there already costs only the one
            // extra frame, and a limit of 1 looks just once. Blanks in the label count as "-", so
            // a label "main menu" is awaited as "main-menu".
            for (int i = 0; i < s.x; ++i) {
                // The screen may change after a frame's drawing: its records
                // come with the frame after.
                if (script_name(app().screen.label()) == s.text) {
                    frame();
                    return std::nullopt;
                }
                if (!frame()) return "the program ended";
            }
            return fmt::format("still on {} after {} frames", script_name(app().screen.label()),
                               s.x);
        // Is also satisfied by a longer text that holds the wanted one. The records of the last
        // frame are searched before a new one is drawn, so something already shown takes no
        // frames.
        case Op::WaitFor:
            for (int i = 0; i < s.x; ++i) {
                if (s.text_is_target ? find_target(records_, s.text, 1).has_value()
                                     : find_text(records_, s.text, 1).has_value())
                    return std::nullopt;
                if (!frame()) return "the program ended";
            }
            if (s.text_is_target) return fmt::format("@{} not shown after {} frames", s.text, s.x);
            return fmt::format("\"{}\" not drawn after {} frames; drawn:\n{}", s.text, s.x,
                               drawn_texts(records_));
        // Differs from WaitFor for texts only: waiting for "Save" is not ended by "Save as". For a
        // touch target the two are the same.
        case Op::WaitForWhole:
            for (int i = 0; i < s.x; ++i) {
                if (s.text_is_target ? find_target(records_, s.text, 1).has_value()
                                     : drawn_whole(records_, s.text))
                    return std::nullopt;
                if (!frame()) return "the program ended";
            }
            return fmt::format("\"{}\" (the whole text) not drawn after {} frames; drawn:\n{}",
                               s.text, s.x, drawn_texts(records_));
        case Op::Frames:
            for (int i = 0; i < s.x; ++i)
                if (!frame()) return "the program ended";
            return std::nullopt;
        case Op::Shot: {
            const std::string name = s.text + ".png";
            const auto began = Clock::now();
            // Compares what is on the screen now, without drawing a frame. The comparison hands no
            // reason back to this step, so the script walks on after it. The file is the run's
            // prefix plus the shot's name: "play/hub-" and "installing" give
            // "play/hub-installing.png".
            gfx_test::same_as_reviewed(gfx_test::screen_top_left(std::uint32_t(options_.width),
                                                                 std::uint32_t(options_.height)),
                                       options_.reviewed + name);
            timing_.shot_s += seconds_since(began);
            out.shots.push_back(s.text);
            // Called only after the picture has been read, so a test can hold something still for
            // the shot and let it go here, as the hub test does with its download.
            if (options_.after_shot) options_.after_shot(s.text);
            return std::nullopt;
        }
        // The first two have returned above, and run_range() deals with repeats and skips their
        // ends.
        case Op::Restart:
        case Op::CheckAfterRun:
        case Op::Repeat:
        case Op::End:
            break;
    }
    return std::nullopt;
}

// The number is the step's place in the list counted from 1, not its line in the script: the first
// step clicking "New game" gives "001-click-New_game.png". Nothing is written once the program has
// ended.
void Player::write_step_picture(std::size_t index, const Step& s) {
    if (!running()) return;
    const auto began = Clock::now();
    const std::string what = s.text.empty() ? std::string() : "-" + file_part(s.text);
    const fs::path path = shots_ / fmt::format("{:03}-{}{}.png", index + 1, op_name(s.op), what);
    gfx::Image picture =
        gfx_test::screen_top_left(std::uint32_t(options_.width), std::uint32_t(options_.height));
    timing_.read_s += seconds_since(began);
    // Encoded and written on a worker while the program runs on; a few at
    // a time.
    writes_.push_back(std::async(std::launch::async, [path, picture = std::move(picture)] {
        (void)gfx::write_png(path, picture, gfx::PngPack::Fast);
    }));
    constexpr std::size_t AT_ONCE = 3;
    // Waits for the oldest writer first. With a fourth picture queued the loop blocks until the
    // first is done, which bounds the number of screen images held in memory.
    while (writes_.size() > AT_ONCE) {
        writes_.front().get();
        writes_.pop_front();
    }
    timing_.picture_s += seconds_since(began);
}

void Player::finish_pictures() {
    for (auto& w : writes_) w.get();
    writes_.clear();
}

// Gives the index of the End that closes the Repeat at `repeat`, counting nested ones. With
// Repeats at 2 and 4 and Ends at 6 and 7, the depth runs 1, 2, 1, 0 and the answer is 7. Without a
// matching End it is the size of the list, so the block reaches to the end.
std::size_t Player::block_end(const std::vector<Step>& steps, std::size_t repeat) {
    int depth = 0;
    for (std::size_t i = repeat; i < steps.size(); ++i) {
        if (steps[i].op == Op::Repeat) ++depth;
        if (steps[i].op == Op::End && --depth == 0) return i;
    }
    return steps.size();
}

// Walks the steps from `from` up to but not including `to` and stops at the first failure. `top`
// is true only for the outermost call: it alone writes timing lines, moves out.reached on and
// leaves a picture after each step done.
std::optional<std::string> Player::run_range(const std::vector<Step>& steps, std::size_t from,
                                             std::size_t to, Outcome& out, bool top) {
    for (std::size_t i = from; i < to; ++i) {
        const Step& s = steps[i];
        const auto began = Clock::now();
        const std::uint64_t frames = timing_.frames;
        const auto note = [&] {
            if (top)
                timing_.lines += fmt::format("line {:3} {:>15} {:24} {:5} frames {:8.3f} s\n",
                                             s.line, op_name(s.op), file_part(s.text),
                                             timing_.frames - frames, seconds_since(began));
        };
        if (s.op == Op::Repeat) {
            const std::size_t end = block_end(steps, i);
            bool until = false;
            for (int pass = 0; pass < s.x; ++pass) {
                // The text is looked for before each pass, so a block whose goal is already drawn
                // runs no times at all. With no text the block simply runs s.x times.
                if (!s.text.empty() && find_text(records_, s.text, 1)) {
                    until = true;
                    break;
                }
                // A failure inside the block already names its own line, so it is passed up
                // unchanged.
                if (auto why = run_range(steps, i + 1, end, out, false)) return why;
            }
            // Looks once more after the last pass, so a text that this pass brought up still
            // counts.
            if (!s.text.empty() && !until && !find_text(records_, s.text, 1)) {
                write_step_picture(i, s);
                return fmt::format("line {}: repeat: \"{}\" not drawn after {} passes; drawn:\n{}",
                                   s.line, s.text, s.x, drawn_texts(records_));
            }
            if (top) write_step_picture(i, s);
            note();
            // Lands on the closing End, which the loop's own increment then skips. Counting
            // reached from there makes a block that closes the script come out equal to
            // steps.size(), as walked() requires.
            i = end;
            if (top) out.reached = i + 1;
            continue;
        }
        if (auto why = run(s, out)) {
            // Written for nested steps as well, so a failure inside a repeat leaves a picture too.
            write_step_picture(i, s);
            return fmt::format("line {}: {} {}: {}", s.line, op_name(s.op), s.text, *why);
        }
        // A repeat's passes leave no pictures: the repeat's own is where it ended.
        if (!top) continue;
        write_step_picture(i, s);
        note();
        out.reached = i + 1;
    }
    return std::nullopt;
}

// Leaves the program standing when the steps are over, so that a test can look into app()
// afterwards; the destructor stops it. timing.txt lies among the pictures and is removed with them
// when the test passes.
Outcome Player::play(const std::vector<Step>& steps) {
    Outcome out;
    const auto began = Clock::now();
    if (!start()) {
        out.failure = "the program did not start";
        return out;
    }
    out.failure = run_range(steps, 0, steps.size(), out, true);
    finish_pictures();
    testing_support::write_file(shots_ / "timing.txt",
                                fmt::format("{:.3f} s in all: starts {:.3f} s, {} frames {:.3f} s, "
                                            "step pictures {:.3f} s (reading the screen {:.3f} s), "
                                            "reviewed pictures {:.3f} s, checks after the run "
                                            "{:.3f} s\n{}",
                                            seconds_since(began), timing_.start_s, timing_.frames,
                                            timing_.frame_s, timing_.picture_s, timing_.read_s,
                                            timing_.shot_s, timing_.after_s, timing_.lines));
    return out;
}

// One name serves twice: the constructor makes the folder of step pictures from it, and here it
// becomes the prefix of the reviewed pictures, so two runs sharing a name would share both.
Options reviewed_run(const std::string& name, const std::string& language,
                     std::vector<std::string> args) {
    Options o;
    o.name = name;
    o.language = language;
    o.args = std::move(args);
    o.reviewed = "play/" + name + "-";
    return o;
}

// Uses EXPECT, so both findings are reported and the caller decides by the result whether to go
// on. *out.failure is read only when the first check fails, which is just when it holds a value.
bool walked(const Outcome& out, const Player& player, std::size_t steps) {
    EXPECT_FALSE(out.failure) << *out.failure << "\nthe pictures of each step: " << player.shots();
    EXPECT_EQ(out.reached, steps);
    return !out.failure && out.reached == steps;
}

}  // namespace play
