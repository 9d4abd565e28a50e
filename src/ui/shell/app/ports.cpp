// Every screen's own small port, filled from the app in this one place and
// handed in to the screen.
#include "ui/shell/app/screen_table.h"

#include <utility>

#include "hub/save_mod.h"
#include "hub/source.h"
#include "ka/install/locate.h"
#include "rules/day/battle.h"
#include "rules/save/folders.h"
#include "rules/save/load.h"
#include "ui/battle/screen.h"
#include "ui/core/dialog.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/dialog_queue.h"
#include "ui/editor/screen.h"
#include "ui/games/game_ends.h"
#include "ui/games/saves/exit_dialog.h"
#include "ui/games/saves/lacking.h"
#include "ui/games/saves/question_box.h"
#include "ui/games/saves_move/windows.h"
#include "ui/games/scenarios.h"
#include "ui/games/screen.h"
#include "ui/hub/screen.h"
#include "ui/install/map_import.h"
#include "ui/map/scene/spell_fx.h"
#include "ui/map/screen/screen.h"
#include "ui/map/view/backdrop_bar.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/menu/options/options_apply.h"
#include "ui/menu/screen.h"
#include "ui/session/app_load.h"
#include "ui/shell/app/analytics_glue.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/perf_log.h"
#include "ui/shell/app/program_options.h"
#include "ui/studio/screen.h"
#include "ui/telemetry/analytics.h"
#include "ui/trailer/screen.h"
#include "ui/windows/army/screen.h"
#include "ui/windows/hero/screen.h"
#include "ui/windows/spellbook/screen.h"
#include "ui/windows/town/screen.h"

namespace ui {

namespace {

// What the performance test asks of the app, answered through its context.
class BenchPort final : public bench::Port {
  public:
    // The port keeps a reference, not a copy, so the AppContext must outlive it and whatever is
    // changed through the port changes the running app.
    explicit BenchPort(AppContext& app) : app_(app) {}
    bool install() const override;
    const std::vector<ScenarioEntry>& scenarios() const override;
    std::shared_ptr<const rules::content::Content> content() const override;
    audio::Settings& settings() override;
    GameSlot& game() override;
    std::deque<dialog::Dialog>& dialogs() override;
    std::optional<std::string>& notice() override;
    Screen& screen() override;
    bool mod_switching() const override;
    void open_map_view() override;
    std::optional<bench::PanPath> pan_path() override;
    void pan_look(float x, float y) override;
    std::string gpu() const override;
    std::array<float, 2> window_size() const override;
    std::vector<std::string> header_lines(const audio::Settings& settings) const override;
    void from_file_finished(const bench_autorun::Outcome& outcome) override;

  private:
    AppContext& app_;
};

// What the trailer player asks of the app, answered through its context.
class TrailerPort final : public trailer::Port {
  public:
    explicit TrailerPort(AppContext& app) : app_(app) {}
    bool install() const override;
    std::optional<std::filesystem::path> install_folder() const override;
    const std::vector<ScenarioEntry>& scenarios() const override;
    std::shared_ptr<const rules::content::Content> content() const override;
    rules::save::SaveResult<rules::game::Game> read_save(
        const std::filesystem::path& path) const override;
    audio::Settings& settings() override;
    GameSlot& game() override;
    std::deque<dialog::Dialog>& dialogs() override;
    Screen& screen() override;
    void install_game(rules::game::Game game) override;
    bool waiting() const override;
    FlyKeys fly_keys() override;

