#include "runtime/telemetry/native.h"

#include <cstdlib>
#include <string_view>

namespace telemetry::native {

std::atomic<std::uint32_t> HOOK_ENTRIES{0};
std::atomic<bool> HOOK_MSG_CLAIMED{false};
char HOOK_MSG_BUF[HOOK_MSG_CAP] = {};
std::atomic<std::size_t> HOOK_MSG_LEN{0};

}  // namespace telemetry::native

namespace telemetry {

bool active() {
    const char* telemetry = std::getenv("MORVEK_TELEMETRY");
    if (telemetry && std::string_view(telemetry) == "off") return false;
    return !std::getenv("MORVEK_SNAPSHOT") && !std::getenv("MORVEK_SCENE");
}

}  // namespace telemetry
