// The missing-mod state of a save that failed to load because it lacks
// units or items: which mod it needs, what the box offers for it, the
// "lacking-check" and "lacking-download" workers' channels, and the texts
// of the box it fills (`ui::saves::LackingBox`). The app keeps one while its
// load-failure message is up; its operations on it are the app's
// (src/ui/shell/app/lacking.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "hub/save_mod.h"
#include "rules/save/format.h"
#include "ui/games/saves/failure_box.h"

namespace ui::lacking {

using CheckRx = std::shared_ptr<base::Channel<std::vector<std::string>>>;
using DownloadRx = std::shared_ptr<base::Channel<base::Result<void, std::string>>>;

struct Lacking {
    // The "lacking-check" worker's answer: the installed mods covering the
    // save; none once taken (or never started).
    CheckRx check;
    // The "lacking-download" worker's answer; none when no download runs.
    DownloadRx download;
    std::string save;  // the path of the save that failed to load
    std::string name;  // its shown name
    std::string ids;   // the missing ids as one text
    // The needed mod's title in the interface language; empty for the
    // unnamed offer.
    std::string title;
    std::optional<std::string> message;
    std::optional<std::string> error;  // the last download or switch failure
    // None while the check runs.
    std::optional<hub::save_mod::Need> need;
    hub::save_mod::Offer offer{hub::save_mod::Offer::Unknown{}};
    bool confirm = false;    // the download question is shown
    bool preparing = false;  // the app switches to the mod for this save

    // The message of the offer: for using or downloading a named mod.
    void refresh_message();

    // The state of a save that failed to load for lacking units or items:
    // the mod the save names, else "lacking-check" started over the hub and
    // base folders (both needed), else no mod at all.
    static Lacking of_load(const std::string& save, const rules::save::SaveError& error,
                           const std::optional<std::filesystem::path>& hub_dir,
                           const std::optional<std::filesystem::path>& base_dir);

    // A filled box for scene staging: the save's file name, a sample name
    // from it, three missing units (104, 105, 106) and an item (35), the
    // offer, title and question flag, no workers, no need.
    static Lacking scene(const std::string& save, hub::save_mod::Offer offer, std::string title,
                         bool question);
};

// The id a use or download offer names; none for the others.
const std::string* offered_id(const hub::save_mod::Offer& offer);

// Starts "lacking-download": installs the mod with its requirements into
// the hub folder from the cached catalogue, in the interface language of
// now; none when the thread cannot start.
DownloadRx start_download(const std::filesystem::path& hub_dir, const std::string& id);

// Starts "lacking-check" over the hub and base folders for the wanted ids;
// none when the thread cannot start.
CheckRx start_check(const std::filesystem::path& hub_dir, const std::filesystem::path& base_dir,
                    hub::save_mod::Ids wanted);

// The megabytes of a byte count, one decimal and a point in every locale.
std::string megabytes(std::uint64_t bytes);

// The box as the state gives it; `switching` tells whether the app's mod
// switch is still working.
saves::LackingBox box_of(const std::optional<Lacking>& state, bool switching);

}  // namespace ui::lacking
