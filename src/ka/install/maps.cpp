/*
 * Lists the map files of a game folder and trims typed or stored map names down to their stem. The
 * listing goes through the overlay-aware lookup, so maps of a base install appear beside a mod's
 * own.
 */
#include "ka/install/maps.h"

#include <algorithm>
#include <system_error>

#include "base/text_case.h"
#include "ka/install/lookup.h"
#include "ka/kam.h"
#include "ka/text.h"

namespace ka::install {
namespace {

namespace fs = std::filesystem;

bool is_kam(std::string_view ext) {
    return base::ascii::lower(ext) == "kam";
}

}  // namespace

base::Result<kam::Scenario, KaError> MapEntry::load() const {
    return kam::Scenario::load(path);
}

base::Result<std::vector<MapEntry>, KaError> list_maps(const fs::path& folder) {
    auto maps = find(folder, "Maps_Rus");
    if (!maps) return base::err(std::move(maps.error()));
    auto entries = read_dir_overlaid(*maps);
    if (!entries) return base::err(std::move(entries.error()));
    std::vector<MapEntry> out;
    for (const fs::path& p : *entries) {
        const std::string ext = p.extension().native();
        // The extension includes its dot, hence substr(1). A file named just ".kam" has no
        // extension for std::filesystem and is skipped.
        if (ext.empty() || !is_kam(std::string_view(ext).substr(1))) continue;
        std::error_code ec;
        // With the error code, an entry that cannot be examined is left out instead of throwing.
        if (!fs::is_regular_file(p, ec)) continue;
        out.push_back({text::lossy_utf8(p.stem().native()), p});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const MapEntry& a, const MapEntry& b) { return a.name < b.name; });
    return out;
}

std::string map_stem(std::string_view name) {
    const std::string_view t = text::trim(name);
    // "x.kam" has 5 bytes and gives "x"; ".kam" has only 4 and stays whole.
    if (t.size() > 4 && t[t.size() - 4] == '.' && is_kam(t.substr(t.size() - 3)))
        return std::string(t.substr(0, t.size() - 4));
    return std::string(t);
}

}  // namespace ka::install
