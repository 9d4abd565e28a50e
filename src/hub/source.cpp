/*
 * Decides where hub data comes from and where it is kept locally. The environment is read in
 * from_env and local_dir, while from_setting holds the rules for the text itself and can be called
 * without touching the environment. Mirror addresses are ordered by mirror_order, whose first
 * entry also serves as the label of a Mirrors source.
 */
#include "hub/source.h"

#include <cstdlib>
#include <utility>

#include "base/overload.h"
#include "base/utf8.h"
#include "net/mirror/pauses.h"
#include "net/remote_config/config.h"
#include "runtime/platform.h"

namespace hub {

Source Source::from_env() {
    std::optional<std::string_view> setting;
    if (const char* value = std::getenv("MORVEK_HUB")) {
        if (base::unicode::is_valid(value)) setting = value;
    }
    return from_setting(setting, std::getenv("MORVEK_SNAPSHOT") != nullptr);
}

Source Source::from_setting(std::optional<std::string_view> setting, bool snapshot) {
    const std::string_view text = setting ? base::unicode::trim(*setting) : std::string_view{};
    // The snapshot flag matters only for a blank setting; any other text overrides it.
    if (text.empty()) return snapshot ? Source{Mock{}} : Source{Mirrors{}};
    if (text == "mock") return Source{Mock{}};
    // The comparison is exact, as for "mock" above: "Mock" or an upper-case scheme falls through
    // and becomes a folder path.
    if (text.size() >= 8 && text.starts_with("https://")) {
        std::string_view base = text;
        while (base.ends_with('/')) base.remove_suffix(1);
        return Source{Url{std::string(base)}};
    }
    return Source{Folder{std::filesystem::path(text)}};
}

std::string Source::label() const {
    return std::visit(base::Overload{
                          [](const Mirrors&) { return mirrors_primary(); },
                          [](const Url& url) { return url.base; },
                          [](const Folder& folder) { return folder.path.string(); },
                          [](const Mock&) { return std::string("mock"); },
                      },
                      value);
}

std::optional<std::filesystem::path> local_dir() {
    // An empty variable counts as unset and falls back to the platform folder.
    if (const char* dir = std::getenv("MORVEK_HUB_DIR"); dir != nullptr && *dir != '\0') {
        return std::filesystem::path(dir);
    }
    auto app = platform::app_dir();
    if (!app) return std::nullopt;
    return *app / "hub";
}

std::filesystem::path maps_dir(const std::filesystem::path& hub_dir) {
    return hub_dir / "maps";
}

std::vector<std::string> mirror_order() {
    auto [usable, held] = mirror::usable_first(remote_config::hub());
    // Held addresses stay in the list as a last resort. With A, B, C configured and A held, the
    // order is B, C, A.
    for (auto& address : held) usable.push_back(std::move(address));
    return usable;
}

std::string mirrors_primary() {
    auto order = mirror_order();
    return order.empty() ? std::string() : std::move(order.front());
}

}  // namespace hub
