// The app's real task over the fixture install with telemetry on, in a
// configuration folder of the test's own. The task's start starts the
// program's telemetry; the test's end stops it with the per-thread state
// that telemetry fed, so that the next start in the process is a fresh one.
#pragma once

#include <gtest/gtest.h>

#include "support/support.h"
#include "telemetry/worker.h"
#include "ui/games/install_task.h"
#include "ui/telemetry/analytics.h"
#include "ui/telemetry/perf_analytics.h"
#include "ui/telemetry/view.h"

namespace telemetry_task {

class TelemetryTask : public install_task::InstallTask {
  protected:
    void TearDown() override {
        telemetry::stop();
        ui::telemetry_view::DISMISSED.slot() = false;
        ui::analytics::TRACKER.slot().reset();
        ui::analytics::GLUE.slot() = {};
        ui::perf_analytics::GLUE.slot().reset();
        InstallTask::TearDown();
    }

    testing_support::EnvVar xdg{"XDG_CONFIG_HOME", (dir / "xdg").string()};
    testing_support::EnvVar telemetry_on{"MORVEK_TELEMETRY", std::nullopt};
};

}  // namespace telemetry_task
