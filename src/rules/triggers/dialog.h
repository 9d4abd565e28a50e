// A package story dialog waiting to be shown: its id and its choices.
#pragma once

#include "record/fwd.h"

#include <string>
#include <vector>

namespace rules::triggers {

struct PendingDialog {
    std::string id;
    std::vector<std::string> choices;
    bool operator==(const PendingDialog&) const = default;
};

void to_json(record::Writer& out, const PendingDialog& v);
bool from_json(record::Reader& in, PendingDialog& v);

}  // namespace rules::triggers
