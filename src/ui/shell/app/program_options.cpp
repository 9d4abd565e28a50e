/*
 * Answers the service interfaces of the options window, the load screen, the main menu and the
 * display follower by forwarding to the subsystems that own the state. The classes keep no fields
 * of their own, so an answer is whatever the subsystem says at the moment of the call. While a
 * cloud scene is staged the cloud rows are allowed regardless of the remote configuration, and
 * toggling, syncing and submitting jobs are dropped, so a staged picture does not start real cloud
 * work. Where the two sides have different types, the conversion is done here.
 */
#include "ui/shell/app/program_options.h"

#include "depth/fetch.h"
#include "depth/work.h"
#include "net/http/browser.h"
#include "net/remote_config/config.h"
#include "net/server_status/status.h"
#include "ui/bench/run.h"
#include "ui/cloud/store.h"
#include "ui/cloud_view/dialogs.h"
#include "ui/cloud_view/view.h"
#include "ui/core/snapshot.h"
#include "ui/core/switches.h"
#include "ui/dialogs/item_cards.h"
#include "ui/display/display_follow.h"
#include "ui/display/display_mode.h"
#include "ui/games/new_game/state.h"
#include "ui/games/saves/cloud.h"
#include "ui/games/saves_move/state.h"
#include "ui/hub/ads.h"
#include "ui/map/camera/camera.h"
#include "ui/map/ground/water.h"
#include "ui/map/living.h"
#include "ui/map/sky/daylight.h"
#include "ui/map/sky/holiday.h"
#include "ui/map/sky/mist.h"
#include "ui/menu/holiday_windows.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/options/options_state.h"
#include "ui/menu/promo.h"
#include "ui/session/app_load.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/holiday_start.h"
#include "ui/staging/staging.h"
#include "ui/telemetry/analytics.h"
#include "ui/telemetry/view.h"
#include "ui/trailer/player.h"
#include "ui/update/update_view.h"

