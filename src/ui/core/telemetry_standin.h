// Stand-in for the play analytics and the performance reports until they
// land: every call does nothing.
#pragma once

namespace ui {
class App;
}

namespace standin {
namespace telemetry {
// The play session's end and the last performance report.
void session_end();
void send_perf(double since_start_secs);
void session_start(ui::App& app);
}  // namespace telemetry
}  // namespace standin
