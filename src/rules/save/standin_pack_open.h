// Stands in for the opened package of the package loader (pack::open::Opened)
// until it exists: the fields a save load compares and takes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ka::kam {
struct Scenario;
}
namespace rules::triggers {
struct Story;
}

namespace standin::pack_open {

struct Opened {
    std::string id;
    std::string version;
    std::string map;  // the package map's name
    std::uint64_t content_hash = 0;
    std::shared_ptr<const ka::kam::Scenario> scenario;  // the compiled map
    std::shared_ptr<const rules::triggers::Story> story;
};

}  // namespace standin::pack_open
