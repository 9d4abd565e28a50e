/*
 * Logs slow texture making and meters warm-up time by debt.
 */
#include "ui/draw/upload.h"

#include <fmt/format.h>

#include <algorithm>

namespace ui::upload {

void note_slow(std::string_view what, double ms) {
    diag::log(fmt::format("slow texture warm: {} {:.1f} ms", what, ms));
}

bool FrameBudget::frame(const WarmUp& chrome, const WarmUp& art) {
    const bool run = debt_ <= 0;
    if (run) {
        const double spent_chrome = std::max(0.0, chrome(FRAME_MS));
        const double spent_art = std::max(0.0, art(std::max(0.0, FRAME_MS - spent_chrome)));
        debt_ += spent_chrome + spent_art;
    }
    // A run of 10 ms leaves 6 owed, then 2, then 0, so the fourth frame runs again.
    debt_ = std::max(0.0, debt_ - FRAME_MS);
    return run;
}

}  // namespace ui::upload
