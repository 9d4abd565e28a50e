/*
 * Drives the real app task frame by frame for studio tests, feeding it SDL events and finding
 * click targets in the text probe's log. A test calls start first, since the other helpers use the
 * task it fills; enter_studio then clicks through the menu and waits in settle.
 */
#include "studio_program.h"

#include <chrono>
#include <thread>

#include "../shell/sdl_events.h"
#include "runtime/i18n.h"
#include "studio_start.h"
#include "ui/shell/app/app.h"

namespace studio_program {

using ui::studio::StudioScreen;

void StudioProgram::TearDown() {
    task.reset();
    ui::text_probe::detail::FORCE_ON.slot() = false;
    window.close();
}

void StudioProgram::frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(task->frame());
}

// Both generations must equal the requested one, so results of an older build don't end the wait.
// The 5 ms sleeps give up after 400 frames, at least two seconds.
void StudioProgram::settle() {
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(task->frame());
        const StudioScreen& s = screen();
        if (s.map.shown() && !s.build_wanted && s.fast_gen == s.requested_gen &&
            s.slow_gen == s.requested_gen)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "the build did not settle";
}

void StudioProgram::start(const std::filesystem::path& package, const std::string& lang) {
    ASSERT_TRUE(studio_start::start(window, host, task, package, lang, W, H));
}

void StudioProgram::enter_studio() {
    frames(1);
    const auto editor = drawn(i18n::tr("Editor"));
    ASSERT_TRUE(editor) << "not drawn: Editor";
    // Aims at the text's middle, measuring up from y: x 100, width 60, y 50, ascent 12 gives (130,
    // 44).
    town_program::click(*task, {editor->x + editor->width / 2, editor->y - editor->ascent / 2});
    ASSERT_EQ(task->app().screen.id(), ui::ScreenId::Studio);
    settle();
}

std::optional<ui::text_probe::Drawn> StudioProgram::drawn(std::string_view text) {
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == text) return d;
    return std::nullopt;
}

void StudioProgram::chord(SDL_Keycode code, std::initializer_list<SDL_Keycode> mods) {
    sdl_events::chord(code, mods, [&](int n) { frames(n); });
}

void StudioProgram::click(gfx::Vec2 p) {
    sdl_events::mouse(p, std::nullopt);
    frames(1);
    // Press and release are both queued before the next frame runs.
    sdl_events::mouse(p, true);
    sdl_events::mouse(p, false);
    frames(3);
}

void StudioProgram::click_text(std::string_view text) {
    const auto d = drawn(text);
    ASSERT_TRUE(d) << "not drawn: " << text;
    click({d->x + 2, d->y - d->ascent / 2});
}

}  // namespace studio_program
