// The hub's long operations as worker jobs: each owns its inputs, runs one
// install, update or removal on its own thread, reports at most once over
// its channel and closes it, also when the body ends abnormally (the
// starter then sees the channel closed without a message).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "hub/catalog.h"
#include "hub/source.h"

namespace hub::jobs {

// The English map pack's catalogue id.
inline constexpr const char* ENGLISH_MAPS = "vanilla-en";

// The hub screen's job message.
struct Done {
    struct Installed {
        base::Result<std::vector<std::string>, std::string> ids;
    };
    struct Removed {
        base::Result<std::string, std::string> id;
    };
    struct Updated {
        base::Result<std::string, std::string> id;
    };
    std::variant<Installed, Removed, Updated> value;
};

template <class T>
using Tx = std::shared_ptr<base::Channel<T>>;

// The hub screen's jobs.
void install(Tx<Done> tx, std::string id, bool russian, Hub hub, Catalog catalog);
// The install again (it replaces the item); the message carries only the id.
void update(Tx<Done> tx, std::string id, bool russian, Hub hub, Catalog catalog);
void remove(Tx<Done> tx, std::string id, Hub hub, Catalog catalog);

// The mod a save needs, from the cached catalogue; never fetches one.
void missing_mod(Tx<base::Result<void, std::string>> tx, std::filesystem::path hub_dir,
                 std::string id, bool russian);

// Installs the items of the cloud's hub offer, from the cached catalogue; a
// failing item is logged and the next one goes on.
void hub_offer(std::filesystem::path hub_dir, std::vector<std::string> ids, bool russian);
// Starts `hub_offer` on the thread "hub-offer"; false when it cannot start.
bool start_hub_offer(std::filesystem::path hub_dir, std::vector<std::string> ids, bool russian);

// Installs or refreshes the English map pack of `catalog` (the launch's
// fresh catalogue, none without one): yes when it was installed now.
void english_maps(Tx<base::Result<bool, std::string>> tx, std::filesystem::path hub_dir,
                  std::optional<Catalog> catalog);

}  // namespace hub::jobs
