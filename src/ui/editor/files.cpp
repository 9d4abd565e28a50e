// The editor's file actions: opening a map, saving it by name after the
// questions its plan needs or back onto its own file, the test play's
// checked copy and the staged opening with a search.
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "editor/doc.h"
#include "editor/files.h"
#include "editor/validate/validate.h"
#include "ka/kam.h"
#include "runtime/i18n.h"
#include "ui/editor/screen.h"

namespace ui::editor {

namespace {

namespace doc_ns = ::editor::doc;

// Opens the question, holding the follow-up.
void ask(std::optional<Modal>& modal, std::string question, Then then) {
    // Emplacing destroys whatever the slot held. Both texts and follow-ups come in by value, so
    // they outlive a modal they were taken from, and the get can't fail on the alternative just
    // built.
    modal::Confirm& c = std::get<modal::Confirm>(modal.emplace(std::in_place_type<modal::Confirm>));
    c.question = std::move(question);
    c.then = std::move(then);
}

}  // namespace

// On failure it returns before the document is replaced, so the current map stays open and only
// the status changes.
void EditorScreen::open_file(const std::string& path) {
    auto opened = doc_ns::EditorDoc::open(Path(path), game_maps);
    if (!opened) {
        status = i18n::fill(i18n::tr("Cannot open {path}: {e}"),
                            {{"path", path}, {"e", opened.error().message()}});
        return;
    }
    // The origin is read now because the opened document is moved away below.
    const bool game = std::holds_alternative<doc_ns::origin::GameFolder>(opened->origin);
    status =
        i18n::fill(game ? i18n::tr("Opened {path} (a game map: saving goes to your own folder).")
                        : i18n::tr("Opened {path}."),
                   {{"path", path}});
    set_doc(std::move(*opened));
}

// Plans first, then either writes the file or asks one question. An answered question calls for
// the same save with one more permission set, and the plan is made again. If the first plan stops
// at the game folder and the second at a file already there, the second question carries both
// permissions.
void EditorScreen::save(const std::string& name, bool to_game_folder,
                        const ::editor::files::Confirmed& confirmed) {
    namespace block = ::editor::files::save_block;
    auto plan = ::editor::files::plan_save(name, to_game_folder, user_maps, game_maps,
                                           doc.save_path, confirmed);
    if (plan) {
        auto saved = doc.save_to(*plan, &palette, panel_names());
        if (saved) {
            status = i18n::fill(i18n::tr("Saved {path}."), {{"path", (*plan).string()}});
            // Inside the folder, while the folder is also inside the file's parent, means the file
            // lies directly in the folder and not in a subfolder.
            if (game_maps && ::editor::files::is_inside(*plan, *game_maps) &&
                ::editor::files::is_inside(*game_maps, plan->parent_path())) {
                const std::string file = plan->filename().string();
                // Erasing before inserting keeps the names unique with the latest first: b saved
                // into a, b, c gives b, a, c.
                std::erase(game_maps_written, file);
                game_maps_written.insert(game_maps_written.begin(), file);
            }
        } else if (const auto* bad = std::get_if<doc_ns::save_error::Invalid>(&saved.error())) {
            // The issues are copied, as they belong to the result that ends with this call, and
            // the check window shows them from the screen.
            issues = bad->issues;
            modal = modal::Check{};
            status = std::string(i18n::tr("Not saved: the map has errors."));
        } else {
            status =
                i18n::fill(i18n::tr("Not saved: {e}"), {{"e", doc_ns::display(saved.error())}});
        }
        return;
    }
    // Only the three blocks below can be lifted by consent. Any other one ends the save with a
    // status text.
    const ::editor::files::SaveBlock& why = plan.error();
    ::editor::files::Confirmed next = confirmed;
    if (std::holds_alternative<block::IntoGameFolder>(why)) {
        next.into_game_folder = true;
    } else if (std::holds_alternative<block::ReplaceInGameFolder>(why)) {
        next.replace_game_file = true;
    } else if (std::holds_alternative<block::Replace>(why)) {
        next.replace_file = true;
    } else {
        status =
            i18n::fill(i18n::tr("Not saved: {block}."), {{"block", ::editor::files::display(why)}});
        return;
    }
    ask(modal, ::editor::files::display(why), then::Save{name, to_game_folder, next});
}

void EditorScreen::quick_save() {
    // A map without a path has nowhere to go back to, so the name is asked for.
    if (!doc.save_path) {
        modal = modal::SaveAs{doc.suggested_name()};
        return;
    }
    // A copy, so the path doesn't depend on the document while that is being saved.
    const Path path = *doc.save_path;
    const std::string name = (path.stem()).string();
    // Only a map lying in the folder itself is saved by name; one in a
    // subfolder is written back where it is.
    const Path parent = path.parent_path();
    if (game_maps && ::editor::files::is_inside(path, *game_maps) &&
        ::editor::files::is_inside(*game_maps, parent)) {
        // Passing no permissions means that the plan may still ask its questions on this way.
        save(name, true, {});
        return;
    }
    if (user_maps && ::editor::files::is_inside(path, *user_maps) &&
        ::editor::files::is_inside(*user_maps, parent)) {
        save(name, false, {});
        return;
    }
    // No plan is made here: the file is written to the path it already has, without a question.
    auto saved = doc.save_to(path, &palette, panel_names());
    if (saved) {
        status = i18n::fill(i18n::tr("Saved {path}."), {{"path", (path).string()}});
    } else if (const auto* bad = std::get_if<doc_ns::save_error::Invalid>(&saved.error())) {
        issues = bad->issues;
        modal = modal::Check{};
    } else {
        status = i18n::fill(i18n::tr("Not saved: {e}"), {{"e", doc_ns::display(saved.error())}});
    }
}

// Errors stop the start and open the check window; other issues don't. The game gets its own
// constant copy of the scenario, so later edits in the editor can't reach it.
EditorAction EditorScreen::start_test_play(std::uint8_t hero_class) {
    std::vector<::editor::validate::Issue> found = doc.issues(nullptr, names);
    if (::editor::validate::has_errors(found)) {
        issues = std::move(found);
        modal = modal::Check{};
        status = std::string(i18n::tr("Fix the errors before test play."));
        return action::Stay{};
    }
    modal.reset();
    return action::TestPlay{hero_class, std::make_shared<const ka::kam::Scenario>(doc.scenario),
                            content};
}

void EditorScreen::open_for_snapshot(const Path& path, std::optional<std::string> search) {
    open_file((path).string());
    if (!search) return;
    // Row 0 opens the bar. It has to be open before the step, because going to a hit scrolls the
    // bar only when it is open.
    find_bar = 0;
    find_query = std::move(*search);
    find_next(false);
}

}  // namespace ui::editor
