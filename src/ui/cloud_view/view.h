// The cloud rows of the options window and the load screen's cloud tab: the
// texts made from the cloud worker's published state, and the row actions
// that hand jobs to the store. Nothing here keeps state between frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cloud/api.h"
#include "cloud/worker.h"
#include "wire/cloud.h"

namespace ui::cloud_view {

namespace wire = morvek_wire::cloud;

struct View {
    std::string state_text;
    std::string space_text;
    std::optional<std::string> link_code;
    std::uint64_t link_until = 0;       // Unix seconds; with `link_code` only
    std::optional<std::string> detail;  // in SyncFailed only
    bool on = false;
    bool has_account = false;
};

struct Device {
    std::string heading;
    bool operator==(const Device&) const = default;
};
struct Save {
    std::string title;
    std::string map;
    std::string id;
    std::uint64_t saved_at = 0;
    bool too_new = false;
    bool operator==(const Save&) const = default;
};
using CloudLine = std::variant<Device, Save>;

struct CloudTab {
    std::vector<CloudLine> lines;
    std::optional<std::string> downloading;
    std::optional<std::pair<std::string, std::string>> downloaded;
    std::optional<std::string> download_failed;
    bool loading = false;
    bool offline = false;
};

// The worker's state as the state line reads it; none before the worker.
struct WorkerState {
    cloud::CloudState state = cloud::CloudState::NoAccount;
    std::optional<std::uint64_t> synced_at;
};

// MORVEK_SNAPSHOT with MORVEK_SCENE_CLOUD: its value.
std::optional<std::string> staged();

View view();
std::string state_line(bool on, const std::optional<WorkerState>& state,
                       const std::optional<cloud::api::CloudError>& last_error);
// "Using {used} of 20 MB", used in MiB with one decimal; "Off" when off.
std::string space_line(bool on, std::uint64_t used_bytes);
std::string failure_detail(const std::optional<cloud::api::CloudError>& last_error);
std::string state_help(const std::optional<std::string>& detail);
// "HH:MM" of the local time of day; UTC on the pinned clocks.
std::string hhmm(std::int64_t secs);

void toggle();
void sync_now();

bool cloud_tab_shown();
// The tab for the list stamp taken when it opened.
CloudTab cloud_tab(std::uint64_t stamp);
// The tab made from the worker's published state.
CloudTab tab_of(const cloud::Shared& shared, std::uint64_t stamp);
// The other devices' saves, newest first under their devices' headings.
std::vector<CloudLine> cloud_lines(const std::vector<wire::SaveEntry>& offers,
                                   const std::vector<wire::SaveEntry>& too_new);
wire::SaveEntry canned_entry(std::string id, std::string device_id, std::string device,
                             std::string name, std::string map, wire::SaveKind kind,
                             std::uint64_t saved_at, std::string morvek);
// The staged tab's sample list, before `cloud_lines`: three offers and one
// entry written by a newer program.
std::pair<std::vector<wire::SaveEntry>, std::vector<wire::SaveEntry>> sample_list();

}  // namespace ui::cloud_view
