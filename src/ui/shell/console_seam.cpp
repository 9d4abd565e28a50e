/*
 * Passes the app's console calls on to the one console object the seam owns, turning its answers
 * and line kinds into the seam's terms.
 */
#include "ui/shell/console_seam.h"

#include <string>
#include <utility>

#include "ui/shell/app/app.h"

namespace ui {

seams::Console::Input ConsoleSeam::input(App& app, bool enabled) {
    // Content is refreshed before the input is read, so a line entered this frame meets the
    // current game's content, or null when no game runs.
    if (console_.open) console_.set_content(app.game ? app.game->content : nullptr);
    console::Answer answer = console_.input(enabled);
    return {answer.consumed, std::move(answer.entered)};
}

void ConsoleSeam::line(std::string_view text, bool error) {
    console_.print(std::string(text), error ? console::ERROR : console::RESULT);
}

void ConsoleSeam::draw(App&) {
    console_.draw();
}

void ConsoleSeam::show() {
    console_.show();
}

// Printed as an entered line without passing through input, so the app gets no answer for it.
void ConsoleSeam::add_entered(std::string_view line) {
    console_.print(std::string(line), console::ENTERED);
}

void ConsoleSeam::set_input(std::string_view text) {
    console_.set_line(text);
}

}  // namespace ui
