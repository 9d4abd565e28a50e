#include "ui/core/telemetry_standin.h"

#include <cstdlib>

namespace standin {

namespace telemetry {
void start(std::optional<std::string>) {}
bool active() {
    const char* telemetry = std::getenv("MORVEK_TELEMETRY");
    if (telemetry && std::string_view(telemetry) == "off") return false;
    return !std::getenv("MORVEK_SNAPSHOT") && !std::getenv("MORVEK_SCENE");
}
bool hub() {
    return false;
}
void session_end() {}
void send_perf(double) {}
void install_loaded(bool) {}
void session_start(ui::App&) {}
void set_screen(std::string_view) {}
}  // namespace telemetry

}  // namespace standin
