// The trailer's lines: the log (the diagnostics log with "trailer: ", and
// standard output in plan runs), warnings (standard error and the log), and
// the real time that the frame-rate counter of a trailer run measures with.
#pragma once

#include <string_view>

namespace ui::trailer {

void log(std::string_view text);
void warn(std::string_view text);

// Real seconds since the first call, on the steady clock.
double wall_seconds();

}  // namespace ui::trailer
