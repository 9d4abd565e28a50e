/*
 * Keeps one OptionServices pointer per thread and supplies default answers that forward to the
 * minimap, language, import and browser code. UseServices sets the pointer and services() reads
 * it, so a holder must be alive before the first call. The pointer does not own its object, which
 * must outlive the holder.
 */
#include "ui/menu/options/options_services.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "net/http/browser.h"
#include "ui/install/game_import.h"
#include "ui/map/minimap_window/window.h"
#include "ui/menu/language_picker.h"
#include "ui/text/language.h"

namespace ui::main_menu {

namespace {

inline constinit local::Local<OptionServices*> SERVICES{
    [] { return static_cast<OptionServices*>(nullptr); }};

}  // namespace

std::uint8_t OptionServices::minimap_corner() {
    return static_cast<std::uint8_t>(minimap::CORNER.slot());
}

void OptionServices::set_minimap_corner(std::uint8_t corner) {
    // A corner above 3, such as 4, leaves the current one unchanged.
    if (corner <= 3) minimap::CORNER.slot() = static_cast<minimap::Corner>(corner);
}

void OptionServices::minimap_reset() {
    minimap::reset();
}

std::string OptionServices::language_label() {
    return language::current_label();
}

void OptionServices::language_open(gfx::Rect anchor, float scale) {
    language::open_list(anchor, scale);
}

void OptionServices::import_row(gfx::Rect rect, bool in_game) {
    game_import::settings_row(rect, in_game);
}

// The folder goes to the system's opener as its one argument.
bool OptionServices::open_path(const std::filesystem::path& path) {
    return update::open_in_browser(path.string());
}

OptionServices& services() {
    OptionServices* s = SERVICES.slot();
    if (!s) {
        std::fputs("The options' services were asked for with none handed\n", stderr);
        std::abort();
    }
    return *s;
}

// Nested holders work as a stack: with B opened inside A, B's end puts A back, so they must end in
// reverse order.
UseServices::UseServices(OptionServices& services)
    : before_(std::exchange(SERVICES.slot(), &services)) {}

UseServices::~UseServices() {
    SERVICES.slot() = before_;
}

}  // namespace ui::main_menu
