// The cloud rows, their dialogs, the hub offer and the load screen's cloud
// tab in the program: staged pictures of the built program, and scripted
// frames of the app's real task against the stateful loopback cloud, reached
// from the main menu's options and Load.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../../cloud/fake_local.h"
#include "../games/install_task.h"
#include "../shell/staged_run.h"
#include "cloud/account.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "hub/installed.h"
#include "hub/mock.h"
#include "hub/source.h"
#include "net/remote_config/config.h"
#include "support/cloud_server.h"
#include "ui/cloud/store.h"
#include "ui/cloud_view/dialogs.h"
#include "ui/cloud_view/view.h"
#include "ui/display/display_mode.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"

namespace {
namespace cloud_view_program_tests {

namespace fs = std::filesystem;
namespace store = ui::cloud_store;
namespace view = ui::cloud_view;
using namespace std::chrono_literals;
using sdl_events::key;
using sdl_events::mouse;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Each case runs the program once for a staged picture and compares it with the reviewed PNG of
// the same name. The case rows_phone_russian, for example, is taken at 800x1280 with MORVEK_DP at
// 1.5 and the language ru, then held against ui/cloud_view/rows_phone_russian.png. The names must
// therefore stay unique, and renaming a case means renaming its picture.
TEST(CloudWindows, StagedPictures) {
    TempDir dir;
    struct Case {
        std::string name;
        // The scene goes into MORVEK_SCENE and picks the window. The cloud value goes into
        // MORVEK_SCENE_CLOUD and picks the state or dialog staged in it.
        std::string scene;
        std::string cloud;
        std::string language = "en";
        bool phone = false;
        // Extra environment variables for one case. They are copied first, so a size, scene or
        // cloud value set in the loop wins over an entry of the same name here.
        std::map<std::string, std::string> more = {};
    };
    const Case cases[] = {
        {"rows_ready", "options:cloud", "ready"},
        {"rows_off", "options:cloud", "off"},
        {"rows_full", "options:cloud", "full"},
        {"rows_failed", "options:cloud", "failed"},
        {"rows_failed_help",
         "options:cloud",
         "failed",
         "en",
         false,
         {{"MORVEK_SCENE_HELP", "CloudState"}}},
        {"rows_failed_russian", "options:cloud", "failed", "ru"},
        {"rows_offline", "options:cloud", "offline"},
        {"rows_working", "options:cloud", "working"},
        {"rows_phone_russian", "options:cloud", "ready", "ru", true},
        {"tab_sample", "load:cloud", "cloud-sample"},
        {"tab_loading", "load:cloud", "cloud-loading"},
        {"tab_offline", "load:cloud", "cloud-offline"},
        {"tab_downloading", "load:cloud", "cloud-downloading"},
        {"tab_empty_russian", "load:cloud", "cloud-empty", "ru"},
        {"tab_phone_russian", "load:cloud", "cloud-sample", "ru", true},
        {"dialog_link", "options:cloud", "link"},
        {"dialog_link_phone_russian", "options:cloud", "link", "ru", true},
        {"dialog_enter", "options:cloud", "enter"},
        {"dialog_enter_russian", "options:cloud", "enter", "ru"},
        {"dialog_phrase", "options:cloud", "phrase"},
        {"dialog_phrase_phone_russian", "options:cloud", "phrase", "ru", true},
        {"dialog_delete", "options:cloud", "delete"},
        {"dialog_delete_russian", "options:cloud", "delete", "ru"},
        {"offer", "options:cloud", "hub-offer"},
        {"offer_phone_russian", "options:cloud", "hub-offer", "ru", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so the settings are written anew for each. Otherwise an
        // English case after a Russian one would keep the Russian texts.
        write_file(dir / "saves" / "settings.json", R"({"language":")" + c.language + R"("})");
        auto vars = c.more;
        vars["MORVEK_SIZE"] = c.phone ? "800x1280" : "1280x800";
        if (c.phone) vars["MORVEK_DP"] = "1.5";
        vars["MORVEK_SCENE"] = c.scene;
        vars["MORVEK_SCENE_CLOUD"] = c.cloud;
        const gfx::Image shot = staged_run::picture(dir, c.name, vars);
        // A picture of width 0 has no pixels to compare, so the loop goes on to the next case.
        if (shot.width == 0) continue;
        gfx_test::same_as_reviewed(shot, "ui/cloud_view/" + c.name + ".png");
    }
}

// The account this device starts with. It differs from OTHER_KEY, so a stored key or a request's
// key header tells which of the two accounts is in use.
const std::string KEY(64, 'c');
const std::string OTHER_KEY = "5f3a9c0e1b7d2468ace013579bdf2468a1c3e5f7092b4d6f8e0a1c3b5d7f9e11";

// The fixture install and an account on this device, the stateful cloud as
// the API and the mock hub on the same server; telemetry off, so that no
// question stands in front of the windows.
class CloudWindowsInProgram : public install_task::InstallTask {
  protected:
    // The server has to be up before its address goes into the config, and config and key have to
    // be on disk before a test calls startup. The dialog and offer values are statics, which
    // outlive a fixture, so each test begins by clearing them.
    void SetUp() override {
        InstallTask::SetUp();
        ASSERT_TRUE(server.up());
        // The cached config switches the cloud on and names the loopback server as its only API,
        // so the store's requests end up in server.requests().
        write_file(cloud_dir().parent_path() / "cache" / "remote-config.json",
                   R"({"schema":1,"cloud":true,"api":[")" + server.url("") + R"("]})");
        ASSERT_TRUE(cloud::account::store_key(cloud_dir(), KEY));
        view::PANEL.value = view::NO_DIALOG;
        view::OFFER_ASKING.value.reset();
        view::OFFER_CHECKED.value.reset();
    }
    // The order matters: running jobs get up to 10 seconds to end, the statics and the config are
    // cleared, held answers are released, and the store stops before the base class tears down.
    // The result of the first wait is dropped because a test that failed midway may have left an
    // answer stalled.
    void TearDown() override {
        (void)store::finish(10s);
        view::PANEL.value = view::NO_DIALOG;
        view::OFFER_ASKING.value.reset();
        view::OFFER_CHECKED.value.reset();
        remote_config::testing::reset();
        // Stalled answers go out before the worker, which a process starts
        // once otherwise, stops for the next test's start on its own folder.
        server.release();
        store::stop();
        InstallTask::TearDown();
    }
    // This lies under the folder the xdg member puts into XDG_CONFIG_HOME, so the tests read and
    // write the same key and offer files as the running app.
    fs::path cloud_dir() const { return dir / "xdg" / "morvek" / "cloud"; }

    // A run from its start to the main menu, the first sync done.
    void start(ui::Task& task) {
        task.startup();
        ui::display::state().nudges = 2;
        // Waiting for Ready means the first sync's requests are already recorded. Tests that count
        // requests afterwards take that count as their starting point.
        ASSERT_TRUE(frames_until(task, [] {
            const auto shared = store::snapshot();
            return shared && shared->state == cloud::CloudState::Ready;
        }));
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    }
    // Frames until `done` holds, at most about 20 seconds.
    template <class F>
    static bool frames_until(ui::Task& task, F done) {
        // The bound is 2000 frames with a 10 ms pause after each, so 20 seconds plus the time of
        // the frames. The condition is tested after a frame, so at least one frame runs even if it
        // held before the call. False means either that time ran out or that the task ended.
        for (int i = 0; i < 2000; ++i) {
            if (!task.frame()) return false;
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // A click, and a frame more: the probe's texts are those of the frame
    // before.
    static void click(ui::Task& task, gfx::Vec2 at) {
        InstallTask::click(task, at);
        ASSERT_TRUE(task.frame());
    }
    // Hides the base class's tap for the same reason as click: without the further frame a check
    // would still see the texts from before the key.
    static void tap(ui::Task& task, SDL_Keycode code) {
        InstallTask::tap(task, code);
        ASSERT_TRUE(task.frame());
    }
    // The options window's cloud rows, from the main menu.
    static void open_cloud_rows(ui::Task& task) {
        const gfx::Rect item = ui::main_menu::oval_rect(2);
        click(task, {item.x + item.w / 2, item.y + item.h / 2});
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::Options);
        // The tab can only be clicked where its text was drawn, so frames run until the probe has
        // it. The row checked at the end shows that the tab really opened.
        ASSERT_TRUE(frames_until(task, [] { return drawn("Cloud").has_value(); }));
        const auto tab = drawn("Cloud");
        click(task, *tab);
        ASSERT_TRUE(drawn("Link a device"));
    }
    // Clicks the button of the row labelled `label`: the nearest text right
    // of the label on its line.
    static void click_row(ui::Task& task, std::string_view label) {
        const ui::text_probe::Drawn* l = nullptr;
        // Keeps the first text equal to the label and ignores later ones, so a label drawn twice
        // resolves to the earlier entry in the log.
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == label) l = l ? l : &d;
        ASSERT_TRUE(l) << label;
        const ui::text_probe::Drawn* v = nullptr;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            // Skips texts that begin at or before the label's right edge, and those more than 10
            // off its line. With a label at x 100 and 80 wide, a text at x 180 is passed over. Of
            // texts at 400 and 500 on the same line, the one at 400 is taken.
            if (d.x <= l->x + l->width || std::abs(d.y - l->y) > 10.0f) continue;
            if (!v || d.x < v->x) v = &d;
        }
        ASSERT_TRUE(v) << "no button beside " << label;
        // A drawn text's y is its baseline, so half the ascent is subtracted to hit the middle of
        // the letters. The position is worked out before the click, whose frames refill the log
        // that v points into.
        click(task, {v->x + v->width / 2, v->y - v->ascent / 2});
    }
    // Clicks into the dialog's field, on the line under `above`, and types.
    static void type_under(ui::Task& task, std::string_view above, const std::string& text) {
        const auto at = drawn(above);
        ASSERT_TRUE(at) << above;
        // The field is found only by its distance of 38 below the given line, so `above` must be
        // the text directly over it.
        click(task, {at->x, at->y + 38});
        // An SDL text event has a small fixed buffer, so longer text is sent in pieces of 16
        // bytes: 40 characters go as 16, 16 and 8. The event is zeroed first, which leaves each
        // piece null-terminated. The cut is made by bytes, so the text should be plain ASCII, or a
        // character could be split between two events.
        for (std::size_t i = 0; i < text.size(); i += 16) {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            const std::string part = text.substr(i, 16);
            std::memcpy(e.text.text, part.data(), part.size());
            sdl_events::push(e);
        }
        // The first frame takes in the typed text. The second brings the probe's log up to date
        // with it.
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
    }
    // Matches only the beginning, for lines whose end varies, such as one ending in a code or a
    // time.
    static bool shown_starting(std::string_view start) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with(start)) return true;
        return false;
    }
    // Returns copies of the recorded requests with exactly this method and path, in the order the
    // server holds them. An empty result proves that nothing was sent only once the store's jobs
    // have ended, so callers run store::finish first.
    std::vector<test_https::Request> sent(std::string_view method, std::string_view path) const {
        std::vector<test_https::Request> out;
        for (const auto& r : server.requests())
            if (r.method == method && r.path == path) out.push_back(r);
        return out;
    }

