#include "base/inputs.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace base::inputs {

namespace {

using Id = std::pair<dev_t, ino_t>;

struct Noted {
    std::mutex lock;
    std::set<Id> files;
    std::vector<Id> folders;
};

// Never destroyed: a reader may still open files while the process exits.
Noted& noted() {
    static Noted* n = new Noted;
    return *n;
}

}  // namespace

void note(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return;
    Noted& n = noted();
    const std::lock_guard guard(n.lock);
    n.files.emplace(st.st_dev, st.st_ino);
}

void note_folder(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    Noted& n = noted();
    const std::lock_guard guard(n.lock);
    const Id id{st.st_dev, st.st_ino};
    if (std::find(n.folders.begin(), n.folders.end(), id) == n.folders.end())
        n.folders.push_back(id);
}

bool holds(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    std::vector<Id> folders;
    {
        Noted& n = noted();
        const std::lock_guard guard(n.lock);
        if (n.files.contains({st.st_dev, st.st_ino})) return true;
        folders = n.folders;
    }
    if (folders.empty()) return false;
    // The folders the file stands in, up to the root, as the kernel reaches
    // it once every link is followed.
    std::error_code ec;
    std::filesystem::path at = std::filesystem::canonical(path, ec);
    if (ec) return false;
    while (at.has_relative_path()) {
        at = at.parent_path();
        struct stat up {};
        if (::stat(at.c_str(), &up) != 0) return false;
        if (std::find(folders.begin(), folders.end(), Id{up.st_dev, up.st_ino}) != folders.end())
            return true;
    }
    return false;
}

}  // namespace base::inputs
