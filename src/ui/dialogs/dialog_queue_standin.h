// Stand-ins for what the dialog queue needs of subsystems not yet here: the
// shot script's event answers and trailer log (`ui::trailer`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "local.h"
#include "ui/core/screen.h"
#include "ui/dialogs/dialog.h"

namespace ui {
class App;
}

namespace standin::trailer {
// The shot script's answer for an event window; none when it sets none.
std::optional<bool> event_answer(std::uint16_t event);
// The trailer log's lines of this thread, each also logged.
inline constinit local::Local<std::vector<std::string>> LOG{
    [] { return std::vector<std::string>{}; }};
void log(std::string_view line);
}  // namespace standin::trailer