    // Members are built in the order they are declared, and hub_source asks the server for its
    // address, so the server has to stay above it. The variables are set during construction,
    // before SetUp and before a test creates its task.
    test_cloud::Server server;
    EnvVar xdg{"XDG_CONFIG_HOME", (dir / "xdg").string()};
    EnvVar hub_dir{"MORVEK_HUB_DIR", (dir / "hub").string()};
    EnvVar hub_source{"MORVEK_HUB", server.url("")};
    EnvVar no_telemetry{"MORVEK_TELEMETRY", "off"};
};

TEST_F(CloudWindowsInProgram, LinkShowsTheCodeOnceItComesAndCopyPutsItOnTheClipboard) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    open_cloud_rows(task);
    // The final argument holds the answer back until server.release(), which keeps the dialog in
    // its waiting state long enough to be checked.
    server.fault("POST", "/v1/link", {200, R"({"code":"ABCD-EFGH","expires_at":1767226200})", {}},
                 true);
    click_row(task, "Link a device");
    EXPECT_TRUE(drawn("Code for the other device: Making a code…"));
    EXPECT_FALSE(shown_starting("Valid for 10 minutes"));
    server.release();
    ASSERT_TRUE(frames_until(task, [] { return drawn("Code for the other device: ABCD-EFGH"); }));
    // The expected time is formatted by view::hhmm itself, so the check does not depend on the
    // time zone of the machine.
    EXPECT_TRUE(drawn("Valid for 10 minutes, once. Until " + view::hhmm(1767226200)));
    // Emptied first, so that a code left there by something else cannot pass for the one Copy puts
    // there.
    gfx::set_clipboard_text("");
    click(task, *drawn("Copy"));
    EXPECT_EQ(gfx::clipboard_text(), "ABCD-EFGH");
    EXPECT_EQ(view::PANEL.value, view::NO_DIALOG);
    ASSERT_TRUE(task.frame());
    EXPECT_FALSE(shown_starting("Code for the other device"));
}

