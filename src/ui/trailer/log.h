// The trailer's lines: the log (the diagnostics log with "trailer: ", and
// standard output in plan runs) and warnings (standard error and the log).
#pragma once

#include <string_view>

namespace ui::trailer {

void log(std::string_view text);
void warn(std::string_view text);

}  // namespace ui::trailer
