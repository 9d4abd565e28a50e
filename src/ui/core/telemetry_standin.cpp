#include "ui/core/telemetry_standin.h"

namespace standin {

namespace telemetry {
void session_end() {}
void send_perf(double) {}
void session_start(ui::App&) {}
void set_screen(std::string_view) {}
}  // namespace telemetry

}  // namespace standin