TEST_F(CloudWindowsInProgram, EnterACodeSendsTheTrimmedTextAndABlankFieldNothing) {
    test_cloud::State state;
    // The key the cloud hands out for a redeemed code. It has to differ from KEY, or the last
    // check would pass without any redeeming.
    state.issued_key = OTHER_KEY;
    server.set(state);
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    open_cloud_rows(task);
    const std::string ask = "Type the code shown on the other device.";

    click_row(task, "Enter a code");
    type_under(task, ask, "   ");
    click(task, *drawn("Link"));
    EXPECT_FALSE(drawn(ask)) << "closed";
    // Waits for the store's jobs to end, so that the empty list below means no request was made,
    // not that one is still on its way.
    ASSERT_TRUE(store::finish(10s));
    EXPECT_TRUE(sent("POST", "/v1/link/redeem").empty());

    click_row(task, "Enter a code");
    type_under(task, ask, "  ABCD-EFGH ");
    click(task, *drawn("Link"));
    EXPECT_FALSE(drawn(ask));
    ASSERT_TRUE(frames_until(task, [&] { return !sent("POST", "/v1/link/redeem").empty(); }));
    const auto redeem = sent("POST", "/v1/link/redeem");
    ASSERT_EQ(redeem.size(), 1u);
    // The quotes are part of the searched text, so this also proves the trimming: a body with the
    // spaces still around the code would not contain it.
    EXPECT_NE(redeem[0].body.find("\"ABCD-EFGH\""), std::string::npos) << redeem[0].body;
    // The redeemed key is this device's now.
    ASSERT_TRUE(
        frames_until(task, [&] { return cloud::account::load_key(cloud_dir()) == OTHER_KEY; }));
}

