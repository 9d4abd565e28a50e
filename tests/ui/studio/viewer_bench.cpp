// One headless frame of the Script tab showing a 4 MiB map.toml (goal: under
// 16.7 ms; the tab copies the text every frame), beside the yardstick of one
// memcpy of that text.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../../studio/map_text.h"
#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "studio/workspace.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/viewer.h"

namespace {

// The generated map cut to 4 MiB at a line's end.
const std::string& four_mib() {
    // Built on the first call and kept, so both benchmarks use the same bytes and the map is
    // generated once.
    static const std::string text = [] {
        std::string t = studio_test::big_map().substr(0, std::size_t{4} << 20);
        // The cut at 4 × 1024 × 1024 bytes may fall inside a line, so the text is shortened to
        // just after its last newline and ends with a whole line.
        t.resize(t.rfind('\n') + 1);
        return t;
    }();
    return text;
}

// The package is written and opened before the loop, so only the frames are timed.
void BM_StudioScriptTabFrame4MiB(benchmark::State& state) {
    // mkdtemp writes the unique name over the X characters, so this has to be a writable array.
    char dir_template[] = "/tmp/morvek-script-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(dir_template);
    std::filesystem::create_directories(dir / "maps/big");
    std::ofstream(dir / "package.toml") << "id = \"big\"\n";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the workspace is opened.
    std::ofstream(dir / "maps/big/map.toml") << four_mib();
    auto ws = std::move(*studio::Workspace::open(dir));
    (void)ws.open_doc("maps/big/map.toml");
    std::optional<std::size_t> chosen = 0;
    std::optional<std::string> trigger, dialog;
    std::vector<std::string> output;
    const std::vector<pack::diag::Diagnostic> diagnostics;
    studio::map::MapView view;
    ui::studio::map_tab::Canvas canvas;
    std::optional<studio::map::Selection> selection;
    ui::studio::Jump jump;
    std::optional<std::pair<std::string, std::size_t>> caret;
    ui::studio::commands::Keys keys;
    gfx::gui::set_headless_size({1280, 800});
    // One pass is one complete frame, from begin to end. The view, canvas, selection and caret are
    // declared outside and not built again for each pass.
    for (auto _ : state) {
        (void)ui::studio::gui_frame::begin(keys, 100, false);
        // Position and size are set every frame, so each pass lays out the same 900 × 700 area
        // inside the 1280 × 800 display.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(900, 700));
        ImGui::Begin("##script", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ui::studio::Viewer v{std::nullopt, ws,     chosen,    trigger, dialog, output, diagnostics,
                             view,         canvas, selection, jump,    caret,  keys,   nullptr};
        v.ui(ui::studio::Tab::Script);
        ImGui::End();
        ui::studio::gui_frame::end();
    }
    std::filesystem::remove_all(dir);
}
// Milliseconds let the result be read directly against the 16.7 ms goal.
BENCHMARK(BM_StudioScriptTabFrame4MiB)->Unit(benchmark::kMillisecond);

// Yardstick: one copy of the same text.
void BM_StudioScriptYardstickMemcpy4MiB(benchmark::State& state) {
    const std::string& text = four_mib();
    // The target is allocated at full size beforehand, so the loop measures the copy without the
    // allocation.
    std::string copy(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StudioScriptYardstickMemcpy4MiB)->Unit(benchmark::kMillisecond);

}  // namespace
