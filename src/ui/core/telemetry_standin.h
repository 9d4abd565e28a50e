// Stand-in for telemetry until it lands: every call does nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {
class App;
}

namespace standin {
namespace telemetry {
void start(std::optional<std::string> ka_dir);
// Not switched off by the environment: MORVEK_TELEMETRY is not "off", and
// neither MORVEK_SNAPSHOT nor MORVEK_SCENE is set.
bool active();
bool hub();
// The play session's end and the last performance report.
void session_end();
void send_perf(double since_start_secs);
void install_loaded(bool has_art);
void session_start(ui::App& app);
void set_screen(std::string_view name);
}  // namespace telemetry
}  // namespace standin