  private:
    AppContext& app_;
};

// Tells just whether the app's install call gives a non-null pointer; the install itself is not
// handed on.
bool BenchPort::install() const {
    return app_.calls.install() != nullptr;
}
const std::vector<ScenarioEntry>& BenchPort::scenarios() const {
    return app_.scenarios;
}
// Returns a shared pointer by value, so a caller keeps its rules content alive even if
// app_.content is replaced meanwhile, as TrailerPort::install_game does.
std::shared_ptr<const rules::content::Content> BenchPort::content() const {
    return app_.content;
}
// These are the app's live settings: a write here takes effect at once, and a caller that wants
// the old values back has to keep its own copy.
audio::Settings& BenchPort::settings() {
    return app_.settings;
}
GameSlot& BenchPort::game() {
    return app_.game;
}
std::deque<dialog::Dialog>& BenchPort::dialogs() {
    return app_.dialogs;
}
std::optional<std::string>& BenchPort::notice() {
    return app_.notice;
}
Screen& BenchPort::screen() {
    return app_.screen;
}
bool BenchPort::mod_switching() const {
    return app_.calls.mod_switching();
}
void BenchPort::open_map_view() {
    app_.calls.open_around_hero();
    // Runs second so that the reset acts on world_map as open_around_hero has left it.
    map_screen::reset_transient(app_.world_map);
}
// The four floats fill PanPath by position, so their order has to match the order of its fields.
// No path from the map stays no path here.
std::optional<bench::PanPath> BenchPort::pan_path() {
    const std::optional<std::array<float, 4>> p = map_screen::pan_path(app_);
    if (!p) return std::nullopt;
    return bench::PanPath{(*p)[0], (*p)[1], (*p)[2], (*p)[3]};
}
void BenchPort::pan_look(float x, float y) {
    map_screen::pan_look(app_, x, y);
}
// Takes the name from the same source as the performance log, so both show one spelling, with
// "unknown" when the driver gives none.
std::string BenchPort::gpu() const {
    return perf_log::gl_string(perf_log::GlName::Renderer);
}
std::array<float, 2> BenchPort::window_size() const {
    return {frame_state::screen_w(), frame_state::screen_h()};
}
std::vector<std::string> BenchPort::header_lines(const audio::Settings& settings) const {
    return perf_log::bench_header(settings);
}
// Passes the outcome straight to the autorun code; the app context is neither read nor changed.
void BenchPort::from_file_finished(const bench_autorun::Outcome& outcome) {
    bench_autorun::finished(outcome);
}

bool TrailerPort::install() const {
    return app_.calls.install() != nullptr;
}
// Asked of the save rules and not of the app, so it is a separate question from install() above,
// which tests the app's own pointer. An empty result is passed on as it is.
std::optional<std::filesystem::path> TrailerPort::install_folder() const {
    return rules::save::install_dir();
}
const std::vector<ScenarioEntry>& TrailerPort::scenarios() const {
    return app_.scenarios;
}
std::shared_ptr<const rules::content::Content> TrailerPort::content() const {
    return app_.content;
}
rules::save::SaveResult<rules::game::Game> TrailerPort::read_save(
    const std::filesystem::path& path) const {
    // The ui:: prefix is needed: inside this method a bare read_save would find the member of the
    // same name, which takes a path alone, and the call would not compile. A failed read travels
    // back inside the SaveResult.
    return ui::read_save(app_, path);
}
audio::Settings& TrailerPort::settings() {
    return app_.settings;
}
GameSlot& TrailerPort::game() {
    return app_.game;
}
std::deque<dialog::Dialog>& TrailerPort::dialogs() {
    return app_.dialogs;
}
Screen& TrailerPort::screen() {
    return app_.screen;
}
// A wait runs while its half-hour steps are left, or without end.
bool TrailerPort::waiting() const {
    // The game slot is tested first because the other two tests read through it; with no game the
    // answer is false. With wait_ticks at 3 a wait has an hour and a half left and this is true;
    // at 0 it is true only if endless_wait is set.
    return app_.game && (app_.game->wait_ticks > 0 || app_.game->endless_wait);
}
// Makes the given game the running one, as if the player had entered the world map with it. The
// parameter is taken by value, so a caller can move its game in and give it up.
void TrailerPort::install_game(rules::game::Game game) {
    // The content is copied out before the move below empties the parameter. A game that carries
    // no content leaves the app's present content in place.
    if (game.content) app_.content = game.content;
    app_.game = std::move(game);
    app_.screen = Screen(screens::WorldMap{});
    // Both calls come after the new game and the map screen are in place, so they work on the new
    // game and not on the one it replaced. The view is opened last, after the reset.
    app_.calls.reset_game();
    app_.calls.open_around_hero();
}
trailer::Port::FlyKeys TrailerPort::fly_keys() {
    return trailer::fly_keys();
}

}  // namespace

namespace {

// The game flow's steps as the program takes them.
ScreenTable::GameFlow game_flow() {
    // The lambdas below capture nothing and take the app as an argument where they need it, so the
    // filled struct holds no reference to an app and can be copied or kept freely.
    ScreenTable::GameFlow flow;
    flow.load_game = [](App& app, const std::string& path) {
        const auto failed = ui::load(app, path);
        // An empty result means the load succeeded. Success and errors other than NeedsMod both
        // drop the state of an earlier missing-mod box, so that it cannot linger over a different
        // save.
        if (!failed || failed->kind != rules::save::SaveError::Kind::NeedsMod) {
            app.lacking_state.reset();
            return;
        }
        // The order matters: the state is built from the path and the error, then refreshed, and
        // the box is taken from it last. Taken earlier, the box would show the state from before
        // the refresh.
        app.lacking_state =
            lacking::Lacking::of_load(path, *failed, hub::local_dir(), ka::install::base_dir());
        app.lacking_refresh();
        app.lacking = app.lacking_box_now();
    };
    flow.open_record = [](App& app, std::unique_ptr<Screen>& back) {
        return games::open_record(app, back);
    };
    flow.start_with_rules = [](App& app, const rules::game::Game& old) {
        return games::start_with_rules(app, old);
    };
    flow.defeat_end = [](App& app) -> std::optional<Screen> { return defeat_end(app); };
    flow.finish_victory = [](App& app) { return finish_victory(app); };
    // Builds the missing-mod box from sample data instead of a real failed load, which is why the
    // error argument has no name. The offer text picks the variant to show.
    flow.stage_lacking = [](App& app, const std::string& file, const rules::save::SaveError&,
                            std::string_view offer) {
        // A sample mod of 14.3 MB, titled by a short or a long title.
        const std::string id = "northern-marches";
        const std::string short_title = "Northern Marches";
        const std::string long_title =
            "Northern Marches: The Complete Chronicle of the Seven Winters and the Fall of the "
            "Ironkeep";
        namespace sm = hub::save_mod;
        // Stays Unknown, with an empty title, for an offer text that matches neither branch below.
        // For example "installed-long" gives UseInstalled with the long title, while "confirm" and
        // "downloadable" both give Download with the short one.
        sm::Offer chosen{sm::Offer::Unknown{}};
        std::string title;
        if (offer == "confirm" || offer == "downloadable") {
            chosen = {sm::Offer::Download{id, 14'300'000}};
            title = short_title;
        } else if (offer == "installed" || offer == "installed-long") {
            chosen = {sm::Offer::UseInstalled{id}};
            title = offer == "installed" ? short_title : long_title;
        }
        // The last argument is what sets "confirm" apart from "downloadable", since their offer
        // and title are equal. Unlike load_game there is no lacking_refresh here, so the box is
        // taken from the scene just as it was staged.
        app.lacking_state =
            lacking::Lacking::scene(file, std::move(chosen), title, offer == "confirm");
        app.lacking = app.lacking_box_now();
    };
    // A switch under way without a status text: an empty channel.
    flow.stage_mod_busy = [](App& app) {
        // Nothing in this function sends on the new channel or keeps another handle to it, so the
        // staged switch gets no result from here.
        app.mod_switch = ModSwitch{base::make_channel<ModBuilt>(), std::nullopt};
    };
    flow.saves_move_open = [] { return saves_move::open(); };
    flow.saves_move_modal = [](App&) { saves_move::modal(); };
    flow.follow_settings = [](App& app, rules::game::Game& game) {
        main_menu::follow_settings(app.settings, game);
    };
    flow.save_loaded = [](App& app, const std::filesystem::path& save,
                          const rules::game::Game& game) {
        analytics::save_loaded(analytics_view(app), save, game);
    };
    flow.summary = [](App& app, bool defeat) { return games::summary(app, defeat); };
    flow.hand_over = [](App& app) { return games::hand_over(app); };
    flow.battle = [](AppContext& app) { return games::battle(app); };
    flow.quick_save = [](App& app) { quick_save(app); };
    flow.quick_load = [](App& app) { quick_load(app); };
    flow.load_latest_autosave = [](App& app) { load_latest_autosave(app); };
    return flow;
}

}  // namespace

namespace {

// The battle frames' calls up the folder tree, answered for the app.
class BattleUp final : public battle_view::Up {
  public:
    // An instance is made for a single battle frame, on the stack of the table entries further
    // down, so nothing stored in it lasts to the next frame. What must last goes into the app,
    // such as the queued dialogs.
    explicit BattleUp(AppContext& app) : app_(app) {}
    void queue_victory(const rules::game::BattleResult& result, double not_before) override {
        // A result may yield no victory dialog, and then nothing is queued. The defeat case below
        // has no such test and queues its dialog each time it is called.
        if (auto d = dialog::Dialog::victory(result)) {
            // The earliest time has to be set before the dialog is moved into the queue.
            d->not_before = not_before;
            app_.dialogs.push_back(std::move(*d));
        }
    }
    void queue_defeat(double not_before) override {
        dialog::Dialog d = dialog_queue::defeat(app_);
        d.not_before = not_before;
        app_.dialogs.push_back(std::move(d));
    }
    // Translates between the battle's plain byte and the dialog's bool and enum. The state goes in
    // as "not zero" and comes back as exactly 0 or 1, so a 2 passed in returns as 1 if the dialog
    // leaves it alone.
    std::pair<std::optional<std::uint8_t>, bool> battle_exit_dialog(
        std::uint8_t& state, bool can_retreat, const std::optional<std::string>& note) override {
        bool restart = state != 0;
        const auto [choice, close] = saves::battle_exit_dialog(restart, can_retreat, note);
        state = restart ? 1 : 0;
        // The close flag is returned even without a choice, so a caller has to look at both halves
        // of the pair: the dialog can ask to close with nothing chosen.
        if (!choice) return {std::nullopt, close};
        return {static_cast<std::uint8_t>(*choice), close};
    }
    // Three outcomes: empty while there is no answer, true for Yes, false for another answer. A
    // caller must not treat empty as a no.
    std::optional<bool> question_box(std::string_view title, std::string_view text) override {
        const auto answer = saves::question_box(title, text, false);
        if (!answer) return std::nullopt;
        return *answer == saves::Answer::Yes;
    }
    void menu_backdrop() override { main_menu::draw_backdrop(); }
    battle_view::MapBehind& map_behind() override { return behind_; }