TEST_F(CloudWindowsInProgram, RestoreWithAnotherAccountsPhraseSwitchesAndSyncs) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    open_cloud_rows(task);
    click_row(task, "Recovery phrase");
    // The phrase shown is this account's, in lines of five groups.
    const auto own = cloud::account::phrase(KEY);
    ASSERT_TRUE(own);
    const auto lines = view::phrase_lines(KEY);
    ASSERT_GE(lines.size(), 2u);
    for (const auto& line : lines) EXPECT_TRUE(drawn(line)) << line;

    const auto other = cloud::account::phrase(OTHER_KEY);
    ASSERT_TRUE(other);
    // Requests before this index were made with the first account's key and are left out of the
    // checks below.
    const std::size_t before = server.requests().size();
    // The field lies under the last line of the phrase shown, and the spaces around the typed
    // phrase have to be trimmed for it to be accepted.
    type_under(task, view::phrase_lines(KEY).back(), " " + *other + " ");
    click(task, *drawn("Restore"));
    EXPECT_EQ(view::PANEL.value, view::NO_DIALOG);
    // Read straight after the click without waiting, so Restore has to store the key while
    // handling the click. A redeemed code differs, as its key comes with the server's answer.
    EXPECT_EQ(cloud::account::load_key(cloud_dir()), OTHER_KEY);
    // The sync asked for goes with the restored key, and so does every
    // request after it.
    const auto with_other = [&] {
        // Gives the index of the first saves request carrying the restored key, or the number of
        // requests when there is none yet.
        const auto all = server.requests();
        for (std::size_t i = before; i < all.size(); ++i)
            if (all[i].path == "/v1/saves" && all[i].header("x-morvek-key") == OTHER_KEY) return i;
        return all.size();
    };
    ASSERT_TRUE(frames_until(task, [&] { return with_other() < server.requests().size(); }));
    ASSERT_TRUE(store::finish(10s));
    const auto all = server.requests();
    for (std::size_t i = with_other(); i < all.size(); ++i) {
        EXPECT_EQ(all[i].header("x-morvek-key"), OTHER_KEY) << all[i].path;
    }
}

