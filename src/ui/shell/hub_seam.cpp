#include "ui/shell/hub_seam.h"

#include <algorithm>

#include "hub/installed.h"
#include "hub/repair.h"
#include "hub/source.h"

namespace ui {

std::optional<std::filesystem::path> HubMapsSource::local_dir() const {
    return hub::local_dir();
}

std::vector<std::filesystem::path> HubMapsSource::damaged(const std::filesystem::path& hub) const {
    return hub::damaged_map_files(hub);
}

std::map<std::string, std::string> HubMapsSource::cached_langs(
    const std::filesystem::path& hub) const {
    return hub::cached_file_langs(hub);
}

void use_hub_maps_source() {
    static const HubMapsSource source;
    hub_maps::set_source(&source);
}

std::function<MapRepair()> HubSeam::map_check(const std::filesystem::path& folder) {
    return [folder] {
        const hub::Hub hub{folder, hub::Source::from_env()};
        const auto before = hub::damaged_map_files(folder);
        const hub::MapRepair repair = hub.repair_maps();
        const auto after = hub::damaged_map_files(folder);
        MapRepair out;
        for (const auto& path : before) {
            if (std::find(after.begin(), after.end(), path) == after.end())
                out.restored.push_back(path.string());
        }
        for (const auto& line : repair.failed) {
            if (!out.failure.empty()) out.failure += "; ";
            out.failure += line;
        }
        return out;
    };
}

}  // namespace ui
