#include "ui/games/scenarios.h"

#include <algorithm>
#include <system_error>

#include "base/utf8.h"
#include "ka/install.h"
#include "ka/install/locate.h"
#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/save/folders.h"
#include "runtime/diag.h"
#include "runtime/local.h"

namespace ui {

namespace hub_maps {

namespace {

const Source DEFAULT;

constinit local::Local<const Source*> CURRENT{[] { return static_cast<const Source*>(nullptr); }};

// Equal component by component.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool damaged_file(const std::filesystem::path& file,
                  const std::vector<std::filesystem::path>& damaged) {
    return std::any_of(damaged.begin(), damaged.end(),
                       [&](const std::filesystem::path& d) { return same_path(d, file); });
}

}  // namespace

std::vector<std::filesystem::path> Source::list_dir(const std::filesystem::path& dir) const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_regular_file(type_ec)) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

const Source& source() {
    const Source* s = CURRENT.slot();
    return s ? *s : DEFAULT;
}

void set_source(const Source* source) {
    CURRENT.slot() = source;
}

}  // namespace hub_maps

i18n::Lang lang_of(std::optional<ka::map_lang::MapLang> lang) {
    return lang && *lang == ka::map_lang::MapLang::Russian ? i18n::Lang::Ru : i18n::Lang::En;
}

std::optional<ScenarioEntry> load_entry(const ka::install::MapEntry& map,
                                        std::optional<std::string_view> lang_hint) {
    auto loaded = map.load();
    if (!loaded) {
        diag::log(map.name + ": " + loaded.error().message());
        return std::nullopt;
    }
    const std::string file_name = map.path.filename().string();
    const std::string_view label =
        base::unicode::is_valid(file_name) ? std::string_view(file_name) : map.name;
    ScenarioEntry entry;
    const auto lang =
        ka::map_lang::language_of(lang_hint, ka::map_lang::of_scenario(*loaded), label);
    entry.lang = lang_of(lang);
    entry.lang_known = lang.has_value();
    entry.name = map.name;
    entry.path = map.path;
    entry.scenario = std::make_shared<const ka::kam::Scenario>(std::move(*loaded));
    return entry;
}

std::vector<ScenarioEntry> scenarios_of(const ka::install::KaInstall* install) {
    std::vector<ScenarioEntry> out;
    if (install) {
        const hub_maps::Source& hub = hub_maps::source();
        const auto dir = hub.local_dir();
        std::unique_ptr<hub_maps::Gate> gate = dir ? hub.gate(*dir) : nullptr;
        const bool gated = gate && gate->maps() > 0;
        std::unique_ptr<hub_maps::BaseMaps> base;
        if (gated) {
            if (const auto base_dir = ka::install::base_dir()) {
                if (auto listed = ka::install::list_maps(*base_dir)) base = hub.base_maps(*listed);
            }
        }
        for (const auto& map : install->maps) {
            auto entry = load_entry(map, std::nullopt);
            if (!entry) continue;
            // Without a base-map table every map counts as the base game's.
            entry->from_mod = gated && base && !base->is_base(map.path);
            out.push_back(std::move(*entry));
        }
    }
    auto hub = hub_entries(install);
    out.insert(out.end(), std::make_move_iterator(hub.begin()), std::make_move_iterator(hub.end()));
    return out;
}

std::vector<ScenarioEntry> hub_entries(const ka::install::KaInstall* install) {
    std::vector<ScenarioEntry> out;
    const hub_maps::Source& hub = hub_maps::source();
    const auto dir = hub.local_dir();
    if (!dir) return out;
    std::unique_ptr<hub_maps::Gate> gate = hub.gate(*dir);
    std::vector<std::filesystem::path> install_paths;
    if (install)
        for (const auto& map : install->maps) install_paths.push_back(map.path);
    const auto langs = hub.cached_langs(*dir);
    const auto damaged = hub.damaged(*dir);
    for (const auto& file : hub.list_dir(hub.maps_dir(*dir))) {
        if (hub_maps::damaged_file(file, damaged)) continue;
        const std::string file_name = file.filename().string();
        bool from_mod = false;
        if (gate) {
            const std::uint8_t group =
                gate->group(file_name, hub.install_has_same(file, install_paths));
            if (group == 2) continue;
            from_mod = group == 1;
        }
        std::optional<std::string_view> hint;
        const auto found = langs.find(rules::save::lower_full(file_name));
        if (found != langs.end()) hint = found->second;
        const ka::install::MapEntry map{file.stem().string(), file};
        auto entry = load_entry(map, hint);
        if (!entry) continue;
        entry->from_mod = from_mod;
        out.push_back(std::move(*entry));
    }
    return out;
}

std::shared_ptr<const rules::content::Content> ka_content_of(
    const ka::install::KaInstall* install, std::optional<std::string_view> data_prefix,
    std::optional<bool> impossible) {
    if (!install) return nullptr;
    auto content = rules::content::Content::from_ka_in(*install, data_prefix);
    if (impossible) content.set_price_percent(*impossible ? 100 : 120);
    return std::make_shared<const rules::content::Content>(std::move(content));
}

}  // namespace ui
