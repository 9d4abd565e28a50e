/*
 * Turns a request for a new trigger, dialog or choice into a free id and an ordered list of steps,
 * and changes nothing in the package itself. Names are checked against the package passed in, so a
 * second call gives the same id until that package holds the first entry. Steps follow their
 * dependencies: a missing file is created first, texts come next, and the entry that refers to
 * them comes last.
 */
#include "studio/story_new.h"

#include <algorithm>
#include <set>

#include "pack/load/package.h"
#include "studio/texts.h"

namespace studio::story {

namespace {

bool has_file(const pack::load::Package& package, const std::string& path) {
    return package.files.entries.contains(path);
}

Step edit_step(std::pair<std::string, doc::DocEdit> edit) {
    return Step{Step::EditFile{std::move(edit.first), {std::move(edit.second)}}};
}

}  // namespace

std::string free_name(std::span<const std::string> taken, std::string_view base) {
    const auto is_taken = [&](std::string_view name) {
        return std::find(taken.begin(), taken.end(), name) != taken.end();
    };
    if (!is_taken(base)) return std::string(base);
    // With "choice" and "choice_2" taken, the base "choice" gives "choice_3". The loop ends
    // because `taken` is finite.
    for (std::size_t n = 2;; ++n) {
        std::string name = std::string(base) + "_" + std::to_string(n);
        if (!is_taken(name)) return name;
    }
}

std::string free_trigger_id(const pack::load::Package& package) {
    std::set<std::string, std::less<>> taken;
    for (const auto& t : package.triggers) taken.insert(t.value.id);
    // Ids are unique over the whole package, not per map. A gap is filled: with trigger_1 and
    // trigger_3 present the result is trigger_2.
    for (std::size_t n = 1;; ++n) {
        std::string id = "trigger_" + std::to_string(n);
        if (!taken.contains(id)) return id;
    }
}

std::vector<std::string> languages(const pack::load::Package& package) {
    std::vector<std::string> out;
    for (const auto& [path, bytes] : package.files.entries) {
        const std::string_view p = path;
        if (!p.starts_with("texts/") || !p.ends_with(".toml")) continue;
        // 6 and 5 are the lengths of "texts/" and ".toml": "texts/en.toml" has 13 characters and
        // leaves the 2 of "en". The two affixes cannot overlap, so the subtraction does not wrap.
        const std::string_view code = p.substr(6, p.size() - 6 - 5);
        if (code.empty() || code.find('/') != std::string_view::npos) continue;
        out.emplace_back(code);
    }
    return out;
}

std::pair<std::string, std::optional<Step>> trigger_file(const pack::load::Package& package,
                                                         std::string_view map) {
    // The first trigger of the map decides the file, whatever that file is called, so a map's
    // triggers stay together.
    for (const auto& t : package.triggers)
        if (t.value.map == map) return {t.file, std::nullopt};
    std::string path = "triggers/" + std::string(map) + ".toml";
    if (has_file(package, path)) return {path, std::nullopt};
    std::string header = "# The triggers of the map " + std::string(map) +
                         ": when the story moves, and what it does.\n";
    return {path, Step{Step::NewFile{path, std::move(header)}}};
}

std::pair<std::string, std::vector<Step>> new_trigger_steps(const pack::load::Package& package,
                                                            std::string_view map) {
    std::string id = free_trigger_id(package);
    Row event = empty_row();
    table_of(event)->insert("event", toml::Item::of_value(toml::Value::of_string("game_start")));
    auto [file, create] = trigger_file(package, map);
    std::vector<Step> steps;
    // The creation must precede the edit, which names the same file.
    if (create) steps.push_back(std::move(*create));
    steps.push_back(Step{Step::EditFile{file, {new_trigger(id, map, event, {})}}});
    return {std::move(id), std::move(steps)};
}

std::pair<std::string, std::vector<Step>> new_dialog_steps(const pack::load::Package& package,
                                                           std::string_view map) {
    std::vector<std::string> ids;
    // Dialogs of other maps count as taken too, since the id also begins the text keys.
    for (const auto& d : package.dialogs) ids.push_back(d.value.id);
    std::string id = free_name(ids, "new_dialog");
    const std::string title = id + ".title", text = id + ".text";
    const std::string file = "dialogs/" + std::string(map) + ".toml";
    std::vector<Step> steps;
    if (!has_file(package, file))
        steps.push_back(
            Step{Step::NewFile{file, "# The dialogs of the map " + std::string(map) +
                                         ": windows the story opens, with their choices.\n"}});
    // The id serves as the first title and text. Without language files the loop adds nothing and
    // the dialog is still made.
    for (const std::string& lang : languages(package)) {
        steps.push_back(edit_step(texts::set_cell(lang, title, id)));
        steps.push_back(edit_step(texts::set_cell(lang, text, id)));
    }
    steps.push_back(Step{Step::EditFile{file, {new_dialog(id, title, text)}}});
    return {std::move(id), std::move(steps)};
}

base::Result<std::pair<std::string, std::vector<Step>>, std::string> add_choice_steps(
    const pack::load::Package& package, std::string_view dialog) {
    const auto found = std::find_if(package.dialogs.begin(), package.dialogs.end(),
                                    [&](const auto& d) { return d.value.id == dialog; });
    if (found == package.dialogs.end()) return base::err("no dialog `" + std::string(dialog) + "`");
    // Checked before a name is sought: a dialog with 5 choices gets an error and no steps.
    if (found->value.choice.size() >= MAX_CHOICES)
        return base::err("a window shows at most " + std::to_string(MAX_CHOICES) + " choices");
    // A choice id need only be free within its dialog, because the dialog's id stands before it in
    // the text key.
    std::vector<std::string> ids;
    for (const auto& c : found->value.choice) ids.push_back(c.id);
    std::string id = free_name(ids, "choice");
    const std::string key = std::string(dialog) + "." + id;
    std::vector<Step> steps;
    for (const std::string& lang : languages(package))
        steps.push_back(edit_step(texts::set_cell(lang, key, id)));
    // The edit goes to the file the dialog was loaded from, which need not be named after a map.
    steps.push_back(Step{Step::EditFile{found->file, {add_choice(dialog, id, key)}}});
    return std::pair{std::move(id), std::move(steps)};
}

}  // namespace studio::story