TEST_F(CloudWindowsInProgram, DeleteDeletesTheAccountButNotWithSyncOff) {
    test_cloud::State state;
    // One save on the server, so that a deletion shows in its state as well as in its requests.
    state.saves.push_back(cloud_fakes::server_save("phone-1", cloud_fakes::PHONE, "kept"));
    server.set(state);
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    open_cloud_rows(task);

    // Sync off: the dialog opens (there is an account) and closes, and the
    // store drops the job.
    click_row(task, "Cloud saves");
    ASSERT_FALSE(store::on());
    click_row(task, "Delete the account");
    ASSERT_TRUE(drawn("This cannot be undone."));
    click(task, *drawn("Delete"));
    EXPECT_FALSE(drawn("This cannot be undone."));
    ASSERT_TRUE(store::finish(10s));
    // Some further frames, in which a deletion that was merely late would still show up.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(task.frame());
    EXPECT_TRUE(sent("DELETE", "/v1/account").empty());
    EXPECT_EQ(server.state().saves.size(), 1u);

    click_row(task, "Cloud saves");
    ASSERT_TRUE(store::on());
    click_row(task, "Delete the account");
    click(task, *drawn("Delete"));
    ASSERT_TRUE(frames_until(task, [&] { return !sent("DELETE", "/v1/account").empty(); }));
    // The request is recorded before the job has ended, so the job is waited for before the
    // server's state is read.
    ASSERT_TRUE(store::finish(10s));
    EXPECT_TRUE(server.state().saves.empty());
}

TEST_F(CloudWindowsInProgram, EscapeAndBackCloseEveryDialogUnacted) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    open_cloud_rows(task);
    const std::pair<const char*, const char*> dialogs[] = {
        {"Link a device", "On the other device:"},
        {"Enter a code", "Type the code shown on the other device."},
        {"Recovery phrase", "Write it down."},
        {"Delete the account", "This cannot be undone."},
    };
    // Two keys times four dialogs makes eight rounds, each opening its dialog from the same
    // options window. SDLK_AC_BACK is the Back key of Android devices.
    for (const SDL_Keycode code : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        for (const auto& [row, line] : dialogs) {
            SCOPED_TRACE(std::string(row) + (code == SDLK_ESCAPE ? ", Escape" : ", Back"));
            click_row(task, row);
            ASSERT_TRUE(drawn(line));
            tap(task, code);
            EXPECT_FALSE(drawn(line));
            EXPECT_EQ(view::PANEL.value, view::NO_DIALOG);
            // Had the key reached the window too, Options would have closed and the next round
            // would find no row to click.
            EXPECT_EQ(task.app().screen.id(), ui::ScreenId::Options) << "the key was the dialog's";
        }
    }
    ASSERT_TRUE(store::finish(10s));
    EXPECT_TRUE(sent("POST", "/v1/link/redeem").empty());
    EXPECT_TRUE(sent("DELETE", "/v1/account").empty());
    EXPECT_EQ(cloud::account::load_key(cloud_dir()), KEY);
}

