// A queued modal dialog as the app's frame sees it; the dialogs' own
// subsystem draws and answers them.
#pragma once

#include <string>
#include <vector>

namespace ui::dialog {

struct Dialog {
    double show_at = 0;  // UI time from which it shows
    std::string title;
    std::vector<std::string> lines;
    bool question = false;
    bool offer = false;
    bool continue_offer = false;  // the interrupted session's offer
    // The third kind flag: the play session does not count as playing and
    // the music mood turns while such a dialog waits.
    bool holds_play = false;
};

}  // namespace ui::dialog
