#include "net/parts/range_net.h"

#include <algorithm>
#include <thread>

namespace parts {

bool RangeNet::wait(std::chrono::milliseconds duration, const update::Cancel& cancel) {
    if (cancel()) return true;
    constexpr std::chrono::milliseconds STEP{100};
    while (duration.count() > 0) {
        const auto step = std::min(duration, STEP);
        sleep(step);
        duration -= step;
        if (cancel()) return true;
    }
    return false;
}

Instant RangeNet::now() {
    return Clock::now();
}

void RangeNet::sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace parts
