// Opening a web address or a folder with the system's opener.
#pragma once

#include <string_view>

namespace update {

// Starts the system's opener ("xdg-open") with `address` as its only
// argument and does not wait for it; the opener is reaped when it ends. Only
// an "http://" or "https://" address or the absolute path of an existing
// folder is handed over; anything else answers no with one line in the log,
// as does a failed start ("{address}: {error}"). Yes once the opener started.
bool open_in_browser(std::string_view address);

// Whether `address` is one the opener may be given.
bool openable(std::string_view address);

}  // namespace update
