// The studio's start page, shown when the studio is entered without a
// package: the packages opened lately, opening a package folder through the
// desktop's folder dialog (run on the thread "studio-folder-picker" and
// polled once a frame), the example package, and the form that creates a
// new package. Each frame's pass answers nothing, back to the menu, or a
// folder to open. UI thread only, but for the dialog's thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "settings/settings.h"

namespace ui::studio::start {

// The recent list's length.
inline constexpr std::size_t RECENT = 8;
// The example package's folder, under the working folder.
inline constexpr std::string_view EXAMPLE = "examples/packs/seraya-gavan";

// A path as shown: its bytes with every stray byte read as U+FFFD.
std::string displayed(const std::filesystem::path& path);
// "YYYY-MM-DD HH:MM" in UTC of whole seconds since 1970.
std::string when(std::uint64_t seconds);

// Puts `folder` at the top of the recent list, opened at `now` (seconds
// since 1970), each path once and at most RECENT entries. The path is kept
// as its bytes, so a folder whose name is not UTF-8 opens again.
void remember(std::vector<audio::RecentPackage>& recent, const std::filesystem::path& folder,
              std::uint64_t now);
// The same at the system clock's time.
void remember(std::vector<audio::RecentPackage>& recent, const std::filesystem::path& folder);

// One recent package as the page shows it.
struct Entry {
    std::filesystem::path path;
    std::string name;      // the folder's last name, or the whole path
    std::size_t maps = 0;  // folders under maps/ holding a map.toml
    std::uint64_t opened = 0;
};

// What a frame's pass answers.
struct Answer {
    enum class Kind : std::uint8_t { None, Back, Open } kind = Kind::None;
    std::filesystem::path folder;  // for Open
    bool operator==(const Answer&) const = default;
};

// What a folder dialog gives: a folder, none for a cancel, or why it could
// not be shown.
using Picked = base::Result<std::optional<std::filesystem::path>, std::string>;

struct StartPage {
    std::uint8_t picking = 0;  // the running dialog is for 0 opening, 1 choosing where
    std::shared_ptr<base::Channel<Picked>> picker;
    std::string name = "my-package";
    std::vector<Entry> entries;
    std::optional<std::filesystem::path> where;
    std::optional<std::string> error;
    std::optional<std::filesystem::path> example;
    bool show_form = false;

    // The page over the recent list: its entries whose folder still holds
    // a package.toml, the home folder as where, and the example when found.
    static StartPage with_recent(const std::vector<audio::RecentPackage>& recent);

    // Starts a folder dialog titled `title` for `purpose`; an earlier
    // dialog's answer is then dropped.
    void start_pick(std::uint8_t purpose, std::string_view title);
    // Takes in the running dialog's answer, when it came: the folder to
    // open, when one was picked for that.
    std::optional<std::filesystem::path> take_pick();

    // One frame of the page inside the studio's toolkit frame, no wider
    // than `max_width`: takes in the dialog, draws, answers.
    Answer pass(float max_width);
};

}  // namespace ui::studio::start
