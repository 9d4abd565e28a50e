// Packages for the story model's tests: parsed from inline files, or written
// to a temporary folder and opened as a workspace, with the story steps
// applied as the story tabs apply them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pack/load/package.h"
#include "studio/story_drafts.h"
#include "studio/workspace.h"
#include "support/support.h"

namespace story_test {

using Files = std::vector<std::pair<std::string, std::string>>;

// The required keys of a map file, with the given entry tables after them.
inline std::string map_text(const std::string& entries = "") {
    return "title = \"t\"\nstart_date = \"1300-04-01\"\n"
           "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
           "hero = { cell = [1, 2], classes = [\"knight\"], gold = 5 }\n"
           "victory = { kind = \"defeat_all\" }\n" +
           entries;
}

inline std::string army(const std::string& id) {
    return "\n[[army]]\nid = \"" + id +
           "\"\nname = \"n\"\ncell = [3, 3]\nfaction = \"enemy\"\n"
           "model = \"bandits\"\ntroops = []\n";
}

inline std::string building(const std::string& id) {
    return "\n[[building]]\nid = \"" + id +
           "\"\ntype = \"mine\"\nname = \"n\"\ncell = [5, 5]\nfaction = \"neutral\"\n";
}

inline pack::load::Package package_of(const Files& files) {
    pack::files::Files f;
    for (const auto& [path, text] : files)
        f.insert(path, pack::files::Bytes(text.begin(), text.end()));
    return pack::load::Package::parse(std::move(f)).first;
}

// The files written to a temporary package folder, opened as a workspace.
struct Folder {
    testing_support::TempDir tmp;
    studio::Workspace ws;
    explicit Folder(const Files& files) {
        testing_support::write_file(tmp / "package.toml",
                                    "id = \"p\"\nversion = \"0.1.0\"\nformat = 1\ntitle = \"P\"\n"
                                    "author = \"A\"\nlicense = \"MIT\"\n");
        for (const auto& [path, text] : files) testing_support::write_file(tmp / path, text);
        auto opened = studio::Workspace::open(tmp.path());
        if (!opened)
            ADD_FAILURE() << opened.error();
        else
            ws = std::move(*opened);
    }
    // The package as a build reads it from the current texts.
    pack::load::Package package() {
        pack::files::Files f;
        for (const std::string& path : ws.entries)
            if (const auto text = ws.text_of(path))
                f.insert(path, pack::files::Bytes(text->begin(), text->end()));
        for (const studio::Doc& d : ws.docs)
            f.insert(d.path, pack::files::Bytes(d.text.begin(), d.text.end()));
        return pack::load::Package::parse(std::move(f)).first;
    }
    // Applies the steps in order; the first failure.
    std::string apply(const std::vector<studio::story::Step>& steps) {
        for (const auto& step : steps) {
            const auto done = std::visit(
                [&](const auto& s) -> studio::Result<> {
                    using S = std::decay_t<decltype(s)>;
                    if constexpr (std::is_same_v<S, studio::story::Step::NewFile>)
                        return ws.create_text_file(s.path, s.text, "new file");
                    else
                        return ws.apply_doc(s.path, "story", s.edits);
                },
                step.change);
            if (!done) return done.error();
        }
        return {};
    }
    std::string text(const std::string& path) {
        auto t = ws.text_of(path);
        return t ? *t : "(" + t.error() + ")";
    }
};

}  // namespace story_test