  private:
    AppContext& app_;
    // Owned by value, so the reference that map_behind() returns is valid just as long as this
    // BattleUp, which is one frame.
    world_view::BattleBehind behind_;
};

}  // namespace

// Ties each screen to the function that runs it. Entries whose function needs nothing extra are
// assigned directly; the lambdas pick an overload by the screen's type or supply a service object
// that the screen's own code should not have to know about.
ScreenTable program_table() {
    ScreenTable table;
    table.building = [](AppContext& app, FrameContext& ctx, screens::Building& screen) {
        return building_view::frame(app, ctx, screen);
    };
    table.army = [](AppContext& app, FrameContext& ctx, screens::Army& screen) {
        return items_view::frame(app, ctx, screen);
    };
    table.hero = [](AppContext& app, FrameContext& ctx, screens::Hero& screen) {
        return items_view::frame(app, ctx, screen);
    };
    table.spell_book = [](AppContext& app, FrameContext& ctx, screens::SpellBook& screen) {
        // A fresh set of marks for this call, dropped when the frame returns, so marks do not
        // carry over from one frame to the next.
        world_view::SpellMarks marks;
        return spellbook::frame(app, ctx, screen, marks);
    };
    table.console = [](AppContext& app, bool enabled) { return console::frame(app, enabled); };
    table.editor = editor::frame;
    table.editor_notice = [](std::string_view title, std::string_view text) {
        // The notice window takes a list of texts, so the one text becomes a list of one. It is
        // copied into a string because a string_view does not own its characters.
        return map_import::notice_window(title, {std::string(text)});
    };
    table.hub = [](AppContext& app, FrameContext& ctx, screens::Hub& hub) {
        hub_view::frame(app, ctx, hub);
    };
    table.studio = studio::frame;
    table.studio_start = studio::start_page;
    table.studio_open = studio::open;
    table.studio_report = studio::report;
    table.studio_play = studio::play;
    table.studio_preselect = studio::preselect;
    table.event_answer = trailer::event_answer;
    // The caller owns the port, but the port still refers to the app and must be destroyed before
    // it.
    table.bench_port = [](AppContext& app) -> std::unique_ptr<bench::Port> {
        return std::make_unique<BenchPort>(app);
    };
    table.trailer_port = [](AppContext& app) -> std::unique_ptr<trailer::Port> {
        return std::make_unique<TrailerPort>(app);
    };
    table.bench_start = [](AppContext& app, bool all) {
        // This port lives on the stack and is gone once start_run returns, so start_run must not
        // keep a reference to it. Later work on the run needs a port of its own, such as one from
        // bench_port above.
        BenchPort port(app);
        return bench::start_run(port, all, std::nullopt, false, false);
    };
    table.world_map = map_screen::frame;
    table.map_events = map_screen::handle_events;
    table.scenario_select = [](AppContext& app, FrameContext& ctx, screens::ScenarioSelect& s) {
        // Built anew on each call, like the cloud, menu and options services further down, so a
        // member set in one frame is not there in the next.
        ProgramBar bar;
        return games::frame(app, ctx, s, bar);
    };
    table.tutorial_offer = [](AppContext& app, FrameContext& ctx, screens::TutorialOffer& s) {
        return games::frame(app, ctx, s);
    };
    table.class_select = [](AppContext& app, FrameContext& ctx, screens::ClassSelect& s) {
        return games::frame(app, ctx, s);
    };
    table.load = [](AppContext& app, FrameContext& ctx, screens::Load& s) {
        // The load and save screens both get this cloud service as an extra argument, which the
        // other games::frame calls without saves do not take.
        ProgramCloud cloud;
        return games::frame(app, ctx, s, cloud);
    };
    table.victory = [](AppContext& app, FrameContext& ctx, screens::Victory& s) {
        return games::frame(app, ctx, s);
    };
    table.summary = [](AppContext& app, FrameContext& ctx, screens::Summary& s) {
        return games::frame(app, ctx, s);
    };
    table.watch = [](AppContext& app, FrameContext& ctx, screens::Watch& s) {
        return games::frame(app, ctx, s);
    };
    table.save = [](AppContext& app, FrameContext& ctx, screens::Save& s) {
        ProgramCloud cloud;
        return games::frame(app, ctx, s, cloud);
    };
    table.custom_setup = [](AppContext& app, FrameContext& ctx, screens::CustomBattleSetup& s) {
        return games::frame(app, ctx, s);
    };
    table.games = game_flow();
    table.main_menu = [](AppContext& app, FrameContext& ctx, screens::MainMenu& shown) {
        ProgramMenu services;
        return main_menu::frame(app, ctx, shown, services);
    };
    table.authors = [](AppContext& app, FrameContext& ctx, screens::Authors& shown) {
        return main_menu::frame(app, ctx, shown);
    };
    table.options = [](AppContext& app, FrameContext& ctx, screens::Options& shown) {
        // Options and settings share one service type; the type of the shown screen decides which
        // main_menu::frame runs.
        ProgramOptions services;
        return main_menu::frame(app, ctx, shown, services);
    };
    table.settings = [](AppContext& app, FrameContext& ctx, screens::Settings& shown) {
        ProgramOptions services;
        return main_menu::frame(app, ctx, shown, services);
    };
    table.battle = [](AppContext& app, FrameContext& ctx, screens::Battle& shown) {
        BattleUp up(app);
        auto next = battle_view::frame(app, ctx, shown, up);
        // A victory screen asked for by the battle is not shown directly: battle_won decides what
        // follows and its result takes the place of the request. Other screens, and no screen at
        // all, pass through unchanged. The test for a value comes first because is<> reads through
        // the optional.
        if (next && next->is<screens::Victory>()) next = battle_won(app);
        return next;
    };
    table.custom_battle = [](AppContext& app, FrameContext& ctx, screens::CustomBattle& shown) {
        BattleUp up(app);
        // Has no such replacement: whatever the battle view returns, a victory included, goes back
        // as it is, so battle_won is not run for a custom battle.
        return battle_view::frame(app, ctx, shown, up);
    };
    return table;
}

}  // namespace ui
