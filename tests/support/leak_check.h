// The search every walk through the window ends with: the files of its run
// (configuration and save folders, logs), the texts of its pictures and what
// the server received hold no account key or recovery phrase but in the
// places kept for them: the key in the cloud folder's key files, readable by
// their owner alone, and in the request that creates the account; the phrase
// only in its own window, which no kept picture shows. The home folder may
// be named in the program's own files on the machine (a log line, a kept
// folder), never in a picture or in anything the server received.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/https_server.h"
#include "support/support.h"

namespace leak_check {

namespace fs = std::filesystem;

// What must not show, named for the failure.
struct Secret {
    std::string what;
    std::string text;
    bool on_the_machine = false;  // allowed in the run's own files and logs
};

struct Found {
    std::string where;
    std::string what;
};

// The account's secrets: its key and its phrase, whole as typed ("-"
// between the lines) and line by line as its window shows it.
inline std::vector<Secret> account(const std::string& key, const std::string& phrase) {
    std::vector<Secret> out;
    if (!key.empty()) out.push_back({"the account key", key});
    if (phrase.empty()) return out;
    out.push_back({"the recovery phrase", phrase});
    std::size_t at = 0;
    while (at < phrase.size()) {
        const auto dash = phrase.find('-', at);
        const std::string line = phrase.substr(at, dash - at);
        if (line.size() >= 8) out.push_back({"a line of the recovery phrase", line});
        if (dash == std::string::npos) break;
        at = dash + 1;
    }
    return out;
}

// The home folder, when it is one that can be told apart.
inline std::vector<Secret> home(const std::string& folder) {
    if (folder.size() < 4) return {};
    return {{"the home folder", folder, true}};
}

// A key file of a cloud folder: the one place the key is kept.
inline bool key_file(const fs::path& file) {
    const auto name = file.filename();
    return (name == "account.key" || name == "pending.key") &&
           file.parent_path().filename() == "cloud";
}

class Search {
  public:
    explicit Search(std::vector<Secret> secrets) : secrets_(std::move(secrets)) {}

    // Every file under the folder, the key files allowed the key.
    Search& files(const fs::path& root) {
        if (!fs::exists(root)) return *this;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            const bool keeps_key = key_file(e.path());
            if (keeps_key) key_files_.push_back(e.path());
            look(e.path().string(), testing_support::read_file(e.path()), keeps_key, true);
        }
        return *this;
    }
    // A log of the run kept on the machine.
    Search& log(const std::string& where, const std::string& text) {
        look(where, text, false, true);
        return *this;
    }
    // The texts a picture shows.
    Search& picture(const std::string& where, const std::string& text) {
        look(where, text, false, false);
        return *this;
    }
    // What the server received: every body and every header but the key's
    // own, the body of the account's creation allowed the key.
    Search& received(const std::vector<test_https::Request>& requests) {
        for (const auto& r : requests) {
            const bool creation = r.method == "POST" && r.path == "/v1/account";
            look(r.method + " " + r.path, r.body, creation, false);
            for (const auto& [name, value] : r.headers) {
                if (r.header("x-morvek-key") == value) continue;
                look(r.method + " " + r.path + " header " + name, value, false, false);
            }
        }
        return *this;
    }

    const std::vector<Found>& found() const { return found_; }
    // The key files met, each to be its owner's alone.
    const std::vector<fs::path>& key_files() const { return key_files_; }

  private:
    void look(const std::string& where, std::string_view text, bool key_allowed,
              bool on_the_machine) {
        for (const auto& s : secrets_) {
            if (key_allowed && s.what == "the account key") continue;
            if (on_the_machine && s.on_the_machine) continue;
            if (text.find(s.text) != std::string_view::npos) found_.push_back({where, s.what});
        }
    }

    std::vector<Secret> secrets_;
    std::vector<Found> found_;
    std::vector<fs::path> key_files_;
};

// A failure for each secret found and each key file others may read.
inline void expect_none(const Search& search) {
    for (const auto& f : search.found()) ADD_FAILURE() << f.what << " in " << f.where;
    for (const auto& file : search.key_files()) {
        const auto perms = fs::status(file).permissions();
        EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
            << file << " is readable by others";
    }
}

}  // namespace leak_check
