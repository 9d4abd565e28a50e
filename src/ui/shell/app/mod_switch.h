// Switching the game to a mod (or back to the base game) while the menu
// keeps drawing: the "mod-switch" worker's job and its one answer. The App
// side (`App::choose_mod`, `poll_mod_switch`, `apply_mod`, `refresh_mods`)
// is in mod_switch.cpp.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "ka/install.h"
#include "ui/core/scenario_entry.h"

namespace ui {

// What the worker sends, once.
struct ModBuilt {
    // The mod's files were damaged and the hub could not restore them.
    struct RepairFailed {
        std::string text;
    };
    // The mod store could not switch.
    struct Failed {
        std::string text;
    };
    struct Built {
        std::vector<ScenarioEntry> scenarios;
        std::optional<ka::install::KaInstall> install;
        // Why the install could not be loaded, when it could not.
        std::string load_error;
        // The mod's damaged files were restored on the way.
        bool repaired = false;
    };
    std::variant<RepairFailed, Failed, Built> value;
};

// A switch under way: the worker's channel and the mod asked for (none: the
// base game).
struct ModSwitch {
    std::shared_ptr<base::Channel<ModBuilt>> rx;
    std::optional<std::string> requested;
};

// The worker's whole job: the mod put into use (restored by the hub once
// when it does not build), the install loaded again and its scenarios.
ModBuilt build_mod(const std::filesystem::path& hub_dir, const std::filesystem::path& base,
                   const std::optional<std::string>& id);

}  // namespace ui
