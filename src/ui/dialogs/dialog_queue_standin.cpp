/*
 * Gives no answer for any event window, and keeps each trailer line before logging it.
 */
#include "ui/dialogs/dialog_queue_standin.h"

#include "diag.h"

namespace standin::trailer {

std::optional<bool> event_answer(std::uint16_t) {
    return std::nullopt;
}

void log(std::string_view line) {
    LOG.slot().emplace_back(line);
    diag::log("trailer: " + std::string(line));
}

}  // namespace standin::trailer
