#include "ui/core/telemetry_standin.h"

namespace standin {

namespace telemetry {
void start(std::optional<std::string>) {}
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
