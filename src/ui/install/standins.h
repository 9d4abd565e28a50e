// Stand-ins for what the install's screens ask of later parts: the start-up
// catalogue fetch and the hub's source. Each is replaced by the real one when
// it lands; until then the fetch counts as failed and the hub is the default
// remote one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/local.h"

namespace standin::launch {

// The catalogue's game archive entry.
struct GameEntry {
    std::string url;
    std::vector<std::string> mirrors;
    std::uint64_t size = 0;
    std::string sha256;
    std::string name;
};

// The start-up catalogue fetch as the game download sees it.
struct Catalog {
    bool finished = true;
    std::optional<std::string> failure = std::string("no catalog fetch yet");
    std::optional<GameEntry> game;
};

inline constinit local::Local<Catalog> CATALOG{[] { return Catalog{}; }};

}  // namespace standin::launch

namespace standin::hub {

enum class SourceKind : std::uint8_t { DefaultRemote, Remote, Folder, Mock };

inline constinit local::Local<SourceKind> SOURCE{[] { return SourceKind::DefaultRemote; }};

inline SourceKind from_env() {
    return SOURCE.slot();
}

}  // namespace standin::hub
