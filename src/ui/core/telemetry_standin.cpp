#include "ui/core/telemetry_standin.h"

namespace standin {

namespace telemetry {
void session_end() {}
void send_perf(double) {}
void session_start(ui::App&) {}
}  // namespace telemetry

}  // namespace standin
