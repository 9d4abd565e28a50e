#include "ui/studio/story_dialogs.h"

#include <algorithm>

#include "runtime/i18n.h"
#include "ui/studio/icons.h"

namespace ui::studio::story_dialogs {

namespace toml = ::studio::toml;

namespace {

const toml::Value* key_of(const toml::Value& row, std::string_view key) {
    if (row.type != toml::Value::Type::InlineTable || !row.table) return nullptr;
    const toml::Item* item = (*row.table)->get(key);
    if (!item || !item->is_value()) return nullptr;
    return &item->kv.value;
}

const std::string* text_at(const toml::Value& row, std::string_view key) {
    const toml::Value* v = key_of(row, key);
    return v && v->type == toml::Value::Type::String ? &v->string : nullptr;
}

std::string_view trimmed(std::string_view s, std::string_view chars) {
    const auto from = s.find_first_not_of(chars);
    if (from == std::string_view::npos) return {};
    return s.substr(from, s.find_last_not_of(chars) - from + 1);
}

}  // namespace

std::map<std::string, Start> starting_values(const pack::load::Package& package) {
    std::map<std::string, Start> out;
    for (const auto& v : package.vars)
        out[v.value.name] = std::visit([](auto x) { return Start(x); }, v.value.initial.value);
    return out;
}

std::string target_text(std::span<const toml::Value> then) {
    std::optional<std::string> to;
    for (const char* key : {"dialog", "ending"}) {
        for (const toml::Value& row : then)
            if (const std::string* t = text_at(row, key)) {
                to = *t;
                break;
            }
        if (to) break;
    }
    return icons::text(0xE06C) + " " + (to ? *to : std::string(i18n::tr("end")));
}

std::string cond_text(const toml::Value& row) {
    if (const std::string* var = text_at(row, "var")) {
        const std::string* op = text_at(row, "op");
        const toml::Value* value = key_of(row, "value");
        const std::string shown =
            value ? std::string(trimmed(value->text(), " \t\r\n\"")) : std::string();
        return *var + " " + (op ? *op : std::string("=")) + " " + shown;
    }
    return std::string(trimmed(row.text(), " \t\r\n"));
}

std::optional<bool> holds(const toml::Value& row, const std::map<std::string, Start>& starts) {
    const std::string* var = text_at(row, "var");
    if (!var) return std::nullopt;
    const std::string* op_text = text_at(row, "op");
    const std::string_view op = op_text ? std::string_view(*op_text) : "=";
    const auto start = starts.find(*var);
    if (start == starts.end()) return std::nullopt;
    const toml::Value* value = key_of(row, "value");
    if (!value) return std::nullopt;
    if (const bool* s = std::get_if<bool>(&start->second)) {
        if (value->type != toml::Value::Type::Boolean) return std::nullopt;
        if (op == "==" || op == "=") return *s == value->boolean;
        if (op == "!=") return *s != value->boolean;
        return std::nullopt;
    }
    if (value->type != toml::Value::Type::Integer) return std::nullopt;
    const std::int64_t s = std::get<std::int64_t>(start->second), v = value->integer;
    if (op == "==" || op == "=") return s == v;
    if (op == "!=") return s != v;
    if (op == "<") return s < v;
    if (op == "<=") return s <= v;
    if (op == ">") return s > v;
    if (op == ">=") return s >= v;
    return std::nullopt;
}

std::string text_or_key(const pack::load::Package& package, std::string_view lang,
                        std::string_view key) {
    const auto texts = package.texts.find(std::string(lang));
    if (texts == package.texts.end()) return std::string(key);
    const auto text = texts->second.find(std::string(key));
    return text == texts->second.end() ? std::string(key) : text->second;
}

std::optional<std::string> shown_dialog(std::span<const std::string> listed,
                                        const std::optional<std::string>& selected) {
    if (listed.empty()) return std::nullopt;
    if (selected && std::find(listed.begin(), listed.end(), *selected) != listed.end())
        return selected;
    return listed.front();
}

}  // namespace ui::studio::story_dialogs
