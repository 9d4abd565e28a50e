// The studio theme's per-frame cost at an unchanged scale (goal: the fonts
// are not touched, so it stays within a few times the yardstick of copying
// the toolkit's style once), beside that yardstick.
#include <benchmark/benchmark.h>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "ui/studio/theme.h"

namespace {

void BM_StudioThemeApplyUnchangedScale(benchmark::State& state) {
    ImGuiContext* ctx = gfx::gui::context();
    ui::studio::theme::apply(ctx, 120);
    for (auto _ : state) {
        ui::studio::theme::apply(ctx, 120);
        benchmark::DoNotOptimize(ImGui::GetStyle().ItemSpacing);
    }
}
BENCHMARK(BM_StudioThemeApplyUnchangedScale);

// Yardstick: one copy of a stock style into the context's.
void BM_StudioThemeYardstickStyleCopy(benchmark::State& state) {
    ImGui::SetCurrentContext(gfx::gui::context());
    ImGuiStyle stock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stock);
        ImGui::GetStyle() = stock;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StudioThemeYardstickStyleCopy);

}  // namespace
