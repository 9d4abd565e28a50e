/*
 * Brings the holiday files on disk in line with the catalogue's holiday record, downloading just
 * those whose size or digest does not match. Each download goes to a ".part" file beside its
 * destination and is renamed into place after its check passes. A failure ends the run but keeps
 * the files already placed, so a later run skips them and goes on with the rest.
 */
#include "hub/holiday.h"

#include <fmt/format.h>

#include <chrono>
#include <system_error>
#include <tuple>
#include <variant>
#include <vector>

#include "hub/catalog.h"
#include "hub/source.h"
#include "hub/validate.h"

namespace hub {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds REMOTE_GAP{400};

fs::path holiday_dir(const fs::path& hub_dir) {
    return hub_dir / "holiday";
}

}  // namespace

fs::path holiday_music_path(const fs::path& hub_dir) {
    return holiday_dir(hub_dir) / "menu.ogg";
}

fs::path holiday_hover_path(const fs::path& hub_dir) {
    return holiday_dir(hub_dir) / "hover.ogg";
}

fs::path holiday_sleigh_dir(const fs::path& hub_dir) {
    return holiday_dir(hub_dir) / "sleigh";
}

// Gives the number of files downloaded in this run, so 0 means that everything already matched.
base::Result<std::uint32_t, std::string> Hub::install_holiday(const HolidayRef& holiday) const {
    // The music has no file record of its own.
    const HolidayFile music{"menu.ogg", holiday.music, holiday.size, holiday.sha256, {}};
    // Each row holds the file record, its destination and its size cap; the music has the larger
    // cap.
    std::vector<std::tuple<HolidayFile, fs::path, std::uint64_t>> list;
    list.emplace_back(music, holiday_music_path(dir), HOLIDAY_MUSIC_CAP);
    if (holiday.hover) list.emplace_back(*holiday.hover, holiday_hover_path(dir), HOLIDAY_FILE_CAP);
    if (holiday.sleigh) {
        for (const HolidayFile& file : *holiday.sleigh)
            list.emplace_back(file, holiday_sleigh_dir(dir) / file.name, HOLIDAY_FILE_CAP);
    }
    const bool is_remote = std::holds_alternative<Source::Mirrors>(source.value) ||
                           std::holds_alternative<Source::Url>(source.value);

    std::uint32_t count = 0;
    for (const auto& [file, destination, cap] : list) {
        // `check_sum` gives a fault text or nothing; nothing means the copy on disk is already
        // right.
        if (!check_sum(destination, file.size, file.sha256, file.name)) continue;
        std::error_code ec;
        fs::create_directories(destination.parent_path(), ec);
        if (ec) return base::err(fmt::format("holiday: {}", ec.message()));
        fs::path part = destination;
        // Appends to the file name, so "menu.ogg" becomes "menu.ogg.part" in the same folder and
        // the later rename stays within one folder.
        part += ".part";
        FileRef ref;
        ref.path = file.path;
        ref.name = file.name;
        ref.sha256 = file.sha256;
        ref.mirrors = file.mirrors;
        ref.size = file.size;
        auto got = download_checked(
            ref, part, cap, file.size,
            [&](const fs::path& path) -> base::Result<void, std::string> {
                if (auto fault = check_sum(path, file.size, file.sha256, file.path))
                    return base::err(std::move(*fault));
                return {};
            });
        if (!got) {
            // The removal's own error is ignored; the download's error is the one reported.
            fs::remove(part, ec);
            return base::err(std::move(got.error()));
        }
        fs::rename(part, destination, ec);
        if (ec) return base::err(fmt::format("holiday: {}", ec.message()));
        // Pauses after a download from a remote source; files skipped above cost no wait.
        if (is_remote) wait(REMOTE_GAP);
        ++count;
    }
    return count;
}

}  // namespace hub
