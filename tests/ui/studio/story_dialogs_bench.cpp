// One headless frame of the Dialogs tab whose dialog text is 2 MiB, beside
// the same frame at 20 KiB as the yardstick: the time and, as a counter, the
// vertices the frame draws (within a small multiple of the yardstick's: the
// preview and the text field draw only the lines in view).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "../../studio/story_pack.h"
#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "ui/studio/commands.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/story_dialogs.h"

namespace {

// The dialog's text of about `bytes`: short words in sentences.
std::string long_text(std::size_t bytes) {
    std::string text = "Raiders have camped by the old road.";
    for (std::size_t i = 0; text.size() < bytes; ++i) text += i % 7 == 6 ? " road." : " the old";
    return text;
}

void dialogs_frame(benchmark::State& state, std::size_t bytes) {
    story_test::Folder f(
        {{"maps/north/map.toml", story_test::map_text()},
         {"dialogs/north.toml",
          "[[dialog]]\nid = \"gate\"\ntitle = \"gate.title\"\ntext = \"gate.text\"\n"
          "\n[[dialog.choice]]\nid = \"c1\"\ntext = \"gate.c1\"\n"},
         {"texts/en.toml",
          "[gate]\ntitle = \"The gate\"\ntext = \"" + long_text(bytes) + "\"\nc1 = \"Pass\"\n"}});
    const auto package = f.package();
    const std::optional<std::string> map = "north";
    std::optional<std::string> chosen;
    std::vector<std::string> output;
    ui::studio::commands::Keys keys;
    gfx::gui::set_headless_size({1280, 800});
    gfx::input_mut() = gfx::Input{};
    int vertices = 0;
    for (auto _ : state) {
        (void)ui::studio::gui_frame::begin(keys, 100, true);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(900, 700));
        ImGui::Begin("##dialogs", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ui::studio::story_dialogs::dialogs_tab({f.ws, &package, map, chosen, output});
        ImGui::End();
        ui::studio::gui_frame::end();
        vertices = ImGui::GetDrawData()->TotalVtxCount;
    }
    state.counters["vertices"] = vertices;
}

void BM_StudioDialogsFrame2MiB(benchmark::State& state) {
    dialogs_frame(state, std::size_t{2} << 20);
}
BENCHMARK(BM_StudioDialogsFrame2MiB)->Unit(benchmark::kMillisecond);

// Yardstick: the same frame at 20 KiB.
void BM_StudioDialogsYardstick20KiB(benchmark::State& state) {
    dialogs_frame(state, std::size_t{20} << 10);
}
BENCHMARK(BM_StudioDialogsYardstick20KiB)->Unit(benchmark::kMillisecond);

}  // namespace
