// The hub screen, one call a frame: the answers of the catalogue download
// and the running job taken without waiting, the window in its desktop,
// mobile or narrow layout, the filter tabs and search, the list and the
// picked entry's panes, the bottom bar with its status lines, and whether
// the player leaves. UI thread only.
#pragma once

#include <string>
#include <string_view>

#include "ui/hub/view.h"

namespace ui::hub_view {

// One frame of the screen; true when the player leaves it (Back, the
// window's close button, or Escape while the search is not focused).
bool frame(HubView& view);

// The catalogue download's answer, when it came: a catalogue is kept as the
// run's newest, for later visits; an equal one keeps the pick and the scroll;
// an error keeps a shown catalogue, marked offline.
void poll_fetch(HubView& view);
// The job's answer, when it came: the notice, the installed items read
// again and the mods marked changed.
void poll_job(HubView& view);

// The notice of a download that stopped sending.
std::string stall_text();
// A job's or a mod's error as the notice shows it: the hub's reason in the
// interface language, what it is about (a file, an address, an id) as it was.
std::string error_text(std::string_view error);

}  // namespace ui::hub_view
