// Changes other programs make in the package folder, seen through Linux
// inotify on a thread of its own and taken in once per frame as sorted
// package paths.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/result.h"

namespace ui::studio::watch {

// What the reading side sends: absolute paths that changed, or an error
// (the system's queue overflowed, a folder could not be watched): changes
// may have been missed.
struct Notification {
    bool error = false;
    std::vector<std::filesystem::path> paths;
};

// The inotify descriptor with one watch per folder under the root (links
// not followed) and the path of each watch; new subfolders are watched as
// they come. The root's own folder is watched for the root's name, so a
// root removed or moved away and made again is watched again.
class Reader {
  public:
    // `root` resolved already. The error names what could not be watched.
    static base::Result<Reader, std::string> open(const std::filesystem::path& root);

    Reader(Reader&& other) noexcept;
    Reader& operator=(Reader&& other) noexcept;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();

    int fd() const { return fd_; }
    // Everything waiting on the descriptor, without waiting for more.
    std::vector<Notification> drain();

  private:
    Reader() = default;
    // Watches `folder` and every folder below it; the paths found under it
    // go to `found` when given. False when a watch could not be added.
    bool add_tree(const std::filesystem::path& folder, std::vector<std::filesystem::path>* found,
                  std::string* error);
    void forget_tree(const std::filesystem::path& folder);

    int fd_ = -1;
    std::unordered_map<int, std::filesystem::path> paths_;
    std::filesystem::path root_;
    int parent_ = -1;  // the watch on the root's folder; -1 when there is none
};

class Watch {
  public:
    // Watches the package folder; else "cannot read {folder}: {error}" or why
    // the watch could not start.
    static base::Result<Watch, std::string> start(const std::filesystem::path& folder);

    Watch(Watch&&) noexcept;
    Watch& operator=(Watch&&) noexcept;
    ~Watch();  // stops the reading thread

    // The package paths changed since the last call, sorted by their bytes,
    // each once; "" (first) when the watcher lost track. Never blocks.
    std::vector<std::string> changed();

    const std::filesystem::path& root() const;

  private:
    struct Inner;
    explicit Watch(std::unique_ptr<Inner> inner);
    std::unique_ptr<Inner> inner_;
};

// The package paths of notifications from the folder `root`, as `changed`
// gives them.
std::vector<std::string> package_paths(const std::filesystem::path& root,
                                       const std::vector<Notification>& notes);

}  // namespace ui::studio::watch
