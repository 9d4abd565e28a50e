/*
 * Works out which mod a save needs and what to offer for it. installed_matching finds installed
 * mods whose tables cover the wanted ids; need weighs that list against the mod recorded in the
 * save; offer turns the outcome into a choice, using the size from download_size. need and offer
 * work on their arguments alone, so the caller gathers the facts first.
 */
#include "hub/save_mod.h"

#include <algorithm>

#include "hub/catalog.h"
#include "hub/installed.h"
#include "hub/mods/layers.h"
#include "hub/plan.h"
#include "ka/install.h"

namespace hub::save_mod {

std::vector<std::string> installed_matching(const std::filesystem::path& hub_dir,
                                            const std::filesystem::path& base_dir,
                                            const Ids& wanted) {
    const Installed installed = read_installed(hub_dir);
    std::vector<std::string> out;
    // The record's map walks the ids in byte order.
    for (const auto& [id, entry] : installed.entries) {
        if (entry.kind != Kind::Mod) continue;
        const auto chain = mods::layer_chain(installed, id);
        // A mod whose layers or tables cannot be resolved is left out without an error, so one
        // broken mod does not hide the others.
        if (!chain) continue;
        const auto tables = ka::install::read_tables(base_dir, [&](std::string_view name) {
            return mods::layer_bytes(hub_dir, base_dir, *chain, name);
        });
        if (!tables) continue;
        Ids has;
        for (const auto& unit : tables->units) has.units.push_back(unit.global_index);
        for (const auto& item : tables->artefacts) has.items.push_back(item.global_index);
        if (covers(has, wanted)) out.push_back(id);
    }
    return out;
}

// Order and duplicates do not matter. Empty wanted lists are covered by anything, so
// installed_matching then returns each mod whose tables can be read.
bool covers(const Ids& has, const Ids& wanted) {
    const auto all_in = [](const std::vector<std::uint32_t>& in,
                           const std::vector<std::uint32_t>& want) {
        return std::all_of(want.begin(), want.end(), [&](std::uint32_t id) {
            return std::find(in.begin(), in.end(), id) != in.end();
        });
    };
    return all_in(has.units, wanted.units) && all_in(has.items, wanted.items);
}

Need need(const std::optional<rules::save::SaveMod>& recorded,
          const std::vector<std::string>& matching) {
    // A recorded mod wins over any match. Without one, a match counts only when it is the sole
    // one: two covering mods give Unknown, just as none does.
    if (recorded) return {Need::Recorded{*recorded}};
    if (matching.size() == 1) return {Need::OnlyMatch{matching.front()}};
    return {Need::Unknown{}};
}

Offer offer(const Need& need, bool installed, std::optional<std::uint64_t> size) {
    if (const auto* recorded = std::get_if<Need::Recorded>(&need.value)) {
        // Installed is tested before the size, so a mod that is already here is not offered as a
        // download even when its size is known.
        if (installed) return {Offer::UseInstalled{recorded->mod.id}};
        if (size) return {Offer::Download{recorded->mod.id, *size}};
        return {Offer::NotInCatalog{recorded->mod.id}};
    }
    if (const auto* only = std::get_if<Need::OnlyMatch>(&need.value))
        return {Offer::UseInstalled{only->id}};
    return {Offer::Unknown{}};
}

std::optional<std::uint64_t> download_size(const Catalog& catalog, const Installed& installed,
                                           std::string_view id, std::string_view lang) {
    const Entry* root = catalog.entry(id);
    if (root == nullptr || root->kind != Kind::Mod) return std::nullopt;
    // The plan leaves out requirements already installed, so they add nothing. A mod of 300 bytes
    // needing one of 200 and an installed one of 50 gives 500.
    const auto plan = plan_install(catalog, installed, id);
    if (!plan) return std::nullopt;
    std::uint64_t bytes = 0;
    for (const auto& planned : *plan) {
        const Entry* entry = catalog.entry(planned);
        if (entry == nullptr) return std::nullopt;
        for (const FileRef* file : entry->files_for(lang)) bytes += file->size;
    }
    return bytes;
}

}  // namespace hub::save_mod
