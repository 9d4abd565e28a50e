// Server paths built from message values.
#pragma once

#include <string>
#include <string_view>

namespace morvek_wire::paths {

// "/v1/saves/" and the save id as one path segment. Letters, digits and
// "-", ".", "_", "~" stay as they are; every other byte is percent-encoded,
// so an id can change neither the query nor the path ("?", "#", "%", "/"),
// and the dots of an id "." or ".." are encoded too.
std::string save(std::string_view id);

}  // namespace morvek_wire::paths
