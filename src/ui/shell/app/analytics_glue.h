// What the analytics hooks and the performance step read of the app, filled
// from the app record, the window and the GL driver.
#pragma once

#include "ui/telemetry/analytics.h"
#include "ui/telemetry/perf_analytics.h"

namespace ui {

class App;
class Host;

analytics::AppView analytics_view(const App& app);
// With the window's size in pixels.
analytics::AppView analytics_view(const App& app, const Host& host);
perf_analytics::FrameView perf_view(const App& app, const Host& host);

}  // namespace ui