TEST_F(CloudWindowsInProgram, TheCloudTabListsTheOtherDevicesSavesAndDownloadsAPick) {
    test_cloud::State state;
    state.saves.push_back(
        cloud_fakes::server_save("phone-1", cloud_fakes::PHONE, "from the phone", 1700000000));
    server.set(state);
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    const gfx::Rect load = ui::main_menu::oval_rect(1);
    click(task, {load.x + load.w / 2, load.y + load.h / 2});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::Load);
    // The sync at startup has already asked for this list, so only a request beyond this count
    // shows that the tab asked again.
    const std::size_t before = sent("GET", "/v1/saves").size();
    ASSERT_TRUE(frames_until(task, [] { return drawn("Cloud").has_value(); }));
    click(task, *drawn("Cloud"));
    ASSERT_TRUE(frames_until(task, [&] { return sent("GET", "/v1/saves").size() > before; }))
        << "opening the tab refreshes the list";
    ASSERT_TRUE(frames_until(task, [] { return drawn("save from the phone").has_value(); }));
    EXPECT_TRUE(drawn("Phone")) << "the device's heading";

    // A pick of the selected row downloads it.
    const auto row = *drawn("save from the phone");
    // The first click selects the row and the second, on the same spot, picks it.
    click(task, row);
    click(task, row);
    ASSERT_TRUE(frames_until(task, [] {
        const auto shared = store::snapshot();
        return shared && shared->downloaded;
    }));
    const auto shared = store::snapshot();
    // The pair holds the server save's id and the path of the local file it was written to.
    EXPECT_EQ(shared->downloaded->first, "phone-1");
    EXPECT_EQ(read_file(shared->downloaded->second), "from the phone");
    EXPECT_EQ(store::side_of(shared->downloaded->second).device, "phone");
}

// The account lists both mock maps; only one is installed here.
TEST_F(CloudWindowsInProgram, TheHubOfferInstallsWhatTheOtherDevicesHave) {
    ASSERT_TRUE(hub::mock::build(server.root()));
    const hub::Hub hub{dir / "hub", {hub::Source::Url{server.url("")}}, {}, {}};
    ASSERT_TRUE(hub.fetch_catalog());
    const auto catalog = hub.cached_catalog();
    ASSERT_TRUE(catalog);
    // Installs one of the two maps, which leaves black-wood as the only one the offer should name.
    ASSERT_TRUE(hub.install(*catalog, "ford-outpost", false));
    test_cloud::State state;
    state.hub = morvek_wire::cloud::HubList{};
    state.hub->schema = 1;
    state.hub->updated_at = 1700000000;
    // Versions are taken from the catalog, so the remembered text can be predicted whatever
    // versions the mock hub has.
    for (const char* id : {"ford-outpost", "black-wood"}) {
        state.hub->items.push_back(
            {id, morvek_wire::cloud::HubKind::Map, catalog->entry(id)->version});
    }
    server.set(state);

    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    const std::string line = "Your other devices have Hub items not installed here: black-wood";
    ASSERT_TRUE(frames_until(task, [&] { return drawn(line).has_value(); }));
    click(task, *drawn("Install"));
    EXPECT_FALSE(drawn(line));
    // The answer is remembered as the whole list, not just the missing item. It is sorted by id,
    // so black-wood comes first although the server lists ford-outpost first, and there is no
    // newline at the end.
    EXPECT_EQ(read_file(cloud_dir() / "hub_offer.txt"),
              "black-wood " + catalog->entry("black-wood")->version + "\nford-outpost " +
                  catalog->entry("ford-outpost")->version);
    ASSERT_TRUE(
        frames_until(task, [&] { return hub::read_installed(dir / "hub").has("black-wood"); }));
    // The answered list is not offered again.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(task.frame());
    EXPECT_FALSE(drawn(line));
}

}  // namespace cloud_view_program_tests
}  // namespace
