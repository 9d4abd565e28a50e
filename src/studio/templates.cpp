/*
 * Turns a template's text into the steps that add its trigger to a map. The template is filled in
 * as text first, then parsed, and the keys of its first trigger table become one appended entry.
 * Before that, the values for the placeholders are picked from the package, or steps are queued
 * that create what is lacking. Steps are only collected here, so an error on the way returns none
 * of them.
 */
#include "studio/templates.h"

#include "pack/load/package.h"
#include "studio/story_new.h"
#include "studio/texts.h"
#include "studio/vars.h"

namespace studio::templates {

// "my_trigger" and "my_map" are not among the placeholders that fill_placeholders knows;
// trigger_fields replaces them by their keys `id` and `map`. The texts must parse as TOML even
// with placeholders left in, as a missing value leaves its placeholder standing.
const std::array<Template, 4> TEMPLATES = {{
    {"Hero enters an area: dialog",
     "[[trigger]]\n"
     "id = \"my_trigger\"\n"
     "map = \"my_map\"\n"
     "when = { event = \"hero_enters\", at = [10, 10] }\n"
     "then = [{ dialog = \"my_dialog\" }]\n"},
    {"Every week: message",
     "[[trigger]]\n"
     "id = \"my_trigger\"\n"
     "map = \"my_map\"\n"
     "when = { event = \"week_start\" }\n"
     "then = [{ dialog = \"my_dialog\" }]\n"
     "once = false\n"},
    {"Army defeated: victory",
     "[[trigger]]\n"
     "id = \"my_trigger\"\n"
     "map = \"my_map\"\n"
     "when = { event = \"army_defeated\", army = \"my_army\" }\n"
     "then = [{ victory = true }]\n"},
    {"Dialog choice: set a variable",
     "[[trigger]]\n"
     "id = \"my_trigger\"\n"
     "map = \"my_map\"\n"
     "when = { event = \"dialog_choice\", dialog = \"my_dialog\", choice = \"my_choice\" }\n"
     "then = [{ set = \"my_var\", value = 1 }]\n"},
}};

std::string fill_placeholders(std::string_view text, const Placeholders& values) {
    // The quotes belong to the match, so "my_dialog" is not found inside a longer string such as
    // "my_dialog_2".
    const std::pair<std::string_view, const std::optional<std::string>*> order[] = {
        {"\"my_dialog\"", &values.dialog},
        {"\"my_choice\"", &values.choice},
        {"\"my_army\"", &values.army},
        {"\"my_var\"", &values.var}};
    // One pass over the template's own text: a value put in is never
    // searched again. Each is written as a TOML string, so a value holding
    // a quote, a backslash or a line break stays one string.
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        for (const auto& [placeholder, value] : order) {
            // substr cuts itself short at the end of the text, so a placeholder longer than what
            // remains simply does not match.
            if (!*value || text.substr(at, placeholder.size()) != placeholder) continue;
            out += toml::quote(**value);
            at += placeholder.size();
            replaced = true;
            break;
        }
        if (!replaced) out += text[at++];
    }
    return out;
}

base::Result<std::vector<std::pair<std::string, toml::Value>>, std::string> trigger_fields(
    std::string_view text, std::string_view trigger_id, std::string_view map) {
    auto doc = toml::Document::parse(text);
    if (!doc) return base::err("the template does not parse: " + doc.error().message);
    const toml::Item* triggers = doc->root().get("trigger");
    // A plain [trigger] table is refused as well; the entry has to be an array of tables.
    if (!triggers || !triggers->is_array_of_tables() || triggers->array.tables.empty())
        return base::err(std::string("the template has no [[trigger]] table"));
    const toml::Table& t = triggers->array.tables.front();
    std::vector<std::pair<std::string, toml::Value>> fields;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::string& key = t.key_at(i);
        if (key == "id") {
            fields.emplace_back(key, toml::Value::of_string(std::string(trigger_id)));
        } else if (key == "map") {
            fields.emplace_back(key, toml::Value::of_string(std::string(map)));
        } else {
            // Inline tables and arrays count as values. A subtable such as [trigger.when], or a
            // dotted key such as when.event, is a table item and gives the error.
            const toml::Item& item = t.item_at(i);
            if (!item.is_value()) return base::err("the template key `" + key + "` is not a value");
            fields.emplace_back(key, item.kv.value);
        }
    }
    return fields;
}

}  // namespace studio::templates

namespace studio::story {

base::Result<std::pair<std::string, std::vector<Step>>, std::string> template_steps(
    const pack::load::Package& package, std::string_view map, std::string_view text) {
    std::string id = free_trigger_id(package);
    auto [file, create] = trigger_file(package, map);
    std::vector<Step> steps;
    if (create) steps.push_back(std::move(*create));
    const std::string dialogs_file = "dialogs/" + std::string(map) + ".toml";
    templates::Placeholders values;

    // A text that does not name a dialog gets no dialog or choice steps.
    if (text.find("\"my_dialog\"") != std::string_view::npos) {
        if (!package.dialogs.empty()) {
            // The package's first dialog is the fallback; the first one from the map's own dialogs
            // file wins over it.
            const auto* chosen = &package.dialogs.front();
            for (const auto& d : package.dialogs)
                if (d.file == dialogs_file) {
                    chosen = &d;
                    break;
                }
            values.dialog = chosen->value.id;
            if (!chosen->value.choice.empty()) {
                values.choice = chosen->value.choice.front().id;
            } else {
                auto added = add_choice_steps(package, chosen->value.id);
                if (!added) return base::err(added.error());
                values.choice = added->first;
                for (Step& s : added->second) steps.push_back(std::move(s));
            }
        } else {
            // The choice is built by hand because add_choice_steps looks the dialog up in the
            // package, and this one exists only as queued steps.
            auto [dialog, dialog_steps] = new_dialog_steps(package, map);
            for (Step& s : dialog_steps) steps.push_back(std::move(s));
            const std::string key = dialog + ".choice";
            for (const std::string& lang : languages(package)) {
                auto [path, edit] = texts::set_cell(lang, key, "choice");
                steps.push_back(Step{Step::EditFile{std::move(path), {std::move(edit)}}});
            }
            steps.push_back(
                Step{Step::EditFile{dialogs_file, {add_choice(dialog, "choice", key)}}});
            values.dialog = dialog;
            values.choice = "choice";
        }
    }
    if (const auto m = package.maps.find(std::string(map));
        m != package.maps.end() && m->second.file && !m->second.file->army.empty())
        values.army = m->second.file->army.front().value.id;
    // The first declared variable is used. With none, `values.var` stays unset, so the text keeps
    // "my_var", and the queued edit declares exactly that name.
    if (!package.vars.empty())
        values.var = package.vars.front().value.name;
    else if (text.find("\"my_var\"") != std::string_view::npos)
        steps.push_back(Step{Step::EditFile{file, {vars::declare_edit("my_var")}}});

    // Filling comes before parsing, which is why each value must have been written as a valid TOML
    // string.
    auto fields = templates::trigger_fields(templates::fill_placeholders(text, values), id, map);
    if (!fields) return base::err(fields.error());
    steps.push_back(Step{Step::EditFile{file, {doc::Append{{}, "trigger", std::move(*fields)}}}});
    return std::pair{std::move(id), std::move(steps)};
}

}  // namespace studio::story
