#include <algorithm>
#include <array>

#include "ui/staging/overlay.h"
#include "ui/staging/scenes.h"

namespace ui::snapshot {

namespace {

Staged fonts(App&, Args) {
    FONTS_SCENE.slot() = true;
    return {};
}

Staged replay(App& app, Args args) {
    return stage_replay(app, args.empty() ? std::nullopt : std::optional(args[0]));
}

Staged watch(App& app, Args args) {
    return stage_watch(app, args.empty() ? std::nullopt : std::optional(args[0]));
}

// In alphabetical order.
constexpr std::array<Scene, 3> SCENES{{
    {"fonts", fonts, nullptr},
    {"replay", replay, nullptr},
    {"watch", watch, nullptr},
}};

}  // namespace

std::span<const Scene> scenes() {
    return SCENES;
}

const Scene* scene_named(std::string_view name) {
    for (const Scene& s : SCENES)
        if (s.name == name) return &s;
    return nullptr;
}

std::vector<std::string_view> segments(std::string_view text) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t at = text.find(':');
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return out;
        text.remove_prefix(at + 1);
    }
}

base::Result<std::size_t, std::string> index_of(const std::vector<ScenarioEntry>& list,
                                                std::string_view name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return i;
    return base::err("no map " + std::string(name) + " in the install");
}

Staged try_stage(App& app, std::string_view text) {
    const std::vector<std::string_view> parts = segments(text);
    const std::string_view name = parts.front();
    const Scene* scene = scene_named(name);
    if (scene && scene->menu) return scene->menu(app, Args(parts).subspan(1));
    if (parts.size() < 2) return base::err(std::string("no map named"));
    const std::string_view map = parts[1];
    if (name == "classes") return stage_classes(app, map);
    auto game = staged_game(app, map);
    if (!game) return base::err(game.error());
    common_parameters(app, *game);
    if (!scene || !scene->map) return base::err("unknown scene " + std::string(name));
    auto screen = scene->map(app, *game, Args(parts).subspan(2));
    if (!screen) return base::err(screen.error());
    finish_map_scene(app, std::move(*game), std::move(*screen));
    return {};
}

}  // namespace ui::snapshot
