// The human label of a game date, as save lists and the noon show it.
#pragma once

#include <string>

namespace rules::save {

// "Less than an hour" below 60 minutes, else "{date}, {hour} h" with the
// date as year.month.day (month and day in two digits).
std::string date_name(double minutes);

}  // namespace rules::save
