// What the load screen and the save lines ask of cloud saves; the screen's
// owner hands the cloud subsystem's answers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui::saves {

// One line of the Cloud tab: a group heading or a save of another device.
struct CloudLine {
    bool heading = false;
    std::string id;  // the cloud save's identifier (saves only)
    std::string title;
    std::string detail;
    std::uint64_t saved_at = 0;
    bool needs_newer = false;  // made by a newer program than this one
};

// The Cloud tab as the cloud worker last reported it.
struct CloudTab {
    std::vector<CloudLine> lines;
    bool reading = false;  // the list is still being read
    bool no_link = false;  // no connection to the cloud
    // A download that finished: its identifier and the file written.
    std::optional<std::pair<std::string, std::filesystem::path>> finished;
    std::optional<std::string> failed;       // the identifier of a failed download
    std::optional<std::string> downloading;  // a download under way
};

enum class CloudMark : std::uint8_t { InCloud, Waiting, OnlyHere, Unknown };

struct CloudJob {
    enum class Kind : std::uint8_t { Refresh, Download };
    Kind kind = Kind::Refresh;
    std::string id;  // Download: the cloud save
};

struct Cloud {
    virtual ~Cloud() = default;
    // Cloud saves are allowed at all.
    virtual bool allowed() = 0;
    virtual bool tab_shown() = 0;
    // The device a save came from; none for this device's own.
    virtual std::optional<std::string> side_of(const std::filesystem::path& save) = 0;
    virtual CloudMark mark_of(std::string_view path) = 0;
    // The worker's state; 2 while it sends.
    virtual std::uint8_t worker_state() = 0;
    // The listing's token, bumped with every new cloud listing.
    virtual std::uint64_t listed() = 0;
    virtual std::optional<CloudTab> tab(std::uint64_t token) = 0;
    virtual void submit(CloudJob job) = 0;
};

}  // namespace ui::saves