namespace ui {

void ProgramOptions::saves_move_open() {
    saves_move::open_from_settings();
}

void ProgramOptions::bench_open() {
    bench::open_choosing();
}

bool ProgramOptions::language_list_asked() {
    return snapshot::open_language_list();
}

// The staged cloud scenes show the rows whatever the remote configuration says.
bool ProgramOptions::cloud_allowed() {
    return cloud_view::staged().has_value() || remote_config::cloud_allowed();
}

bool ProgramOptions::cloud_on() {
    return cloud_view::view().on;
}

bool ProgramOptions::cloud_account() {
    return cloud_view::view().has_account;
}

// Ignored while a cloud scene is staged, so a click on the staged row leaves the real setting as
// it was.
void ProgramOptions::cloud_toggle() {
    if (!cloud_view::staged()) cloud_view::toggle();
}

std::string ProgramOptions::cloud_state_line() {
    return cloud_view::view().state_text;
}

// The help text is looked up from the view's detail, while the state line beside it is the view's
// ready-made text.
std::optional<std::string> ProgramOptions::cloud_state_help() {
    return cloud_view::state_help(cloud_view::view().detail);
}

std::string ProgramOptions::cloud_space_line() {
    return cloud_view::view().space_text;
}

void ProgramOptions::cloud_sync_now() {
    if (!cloud_view::staged()) cloud_view::sync_now();
}

void ProgramOptions::cloud_open(std::uint8_t page) {
    cloud_view::open(page);
}

void ProgramOptions::count_hint() {
    analytics::with_tracker(
        [](telemetry::events::Tracker& t, telemetry::Hub& hub) { t.count_hint(hub); });
}

bool ProgramOptions::telemetry_consent() {
    return telemetry_view::consent_yes();
}

void ProgramOptions::telemetry_toggle() {
    telemetry_view::toggle_consent();
}

void ProgramOptions::telemetry_open(std::uint8_t page) {
    telemetry_view::open(page);
}

std::string ProgramOptions::update_status() {
    return update_view::status_label();
}

void ProgramOptions::update_check() {
    update_view::check_by_hand();
}

// MORVEK_VIEW_HORIZON when set, else the map's switch the settings last set.
std::uint8_t ProgramOptions::far_ground() {
    return world_view::far_ground_mode();
}

// Needs both the building cards switch and a count other than 0 from depth::unknown; with the
// switch off the count is not even asked for.
bool ProgramOptions::depth_wanted() {
    return ka_art::building_cards_on::ON.get() && depth::unknown() != 0;
}

// The phase's enum value goes out as a plain number, so reordering the phases changes what the
// options window receives.
std::uint8_t ProgramOptions::depth_status() {
    return static_cast<std::uint8_t>(depth::fetch::status().phase);
}

std::uint32_t ProgramOptions::depth_percent() {
    return depth::fetch::status().percent;
}

void ProgramOptions::depth_start() {
    depth::fetch::start();
}

bool ProgramCloud::allowed() {
    return cloud_view::staged().has_value() || remote_config::cloud_allowed();
}

bool ProgramCloud::tab_shown() {
    return cloud_view::cloud_tab_shown();
}

// An empty device name means no side to tell of, and becomes nullopt so that the caller need not
// test for an empty string.
std::optional<std::string> ProgramCloud::side_of(const std::filesystem::path& save) {
    auto side = cloud_store::side_of(save);
    if (side.device.empty()) return std::nullopt;
    return side.device;
}

// Only the first half of the store's pair is used here; worker_state reads the second. The store's
// codes 0, 1 and 2 have a mark each, and a code added there shows as Unknown until it gets a case
// here.
saves::CloudMark ProgramCloud::mark_of(std::string_view path) {
    switch (cloud_store::mark_of(std::string(path)).first) {
        case 0:
            return saves::CloudMark::InCloud;
        case 1:
            return saves::CloudMark::Waiting;
        case 2:
            return saves::CloudMark::OnlyHere;
        default:
            return saves::CloudMark::Unknown;
    }
}

// The worker's state comes with the mark of a path, so an empty path is passed and the mark half
// of the answer is dropped.
std::uint8_t ProgramCloud::worker_state() {
    return cloud_store::mark_of({}).second;
}

std::uint64_t ProgramCloud::listed() {
    return cloud_store::listed();
}

// Rebuilds the view's tab in the load screen's types, keeping the order of the lines. A device
// becomes a heading line with only a title; the saves after it become ordinary lines. The result
// always holds a value, even when the tab has no lines.
std::optional<saves::CloudTab> ProgramCloud::tab(std::uint64_t token) {
    const cloud_view::CloudTab from = cloud_view::cloud_tab(token);
    saves::CloudTab to;
    for (const auto& line : from.lines) {
        saves::CloudLine out;
        if (const auto* device = std::get_if<cloud_view::Device>(&line)) {
            out.heading = true;
            out.title = device->heading;
        } else {
            // A line that is not a Device has to be a Save: std::get throws on any other
            // alternative, so a new kind of line needs its own branch above.
            const auto& save = std::get<cloud_view::Save>(line);
            out.id = save.id;
            out.title = save.title;
            out.detail = save.map;
            out.saved_at = save.saved_at;
            out.needs_newer = save.too_new;
        }
        to.lines.push_back(std::move(out));
    }
    to.reading = from.loading;
    to.no_link = from.offline;
    // Finished stays at its default unless a download has completed, so the caller can tell the
    // two apart.
    if (from.downloaded) to.finished = {from.downloaded->first, from.downloaded->second};
    to.failed = from.download_failed;
    to.downloading = from.downloading;
    return to;
}

// Any kind other than Download is sent as a Refresh, so a new job kind needs its own case here.
// Only a download carries the save's id.
void ProgramCloud::submit(saves::CloudJob job) {
    if (cloud_view::staged()) return;
    cloud_store::submit(job.kind == saves::CloudJob::Kind::Download
                            ? cloud::Job::download(job.id)
                            : cloud::Job(cloud::Job::Kind::Refresh),
                        true);
}

bool ProgramMenu::holiday_on() {
    return holiday::ON.slot();
}

bool ProgramMenu::holiday_mod_running() {
    return holiday::MOD_RUNNING.slot();
}

bool ProgramMenu::holiday_cheap() {
    return holiday::CHEAP.slot();
}

bool ProgramMenu::snowfall() {
    return display::map_switches().snowfall;
}

bool ProgramMenu::greeting_open() {
    return holiday_windows::GREETING.slot();
}

void ProgramMenu::greeting_window() {
    holiday_windows::greeting_window();
}

std::optional<std::string> ProgramMenu::loader_label() {
    return holiday_start::loader_label();
}

// Draws nothing when no promotion is to be shown. The updater's state is passed along as a flag,
// true only in its Installed status, and this object goes with it as the services the menu may
// call.
void ProgramMenu::promotion(float row_y) {
    const auto promo = ads::shown_promo();
    if (!promo) return;
    const bool update_waiting = update_view::API.slot().status().is<update::Status::Installed>();
    main_menu::promotion(
        {promo->url, promo->tag, promo->caption_ru, promo->caption_en, promo->picture}, row_y,
        update_waiting, *this);
}

void ProgramMenu::update_line() {
    update_view::title_line();
}

// The cloud client's link code is its published state's (0 while it does not run).
std::uint8_t ProgramMenu::server_mark() {
    // The snapshot may be null, so it is tested before its state is read. The link, the telemetry
    // permission and the presence of an account together make the mark, and a mark without a menu
    // status comes out as 0.
    const auto shared = cloud_store::snapshot();
    const std::uint8_t link = shared ? static_cast<std::uint8_t>(shared->state) : 0;
    return main_menu::menu_status(server_status::mark(remote_config::telemetry_allowed(),
                                                      cloud_store::has_account(), link))
        .value_or(0);
}

bool ProgramMenu::open_mod_list() {
    return snapshot::open_mod_list();
}

void ProgramMenu::open_in_browser(std::string_view url) {
    (void)update::open_in_browser(url);
}

// Another mod's scenarios start the list from its top.
void ProgramMenu::reset_scenario_pick() {
    // The three go together: a kept map or scroll offset would belong to the previous mod's list.
    new_game::PICKED.slot() = 0;
    new_game::PICKED_MAP.slot().reset();
    new_game::SCROLL.slot() = 0.0f;
}

bool ProgramBar::open_mod_list() {
    return snapshot::open_mod_list();
}

void use_program_hooks() {
    dialog::use_item_cards();
}

std::optional<display::FrameSize> ProgramNeighbours::phone_trailer() {
    return trailer::phone_frame();
}

std::optional<mist::MistMode> ProgramNeighbours::mist_env() {
    return mist::env_mode::ENV.get();
}

std::optional<lights::Quality> ProgramNeighbours::light_quality_env() {
    return daylight::ENV_QUALITY.get();
}

bool ProgramNeighbours::water_env() {
    return water::ENV_ON.get();
}

bool ProgramNeighbours::living_env() {
    return living::ENV_ON.get();
}

// A staged snapshot is recognised by its having a size.
bool ProgramNeighbours::staged() {
    return snapshot::size().has_value();
}

void ProgramNeighbours::keep_mode(double now, display::DisplayMode wanted) {
    // A shot records the window at the size it was opened with: neither the
    // player's window mode nor the start-up nudges may resize it mid-shot.
    if (trailer::shot_run()) return;
    display::keep_mode(now, wanted);
}

}  // namespace ui
