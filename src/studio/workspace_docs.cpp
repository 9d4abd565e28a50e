// Path-addressed document edits and whole new texts through the workspace.
#include "studio/workspace.h"

namespace studio {

Result<> Workspace::apply_doc(const std::string& file, const std::string& label,
                              const std::vector<doc::DocEdit>& edits) {
    return apply_docs(label, {{file, edits}});
}

// The new texts are all worked out before one is set, so an edit that fails in the last file
// leaves the text of each document unchanged. Name a file once per call: an entry's edits start
// from the document's present text, not from an earlier entry's result.
Result<> Workspace::apply_docs(
    const std::string& label,
    const std::vector<std::pair<std::string, std::vector<doc::DocEdit>>>& files) {
    end_text_edit();
    std::vector<std::pair<std::string, std::string>> kept;
    for (const auto& [file, edits] : files) {
        const auto index = open_doc(file);
        if (!index) return base::err(index.error());
        const std::string& text = docs[*index].text.str();
        // Edits find their place by path, so a text that does not parse is refused, with its line,
        // before they are tried.
        if (const auto broken = edit::parse_error(text))
            return base::err("stale: " + file + " line " + std::to_string(broken->first) + ": " +
                             broken->second);
        auto next = doc::apply_all(text, edits);
        if (!next) return base::err(next.error());
        kept.emplace_back(file, std::move(*next));
    }
    return set_texts(label, kept);
}

Result<> Workspace::set_texts(const std::string& label,
                              const std::vector<std::pair<std::string, std::string>>& texts) {
    end_text_edit();
    // Every file is opened first: a file that cannot be opened leaves all
    // documents as they were, with nothing to escape the history.
    std::vector<std::size_t> indexes;
    for (const auto& [file, text] : texts) {
        const auto index = open_doc(file);
        if (!index) return base::err(index.error());
        indexes.push_back(*index);
    }
    std::vector<history::Change> changes;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        Doc& d = docs[indexes[k]];
        if (d.text == texts[k].second) continue;
        // The snapshot has to be taken before the assignment below, or the step would hold the new
        // text on both sides.
        changes.emplace_back(history::Text{texts[k].first, d.text.snapshot(), texts[k].second});
        d.text = texts[k].second;
    }
    if (changes.empty()) return {};
    // Several changes share one Group, so the call stays one step: three texts of which one is
    // unchanged give a Group of two.
    if (changes.size() == 1) {
        record(history::Step{label, std::move(changes.front())});
    } else {
        record(history::Step{label, history::Change(history::Group{std::move(changes)})});
    }
    return {};
}

}  // namespace studio
