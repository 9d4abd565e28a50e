// The scenes that need no game: menus, tools and start-up windows.
#include <memory>

#include "rules/save/format.h"
#include "runtime/i18n.h"
#include "ui/battle/view.h"
#include "ui/bench/run.h"
#include "ui/core/clock.h"
#include "ui/core/frame_context.h"
#include "ui/games/game_ends.h"
#include "ui/games/new_game/state.h"
#include "ui/games/saves/save_list.h"
#include "ui/install/map_import.h"
#include "ui/menu/options/options_rows.h"
#include "ui/menu/options/options_state.h"
#include "ui/staging/overlay.h"
#include "ui/staging/scenes.h"
#include "ui/staging/values.h"

namespace ui::snapshot {

namespace {

// Copies the segment into an owned string, so the result doesn't depend on the argument views. An
// index past the last gives nullopt, while a present but empty segment gives an empty string.
std::optional<std::string> text_arg(Args args, std::size_t i) {
    if (auto a = arg(args, i)) return std::string(*a);
    return std::nullopt;
}

// The default package of the studio scene.
constexpr std::string_view STUDIO_PACKAGE = "examples/packs/hello-story";
// The sample save of another mod's in the missing-mod box.
constexpr std::string_view LACKING_SAVE = "Долгий поход 2";

}  // namespace

// Leaves the app as it is: the empty result means success, so the screen already set stays.
Staged scene_title(AppContext&, Args) {
    return {};
}

Staged scene_fonts(AppContext&, Args) {
    // The flag alone does the work. app.screen is left as it is, and draw_overlay paints over it
    // on its next call.
    FONTS_SCENE.slot() = true;
    return {};
}

Staged scene_holiday_welcome(AppContext& app, Args) {
    app.calls.stage_greeting();
    return {};
}

Staged scene_update(AppContext& app, Args) {
    app.calls.stage_offer();
    return {};
}

Staged scene_tutorial(AppContext& app, Args) {
    app.screen = Screen(screens::TutorialOffer{});
    return {};
}

Staged scene_custom(AppContext& app, Args) {
    open_custom(app);
    return {};
}

Staged scene_studio_start(AppContext& app, Args) {
    app.calls.open_studio_start();
    return {};
}

Staged scene_authors(AppContext& app, Args args) {
    // A missing or unreadable number falls back to 25 seconds. Backdating `opened` makes the
    // screen look as if it had been open that long: with "40", it was opened 40 seconds ago.
    const double seconds = (arg(args, 0) ? decimal_f64(*arg(args, 0)) : std::nullopt).value_or(25);
    screens::Authors authors;
    authors.opened = clock::now() - seconds;
    app.screen = Screen(authors);
    return {};
}

Staged scene_options(AppContext& app, Args args) {
    app.screen = Screen(screens::Options{});
    if (auto name = arg(args, 0)) {
        const main_menu::Group group = main_menu::group_from_name(*name);
        // For the General group neither open_group nor MORVEK_SCENE_HELP is used, so a help text
        // has an effect only together with another group's name.
        if (group != main_menu::Group::General) {
            main_menu::open_group(group);
            if (auto help = env_text("MORVEK_SCENE_HELP")) main_menu::scene_help(base_trim(*help));
        }
    }
    // Read whether or not a group was named.
    if (auto scroll = trimmed("MORVEK_SCENE_SCROLL", decimal_f32))
        main_menu::ADV_SCROLL.slot() = *scroll;
    return {};
}

Staged scene_bench(AppContext& app, Args args) {
    app.screen = Screen(screens::Options{});
    main_menu::open_group(main_menu::Group::Other);
    const auto state = arg(args, 0);
    // No argument stages "choice", "run" starts a real run, and any other word goes to
    // snapshot_stage unchanged.
    if (!state) {
        bench::snapshot_stage("choice");
    } else if (*state == "run") {
        if (auto error = app.calls.start_run(arg(args, 1) == "all"))
            return base::err(std::move(*error));
    } else {
        bench::snapshot_stage(*state);
    }
    return {};
}

Staged scene_scenarios(AppContext& app, Args args) {
    // The map is picked by its index in app.scenarios. A name that isn't found leaves PICKED_MAP
    // alone and is no error, unlike in scene_editor, which returns it.
    if (auto name = arg(args, 0))
        if (auto at = index_of(app.scenarios, *name)) new_game::PICKED_MAP.slot() = *at;
    if (flag("MORVEK_SCENE_MOD_BUSY")) app.calls.stage_mod_busy();
    app.screen = Screen(screens::ScenarioSelect{});
    return {};
}

Staged scene_import_notice(AppContext& app, Args) {
    app.screen = Screen(screens::ScenarioSelect{});
    map_import::Notice notice;
    notice.title = "Add a map…";
    notice.lines = {
        i18n::fill(i18n::tr("Maps added: {n}"), {{"n", "2"}}),
        "Fresh.KAm, Other.KAm",
        i18n::fill(i18n::tr("«{file}» uses units or items that are not in your game ({ids}): it "
                            "needs a mod, and it may work wrongly. It cannot be started."),
                   {{"file", "Mod.KAm"}, {"ids", "units 104; items 35"}}),
    };
    // The notice lives in its own slot, apart from app.screen, so both must be set: the screen
    // behind and the modal over it.
    map_import::MODAL.slot() = map_import::Modal(std::move(notice));
    return {};
}

Staged scene_hub(AppContext& app, Args args) {
    // A missing or unreadable tab number counts as tab 0, while the two texts stay nullopt when
    // their segments are absent.
    const std::uint64_t tab =
        (arg(args, 0) ? unsigned_decimal(*arg(args, 0)) : std::nullopt).value_or(0);
    app.screen = app.calls.stage_hub(tab, text_arg(args, 1), text_arg(args, 2));
    return {};
}

namespace {

// from_game and the argument of LoadView::make are opposites: with a game running the first is
// true and the second false. The view sits behind a shared_ptr, so a caller can still change it
// once the Screen is built.
Screen load_screen(AppContext& app) {
    screens::Load load;
    load.from_game = app.game.has_value();
    load.view = std::make_shared<saves::LoadView>(saves::LoadView::make(!app.game));
    return Screen(std::move(load));
}

}  // namespace

Staged scene_load(AppContext& app, Args args) {
    Screen screen = load_screen(app);
    saves::LoadView& view = *screen.get<screens::Load>()->view;
    // An empty optional never equals a word, so without an argument both branches are skipped and
    // the view stays as make built it.
    if (arg(args, 0) == "auto") {
        view.auto_tab = true;
        view.refresh();
    } else if (arg(args, 0) == "cloud") {
        view.cloud_tab = true;
    }
    // Chosen after the refresh above, so that the refresh can't replace the selected row.
    if (auto row = arg(args, 1) ? unsigned_decimal(*arg(args, 1)) : std::nullopt)
        view.selected = *row;
    app.screen = std::move(screen);
    return {};
}

Staged scene_load_lacking(AppContext& app, Args args) {
    rules::save::SaveError error{rules::save::SaveError::Kind::NeedsMod, std::string(LACKING_SAVE)};
    error.unknown = {{104, 105, 106}, {35}};
    // The message and the staged box come from the same error value, so the two agree on the
    // save's name and the unknown ids.
    app.load_error = rules::save::message(error);
    app.calls.stage_lacking(std::string(LACKING_SAVE) + ".mvsave", error,
                            arg(args, 0).value_or(""));
    app.screen = load_screen(app);
    return {};
}

Staged scene_custom_battle(AppContext& app, Args args) {
    open_custom(app);
    auto screen = custom_round(app);
    auto* battle = screen ? screen->get<screens::CustomBattle>() : nullptr;
    // Covers three cases at once: no screen, a screen of another kind, and a battle screen without
    // a view. The view is dereferenced below, so this check must come first.
    if (!battle || !battle->view) return base::err(std::string("no custom battle"));
    if (arg(args, 0) == "watch") {
        battle->view->watching = true;
        battle->view->speed =
            (arg(args, 1) ? unsigned_decimal8(base_trim(*arg(args, 1))) : std::nullopt).value_or(4);
    }
    app.screen = std::move(*screen);
    return {};
}

Staged scene_editor(AppContext& app, Args args) {
    app.calls.open_editor();
    // app.editor is tested after open_editor. If no editor came up, the name is ignored and the
    // scene still succeeds.
    if (auto name = arg(args, 0); name && app.editor) {
        auto at = index_of(app.scenarios, *name);
        if (!at) return base::err(at.error());
        app.calls.open_for_snapshot(app.scenarios[*at].path, text_arg(args, 1));
    }
    return {};
}

StudioPreselection preselection(Args rest) {
    StudioPreselection out;
    std::size_t i = 0;
    // The first segment with "=" ends the selectors for good. For "town", "a=3", "x" the map is
    // "town", `second` stays untouched, and the options are "a=3" and "x", although "x" has no
    // "=".
    for (; i < rest.size() && i < 2 && rest[i].find('=') == std::string_view::npos; ++i)
        (i == 0 ? out.map : out.second) = std::string(rest[i]);
    for (; i < rest.size(); ++i) out.options.emplace_back(rest[i]);
    return out;
}

Staged scene_studio(AppContext& app, Args args) {
    const std::string folder(arg(args, 0).value_or(STUDIO_PACKAGE));
    if (auto opened = app.calls.open_studio(folder); !opened) return opened;
    // Reached only when the package opened. The size test keeps subspan(1) from being called on an
    // empty span, which is undefined.
    return app.calls.studio_preselect(preselection(args.size() > 1 ? args.subspan(1) : Args()));
}

}  // namespace ui::snapshot
