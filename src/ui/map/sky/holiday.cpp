#include "ui/map/sky/holiday.h"

#include <chrono>
#include <cstdlib>

#include "net/remote_config/config.h"

namespace ui::holiday {

remote_config::Date today() {
    if (const char* set = std::getenv("MORVEK_TODAY")) {
        if (const auto date = remote_config::parse_date(set)) return *date;
    }
    using namespace std::chrono;
    const auto seconds =
        duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch());
    const long long day = seconds.count() < 0 ? 0 : seconds.count() / 86400;
    const year_month_day civil{sys_days{days{day}}};
    return {static_cast<int>(civil.year()), static_cast<unsigned>(civil.month()),
            static_cast<unsigned>(civil.day())};
}

}  // namespace ui::holiday
