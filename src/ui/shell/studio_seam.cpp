/*
 * Runs the studio for the shell in two stages: a start page that picks a folder, then a screen
 * that edits the opened package. The seam owns both and turns their actions into Answers, so the
 * app decides what follows. A successful open() replaces the start page with the screen, and
 * play() builds a game from a folder without touching either.
 */
#include "ui/shell/studio_seam.h"

#include <memory>
#include <utility>

#include "pack/open/open.h"
#include "rules/content/content.h"
#include "rules/game/map_refs.h"
#include "rules/game/start.h"
#include "runtime/i18n.h"
#include "ui/shell/app/app.h"
#include "ui/studio/gui_frame.h"
#include "ui/text/own_glyphs.h"

namespace ui {

StudioSeam::StudioSeam() = default;
StudioSeam::~StudioSeam() = default;

base::Result<void, std::string> StudioSeam::open(App&, const std::string& folder) {
    // The hooks are handed over here, so they must be set before open() is called.
    auto opened = studio::StudioScreen::open(folder, hooks);
    if (!opened) return base::err(std::move(opened.error()));
    // Reached only on success: a failed open leaves the earlier screen and the start page as they
    // were.
    screen_ = std::move(*opened);
    page_.reset();
    return {};
}

seams::Studio::Answer StudioSeam::frame(App& app) {
    if (!screen_) return {Answer::Kind::Close, {}, {}};
    // Both pointers come from the same optional art and are null together when it is absent.
    const ka::install::KaInstall* install = app.assets.art ? &app.assets.art->install : nullptr;
    const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
    const studio::Action action = screen_->frame(install, app.settings.studio, art);
    switch (action.kind) {
        case studio::Action::Kind::None:
            return {};
        case studio::Action::Kind::Exit:
            screen_.reset();
            return {Answer::Kind::Close, {}, {}};
        // The screen stays open during play; only Exit drops it.
        case studio::Action::Kind::Play:
            return {Answer::Kind::Play, action.folder.string(), action.map};
    }
    return {};
}

// The screen takes the message first, then the start page; with neither, the text is dropped.
void StudioSeam::report(App&, std::string_view text) {
    if (screen_) {
        screen_->report(std::string(text));
    } else if (page_) {
        page_->error = std::string(text);
    }
}

seams::Studio::Answer StudioSeam::start_page(App& app) {
    // The start page's widest column pair, in points.
    constexpr float PAGE_WIDTH = 760.0f;
    if (!page_) page_ = studio::start::StartPage::with_recent(app.settings.studio.recent);
    (void)studio::gui_frame::begin(keys_, app.settings.studio.scale, false);
    const studio::start::Answer answer = page_->pass(PAGE_WIDTH);
    studio::gui_frame::end();
    switch (answer.kind) {
        case studio::start::Answer::Kind::Open:
            // An opened folder is answered as Play with an empty map. The page is kept, so
            // report() can still show an error on it if the folder fails to open.
            return {Answer::Kind::Play, answer.folder.native(), {}};
        case studio::start::Answer::Kind::Back:
            page_.reset();
            return {Answer::Kind::Close, {}, {}};
        case studio::start::Answer::Kind::None:
            break;
    }
    return {};
}

base::Result<void, std::string> StudioSeam::preselect(App&, const Preselection& selection) {
    if (!screen_) return base::err(std::string("the studio is not open"));
    return screen_->preselect(selection.map, selection.second, selection.options);
}

base::Result<rules::game::Game, std::string> StudioSeam::play(App& app, const std::string& folder,
                                                              const std::string& map) {
    if (!app.install_present())
        return base::err(
            std::string(i18n::tr("Playing needs the game's install (MORVEK_KA_DIR).")));
    // An empty map name is passed on as no map at all, not as a map with an empty name.
    auto opened =
        pack::open::open(folder, map.empty() ? std::nullopt : std::optional(map),
                         pack::open::lang(), app.assets.art->install, &text::own_glyphs());
    if (!opened) return base::err(std::move(opened.error()));
    const Content& played = app.content ? app.content : app.builtin;
    // The package's units and items go into a separate content made for this game; app.content is
    // not reassigned.
    auto content = std::make_shared<const rules::content::Content>(
        played->with_package(opened->units, opened->items));
    // Checked against the combined content, so the package's own units and items count as known,
    // and before the game is built, so a map with unknown ids ends in a message listing them.
    if (const auto unknown = rules::map_refs::unknown(*opened->scenario, *content);
        !unknown.units.empty() || !unknown.items.empty())
        return base::err(i18n::fill(i18n::tr("The map uses units or items the game lacks: {ids}"),
                                    {{"ids", unknown.text()}}));
    auto game = rules::game::from_scenario(std::move(content), *opened->scenario, 0);
    // The package's start step works on the finished game, so it comes last.
    opened->start(game);
    return game;
}

}  // namespace ui
